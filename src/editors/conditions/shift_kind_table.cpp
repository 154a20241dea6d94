#include "editors/conditions/shift_kind_table.h"

#include "common/state.h"
#include "editors/conditions/group_picker.h"
#include "editors/conditions/input_dialogs.h"
#include "common/colour_pick.h"
#include "common/colour_codes.h"
#include "model/model_state.h"
#include "model/shift_kinds.h"
#include "platform/os/value_utils.h"
#include "platform/db/connection.h"
#include "platform/os/jdate.h"
#include "platform/os/message_text.h"
#include "platform/os/vb.h"
#include "platform/ui/ui.h"

#include <QRegularExpression>

#include <cmath>

namespace ros {

namespace {

const QString kTitle = QStringLiteral("勤務種別表");

// Minutes of a time-of-day text ("h:mm", "hh:mm:ss", a stored date and
// time); -1 when it is none. Hours up to 47 are taken (end times).
int minutesOfTime(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^(?:\\d{4}-\\d{2}-\\d{2}[ T])?(\\d{1,2}):(\\d{2})(?::(\\d{2}))?$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch()) return -1;
    const int h = m.captured(1).toInt(), mi = m.captured(2).toInt();
    if (h > 47 || mi > 59) return -1;
    return h * 60 + mi;
}

QString hhmm(int minutes)
{
    return QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString timeCell(const Value& v)
{
    if (v.isDateTime()) return hhmm(v.asDateTime().time().hour() * 60 + v.asDateTime().time().minute());
    const QString t = NullToSpc(v);
    const int m = minutesOfTime(t);
    return m < 0 ? t : hhmm(m);
}

// "0.0#": at least one and at most two decimals.
QString format00(double x)
{
    QString s = QString::number(vb::Round(x, 2), 'f', 2);
    if (s.endsWith(QLatin1Char('0'))) s.chop(1);
    return s;
}

bool isNumberText(const QString& t, double* out = nullptr)
{
    bool ok = false;
    const double v = t.trimmed().toDouble(&ok);
    if (ok && out) *out = v;
    return ok;
}

QString zeroEmpty(const Value& v)
{
    const QString t = NullToSpc(v);
    return t == QStringLiteral("0") ? QString() : t;
}

bool isDecimalUnit(int unit) { return unit == 15 || unit == 30; }

void selectRow(GridData& g, int r)
{
    g.setRow(r);
    g.setCol(0);
    g.setRowSel(r);
    g.setColSel(g.Cols() - 1);
}

}  // namespace

const QStringList& KindTableHeaders()
{
    static const QStringList h{
        QStringLiteral("No"),       QStringLiteral("勤務名"),     QStringLiteral("略称"),     QStringLiteral("区分"),
        QStringLiteral("開始時刻"), QStringLiteral("終了時刻"),   QStringLiteral("勤務時間"), QStringLiteral("間隔"),
        QStringLiteral("回数上限"), QStringLiteral("回数下限"),   QStringLiteral("優先GRP"),  QStringLiteral("色"),
        QStringLiteral("並び順"),   QStringLiteral("休憩開始"),   QStringLiteral("休憩終了"), QStringLiteral("最適化加重"),
        QStringLiteral("休憩2開始"), QStringLiteral("休憩2終了"), QStringLiteral("休憩3開始"), QStringLiteral("休憩3終了"),
        QStringLiteral("休憩4開始"), QStringLiteral("休憩4終了"), QStringLiteral("休憩5開始"), QStringLiteral("休憩5終了"),
        QStringLiteral("緩和対象外"), QStringLiteral("メモ")};
    return h;
}

bool IsKindTimeColumn(int c)
{
    return c == kcol::開始時刻 || c == kcol::終了時刻 || c == kcol::休憩開始 || c == kcol::休憩終了 ||
           (c >= kcol::休憩2開始 && c <= kcol::休憩5終了);
}

bool IsKindEndColumn(int c)
{
    return c == kcol::終了時刻 || c == kcol::休憩終了 || (c >= kcol::休憩2開始 && c <= kcol::休憩5終了 && (c - kcol::休憩2開始) % 2 == 1);
}

int SaneMinWorkUnit(int unit) { return unit > 0 ? unit : 15; }

QString MinWorkHoursCaption(int unit)
{
    return QStringLiteral("※ 勤務時間 ： %1分単位").arg(unit) +
           (isDecimalUnit(unit) ? QStringLiteral("　例 8時間30分は 8.50") : QStringLiteral("　例 8時間30分は 8:30"));
}

QString WorkHoursText(double hours, int unit)
{
    if (isDecimalUnit(unit)) return format00(hours);
    const qint64 minutes = std::llround(hours * 60.0);
    if (minutes >= 1440) return QStringLiteral("24:00");
    return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QStringList WorkHoursChoices(int unit)
{
    unit = SaneMinWorkUnit(unit);
    QStringList l;
    if (isDecimalUnit(unit)) {
        for (int m = 0; m <= 1440; m += unit) l << format00(m / 60.0);
    } else {
        for (int m = 0; m <= 1440 - unit; m += unit) l << WorkHoursText(m / 60.0, unit);
        l << QStringLiteral("24:00");
    }
    return l;
}

void ConvertWorkHours(GridData& g, int newUnit)
{
    for (int r = 1; r <= kKindRows && r < g.Rows(); ++r) {
        const QString t = g.TextMatrix(r, kcol::勤務時間);
        if (isDecimalUnit(newUnit)) {
            if (!t.contains(QLatin1Char(':'))) continue;
            const int m = minutesOfTime(t);
            if (t == QStringLiteral("24:00"))
                g.setTextMatrix(r, kcol::勤務時間, format00(24));
            else if (m >= 0)
                g.setTextMatrix(r, kcol::勤務時間, format00(m / 60.0));
        } else {
            double v = 0;
            if (!t.contains(QLatin1Char('.')) || !isNumberText(t, &v)) continue;
            g.setTextMatrix(r, kcol::勤務時間, WorkHoursText(v, newUnit));
        }
    }
}

void Load勤務種別表(GridData& g, int unit)
{
    const bool redraw = g.Redraw();
    g.setRedraw(false);
    g.setFillStyle(GridData::Fill::Repeat);
    g.setRows(kKindRows + 1);
    g.setCols(kcol::Count);
    g.setFixedRows(1);
    g.setFixedCols(0);
    static const int widths[kcol::Count] = {500, 1000, 500, 500, 850, 850, 850, 500, 850, 850, 850, 500, 0,
                                            850, 850, 1000, -1, -1, -1, -1, -1, -1, -1, -1, 0, 1500};
    // Alignment of rows 1..31 by column: right, left or centre, all at the bottom.
    static const char align[kcol::Count + 1] = "RLCCCCCCCRRCRRRCRRRRRRRRRL";
    for (int c = 0; c < kcol::Count; ++c) {
        g.setTextMatrix(0, c, KindTableHeaders()[c]);
        g.setColWidth(c, widths[c] < 0 ? GridData::kDefaultColWidth : widths[c]);
        const int a = align[c] == 'R' ? GridData::RightBottom : align[c] == 'L' ? GridData::LeftBottom : GridData::CenterBottom;
        for (int r = 1; r <= kKindRows; ++r) g.setAlignment(r, c, a);
    }
    for (int r = 1; r <= kKindRows; ++r) {
        for (int c = 0; c < kcol::Count; ++c) {
            g.setTextMatrix(r, c, QString());
            g.setBackColour(r, c, c <= kcol::略称 ? kButtonFace : 0);
            g.setForeColour(r, c, 0);
        }
    }
    auto& t = gModel.Type_Table;
    const int n = qMin(gModel.Type_Cnt, kKindRows);
    for (int r = 1; r <= n; ++r) {
        g.setTextMatrix(r, kcol::No, NullToSpc(t.get(r, tcol::No)));
        g.setTextMatrix(r, kcol::勤務名, NullToSpc(t.get(r, tcol::勤務名)));
        QString abbr = NullToSpc(t.get(r, tcol::略称));
        if (予約文字判定(abbr)) {
            abbr = ToFullWidth(abbr);
            t(r, tcol::略称) = Value(abbr);
        }
        g.setTextMatrix(r, kcol::略称, abbr);
        const Value kubun = t.get(r, tcol::区分);
        bool ok = false;
        const double dv = kubun.toReal(&ok);
        g.setTextMatrix(r, kcol::区分, ok && dv == 0 ? QStringLiteral("休") : ok && dv == 0.5 ? QStringLiteral("半") : QString());
        g.setTextMatrix(r, kcol::開始時刻, timeCell(t.get(r, tcol::開始時刻)));
        g.setTextMatrix(r, kcol::終了時刻, timeCell(t.get(r, tcol::終了時刻)));
        const Value hours = t.get(r, tcol::勤務時間);
        const double hv = hours.toReal(&ok);
        g.setTextMatrix(r, kcol::勤務時間, NullToSpc(hours).isEmpty() || !ok ? QString() : WorkHoursText(hv, unit));
        g.setTextMatrix(r, kcol::間隔, zeroEmpty(t.get(r, tcol::間隔)));
        g.setTextMatrix(r, kcol::回数上限, zeroEmpty(t.get(r, tcol::回数上限)));
        g.setTextMatrix(r, kcol::回数下限, zeroEmpty(t.get(r, tcol::回数下限)));
        g.setTextMatrix(r, kcol::優先GRP, zeroEmpty(t.get(r, tcol::優先GRP)));
        const QString colour = NullToSpc(t.get(r, tcol::色));
        g.setTextMatrix(r, kcol::色, colour);
        const int code = vb::ValLong(colour);
        g.setBackColour(r, kcol::色, qMax<qint32>(1, ColorCodeToRgb(code)));
        g.setForeColour(r, kcol::色, qMax<qint32>(1, ColorCodeToRgb(TextColorNoOf(code))));
        g.setTextMatrix(r, kcol::休憩開始, timeCell(t.get(r, tcol::休憩開始)));
        g.setTextMatrix(r, kcol::休憩終了, timeCell(t.get(r, tcol::休憩終了)));
        g.setTextMatrix(r, kcol::最適化加重, NullToSpc(t.get(r, tcol::最適化加重)));
        for (int i = 0; i < 8; ++i) g.setTextMatrix(r, kcol::休憩2開始 + i, timeCell(t.get(r, tcol::休憩2開始 + i)));
        g.setTextMatrix(r, kcol::緩和対象外, IsTrueText(t.get(r, tcol::緩和対象外)) || t.get(r, tcol::緩和対象外).toBool()
                                                 ? QStringLiteral("Yes")
                                                 : QString());
        g.setTextMatrix(r, kcol::メモ, NullToSpc(t.get(r, tcol::メモ)));
    }
    g.setRow(1);
    g.setCol(0);
    g.setLeftCol(0);
    g.setTopRow(1);
    g.setRedraw(redraw);
}

bool 予約文字判定(const QString& text) { return !text.isEmpty() && QStringLiteral("*- ").contains(text); }

QString ToFullWidth(const QString& text)
{
    QString out;
    for (QChar ch : text) {
        const ushort u = ch.unicode();
        if (u == 0x20)
            out += QChar(0x3000);
        else if (u > 0x20 && u < 0x7F)
            out += QChar(u - 0x21 + 0xFF01);
        else
            out += ch;
    }
    return out;
}

bool AbbrAccepted(const QString& text)
{
    if (予約文字判定(text)) {
        MsgBox(QStringLiteral("半角の「*- 」は予約文字です。\n他の文字にするか、全角文字で入力して下さい。"), btn::OkOnly,
               QStringLiteral("予約文字"));
        return false;
    }
    if (!text.isEmpty() && text == gSettings.休み記号) {
        MsgBox(QStringLiteral("「%1」は休み記号に使用されています。\n他の文字にするか、先に、休み記号を変更して下さい。").arg(QuotedValue(text)),
               btn::OkOnly, QStringLiteral("使用済み"));
        return false;
    }
    if (!text.isEmpty() && text.trimmed().isEmpty()) {
        MsgBox(QStringLiteral("スペースは使用できません！"), btn::OkOnly, TiTle());
        return false;
    }
    return true;
}

QStringList FreeKindNumbers(const GridData& g, int row)
{
    QStringList l;
    for (int n = 1; n <= 31; ++n) {
        bool held = false;
        for (int r = 1; r < g.Rows() && !held; ++r)
            if (r != row && g.TextMatrix(r, kcol::No).trimmed() == QString::number(n)) held = true;
        if (!held) l << QString::number(n);
    }
    return l;
}

bool Input勤務種別表(GridData& g, int c, int dayCount, int unit)
{
    const int r = g.Row();
    if (r <= 0 || c < 0 || c >= kcol::Count) return false;
    gDialog.DialogOk = false;
    gDialog.InputTarget = &g;
    gDialog.InputValue = Value(g.TextMatrix(r, c));
    const QString cur = g.TextMatrix(r, c);
    auto list = [&](const QStringList& choices) {
        // The list's first choice is the empty one that empties the cell.
        gDialog.InputFields = QStringList{QString(), QString()} + choices;
        return OpenListDialog();
    };
    auto numbers = [](int from, int to) {
        QStringList l;
        for (int i = from; i <= to; ++i) l << QString::number(i);
        return l;
    };
    // The three columns that may be frozen get their value back and write it
    // themselves, into the row and column chosen.
    if (c == kcol::No || c == kcol::勤務名 || c == kcol::略称) {
        gDialog.InputTarget = nullptr;
        bool ok = false;
        if (c == kcol::No) {
            gDialog.InputFields = QStringList{QString(), QString()} + FreeKindNumbers(g, r);
            ok = OpenListDialog();
        } else {
            gDialog.InputFields = TextDialogFields(cur, 0, 10, c == kcol::勤務名 ? QStringLiteral("勤務名") : QStringLiteral("略称"));
            ok = OpenTextDialog();
        }
        gDialog.InputTarget = &g;
        if (!ok || !gDialog.DialogOk) return false;
        const QString v = gDialog.DialogParam;
        if (c == kcol::略称 && !AbbrAccepted(v)) return false;
        g.setTextMatrix(r, c, v);
        return true;
    }
    // The other dialogs write into the current cell: the cell of the
    // column chosen, so a value never lands in another column.
    if (g.Col() != c) g.setCol(c);
    if (c == kcol::区分) return list({QStringLiteral("半"), QStringLiteral("休")});
    if (IsKindTimeColumn(c)) {
        gDialog.InputFields = {cur, QStringLiteral("0"), IsKindEndColumn(c) ? QStringLiteral("47") : QStringLiteral("23"), QStringLiteral("1"),
                               QStringLiteral("0"), QStringLiteral("55"), QStringLiteral("5")};
        return OpenTimeDialog();
    }
    if (c == kcol::勤務時間) return list(WorkHoursChoices(unit));
    if (c == kcol::間隔 || c == kcol::回数上限 || c == kcol::回数下限) return list(numbers(1, dayCount));
    if (c == kcol::最適化加重) return list(numbers(0, 3));
    if (c == kcol::色) {
        const Value v = PickColour(Value(cur));
        if (!gDialog.DialogOk || NullToSpc(v).isEmpty()) return false;
        const int code = static_cast<int>(v.toInt64());
        g.setTextMatrix(r, c, QString::number(code));
        g.setBackColour(r, c, qMax<qint32>(1, ColorCodeToRgb(code)));
        g.setForeColour(r, c, qMax<qint32>(1, ColorCodeToRgb(TextColorNoOf(code))));
        gFlags.SubDataChanged = 1;
        return true;
    }
    if (c == kcol::優先GRP) {
        const Value v = PickGroup(Value(cur));
        if (NullToSpc(v).isEmpty()) return false;
        g.setTextMatrix(r, c, QString::number(v.toInt64()));
        gDialog.DialogOk = true;
        return true;
    }
    if (c == kcol::メモ) {
        gDialog.InputFields = TextDialogFields(cur, 0, 50, QStringLiteral("メモ"));
        return OpenTextDialog();
    }
    return false;
}

bool MoveKindRows(GridData& g, bool down)
{
    const int top = g.selTop(), bottom = g.selBottom();
    if (top < 1) return false;
    if (down && bottom >= kKindRows) return false;
    if (!down && top <= 1) return false;
    // The row beside the block moves to its other side.
    auto copyRow = [&](int from) {
        std::vector<std::tuple<QString, qint32, qint32>> cells;
        for (int c = 0; c < g.Cols(); ++c) cells.emplace_back(g.TextMatrix(from, c), g.backColour(from, c), g.foreColour(from, c));
        return cells;
    };
    auto putRow = [&](int to, const std::vector<std::tuple<QString, qint32, qint32>>& cells) {
        for (int c = 0; c < g.Cols(); ++c) {
            g.setTextMatrix(to, c, std::get<0>(cells[static_cast<size_t>(c)]));
            g.setBackColour(to, c, std::get<1>(cells[static_cast<size_t>(c)]));
            g.setForeColour(to, c, std::get<2>(cells[static_cast<size_t>(c)]));
        }
    };
    if (down) {
        const auto below = copyRow(bottom + 1);
        for (int r = bottom; r >= top; --r) putRow(r + 1, copyRow(r));
        putRow(top, below);
    } else {
        const auto above = copyRow(top - 1);
        for (int r = top; r <= bottom; ++r) putRow(r - 1, copyRow(r));
        putRow(bottom, above);
    }
    const int shift = down ? 1 : -1;
    g.setRow(top + shift);
    g.setCol(0);
    g.setRowSel(bottom + shift);
    g.setColSel(g.Cols() - 1);
    return true;
}

bool CheckKindCounts(GridData& g)
{
    for (int r = 1; r < g.Rows(); ++r) {
        if (g.TextMatrix(r, kcol::No).isEmpty()) continue;
        const QString hi = g.TextMatrix(r, kcol::回数上限), lo = g.TextMatrix(r, kcol::回数下限);
        if (!hi.isEmpty() && !lo.isEmpty() && vb::Val(lo) > vb::Val(hi)) {
            MsgBox(QStringLiteral("[回数上限]>=[回数下限]として下さい！"), btn::OkOnly, kTitle);
            g.setRow(r);
            g.setCol(kcol::回数上限);
            return false;
        }
    }
    return true;
}

namespace {

// A value the table cannot hold: the text of the message naming it.
QString badValue(const GridData& g, int r, int unit)
{
    auto name = [&](int c) { return KindTableHeaders()[c]; };
    auto msg = [&](int c) {
        return QStringLiteral("%1行目の「%2」の値「%3」は保存できません。").arg(r).arg(name(c), QuotedValue(g.TextMatrix(r, c)));
    };
    // Names and the memo are one line each: a TAB or a line break would
    // split every list and parameter they travel in.
    for (int c : {kcol::勤務名, kcol::略称, kcol::メモ}) {
        const QString refusal = ControlCharRefusal(name(c), g.TextMatrix(r, c));
        if (!refusal.isEmpty()) return msg(c) + QLatin1Char('\n') + refusal;
    }
    const QString no = g.TextMatrix(r, kcol::No).trimmed();
    if (!no.isEmpty()) {
        double v = 0;
        if (!isNumberText(no, &v) || v != std::floor(v) || v < 1 || v > 31)
            return msg(kcol::No) + QStringLiteral("\n[No]は 1～31 の番号として下さい。");
        for (int o = 1; o < r; ++o)
            if (g.TextMatrix(o, kcol::No).trimmed().toDouble() == v)
                return msg(kcol::No) + QStringLiteral("\n[No]が%1行目と重複しています。").arg(o);
    }
    for (int c : {kcol::間隔, kcol::回数上限, kcol::回数下限, kcol::色, kcol::最適化加重}) {
        const QString t = g.TextMatrix(r, c).trimmed();
        double v = 0;
        if (!t.isEmpty() && (!isNumberText(t, &v) || std::fabs(v) > 2147483647.0)) return msg(c);
    }
    for (int c = 0; c < kcol::Count; ++c) {
        if (!IsKindTimeColumn(c)) continue;
        const QString t = g.TextMatrix(r, c).trimmed();
        if (!t.isEmpty() && minutesOfTime(t) < 0) return msg(c);
    }
    const QString h = g.TextMatrix(r, kcol::勤務時間).trimmed();
    if (!h.isEmpty()) {
        double v = 0;
        const bool ok = isDecimalUnit(unit) ? isNumberText(h, &v) && v >= 0 && v <= 24
                                            : (h == QStringLiteral("24:00") || minutesOfTime(h) >= 0);
        if (!ok) return msg(kcol::勤務時間);
    }
    const QString kubun = g.TextMatrix(r, kcol::区分);
    if (!kubun.isEmpty() && kubun != QStringLiteral("半") && kubun != QStringLiteral("休")) return msg(kcol::区分);
    return QString();
}

}  // namespace

int PrepareKindSave(GridData& g, int unit)
{
    int last = 0;
    for (int r = kKindRows; r >= 1; --r)
        if (!g.TextMatrix(r, kcol::勤務名).isEmpty()) {
            last = r;
            break;
        }
    QString missing;
    int failRow = 0;
    for (int r = last; r >= 1 && missing.isEmpty(); --r) {
        if (g.TextMatrix(r, kcol::勤務名).isEmpty()) {
            missing = QStringLiteral("勤務名");
            failRow = r;
        } else if (g.TextMatrix(r, kcol::略称).isEmpty()) {
            missing = QStringLiteral("略称");
            failRow = r;
        }
    }
    if (!missing.isEmpty()) {
        selectRow(g, failRow);
        MsgBox(missing + QStringLiteral("が入力されていません！\n\nもし行が不要な場合は、\n下の行を上に詰めるか、\n以下の行を全て消去して下さい。"),
               btn::OkOnly | btn::SystemModal, QStringLiteral("入力不正"));
        return -1;
    }
    for (int r = 1; r <= last; ++r) {
        const QString bad = badValue(g, r, unit);
        if (!bad.isEmpty()) {
            selectRow(g, r);
            MsgBox(bad, btn::OkOnly | btn::SystemModal, QStringLiteral("入力不正"));
            return -1;
        }
    }
    // Empty numbers take the smallest free one.
    for (int r = 1; r <= last; ++r) {
        if (!g.TextMatrix(r, kcol::No).trimmed().isEmpty()) continue;
        int free = 0;
        for (int n = 1; n <= 31 && free == 0; ++n) {
            bool held = false;
            for (int o = 1; o <= last && !held; ++o) held = g.TextMatrix(o, kcol::No).trimmed().toDouble() == n;
            if (!held) free = n;
        }
        g.setTextMatrix(r, kcol::No, QString::number(free));
    }
    return last;
}

void WriteKindTable(db::Connection& cn, const GridData& g, int kindCount, int unit)
{
    cn.execute(QStringLiteral("DELETE FROM \"T_勤務種別表\""));
    QStringList cols;
    for (const char* c : {"No", "勤務名", "略称", "区分", "開始時刻", "終了時刻", "勤務時間", "間隔", "回数上限", "回数下限", "優先GRP",
                          "色", "並び順", "休憩開始", "休憩終了", "最適化加重", "休憩2開始", "休憩2終了", "休憩3開始", "休憩3終了",
                          "休憩4開始", "休憩4終了", "休憩5開始", "休憩5終了", "緩和対象外", "メモ"})
        cols << QLatin1Char('"') + QString::fromUtf8(c) + QLatin1Char('"');
    QStringList marks;
    for (int i = 1; i <= cols.size(); ++i) marks << QStringLiteral("?%1").arg(i);
    const QString sql = QStringLiteral("INSERT INTO \"T_勤務種別表\" (%1) VALUES (%2)").arg(cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    auto noCrLf = [](QString s) { return s.remove(QLatin1Char('\r')).remove(QLatin1Char('\n')); };
    auto timeValue = [](const QString& t) -> Value {
        const int m = minutesOfTime(t);
        if (t.trimmed().isEmpty() || m < 0) return Value::null();
        return Value(jdate::storedTime(QTime(m / 60 % 24, m % 60)));
    };
    auto number = [](const QString& t) -> Value {
        double v = 0;
        if (t.trimmed().isEmpty() || !isNumberText(t, &v)) return Value(0);
        return v == std::floor(v) ? Value(static_cast<qint64>(v)) : Value(v);
    };
    for (int r = 1; r <= kindCount; ++r) {
        auto cell = [&](int c) { return g.TextMatrix(r, c); };
        db::Params p(static_cast<size_t>(kcol::Count));
        p[kcol::No] = Value(static_cast<qint64>(cell(kcol::No).trimmed().toDouble()));
        p[kcol::勤務名] = Value(noCrLf(cell(kcol::勤務名)));
        p[kcol::略称] = Value(noCrLf(cell(kcol::略称)));
        const QString kubun = cell(kcol::区分);
        p[kcol::区分] = kubun.isEmpty() ? Value(1) : kubun == QStringLiteral("半") ? Value(0.5)
                      : kubun == QStringLiteral("休") ? Value(0) : Value::null();
        for (int c = 0; c < kcol::Count; ++c)
            if (IsKindTimeColumn(c)) p[static_cast<size_t>(c)] = timeValue(cell(c));
        const QString h = cell(kcol::勤務時間).trimmed();
        if (isDecimalUnit(unit)) {
            p[kcol::勤務時間] = h.isEmpty() ? Value::null() : Value(h.toDouble());
        } else {
            p[kcol::勤務時間] = h.isEmpty() ? Value(0) : h == QStringLiteral("24:00") ? Value(24) : Value(minutesOfTime(h) / 60.0);
        }
        p[kcol::間隔] = number(cell(kcol::間隔));
        p[kcol::回数上限] = number(cell(kcol::回数上限));
        p[kcol::回数下限] = number(cell(kcol::回数下限));
        p[kcol::優先GRP] = Value(cell(kcol::優先GRP));
        p[kcol::色] = cell(kcol::色).trimmed().isEmpty() ? Value(15) : number(cell(kcol::色));
        p[kcol::並び順] = Value(r);
        p[kcol::最適化加重] = cell(kcol::最適化加重).trimmed().isEmpty() ? Value::null() : number(cell(kcol::最適化加重));
        p[kcol::緩和対象外] = Value(IsTrueText(Value(cell(kcol::緩和対象外))) ? -1 : 0);
        p[kcol::メモ] = Value(cell(kcol::メモ));
        cn.execute(sql, p);
    }
}

}  // namespace ros
