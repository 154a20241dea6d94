#include "model/requirements_loader.h"

#include "model/groups.h"
#include "model/model_state.h"
#include "model/month_load.h"
#include "model/rule_tables.h"
#include "model/shift_kinds.h"
#include "platform/os/value_utils.h"
#include "platform/os/error.h"
#include "common/logs.h"
#include "store/recordset_access.h"
#include "store/settings.h"

namespace ros {

namespace {

const QString kBaseSettings = QStringLiteral("T_基本設定");

// Open a statement on Rs or raise the open's error to the caller.
db::Recordset& openOrRaise(const QString& sql, const db::Params& params = {})
{
    if (OpenRs(sql, params, true) != 0) throw LastDbError();
    return Rs();
}

inline QString numText(double v) { return Value(v).toText(); }

void appendMember(CombCond& rule, qint32 id, const QString& what)
{
    if (!rule.addMember(id))
        LogOut(QStringLiteral("要員設定読込: %1 のメンバーが %2 人を超えています。ID=%3 を読み飛ばしました")
                   .arg(what)
                   .arg(lim::CombMembers)
                   .arg(id));
}

void loadRequirements()
{
    RosterModel& m = gModel;
    double total = 0;
    db::Recordset& rs = openOrRaise(QStringLiteral("SELECT * FROM \"T_Work_要員\""));
    for (; !rs.eof(); rs.moveNext()) {
        const double n = cellNumber(rs.value(QStringLiteral("人数")));
        const Value noValue = rs.value(QStringLiteral("No"));
        const qint32 no = static_cast<qint32>(cellInt(noValue));
        const int d = static_cast<int>(cellInt(rs.value(QStringLiteral("日"))));
        total += n;
        const int p = noValue.isNull() ? 0 : ShiftPosOf(no);
        if (p <= 0) {
            // A kind that no longer exists requires nobody on the day.
            LogOut(QStringLiteral("要員設定読込: 勤務種別のない要員設定を読み飛ばしました (No=%1, 日=%2)").arg(noValue.toText()).arg(d));
            continue;
        }
        if (d < 0 || d > m.Require_Table.colUpper() || p > m.Require_Table.rowUpper()) {
            LogOut(QStringLiteral("要員設定読込: 日付が範囲外の要員設定を読み飛ばしました (No=%1, 日=%2)").arg(no).arg(d));
            continue;
        }
        m.Require_Table(p, d) = static_cast<qint32>(n);
        m.Require_Table(0, d) += static_cast<qint32>(n);
        if (d > m.Day_Cnt)
            LogAnalyzeText(QStringLiteral("要員設定"), QStringLiteral("月日数以上の設定 %1,%2,%3人").arg(d).arg(ShiftAbbr(no), numText(n)));
    }
    LogAnalyzeText(QStringLiteral("要求人員数"), numText(total) + QStringLiteral(" 人"));
    double available = 0;
    for (int i = 1; i <= m.Mem_Cnt && static_cast<size_t>(i) < m.Member_PlanDays.size(); ++i)
        available += m.Member_PlanDays[static_cast<size_t>(i)];
    LogAnalyzeText(QStringLiteral("可働人員数"), numText(available) + QStringLiteral(" 人"));
    CloseRs();
    const double ratio = available < 1 ? 0 : total / available;
    LogAnalyzeText(QStringLiteral("人員要求率"), QString::number(ratio * 100, 'f', 1) + QStringLiteral(" %"));
}

void loadPersonRules()
{
    RosterModel& m = gModel;
    m.CombNg_Table.assign(6, CombCond());
    m.CombMust_Table.assign(6, CombCond());
    auto ruleOf = [&](qint64 no) -> CombCond* {
        if (no >= 1 && no <= 5) return &m.CombNg_Table[static_cast<size_t>(no)];
        if (no >= 6 && no <= 10) return &m.CombMust_Table[static_cast<size_t>(no - 5)];
        return nullptr;
    };
    {
        db::Recordset& rs = openOrRaise(QStringLiteral("SELECT * FROM \"T_Work_組み合せ条件_Sub\" ORDER BY \"No\""));
        for (; !rs.eof(); rs.moveNext()) {
            CombCond* rule = ruleOf(cellInt(rs.value(QStringLiteral("No"))));
            if (!rule) continue;
            const qint32 id = static_cast<qint32>(cellInt(rs.value(QStringLiteral("Id"))));
            // A member no longer loaded (excluded or deleted) is skipped.
            bool loaded = false;
            for (int i = 1; i <= m.Mem_Cnt && !loaded; ++i) loaded = id > 0 && cellIs(m.Member_Table(i, mcol::ID), id);
            if (loaded) appendMember(*rule, id, QStringLiteral("組み合せ条件"));
        }
        CloseRs();
    }
    int ng = 0, must = 0;
    db::Recordset& rs = openOrRaise(QStringLiteral("SELECT * FROM \"T_Work_組み合せ条件\" ORDER BY \"No\""));
    for (; !rs.eof(); rs.moveNext()) {
        const qint64 no = cellInt(rs.value(QStringLiteral("No")));
        CombCond* rule = ruleOf(no);
        if (!rule) continue;
        rule->勤務 = NullToZero(rs.value(QStringLiteral("勤務")));
        rule->人数 = NullToZero(rs.value(QStringLiteral("人数")));
        rule->条件No = NullToSpc(rs.value(QStringLiteral("条件No")));
        rule->努力 = NullToZero(rs.value(QStringLiteral("努力")));
        if (rule->人数 > 0) ++(no <= 5 ? ng : must);
    }
    if (ng > 0) LogAnalyzeText(QStringLiteral("組合せ禁止"), QString::number(ng) + QStringLiteral(" 個"));
    if (must > 0) LogAnalyzeText(QStringLiteral("組合せ必須"), QString::number(must) + QStringLiteral(" 個"));
    CloseRs();
}

void loadGroupRules()
{
    RosterModel& m = gModel;
    m.CombNgGrp_Table.assign(lim::CombGroupRules + 2, CombGrpCond());
    m.CombMustGrp_Table.assign(lim::CombGroupRules + 2, CombGrpCond());
    int ng = 0, must = 0;
    db::Recordset& rs = openOrRaise(QStringLiteral("SELECT * FROM \"T_Work_組み合せ条件_Group\" ORDER BY \"No\""));
    for (; !rs.eof(); rs.moveNext()) {
        const qint64 no = cellInt(rs.value(QStringLiteral("No")));
        CombGrpCond* rule = nullptr;
        bool prohibition = true;
        if (no >= 1 && no <= 5) rule = &m.CombNgGrp_Table[static_cast<size_t>(no)];
        else if (no >= 11 && no <= 25) rule = &m.CombNgGrp_Table[static_cast<size_t>(no - 5)];
        else if (no >= 6 && no <= 10) rule = &m.CombMustGrp_Table[static_cast<size_t>(no - 5)], prohibition = false;
        else if (no >= 26 && no <= 40) rule = &m.CombMustGrp_Table[static_cast<size_t>(no - 20)], prohibition = false;
        if (!rule) {
            LogOut(QStringLiteral("要員設定読込: 番号が範囲外のグループ組み合せ条件を読み飛ばしました (No=%1)").arg(no));
            continue;
        }
        rule->勤務 = NullToZero(rs.value(QStringLiteral("勤務")));
        rule->人数 = NullToZero(rs.value(QStringLiteral("人数")));
        rule->グループ = NullToZero(rs.value(QStringLiteral("グループ")));
        rule->条件No = NullToSpc(rs.value(QStringLiteral("条件No")));
        rule->努力 = NullToZero(rs.value(QStringLiteral("努力")));
        if (rule->人数 > 0) ++(prohibition ? ng : must);
    }
    if (ng > 0) LogAnalyzeText(QStringLiteral("組合せ禁止_Group"), QString::number(ng) + QStringLiteral(" 個"));
    if (must > 0) LogAnalyzeText(QStringLiteral("組合せ必須_Group"), QString::number(must) + QStringLiteral(" 個"));
    CloseRs();
}

CombCond ruleFrom(const CombGrpCond& g)
{
    CombCond c;
    c.勤務 = g.勤務;
    c.人数 = g.人数;
    c.条件No = g.条件No;
    c.努力 = g.努力;
    return c;
}

void expandGroupRule(const CombGrpCond& g, std::vector<CombCond>& into)
{
    if (g.人数 <= 0) return;
    const RosterModel& m = gModel;
    if (g.グループ == 999) {
        for (int t = 1; t <= m.Grp_Cnt && t <= m.Group_Table.rowUpper(); ++t) {
            CombCond c = ruleFrom(g);
            db::Recordset& rs = openOrRaise(GroupMembersSql(), {Value(cellInt(m.Group_Table(t, m.grpColNo)))});
            for (; !rs.eof(); rs.moveNext())
                appendMember(c, static_cast<qint32>(cellInt(rs.value(0))), QStringLiteral("グループ組み合せ条件"));
            CloseRs();
            into.push_back(std::move(c));
        }
        return;
    }
    CombCond c = ruleFrom(g);
    NumberCollection members;
    GetGroupMembers(g.グループ, members);
    for (qint32 id : members.items()) appendMember(c, id, QStringLiteral("グループ組み合せ条件"));
    into.push_back(std::move(c));
}

}  // namespace

QString GroupMembersSql()
{
    return QStringLiteral(
        "SELECT Q_Member_Scdl.ID, T_グループ.グループNo "
        "FROM T_グループ INNER JOIN Q_Member_Scdl ON T_グループ.グループNo = Q_Member_Scdl.グループNo "
        "WHERE T_グループ.グループNo = ?1");
}

void 要員設定読込()
{
    MonthLoad load;
    InvalidateRuleTables();  // the rule checks rebuild their tables from what follows
    RosterModel& m = gModel;
    RosterSettings& s = gSettings;
    s.確保条件緩和 = NullToZero(GetDt(kBaseSettings, QStringLiteral("確保条件緩和")));
    if (m.Require_Table.empty()) m.Require_Table.redim(lim::DayCols, lim::DayCols, 0);
    if (m.曜日別条件.empty()) m.曜日別条件.redim(8, 7, 0);
    loadRequirements();
    loadPersonRules();
    loadGroupRules();
    for (int r = 1; r <= lim::CombGroupRules; ++r) {
        expandGroupRule(m.CombNgGrp_Table[static_cast<size_t>(r)], m.CombNg_Table);
        expandGroupRule(m.CombMustGrp_Table[static_cast<size_t>(r)], m.CombMust_Table);
    }

    {
        SettingsReadScope oneRead;
        m.曜日別条件使用[0] = NullToZero(GetDt(kBaseSettings, QStringLiteral("曜日別条件使用_禁止")));
        m.曜日別条件使用[1] = NullToZero(GetDt(kBaseSettings, QStringLiteral("曜日別条件使用_必須")));
    }
    {
        db::Recordset& rs = openOrRaise(QStringLiteral("SELECT * FROM \"T_曜日別条件\" ORDER BY \"No\""));
        for (; !rs.eof(); rs.moveNext()) {
            const qint64 no = cellInt(rs.value(0));
            if (no < 1 || no > 8) continue;
            for (int c = 0; c <= 7 && c < rs.fieldCount(); ++c) m.曜日別条件(static_cast<int>(no), c) = NullToZero(rs.value(c));
        }
        CloseRs();
    }

    SettingsReadScope oneRead;  // the script and its switch from one read of the row
    s.UserScriptLang = NullToSpc(GetDt(kBaseSettings, QStringLiteral("UserScriptLang")));
    if (s.UserScriptLang == QLatin1String("VBScript")) s.UserScript = NullToSpc(GetDt(kBaseSettings, QStringLiteral("UserScriptVB")));
    else if (s.UserScriptLang == QLatin1String("JavaScript")) s.UserScript = NullToSpc(GetDt(kBaseSettings, QStringLiteral("UserScriptJS")));
    else s.UserScript.clear();
    s.UserScriptUse = NullToZero(GetDt(kBaseSettings, QStringLiteral("UserScriptUse")));
    load.done();
}

}  // namespace ros
