#include "script/builtins.h"

#include "common/csv.h"
#include "common/lunar.h"
#include "common/state.h"
#include "common/text_utils.h"
#include "engine/warnings.h"
#include "model/day_counting.h"
#include "model/groups.h"
#include "model/lookups.h"
#include "model/model_state.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/roster_utils.h"
#include "model/shift_kinds.h"
#include "platform/os/vb.h"
#include "platform/ui/ui.h"
#include "common/logs.h"

#include <QHash>
#include <QSet>

#include <cmath>
#include <functional>
#include <string_view>

namespace ros {

const char* const kBuiltinNames[40] = {
    "休日出勤超過日数人数", "累計平均勤務日数", "過去指定勤務連続数", "全要員確保成功", "グループ番号",
    "グループ所属", "累計勤務日数", "連続勤務日数", "連続休み日数", "週間勤務日数",
    "休日勤務日数", "最小勤務間隔", "パターン個数", "割当済人数", "予定休み数",
    "連休個数", "組合せ回数", "前日勤務", "翌日勤務", "直近勤務",
    "必要人数", "勤務回数", "勤務日数", "勤務時間", "勤務番号",
    "勤務人数", "開始時刻", "終了時刻", "旧暦変換", "試行回数",
    "出勤判定", "勤務ID", "ID番号", "週番号", "休平日",
    "月日数", "曜日", "年", "月", "日"};

namespace {

// The same names for the evaluator's dispatch: a call's number is its
// place in the list.
constexpr std::u16string_view kNames16[40] = {
    u"休日出勤超過日数人数", u"累計平均勤務日数", u"過去指定勤務連続数", u"全要員確保成功", u"グループ番号",
    u"グループ所属", u"累計勤務日数", u"連続勤務日数", u"連続休み日数", u"週間勤務日数",
    u"休日勤務日数", u"最小勤務間隔", u"パターン個数", u"割当済人数", u"予定休み数",
    u"連休個数", u"組合せ回数", u"前日勤務", u"翌日勤務", u"直近勤務",
    u"必要人数", u"勤務回数", u"勤務日数", u"勤務時間", u"勤務番号",
    u"勤務人数", u"開始時刻", u"終了時刻", u"旧暦変換", u"試行回数",
    u"出勤判定", u"勤務ID", u"ID番号", u"週番号", u"休平日",
    u"月日数", u"曜日", u"年", u"月", u"日"};

consteval int idOf(std::u16string_view name)
{
    for (int i = 0; i < 40; ++i)
        if (kNames16[i] == name) return i;
    throw "not a built-in name";
}

const QStringList& names()
{
    static const QStringList list = [] {
        QStringList l;
        for (const char* n : kBuiltinNames) l << QString::fromUtf8(n);
        return l;
    }();
    return list;
}

char16_t foldAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }

bool endsWithFolded(QStringView text, const QString& name)
{
    if (text.size() < name.size()) return false;
    const qsizetype off = text.size() - name.size();
    for (qsizetype i = 0; i < name.size(); ++i)
        if (foldAscii(text[off + i].unicode()) != foldAscii(name[i].unicode())) return false;
    return true;
}

int lineOf(const QString& text, qsizetype pos)
{
    int line = 1;
    for (qsizetype i = 0; i < pos && i < text.size(); ++i) {
        if (text[i] == u'\n') ++line;
        else if (text[i] == u'\r' && !(i + 1 < text.size() && text[i + 1] == u'\n')) ++line;
    }
    return line;
}

// What gives a call's value in place of EvaluateBuiltin: the name, the
// argument text, and the text before the call's name.
using CallHook = std::function<QString(const QString& name, const QString& arg, QStringView before)>;

struct ExpandState {
    const BuiltinSource& src;
    const QString& m;
    const QString& d;
    const QString& s;
    ScriptError* err;
    const std::atomic<int>* stop;
    bool failed = false;
    // The enclosing texts and the positions of their argument texts, so
    // that an error deep inside can name its line in the whole text.
    std::vector<std::pair<const QString*, qsizetype>> outer;
    const CallHook* hook = nullptr;
};

void setError(ExpandState& st, int number, const QString& text, const QString& where, qsizetype pos, bool fatal)
{
    st.failed = true;
    if (!st.err) return;
    st.err->number = number;
    st.err->text = text;
    int line = lineOf(where, pos);
    for (const auto& [t, at] : st.outer) line += lineOf(*t, at) - 1;
    st.err->line = line;
    st.err->column = 0;
    st.err->fatal = fatal;
}

QString expand(QString text, ExpandState& st, int depth)
{
    const qsizetype open = text.indexOf(u'(');
    if (text.isEmpty() || open < 0 || text.indexOf(u')', open) < 0) return text;
    if (depth > kMaxExpansionNesting) {
        setError(st, 1002,
                 QStringLiteral("構文エラーです。組み込み関数の入れ子が深すぎます（上限 %1）。").arg(kMaxExpansionNesting),
                 text, open, false);
        return text;
    }
    for (;;) {
        bool replaced = false;
        qsizetype pos = 0;
        for (;;) {
            const qsizetype p = text.indexOf(u'(', pos);
            if (p < 0) break;
            const QString name = MatchBuiltinName(QStringView(text).left(p));
            if (name.isEmpty()) {
                pos = p + 1;
                if (pos >= text.size()) break;
                continue;
            }
            const qsizetype s0 = p - name.size();
            if (s0 >= 1 && text[s0 - 1] == u'\\') {
                text.replace(s0 - 1, 1, QStringLiteral("27ZZ"));
                pos = s0;
                continue;
            }
            qsizetype close = -1;
            int level = 0;
            for (qsizetype i = p + 1; i < text.size(); ++i) {
                if (text[i] == u'(') ++level;
                else if (text[i] == u')') {
                    if (level == 0) {
                        close = i;
                        break;
                    }
                    --level;
                }
            }
            if (close < 0) break;
            if (st.stop && st.stop->load(std::memory_order_relaxed)) {
                const int r = st.stop->load();
                setError(st, r, vbsErrorText(r), text, p, true);
                return text;
            }
            st.outer.emplace_back(&text, p + 1);
            const QString arg = expand(text.mid(p + 1, close - p - 1), st, depth + 1);
            st.outer.pop_back();
            if (st.failed) return text;
            const QString value =
                st.hook ? (*st.hook)(name, arg, QStringView(text).left(s0)) : EvaluateBuiltin(name, arg, st.m, st.d, st.s, st.src);
            text.replace(s0, close - s0 + 1, value);
            replaced = true;
            pos = s0 + value.size();
            if (pos >= text.size()) break;
        }
        if (!replaced) break;
    }
    return text;
}

// ------------------------------------------------------------ evaluation

struct CallError {};
[[noreturn]] void callError() { throw CallError{}; }

QSet<QString>& shownBoxes()
{
    static QSet<QString> s;
    return s;
}

double parseLeading(const QString& s, bool* any)
{
    qsizetype i = 0;
    while (i < s.size() && (s[i] == u' ' || s[i] == u'\t' || s[i] == QChar(0x3000))) ++i;
    const qsizetype st = i;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) ++i;
    const qsizetype digits = i;
    while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') ++i;
    const qsizetype intEnd = i;
    bool have = i > digits;
    if (i < s.size() && s[i] == u'.') {
        const qsizetype f = i + 1;
        qsizetype j = f;
        while (j < s.size() && s[j] >= u'0' && s[j] <= u'9') ++j;
        if (j > f || have) {
            have = have || j > f;
            i = j;
        }
    }
    *any = have;
    if (!have) return 0;
    if (i == intEnd && i - digits <= 15) {
        // a whole number of at most 15 digits: exact in a double, as the
        // text's conversion gives it (-0 included)
        qint64 v = 0;
        for (qsizetype j = digits; j < i; ++j) v = v * 10 + (s[j].unicode() - u'0');
        const double r = static_cast<double>(v);
        return s[st] == u'-' ? -r : r;
    }
    bool ok = false;
    const double v = s.mid(st, i - st).toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

using CallArgs = BuiltinArgs;

void splitArgs(const QString& text, CallArgs& out)
{
    out.raw = text;
    for (QString& a : out.args) a.clear();
    if (!text.isEmpty()) {
        QString delim = QStringLiteral(",");
        const QStringList pieces = CsvSplit(text, delim);
        for (int k = 0; k < 10 && k < pieces.size(); ++k) out.args[k] = StripQuotes(pieces[k]);
    }
    for (int k = 0; k < 10; ++k) out.nums[k] = out.args[k].isEmpty() ? 0 : LenientNumber(out.args[k]);
}

struct Ctx {
    int m = 0;
    int d = 0;
    qint32 c = 0;
    const CallArgs* in = nullptr;
    // For the reach of a nested call: the arguments known only when
    // evaluated, those that are ID番号() alone (the member asked about)
    // and those that are 勤務番号() alone (the kind asked about).
    unsigned unknown = 0;
    unsigned asker = 0;
    unsigned candidate = 0;
    QString val;  // the value reached so far
    // Where the caller takes a real value as a number: it goes there, and
    // isNumber is set in place of a text.
    double* number = nullptr;
    bool isNumber = false;

    const QString& a(int k) const { return in->args[k - 1]; }
    // (an argument known only when evaluated is never taken as empty)
    bool known(int k) const { return (unknown >> (k - 1) & 1u) == 0; }
    bool isAsker(int k) const { return (asker >> (k - 1) & 1u) != 0; }
    bool isCandidate(int k) const { return (candidate >> (k - 1) & 1u) != 0; }
    bool empty(int k) const { return known(k) && in->args[k - 1].isEmpty(); }
    double num(int k) const { return in->nums[k - 1]; }
    qint32 integer(int k) const
    {
        const double v = num(k);
        if (!(v > -2147483648.5 && v < 2147483647.5)) callError();
        return static_cast<qint32>(vb::CLng64(v));
    }
    qint32 strict(int k) const
    {
        bool ok = false;
        const double v = Value(in->args[k - 1]).toReal(&ok);
        if (!ok || !(v > -2147483648.5 && v < 2147483647.5)) callError();
        return static_cast<qint32>(vb::CLng64(v));
    }
};

// The built-ins of one evaluation, reading its source (the problem, roster
// and run a check asks about; the loaded model and gRun where it names
// none).
class Eval {
public:
    explicit Eval(const BuiltinSource& src) : src_(src) {}

    // The source's problem, roster and run, else the loaded model and gRun.
    const Problem& P() const { return src_.problem ? *src_.problem : LoadedProblem(); }
    // The same with its rule tables up to date (the run-length counts read them).
    const Problem& PR() const { return src_.problem ? *src_.problem : CurrentProblem(); }
    const Roster& R() const { return src_.roster ? *src_.roster : static_cast<const Roster&>(gModel); }
    const RunState& RUN() const { return src_.run ? *src_.run : gRun; }

    // Shift-kind facts of the source's compiled tables; nullptr when it
    // names no problem (the lookups of the loaded model answer then).
    const KindFacts* boundFacts(qint32 no)
    {
        if (!src_.problem || !src_.problem->rules.ready) return nullptr;
        const RuleTables& t = src_.problem->rules;
        if (no >= 0 && no <= 31) return &t.kinds[static_cast<size_t>(no)];
        for (const auto& [n, f] : t.extra)
            if (n == no) return &f;
        static const KindFacts none;
        return &none;
    }
    bool isRest(qint32 no)
    {
        const KindFacts* f = boundFacts(no);
        return f ? (no == 0 || f->rest) : IsRestShift(no);
    }
    int shiftPos(qint32 no)
    {
        const KindFacts* f = boundFacts(no);
        return f ? (no == 0 ? 0 : f->pos) : ShiftPosOf(no);
    }
    float shiftHours(qint32 no)
    {
        const KindFacts* f = boundFacts(no);
        return f ? f->hours : ShiftHours(no);
    }

    int memCnt() { return P().Mem_Cnt; }
    bool rowOk(int k) { return k >= 1 && k <= memCnt() && k <= R().Time_Table.rowUpper(); }
    void needRow(int k)
    {
        if (!rowOk(k)) callError();
    }

    // The roster cell of member k on day t: Time_Table for t >= 1, the
    // previous period for t <= 0; out of the stored days is a call error.
    qint32 cellAt(int k, int t)
    {
        needRow(k);
        if (t >= 1) {
            const Roster& ro = R();
            if (t > ro.Time_Table.colUpper()) callError();
            return ro.Time_Table(k, t);
        }
        const Problem& p = P();
        const int idx = 1 - t;
        if (idx > p.Time_Table_Prev.colUpper() || k > p.Time_Table_Prev.rowUpper()) callError();
        return p.Time_Table_Prev(k, idx);
    }

    qint32 cellCand(const Ctx& x, int k, int t) { return (k == x.m && t == x.d) ? x.c : cellAt(k, t); }

    bool matches(qint32 cell, qint32 s) { return s != 0 ? cell == s : !isRest(cell); }

    // The member of an ID argument: empty (or, with fallback, unknown) gives m.
    int memberOf(const Ctx& x, int k, bool fallback)
    {
        if (x.empty(k)) {
            needRow(x.m);
            return x.m;
        }
        const int r = MemberIndexOfId(P(), x.integer(k));
        if (r < 0) {
            if (!fallback) callError();
            needRow(x.m);
            return x.m;
        }
        return r;
    }

    int memberRowArg(const Ctx& x, int k)
    {
        const int r = x.empty(k) ? x.m : x.integer(k);
        needRow(r);
        return r;
    }

    QDate contextDate(const Ctx& x)
    {
        const Problem& p = P();
        const QDate first(p.作成年, p.作成月, 1);
        if (!first.isValid()) callError();
        return first.addDays(static_cast<qint64>(p.基準開始日) + x.d - 2);
    }

    // (the small numbers from a table: a copy of a text allocates nothing)
    QString whole(qint64 v)
    {
        constexpr qint64 kLow = -256, kHigh = 1023;
        static const std::vector<QString> table = [] {
            std::vector<QString> t;
            for (qint64 i = kLow; i <= kHigh; ++i) t.push_back(QString::number(i));
            return t;
        }();
        return v >= kLow && v <= kHigh ? table[static_cast<size_t>(v - kLow)] : QString::number(v);
    }
    QString single(float v) { return QString::number(static_cast<double>(v), 'g', 7); }
    QString dbl(double v) { return QString::number(v, 'g', 15); }
    // A real value: its text, or the number alone where the caller takes it so.
    QString real(Ctx& x, double v)
    {
        if (!x.number) return dbl(v);
        *x.number = v;
        x.isNumber = true;
        return QString();
    }
    QString boolText(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

    double hoursOf(const Value& v)
    {
        if (v.isEmpty() || v.isNull()) return 0;
        bool ok = false;
        const QDateTime dt = v.toDateTime(&ok);
        if (ok) return dt.time().hour() + dt.time().minute() / 60.0;
        return 0;
    }

    // The asker's hours of the month on kind s (0: every work kind) as
    // 勤務時間 sums them, where every cell is a kind of the compiled tables
    // whose hours are a multiple of 1/256 (exactTally): such a sum of
    // doubles is exact in any order, so whole 256ths added up give the
    // same number. False (sum left as it was) where a cell is not such a
    // kind or lies beyond the stored days.
    bool exactMonthHours(const Ctx& x, qint32 s, double& sum)
    {
        const KindFacts* facts = boundFacts(0);
        const Problem& md = P();
        const Roster& ro = R();
        if (!facts || md.Day_Cnt > ro.Time_Table.colUpper()) return false;
        // the highest kind held, so that the table below is no longer
        qint32 top = 0;
        for (int t = 1; t <= md.Day_Cnt; ++t) {
            const qint32 cell = t == x.d ? x.c : ro.Time_Table(x.m, t);
            if (cell < 0 || cell > 31) return false;
            top = std::max(top, cell);
        }
        // each kind's 256ths where it counts (a table read in place of a
        // test per day that the cells' order makes hard to foresee)
        qint32 per[32];
        unsigned char inexact[32];
        for (int k = 0; k <= top; ++k) {
            const KindFacts& f = facts[k];
            const bool counts = s != 0 ? k == s : !(k == 0 || f.rest);
            per[k] = counts && f.exactTally ? static_cast<qint32>(f.hours * 256.0f) : 0;
            inexact[k] = counts && !f.exactTally ? 1 : 0;
        }
        qint64 units = 0;
        unsigned bad = 0;
        for (int t = 1; t <= md.Day_Cnt; ++t) {
            const qint32 cell = t == x.d ? x.c : ro.Time_Table(x.m, t);
            units += per[cell];
            bad |= inexact[cell];
        }
        if (bad) return false;
        sum = static_cast<double>(units) / 256.0;
        return true;
    }

    // The member's holidays on shift s, s assumed on day d.
    int holidayShiftDays(int m, int d, qint32 s)
    {
        const Problem& p = P();
        const Roster& ro = R();
        int count = 0;
        for (int i = 1; i <= p.Day_Cnt; ++i) {
            if (static_cast<size_t>(i) >= p.Holiday_Flag.size() || p.Holiday_Flag[static_cast<size_t>(i)] == 0) continue;
            if (i == d) {
                if (!isRest(s)) ++count;
            } else {
                const qint32 cur = ro.Time_Table.get(m, i, 0);
                if (s > 0 && cur == s && !isRest(cur)) ++count;
            }
        }
        return count;
    }

    // The first non-zero shift before (after) day d, back into the previous
    // period's last ten days; 0 when none.
    qint32 neighbourShift(int m, int d, bool after)
    {
        const Problem& p = P();
        const Roster& ro = R();
        for (int k = 1;; ++k) {
            const int e = after ? d + k : d - k;
            if (e > p.Day_Cnt) return 0;
            qint32 v = 0;
            if (e >= 1) {
                v = ro.Time_Table.get(m, e, 0);
            } else {
                if (1 - e > 10) return 0;
                v = p.Time_Table_Prev.get(m, 1 - e, 0);
            }
            if (v != 0) return v;
        }
    }

    qint32 groupNoOf(int m)
    {
        const Problem& p = P();
        if (m < 0 || !p.Member_Table.inRange(m, mcol::グループNo)) return -1;
        return static_cast<qint32>(cellInt(p.Member_Table(m, mcol::グループNo)));
    }

    // The last day index with that day of the month; 0 none.
    int dayIndexOfDate(int dayOfMonth)
    {
        const Problem& p = P();
        int found = 0;
        for (int i = 1; i <= p.Day_Cnt; ++i)
            if (DateOfDay(p, i).day() == dayOfMonth) found = i;
        return found;
    }

    int holidayDaysOf(const Ctx& x, int k, qint32 c)
    {
        // day d counts by the candidate for member m only
        return holidayShiftDays(k, k == x.m ? x.d : 0, c);
    }

    QString compute(int fn, Ctx& x)
    {
        const Problem& md = P();
        const Roster& ro = R();
        if (fn == idOf(u"年")) return whole(contextDate(x).year());
        if (fn == idOf(u"月")) return whole(contextDate(x).month());
        if (fn == idOf(u"日")) return whole(contextDate(x).day());
        if (fn == idOf(u"曜日")) return whole(contextDate(x).dayOfWeek() % 7 + 1);
        if (fn == idOf(u"月日数")) return whole(md.Day_Cnt);
        if (fn == idOf(u"週番号")) {
            int b = x.integer(1);
            if (b < 0 || b > 7) callError();
            if (b == 0) b = 1;
            const QDate date = contextDate(x);
            const QDate first(md.作成年, md.作成月, 1);
            const int wd = first.dayOfWeek() % 7 + 1;
            const QDate start = first.addDays(-((wd - b + 7) % 7));
            // counted from the week of the 1st, on across a year end
            return whole(start.daysTo(date) / 7 + 1);
        }
        if (fn == idOf(u"休平日")) {
            const int n = md.基準開始日 + x.d - 1 + (x.empty(1) ? 0 : x.integer(1));
            const int idx = n + 40;
            if (idx < 0 || idx > md.Holiday_List.rowUpper() || idx > lim::HolidayListRows) callError();
            if (n < -31 || n > 62) return whole(0);
            if (md.Holiday_List.colUpper() < 2) callError();
            return whole(md.Holiday_List(idx, 2));
        }
        if (fn == idOf(u"旧暦変換")) {
            const int kind = x.integer(1);
            const qint32 serial = static_cast<qint32>(baseDate().daysTo(contextDate(x)));
            const Value v = LunarCalendar(serial, kind);
            return QStringLiteral("\"") + v.toText() + QStringLiteral("\"");
        }
        if (fn == idOf(u"全要員確保成功")) return boolText(RUN().StaffSecured);
        if (fn == idOf(u"試行回数")) return whole(RUN().TrialNo);
        if (fn == idOf(u"開始時刻") || fn == idOf(u"終了時刻")) {
            const qint32 s = x.empty(1) ? x.c : x.strict(1);
            const int p = s == 0 ? 0 : shiftPos(s);
            if (p <= 0) return whole(0);
            if (p > md.Type_Table.rowUpper()) callError();
            return real(x, hoursOf(md.Type_Table(p, fn == idOf(u"開始時刻") ? tcol::開始時刻 : tcol::終了時刻)));
        }
        if (fn == idOf(u"出勤判定")) return boolText(!isRest(x.integer(1)));
        if (fn == idOf(u"必要人数")) {
            x.val = QStringLiteral("0");
            const qint32 s = x.integer(1);
            if (s < 1 || s > 32) return whole(0);
            // The requirement rows follow the kinds' table order, not their numbers.
            const int p = shiftPos(s);
            if (p <= 0) return whole(0);
            if (p > md.Require_Table.rowUpper() || x.d < 0 || x.d > md.Require_Table.colUpper()) callError();
            return whole(md.Require_Table(p, x.d));
        }
        if (fn == idOf(u"ID番号")) {
            needRow(x.m);
            return whole(MemberIdOf(P(), x.m));
        }
        if (fn == idOf(u"グループ番号")) {
            needRow(x.m);
            return whole(groupNoOf(x.m));
        }
        if (fn == idOf(u"グループ所属")) {
            x.val = QStringLiteral("false");
            needRow(x.m);
            if (x.in->raw.isEmpty()) return x.val;
            const qint32 id = MemberIdOf(P(), x.m);
            for (const QString& piece : x.in->raw.split(u',')) {
                const double g = LenientNumber(piece);
                if (!(g > -2147483648.5 && g < 2147483647.5)) callError();
                if (IsMemberInGroup(P(), id, static_cast<qint32>(vb::CLng64(g)))) return boolText(true);
            }
            return boolText(false);
        }
        if (fn == idOf(u"予定休み数")) {
            const int k = memberOf(x, 1, false);
            if (k > md.Member_Table.rowUpper()) callError();
            return real(x, cellNumber(md.Member_Table(k, mcol::予定休み)));
        }
        if (fn == idOf(u"累計勤務日数")) {
            needRow(x.m);
            if (x.m > ro.Member_Sum.rowUpper() || ro.Member_Sum.colUpper() < 32) callError();
            return single(ro.Member_Sum(x.m, 32));
        }
        if (fn == idOf(u"累計平均勤務日数")) {
            if (memCnt() <= 0 || memCnt() > ro.Member_Sum.rowUpper() || ro.Member_Sum.colUpper() < 32) callError();
            double sum = 0;
            for (int k = 1; k <= memCnt(); ++k) sum += static_cast<double>(ro.Member_Sum(k, 32));
            return real(x, sum / memCnt());
        }
        // ---- roster reading
        if (fn == idOf(u"勤務番号")) {
            if (x.empty(1)) return whole(x.c);
            const int k = MemberIndexOfId(P(), x.integer(1));
            if (k < 0) callError();
            if (k == x.m) return whole(x.c);
            const int t = x.empty(2) ? x.d : dayIndexOfDate(x.integer(2));
            return whole(cellAt(k, t));
        }
        if (fn == idOf(u"勤務ID")) {
            x.val = QStringLiteral("0");
            const qint32 s = x.integer(1);
            qint32 id = 0;
            for (int k = 1; k <= memCnt(); ++k)
                if (k != x.m && cellAt(k, x.d) == s) id = MemberIdOf(P(), k);
            return whole(id);
        }
        if (fn == idOf(u"前日勤務") || fn == idOf(u"翌日勤務")) {
            const qint32 id = x.integer(2);
            int k = x.m;
            if (id > 0) {
                k = MemberIndexOfId(P(), id);
                if (k < 0) callError();
            }
            needRow(k);
            const qint32 n = x.integer(1);
            const qint64 t = fn == idOf(u"前日勤務") ? qint64(x.d) - n : qint64(x.d) + n;
            if (t < -30 || t > 32) return whole(0);
            return whole(cellAt(k, static_cast<int>(t)));
        }
        if (fn == idOf(u"直近勤務")) {
            const int k = memberOf(x, 1, true);
            return whole(neighbourShift(k, x.d, x.integer(2) != 0));
        }
        if (fn == idOf(u"勤務人数")) {
            const qint64 t = qint64(x.d) + (x.empty(3) ? 0 : x.integer(3));
            if (t < -30 || t > 32) callError();
            const bool anyWork = x.empty(1);
            const qint32 s = anyWork ? 0 : x.integer(1);
            const bool everyone = x.a(2) == u"*";
            qint32 g = 0;
            if (!everyone) {
                if (x.empty(2)) {
                    needRow(x.m);
                    g = groupNoOf(x.m);
                } else {
                    g = x.integer(2);
                }
            }
            int n = 0;
            NumberCollection subGroups;
            for (int k = 1; k <= memCnt(); ++k) {
                const qint32 cell = cellAt(k, static_cast<int>(t));
                if (anyWork ? isRest(cell) : cell != s) continue;
                if (!everyone && !IsRowInGroup(P(), k, g, subGroups)) continue;
                ++n;
            }
            return whole(n);
        }
        if (fn == idOf(u"割当済人数")) {
            const qint32 s = x.integer(1);
            int n = 0;
            for (int k = 1; k <= memCnt(); ++k)
                if (cellAt(k, x.d) == s) ++n;
            return whole(n);
        }
        if (fn == idOf(u"勤務回数")) {
            const qint32 s = x.integer(1);
            const int k = memberOf(x, 4, true);
            int from = 1, to = md.Day_Cnt;
            if (!x.empty(3)) {
                auto index = [&](qint32 dom) {
                    const int first = md.基準開始日;
                    if (dom >= first) return dom - first + 1;
                    const QDate f(md.作成年, md.作成月, 1);
                    if (!f.isValid()) callError();
                    return dom + f.daysInMonth() - first + 1;
                };
                from = index(x.integer(2));
                to = index(x.integer(3));
            }
            return whole(countShiftTimes(k, x.m, x.d, x.c, s, from, to));
        }
        if (fn == idOf(u"勤務日数")) {
            const qint32 s = x.integer(1);
            const int k = memberOf(x, 3, false);
            return whole(countShiftDays(k, x.m, x.d, x.c, s, x.integer(2)));
        }
        if (fn == idOf(u"勤務時間")) {
            needRow(x.m);
            const qint32 s = x.integer(1);
            double sum = 0;
            if (!exactMonthHours(x, s, sum)) {
                sum = 0;
                for (int t = 1; t <= md.Day_Cnt; ++t) {
                    const qint32 cell = cellCand(x, x.m, t);
                    if (matches(cell, s)) sum += static_cast<double>(shiftHours(cell));
                }
            }
            return real(x, sum);
        }
        if (fn == idOf(u"週間勤務日数")) {
            needRow(x.m);
            const qint32 s = x.integer(1);
            int b = x.integer(2);
            if (b < 0 || b > 7) callError();
            if (x.d < 1 || x.d > md.Day_Cnt) callError();
            // the other days as WeeklyCount counts them; day d by the candidate
            int n = WeeklyCount(PR(), R(), x.m, x.d, b, s, 0) - (s == 0 ? 1 : 0);
            if (matches(x.c, s)) ++n;
            return whole(n);
        }
        if (fn == idOf(u"休日勤務日数")) {
            const int k = memberOf(x, 1, false);
            return whole(holidayDaysOf(x, k, x.c));
        }
        if (fn == idOf(u"休日出勤超過日数人数")) {
            const qint32 limit = x.integer(1);
            int n = 0;
            for (int k = 1; k <= memCnt(); ++k)
                if (holidayDaysOf(x, k, x.c) > limit) ++n;
            return whole(n);
        }
        if (fn == idOf(u"組合せ回数")) {
            const qint32 s = x.integer(1);
            const int a = MemberIndexOfId(P(), x.strict(2));
            const int b = MemberIndexOfId(P(), x.strict(3));
            if (a < 0 || b < 0) callError();
            return whole(同一勤務日数(P(), R(), s, a, b, x.d, x.m, x.c));
        }
        // ---- runs and patterns
        if (fn == idOf(u"連続勤務日数")) {
            const int k = memberRowArg(x, 1);
            const qint32 s = x.integer(2);
            if (x.d < 1 || x.d > md.Day_Cnt) callError();
            return whole(WorkRunLength(PR(), R(), k, x.d, cellCand(x, k, x.d), s));
        }
        if (fn == idOf(u"連続休み日数")) {
            const int k = memberRowArg(x, 1);
            if (x.d < 1 || x.d > md.Day_Cnt) callError();
            return whole(RestRunLength(PR(), R(), k, x.d));
        }
        if (fn == idOf(u"連休個数")) {
            const qint32 len = x.integer(1);
            const int k = memberRowArg(x, 2);
            return whole(CountRestRuns(PR(), R(), len, k));
        }
        if (fn == idOf(u"過去指定勤務連続数")) {
            const qint32 s = x.integer(1);
            const int k = memberRowArg(x, 2);
            const int day = x.empty(3) ? x.d : x.integer(3);
            if (day < 1 || day > md.Day_Cnt + 1 || day > ro.Time_Table.colUpper()) callError();
            if (s == 0) return whole(0);
            return whole(PastShiftRun(P(), R(), k, day, s));
        }
        if (fn == idOf(u"パターン個数")) {
            int last = 0;
            for (int k = 2; k <= 8; ++k)
                if (!x.empty(k)) last = k;
            if (last == 0) return QString();
            qint32 pattern[7];
            for (int k = 2; k <= last; ++k) pattern[k - 2] = x.integer(k);
            const qint32 id = x.integer(1);
            const int k = MemberIndexOfId(P(), id);
            if (k < 0) return whole(-1);
            if (x.d < 1 || x.d > md.Day_Cnt) callError();
            return whole(CountPattern(P(), R(), id, x.d, cellCand(x, k, x.d), pattern, last - 1));
        }
        if (fn == idOf(u"最小勤務間隔")) {
            const qint32 s = x.integer(1);
            const int k = memberOf(x, 2, true);
            int best = md.Day_Cnt;
            if (k != x.m || x.c != s) return whole(best);
            if (x.d < 1 || x.d > md.Day_Cnt) callError();
            bool found = false;
            for (int t = x.d - 1; t >= 1; --t)
                if (cellAt(k, t) == s) {
                    best = x.d - t;
                    found = true;
                    break;
                }
            if (!found) {
                const int prevDays = std::min(31, md.Time_Table_Prev.colUpper());
                for (int i = 1; i <= prevDays; ++i)
                    if (cellAt(k, 1 - i) == s) {
                        best = x.d - 1 + i;
                        break;
                    }
            }
            for (int t = x.d + 1; t <= md.Day_Cnt; ++t)
                if (cellAt(k, t) == s) {
                    best = std::min(best, t - x.d);
                    break;
                }
            return whole(best);
        }
        return QString();
    }

    int countShiftDays(int k, int m, int d, qint32 c, qint32 s, int dayKind)
    {
        const Problem& md = P();
        const Roster& ro = R();
        int n = 0;
        // the weekday of day t (Monday 1 .. Sunday 7; 0 without a period
        // start) follows from the first day's
        int first = 1, step = 1;
        if (dayKind >= 1 && dayKind <= 7) {
            // every seventh day from the first of that weekday
            const QDate start = GetPeriodStartDate(md);
            const int firstDay = start.isValid() ? start.dayOfWeek() : 0;
            if (firstDay == 0) {
                // no period start: every day counts as weekday 1
                if (dayKind != 1) return 0;
            } else {
                first = 0;
                for (int t = 1; t <= 7 && first == 0; ++t)
                    if (((firstDay - 1 + t - 1) % 7 + 1) % 7 + 1 == dayKind) first = t;
                step = 7;
            }
        }
        for (int t = first; t <= md.Day_Cnt; t += step) {
            bool selected = false;
            if (dayKind == 0 || (dayKind >= 1 && dayKind <= 7)) selected = true;
            else if (dayKind == 10 || dayKind == 11) {
                const bool hol = static_cast<size_t>(t) < md.Holiday_Flag.size() && md.Holiday_Flag[static_cast<size_t>(t)] != 0;
                selected = dayKind == 10 ? hol : !hol;
            }
            if (!selected) continue;
            const qint32 cell = (k == m && t == d) ? c : ro.Time_Table.get(k, t, 0);
            if (matches(cell, s)) ++n;
        }
        return n;
    }

    int countShiftTimes(int k, int m, int d, qint32 c, qint32 s, int from, int to)
    {
        int n = 0;
        from = std::max(from, 1);
        to = std::min(to, P().Day_Cnt);
        const Roster& ro = R();
        for (int t = from; t <= to; ++t) {
            const qint32 cell = (k == m && t == d) ? c : ro.Time_Table.get(k, t, 0);
            if (matches(cell, s)) ++n;
        }
        return n;
    }

    // The built-ins that read no cell: the context alone, the shift
    // kinds, the member's own facts, the run's state.
    static bool readsNoCell(int fn)
    {
        static const int fixedIds[] = {idOf(u"年"),       idOf(u"月"),       idOf(u"日"),       idOf(u"曜日"),
                                       idOf(u"月日数"),   idOf(u"週番号"),   idOf(u"休平日"),   idOf(u"旧暦変換"),
                                       idOf(u"全要員確保成功"), idOf(u"試行回数"), idOf(u"開始時刻"), idOf(u"終了時刻"),
                                       idOf(u"出勤判定"), idOf(u"必要人数"), idOf(u"ID番号"),   idOf(u"グループ番号"),
                                       idOf(u"グループ所属"), idOf(u"予定休み数")};
        for (const int id : fixedIds)
            if (fn == id) return true;
        return false;
    }

    // Whose cells a member argument makes a call read, seen from a change
    // of member m's cell: the member asked about (the argument empty, or
    // ID番号() itself), m, another member, or any (a value known only
    // when evaluated).
    enum class Who { Asker, Changed, Other, Any };
    // An ID argument; an ID of no member is the member asked about where
    // the call falls back to it, else a call error (that reads nothing).
    Who whoById(const Ctx& x, int k, bool fallback)
    {
        if (x.isAsker(k) || x.empty(k)) return Who::Asker;
        if (!x.known(k)) return Who::Any;
        const int r = MemberIndexOfId(P(), x.integer(k));
        if (r < 0) return fallback ? Who::Asker : Who::Other;
        return r == x.m ? Who::Changed : Who::Other;
    }
    // A member row argument (the member asked about when empty).
    Who whoByRow(const Ctx& x, int k)
    {
        if (x.empty(k)) return Who::Asker;
        if (!x.known(k)) return Who::Any;
        return x.integer(k) == x.m ? Who::Changed : Who::Other;
    }
    // A call that reads the named member's cells on every day: m's own
    // days when m asks about them, the others' when they read m's.
    static void everyDayOf(Who w, JudgeReach& out)
    {
        if (w == Who::Other) return;
        out.everyOwnDay();
        if (w != Who::Asker) out.everyOtherDay();
    }

    // The cells whose evaluation of call fn may read member m's cell on day
    // d changed from before to after: m's other days and the days of the
    // other members (see BuiltinTemplate::changeReach). A call that fails
    // whatever the cells hold reaches nothing; an argument not known
    // (x.unknown) may hold any value.
    void reach(int fn, const Ctx& x, qint32 before, qint32 after, JudgeReach& out)
    {
        const Problem& md = P();
        const int m = x.m, d = x.d;
        if (readsNoCell(fn)) return;
        const auto holiday = [&](int t) {
            return static_cast<size_t>(t) < md.Holiday_Flag.size() && md.Holiday_Flag[static_cast<size_t>(t)] != 0;
        };
        // Whether the change may put in or take out the kind that argument
        // k names: any kind when not known; a work kind when it is the
        // asker's own candidate (勤務番号() alone: the cells asked again
        // hold work shifts).
        const auto mayMoveKind = [&](int k) {
            if (x.isCandidate(k)) return !isRest(before) || !isRest(after);
            return !x.known(k) || before == x.integer(k) || after == x.integer(k);
        };
        // Whether the change moves m in or out of the cells of kind
        // argument k (0 any work shift, or with exact, the empty cell).
        const auto movesKind = [&](int k, bool exact) {
            if (!x.known(k)) return mayMoveKind(k);
            const qint32 s = x.integer(k);
            return exact ? (before == s) != (after == s) : matches(before, s) != matches(after, s);
        };
        if (fn == idOf(u"勤務番号")) {
            // without an ID, or with the asker's own: the candidate itself;
            // with m's, m's cell of day d on the others' own day, or on
            // the day of the date given
            const Who w = whoById(x, 1, false);
            if (w == Who::Asker || w == Who::Other) return;
            if (x.empty(2)) out.addOther(d);
            else if (!x.known(2) || dayIndexOfDate(x.integer(2)) == d) out.everyOtherDay();
            return;
        }
        if (fn == idOf(u"勤務ID")) {
            // the other members' cells of the asker's day
            if (mayMoveKind(1)) out.addOther(d);
            return;
        }
        if (fn == idOf(u"前日勤務") || fn == idOf(u"翌日勤務")) {
            // an ID above 0 names a member, else the asker
            Who w = Who::Any;
            if (x.isAsker(2)) w = Who::Asker;
            else if (x.known(2)) w = x.integer(2) > 0 ? whoById(x, 2, false) : Who::Asker;
            if (w == Who::Other) return;
            if (!x.known(1)) {
                everyDayOf(w, out);
                return;
            }
            const qint64 n = x.integer(1);
            // the day t that reads day d: t - n == d (前日勤務), t + n == d (翌日勤務)
            const qint64 t = fn == idOf(u"前日勤務") ? qint64(d) + n : qint64(d) - n;
            if (t < 1 || t > md.Day_Cnt) return;
            if (t != d) out.add(static_cast<int>(t));
            if (w != Who::Asker) out.addOther(static_cast<int>(t));
            return;
        }
        if (fn == idOf(u"直近勤務")) {
            // the nearest cell may lie on any day
            everyDayOf(whoById(x, 1, true), out);
            return;
        }
        if (fn == idOf(u"勤務人数") || fn == idOf(u"割当済人数")) {
            // every member's cell of one day, m's included
            const bool people = fn == idOf(u"勤務人数");
            if (people && x.empty(1)) {
                if (isRest(before) == isRest(after)) return;
            } else if (!movesKind(1, true)) {
                return;
            }
            qint64 t = d;
            if (people) {
                // a group named (not the asker's own, not every member's)
                // that m is not in counts nothing of m
                if (!x.empty(2) && x.known(2) && x.a(2) != u"*" &&
                    !IsMemberInGroup(md, MemberIdOf(md, m), x.integer(2)))
                    return;
                if (!x.known(3)) {
                    out.everyOwnDay();
                    out.everyOtherDay();
                    return;
                }
                t = qint64(d) - (x.empty(3) ? 0 : x.integer(3));
            }
            if (t < 1 || t > md.Day_Cnt) return;
            if (t != d) out.add(static_cast<int>(t));
            out.addOther(static_cast<int>(t));
            return;
        }
        if (fn == idOf(u"勤務回数")) {
            const Who w = whoById(x, 4, true);
            if (w != Who::Other && movesKind(1, false)) everyDayOf(w, out);
            return;
        }
        if (fn == idOf(u"勤務日数")) {
            const Who w = whoById(x, 3, false);
            if (w == Who::Other) return;
            // the count read on any other day, with day d before and after
            if (!x.known(1) && !mayMoveKind(1)) return;
            if (x.known(1) && x.known(2)) {
                const qint32 s = x.integer(1);
                const int kind = x.integer(2);
                if (countShiftDays(m, m, d, before, s, kind) == countShiftDays(m, m, d, after, s, kind)) return;
            }
            everyDayOf(w, out);
            return;
        }
        if (fn == idOf(u"週間勤務日数")) {
            // the week around the day asked about
            for (int t = d - 6; t <= d + 6; ++t)
                if (t >= 1 && t <= md.Day_Cnt && t != d) out.add(t);
            return;
        }
        if (fn == idOf(u"休日勤務日数")) {
            if (holiday(d)) everyDayOf(whoById(x, 1, false), out);
            return;
        }
        if (fn == idOf(u"休日出勤超過日数人数")) {
            if (holiday(d)) everyDayOf(Who::Any, out);
            return;
        }
        if (fn == idOf(u"組合せ回数")) {
            // the days both members hold the kind: m's when m is one of them
            if (!mayMoveKind(1)) return;
            const auto who = [&](int k) {
                if (x.isAsker(k)) return Who::Asker;
                if (!x.known(k)) return Who::Any;
                return MemberIndexOfId(md, x.strict(k)) == m ? Who::Changed : Who::Other;
            };
            const Who a = who(2), b = who(3);
            if (a == Who::Other && b == Who::Other) return;
            out.everyOwnDay();
            if (a == Who::Changed || a == Who::Any || b == Who::Changed || b == Who::Any) out.everyOtherDay();
            return;
        }
        if (fn == idOf(u"連続勤務日数") || fn == idOf(u"連続休み日数") || fn == idOf(u"連休個数") ||
            fn == idOf(u"過去指定勤務連続数")) {
            // a member row argument
            const int arg = fn == idOf(u"連続勤務日数") || fn == idOf(u"連続休み日数") ? 1 : 2;
            everyDayOf(whoByRow(x, arg), out);
            return;
        }
        if (fn == idOf(u"パターン個数")) {
            // an ID of no member counts nothing
            if (x.isAsker(1)) everyDayOf(Who::Asker, out);
            else if (!x.known(1)) everyDayOf(Who::Any, out);
            else if (MemberIndexOfId(md, x.integer(1)) == m) everyDayOf(Who::Changed, out);
            return;
        }
        if (fn == idOf(u"最小勤務間隔")) {
            // for any member but the one named, the month's length: the
            // asker's own cells alone
            if (whoById(x, 2, true) != Who::Other) out.everyOwnDay();
            return;
        }
        if (fn == idOf(u"勤務時間")) {
            // The member's own month: the sum of the hours of its cells of
            // the kind, day d's by what that cell holds. The sum is taken
            // in day order, so where day d's term is the same number
            // before and after the change (a rest for a rest, two kinds of
            // equal hours) every other day reads the same sum.
            if (!rowOk(m)) return;  // fails whatever the cells hold
            if (x.isCandidate(1)) {
                if (mayMoveKind(1)) out.everyOwnDay();
                return;
            }
            if (!x.known(1)) {
                if (before != after) out.everyOwnDay();
                return;
            }
            const double v = x.num(1);
            if (!(v > -2147483648.5 && v < 2147483647.5)) return;  // fails whatever the cells hold
            const qint32 s = static_cast<qint32>(vb::CLng64(v));
            const auto term = [&](qint32 cell) { return matches(cell, s) ? static_cast<double>(shiftHours(cell)) : 0.0; };
            if (!(term(before) == term(after))) out.everyOwnDay();
            return;
        }
        if (fn == idOf(u"累計勤務日数") || fn == idOf(u"累計平均勤務日数")) {
            // The tallies' count of filled cells, moved only by a cell
            // filled or emptied, and only where the tallies follow the
            // cell at once (an exchange; the day fill counts a day's cells
            // when the day is done): the member's own days. The average's
            // other members are left alone: the day fill's counts move it
            // for every member at once, where nothing is asked again.
            if ((before != 0) != (after != 0)) out.everyOwnDay();
            return;
        }
        // anything else: any cell
        out.everyOwnDay();
        out.everyOtherDay();
    }

private:
    const BuiltinSource& src_;
};

}  // namespace

QString MatchBuiltinName(QStringView before)
{
    if (before.isEmpty()) return QString();
    for (const QString& name : names()) {
        if (!endsWithFolded(before, name)) continue;
        if (before.size() == name.size()) return name;
        const QChar prev = before[before.size() - name.size() - 1];
        if ((prev >= u'a' && prev <= u'z') || (prev >= u'A' && prev <= u'Z') || prev == u'"') continue;
        return name;
    }
    return QString();
}

QString ExpandBuiltins(const QString& text, const QString& m, const QString& d, const QString& s, ScriptError* err,
                       const std::atomic<int>* stop, const BuiltinSource& src)
{
    ExpandState st{src, m, d, s, err, stop, false, {}, nullptr};
    return expand(text, st, 0);
}

namespace {

QString evaluateCall(int id, const QString& name, const CallArgs& in, int m, int d, qint32 c, const BuiltinSource& src,
                     double* number = nullptr, bool* isNumber = nullptr);
int contextNumber(const QString& text);
int builtinId(const QString& name);

// Characters next to a literal that end it and do not join it, in either
// language.
bool separatesBefore(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == QChar(0x3000) ||
           QStringView(u"(=,<>+-*/^&:;?{[|%'").contains(c);
}
bool separatesAfter(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == QChar(0x3000) ||
           QStringView(u")=,<>+-*/\\^&:;?}]|%'").contains(c);
}

}  // namespace

BuiltinTemplate::BuiltinTemplate(const QString& text) : source_(text)
{
    for (const QChar c : text)
        if (isSlot(c)) return;
    static const QString none;
    const BuiltinSource nothing;
    ScriptError err;
    ExpandState st{nothing, none, none, none, &err, nullptr, false, {}, nullptr};
    bool adjacent = false, tooMany = false;
    const CallHook hook = [&](const QString& name, const QString& arg, QStringView before) {
        // the value's last character decides whether this name is
        // recognised: not the same for every evaluation
        if (!before.isEmpty() && isSlot(before.back())) adjacent = true;
        if (calls_.size() >= static_cast<size_t>(kMaxCalls)) {
            tooMany = true;
            return QString(QChar(kSlotFirst));
        }
        Call c;
        c.name = name;
        c.id = builtinId(name);
        c.arg = arg;
        splitArgs(arg, c.split);
        for (int k = 0; k < 10; ++k) {
            const QString& a = c.split.args[k];
            for (const QChar ch : a) {
                if (!isSlot(ch)) continue;
                c.unknown |= 1u << k;
                // a text value may hold a comma or a quote
                if (calls_[static_cast<size_t>(ch.unicode() - kSlotFirst)].id == idOf(u"旧暦変換"))
                    c.opaque = true;
            }
            const QString t = a.trimmed();
            if (t.size() != 1 || !isSlot(t[0])) continue;
            const Call& inner = calls_[static_cast<size_t>(t[0].unicode() - kSlotFirst)];
            if (inner.id == idOf(u"ID番号")) c.asker |= 1u << k;
            if (inner.id == idOf(u"勤務番号") && inner.arg.trimmed().isEmpty()) c.candidate |= 1u << k;
        }
        // nested: a slot anywhere in the text (past the tenth argument too)
        for (const QChar ch : arg)
            if (isSlot(ch)) c.nested = true;
        calls_.push_back(std::move(c));
        return QString(QChar(static_cast<char16_t>(kSlotFirst + calls_.size() - 1)));
    };
    st.hook = &hook;
    constant_ = ros::expand(text, st, 0);
    if (st.failed || adjacent || tooMany) {
        calls_.clear();
        constant_.clear();
        return;
    }
    allSeparate_ = true;
    lineStarts_.push_back(0);
    for (qsizetype i = 0; i < constant_.size(); ++i) {
        const QChar c = constant_[i];
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < constant_.size() && constant_[i + 1] == u'\n') ++i;
            lineStarts_.push_back(i + 1);
            continue;
        }
        if (!isSlot(c)) continue;
        Site site;
        site.call = c.unicode() - kSlotFirst;
        // (the built-ins whose value is a real number)
        Call& call = calls_[static_cast<size_t>(site.call)];
        call.number = call.id == idOf(u"勤務時間") || call.id == idOf(u"開始時刻") || call.id == idOf(u"終了時刻") ||
                      call.id == idOf(u"予定休み数") || call.id == idOf(u"累計平均勤務日数");
        numbers_ = numbers_ || call.number;
        site.at = i;
        site.separate = (i == 0 || separatesBefore(constant_[i - 1])) &&
                        (i + 1 == constant_.size() || separatesAfter(constant_[i + 1]));
        allSeparate_ = allSeparate_ && site.separate;
        sites_.push_back(site);
    }
    usable_ = true;
}

QString BuiltinTemplate::argText(const Call& c, const std::vector<QString>& values) const
{
    if (!c.nested) return c.arg;
    // one call alone: its value, shared
    if (c.arg.size() == 1 && isSlot(c.arg[0])) return values[static_cast<size_t>(c.arg[0].unicode() - kSlotFirst)];
    QString out;
    out.reserve(c.arg.size() + 16);
    for (const QChar ch : c.arg) {
        if (isSlot(ch)) out += values[static_cast<size_t>(ch.unicode() - kSlotFirst)];
        else out += ch;
    }
    return out;
}

void BuiltinTemplate::nestedArgs(const Call& c, const std::vector<QString>& values, BuiltinArgs& out) const
{
    if (c.opaque) {
        splitArgs(argText(c, values), out);
        return;
    }
    // The values hold no comma and no quote: the pieces are those of the
    // split made once, each slot replaced by its value.
    out.raw = argText(c, values);
    for (int k = 0; k < 10; ++k) {
        const QString& a = c.split.args[k];
        if ((c.unknown >> k & 1u) == 0) {
            // (an argument left out stays as it is where it was left out before)
            if (!(a.isNull() && out.args[k].isNull())) out.args[k] = a;
            out.nums[k] = c.split.nums[k];
            continue;
        }
        if (a.size() == 1) {
            out.args[k] = values[static_cast<size_t>(a[0].unicode() - kSlotFirst)];
        } else {
            QString t;
            for (const QChar ch : a) {
                if (isSlot(ch)) t += values[static_cast<size_t>(ch.unicode() - kSlotFirst)];
                else t += ch;
            }
            out.args[k] = StripQuotes(t);
        }
        out.nums[k] = out.args[k].isEmpty() ? 0 : LenientNumber(out.args[k]);
    }
}

bool BuiltinTemplate::evaluate(const QString& m, const QString& d, const QString& s, const std::atomic<int>* stop,
                               const BuiltinSource& src, std::vector<QString>& values) const
{
    return evaluate(contextNumber(m), contextNumber(d), static_cast<qint32>(vb::CLng64(LenientNumber(s))), stop, src,
                    values);
}

bool BuiltinTemplate::evaluate(int mi, int di, qint32 si, const std::atomic<int>* stop, const BuiltinSource& src,
                               std::vector<QString>& values) const
{
    return evaluateInto(mi, di, si, stop, src, values, nullptr);
}

bool BuiltinTemplate::evaluate(int mi, int di, qint32 si, const std::atomic<int>* stop, const BuiltinSource& src,
                               std::vector<QString>& values, Numbers& numbers) const
{
    return evaluateInto(mi, di, si, stop, src, values, &numbers);
}

bool BuiltinTemplate::evaluateInto(int mi, int di, qint32 si, const std::atomic<int>* stop, const BuiltinSource& src,
                                   std::vector<QString>& values, Numbers* numbers) const
{
    values.resize(calls_.size());
    if (numbers) {
        numbers->any = false;
        if (numbers_) {
            numbers->number.resize(calls_.size());
            numbers->pending.assign(calls_.size(), 0);
        }
    }
    CallArgs nested;
    for (size_t k = 0; k < calls_.size(); ++k) {
        if (stop && stop->load(std::memory_order_relaxed)) {
            values.resize(k);
            return false;
        }
        const Call& c = calls_[k];
        if (c.id < 0) {
            values[k].clear();
            continue;
        }
        if (c.nested) nestedArgs(c, values, nested);
        // (a value another call reads as its argument is needed as text)
        if (numbers && c.number) {
            bool isNumber = false;
            values[k] = evaluateCall(c.id, c.name, c.nested ? nested : c.split, mi, di, si, src, &numbers->number[k],
                                     &isNumber);
            numbers->pending[k] = isNumber ? 1 : 0;
            numbers->any = numbers->any || isNumber;
        } else {
            values[k] = evaluateCall(c.id, c.name, c.nested ? nested : c.split, mi, di, si, src);
        }
    }
    return true;
}

void BuiltinTemplate::formatNumbers(std::vector<QString>& values, const Numbers& numbers)
{
    if (!numbers.any) return;
    const size_t n = std::min(values.size(), numbers.pending.size());
    for (size_t k = 0; k < n; ++k)
        if (numbers.pending[k] != 0 && values[k].isNull()) values[k] = QString::number(numbers.number[k], 'g', 15);
}

JudgeReach BuiltinTemplate::changeReach(int m, int d, qint32 before, qint32 after, const BuiltinSource& src) const
{
    JudgeReach out;
    if (!usable_) {
        out.everyOwnDay();
        out.everyOtherDay();
        return out;
    }
    Eval e(src);
    Ctx x;
    x.m = m;
    x.d = d;
    x.c = after;
    for (const Call& c : calls_) {
        if (c.id < 0) continue;
        x.in = &c.split;
        // a nested value that may move the commas: any argument may hold anything
        x.unknown = c.opaque ? ~0u : c.unknown;
        x.asker = c.opaque ? 0u : c.asker;
        x.candidate = c.opaque ? 0u : c.candidate;
        try {
            e.reach(c.id, x, before, after, out);
        } catch (const CallError&) {
            out.everyOwnDay();
            out.everyOtherDay();
        }
        if (out.everything()) break;
    }
    return out;
}

bool BuiltinTemplate::keepsShape(const std::vector<QString>& values)
{
    for (const QString& v : values) {
        if (v.isEmpty()) return false;
        for (const QChar c : v)
            if (c == u'(' || c == u')' || c == u'\\' || isSlot(c)) return false;
    }
    return true;
}

bool BuiltinTemplate::keepsShape(const std::vector<QString>& values, const Numbers& numbers)
{
    if (!numbers.any) return keepsShape(values);
    for (size_t k = 0; k < values.size(); ++k) {
        // a number's text: digits, a sign, a point, an exponent, "nan" or "inf"
        if (k < numbers.pending.size() && numbers.pending[k] != 0) continue;
        const QString& v = values[k];
        if (v.isEmpty()) return false;
        for (const QChar c : v)
            if (c == u'(' || c == u')' || c == u'\\' || isSlot(c)) return false;
    }
    return true;
}

QString BuiltinTemplate::expand(const std::vector<QString>& values) const
{
    QString out;
    qsizetype extra = 0;
    for (const Site& site : sites_) extra += values[static_cast<size_t>(site.call)].size();
    out.reserve(constant_.size() + extra);
    qsizetype from = 0;
    for (const Site& site : sites_) {
        out += QStringView(constant_).mid(from, site.at - from);
        out += values[static_cast<size_t>(site.call)];
        from = site.at + 1;
    }
    out += QStringView(constant_).mid(from);
    return out;
}

QString BuiltinTemplate::expandAgain(const std::vector<QString>& values, const QString& m, const QString& d,
                                     const QString& s, ScriptError* err, const std::atomic<int>* stop,
                                     const BuiltinSource& src) const
{
    size_t next = 0;
    bool following = true;
    const CallHook hook = [&](const QString& name, const QString& arg, QStringView) {
        if (following && next < calls_.size() && next < values.size() && calls_[next].name == name &&
            argText(calls_[next], values) == arg)
            return values[next++];
        following = false;
        return EvaluateBuiltin(name, arg, m, d, s, src);
    };
    ExpandState st{src, m, d, s, err, stop, false, {}, &hook};
    return ros::expand(source_, st, 0);
}

int BuiltinTemplate::expandedColumn(int line, int column, const std::vector<QString>& values) const
{
    if (line < 1 || column < 1 || static_cast<size_t>(line) > lineStarts_.size()) return column;
    const qsizetype start = lineStarts_[static_cast<size_t>(line - 1)];
    const qsizetype at = start + column - 1;
    qsizetype shift = 0;
    for (const Site& site : sites_)
        if (site.at >= start && site.at < at) shift += values[static_cast<size_t>(site.call)].size() - 1;
    return static_cast<int>(column + shift);
}

double LenientNumber(const QString& s)
{
    bool any = false;
    return parseLeading(s, &any);
}

int ScriptCountShiftDays(int k, int m, int d, qint32 c, qint32 s, int dayKind, const BuiltinSource& src)
{
    return Eval(src).countShiftDays(k, m, d, c, s, dayKind);
}

int ScriptCountShiftTimes(int k, int m, int d, qint32 c, qint32 s, int from, int to, const BuiltinSource& src)
{
    return Eval(src).countShiftTimes(k, m, d, c, s, from, to);
}

void ResetBuiltinErrorBoxes() { shownBoxes().clear(); }

namespace {

// One call: its number in the list, the name as the error box shows it,
// its arguments, the context read as numbers.
QString evaluateCall(int id, const QString& name, const CallArgs& in, int m, int d, qint32 c, const BuiltinSource& src,
                     double* number, bool* isNumber)
{
    Eval e(src);
    Ctx x;
    x.m = m;
    x.d = d;
    x.c = c;
    x.in = &in;
    x.number = number;
    const QString& args = in.raw;
    try {
        QString v = e.compute(id, x);
        if (isNumber) *isNumber = x.isNumber;
        return v;
    } catch (const CallError&) {
        if (isNumber) *isNumber = false;
        const QString keyText = name + QChar(0x1F) + args;
        // Within a run (its checks name its context) or a creation attempt,
        // once per name and arguments: a run asks thousands of times.
        if ((src.run != nullptr || e.RUN().CreateResult == -1) && shownBoxes().contains(keyText)) {
            LogOut(QStringLiteral("関数エラー（表示済み） 関数名：%1 パラメータ：%2 戻り値：%3").arg(name, args, x.val));
            return x.val;
        }
        shownBoxes().insert(keyText);
        MsgBoxRequest r;
        r.kind = MsgBoxRequest::Kind::Platform;
        r.prompt = QStringLiteral("関数の呼び出し形式に不備があります！\n\n関数名：%1\nパラメータ：%2").arg(name, args);
        r.buttons = btn::OkOnly | btn::SystemModal;
        r.title = QStringLiteral("関数エラー　　戻り値：") + x.val;
        ui().msgBox(r);
        return x.val;
    }
}

int contextNumber(const QString& text) { return static_cast<int>(vb::CLng64(LenientNumber(text))); }

// The list number of a name (Latin letters folded); -1 for none.
int builtinId(const QString& name)
{
    QString key = name;
    for (QChar& ch : key)
        if (ch >= u'a' && ch <= u'z') ch = QChar(ch.unicode() - 32);
    return static_cast<int>(names().indexOf(key));
}

}  // namespace

QString EvaluateBuiltin(const QString& name, const QString& args, const QString& m, const QString& d,
                        const QString& c, const BuiltinSource& src)
{
    const int id = builtinId(name);
    if (id < 0) return QString();
    CallArgs in;
    splitArgs(args, in);
    return evaluateCall(id, name, in, contextNumber(m), contextNumber(d), static_cast<qint32>(vb::CLng64(LenientNumber(c))),
                        src);
}

}  // namespace ros
