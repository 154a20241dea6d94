#include "engine/run_creation.h"

#include "engine/count_minimum.h"
#include "engine/creation.h"
#include "engine/flex_staff.h"
#include "engine/priority_assign.h"
#include "engine/random_swap.h"
#include "engine/run_entries.h"
#include "engine/run_host.h"
#include "engine/scans.h"
#include "engine/work_day_adjust.h"
#include "model/comb_rules.h"
#include "model/day_counting.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/run_context.h"
#include "model/tallies.h"
#include "platform/os/rnd.h"
#include "platform/os/value.h"
#include "platform/ui/ui.h"
#include "common/random_series.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ros {

// The check of the flexible-staff conditions (flex_staff.cpp): the text of
// what is short, "" when nothing is.
QString フレックス割当チェック(const Problem& p, const Roster& r);

namespace {

qint32 kindNo(const Problem& p, int k) { return static_cast<qint32>(cellInt(p.Type_Table.get(k, tcol::No))); }

int countOnDay(const Problem& p, const Roster& r, qint32 s, int d)
{
    int n = 0;
    for (int m = 1; m <= p.Mem_Rows; ++m)
        if (r.Time_Table.get(m, d, 0) == s) ++n;
    return n;
}

bool bestShiftMode(const Problem& p) { return p.settings.ベストシフト != 0 && optimiser().bestShiftStoreBuilt(); }

// The roster shown whole after a pass that changed cells anywhere.
void showAll(const Problem& p, const Roster& r, RunHost& host) { host.showRoster(p, r, 1, p.Day_Cnt); }

// The random exchange pass of days firstDay..lastDay with the pass window;
// nothing when the span is empty.
void randomSwap(const Problem& p, Roster& r, RunContext& c, RunHost& host, int lastDay, int firstDay)
{
    if (lastDay <= firstDay) return;
    RandomSwapPass(p, r, c, lastDay, firstDay, false, host.passProgress());
    showAll(p, r, host);
}

// The random exchange pass of the repair drivers (no pass window).
void repairSwap(const Problem& p, Roster& r, RunContext& c, RunHost& host)
{
    if (p.Day_Cnt <= 1) return;
    RandomSwapPass(p, r, c, p.Day_Cnt, 1, false, nullptr);
    showAll(p, r, host);
}

// The work days levelled by exchanges between the members furthest over
// and under their plan.
bool levelDays(const Problem& p, Roster& r, RunContext& c, RunHost& host)
{
    Array2<qint32>& table = c.creation.levelTable;
    if (table.rowUpper() < std::max(p.Mem_Cnt, 1) || table.colUpper() < 2) table.redim(std::max(p.Mem_Cnt, 1), 2);
    const bool changed = 勤務日数平準化(p, r, c, table, nullptr);
    if (changed) showAll(p, r, host);
    return changed;
}

// The work-day adjustment when its switch is on for the run.
int adjustDays(const Problem& p, Roster& r, RunContext& c, RunHost& host)
{
    if (!DaysAdjustOn(p, c) || c.StopFlag) return 0;
    const int n = AdjustWorkDays(p, r, c, false, p.assignableKinds, host.passProgress());
    showAll(p, r, host);
    return n;
}

// The flexible staff of every day filled, with random passes and the
// levelling between the tries; the work-day adjustment is off meanwhile.
void flexRepair(const Problem& p, Roster& r, RunContext& c, RunHost& host)
{
    if (フレックス割当チェック(p, r).isEmpty()) return;
    const int tries = p.creation.フレックス試行回数;
    const bool offBefore = c.daysAdjustOff;
    c.daysAdjustOff = true;
    int total = 0;
    bool stopped = false;
    for (int t = 1; t <= tries && !stopped; ++t) {
        host.poll(c);
        total = 0;
        for (int d = 1; d <= p.Day_Cnt; ++d) {
            if (c.StopFlag) {
                stopped = true;
                break;
            }
            total += std::abs(フレックス要員調整処理(p, r, c, d, false, nullptr));
            if (t == 1)
                host.notice(QStringLiteral("フレックス要員調整中 ") + QString::number(d).rightJustified(2) + QStringLiteral("/") +
                            QString::number(p.Day_Cnt));
            else
                host.notice(QStringLiteral("フレックス要員調整中 ") + QString::number(t) + QStringLiteral("/") + QString::number(tries) +
                            QStringLiteral(" ") + QString::number(total));
        }
        if (stopped) break;
        host.poll(c);
        if (total == 0) break;
        repairSwap(p, r, c, host);
        levelDays(p, r, c, host);
        host.poll(c);
    }
    c.daysAdjustOff = offBefore;
    showAll(p, r, host);
    if (tries <= 0)
        host.notice(QStringLiteral("フレックス試行回数が0のため、調整していません"), 0, 0, 2000);
    else if (!stopped)
        host.notice(total == 0 ? QStringLiteral("調整成功 (^o^)") : QStringLiteral("調整失敗 (i。i)・・ ") + QString::number(total), 0, 0,
                    2000);
    host.notice(QString());
}

// The members under a kind's minimum count brought up by exchanges, then
// one loop of the optimiser.
void minimumCounts(const Problem& p, Roster& r, RunContext& c, RunHost& host)
{
    if (勤務回数下限不足(p, r).isEmpty()) return;
    host.notice(QStringLiteral("勤務回数下限調整中・・・・"));
    host.setSpeedMode(true);
    勤務回数下限調整処理(p, r, c);
    // The whole period is past the loop's own last day (0): only its
    // start-of-loop steps run, as the repair always did.
    optimiser(c).OptimizeLoop(p, r, c, host, 1, 0, false, 0);
    host.setSpeedMode(false);
    host.notice(QString());
}

// The group minimums: exchanges, each try followed by a random pass and
// the levelling; the shortfall text left ("" when none).
QString groupMinimums(const Problem& p, Roster& r, RunContext& c, RunHost& host)
{
    QString text = 勤務回数下限Grp不足(p, r);
    if (text.isEmpty()) return text;
    const int tries = p.creation.勤務下限Grp試行回数;
    for (int i = 1; i <= tries && !c.StopFlag; ++i) {
        host.notice(QStringLiteral("勤務回数下限_Grp 調整中・・・・") + QString::number(i) + QStringLiteral("/") + QString::number(tries));
        勤務回数下限Grp調整処理(p, r, c);
        if (勤務回数下限Grp不足(p, r).isEmpty()) break;
        repairSwap(p, r, c, host);
        levelDays(p, r, c, host);
    }
    showAll(p, r, host);
    host.notice(QString());
    return 勤務回数下限Grp不足(p, r);
}

// The priority groups' kinds handed to their members, each try followed by
// a random pass and the levelling.
void priorityAssign(const Problem& p, Roster& r, RunContext& c, RunHost& host)
{
    if (!優先GRP有無(p)) return;
    const int n = p.creation.優先割当試行回数;
    for (int i = 1; i <= n; ++i) {
        host.notice(QStringLiteral("優先割当処理中・・・・ ") + QString::number(i) + QStringLiteral("/") + QString::number(n));
        host.setSpeedMode(true);
        優先割当処理(p, r, c);
        host.setSpeedMode(false);
        repairSwap(p, r, c, host);
        levelDays(p, r, c, host);
    }
    showAll(p, r, host);
    host.notice(QString());
}

int reportLines(const QString& text)
{
    int n = 0;
    for (const QString& line : text.split(QStringLiteral("\r\n")))
        if (!line.trimmed().isEmpty()) ++n;
    return n;
}

CreationPassRank rankOf(const Problem& p, Roster& r, RunContext& c)
{
    CreationPassRank k;
    for (int d = 1; d <= p.Day_Cnt; ++d)
        for (int t = 1; t <= p.Type_Cnt; ++t) {
            const int missing = p.Require_Table.get(t, d, 0) - countOnDay(p, r, kindNo(p, t), d);
            if (missing > 0) k.shortfall += missing;
        }
    int to = -1, from = -1;
    k.broken += reportLines(RuleViolationScan(p, r, c, to, from));
    k.broken += reportLines(HissuPatternScan(p, r, c));
    std::vector<WorkRunEntry> runs;
    k.broken += ConsecutiveWorkScan(p, r, runs);
    for (int d = 1; d <= p.Day_Cnt; ++d) {
        if (メンバー組合せ判定(p, r, 0, d) != 0) ++k.broken;
        QString detail;
        if (必須メンバー判定(p, r, d, detail) == 0) ++k.broken;
    }
    for (int m = 1; m <= p.Mem_Rows; ++m) k.deviation += std::fabs(static_cast<double>(WorkDayDeviation(p, r, m)));
    return k;
}

void keepIfBest(const Problem& p, Roster& r, RunContext& c)
{
    if (!c.StaffSecured) return;
    CreationScratch& s = c.creation;
    const CreationPassRank rank = rankOf(p, r, c);
    if (s.bestKept && !(rank < s.bestRank)) return;
    s.bestKept = true;
    s.bestPass = c.BestTryNo;
    s.bestRank = rank;
    s.bestRoster = r;
}

void restoreBestPass(Roster& r, RunContext& c)
{
    CreationScratch& s = c.creation;
    r = s.bestRoster;
    c.StaffSecured = true;
    c.CreateResult = 1;
    s.restoredNote = QStringLiteral("作成が途中で終了したため、") + QString::number(s.bestPass) +
                     QStringLiteral("回目の試行で完成したシフト表（これまでで最良のもの）を復元しました。\r\n");
    if (s.bestRank.shortfall > 0 || s.bestRank.broken > 0 || s.bestRank.deviation > 0)
        s.restoredNote += QStringLiteral("（確保不足 ") + QString::number(s.bestRank.shortfall) + QStringLiteral("人日、違反 ") +
                          QString::number(s.bestRank.broken) + QStringLiteral("件、勤務日数のずれ ") +
                          QString::number(s.bestRank.deviation) + QStringLiteral("日）\r\n");
    s.restoredNote += QStringLiteral("\r\n");
}

// A retry notice (not in best-shift mode, which retries without a word).
void retryNotice(RunHost& host, const QString& text, qint32 waitMs, bool best)
{
    if (!best) host.timedNotice(text, waitMs);
}

bool answerSaysStop(const QString& answer)
{
    bool ok = false;
    return answer.trimmed().toLongLong(&ok) == 1 && ok;
}

}  // namespace

void SeedCreationCycle(RunContext& c, qint32 retryNo)
{
    VbRandom& gen = c.random ? *c.random : seriesGenerator();
    if (c.乱数系列 >= 0) {
        gen.randomize();
    } else {
        gen.reset();
        gen.rnd(static_cast<float>(c.乱数系列));
    }
    // A retry on a repeatable series would replay the failed cycle draw for
    // draw, and fail the same way until the time limit.
    // Each retry starts 1000 draws further along the same series.
    if (c.乱数系列 < 0 && retryNo > 0)
        for (qint64 k = 0; k < 1000 * static_cast<qint64>(retryNo); ++k) gen.rnd();
}

void AdjConsecutiveDaysOff(const Problem& p, Roster& r, RunContext& c, RunHost& host)
{
    std::vector<OffRunEntry> runs;
    if (ConsecutiveOffScan(p, r, runs) == 0) return;
    host.notice(QStringLiteral("連続休み日数調整中・・"));
    for (int pass = 0; pass < 3; ++pass) {
        for (const OffRunEntry& e : runs) optimiser(c).最適化ループ(p, r, c, host, 1, e.m, e.first, false, 0);
        if (ConsecutiveOffScan(p, r, runs) == 0) break;
    }
    host.notice(QString());
    optimiser(c).OptimizeLoop(p, r, c, host, 1, p.Day_Cnt, true, 0);
    optimiser(c).OptimizeLoop(p, r, c, host, 1, p.Day_Cnt, true, 0);
}

bool CreateShiftOnce(const Problem& p, Roster& r, const Roster& start, RunContext& c, RunHost& host)
{
    CreationScratch& s = c.creation;
    const int R = std::max<qint32>(p.creation.均等化試行回数, 1);
    int progress = p.settings.経過表示;
    int n = 0;
    bool C = true;

    while (C && !c.StopFlag) {
        ++n;
        c.StaffSecured = false;
        if (progress >= 1) {
            if (n == 1)
                host.notice(QStringLiteral("準備中"));
            else
                host.notice(QStringLiteral("再挑戦中- ") + QString::number(c.RetryNo + 1), 0, 0, 2000);
        }
        // Every cycle starts from the roster as loaded.
        r = start;
        if (progress >= 1) host.notice(QStringLiteral("作成条件読込中"));
        host.notice(QString());
        if (p.creation.firstDay < 0) return false;

        if (n == 1) {
            s.analysisAnswer = host.analyseDemand(p);
            if (answerSaysStop(s.analysisAnswer)) {
                c.CreateResult = 0;
                c.StopFlag = true;
                return false;
            }
            host.setMainNotTopMost();
        }

        host.loadProcessing();
        host.setBar(p.Day_Cnt + 1, 0);
        if (!p.creation.background) host.showProcessing(true);
        host.setStatus(QString());
        SeedCreationCycle(c, c.RetryNo);
        host.setSpeedMode(true);
        progress = 2;

        const int T = p.settings.試行回数;
        int S = 0;
        int d = p.StartIdx;
        for (; d <= p.Day_Cnt; ++d) {
            if (c.StopFlag) {
                C = false;
                break;
            }
            S = 0;
            host.poll(c);
            if (p.creation.個人条件_フレックス要員_優先 == 1) フレックス要員調整処理(p, r, c, d, true, nullptr, true);
            std::vector<qint32>& saved = s.dayColumn;
            if (static_cast<int>(saved.size()) < p.Mem_Rows + 1) saved.resize(static_cast<size_t>(p.Mem_Rows) + 1);
            for (int m = 1; m <= p.Mem_Rows; ++m) saved[static_cast<size_t>(m)] = r.Time_Table.get(m, d, 0);
            // A stop before the day's first failed try shows the column as
            // it was, never a column of an earlier day.
            s.lastTryColumn = saved;
            s.lastTryColumn[0] = 0;

            for (c.TrialNo = 1; c.TrialNo <= T; ++c.TrialNo) {
                for (int i = 1; i <= R; ++i) {
                    host.setTrialText(QString::number(c.RetryNo + 1) + QStringLiteral("  ") + QString::number(c.TrialNo) +
                                      QLatin1Char('/') + QString::number(T));
                    host.poll(c);
                    if (c.StopFlag) {
                        C = false;
                        break;
                    }
                    for (int m = 1; m <= p.Mem_Rows; ++m) r.Time_Table(m, d) = saved[static_cast<size_t>(m)];
                    if (AllocateDay(p, r, c, d, c.TrialNo) > 0) {
                        S = 1;
                        for (int m = 1; m <= p.Mem_Rows; ++m) {
                            const qint32 v = r.Time_Table(m, d);
                            if (r.Reserve_Table.get(m, d, 0) == 0 && v > 0) メンバー集計設定(p, r, m, v, d, 1);
                        }
                        break;
                    }
                    const QString shortage = c.ShortageMsg;
                    randomSwap(p, r, c, host, d - 1, p.StartIdx);
                    if (i >= 10)
                        host.notice(QStringLiteral("休±均等化・・・・") + QString::number(i) + QLatin1Char('/') + QString::number(R));
                    if (!levelDays(p, r, c, host)) break;
                    c.ShortageMsg = shortage;
                }
                host.notice(QString());
                if (S > 0 || !C) break;
            }
            if (c.TrialNo > T) c.TrialNo = T;

            // The day's column as the tries left it: a failed day shows its
            // last try.
            if (S != 1)
                for (int m = 1; m <= p.Mem_Rows; ++m)
                    r.Time_Table.set(m, d, m < static_cast<int>(s.lastTryColumn.size()) ? s.lastTryColumn[static_cast<size_t>(m)] : 0);
            host.showRoster(p, r, d, d);

            if (S == 0) {
                if (!p.settings.Sw_自動再挑戦) {
                    host.setSpeedMode(false);
                    host.notice(QString());
                    host.showProcessing(false);
                    return false;
                }
                break;
            }
            host.poll(c);
            host.setBar(p.Day_Cnt + 1, d);
            for (int k = 0; k < 5; ++k) {
                int to = d, from = d - 3;
                if (RuleViolationScan(p, r, c, to, from).isEmpty()) break;
                randomSwap(p, r, c, host, d - 1, 1);
            }
        }
        host.setSpeedMode(false);

        if (d > p.Day_Cnt && S == 1) {
            c.StaffSecured = true;
            C = false;
            host.notice(QStringLiteral("★★ 確保成功 ★★"), 0xFF0000, 0);
            host.wait(c, p.creation.wait確保成功);
        } else if (!c.StopFlag) {
            host.setNote(QStringLiteral("確保失敗！"));
            int withPrev = 0;
            for (int m = 1; m <= p.Mem_Rows; ++m)
                if (p.Time_Table_Prev.get(m, 1, 0) > 0) ++withPrev;
            if (withPrev == 0 && s.resultLog.contains(QStringLiteral("不可:禁止パターン")) && p.Sw_初期値使用) {
                if (host.ask(QStringLiteral("前期末のデータが無いのに「初期値使用」がオンになっています。\r\n\r\n続行しますか？"), btn::YesNo,
                             QStringLiteral("確保失敗")) == answer::No)
                    c.StopFlag = true;
            }
        }

        // Countdown before the next cycle (or the end).
        for (qint64 left = 5000;; left -= 10) {
            if (c.StopFlag) {
                C = false;
                break;
            }
            if (left <= 0) break;
            host.setTrialText(QString::number(static_cast<double>(left) / 1000.0, 'f', 1));
            host.wait(c, 10);
        }
        host.setNote(QString());
        ++c.RetryNo;
    }
    host.notice(QString());
    host.showProcessing(false);
    return true;
}

CreationEnd RunCreation(const Problem& p, Roster& r, RunContext& c, RunHost& host)
{
    CreationScratch& s = c.creation;
    const Roster start = r;
    CreationEnd end;
    c.StopFlag = false;
    c.BestTryNo = 0;
    c.RetryNo = 0;
    if (bestShiftMode(p)) {
        optimiser(c).ベストシフト初期化();
        host.setMainCaption(QStringLiteral("★ ベストシフト 作成中 ★"));
    }
    s.bestKept = false;
    s.bestRoster = Roster{};
    s.restoredNote.clear();
    bool repeat = true;
    bool passDone = false;  // the last pass reached its end or its retry
    for (;;) {
        passDone = false;
        const bool best = bestShiftMode(p);
        // Every pass starts from the roster as loaded.
        host.notice2(QStringLiteral("準備中・・・・・"));
        r = start;
        host.notice2(QString());
        host.startPassLogs();
        s.resultLog.clear();

        c.CreateResult = -1;
        ++c.BestTryNo;
        if (best)
            host.notice(QStringLiteral("ベストシフト トライ ") + QString::number(c.BestTryNo) + QStringLiteral("回目"), 0, 0, 2000);

        bool newPass = false;  // a retry notice ends the pass early
        const bool attempted = CreateShiftOnce(p, r, start, c, host);
        if (!attempted) {
            if (!best) {
                repeat = false;
                if (!c.StopFlag) end.failed = true;
                c.StopFlag = true;
            }
        } else {
            if (c.StopFlag) break;
            // The tallies counted afresh from the cells the attempt left.
            RecountStatistics(p, r);
            if (p.creation.個人条件_フレックス要員_優先 == 0) flexRepair(p, r, c, host);
            if (c.StopFlag) break;

            QString text;
            float dev = WorkDayDeviationReport(p, r, text);
            if (dev != 0) {
                // Each try from the second starts again from the roster the
                // first began with: its cells, reservations and every tally.
                const Roster saved = r;
                const int cycles = p.creation.日数調整試行回数;
                for (int i = 1; i <= cycles; ++i) {
                    host.poll(c);
                    if (i >= 2) {
                        r = saved;
                        showAll(p, r, host);
                        randomSwap(p, r, c, host, p.Day_Cnt, p.StartIdx);
                    }
                    levelDays(p, r, c, host);
                    adjustDays(p, r, c, host);
                    text.clear();
                    if (WorkDayDeviationReport(p, r, text) == 0) break;
                    host.poll(c);
                    if (c.StopFlag) break;
                }
            }
            text.clear();
            dev = WorkDayDeviationReport(p, r, text);
            if (c.StopFlag) {
                // A stop during the repair: the pass ends here.
                end.skipFinal = dev != 0;
                break;
            }
            if (dev == 0) {
                AdjConsecutiveDaysOff(p, r, c, host);
                std::vector<OffRunEntry> runs;
                const int over = ConsecutiveOffScan(p, r, runs);
                if (p.settings.ベストシフト == 1 || over == 0) {
                    c.CreateResult = 1;
                } else if (p.settings.Sw_自動再挑戦) {
                    retryNotice(host, QStringLiteral("連続休み日数超過が発生しました。再挑戦！！"), p.creation.wait連続休み超過, best);
                    if (c.StopFlag) break;
                    c.CreateResult = 0;
                    newPass = true;
                } else {
                    host.ask(QStringLiteral("連続休み日数超過が発生しました。"), btn::OkOnly | btn::SystemModal, QStringLiteral("作成失敗"));
                    c.CreateResult = 1;
                }
            } else if (!p.settings.Sw_勤務日数調整) {
                if (dev < 0) optimiser(c).RunOptimizationReported(p, r, c, host, 1);
                c.CreateResult = 1;
            } else if (p.settings.Sw_自動再挑戦) {
                if (dev > 0)
                    retryNotice(host, QStringLiteral("休みが多過ぎる人が出ました。再挑戦！！"), p.creation.wait休み多過ぎ, best);
                else
                    retryNotice(host, QStringLiteral("休みが少な過ぎる人が出ました。再挑戦！！"), p.creation.wait休み少な過ぎ, best);
                if (c.StopFlag) break;
                newPass = true;
            } else if (dev > 0) {
                c.CreateResult = s.analysisAnswer == QStringLiteral("1") ? 0 : 1;
            } else {
                host.ask(QStringLiteral("休みが少な過ぎる人が出ました。"), btn::OkOnly | btn::SystemModal, QStringLiteral("作成失敗"));
                c.CreateResult = 1;
            }

            if (!newPass) {
                for (int cycle = 1; cycle <= 2; ++cycle) {
                    minimumCounts(p, r, c, host);
                    const QString left = groupMinimums(p, r, c, host);
                    priorityAssign(p, r, c, host);
                    if (left.isEmpty() || c.StopFlag || cycle == 2) break;
                    randomSwap(p, r, c, host, p.Day_Cnt, p.StartIdx);
                    levelDays(p, r, c, host);
                }
                optimiser(c).OptimizeDayOffSwap(p, r, c, host, p.creation.最適化休み回数, false);
                if (c.StopFlag) break;
                optimiser(c).RunOptimization(p, r, c, host, p.creation.最適化回数);
                repeat = false;
                passDone = true;
            }
        }

        // The candidate of a best-shift pass; a failed attempt leaves none
        // (its roster is blank or half filled).
        if (best && attempted) {
            optimiser(c).ベストシフト追加(p, r, c, host);
            c.RetryNo = 0;
            host.notice(QStringLiteral("ベストシフト作成継続・・・") + QString::number(optimiser(c).BestShiftCount()));
            host.wait(c, 2000);
            host.notice(QString());
            if (host.menuChecked(QStringLiteral("mnuDebugRndChange"))) {
                const qint32 v = c.乱数系列;
                c.乱数系列 = v == 0 ? 0 : (std::abs(v) + 1) * (v < 0 ? -1 : 1);
            }
        }
        // A complete pass that a retry follows may be the best roster the
        // run makes.
        if (newPass) passDone = true;
        if (!best && newPass && !c.StopFlag) keepIfBest(p, r, c);
        if (c.StopFlag) break;
        if (!(repeat || best)) break;
    }
    // A run that ends while retrying ends with the best complete roster of
    // its passes rather than what its last, unfinished pass left: a roster
    // the attempt did not complete, or a complete one that ranks lower.
    if (!bestShiftMode(p) && !passDone && s.bestKept && (!c.StaffSecured || s.bestRank < rankOf(p, r, c))) {
        restoreBestPass(r, c);
        end.skipFinal = false;
    }
    s.bestKept = false;
    s.bestRoster = Roster{};
    return end;
}

}  // namespace ros
