#include "engine/run_creation.h"

#include "engine/problem_facts.h"
#include "engine/count_minimum.h"
#include "engine/creation.h"
#include "engine/flex_staff.h"
#include "engine/priority_assign.h"
#include "engine/pass_support.h"
#include "engine/random_swap.h"
#include "engine/run_entries.h"
#include "engine/run_host.h"
#include "engine/scans.h"
#include "engine/warnings.h"
#include "engine/work_day_adjust.h"
#include "model/comb_rules.h"
#include "model/day_counting.h"
#include "model/lookups.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/run_context.h"
#include "model/tallies.h"
#include "platform/os/rnd.h"
#include "platform/os/value.h"
#include "platform/ui/ui.h"

#include <QDate>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace ros {

namespace {

qint32 kindNo(const Problem& p, int k) { return static_cast<qint32>(cellInt(p.Type_Table.get(k, tcol::No))); }

bool bestShiftMode(const Problem& p, RunContext& c)
{
    return p.settings.ベストシフト != 0 && optimiser(c).bestShiftStoreBuilt();
}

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

// The work-day adjustment when its switch is on for the run.
int adjustDays(const Problem& p, Roster& r, RunContext& c, RunHost& host)
{
    if (!DaysAdjustOn(p, c) || c.StopFlag) return 0;
    const int n = AdjustWorkDays(p, r, c, false, p.assignableKinds, host.passProgress());
    showAll(p, r, host);
    return n;
}

}  // namespace

void MinimumRepairRounds(const Problem& p, Roster& r, RunContext& c, RunHost& host, const std::function<void(int)>& step)
{
    for (int round = 1; round <= 2; ++round) {
        勤務回数下限調整(p, r, c, host, false);
        if (step) step(1);
        const QString left = 勤務回数下限Grp調整(p, r, c, host, false);
        優先割当調整(p, r, c, host);
        if (step) step(2);
        // A member still below a kind's minimum gets the second round as a
        // group shortfall does: after the shake, exchanges that the first
        // round's roster did not allow may stand.
        if ((left.isEmpty() && 勤務回数下限不足(p, r).isEmpty()) || c.StopFlag || round == 2) break;
        randomSwap(p, r, c, host, p.Day_Cnt, p.StartIdx);
        LevelWorkDays(p, r, c, host);
    }
}

namespace {

// The steps after the day counts of a pass: the minimum-count rounds, the
// rest-exchange and the shift-exchange optimiser. With steps, the
// processing window's bar counts the four steps. False when a stop ended
// it before the shift exchanges.
bool finishPass(const Problem& p, Roster& r, RunContext& c, RunHost& host, bool steps = false)
{
    const auto step = [&](int k) {
        if (steps) host.setBar(4, k);
    };
    step(0);
    MinimumRepairRounds(p, r, c, host, step);
    optimiser(c).OptimizeDayOffSwap(p, r, c, host, p.creation.最適化休み回数, false);
    step(3);
    if (c.StopFlag) return false;
    optimiser(c).RunOptimization(p, r, c, host, p.creation.最適化回数);
    step(4);
    return true;
}

int reportLines(const QString& text)
{
    int n = 0;
    for (const QString& line : text.split(QStringLiteral("\r\n")))
        if (!line.trimmed().isEmpty()) ++n;
    return n;
}

int shortfallOf(const Problem& p, const Roster& r)
{
    int n = 0;
    for (int d = 1; d <= p.Day_Cnt; ++d)
        for (int t = 1; t <= p.Type_Cnt; ++t) {
            const int missing = p.Require_Table.get(t, d, 0) - CountOnDay(p, r, kindNo(p, t), d);
            if (missing > 0) n += missing;
        }
    return n;
}

// The member lines of a minimum-count report (each names its shortfall).
int shortMembers(const QString& text)
{
    int n = 0;
    for (const QString& line : text.split(QStringLiteral("\r\n")))
        if (line.contains(QStringLiteral(" 不足:"))) ++n;
    return n;
}

// The rule count of a finished roster: every broken rule of the scans, a
// required follow-up that a forbidden pattern stands in the way of
// included, and every member below a minimum count.
CreationPassRank rankOf(const Problem& p, Roster& r, RunContext& c)
{
    CreationPassRank k;
    k.shortfall = shortfallOf(p, r);
    int to = -1, from = -1;
    k.broken += reportLines(RuleViolationScan(p, r, c, to, from));
    k.broken += reportLines(HissuPatternScan(p, r, c, true));
    std::vector<WorkRunEntry> runs;
    k.broken += ConsecutiveWorkScan(p, r, runs);
    for (int d = 1; d <= p.Day_Cnt; ++d) {
        if (メンバー組合せ判定(p, r, 0, d) != 0) ++k.broken;
        QString detail;
        if (必須メンバー判定(p, r, d, detail) == 0) ++k.broken;
    }
    k.broken += shortMembers(勤務回数下限不足(p, r)) + shortMembers(勤務回数下限Grp不足(p, r));
    for (int m = 1; m <= p.Mem_Rows; ++m) k.deviation += std::fabs(static_cast<double>(WorkDayDeviation(p, r, m)));
    return k;
}

void keepIfBest(const Problem& p, Roster& r, RunContext& c, RunHost& host)
{
    if (!c.StaffSecured) return;
    CreationScratch& s = c.creation;
    const CreationPassRank rank = rankOf(p, r, c);
    if (s.bestKept && !(rank < s.bestRank)) return;
    s.bestKept = true;
    s.bestPass = c.BestTryNo;
    s.bestRank = rank;
    s.bestRoster = r;
    s.bestLogs = host.passLogs();
}

// A failed cycle's roster kept when it got further than the ones before
// (or as far with less shortfall).
void keepIfFurthest(const Problem& p, const Roster& r, RunContext& c, RunHost& host, int failedDay)
{
    CreationScratch& s = c.creation;
    const int shortfall = shortfallOf(p, r);
    if (s.partialKept && (failedDay < s.partialDay || (failedDay == s.partialDay && shortfall >= s.partialShortfall))) return;
    s.partialKept = true;
    s.partialCycle = c.RetryNo + 1;
    s.partialDay = failedDay;
    s.partialShortfall = shortfall;
    s.partialRoster = r;
    s.partialLogs = host.passLogs();
}

// How long a run that the time limit or the stop button ended is given to
// finish the roster it shows (the repairs and the optimiser).
constexpr qint64 kFinishGraceMs = 30000;

// The best complete pass put back, and finished as a pass that was not
// retried would have been (the minimum counts, the priority assignment and
// the optimiser), with the processing window showing it. The stop that
// ended the retries is taken back for these steps; a new stop ends them
// with what they did so far.
void restoreBestPass(const Problem& p, Roster& r, RunContext& c, RunHost& host)
{
    CreationScratch& s = c.creation;
    r = s.bestRoster;
    c.StaffSecured = true;
    c.CreateResult = 1;
    host.clearStop(c);
    host.grantGrace(kFinishGraceMs);
    // The logs say what this pass met, not what the last cycle did.
    host.putBackPassLogs(s.bestLogs);
    host.setMenuEnabled(QStringLiteral("cmd停止"), true);
    showAll(p, r, host);
    host.loadProcessing();
    if (!p.creation.background) host.showProcessing(true);
    host.setNote(QString::number(s.bestPass) + QStringLiteral("回目の試行で完成したシフト表を仕上げ中"));
    finishPass(p, r, c, host, true);
    host.setNote(QString());
    host.showProcessing(false);
    const CreationPassRank rank = rankOf(p, r, c);
    s.restoredNote = QStringLiteral("作成が途中で終了したため、") + QString::number(s.bestPass) +
                     QStringLiteral("回目の試行で完成したシフト表（これまでで最良のもの）を復元しました。\r\n");
    if (rank.shortfall > 0 || rank.broken > 0 || rank.deviation > 0)
        s.restoredNote += QStringLiteral("（確保不足 ") + QString::number(rank.shortfall) + QStringLiteral("人日、違反 ") +
                          QString::number(rank.broken) + QStringLiteral("件、勤務日数のずれ ") +
                          QString::number(rank.deviation) + QStringLiteral("日）\r\n");
    s.restoredNote += QStringLiteral("\r\n");
}

// The furthest failed cycle put back, its tallies counted from its cells;
// the note and the result log say what it is and where it is short.
void restorePartialPass(const Problem& p, Roster& r, RunContext& c, RunHost& host)
{
    CreationScratch& s = c.creation;
    r = s.partialRoster;
    RecountStatistics(p, r);
    host.putBackPassLogs(s.partialLogs);
    const QDate failed = DateOfDay(p, s.partialDay);
    s.restoredNote = QStringLiteral("完成した試行がないまま作成が終了したため、最も先まで進んだ") +
                     QString::number(s.partialCycle) + QStringLiteral("回目の試行（") + QString::number(failed.month()) +
                     QStringLiteral("月") + QString::number(failed.day()) +
                     QStringLiteral("日で確保失敗）のシフト表を表示しました。不足は実行結果ログにあります。");
    host.logResult(s.restoredNote + QStringLiteral("\r\n") + 要員確保状況(p, r));
    showAll(p, r, host);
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
    VbRandom& gen = c.series();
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
    // This attempt's answer alone (a refusal of the conditions asks none).
    s.analysisAnswer.clear();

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
            s.analysisAnswer = host.analyseDemand(p, c.BestTryNo);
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
        LayReservedChains(p, r, c);
        LayTeamPlaces(p, r, c);
        int d = p.StartIdx;
        for (; d <= p.Day_Cnt; ++d) {
            if (c.StopFlag) {
                C = false;
                break;
            }
            S = 0;
            host.poll(c);
            if (p.flexPriority) フレックス要員調整処理(p, r, c, d, true, nullptr, true);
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
                    if (!LevelWorkDays(p, r, c, host)) break;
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
                // A day that every try failed (not one a stop cut short).
                if (C && !bestShiftMode(p, c)) keepIfFurthest(p, r, c, host, d);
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
    c.scriptFailedMember = c.scriptFailedDay = 0;
    c.scriptFailedShift = 0;
    if (bestShiftMode(p, c)) {
        optimiser(c).ベストシフト初期化();
        host.setMainCaption(QStringLiteral("★ ベストシフト 作成中 ★"));
    }
    s.bestKept = false;
    s.bestRoster = Roster{};
    s.partialKept = false;
    s.partialRoster = Roster{};
    s.restoredNote.clear();
    bool repeat = true;
    bool passDone = false;  // the last pass reached its end or its retry
    for (;;) {
        passDone = false;
        const bool best = bestShiftMode(p, c);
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
        end.analysisStopped = !attempted && answerSaysStop(s.analysisAnswer);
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
            if (!p.flexPriority) フレックス要員調整(p, r, c, host);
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
                    LevelWorkDays(p, r, c, host);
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
                if (!finishPass(p, r, c, host)) break;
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
        if (!best && newPass && !c.StopFlag) keepIfBest(p, r, c, host);
        if (c.StopFlag) break;
        if (!(repeat || best)) break;
    }
    // A run that the time limit or the stop button ends never shows less
    // than it made: the best complete roster of its passes (the one a stop
    // cut short among them, the first of the run too), finished as a pass
    // that was not retried would have been; without any complete pass, the
    // furthest of its failed cycles, which the planner can repair from. A
    // stop before the first cycle ended leaves nothing to show. A failed
    // judgement script abandons the run: nothing is put back.
    const bool keepsOne = !bestShiftMode(p, c) && c.scriptFailedDay == 0;
    if (keepsOne && !passDone) {
        if (c.StaffSecured) keepIfBest(p, r, c, host);
        if (s.bestKept) {
            restoreBestPass(p, r, c, host);
            end.skipFinal = false;
        } else if (!c.StaffSecured && c.StopFlag && !end.failed) {
            if (s.partialKept) {
                restorePartialPass(p, r, c, host);
                end.partial = true;
                end.skipFinal = false;
            }
        }
    }
    s.bestKept = false;
    s.bestRoster = Roster{};
    s.partialKept = false;
    s.partialRoster = Roster{};
    return end;
}

}  // namespace ros
