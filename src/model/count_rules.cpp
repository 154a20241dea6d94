#include "model/count_rules.h"

#include "model/groups.h"
#include "model/lookups.h"
#include "model/model_state.h"
#include "model/rule_tables.h"
#include "model/shift_kinds.h"
#include "platform/os/error.h"
#include "platform/os/vb.h"

#include <QStringList>

#include <array>

namespace ros {

namespace {

QStringList splitLines(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
    return lines;
}

// A field read as a whole number, as the runtime's CInt reads a text:
// a number (blanks around it allowed), else a type mismatch.
int wholeNumber(const QString& field)
{
    bool ok = false;
    const double v = field.trimmed().toDouble(&ok);
    if (!ok) throw RosError(err::TypeMismatch, QStringLiteral("型が一致しません。"));
    return vb::CInt(v);
}

struct FlexCache {
    QString source;
    FlexTable table;
    bool built = false;
};
std::array<FlexCache, 3> gFlex;

const FlexTable& flexTable(int k)
{
    FlexCache& c = gFlex[static_cast<size_t>(k)];
    const QString& text = gSettings.個人条件_フレックス要員[static_cast<size_t>(k)];
    if (!c.built || c.source != text) {
        フレックス条件表作成(c.table, k);
        c.source = text;
        c.built = true;
    }
    return c.table;
}

inline qint32 groupOf(const QString& cellText) { return static_cast<qint32>(vb::Val(cellText)); }

}  // namespace

bool 回数上限超過判定(int m, qint32 s, int x)
{
    const qint32 upper = kindOf(rules(), s).upper;
    if (upper <= 0) return false;
    return メンバー勤務回数_除外日(m, s, x) >= upper;
}

int メンバー勤務回数_除外日(int m, qint32 s, int x)
{
    const RosterModel& md = gModel;
    if (m < 0 || m > md.Time_Table.rowUpper()) return 0;
    const qint32* row = md.Time_Table.row(m);
    const int last = md.Day_Cnt < md.Time_Table.colUpper() ? md.Day_Cnt : md.Time_Table.colUpper();
    int n = 0;
    for (int i = 1; i <= last; ++i)
        if (i != x && row[i] == s) ++n;
    return n;
}

int メンバー勤務回数(int m, qint32 s) { return メンバー勤務回数_除外日(m, s, -1); }

int 勤務回数下限取得(qint32 s, qint32 id)
{
    int result = static_cast<int>(cellInt(gModel.Type_Table.get(ShiftPosOf(s), tcol::回数下限)));
    for (const QString& line : splitLines(gSettings.個人条件_勤務回数下限)) {
        if (line.isEmpty()) break;
        QStringList f = line.split(QLatin1Char('\t'));
        while (f.size() < 3) f << QString();
        if (f[0].isEmpty()) break;
        // Each line applies to its own group (and sub-groups) only.
        NumberCollection members;
        GetGroupMembers(wholeNumber(f[1]), members);
        const int count = wholeNumber(f[2]);
        if (ShiftNoOfAbbr(f[0]) == s && members.hasKey(id)) result = count;
    }
    return result;
}

int フレックス条件表作成(FlexTable& t, int k)
{
    if (k == -1) {
        int n = 0;
        for (const QString& text : gSettings.個人条件_フレックス要員)
            if (vb::Val(text) != 0) ++n;
        return n;
    }
    t.redim(7, 31);
    if (k < 0 || k > 2) return 7;
    const QStringList lines = splitLines(gSettings.個人条件_フレックス要員[static_cast<size_t>(k)]);
    for (int i = 0; i < lines.size() && i <= 7; ++i) {
        const QStringList fields = lines[i].split(QLatin1Char('\t'));
        for (int j = 0; j < fields.size() && j <= 31; ++j) t(i, j) = fields[j];
    }
    return 7;
}

bool フレックス勤務一致判定(int m, int d, const FlexTable& t)
{
    const qint32 cell = gModel.Time_Table.get(m, d, 0);
    for (int a = 1; a <= 5; ++a) {
        const QString v = t.get(a, d - 1);
        if (!v.isEmpty() && vb::Val(v) == static_cast<double>(cell)) return true;
    }
    return false;
}

bool フレックス違反判定(int d, int a, int b)
{
    for (int k = 0; k <= 2; ++k) {
        const FlexTable& t = flexTable(k);
        const QString g = t.get(6, d - 1);
        if (g.isEmpty()) continue;
        const qint32 group = groupOf(g);
        const bool inA = IsMemberInGroup(MemberIdOf(a), group);
        const bool onA = フレックス勤務一致判定(a, d, t);
        const bool inB = IsMemberInGroup(MemberIdOf(b), group);
        const bool onB = フレックス勤務一致判定(b, d, t);
        if ((inA && !onA && !inB && onB) || (!inA && onA && inB && !onB)) return true;
    }
    return false;
}

bool 優先割当違反判定(int d, int a, int b)
{
    const RosterModel& md = gModel;
    const qint32 nA = md.Time_Table.get(a, d, 0);
    const qint32 nB = md.Time_Table.get(b, d, 0);
    const qint32 idA = MemberIdOf(a), idB = MemberIdOf(b);
    auto priorityGroup = [&](qint32 shift) { return cellText(md.Type_Table.get(ShiftPosOf(shift), tcol::優先GRP)).trimmed(); };
    const QString gB = priorityGroup(nB);
    if (!gB.isEmpty() && IsMemberInGroup(idA, groupOf(gB)) && !IsMemberInGroup(idB, groupOf(gB))) return true;
    const QString gA = priorityGroup(nA);
    if (!gA.isEmpty() && IsMemberInGroup(idB, groupOf(gA)) && !IsMemberInGroup(idA, groupOf(gA))) return true;
    return false;
}

}  // namespace ros
