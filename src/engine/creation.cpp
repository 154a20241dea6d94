#include "engine/creation.h"

#include "common/main_window_services.h"
#include "common/notices.h"
#include "common/random_series.h"
#include "common/state.h"
#include "model/workbook/workbook_display.h"
#include "engine/creation_state.h"
#include "engine/demand_analysis.h"
#include "engine/candidate_table.h"
#include "engine/random_swap.h"
#include "engine/scans.h"
#include "engine/work_day_adjust.h"
#include "engine/run_entries.h"
#include "engine/run_host.h"
#include "engine/creation_run.h"
#include "engine/run_progress.h"
#include "model/assignment_check.h"
#include "model/comb_rules.h"
#include "model/creation_conditions.h"
#include "model/lookups.h"
#include "model/model_state.h"
#include "model/problem.h"
#include "model/run_context.h"
#include "model/workbook/prev_period.h"
#include "model/workbook/roster_colouring.h"
#include "model/workbook/roster_transfer.h"
#include "model/roster_utils.h"
#include "model/rule_tables.h"
#include "model/sequence_rules.h"
#include "model/workbook/sheet_appearance.h"
#include "model/shift_kinds.h"
#include "model/tallies.h"
#include "platform/os/value_utils.h"
#include "model/workbook/workbook_bridge.h"
#include "model/workbook/workbook_handles.h"
#include "platform/os/clock.h"
#include "platform/os/rnd.h"
#include "platform/ui/ui.h"
#include "common/logs.h"
#include "store/settings.h"
#include "store/upgrade.h"

#include <algorithm>

namespace ros {

namespace {

// Buffers of the member choice and the allocation, kept for the process so
// that no try allocates once they have grown.
struct Candidates {
    Array2<qint32> table;
    std::vector<std::pair<qint32, int>> order;  // (key, table row)
    std::vector<QString> refusal;               // by member row
};
Candidates gCand;
Roster gSnapshot;
std::vector<qint32> gCombList;
Array2<qint32> gShiftOrder;

QString rightAligned(qint64 v, int width) { return FormatPadded(Value(v), width, QStringLiteral("右詰")); }

QString mmdd(int d) { return FormatPeriodDate(d, QStringLiteral("mm/dd")); }

int posOf(const Problem& P, qint32 s) { return kindOf(P.rules, s).pos; }

qint32 noAt(const Problem& P, int k) { return static_cast<qint32>(cellInt(P.Type_Table.get(k, tcol::No))); }

int countOnDay(const Problem& P, const Roster& R, qint32 s, int d)
{
    int n = 0;
    for (int m = 1; m <= P.Mem_Rows; ++m)
        if (R.Time_Table.get(m, d, 0) == s) ++n;
    return n;
}

// A combination rule's day condition, the kind's requirement and list size.
bool combApplies(const Problem& P, const CombCond& c, int d)
{
    const int pos = posOf(P, c.勤務);
    if (pos <= 0 || P.Require_Table.get(pos, d, 0) <= 0) return false;
    if (!曜日条件一致(P, d, c.条件No, P.曜日別条件使用[1])) return false;
    return c.人数 <= c.Member[0];
}

// The listed members' rows up to the first ID without one; any number of
// members (the list grows with the rule).
int combMembers(const Problem& P, const CombCond& c)
{
    const int n = std::min<int>(c.Member[0], lim::CombMembers);
    if (static_cast<int>(gCombList.size()) < n + 1) gCombList.resize(static_cast<size_t>(n) + 1);
    int k = 0;
    for (int i = 1; i <= n; ++i) {
        const int row = MemberIndexOfId(P, c.Member[static_cast<size_t>(i)]);
        if (row < 1) break;
        gCombList[static_cast<size_t>(++k)] = row;
    }
    return k;
}

}  // namespace

void SaveRosterSnapshot() { gSnapshot = CurrentRoster(); }

void RestoreRosterSnapshot() { CurrentRoster() = gSnapshot; }

void ShiftOrderOfTry(const Problem& P, RunContext& C, int trialNo, std::vector<qint32>& order)
{
    const int n = P.Type_Cnt;
    Array2<qint32>& t = gShiftOrder;
    if (t.rowUpper() < n || t.colUpper() < 3) t.redim(std::max(n, 31), 3);
    for (int k = 1; k <= n; ++k) {
        t(k, 1) = noAt(P, k);
        if (trialNo == 1)
            t(k, 2) = static_cast<qint32>(cellInt(P.Type_Table.get(k, tcol::間隔)));
        else if (trialNo <= 5)
            t(k, 2) = k;
        else
            t(k, 2) = static_cast<qint32>(C.rnd(C.乱数系列) * 10.0f);
        t(k, 3) = 0;
    }
    for (int i = 1; i <= 2 * n; ++i) {
        const int a = static_cast<int>(C.rnd(1) * static_cast<float>(n)) + 1;
        const int b = static_cast<int>(C.rnd(1) * static_cast<float>(n)) + 1;
        if (a >= 1 && a <= n && b >= 1 && b <= n) ExchangeRows(t, a, b, 3);
    }
    SortRowsByKey(t, 3, 2, 1, n, 0);
    if (static_cast<int>(order.size()) < n + 1) order.resize(static_cast<size_t>(n) + 1);
    order[0] = 0;
    for (int k = 1; k <= n; ++k) order[static_cast<size_t>(k)] = t(k, 1);
}

void ShiftOrderOfTry(int trialNo, std::vector<qint32>& order)
{
    RunScope scope;
    ShiftOrderOfTry(CurrentProblem(), scope.ctx(), trialNo, order);
}

float AllocateDay(const Problem& P, Roster& R, RunContext& C, int d, int trialNo)
{
    const RuleTables& rt = P.rules;
    const int T = P.settings.試行回数;
    gSnapshot = R;
    float result = 1;

    // Required next-day shifts of the previous day.
    if (d >= 2 || (d == 1 && P.Sw_初期値使用)) {
        for (int m = 1; m <= P.Mem_Rows; ++m) {
            const qint32 h = R.Time_Table.get(m, d - 1, 0);
            if (h <= 0 || h > 31) continue;
            for (size_t e = 1; e < rt.hissu.size(); ++e) {
                const CompiledHissu& hp = rt.hissu[e];
                if (hp.d1 != bitOf(h)) continue;
                const int f = ShiftNoOfBit(hp.d2);
                if (f <= 0 || f > 31 || R.Reserve_Table.get(m, d, 0) != 0) continue;
                if (m < static_cast<int>(hp.exempt.size()) && hp.exempt[static_cast<size_t>(m)]) continue;
                if (!勤務可能判定(P, R, C, m, f, d, 1).isEmpty()) continue;
                R.Time_Table(m, d) = f;
                R.Reserve_Table.set(m, d, f);
                TallyCell(P, R, m, f, d, 1);
                break;
            }
        }
    }

    C.ShortageMsg.clear();

    // Required combinations.
    bool failed = false;
    for (size_t i = 1; i < P.CombMust_Table.size() && !failed; ++i) {
        const CombCond& c = P.CombMust_Table[i];
        if (c.勤務 <= 0 || !combApplies(P, c, d)) continue;
        for (;;) {
            const int n = combMembers(P, c);
            Shuffle32(C, gCombList, n);
            const int held = リスト内勤務人数(R, d, c.勤務, gCombList.data(), n);
            const int need = c.人数 - held;
            if (need <= 0) break;
            QString refusals;
            const int m = 必須メンバー選出(P, R, C, d, c.勤務, gCombList.data(), n, refusals);
            if (m > 0) {
                R.Time_Table(m, d) = c.勤務;
                if (連続必須パターン試行(P, R, C, c.勤務, m, d) != 0) {
                    // Reserved as a chain start: counted here, since the
                    // day's tally after the try passes reserved cells by.
                    R.Reserve_Table.set(m, d, c.勤務);
                    TallyCell(P, R, m, c.勤務, d, 1);
                }
                continue;
            }
            if (c.努力 == 1) {
                if (trialNo < T) {
                    failed = true;
                    break;
                }
                LogWarning(d, QStringLiteral(" 勤務=") + ShiftNameOf(c.勤務) + QStringLiteral(" 組合せ必須メンバー失敗！") +
                                  QString::number(held) + QLatin1Char('/') + QString::number(c.人数) + QLatin1Char('(') +
                                  QString::number(need) + QStringLiteral("人)"));
                // The rule is given up; the later rules still hold.
                break;
            }
            C.ShortageMsg += QStringLiteral("日=") + mmdd(d) + QStringLiteral(" 勤務=") + ShiftNameOf(c.勤務) +
                             QStringLiteral(" 組合せ必須メンバー失敗！ 必要要員数<必須メンバー数") + QLatin1Char('(') +
                             QString::number(need) + QStringLiteral("人)") + QStringLiteral("\r\n") + refusals;
            failed = true;
            break;
        }
    }

    if (failed) {
        result = 0;
    } else {
        std::vector<qint16>& order16 = gCreation.MemberOrder;
        if (static_cast<int>(order16.size()) < P.Mem_Rows + 1) order16.resize(static_cast<size_t>(P.Mem_Rows) + 1);
        RandomPermutation16(C, order16, P.Mem_Rows);
        static std::vector<qint32> order;
        ShiftOrderOfTry(P, C, trialNo, order);
        result = FillDayShifts(P, R, C, order, d, trialNo) ? 1 : 0;
    }

    if (!C.ShortageMsg.isEmpty()) {
        QString& t = C.ShortageMsg;
        t += QStringLiteral("\r\n勤務番号　必要人数　確保人数\r\n");
        for (int k = 1; k <= P.Type_Cnt; ++k) {
            const qint32 s = noAt(P, k);
            t += rightAligned(s, 8) + QStringLiteral("　") + rightAligned(P.Require_Table.get(k, d, 0), 8) +
                 QStringLiteral("　") + rightAligned(countOnDay(P, R, s, d), 8) + QStringLiteral("　\r\n");
        }
        LogResult(t, true);
    }

    if (result == 0) {
        std::vector<qint32>& col = gCreation.LastTryColumn;
        if (static_cast<int>(col.size()) < P.Mem_Rows + 1) col.resize(static_cast<size_t>(P.Mem_Rows) + 1);
        for (int m = 1; m <= P.Mem_Rows; ++m) col[static_cast<size_t>(m)] = R.Time_Table.get(m, d, 0);
        col[0] = 1;
        R = gSnapshot;
    }
    return result;
}

void SeedCreationCycle(qint32 retryNo)
{
    RandomizeSeries();
    // A retry on a repeatable series would replay the failed cycle draw for
    // draw, and fail the same way until the time limit.
    // Each retry starts 1000 draws further along the same series.
    if (gRun.乱数系列 < 0 && retryNo > 0)
        for (qint64 k = 0; k < 1000 * static_cast<qint64>(retryNo); ++k) seriesGenerator().rnd();
}

float AllocateDay(int d, int trialNo)
{
    RunScope scope;
    return AllocateDay(CurrentProblem(), CurrentRoster(), scope.ctx(), d, trialNo);
}

bool FillDayShifts(const Problem& P, Roster& R, RunContext& C, const std::vector<qint32>& order, int d, int trialNo)
{
    bool ok = true;
    C.ShortageMsg.clear();
    const auto done = [&]() {
        if (ok) C.ShortageMsg.clear();
        return ok;
    };
    for (int k = 1; k <= P.Type_Cnt && k < static_cast<int>(order.size()); ++k) {
        const qint32 s = order[static_cast<size_t>(k)];
        const int pos = posOf(P, s);
        const qint32 needed = P.Require_Table.get(pos, d, 0);
        const int need = needed - countOnDay(P, R, s, d);
        for (int rep = 0; rep < need; ++rep) {
            if (C.StopFlag) return done();
            QString refusal;
            const int m = PickMemberForShift(P, R, C, s, d, refusal);
            if (m == 0) {
                if (C.StopFlag) return done();
                const bool exempt = cellNumber(P.Type_Table.get(pos, tcol::緩和対象外)) != 0;
                if (trialNo == P.settings.試行回数 && P.settings.確保条件緩和 == 1 && !exempt) {
                    LogWarning(d, QStringLiteral(" 勤務=") + ShiftNameOf(s) + QStringLiteral(" 要員確保不足！\t") +
                                      QString::number(countOnDay(P, R, s, d)) + QLatin1Char('/') +
                                      QString::number(needed) + QStringLiteral("(確保/要求)"));
                    break;
                }
                QString& t = C.ShortageMsg;
                t += QStringLiteral("\r\n月日=") + mmdd(d) + QStringLiteral(",勤務=") + QString::number(s) +
                     QLatin1Char('(') + ShiftNameOf(s) + QStringLiteral("),適合無し\r\n\r\n");
                if (d == 1 && P.Sw_初期値使用 && refusal.contains(QStringLiteral("禁止パターン"))) {
                    bool anyPrev = false;
                    for (int p = 1; p <= P.Mem_Rows && !anyPrev; ++p) anyPrev = P.Time_Table_Prev.get(p, 1, 0) != 0;
                    if (!anyPrev)
                        t += QStringLiteral("　★先月末勤務:無し 初期値使用:オン ＯＫ？\r\n　・禁止パターン\r\n\r\n");
                }
                t += refusal + QStringLiteral("\r\n");
                return false;
            }
            const int p = Pair_Check(P, m, s);
            if (p < 1) {
                // The chain is laid while the cell is still empty: the
                // assignment check of its first day refuses a filled cell.
                if (連続必須パターン試行(P, R, C, s, m, d) > 0) 連続必須パターン割当(P, R, C, s, m, d);
                R.Time_Table(m, d) = s;
                continue;
            }
            const QString r = 勤務可能判定(P, R, C, p, s, d);
            if (r.isEmpty()) {
                R.Time_Table(m, d) = s;
                R.Time_Table(p, d) = s;
                continue;
            }
            C.ShortageMsg += QStringLiteral("\r\n月日=") + mmdd(d) + QStringLiteral(",勤務=") + QString::number(s) +
                             QLatin1Char('(') + ShiftNameOf(s) + QStringLiteral("),メンバー組合せ必須エラー\r\n") + r +
                             QStringLiteral("\r\n");
            return false;
        }
    }
    return done();
}

bool FillDayShifts(const std::vector<qint32>& order, int d, int trialNo)
{
    RunScope scope;
    return FillDayShifts(CurrentProblem(), CurrentRoster(), scope.ctx(), order, d, trialNo);
}

int PickMemberForShift(const Problem& P, Roster& R, RunContext& C, qint32 s, int d, QString& refusal)
{
    const int rows = P.Mem_Rows;

    // A shift no work may follow goes first to a member whose next day is
    // a reserved rest. Past the period's last day nothing is reserved.
    if (翌日可能勤務有無(P, s) == 0) {
        for (int m = 1; m <= rows; ++m) {
            const qint32 next = d + 1 <= P.Day_Cnt ? R.Reserve_Table.get(m, d + 1, 0) : 0;
            // Its required next-day shift must fit as well, as in the scored
            // search below; otherwise the chain would be left open.
            if (next != 0 && isRest(P.rules, next) && 勤務可能判定(P, R, C, m, s, d).isEmpty() &&
                連続必須パターン試行(P, R, C, s, m, d) >= 0)
                return m;
        }
    }

    Candidates& c = gCand;
    if (c.table.rowUpper() < rows + 1 || c.table.colUpper() < 7) c.table.redim(rows + 1, 7);
    const std::vector<qint16>& flag = gCreation.MemberOrder;
    for (int i = 1; i <= rows; ++i) c.table(i, 1) = flag.size() > static_cast<size_t>(i) && flag[static_cast<size_t>(i)] > 0 ? flag[static_cast<size_t>(i)] : i;
    BuildCandidateTable(P, R, c.table, rows, d, s);

    // Stable sort by column 5, highest first (insertion sort: equal keys
    // keep the try's random order).
    if (static_cast<int>(c.order.size()) < rows + 1) c.order.resize(static_cast<size_t>(rows) + 1);
    for (int i = 1; i <= rows; ++i) {
        const std::pair<qint32, int> e{c.table(i, 5), i};
        int j = i - 1;
        while (j >= 1 && c.order[static_cast<size_t>(j)].first < e.first) {
            c.order[static_cast<size_t>(j) + 1] = c.order[static_cast<size_t>(j)];
            --j;
        }
        c.order[static_cast<size_t>(j) + 1] = e;
    }

    refusal.clear();
    if (static_cast<int>(c.refusal.size()) < rows + 1) c.refusal.resize(static_cast<size_t>(rows) + 1);
    for (int m = 1; m <= rows; ++m) c.refusal[static_cast<size_t>(m)].clear();
    for (int i = 1; i <= rows; ++i) {
        if (C.StopFlag) return 0;
        const int m = c.table(c.order[static_cast<size_t>(i)].second, 1);
        if (m < 1 || m > rows) continue;
        const QString r = 勤務可能判定(P, R, C, m, s, d);
        if (r.isEmpty()) {
            if (連続必須パターン試行(P, R, C, s, m, d) >= 0) return m;
            continue;
        }
        if (r != QStringLiteral("-")) c.refusal[static_cast<size_t>(m)] = r;
    }
    for (int m = 1; m <= rows; ++m) {
        const QString& r = c.refusal[static_cast<size_t>(m)];
        if (r.isEmpty()) continue;
        refusal += rightAligned(m, 3) + QLatin1Char(':') + rightAligned(MemberIdOf(P, m), 3) + QStringLiteral("→") + r +
                   QStringLiteral("\r\n");
    }
    return 0;
}

int PickMemberForShift(qint32 s, int d, int, QString& refusal)
{
    RunScope scope;
    return PickMemberForShift(CurrentProblem(), CurrentRoster(), scope.ctx(), s, d, refusal);
}

int Pair_Check(const Problem& P, int m, qint32 s)
{
    const qint32 id = MemberIdOf(P, m);
    qint32 partner = 0;
    for (size_t i = 1; i < P.CombMust_Table.size(); ++i) {
        const CombCond& c = P.CombMust_Table[i];
        const int n = std::min<int>(c.Member[0], lim::CombMembers);
        if (c.勤務 != s || c.人数 != n || n <= 0) continue;
        bool listed = false;
        for (int k = 1; k <= n && !listed; ++k) listed = c.Member[static_cast<size_t>(k)] == id;
        if (!listed) continue;
        for (int k = n; k >= 1; --k)
            if (c.Member[static_cast<size_t>(k)] != id) {
                partner = c.Member[static_cast<size_t>(k)];
                break;
            }
    }
    if (partner == 0) return 0;
    const int row = MemberIndexOfId(P, partner);
    return row > 0 ? row : 0;
}

int Pair_Check(int m, qint32 s) { return Pair_Check(LoadedProblem(), m, s); }

void ShowProcessingNote(const QString& text) { processingPanel().setNote(text); }

namespace {

// Display preset after the processing window is up.
void writeDayColumn(int d, bool filled)
{
    RosterModel& md = gModel;
    Array2<Value> block(md.Mem_Rows, 1);
    for (int m = 1; m <= md.Mem_Rows; ++m) {
        PollRun();
        qint32 v = md.Time_Table.get(m, d, 0);
        if (!filled) {
            v = m < static_cast<int>(gCreation.LastTryColumn.size()) ? gCreation.LastTryColumn[static_cast<size_t>(m)] : 0;
            md.Time_Table.set(m, d, v);
        }
        block(m, 1) = v > 0 ? Value(ShiftAbbr(v)) : Value();
    }
    const xl::Range col = NamedRange(QStringLiteral("Time_Table")).cell(1, d).resize(md.Mem_Rows, 1);
    SetValueRetry(col, block);
}

void waitOnClock(qint64 ms)
{
    do {
        PollRun();
        clock().sleep(10);
        ms -= 10;
    } while (ms > 0);
}

}  // namespace

bool CreateShiftOnce()
{
    RosterModel& md = gModel;
    const int R = std::max<qint32>(static_cast<qint32>(cellInt(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("均等化試行回数"), true))), 1);
    int progress = gSettings.経過表示;
    int n = 0;
    bool C = true;
    ProcessingPanel& panel = processingPanel();

    gCreation.ReadjustLoaded = false;
    while (C && !gFlags.StopFlag) {
        ++n;
        gRun.StaffSecured = false;
        if (progress >= 1) {
            if (n == 1)
                DspSplashMsg(QStringLiteral("準備中"));
            else
                DspSplashMsg(QStringLiteral("再挑戦中- ") + QString::number(gRun.RetryNo + 1), 0, 0, 2000);
        }
        ClearWorkArrays();
        if (progress >= 1) DspSplashMsg(QStringLiteral("作成条件読込中"));
        Cal(true, false, false);
        NamedRange(QStringLiteral("年")).setValue(Value(md.作成年));
        NamedRange(QStringLiteral("月")).setValue(Value(md.作成月));

        if (mainWindow().IsMenuChecked(QStringLiteral("mnuReMake"))) {
            const xl::Range t = NamedRange(QStringLiteral("Time_Table"));
            t.setFontColor(xl::kAutomatic);
            t.setFill(xl::kNone);
            RangeReplace(t, gSettings.休み記号, QString());
            作成条件読込(false);
            過去結果読込(false);
            DspSplashMsg(QString());
        } else {
            RunMacroRetry(&XlApplication(), gPaths.ExcelName + QStringLiteral("!MyMainから起動.勤務Clear"));
            Cal(true, true, true);
            const int F = 作成条件読込(false);
            過去結果読込(true);
            if (F < 0) {
                DspSplashMsg(QString());
                return false;
            }
            if (F > 1) {
                int from = 1, to = F - 1;
                ReadTimeTable(from, to);
            }
            DspSplashMsg(QString());
        }

        if (n == 1) {
            if (RestDayAnalysis()) {
                gRun.CreateResult = 0;
                gFlags.StopFlag = true;
                return false;
            }
            runHost().setMainNotTopMost();
        }

        panel.load();
        panel.setBar(md.Day_Cnt + 1, 0);
        if (!gFlags.Sw_バックグラウンド) panel.show();
        SetStatusBar(QString());
        SeedCreationCycle(gRun.RetryNo);
        CalMode(progress, false);
        progress = 2;

        const int T = gSettings.試行回数;
        int S = 0;
        int d = md.StartIdx;
        for (; d <= md.Day_Cnt; ++d) {
            if (gFlags.StopFlag) {
                C = false;
                break;
            }
            S = 0;
            PollRun();
            if (cellInt(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("個人条件_フレックス要員_優先"), true)) == 1)
                フレックス要員調整処理(d);
            static std::vector<qint32> saved;
            if (static_cast<int>(saved.size()) < md.Mem_Rows + 1) saved.resize(static_cast<size_t>(md.Mem_Rows) + 1);
            for (int m = 1; m <= md.Mem_Rows; ++m) saved[static_cast<size_t>(m)] = md.Time_Table.get(m, d, 0);
            // A stop before the day's first failed try shows the column as
            // it was, never a column of an earlier day.
            gCreation.LastTryColumn = saved;
            gCreation.LastTryColumn[0] = 0;

            for (gRun.TrialNo = 1; gRun.TrialNo <= T; ++gRun.TrialNo) {
                for (int i = 1; i <= R; ++i) {
                    panel.setTrialText(QString::number(gRun.RetryNo + 1) + QStringLiteral("  ") +
                                       QString::number(gRun.TrialNo) + QLatin1Char('/') + QString::number(T));
                    PollRun();
                    if (gFlags.StopFlag) {
                        C = false;
                        break;
                    }
                    for (int m = 1; m <= md.Mem_Rows; ++m) md.Time_Table(m, d) = saved[static_cast<size_t>(m)];
                    if (AllocateDay(d, gRun.TrialNo) > 0) {
                        S = 1;
                        for (int m = 1; m <= md.Mem_Rows; ++m) {
                            const qint32 v = md.Time_Table(m, d);
                            if (md.Reserve_Table.get(m, d, 0) == 0 && v > 0) メンバー集計設定(m, v, d, 1);
                        }
                        break;
                    }
                    const QString shortage = gRun.ShortageMsg;
                    if (progress >= 1) {
                        Cal(true, true, false);
                        CalMode(progress, false);
                    }
                    RunRandomSwapPass(d - 1, md.StartIdx);
                    if (i >= 10) DspSplashMsg(QStringLiteral("休±均等化・・・・") + QString::number(i) + QLatin1Char('/') + QString::number(R));
                    if (!勤務日数平準化(false)) break;
                    if (progress >= 1) {
                        Cal(true, true, false);
                        CalMode(progress, false);
                    }
                    gRun.ShortageMsg = shortage;
                }
                DspSplashMsg(QString());
                if (S > 0 || !C) break;
            }
            if (gRun.TrialNo > T) gRun.TrialNo = T;

            writeDayColumn(d, S == 1);
            CalMode(progress, false);

            if (S == 0) {
                Cal(true, false, false);
                if (!gSettings.Sw_自動再挑戦) {
                    Cal(true, true, false);
                    DspSplashMsg(QString());
                    panel.hide();
                    return false;
                }
                break;
            }
            PollRun();
            panel.setBar(md.Day_Cnt + 1, d);
            for (int k = 0; k < 5; ++k) {
                int to = d, from = d - 3;
                if (RuleViolationScan(to, from).isEmpty()) break;
                RunRandomSwapPass(d - 1, 1);
            }
        }
        Cal(true, true, false);

        if (d > md.Day_Cnt && S == 1) {
            gRun.StaffSecured = true;
            C = false;
            Cal(true, false, false);
            DspSplashMsg(QStringLiteral("★★ 確保成功 ★★"), 0xFF0000, 0);
            waitOnClock(GetActionInterval(QStringLiteral("確保成功")));
        } else if (!gFlags.StopFlag) {
            ShowProcessingNote(QStringLiteral("確保失敗！"));
            const QString report = ReadLogText(QStringLiteral("log_result.txt"));
            int withPrev = 0;
            for (int m = 1; m <= md.Mem_Rows; ++m)
                if (md.Time_Table_Prev.get(m, 1, 0) > 0) ++withPrev;
            if (withPrev == 0 && report.contains(QStringLiteral("不可:禁止パターン")) && gFlags.Sw_初期値使用) {
                if (MsgBox(QStringLiteral("前期末のデータが無いのに「初期値使用」がオンになっています。\r\n\r\n続行しますか？"),
                           btn::YesNo, QStringLiteral("確保失敗")) == answer::No)
                    gFlags.StopFlag = true;
            }
        }

        // Countdown before the next cycle (or the end).
        const qint64 start = clock().msecs();
        for (;;) {
            if (gFlags.StopFlag) {
                C = false;
                break;
            }
            const qint64 e = clock().msecs() - start;
            if (e >= 5000) break;
            panel.setTrialText(QString::number(static_cast<double>(5000 - e) / 1000.0, 'f', 1));
            PollRun();
            clock().sleep(10);
        }
        ShowProcessingNote(QString());
        ++gRun.RetryNo;
    }
    DspSplashMsg(QString());
    panel.hide();
    return true;
}

}  // namespace ros
