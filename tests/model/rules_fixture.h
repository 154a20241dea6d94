// A roster set up for the rule checks: five kinds whose table positions
// differ from their numbers, a 30-day period (April 2026, day 1 a
// Wednesday), members with IDs 101.., no rule in force until a test adds
// one.
//
//   position  No  abbr  区分  hours  interval
//   1         3   夜    1     16     0
//   2         1   日    1     8      0
//   3         5   明    0     0      0      (rest kind)
//   4         2   公    0     0      0      (rest kind)
//   5         4   半    0.5   4      3
#pragma once

#include "common/state.h"
#include "model/model_state.h"
#include "model/rule_tables.h"
#include "model_fixture.h"

namespace ros::test {

namespace kind {
constexpr qint32 夜 = 3, 日 = 1, 明 = 5, 公 = 2, 半 = 4;
}

class RulesFixture : public ModelFixture {
protected:
    explicit RulesFixture(int members = 5)
    {
        setKinds({{3, "夜勤", "夜", 1, 16}, {1, "日勤", "日", 1, 8}, {5, "明け", "明", 0, 0},
                  {2, "公休", "公", 0, 0}, {4, "半日", "半", 0.5, 4, 3}});
        setRosterMembers(members);
        setGroups({{1, "A"}, {2, "B"}});
        SetPeriod(2026, 4, 1, 1);
        clearRoster();
        gSettings.試行回数 = 10;
        gSettings.許容適用再試行回数 = 3;
        gRun.TrialNo = 1;
        PrepareRuleTables();
    }

    // Empty cells, reservations and tallies for the members and kinds set,
    // and no forbidden sequence, required pair or next-day rule.
    static void clearRoster()
    {
        作業配列初期化();
        AllocateReserveTables();
        AllocateCombTables();
        集計配列再定義();
        gModel.DayBefore_Table.assign(33, Value(0));
        gModel.Kinsi_Table.redim(0, 20);
        gModel.Hissu_Table.redim(0, 4);
        gModel.Kinsi_Cnt = gModel.Hissu_Cnt = 0;
    }

    // No kind with a count limit or a priority group, and the default
    // settings with the tries the rule tests use.
    static void noCountLimitsDefaultSettings()
    {
        for (int p = 1; p <= gModel.Type_Cnt; ++p) {
            gModel.Type_Table(p, tcol::回数上限) = Value(0);
            gModel.Type_Table(p, tcol::回数下限) = Value(0);
            gModel.Type_Table(p, tcol::優先GRP) = Value(QString());
        }
        gSettings = RosterSettings();
        gSettings.試行回数 = 10;
        gSettings.許容適用再試行回数 = 3;
    }

    // Members 1..n with IDs 100 + row, odd rows in group 1, even in group 2,
    // each planning 30 work days.
    static void setRosterMembers(int n)
    {
        RosterModel& m = gModel;
        m.Member_Table.redim(lim::MemberRows, lim::MemberCols);
        m.Member_PlanDays.assign(lim::MemberRows + 1, 30.0f);
        m.Member_Allow.assign(lim::MemberRows + 1, 0.0f);
        for (int i = 1; i <= n; ++i) {
            m.Member_Table(i, mcol::ID) = Value(100 + i);
            m.Member_Table(i, mcol::氏名) = Value(QStringLiteral("M%1").arg(i));
            m.Member_Table(i, mcol::グループNo) = Value(i % 2 == 1 ? 1 : 2);
            m.Member_Table(i, mcol::予定総勤務時間) = Value(0);
            m.Member_Table(i, mcol::補助GrpNo) = Value::null();
        }
        m.Mem_Cnt = m.Mem_Rows = n;
    }

    // A forbidden sequence row as the loader leaves it.
    static void addKinsi(qint32 no, std::initializer_list<qint32> masks, const char* grp = "")
    {
        RosterModel& m = gModel;
        const int e = ++m.Kinsi_Cnt;
        m.Kinsi_Table.resizeRows(e);
        m.Kinsi_Table(e, 1) = Value(static_cast<int>(masks.size()));
        int i = 1, used = 1;
        for (qint32 v : masks) {
            m.Kinsi_Table(e, ++i) = Value(v);
            if (v != 0) ++used;
        }
        m.Kinsi_Table(e, 11) = Value(QString::fromUtf8(grp));
        m.Kinsi_Table(e, 20) = Value(no);
        m.Kinsi_Table(e, 0) = Value(used);
    }
    static void addHissu(qint32 no, qint32 d1, qint32 d2, const char* grp = "")
    {
        RosterModel& m = gModel;
        const int e = ++m.Hissu_Cnt;
        m.Hissu_Table.resizeRows(e);
        m.Hissu_Table(e, 0) = Value(no);
        m.Hissu_Table(e, 1) = Value(d1);
        m.Hissu_Table(e, 2) = Value(d2);
        m.Hissu_Table(e, 3) = Value(QString::fromUtf8(grp));
    }
    static void forbidNext(qint32 a, qint32 b)
    {
        Value& v = gModel.DayBefore_Table[static_cast<size_t>(a)];
        v = Value(static_cast<qint64>(cellInt(v) | (qint64(1) << (b - 1))));
    }
    static qint32 bit(qint32 n) { return static_cast<qint32>(1u << (n - 1)); }
    static void setUpper(qint32 no, int upper)
    {
        for (int p = 1; p <= gModel.Type_Cnt; ++p)
            if (cellInt(gModel.Type_Table(p, tcol::No)) == no) gModel.Type_Table(p, tcol::回数上限) = Value(upper);
    }
    static void put(int m, int d, qint32 s) { gModel.Time_Table(m, d) = s; }
    static void putRun(int m, int from, int to, qint32 s)
    {
        for (int d = from; d <= to; ++d) put(m, d, s);
    }
};

}  // namespace ros::test
