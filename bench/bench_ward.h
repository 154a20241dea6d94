// The synthetic ward of the engine benchmarks: members in three groups,
// eight kinds numbered apart from their table positions, the usual rule
// families in force and every cell filled, with a few reservations and
// impossible shifts. setUpWards builds it in the process-wide model; Run
// holds the problem, roster and run context built from it.
#pragma once

#include "common/state.h"
#include "model/day_counting.h"
#include "model/model_state.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/rule_tables.h"
#include "model/run_context.h"
#include "platform/os/rnd.h"
#include "sheet_runs/install.h"

namespace ros::bench {


// Table order: position p holds kind number kNo[p].
constexpr qint32 kNo[] = {0, 3, 1, 7, 2, 5, 4, 8, 6};
constexpr int kKinds = 8;

inline void setUpWards(int members, bool priorityGroup = false)
{
    // The runs reach the sheet host when they show something, as in the program.
    installSheetRuns();
    resetModel();
    resetState();
    gSettings.休み記号 = QStringLiteral("／");
    RosterModel& m = gModel;
    SetPeriod(2026, 1, 1, 1);  // 31 days
    作業配列初期化();

    struct K { const char* abbr; double value; double hours; int interval; int upper; };
    const K kinds[] = {{"", 0, 0, 0, 0},        {"夜", 1, 16, 0, 6}, {"日", 1, 8, 0, 0}, {"遅", 1, 8, 0, 0},
                       {"公", 0, 0, 0, 0},      {"明", 0, 0, 0, 0},  {"半", 0.5, 4, 3, 0}, {"早", 1, 8, 2, 0},
                       {"有", 0, 0, 0, 0}};
    m.Type_Table.redim(kKinds, lim::TypeCols);
    m.Type_Table(0, 0) = Value(kKinds);
    for (int p = 1; p <= kKinds; ++p) {
        m.Type_Table(p, tcol::No) = Value(kNo[p]);
        m.Type_Table(p, tcol::略称) = Value(QString::fromUtf8(kinds[p].abbr));
        m.Type_Table(p, tcol::区分) = Value(kinds[p].value);
        m.Type_Table(p, tcol::勤務時間) = Value(kinds[p].hours);
        m.Type_Table(p, tcol::間隔) = Value(kinds[p].interval);
        m.Type_Table(p, tcol::回数上限) = Value(kinds[p].upper);
    }
    m.Type_Table(2, tcol::回数下限) = Value(4);  // 日 at least 4 times
    if (priorityGroup) m.Type_Table(2, tcol::優先GRP) = Value(QStringLiteral("1"));  // 日 to group 1 first
    m.Type_Cnt = kKinds;

    m.Group_Table.redim(3, 5);
    m.Group_Table(0, 0) = Value(3);
    for (int g = 1; g <= 3; ++g) {
        m.Group_Table(g, 0) = Value(g);
        m.Group_Table(g, 1) = Value(QStringLiteral("G%1").arg(g));
        m.Group_Table(g, 3) = Value(QString());
    }
    m.Grp_Cnt = 3;

    m.Member_Table.redim(lim::MemberRows, lim::MemberCols);
    m.Member_PlanDays.assign(lim::MemberRows + 1, 22.0f);
    m.Member_Allow.assign(lim::MemberRows + 1, 1.0f);
    for (int i = 1; i <= members; ++i) {
        m.Member_Table(i, mcol::ID) = Value(1000 + i);
        m.Member_Table(i, mcol::氏名) = Value(QStringLiteral("職員%1").arg(i));
        m.Member_Table(i, mcol::グループNo) = Value(i % 3 + 1);
        m.Member_Table(i, mcol::予定総勤務時間) = Value(i % 5 == 0 ? 170 : 0);
        m.Member_Table(i, mcol::補助GrpNo) = Value::null();
    }
    m.Mem_Cnt = m.Mem_Rows = members;
    AllocateReserveTables();
    AllocateCombTables();
    集計配列再定義();

    auto bitOfNo = [](qint32 n) { return static_cast<qint32>(1u << (n - 1)); };
    m.DayBefore_Table.assign(33, Value(0));
    m.DayBefore_Table[3] = Value(bitOfNo(1) | bitOfNo(7) | bitOfNo(8));  // no day shift after a night
    m.DayBefore_Table[7] = Value(bitOfNo(8));                            // no early after a late
    m.Kinsi_Table.redim(6, 20);
    const qint32 seqs[6][4] = {{3, 3, 3, 3}, {3, 2, 3, 0}, {3, 5, 3, 0}, {7, 8, 0, 0}, {1, 0, 1, 0}, {3, 6, 0, 0}};
    const int lens[6] = {3, 3, 3, 2, 3, 2};
    for (int e = 1; e <= 6; ++e) {
        int used = 1;
        m.Kinsi_Table(e, 1) = Value(lens[e - 1]);
        for (int i = 0; i < lens[e - 1]; ++i) {
            const qint32 n = seqs[e - 1][i];
            m.Kinsi_Table(e, i + 2) = Value(n == 0 ? 0 : bitOfNo(n));
            if (n != 0) ++used;
        }
        m.Kinsi_Table(e, 11) = Value(e == 5 ? QStringLiteral("3") : QString());
        m.Kinsi_Table(e, 20) = Value(e);
        m.Kinsi_Table(e, 0) = Value(used);
    }
    m.Kinsi_Cnt = 6;
    // One required pair (夜 then 明): those two kinds are never exchanged.
    m.Hissu_Table.redim(1, 4);
    m.Hissu_Table(1, 0) = Value(1);
    m.Hissu_Table(1, 1) = Value(bitOfNo(3));
    m.Hissu_Table(1, 2) = Value(bitOfNo(5));
    m.Hissu_Cnt = 1;

    for (int i = 1; i <= 5; ++i) {
        CombCond& c = m.CombNg_Table[static_cast<size_t>(i)];
        c.勤務 = i == 5 ? 999 : 1;
        c.人数 = 3;
        c.addMember(1000 + i);
        c.addMember(1000 + i + 5);
        c.addMember(1000 + i + 10);
        c.努力 = i % 2;
    }
    gSettings.週間勤務日数上限 = 6;
    gSettings.連続勤務日数上限 = 5;
    gSettings.連続休み日数上限 = 4;
    gSettings.Fazy_連続勤務日数 = 1;
    gSettings.試行回数 = 10;
    gRun.TrialNo = 5;
    gRun.CreateResult = 1;
    gRun.乱数系列 = -1;
    gFlags.Sw_初期値使用 = true;

    for (int d = 1; d <= m.Day_Cnt; ++d) m.Holiday_Flag[static_cast<size_t>(d)] = (d % 7 == 3 || d % 7 == 4) ? 1 : 0;

    // Every cell filled, a few reservations and impossible shifts.
    VbRandom rnd;
    rnd.rnd(-7);
    for (int i = 1; i <= members; ++i) {
        for (int j = 1; j <= 10; ++j) m.Time_Table_Prev(i, j) = kNo[1 + static_cast<int>(rnd.rnd(1) * kKinds)];
        m.Time_Table(i, 0) = m.Time_Table_Prev(i, 1);
        for (int d = 1; d <= m.Day_Cnt; ++d) {
            const double r = rnd.rnd(1);
            m.Time_Table(i, d) = r < 0.3 ? 0 : kNo[1 + static_cast<int>(rnd.rnd(1) * kKinds)];
            if (r > 0.97) m.Reserve_Table(i, d) = m.Reserve_Flag(i, d) = m.Time_Table(i, d) ? m.Time_Table(i, d) : 2;
            if (r > 0.9 && r < 0.95) m.Fuka_Table(i, d) = 0b101;
        }
    }
    RecountStatistics();
    PrepareRuleTables();
}

struct Run {
    Problem problem;
    Roster roster;
    RunContext ctx;
    explicit Run(int members, bool priorityGroup = false)
    {
        setUpWards(members, priorityGroup);
        problem = BuildProblem();
        roster = CurrentRoster();
        ctx = RunContextFromGlobals();
    }
};

}  // namespace ros::bench
