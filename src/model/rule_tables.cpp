#include "model/rule_tables.h"

#include "model/groups.h"
#include "model/lookups.h"
#include "model/shift_kinds.h"
#include "model/tallies.h"
#include "platform/os/vb.h"

#include <QStringList>

#include <cmath>

namespace ros {

namespace {

KindFacts factsOfPosition(int pos)
{
    KindFacts f;
    f.pos = pos;
    const Array2<Value>& t = gModel.Type_Table;
    const Value empty;
    auto cell = [&](int c) -> const Value& { return t.inRange(pos, c) ? t(pos, c) : empty; };
    // A number no kind has reads the table's row 0, as the lookups do.
    f.dayValue = static_cast<float>(cellNumber(cell(tcol::区分)));
    f.rest = f.dayValue == 0;
    f.hours = pos > 0 ? static_cast<float>(cellNumber(cell(tcol::勤務時間))) : 0.0f;
    f.interval = static_cast<qint32>(cellInt(cell(tcol::間隔)));
    f.upper = static_cast<qint32>(cellNumber(cell(tcol::回数上限)));
    const auto exact = [](float v) { return v > -1024.0f && v < 1024.0f && v * 256.0f == std::trunc(v * 256.0f); };
    f.exactTally = exact(f.hours) && exact(f.dayValue);
    return f;
}

// The shift numbers 0..31 a forbidden sequence's day mask matches: any
// work kind for the all-shifts mask, the kind of a single-kind mask, and
// an empty day or a rest kind for 0. Display codes (outside 0..31) match
// nothing.
quint32 sequenceHits(const RuleTables& r, qint32 entry)
{
    quint32 hits = 0;
    for (qint32 code = 0; code <= 31; ++code) {
        const KindFacts& k = r.kinds[static_cast<size_t>(code)];
        const bool match = (entry == r.allMask && code != 0 && !k.rest) || (code != 0 && entry == bitOf(code)) ||
                           (entry == 0 && (code == 0 || k.rest));
        if (match) hits |= 1u << code;
    }
    return hits;
}

// The exemption of a rule's Grp text for every member row.
std::vector<char> exemptions(const Value& grp)
{
    const RosterModel& m = gModel;
    std::vector<char> out(static_cast<size_t>(m.Mem_Rows) + 2, 0);
    const QString text = cellText(grp).trimmed();
    if (text.isEmpty()) return out;
    const qint32 g = vb::ValLong(text);
    if (g <= 0) return out;
    NumberCollection members;
    GetGroupMembers(g, members);
    for (int r = 1; r <= m.Mem_Rows; ++r) {
        const qint32 id = MemberIdOf(r);
        if (id > 0 && members.hasKey(id)) out[static_cast<size_t>(r)] = 1;
    }
    return out;
}

DayCond parseCond(const QString& text, int use, int* pattern)
{
    *pattern = 0;
    if (use == 0) return DayCond::Always;
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QLatin1String("0")) return DayCond::Always;
    if (t == QStringLiteral("平")) return DayCond::Ordinary;
    if (t == QStringLiteral("休")) return DayCond::Holiday;
    if (t.size() == 1 && t.at(0) >= QLatin1Char('A') && t.at(0) <= QLatin1Char('H')) {
        *pattern = t.at(0).unicode() - 64;
        return DayCond::Pattern;
    }
    return DayCond::Never;
}

std::vector<CompiledComb> compileComb(const std::vector<CombCond>& src, int use)
{
    const RosterModel& m = gModel;
    std::vector<CompiledComb> out(src.size());
    for (size_t i = 0; i < src.size(); ++i) {
        const CombCond& c = src[i];
        CompiledComb& o = out[i];
        // A rule of no people is not in use: nothing completes it and it
        // asks for nobody.
        o.shift = c.人数 > 0 ? c.勤務 : 0;
        o.count = c.人数;
        o.effort = c.努力;
        o.cond = parseCond(c.条件No, use, &o.pattern);
        int n = c.Member[0];
        if (n < 0) n = 0;
        if (n > lim::CombMembers) n = lim::CombMembers;
        o.entries = n;
        o.rows.assign(static_cast<size_t>(n) + 1, -1);
        o.listed.assign(static_cast<size_t>(m.Mem_Rows) + 2, 0);
        for (int e = 1; e <= n; ++e) {
            const int r = MemberIndexOfId(c.Member[static_cast<size_t>(e)]);
            o.rows[static_cast<size_t>(e)] = r;
            if (r >= 1 && r <= m.Mem_Rows) o.listed[static_cast<size_t>(r)] = 1;
        }
    }
    return out;
}

const QString kReserved = QStringLiteral("：予約済");
const QString kChained = QStringLiteral("：連続必須");

// The flexible-staff table of one condition text: (attribute 0..7, day
// index 0..31), missing cells empty.
Array2<QString> flexTable(const QString& text)
{
    Array2<QString> t(7, 31);
    QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size() && i <= 7; ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        const QStringList fields = line.split(QLatin1Char('\t'));
        for (int j = 0; j < fields.size() && j <= 31; ++j) t(i, j) = fields[j];
    }
    return t;
}

// Member rows 1..Mem_Rows of group g (IsMemberInGroup), each group
// resolved once per build.
class GroupRows {
public:
    explicit GroupRows(const std::vector<qint32>& ids) : ids_(ids) {}
    const std::vector<char>& of(qint32 g)
    {
        for (const auto& e : seen_)
            if (e.first == g) return e.second;
        std::vector<char> in(ids_.size(), 0);
        for (size_t r = 1; r < ids_.size(); ++r) in[r] = IsMemberInGroup(ids_[r], g) ? 1 : 0;
        seen_.emplace_back(g, std::move(in));
        return seen_.back().second;
    }

private:
    const std::vector<qint32>& ids_;
    std::vector<std::pair<qint32, std::vector<char>>> seen_;
};

}  // namespace

void PrepareRuleTables() { gModel.rules = CompileRuleTables(); }

void InvalidateRuleTables() { gModel.rules.ready = false; }

bool RuleTablesStale(const RuleTables& r, const Problem& m)
{
    return !r.ready || r.typeCnt != m.Type_Cnt || r.memRows != m.Mem_Rows || r.dayCnt != m.Day_Cnt ||
           r.kinsiCnt != m.Kinsi_Cnt || r.hissuCnt != m.Hissu_Cnt || r.ngSize != m.CombNg_Table.size() ||
           r.mustSize != m.CombMust_Table.size() ||
           r.startJd != (m.基準開始日付.isValid() ? m.基準開始日付.toJulianDay() : 0) ||
           r.flexSource != m.settings.個人条件_フレックス要員;
}

const RuleTables& rules() { return CurrentProblem().rules; }

RuleTables CompileRuleTables()
{
    const RosterModel& m = gModel;
    RuleTables r;

    // Shift kinds by number, through the same lookups the rest of the
    // program uses, so both always agree.
    for (qint32 n = 0; n <= 31; ++n) r.kinds[static_cast<size_t>(n)] = factsOfPosition(ShiftPosOf(n));
    for (int p = 1; p <= m.Type_Table.rowUpper() && p <= m.Type_Cnt; ++p) {
        const qint32 no = static_cast<qint32>(cellInt(m.Type_Table(p, tcol::No)));
        if (no >= 0 && no <= 31) continue;
        bool seen = false;
        for (const auto& e : r.extra) seen = seen || e.first == no;
        if (!seen) r.extra.emplace_back(no, factsOfPosition(p));
    }
    r.allMask = AllShiftsMask();

    for (size_t n = 0; n < r.dayBefore.size(); ++n)
        r.dayBefore[n] = n < m.DayBefore_Table.size() ? static_cast<qint32>(cellInt(m.DayBefore_Table[n])) : 0;

    // Forbidden sequences (columns as the loader leaves them: 0 entries in
    // use, 1 cnt, 2.. d1.., 11 Grp, 20 No).
    r.kinsi.resize(static_cast<size_t>(m.Kinsi_Cnt > 0 ? m.Kinsi_Cnt : 0) + 1);
    for (int e = 1; e <= m.Kinsi_Cnt && e <= m.Kinsi_Table.rowUpper(); ++e) {
        CompiledKinsi& k = r.kinsi[static_cast<size_t>(e)];
        const Array2<Value>& t = m.Kinsi_Table;
        k.inUse = static_cast<int>(cellInt(t.get(e, 0)));
        k.cnt = static_cast<int>(cellInt(t.get(e, 1)));
        for (int i = 1; i <= 7; ++i) k.d[static_cast<size_t>(i)] = static_cast<qint32>(cellInt(t.get(e, i + 1)));
        for (int i = 1; i <= 7; ++i) k.hits[static_cast<size_t>(i)] = sequenceHits(r, k.d[static_cast<size_t>(i)]);
        k.no = static_cast<qint32>(cellInt(t.get(e, 20)));
        k.exempt = exemptions(t.get(e, 11));
        k.reasonCheck = QStringLiteral("不可:禁止パターン No=") + QString::number(k.no);
        k.reasonShort = QStringLiteral("禁止パターン：") + QString::number(k.no);
    }
    r.hissu.resize(static_cast<size_t>(m.Hissu_Cnt > 0 ? m.Hissu_Cnt : 0) + 1);
    for (int e = 1; e <= m.Hissu_Cnt && e <= m.Hissu_Table.rowUpper(); ++e) {
        CompiledHissu& h = r.hissu[static_cast<size_t>(e)];
        h.d1 = static_cast<qint32>(cellInt(m.Hissu_Table.get(e, 1)));
        h.d2 = static_cast<qint32>(cellInt(m.Hissu_Table.get(e, 2)));
        h.exempt = exemptions(m.Hissu_Table.get(e, 3));
    }

    r.ng = compileComb(m.CombNg_Table, m.曜日別条件使用[0]);
    r.must = compileComb(m.CombMust_Table, m.曜日別条件使用[1]);

    r.plannedHours.assign(static_cast<size_t>(m.Mem_Rows) + 2, 0.0f);
    for (int i = 1; i <= m.Mem_Rows && i <= m.Member_Table.rowUpper(); ++i)
        r.plannedHours[static_cast<size_t>(i)] = static_cast<float>(cellNumber(m.Member_Table.get(i, mcol::予定総勤務時間)));

    for (int d = 0; d < 34; ++d) {
        const QDate dt = DateOfDay(d);
        r.weekday[static_cast<size_t>(d)] = static_cast<qint8>(WeekdayOf(dt));
        r.dayOfMonth[static_cast<size_t>(d)] = static_cast<qint8>(dt.isValid() ? dt.day() : 0);
        r.month[static_cast<size_t>(d)] = static_cast<qint8>(dt.isValid() ? dt.month() : 0);
    }

    for (qint32 n = 0; n <= 31; ++n) {
        const QString head = QLatin1Char('(') + QString::number(n) + QLatin1Char(':') + ShiftAbbr(n) + QLatin1Char(')');
        auto& f = r.filled[static_cast<size_t>(n)];
        f[0] = head;
        f[1] = head + kReserved;
        f[2] = head + kChained;
        r.minInterval[static_cast<size_t>(n)] = QStringLiteral("不可:最少勤務間隔 ") + ShiftAbbr(n);
    }

    // Member IDs by row, the priority groups of the kinds and the
    // flexible-staff conditions, resolved to member rows.
    r.memberId.assign(static_cast<size_t>(m.Mem_Rows > 0 ? m.Mem_Rows : 0) + 1, -1);
    for (int i = 1; i <= m.Mem_Rows; ++i) r.memberId[static_cast<size_t>(i)] = MemberIdOf(i);
    GroupRows groups(r.memberId);
    const int kinds = m.Type_Cnt > 0 ? m.Type_Cnt : 0;
    r.hasPriority.assign(static_cast<size_t>(kinds) + 1, 0);
    r.priorityIn.assign(static_cast<size_t>(kinds) + 1, {});
    for (int p = 0; p <= kinds; ++p) {
        const QString g = cellText(m.Type_Table.get(p, tcol::優先GRP)).trimmed();
        if (g.isEmpty()) continue;
        r.hasPriority[static_cast<size_t>(p)] = 1;
        r.priorityIn[static_cast<size_t>(p)] = groups.of(vb::ValLong(g));
    }
    for (size_t k = 0; k < 3; ++k) {
        const Array2<QString> t = flexTable(m.settings.個人条件_フレックス要員[k]);
        auto& days = r.flex[k];
        days.assign(33, {});
        for (int d = 1; d <= 32; ++d) {
            RuleTables::FlexDay& f = days[static_cast<size_t>(d)];
            const QString g = t.get(6, d - 1);
            if (g.isEmpty()) continue;
            f.active = true;
            f.in = groups.of(vb::ValLong(g));
            for (int a = 1; a <= 5; ++a) {
                const QString v = t.get(a, d - 1);
                f.set[static_cast<size_t>(a)] = !v.isEmpty();
                f.value[static_cast<size_t>(a)] = v.isEmpty() ? 0 : vb::Val(v);
            }
        }
    }

    r.flexSource = m.settings.個人条件_フレックス要員;
    r.typeCnt = m.Type_Cnt;
    r.memRows = m.Mem_Rows;
    r.dayCnt = m.Day_Cnt;
    r.kinsiCnt = m.Kinsi_Cnt;
    r.hissuCnt = m.Hissu_Cnt;
    r.ngSize = m.CombNg_Table.size();
    r.mustSize = m.CombMust_Table.size();
    r.startJd = m.基準開始日付.isValid() ? m.基準開始日付.toJulianDay() : 0;
    r.ready = true;
    return r;
}

void TallyCell(const Problem& pr, Roster& ro, int p, qint32 q, int d, int c)
{
    if (p < 0 || p > ro.Member_Sum.rowUpper()) return;
    const float fc = static_cast<float>(c);
    // Column q exists for shift numbers only (1..31, and 0 for rests);
    // column 32 counts every entry.
    if (q >= 0 && q <= lim::ShiftKinds && q <= ro.Member_Sum.colUpper()) ro.Member_Sum(p, q) += fc;
    if (ro.Member_Sum.colUpper() >= 32) ro.Member_Sum(p, 32) += fc;
    // A rest (0, a kind whose 区分 is 0, any number that names no kind)
    // stops here.
    if (q == 0) return;
    const KindFacts& k = kindOf(pr.rules, q);
    if (k.pos == 0 || k.dayValue == 0) return;
    const size_t i = static_cast<size_t>(p);
    if (i < ro.Member_DaySum.size()) ro.Member_DaySum[i] += fc * k.dayValue;
    const qint16 hol = (d >= 0 && static_cast<size_t>(d) < pr.Holiday_Flag.size()) ? pr.Holiday_Flag[static_cast<size_t>(d)] : 0;
    const float sign = hol > 0 ? 1.0f : (hol < 0 ? -1.0f : 0.0f);
    if (i < ro.Member_Sum_K.size()) ro.Member_Sum_K[i] += fc * sign;
    if (i < ro.Member_Hours.size()) ro.Member_Hours[i] += fc * k.hours;
}

std::vector<int> InvalidHissuRows()
{
    const RosterModel& m = gModel;
    std::vector<int> bad;
    auto names = [](qint32 mask) {
        const int n = ShiftNoOfBit(mask);
        return n >= 1 && n <= 31 && ShiftPosOf(n) > 0;
    };
    for (int e = 1; e <= m.Hissu_Cnt && e <= m.Hissu_Table.rowUpper(); ++e) {
        const qint32 d1 = static_cast<qint32>(cellInt(m.Hissu_Table.get(e, 1)));
        const qint32 d2 = static_cast<qint32>(cellInt(m.Hissu_Table.get(e, 2)));
        if (d1 == 0 && d2 == 0) continue;
        if (!names(d1) || (d2 != 0 && !names(d2))) bad.push_back(e);
    }
    return bad;
}

}  // namespace ros
