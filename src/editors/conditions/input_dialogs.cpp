/*
 * Turns the answers of the abbreviation, text, list, time and flag dialogs into grid cells or a
 * returned parameter, without any widgets of its own. Each Open function asks through ui().decide,
 * sorts the answer with outcomeOf and, on OK, applies it. The shared state is gDialog: InputTarget
 * is the grid to write to, InputFields holds the text dialog's parameters, and DialogOk tells the
 * caller the result. An OK that goes through ends in markChanged. The abbreviation and flag
 * dialogs write the selected block and also the marked cells outside it, and then restore the
 * selection.
 */
#include "editors/conditions/input_dialogs.h"

#include "common/state.h"
#include "common/text_utils.h"
#include "editors/conditions/grid_frame.h"
#include "common/colour_codes.h"
#include "model/model_state.h"
#include "model/shift_kinds.h"
#include "platform/os/message_text.h"
#include "platform/os/value_utils.h"
#include "platform/os/vb.h"
#include "platform/ui/ui.h"

#include <QRegularExpression>

namespace ros {

namespace {

// What the user did in a dialog, read from the seam's answer.
enum class Outcome { Esc, Cancel, Ok };
// A Bool false is Cancel, an empty value is Esc, and whatever else comes back is the OK answer
// itself. The callers return false for both refusals, but only Cancel clears gDialog.DialogOk; Esc
// leaves it as it was.
Outcome outcomeOf(const Value& a)
{
    if (a.isEmpty()) return Outcome::Esc;
    if (a.kind() == Value::Kind::Bool && !a.asBool()) return Outcome::Cancel;
    return Outcome::Ok;
}

// A field that is absent, blank or no whole number gives the fallback: " 5 " reads as 5, "5.5" as
// the fallback.
int fieldInt(const QStringList& f, int i, int fallback)
{
    if (i >= f.size()) return fallback;
    bool ok = false;
    const int v = f[i].trimmed().toInt(&ok);
    return ok ? v : fallback;
}

// The whole selection of the target keeps its corner cells across a sweep.
struct SelectionKeeper {
    explicit SelectionKeeper(GridData& g) : g_(g), row(g.Row()), col(g.Col()), rowSel(g.RowSel()), colSel(g.ColSel()),
                                             redraw(g.Redraw())
    {
        // Drawing is off while Row and Col wander over the cells. The destructor puts back the
        // earlier setting, not simply true, so a caller who had already switched drawing off keeps
        // it off.
        g_.setRedraw(false);
    }
    ~SelectionKeeper()
    {
        g_.setRow(row);
        g_.setCol(col);
        g_.setRowSel(rowSel);
        g_.setColSel(colSel);
        g_.setRedraw(redraw);
    }
    GridData& g_;
    int row, col, rowSel, colSel;
    bool redraw;
};

// Reads a cell as a mask between 0 and 0x7FFFFFFF: "5" gives 5, a negative number gives 0, and
// 9999999999 gives 0x7FFFFFFF. The fallback is one above the largest mask, so text that yields no
// value takes the too-large branch.
qint32 cellMask(const QString& text)
{
    // The numeric value of the cell; bits beyond 31 kinds are kept as read.
    // Beyond any number is beyond the largest mask too.
    const double v = vb::ValChecked(text).value_or(2147483648.0);
    if (v <= 0 || v > 2147483647.0) return v > 2147483647.0 ? 0x7FFFFFFF : 0;
    return static_cast<qint32>(v);
}

void markChanged()
{
    // The impossible-shift window sets this flag to 1, here it becomes -1; a test for one of the
    // two values would miss the other.
    gFlags.DataChanged = -1;
    gDialog.DialogOk = true;
}

}  // namespace

// --- abbreviation dialog

QStringList AbbrDialogEntries(const QStringList& fields)
{
    // The empty entry in front lets the user clear a cell, and it moves each abbreviation up by
    // one: field 0 is entry 1.
    QStringList e{QString()};
    e += fields;
    return e;
}

// Returns 0, the empty entry, for a cell without a value, the first match otherwise, and -1 when
// the cell holds text that is not in the list.
int AbbrDialogPreselect(const QStringList& entries, const Value& inputValue)
{
    const QString v = NullToSpc(inputValue);
    if (v.isEmpty()) return 0;
    for (int i = 1; i < entries.size(); ++i)
        if (entries[i] == v) return i;
    return -1;
}

// Works on the grid's current cell, so callers set Row and Col first. Without colour only the text
// changes.
void 略称色指示適用(GridData& g, const QString& text, bool colour)
{
    g.setText(text);
    if (!colour) return;
    if (!text.isEmpty()) {
        g.setCellAlignment(GridData::CenterCenter);
        const int code = AbbrColorCode(text);
        // Background 0 is what an empty cell gets below, so a computed 0 is raised to 1 to stay
        // distinct from it.
        g.setCellBackColor(qMax<qint32>(1, ColorCodeToRgb(code)));
        g.setCellForeColor(qMax<qint32>(1, ColorCodeToRgb(TextColorNoOf(code))));
    } else {
        g.setCellBackColor(0);
    }
}

// The tag holds tab-separated fields: the first switches colouring on, a true second one asks for
// two confirmations. DialogOk is cleared at the start, so that refusing either question leaves it
// false and the grid untouched.
bool AbbrDialogOk(GridData& g, const QString& text, const QString& tag)
{
    gDialog.DialogOk = false;
    QStringList f = tag.split(QLatin1Char('\t'));
    while (f.size() < 3) f << QString();
    if (IsTrueText(Value(f[1]))) {
        if (MsgBox(QStringLiteral("更新しても宜しいですか？"), btn::OkCancel, QStringLiteral("更新確認")) != answer::Ok)
            return false;
        if (MsgBox(QStringLiteral("本当に更新しても宜しいですか？"), btn::OkCancel, QStringLiteral("更新再確認")) != answer::Ok)
            return false;
    }
    const bool colour = f[0] == QStringLiteral("色指示");
    {
        SelectionKeeper keep(g);
        // Marked cells first noted, so that colouring the block cannot
        // unmark one before the sweep reaches it.
        std::vector<std::pair<int, int>> marked;
        for (int r = 1; r < g.Rows(); ++r)
            for (int c = 1; c < g.Cols(); ++c)
                if (IsMarkedCell(g, r, c)) marked.emplace_back(r, c);
        // The block is written while the user's selection still stands; the loop after it moves
        // Row and Col away.
        略称色指示適用(g, text, colour);
        for (const auto& [r, c] : marked) {
            g.setRow(r);
            g.setCol(c);
            略称色指示適用(g, text, colour);
        }
    }
    markChanged();
    return true;
}

bool OpenAbbrDialog(const QString& tag, const QString& title)
{
    if (!gDialog.InputTarget) return false;
    const Value a = ui().decide(QStringLiteral("frm入力_略称"), Value(title.isEmpty() ? QStringLiteral("略称入力") : title));
    switch (outcomeOf(a)) {
    case Outcome::Esc: return false;
    case Outcome::Cancel: gDialog.DialogOk = false; return false;
    // A refused confirmation also comes back as false, just as Cancel does.
    case Outcome::Ok: return AbbrDialogOk(*gDialog.InputTarget, a.toText(), tag);
    }
    return false;
}

// --- text dialog

TextDialogParams ParseTextDialog(const QStringList& fields)
{
    // The order is text, minimum, maximum, field name, the same as TextDialogFields writes. A
    // missing maximum becomes 0, and TextDialogAccepts then lets only empty text through.
    TextDialogParams p;
    p.text = fields.value(0);
    p.minLen = fieldInt(fields, 1, 0);
    p.maxLen = fieldInt(fields, 2, 0);
    p.field = fields.value(3);
    return p;
}

QStringList TextDialogFields(const QString& text, int minLen, int maxLen, const QString& field)
{
    return {text, QString::number(minLen), QString::number(maxLen), field};
}

bool TextDialogAccepts(const QString& text, const TextDialogParams& p)
{
    const QString refusal = ControlCharRefusal(p.field.isEmpty() ? QStringLiteral("入力") : p.field, text);
    if (!refusal.isEmpty()) {
        MsgBox(refusal + QStringLiteral("\n\n制御文字を除いて入力して下さい。"), btn::OkOnly | btn::Exclamation | btn::SystemModal,
               QStringLiteral("入力不正"));
        return false;
    }
    // Lengths count half-width units, so a full-width character takes two: with a maximum of 4, 日勤
    // fits and 日勤A, at 5, is refused. Both limits are inclusive.
    const int len = LenAnsiB(Value(text));
    if (len < p.minLen || len > p.maxLen) {
        MsgBox(QStringLiteral("文字列の長さが不正です。\n半角換算　最小長=%1 最大長=%2").arg(p.minLen).arg(p.maxLen),
               btn::OkCancel | btn::SystemModal, QStringLiteral("入力不正"));
        return false;
    }
    return true;
}

// Without a target grid the text goes back in gDialog.DialogParam. DialogOk is cleared before the
// check, so Esc after a refused text still leaves it false.
bool TextDialogOk(const QString& text, const TextDialogParams& p)
{
    gDialog.DialogOk = false;
    if (!TextDialogAccepts(text, p)) return false;
    if (!gDialog.InputTarget)
        gDialog.DialogParam = text;
    else
        gDialog.InputTarget->setText(text);
    markChanged();
    return true;
}

bool OpenTextDialog(const QString& title)
{
    // Read once, before the loop, so each new attempt is measured against the same limits.
    const TextDialogParams p = ParseTextDialog(gDialog.InputFields);
    const QString caption = title.isEmpty() ? QStringLiteral("文字入力") : title;
    // A refused length keeps the dialog open: the user answers again.
    for (;;) {
        const Value a = ui().decide(QStringLiteral("frm入力_文字"), Value(caption));
        switch (outcomeOf(a)) {
        case Outcome::Esc: return false;
        case Outcome::Cancel: gDialog.DialogOk = false; return false;
        case Outcome::Ok:
            if (TextDialogOk(a.toText(), p)) return true;
            break;
        }
    }
}

// --- list dialog

QStringList ListDialogChoices(const QStringList& fields) { return fields.mid(1); }

// A present value is returned even when it is not among the choices. Without one the first choice
// is used, or empty text if there are no choices.
QString ListDialogInitial(const QStringList& choices, const Value& inputValue)
{
    const QString v = NullToSpc(inputValue);
    if (v.isEmpty()) return choices.value(0);
    return v;
}

void ListDialogOk(const QString& text)
{
    gDialog.DialogOk = false;
    if (!gDialog.InputTarget)
        gDialog.DialogParam = text;
    else
        gDialog.InputTarget->setText(text);
    markChanged();
}

// Needs no target grid, unlike the abbreviation, time and flag dialogs: ListDialogOk then answers
// through DialogParam.
bool OpenListDialog(const QString& title)
{
    const Value a = ui().decide(QStringLiteral("frm入力_リスト"), Value(title.isEmpty() ? QStringLiteral("リスト入力") : title));
    switch (outcomeOf(a)) {
    case Outcome::Esc: return false;
    case Outcome::Cancel: gDialog.DialogOk = false; return false;
    case Outcome::Ok: ListDialogOk(a.toText()); return true;
    }
    return false;
}

// --- time dialog

TimeDialogParams ParseTimeDialog(const QStringList& f)
{
    // "9:30" gives hour 9 and minute 30, and seconds may follow but are ignored. "24:00" or "8:5"
    // leaves the hour and minute at the struct's own defaults. Missing limits fall back to hours 0
    // to 23 in steps of 1 and minutes 0 to 55 in steps of 5.
    TimeDialogParams p;
    const QString t = f.value(0).trimmed();
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2}))?$"));
    const auto m = re.match(t);
    if (m.hasMatch()) {
        const int h = m.captured(1).toInt(), mi = m.captured(2).toInt();
        if (h < 24 && mi < 60) {
            p.hour = h;
            p.minute = mi;
        }
    }
    p.hMin = fieldInt(f, 1, 0);
    p.hMax = fieldInt(f, 2, 23);
    p.hStep = fieldInt(f, 3, 1);
    p.mMin = fieldInt(f, 4, 0);
    p.mMax = fieldInt(f, 5, 55);
    p.mStep = fieldInt(f, 6, 5);
    return p;
}

// Adds hours and minutes and wraps at midnight: "25" and "70" make 1500 mod 1440 = 60, plus 70 =
// 130, so "02:10". Characters that are no digits are skipped, and an empty part counts as 0.
QString TimeDialogResult(const QString& hours, const QString& minutes)
{
    // Only digits reach here; a number too long for 64 bits keeps its
    // value modulo 1440 by taking the digits one at a time.
    auto mod1440 = [](const QString& digits, int factor) {
        qint64 v = 0;
        for (QChar ch : digits)
            if (ch.isDigit()) v = (v * 10 + ch.digitValue()) % 1440;
        return (v * factor) % 1440;
    };
    const qint64 total = (mod1440(hours, 60) + mod1440(minutes, 1)) % 1440;
    return QStringLiteral("%1:%2").arg(total / 60, 2, 10, QLatin1Char('0')).arg(total % 60, 2, 10, QLatin1Char('0'));
}

bool OpenTimeDialog(const QString& title)
{
    if (!gDialog.InputTarget) return false;
    const Value a = ui().decide(QStringLiteral("frm入力_時刻"), Value(title.isEmpty() ? QStringLiteral("時刻入力") : title));
    switch (outcomeOf(a)) {
    case Outcome::Esc: return false;
    case Outcome::Cancel: gDialog.DialogOk = false; return false;
    case Outcome::Ok: {
        gDialog.DialogOk = false;
        // The answer is hours, a tab, minutes; a missing part becomes empty text and so 0.
        const QStringList f = a.toText().split(QLatin1Char('\t'));
        gDialog.InputTarget->setText(TimeDialogResult(f.value(0), f.value(1)));
        markChanged();
        return true;
    }
    }
    return false;
}

// --- flag dialog

FlagDialogModel LoadFlagDialog(const GridData& g)
{
    // Takes a snapshot of the block's masks and gives each shift kind a box state: 1 when every
    // cell has its bit, 0 when none has, 2 when they differ. Cells 5 and 4 give state 1 for bit 4,
    // 2 for bit 1 and 0 for bit 2.
    FlagDialogModel m;
    m.blockRows = qMax(1, g.selBottom() - g.selTop() + 1);
    m.blockCols = qMax(1, g.selRight() - g.selLeft() + 1);
    for (int r = 0; r < m.blockRows; ++r) {
        std::vector<qint32> row;
        for (int c = 0; c < m.blockCols; ++c) row.push_back(cellMask(g.TextMatrix(g.selTop() + r, g.selLeft() + c)));
        m.cells.push_back(std::move(row));
    }
    const int kinds = gModel.Type_Cnt;
    for (int k = 1; k <= kinds; ++k) {
        FlagBox b;
        b.no = ShiftNoAt(k);
        b.flag = ShiftBit(b.no);
        int set = 0, clear = 0;
        for (const auto& row : m.cells)
            for (qint32 v : row) ((v & b.flag) != 0 && b.flag != 0 ? set : clear)++;
        // The block has at least one cell, so no clear cell does mean that all are set. A kind
        // whose flag is 0 counts as clear throughout and gets state 0.
        if (clear == 0) {
            b.state = 1;
            m.total += b.flag;
        } else if (set == 0) {
            b.state = 0;
        } else {
            b.state = 2;
        }
        const QString abbr = ShiftAbbr(b.no);
        const int pad = qMax(1, 6 - LenAnsiB(Value(abbr)));
        // Number in three places, abbreviation padded to six half-width units with at least one
        // space, then a tab and the flag. Number 5 becomes " 5 ", 12 becomes "12 ".
        b.caption = QStringLiteral("  %1 ").arg(b.no).right(3) + abbr + QString(pad, QLatin1Char(' ')) + QLatin1Char('\t') +
                    QString::number(b.flag);
        // Rest shifts cannot be ticked; their box is shown off whatever the cells hold.
        if (IsRestShift(b.no)) {
            b.enabled = false;
            b.state = 0;
        }
        m.boxes.push_back(b);
    }
    return m;
}

// Collects the bits of the numbers 1 to 31 whose box has the given state. A number without a box
// counts as state 0, so the mask for state 0 also covers unused numbers. Mixed boxes appear
// neither in the mask for 1 nor in that for 0, which is what keeps their bits as they are in each
// cell. If two boxes share a number, the last one counts.
qint32 GetCheckedMask(const std::vector<FlagBox>& boxes, int state)
{
    qint32 sum = 0;
    for (int n = 1; n <= 31; ++n) {
        const FlagBox* box = nullptr;
        for (const FlagBox& b : boxes)
            if (b.no == n) box = &b;
        const int s = box ? box->state : 0;
        if (s == state) sum |= ShiftBit(n);
    }
    return sum;
}

namespace {
// An empty mask is stored as an empty cell, not as "0".
QString maskText(qint32 v) { return v > 0 ? QString::number(v) : QString(); }
}  // namespace

void フラグ一括適用(GridData& g, const FlagDialogModel& m, qint32 ticked, qint32 unticked)
{
    const int top = g.selTop(), left = g.selLeft();
    for (int r = 0; r < m.blockRows; ++r)
        for (int c = 0; c < m.blockCols; ++c) {
            // Old 6 with 1 ticked and 4 unticked gives 7, then 3: bit 2 is in neither mask and
            // survives. A bit in both masks ends up cleared. The old values come from the model,
            // so the selection must still be the block it was loaded from.
            const qint32 v = (ticked | m.cells[static_cast<size_t>(r)][static_cast<size_t>(c)]) & ~unticked;
            g.setTextMatrix(top + r, left + c, maskText(v));
        }
    g.setCellBackColor(0xFFFFFF);
    g.setCellForeColor(0);
}

void FlagDialogOk(GridData& g, const FlagDialogModel& m, qint32 ticked, qint32 unticked)
{
    gDialog.DialogOk = false;
    {
        SelectionKeeper keep(g);
        std::vector<std::pair<int, int>> marked;
        for (int r = 1; r < g.Rows(); ++r)
            for (int c = g.FixedCols(); c < g.Cols(); ++c)
                if (IsMarkedCell(g, r, c)) marked.emplace_back(r, c);
        フラグ一括適用(g, m, ticked, unticked);
        // A marked cell keeps its own grey bits, as every cell of the block does.
        for (const auto& [r, c] : marked) {
            g.setRow(r);
            g.setCol(c);
            // A marked cell inside the block has been written already; applying the same masks
            // again does not change its value.
            const qint32 v = (ticked | cellMask(g.TextMatrix(r, c))) & ~unticked;
            g.setText(maskText(v));
            g.setCellBackColor(0xFFFFFF);
            g.setCellForeColor(0);
        }
    }
    markChanged();
}

bool OpenFlagDialog(const QString& title)
{
    if (!gDialog.InputTarget) return false;
    // Loaded before the question, since the cells' old masks are needed to keep the mixed bits.
    const FlagDialogModel m = LoadFlagDialog(*gDialog.InputTarget);
    const Value a = ui().decide(QStringLiteral("frm入力_フラグ"), Value(title.isEmpty() ? QStringLiteral("フラグ入力") : title));
    switch (outcomeOf(a)) {
    case Outcome::Esc: return false;
    case Outcome::Cancel: gDialog.DialogOk = false; return false;
    case Outcome::Ok: {
        // The answer is the ticked mask, a tab and the unticked mask, both in decimal. A missing
        // or unreadable part is 0 and so sets or clears nothing.
        const QStringList f = a.toText().split(QLatin1Char('\t'));
        FlagDialogOk(*gDialog.InputTarget, m, static_cast<qint32>(f.value(0).toLongLong()),
                     static_cast<qint32>(f.value(1).toLongLong()));
        return true;
    }
    }
    return false;
}

}  // namespace ros
