/*
 * Holds the data and rules behind the staffing window: the daily need grid, the person and group
 * combination rules, the three flex grids and the minimum-count grid. load fills this state from
 * the database while busy is set and then clears DataChanged; the edit methods change grids or row
 * structs and set DataChanged to -1. cmd閉じる_Click runs checkAll and then saveAll, which stores the
 * result in one transaction. The grids of tab 5 are filled on its first visit by selectTab, and
 * tabTag records the visited tabs so that the save leaves the settings of an unvisited tab 4 or 5
 * alone. Cell dialogs exchange values through the shared gDialog, so its fields must be set before
 * a dialog opens.
 */
#include "editors/requirements/staffing_editor.h"

#include "common/colour_codes.h"
#include "common/grid_utils.h"
#include "common/logs.h"
#include "common/lunar.h"
#include "common/state.h"
#include "common/text_utils.h"
#include "editors/conditions/grid_frame.h"
#include "editors/conditions/group_picker.h"
#include "editors/conditions/input_dialogs.h"
#include "editors/conditions/pickers.h"
#include "model/creation_conditions.h"
#include "model/count_rules.h"
#include "model/groups.h"
#include "model/lookups.h"
#include "model/model_state.h"
#include "model/shift_kinds.h"
#include "model/stored_rosters.h"
#include "model/workbook/roster_transfer.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/os/error.h"
#include "platform/os/jdate.h"
#include "platform/os/message_text.h"
#include "platform/os/value_utils.h"
#include "platform/os/vb.h"
#include "platform/ui/ui.h"
#include "store/connections.h"
#include "store/recordset_access.h"
#include "store/settings.h"
#include "store/upgrade.h"

#include <QDate>
#include <QRegularExpression>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace ros {

namespace {

const QString kBasic = QStringLiteral("T_基本設定");
const QString kValues = QStringLiteral("T_設定値");

constexpr qint32 kPink = 0xFF80FF;
constexpr qint32 kRowHighlight = 0xFFE0E0;
constexpr qint32 kFlexBack[3] = {0xC0FFFF, 0xD0FFD0, 0xD0F0FF};
constexpr qint32 kLightGrey = 0xF0F0F0;  // RGB(240, 240, 240)

// The day number counted from 1899-12-30, so 1900-01-01 gives 2. The calls of LunarCalendar here
// take their dates in this form.
qint32 serialOf(const QDate& d) { return static_cast<qint32>(QDate(1899, 12, 30).daysTo(d)); }

QString numberText(double v) { return Value(v).toText(); }

// Day numbers start at 1. A day outside the flag table reads as 0, an ordinary day, so callers may
// ask before the flags are filled.
int holidayFlag(int d)
{
    const auto i = static_cast<size_t>(d);
    return d >= 0 && i < gModel.Holiday_Flag.size() ? gModel.Holiday_Flag[i] : 0;
}

// Returns -1 for a key that is no digit, which the key handlers test with digit >= 0.
int digitOf(int key)
{
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return key - Qt::Key_0;
    return -1;
}

// A whole number from a cell text as the stored rows need it.
qint32 wholeOf(const QString& text) { return vb::CInt(vb::Val(text)); }

// Both a database null and an empty value count as unreadable; 要員読込 and 休平日要人数読込 skip such rows.
bool readOk(const Value& v) { return !v.isNull() && !v.isEmpty(); }

}  // namespace

// ------------------------------------------------------------ free helpers

std::array<int, 20> GroupDisplayOrder(int kind)
{
    // The 20 group rows of a kind lie in two separate blocks: 5 from 5 * kind and 15 from 15 *
    // kind + 10. Kind 0 gives 0..4 then 10..24, kind 1 gives 5..9 then 25..39. Code that walks the
    // rows of one kind must use this order, not a plain range.
    std::array<int, 20> o{};
    for (int i = 0; i < 5; ++i) o[static_cast<size_t>(i)] = 5 * kind + i;
    for (int i = 0; i < 15; ++i) o[static_cast<size_t>(5 + i)] = 15 * kind + 10 + i;
    return o;
}

// Steps by position in the display order, not by row number: for kind 0, one step down from row 4
// leads to row 10. Returns -1 for direction 0, for a row that is not in the order (such as the -1
// of "no highlight") and for a step past either end.
int AdjacentRow(const std::array<int, 20>& order, int row, int direction)
{
    if (direction == 0) return -1;
    const auto it = std::find(order.begin(), order.end(), row);
    if (it == order.end()) return -1;
    const auto pos = it - order.begin();
    const auto next = pos + direction;
    if (next < 0 || next >= static_cast<long>(order.size())) return -1;
    return order[static_cast<size_t>(next)];
}

// Turns rows 1..7 into one line each, every cell followed by a TAB and every line by CRLF, the
// form FlexGridFromText reads back. A cell that cannot be stored becomes empty in the result and
// sets the flag, so a caller must look at refused before it stores the text.
QString FlexGridText(const GridData& g, bool* refused)
{
    bool bad = false;
    QString out;
    for (int r = 1; r <= 7; ++r) {
        // Rows 5 and 6 have no label and are hidden. They still give an empty line, because the
        // reader finds the row by line number: without it the group line of row 7 would be read
        // into row 5.
        if (g.TextMatrix(r, 0).isEmpty()) {
            out += kCrLf;
            continue;
        }
        for (int c = 1; c < g.Cols(); ++c) {
            QString t = g.TextMatrix(r, c);
            // A number beyond any (an overflow) is refused as any other.
            const std::optional<double> read = t.isEmpty() ? std::optional<double>(0) : vb::ValChecked(t);
            // The text could not be read as a number within range, so the cell is dropped and the
            // whole grid reported as refused.
            if (!read) {
                t.clear();
                bad = true;
            } else if (!t.isEmpty()) {
                const double v = *read;
                // Row 1 is the total head count. A 0 there means no condition and is stored as an
                // empty cell; it is not an error.
                if (r == 1) {
                    if (v == 0) t.clear();
                } else if (r == 7) {
                    // Row 7 is a group number, rewritten in plain number form. It must be whole
                    // and name a known group, so 2.5 is refused even if group 2 exists.
                    t = numberText(v);
                    if (GroupNameOf(vb::CInt(v)) == QStringLiteral("Err") || v != vb::Int(v)) {
                        t.clear();
                        bad = true;
                    }
                } else {
                    // The rows between hold shift numbers. A number that names no kind is refused,
                    // and so is a rest kind, since these rows ask for people at work.
                    const qint32 n = vb::CInt(vb::Int(v));
                    if (ShiftAbbr(n) == QStringLiteral("Err")) {
                        t.clear();
                        bad = true;
                    }
                    if (IsRestShift(n)) {
                        t.clear();
                        bad = true;
                    }
                }
            }
            out += t + QLatin1Char('\t');
        }
        out += kCrLf;
    }
    if (refused) *refused = bad;
    return out;
}

// The reverse of FlexGridText: line l goes to row l + 1 and field k to column k + 1. Lines after
// the seventh and fields beyond the last day are dropped, so a text stored for 31 days loads into
// a 30-day grid. Cells the text doesn't reach keep their content, so the grid has to be cleared
// first.
void FlexGridFromText(GridData& g, const QString& text)
{
    const QStringList lines = text.split(kCrLf);
    for (int l = 0; l < lines.size() && l < 7; ++l) {
        const QStringList cells = lines[l].split(QLatin1Char('\t'));
        for (int k = 0; k < cells.size() && k + 1 < g.Cols(); ++k) {
            // A line ends with a TAB: its last field is not a cell.
            if (k == cells.size() - 1 && cells[k].isEmpty()) break;
            g.setTextMatrix(l + 1, k + 1, cells[k]);
        }
    }
}

// Accepts an empty text or a plain number from -32767 to 32767. The compatibility normalisation
// turns full-width characters into half-width ones, so "１２" is kept as "12". On refusal kept is
// left untouched, which lets dailyPaste quote the original text in its message.
bool ReadNeedText(const QString& text, QString* kept)
{
    // A count as a spreadsheet shows one: a sign, digits and a decimal
    // point; a half is rounded to the even number when it is stored.
    static const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
    const QString t = text.normalized(QString::NormalizationForm_KC).trimmed();
    if (!t.isEmpty()) {
        if (!number.match(t).hasMatch()) return false;
        const std::optional<double> v = vb::ValChecked(t);
        if (!v || std::fabs(*v) > 32767.0) return false;
    }
    if (kept) *kept = t;
    return true;
}

namespace {
// A field that reads as a whole number (blanks around it allowed), as the
// minimum counts' group and count fields are stored.
bool wholeText(const QString& field)
{
    // " 12 " and "3.0" pass, while "3.5", an empty field and text fail. The upper bound keeps the
    // value inside a 32-bit integer.
    bool ok = false;
    const double v = field.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) && v == std::floor(v) && std::fabs(v) <= 2147483647.0;
}
}  // namespace

// Reads lines of three TAB-separated fields, and a missing field becomes empty. The list ends at
// the first line whose first field is empty, which is also how the empty piece after the last CRLF
// is left out.
std::vector<std::array<QString, 3>> ParseMinCountText(const QString& text)
{
    std::vector<std::array<QString, 3>> out;
    for (const QString& line : text.split(kCrLf)) {
        const QStringList f = line.split(QLatin1Char('\t'));
        std::array<QString, 3> rule{f.value(0), f.value(1), f.value(2)};
        if (rule[0].isEmpty()) break;
        out.push_back(rule);
    }
    return out;
}

// ------------------------------------------------------------ the frame

namespace {
// Uses the caller's grid when one is given and leaves its ownership with the caller; otherwise
// makes one that the editor owns. The grids are held by pointer, so a reference handed out earlier
// stays valid when the vector grows.
GridData* keep(std::vector<std::unique_ptr<GridData>>& own, GridData* given)
{
    if (given) return given;
    own.push_back(std::make_unique<GridData>());
    return own.back().get();
}
}  // namespace

StaffingEditor::StaffingEditor() : StaffingEditor(Grids{}) {}

// The initialisers of daily and minCount already push into own_, so own_ has to be declared before
// them in the class. minStaff_ gets 33 rows so that shift numbers 1..31 can index it directly.
StaffingEditor::StaffingEditor(const Grids& grids)
    : daily(*keep(own_, grids.daily)), minCount(*keep(own_, grids.minCount)), minStaff_(33)
{
    for (size_t i = 0; i < 3; ++i) flex_[i] = keep(own_, grids.flex[i]);
}

StaffingEditor::~StaffingEditor()
{
    // A dialog target that still points at one of these grids would dangle once the editor is
    // gone, so it is reset here. A target set by another window is left alone.
    GridData* mine[] = {&daily, flex_[0], flex_[1], flex_[2], &minCount};
    for (GridData* g : mine)
        if (gDialog.InputTarget == g) gDialog.InputTarget = nullptr;
}

// The states of DataChanged in this editor: -1 is edited and not saved, 0 is unchanged or given
// up, 1 is saved. The closing question in cmd閉じる_Click depends on the -1.
void StaffingEditor::edited() { gFlags.DataChanged = -1; }

// Takes the zero-based tab index. tabTag is a text such as "0,4,"; with indexes of one digit the
// search can't hit part of a longer number. Repeated visits add the same entry again, which
// doesn't matter as just its presence is tested.
bool StaffingEditor::tabInitialised(int k) const { return tabTag.contains(QString::number(k) + QLatin1Char(',')); }

// Takes the tab number 1..5, and any other number selects tab 1. Returns true on the first visit
// since load, so that the caller can do its own first-time work for a tab.
bool StaffingEditor::selectTab(int tabNo)
{
    if (tabNo < 1 || tabNo > 5) tabNo = 1;
    selectedTab = tabNo;
    const int k = tabNo - 1;
    const bool first = !tabInitialised(k);
    // The set-up comes first because it resets the minimum-count grid to two rows, which 勤務回数下限読込
    // then extends. This runs once per opening; a second run would overwrite unsaved edits on the
    // tab.
    if (k == 4 && first) {
        個別条件タブ初期化();
        勤務回数下限読込();
    }
    tabTag += QString::number(k) + QLatin1Char(',');
    return first;
}

void StaffingEditor::load()
{
    callerDataChanged_ = gFlags.DataChanged;
    // While busy is set the rule setters change their fields without marking the window as edited.
    busy = true;
    tabTag.clear();
    typedRow_ = typedCol_ = 0;
    relax = NullToZero(GetDt(kBasic, QStringLiteral("確保条件緩和"))) != 0;
    休日調査読込();
    // buildDaily writes the available head count from the figures collected here, and 要員読込 needs
    // the finished grid with its rows and columns. The three calls must keep this order.
    refreshAvailability();
    buildDaily();
    要員読込();
    // The person lists: one unticked entry per member, in member order.
    for (PersonRow& p : person) {
        // Rebuilding the lists in member order is required before 組合せ条件読込, which ticks entries by
        // member position. It also undoes a sort left from an earlier opening.
        p = PersonRow{};
        for (int m = 1; m <= gModel.Mem_Cnt; ++m)
            p.members.push_back({static_cast<qint32>(NullToZero(gModel.Member_Table(m, mcol::ID))),
                                 NullToSpc(gModel.Member_Table(m, mcol::氏名)), false});
    }
    for (GroupRuleRow& g : group) g = GroupRuleRow{};
    highlighted = {{-1, -1}};
    組合せ条件読込();
    集計表示();
    quickFillEnabled = 休平日要人数読込();
    // A missing tab number, or one below 1, becomes 1, and so does one above 5. selectTab then
    // also fills the grids of tab 5 if that is the stored tab.
    int n = qMax(1, static_cast<int>(NullToZero(GetDt(kBasic, QStringLiteral("要員設定タブNo")))));
    if (n > 5) n = 1;
    selectTab(n);
    // Cleared last, so that nothing the load did to the flag counts as an edit by the user.
    gFlags.DataChanged = 0;
    busy = false;
}

// Setting the value it already has doesn't mark the window as changed, and a call during the load
// is ignored altogether.
void StaffingEditor::setRelax(bool on)
{
    if (busy) return;
    if (on != relax) edited();
    relax = on;
}

QString StaffingEditor::watchPrompt()
{
    return QStringList{QStringLiteral("ウォッチ条件を指定してください。"), QString(),
                       QStringLiteral("入力書式：　ID , 日 [,勤務番号] [,戻り値]"), QString(),
                       QStringLiteral("入力例　：　340 , 5 , 2 , -1"),
                       QStringLiteral("　　　　　ID=340 5日 勤務No=2 戻り値=-1"),
                       QStringLiteral("　　　　　　の場合に一時停止")}
        .join(kCrLf);
}

namespace {
std::function<void(const QString&)>& watchHook()
{
    static std::function<void(const QString&)> h;
    return h;
}
}  // namespace

// Replaces the earlier hook. An empty function switches the notification off, since cmdWatch_Click
// tests the hook before calling it.
void SetWatchConditionHook(std::function<void(const QString&)> hook) { watchHook() = std::move(hook); }

// Stores the watch condition at once, outside the window's own save, so closing without saving
// doesn't take it back. Returns false when the input is cancelled, longer than 20 characters or
// can't be written; an empty entry is accepted and stored.
bool StaffingEditor::cmdWatch_Click()
{
    const QString current = NullToSpc(GetDt(kBasic, QStringLiteral("UserScriptWatch")));
    InputBoxRequest r;
    r.prompt = watchPrompt();
    r.title = QStringLiteral("ウォッチ条件");
    r.defaultText = current;
    bool cancelled = false;
    const QString entry = ui().inputBox(r, &cancelled);
    if (cancelled) return false;
    if (entry.size() > 20) {
        MsgBox(QStringLiteral("ウォッチ条件は20文字以内で指定してください。"), btn::OkOnly | btn::Exclamation, TiTle());
        return false;
    }
    try {
        PutDt(kBasic, QStringLiteral("UserScriptWatch"), Value(entry));
    } catch (const RosError& e) {
        LogOut(QStringLiteral("cmdWatch_Click ") + e.text());
        ShowEditorFailure(EditorFailureText(kStaffingEditorName + QStringLiteral("のウォッチ条件の保存中に"), e,
                                            QStringLiteral("ウォッチ条件は保存されていません（前の条件のままです）。\r\n") +
                                                FileFaultAdvice(e) + QStringLiteral("もう一度［Watch］を押して下さい。")));
        return false;
    }
    // Called after the write has succeeded, so a failed write leaves the listener with the earlier
    // condition, as the message says.
    if (watchHook()) watchHook()(entry);
    return true;
}

// ------------------------------------------------------------ daily grid

void StaffingEditor::buildDaily()
{
    // Lays out the grid anew: column d is day d, row 0 the date, rows 1 and 2 the lunar day and
    // rokuyo, row 3 the available head count. The kind at position p of Type_Table sits on row p +
    // 3, and the loading, summary and saving code rely on that offset.
    GridData& g = daily;
    g.setRedraw(false);
    const int days = gModel.Day_Cnt;
    const int kinds = gModel.Type_Cnt;
    g.setCols(days + 1);
    g.setRows(kinds + reqrow::FirstShift);
    g.setFixedRows(reqrow::FirstShift);
    g.setFixedCols(1);
    // The grid may still hold an earlier opening with other days or kinds, so texts and colours
    // are cleared before the new ones are written.
    for (int r = 0; r < g.Rows(); ++r)
        for (int c = 0; c < g.Cols(); ++c) {
            g.setTextMatrix(r, c, QString());
            g.setBackColour(r, c, 0);
            g.setForeColour(r, c, 0);
        }
    const QDate start = gModel.基準開始日付;
    g.setTextMatrix(0, 0, QStringLiteral("%1年%2月").arg(gModel.作成年).arg(gModel.作成月));
    const QString lunarStart = NullToSpc(LunarCalendar(serialOf(start), 0));
    // The lunar date is a text whose fifth and sixth characters are the month and whose last two
    // are the day. The column heading shows the month of the first day.
    g.setTextMatrix(1, 0, QStringLiteral("旧暦") + lunarStart.mid(4, 2) + QStringLiteral("月"));
    g.setTextMatrix(2, 0, QStringLiteral("六曜"));
    g.setTextMatrix(3, 0, QStringLiteral("稼働可能人数"));
    for (int r = 1; r <= 3; ++r) g.setAlignment(r, 0, GridData::RightBottom);
    const MemberDayLayout layout = ReadMemberDayLayout();
    const int width = DayColumnWidth(layout.shiftWidth, layout.widthFactor);
    const bool lunarOn = NullToZero(GetDt(kValues, QStringLiteral("旧暦表示"), true)) != 0;
    for (int d = 1; d <= days; ++d) {
        g.setColWidth(d, width);
        const QDate date = start.addDays(d - 1);
        g.setTextMatrix(0, d, DayHeaderText(date));
        g.setBackColour(0, d, 0xFFFFFE);
        const int code = DayHeaderColourCode(date, holidayFlag(d));
        if (code != 0) g.setForeColour(0, d, ColorCodeToRgb(code));
        const Value lunarDate = LunarCalendar(serialOf(date), 0);
        const QString day = lunarDate.isText() ? lunarDate.asText().right(2) : QString();
        g.setTextMatrix(1, d, day);
        // "01" is the first day of a lunar month and gets a colour of its own, so the change of
        // month can be seen in a row that shows days alone.
        if (day == QStringLiteral("01")) g.setForeColour(1, d, ColorCodeToRgb(13));
        const Value leap = LunarCalendar(serialOf(date), 2);
        if (leap.isText() && leap.asText() == QStringLiteral("閏")) g.setBackColour(1, d, ColorCodeToRgb(35));
        const Value rokuyo = LunarCalendar(serialOf(date), 1);
        const QString rk = rokuyo.isText() ? rokuyo.asText() : QString();
        g.setTextMatrix(2, d, rk);
        g.setForeColour(2, d, ColorCodeToRgb(rk == QStringLiteral("大安") ? 12 : rk == QStringLiteral("仏滅") ? 9 : 0));
        // Despite its name availableByDay_ counts the members who are out on the day, so the cell
        // shows the difference: 20 members with 3 out gives 17. A day the vector doesn't cover
        // counts nobody as out.
        const int unavailable = d < static_cast<int>(availableByDay_.size()) ? availableByDay_[static_cast<size_t>(d)] : 0;
        g.setTextMatrix(3, d, QString::number(gModel.Mem_Cnt - unavailable));
    }
    // With the lunar display switched off both rows are filled all the same and just get height 0,
    // so the row numbers below don't shift.
    g.setRowHeight(1, lunarOn ? 220 : 0);
    g.setRowHeight(2, lunarOn ? 270 : 0);
    g.setColWidth(0, 1500);
    int widest = 0;
    // The widest abbreviation sets the column where the names begin. With a widest of 4, an
    // abbreviation of width 2 is followed by 4 - 2 + 1 = 3 blanks and the widest one by a single
    // blank.
    for (int p = 1; p <= kinds; ++p) widest = qMax(widest, LenAnsiB(gModel.Type_Table(p, tcol::略称)));
    for (int p = 1; p <= kinds; ++p) {
        const int r = p + 3;
        const QString no = NullToSpc(gModel.Type_Table(p, tcol::No));
        const QString abbr = NullToSpc(gModel.Type_Table(p, tcol::略称));
        // The leading blank and right(2) align the numbers: "5" becomes " 5" and "12" stays "12".
        const QString label = (QStringLiteral(" ") + no).right(2) + QLatin1Char(':') + abbr +
                              QString(widest - LenAnsiB(Value(abbr)) + 1, QLatin1Char(' ')) +
                              NullToSpc(gModel.Type_Table(p, tcol::勤務名));
        g.setTextMatrix(r, 0, label);
        g.setAlignment(r, 0, GridData::LeftBottom);
        const int colour = NullToZero(gModel.Type_Table(p, tcol::色));
        // The bounds keep the colour off both ends of the range. Black becomes 1, because 0 is the
        // value the clearing loop above writes for a cell without its own colour.
        g.setBackColour(r, 0, qBound<qint32>(1, ColorCodeToRgb(colour), 0xFFFFFE));
        g.setForeColour(r, 0, qMax<qint32>(1, ColorCodeToRgb(TextColorNoOf(colour))));
    }
    if (g.Rows() > reqrow::FirstShift && g.Cols() > 1) {
        g.setRow(reqrow::FirstShift);
        g.setCol(1);
    }
    g.setRedraw(true);
}

// Fills the needs into the grid made by buildDaily. If the query fails, the user gets a message
// and the cells stay empty; a row with a null field is logged and skipped.
void StaffingEditor::要員読込()
{
    db::Recordset rs;
    try {
        rs.open(Cn(), QStringLiteral("SELECT \"No\", \"日\", \"人数\" FROM \"T_Work_要員\""));
    } catch (const RosError& e) {
        LogOut(QStringLiteral("要員読込 ") + e.text());
        ShowEditorFailure(EditorLoadFailureText(kStaffingEditorName, QStringLiteral("日別の要員数"), e));
        return;
    }
    daily.setRedraw(false);
    for (int i = 0; i < rs.rows(); ++i) {
        const Value no = rs.cell(i, 0), day = rs.cell(i, 1), n = rs.cell(i, 2);
        if (!readOk(no) || !readOk(day) || !readOk(n)) {
            LogOut(QStringLiteral("要員読込: 空欄のある行を読み飛ばしました (No=%1, 日=%2, 人数=%3)")
                       .arg(no.debugText(), day.debugText(), n.debugText()));
            continue;
        }
        // The row stores the shift number, not its position, so it is looked up again in case the
        // kinds were reordered. A day past the end of the month (31 in a month of 30) or a number
        // without a kind has no cell and is passed over.
        const auto d = static_cast<int>(cellInt(day));
        const int p = ShiftPosOf(static_cast<qint32>(cellInt(no)));
        if (d < 1 || d > gModel.Day_Cnt || p <= 0) continue;
        daily.setTextMatrix(p + 3, d, QString::number(cellInt(n)));
    }
    if (daily.Rows() > reqrow::FirstShift) {
        daily.setRow(reqrow::FirstShift);
        daily.setCol(1);
    }
    daily.setRedraw(true);
}

// Opens the list of 1 to the number of members for the current need cell. The headings and the
// label column have no input. The summary is computed again after a cancel too, which changes
// nothing.
void StaffingEditor::要員数入力()
{
    if (daily.Row() < reqrow::FirstShift || daily.Col() < 1) return;
    QStringList l{QString()};
    for (int i = 1; i <= gModel.Mem_Cnt; ++i) l << QString::number(i);
    gDialog.InputFields = QStringList{QString()} + l;
    gDialog.InputTarget = &daily;
    gDialog.InputValue = Value(daily.Text());
    OpenListDialog();  // on OK it writes the cell and marks the window changed
    // The target is shared by the dialogs of the program; left set, a later dialog could write its
    // result into this grid.
    gDialog.InputTarget = nullptr;
    集計表示();
}

// Returns true when the key was used. Enter moves down and, from the last row, to the first shift
// row of the next day; after the last day it goes back to day 1. Moving doesn't mark the window as
// changed, the other keys taken here do.
bool StaffingEditor::dailyKeyDown(int key, bool ctrl)
{
    GridData& g = daily;
    const int r = g.Row(), c = g.Col();
    if (r < reqrow::FirstShift || c < 1) return false;
    if (ctrl) return false;  // Ctrl+C/X/V go through the window's menu commands
    const int digit = digitOf(key);
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (r < g.Rows() - 1) {
            g.setRow(r + 1);
        } else {
            g.setRow(reqrow::FirstShift);
            g.setCol(c < g.Cols() - 1 ? c + 1 : 1);
        }
        return true;
    }
    if (key == Qt::Key_Delete) {
        g.setText(QString());
        g.setCellBackColor(0);
    } else if (key == Qt::Key_Backspace) {
        const QString t = g.Text();
        if (!t.isEmpty()) g.setText(t.left(t.size() - 1));
        g.setCellBackColor(0);
    } else if (digit >= 0) {
        const QString ch = QString::number(digit);
        // A digit replaces the cell's text unless the previous digit was typed into the same cell,
        // in which case it is appended. Over an old "5", typing 1 and then 2 gives "1" and then
        // "12".
        g.setText(r == typedRow_ && c == typedCol_ ? g.Text() + ch : ch);
        typedRow_ = r;
        typedCol_ = c;
    } else {
        return false;
    }
    edited();
    集計表示();
    return true;
}

QString StaffingEditor::dailyCellName(int row, int col) const
{
    // The date is computed from the first day, so a period that crosses a month is named
    // correctly: with a start on 16 April, column 20 is 5 May.
    const QDate date = gModel.基準開始日付.addDays(col - 1);
    const int p = row - 3;
    const QString name = NullToSpc(gModel.Type_Table.get(p, tcol::勤務名, Value()));
    const QString abbr = NullToSpc(gModel.Type_Table.get(p, tcol::略称, Value()));
    return QStringLiteral("%1月%2日 の %3（%4）").arg(date.month()).arg(date.day()).arg(name, abbr);
}

void StaffingEditor::dailyPaste(const QString& text)
{
    // Every cell is checked before any is written: a block with a text
    // that is no need changes nothing, and the message names its cells.
    std::vector<PastedCell> cells = FlexPasteCells(daily, text, QString(), 999);
    QStringList bad;
    int more = 0;
    for (PastedCell& p : cells) {
        // ReadNeedText writes the cleaned text back into the cell on success, and that text is
        // what gets pasted. Cells that fall on the heading rows are neither checked nor written.
        if (p.row < reqrow::FirstShift || ReadNeedText(p.text, &p.text)) continue;
        // The message names the first five bad cells and gives the number of the others, so a
        // large wrong block can't make it endless.
        if (bad.size() < 5)
            bad << dailyCellName(p.row, p.col) + QStringLiteral("「") + QuotedValue(p.text) + QStringLiteral("」");
        else
            ++more;
    }
    if (!bad.isEmpty()) {
        QString msg = QStringLiteral("要員数にできない値があるため、貼り付けませんでした。\r\n\r\n") + bad.join(kCrLf);
        if (more > 0) msg += kCrLf + QStringLiteral("ほか %1 か所").arg(more);
        msg += QStringLiteral("\r\n\r\n要員数は数（32767 まで）で入力して下さい。空白と 0 は要員なしです。");
        MsgBox(msg, btn::OkOnly | btn::Exclamation, QStringLiteral("貼り付けエラー"));
        return;
    }
    const bool redraw = daily.Redraw();
    daily.setRedraw(false);
    for (const PastedCell& p : cells)
        if (p.row >= reqrow::FirstShift) daily.setTextMatrix(p.row, p.col, p.text);
    daily.setRedraw(redraw);
    edited();
}

void StaffingEditor::dailyCut()
{
    daily.setText(QString());
    edited();
}

QString StaffingEditor::dailyHtmlCaption() const
{
    const QDate d = gModel.基準開始日付;
    return QStringLiteral("%1年%2月").arg(d.year(), 4, 10, QLatin1Char('0')).arg(d.month(), 2, 10, QLatin1Char('0'));
}

// ------------------------------------------------------------ summary

void StaffingEditor::refreshAvailability()
{
    // Counts for each day the members who can't work, and sums their days off for the summary. The
    // vector has two spare entries so that days 1..days index it directly.
    const int days = gModel.Day_Cnt;
    availableByDay_.assign(static_cast<size_t>(days + 2), 0);
    offDays_ = 0;
    try {
        個人禁止条件読込();
        // From day 99 on: the reservations only, the roster stays as it is.
        個人予約条件読込(99);
    } catch (const RosError& e) {
        // A failed read is logged and the count goes on with what the tables hold, so the window
        // still opens; the figures may then be incomplete.
        LogOut(QStringLiteral("要員設定 稼働可能人数 ") + e.text());
    }
    const qint32 all = AllShiftsMask();
    const RosterModel& m = gModel;
    for (int r = 1; r <= m.Mem_Cnt; ++r) {
        int f = 0;
        for (int d = 1; d <= days; ++d) {
            bool out = false;
            // A member is out when the day forbids every shift in the mask. With a mask of binary
            // 0110, a cell of 0111 is out and one of 0100 is not. The test all != 0 is needed
            // because an empty mask would match every cell.
            if (all != 0 && r <= m.Fuka_Table.rowUpper() && d <= m.Fuka_Table.colUpper() && (m.Fuka_Table(r, d) & all) == all)
                out = true;
            if (!out && r <= m.Reserve_Flag.rowUpper() && d <= m.Reserve_Flag.colUpper()) {
                // A reservation takes the member out as well, provided it names an existing kind
                // and that kind is a rest; a reserved working shift leaves the member available.
                const qint32 s = m.Reserve_Flag(r, d);
                if (s > 0 && ShiftPosOf(s) > 0 && IsRestShift(s)) out = true;
            }
            if (out) {
                ++f;
                ++availableByDay_[static_cast<size_t>(d)];
            }
        }
        // The larger of the two figures counts, not their sum, since the fixed days out are taken
        // as part of the planned ones: 6 days out with 9 planned gives 9, with 4 planned it gives
        // 6.
        offDays_ += qMax(static_cast<double>(f), cellNumber(m.Member_Table(r, mcol::予定休み)));
    }
}

// Works out the summary labels and the shortage colours from the grid. With 30 days and 20 members
// there are 600 person-days; 180 off leave 420, and a need of 378 gives 378 / 420 = 90.0%.
void StaffingEditor::集計表示()
{
    const int days = gModel.Day_Cnt;
    const qint64 total = static_cast<qint64>(days) * gModel.Mem_Cnt;
    lbl総人日数 = QString::number(total);
    lbl休み人数 = numberText(offDays_);
    const double workable = vb::Val(lbl総人日数) - vb::Val(lbl休み人数);
    lbl可働人数 = numberText(workable);
    qint32 required = 0;
    GridData& g = daily;
    const bool redraw = g.Redraw();
    g.setRedraw(false);
    for (int d = 1; d <= days && d < g.Cols(); ++d) {
        qint32 demand = 0;
        for (int r = reqrow::FirstShift; r < g.Rows(); ++r) {
            // Rest kinds have rows in the grid too, but people on rest are no demand for staff, so
            // their numbers enter neither the day's nor the month's total.
            if (IsRestShift(ShiftNoAt(r - 3))) continue;
            const double v = vb::Val(g.TextMatrix(r, d));
            demand = vb::CInt(demand + v);
            required = vb::CInt(required + v);
        }
        // The colour is removed first, so a day whose shortage has been corrected loses its mark.
        // Equal numbers are enough: the cell turns pink when fewer people are available than
        // needed.
        g.setBackColour(reqrow::Available, d, 0);
        if (vb::Val(g.TextMatrix(reqrow::Available, d)) < demand) g.setBackColour(reqrow::Available, d, kPink);
    }
    g.setRedraw(redraw);
    lbl要求人数 = QString::number(required);
    ratioBack = 15;
    // Without any need there is no rate to show. The division is guarded because workable can be 0
    // or less when the days off use up the person-days.
    if (required <= 0) {
        lbl要求率.clear();
    } else if (workable > 0) {
        const double ratio = required / workable;
        lbl要求率 = QString::number(ratio * 100.0, 'f', 1) + QLatin1Char('%');
        if (ratio > 1) ratioBack = 12;
    }
}

// Writes the available row again instead of calling buildDaily, which would wipe the needs that
// were entered and not yet saved.
void StaffingEditor::afterPlannedDaysOff()
{
    refreshAvailability();
    for (int d = 1; d <= gModel.Day_Cnt && d < daily.Cols(); ++d)
        daily.setTextMatrix(reqrow::Available, d, QString::number(gModel.Mem_Cnt - availableByDay_[static_cast<size_t>(d)]));
    集計表示();
}

// The first index is the shift number, the second the column as filled by 休平日要人数読込. Outside the
// table the answer is 0, and a fraction is cut off.
qint32 StaffingEditor::minStaff(int s, int c) const
{
    if (s < 0 || s > 32 || c < 0 || c > 17) return 0;
    return static_cast<qint32>(minStaff_[static_cast<size_t>(s)][static_cast<size_t>(c)]);
}

// Loads the minimum staff per kind for the quick fill and returns whether there is a figure above
// 0, which load uses to enable the button. Mode 1 separates working days and holidays, mode 2 goes
// by weekday, mode 3 by rokuyo.
bool StaffingEditor::休平日要人数読込()
{
    for (auto& row : minStaff_) row.fill(0);
    mode_ = 1;
    // Without the field, or with a stored value of 0 or less, mode 1 applies. A mode above 3 has
    // no query below, so the function returns false.
    if (FieldExists(QStringLiteral("T_休日"), QStringLiteral("指定区分")))
        mode_ = qMax(1, static_cast<int>(wholeOf(NullToSpc(GetDt(QStringLiteral("T_休日"), QStringLiteral("指定区分"))))));
    QString sql;
    switch (mode_) {
    // The order of the selected fields fixes the columns of minStaff_. Mode 1 gives 1 平日 and 2 休日,
    // mode 2 gives 1..7 for 日 to 土 and 8 for 休日, mode 3 gives 1..6 for the rokuyo and 7 for 休日.
    // Changing a query means changing cmd簡単転記_Click as well.
    case 1: sql = QStringLiteral("SELECT \"No\", \"平日人数\", \"休日人数\" FROM \"Q_休平日要人数\""); break;
    case 2:
        sql = QStringLiteral(
            "SELECT k.\"No\", k.\"勤務名\", k.\"略称\", h.\"日\", h.\"月\", h.\"火\", h.\"水\", h.\"木\", h.\"金\", h.\"土\", h.\"休日\""
            " FROM \"T_勤務種別表\" k LEFT JOIN \"T_休平日要人数\" h ON h.\"勤務種別\" = k.\"No\"");
        break;
    case 3:
        sql = QStringLiteral(
            "SELECT k.\"No\", k.\"勤務名\", k.\"略称\", h.\"先勝\", h.\"友引\", h.\"先負\", h.\"大安\", h.\"仏滅\", h.\"赤口\","
            " h.\"六曜休日\" AS \"休日\" FROM \"T_勤務種別表\" k LEFT JOIN \"T_休平日要人数\" h ON h.\"勤務種別\" = k.\"No\"");
        break;
    default: return false;
    }
    db::Recordset rs;
    try {
        rs.open(Cn(), sql);
    } catch (const RosError& e) {
        LogOut(QStringLiteral("休平日要人数読込 ") + e.text());
        ShowEditorFailure(EditorFailureText(
            kStaffingEditorName + QStringLiteral("の休日・平日別の要人数の読み込み中に"), e,
            QStringLiteral("休日・平日別の要人数は読み込まれていないため、［簡単転記］は使えません。"
                           "ほかの設定はこのまま入力して保存できます。\r\n") +
                FileFaultAdvice(e) + kStaffingEditorName + QStringLiteral("を開き直して下さい。")));
        return false;
    }
    // Field 0 is the shift number, and modes 2 and 3 also select two name fields before the
    // counts, so their counts start at field 3.
    const int first = mode_ == 1 ? 1 : 3;
    bool any = false;
    for (int i = 0; i < rs.rows(); ++i) {
        const Value no = rs.cell(i, 0);
        if (!readOk(no) || NullToSpc(no).trimmed().isEmpty()) {
            MsgBox(QStringLiteral("「T_休平日要員数」テーブルデータ不正"), btn::OkOnly, TiTle());
            continue;
        }
        const double s = vb::Val(NullToSpc(no));
        // The number is used as an index into minStaff_, so anything but a whole number from 1 to
        // 31 is skipped and logged.
        if (s < 1 || s > 31 || s != vb::Int(s)) {
            LogOut(QStringLiteral("休平日要人数読込: 番号が範囲外の勤務種別を読み飛ばしました (No=%1)").arg(NullToSpc(no)));
            continue;
        }
        auto& row = minStaff_[static_cast<size_t>(s)];
        row[0] = s;
        for (int f = first, c = 1; f < rs.fieldCount() && c < 18; ++f, ++c) {
            row[static_cast<size_t>(c)] = vb::Val(NullToSpc(rs.cell(i, f)));
            if (row[static_cast<size_t>(c)] > 0) any = true;
        }
    }
    return any;
}

// Copies column c of the minimum staff into day d for each shift number that has a position. A
// count of 0 empties the cell, so the day's earlier needs are replaced and not added to.
void StaffingEditor::fillDay(int d, int c)
{
    for (qint32 s = 1; s <= 31; ++s) {
        const int p = ShiftPosOf(s);
        if (p <= 0) continue;
        const double v = minStaff_[static_cast<size_t>(s)][static_cast<size_t>(c)];
        daily.setTextMatrix(p + 3, d, v != 0 ? numberText(v) : QString());
    }
}

// Overwrites the needs of the month with the stored minimum staff after a confirmation. Returns
// false, with the grid unchanged, when the user declines or the mode has no fill.
bool StaffingEditor::cmd簡単転記_Click()
{
    static const char* lines[] = {"", "休日・平日の最少要員数を設定します。", "曜日別の最少要員数を設定します。",
                                  "六曜日別の最少要員数を設定します。"};
    static const char* titles[] = {"", "簡単転記", "簡単転記-曜日人数", "簡単転記-六曜人数"};
    if (mode_ < 1 || mode_ > 3) return false;
    const QString text = QStringLiteral("日別要員数に、休日関連の設定から、") + kCrLf + QString::fromUtf8(lines[mode_]) + kCrLf +
                         QStringLiteral("よろしいですか？");
    if (MsgBox(text, btn::OkCancel | btn::SystemModal, QString::fromUtf8(titles[mode_])) != answer::Ok) return false;
    // Mode 1 already chooses by holiday, so the setting that lets the holiday column win is read
    // for modes 2 and 3 alone.
    bool overrideHoliday = false;
    if (mode_ != 1)
        overrideHoliday = NullToZero(GetDt(QStringLiteral("T_休日"), QStringLiteral("要員曜日指定休日指定"), true)) != 0;
    // rokuyo index (0 先勝, 1 友引, 2 先負, 3 仏滅, 4 大安, 5 赤口) -> column
    static const int rokuyoCol[6] = {1, 2, 3, 5, 4, 6};
    daily.setRedraw(false);
    for (int d = 1; d <= gModel.Day_Cnt; ++d) {
        int c = 0;
        if (mode_ == 1) {
            c = holidayFlag(d) != 0 ? 2 : 1;
        } else if (mode_ == 2) {
            // The weekday number is used as the column directly, so it has to run from 1 for 日 to
            // 7 for 土, as the query lists them.
            c = WeekdayOfDay(d);
        } else {
            const QDate date = gModel.基準開始日付.addDays(d - 1);
            const Value v = LunarCalendar(serialOf(date), 1, 1);
            bool ok = false;
            const qint64 n = v.toInt64(&ok);
            if (!ok || n < 0 || n > 5) continue;  // no rokuyo for the day: left as it is
            // Index 3 (仏滅) maps to column 5 and index 4 (大安) to column 4, because the query
            // selects 大安 before 仏滅.
            c = rokuyoCol[n];
        }
        fillDay(d, c);
        // Runs after the normal fill and replaces it. Column 8 is 休日 in the weekday query and 7 in
        // the rokuyo query.
        if (mode_ != 1 && overrideHoliday && holidayFlag(d) > 0) fillDay(d, mode_ == 2 ? 8 : 7);
    }
    daily.setRedraw(true);
    集計表示();
    edited();
    return true;
}

// ------------------------------------------------------------ combination rules

QStringList StaffingEditor::shiftChoices() const
{
    // Rest kinds are left out, since a combination rule is about people working together. An empty
    // choice at both ends lets the user clear the field.
    QStringList l{QString()};
    for (int p = 1; p <= gModel.Type_Cnt; ++p) {
        const qint32 no = static_cast<qint32>(NullToZero(gModel.Type_Table(p, tcol::No)));
        if (!IsRestShift(no)) l << NullToSpc(gModel.Type_Table(p, tcol::勤務名));
    }
    l << QString();
    return l;
}

QStringList StaffingEditor::countChoices() const
{
    QStringList l{QString()};
    for (int i = 1; i <= gModel.Mem_Cnt; ++i) l << QString::number(i);
    l << QString();
    return l;
}

QStringList StaffingEditor::groupChoices() const
{
    // "*" comes right after the empty choice, ahead of the group names.
    QStringList l{QString(), QStringLiteral("*")};
    for (int r = 1; r <= gModel.Grp_Cnt; ++r) l << NullToSpc(gModel.Group_Table(r, gModel.grpColName));
    l << QString();
    return l;
}

QStringList StaffingEditor::dayCondChoices()
{
    return {QString(), QStringLiteral("平"), QStringLiteral("休"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
            QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F"), QStringLiteral("G"), QStringLiteral("H")};
}

namespace {
// The shift field of a stored number: "" for 0, "*" for any shift, the
// kind's name, "-1" for a number that names no kind.
QString shiftFieldOf(qint32 no)
{
    if (no == shiftcode::Any) return QStringLiteral("*");
    return ShiftNameOf(no);
}
qint32 shiftNoOfField(const QString& text)
{
    // The reverse of shiftFieldOf. The save goes through it, so the number stored follows from the
    // text shown in the field.
    if (text == QStringLiteral("*")) return shiftcode::Any;
    return ShiftNoOfName(text);
}
}  // namespace

void StaffingEditor::組合せ条件読込()
{
    // load has busy set already while another caller may not, so the old value is put back at the
    // end instead of false.
    const bool wasBusy = busy;
    busy = true;
    auto sw = [](const char* key) { return vb::Val(NullToSpc(GetDt(QStringLiteral("T_基本設定"), QString::fromUtf8(key), true))) != 0; };
    dayCondUse = {sw("曜日別条件使用_禁止"), sw("曜日別条件使用_必須")};
    effortUse = {sw("努力目標使用_禁止"), sw("努力目標使用_必須")};
    for (auto& c : dayConds) c.fill(false);
    // The alternative-group column may be absent from the database. The answer is kept because the
    // INSERT in saveAll must have the same fields as the SELECT here.
    hasAltColumn_ = FieldExists(QStringLiteral("T_Work_組み合せ条件_Group"), QStringLiteral("代替Grp"));

    db::Connection& cn = Cn();
    // Rows are collected here first and shown after the reading, so if a query fails, the rules
    // read up to that point still appear along with the message.
    std::array<std::vector<qint32>, kPersonRows> ids;
    struct Rule {
        qint32 shift = 0, count = 0, group = 0, effort = 0, alt = 0;
        QString cond;
        bool present = false;
    };
    std::array<Rule, kPersonRows> personRules{};
    std::array<Rule, kGroupRows> groupRules{};
    try {
        db::Recordset rs;
        rs.open(cn, QStringLiteral("SELECT * FROM \"T_曜日別条件\""));
        for (int i = 0; i < rs.rows(); ++i) {
            const double no = vb::Val(NullToSpc(rs.cell(i, 0)));
            // The number is 1-based in the table and 0-based in dayConds. Field 0 is the number
            // itself, so weekday j comes from field j + 1.
            if (no < 1 || no > 8 || no != vb::Int(no)) continue;
            for (int j = 0; j < 7 && j + 1 < rs.fieldCount(); ++j)
                dayConds[static_cast<size_t>(no - 1)][static_cast<size_t>(j)] = vb::Val(NullToSpc(rs.cell(i, j + 1))) != 0;
        }
        rs.open(cn, QStringLiteral("SELECT \"No\", \"Id\" FROM \"T_Work_組み合せ条件_Sub\" ORDER BY \"No\""));
        for (int i = 0; i < rs.rows(); ++i) {
            const double no = vb::Val(NullToSpc(rs.cell(i, 0)));
            // Leaving the loop is possible because the query is ordered by number: after the first
            // one above 10 nothing more can belong to the ten person rows.
            if (no > 10) break;
            if (no < 1) continue;
            ids[static_cast<size_t>(no - 1)].push_back(vb::ValLong(NullToSpc(rs.cell(i, 1))));
        }
        rs.open(cn, QStringLiteral("SELECT \"No\", \"勤務\", \"人数\", \"条件No\", \"努力\" FROM \"T_Work_組み合せ条件\" ORDER BY \"No\""));
        for (int i = 0; i < rs.rows(); ++i) {
            const double no = vb::Val(NullToSpc(rs.cell(i, 0)));
            if (no > 10) break;
            if (no < 1) continue;
            Rule& r = personRules[static_cast<size_t>(no - 1)];
            r.shift = vb::ValLong(NullToSpc(rs.cell(i, 1)));
            r.count = vb::ValLong(NullToSpc(rs.cell(i, 2)));
            r.cond = NullToSpc(rs.cell(i, 3));
            r.effort = NullToZero(rs.cell(i, 4));
            r.present = true;
        }
        rs.open(cn, hasAltColumn_ ? QStringLiteral("SELECT \"No\", \"勤務\", \"人数\", \"グループ\", \"条件No\", \"努力\", \"代替Grp\""
                                                   " FROM \"T_Work_組み合せ条件_Group\" ORDER BY \"No\"")
                                  : QStringLiteral("SELECT \"No\", \"勤務\", \"人数\", \"グループ\", \"条件No\", \"努力\""
                                                   " FROM \"T_Work_組み合せ条件_Group\" ORDER BY \"No\""));
        for (int i = 0; i < rs.rows(); ++i) {
            const double no = vb::Val(NullToSpc(rs.cell(i, 0)));
            // Here an unusable number skips its row with a log entry and the loop goes on; the
            // number is about to index groupRules.
            if (no < 1 || no > kGroupRows || no != vb::Int(no)) {
                LogOut(QStringLiteral("組合せ条件読込: 番号が範囲外のグループ条件を読み飛ばしました (No=%1)").arg(NullToSpc(rs.cell(i, 0))));
                continue;
            }
            Rule& r = groupRules[static_cast<size_t>(no - 1)];
            r.shift = vb::ValLong(NullToSpc(rs.cell(i, 1)));
            r.count = vb::ValLong(NullToSpc(rs.cell(i, 2)));
            r.group = vb::ValLong(NullToSpc(rs.cell(i, 3)));
            r.cond = NullToSpc(rs.cell(i, 4));
            r.effort = NullToZero(rs.cell(i, 5));
            if (hasAltColumn_) r.alt = NullToZero(rs.cell(i, 6));
            r.present = true;
        }
    } catch (const RosError& e) {
        LogOut(QStringLiteral("組合せ条件読込 ") + e.text());
        ShowEditorFailure(EditorLoadFailureText(kStaffingEditorName, QStringLiteral("組合せ条件"), e));
    }
    for (int r = 0; r < kPersonRows; ++r) {
        const Rule& rule = personRules[static_cast<size_t>(r)];
        showPersonRow(r, ids[static_cast<size_t>(r)], rule.shift, rule.count, rule.cond, rule.effort);
    }
    for (int r = 0; r < kGroupRows; ++r) {
        const Rule& rule = groupRules[static_cast<size_t>(r)];
        GroupRuleRow& g = group[static_cast<size_t>(r)];
        g.altNo = rule.alt;
        const QString name = shiftFieldOf(rule.shift);
        if (!name.isEmpty()) {
            g.shift = name;
            g.shiftNo = rule.shift;
            グループ勤務欄ヒント設定(r);
        }
        // A group rule without a shift counts as empty: its group, count, day condition and
        // best-effort mark aren't shown even if the table holds them.
        if (g.shift.isEmpty()) continue;
        g.group = GroupNameOf(rule.group);
        g.alt = rule.alt > 0 ? GroupNameOf(rule.alt) : QString();
        if (rule.count > 0) g.count = QString::number(rule.count);
        g.dayCond = rule.cond;
        グループ欄ヒント設定(r);
        g.effort = rule.effort != 0;
    }
    busy = wasBusy;
}

void StaffingEditor::showPersonRow(int r, const std::vector<qint32>& ids, qint32 shift, qint32 count, const QString& cond,
                                   qint32 effort)
{
    // MemberIndexOfId gives a 1-based position, used directly as an index, so this works just
    // while the list is in the member order load built. The Id of a member who no longer exists is
    // ignored.
    PersonRow& p = person[static_cast<size_t>(r)];
    for (qint32 id : ids) {
        const int idx = MemberIndexOfId(id);
        if (idx >= 1 && idx <= static_cast<int>(p.members.size())) p.members[static_cast<size_t>(idx - 1)].ticked = true;
    }
    const QString name = shiftFieldOf(shift);
    if (!name.isEmpty()) {
        p.shift = name;
        p.shiftNo = shift;
        勤務欄ヒント設定(r);
    }
    if (count > 0) p.count = QString::number(count);
    p.dayCond = cond;
    p.effort = effort != 0;
    // Counted after the ticks are set. A loaded row without ticks shows an empty label, while
    // tickMember shows "0" once the user removes the last one.
    const int n = チェック人数表示(r);
    p.tickedLabel = n > 0 ? QString::number(n) : QString();
}

int StaffingEditor::チェック人数表示(int row)
{
    int n = 0;
    for (const MemberEntry& m : person[static_cast<size_t>(row)].members)
        if (m.ticked) ++n;
    return n;
}

namespace {
// Gives a tip such as "2 (日) 日勤": the number, the abbreviation in brackets and the field's text.
// An empty field has no tip.
QString shiftTip(const QString& text)
{
    if (text.isEmpty()) return QString();
    const qint32 no = shiftNoOfField(text);
    return QString::number(no) + QStringLiteral(" (") + ShiftAbbr(no) + QStringLiteral(") ") + text;
}
}  // namespace

void StaffingEditor::勤務欄ヒント設定(int row) { person[static_cast<size_t>(row)].shiftTip = shiftTip(person[static_cast<size_t>(row)].shift); }
void StaffingEditor::グループ勤務欄ヒント設定(int row) { group[static_cast<size_t>(row)].shiftTip = shiftTip(group[static_cast<size_t>(row)].shift); }
void StaffingEditor::グループ欄ヒント設定(int row)
{
    GroupRuleRow& g = group[static_cast<size_t>(row)];
    g.groupTip = g.group.isEmpty() ? QString() : QString::number(GroupNoOfName(g.group)) + QLatin1Char(' ') + g.group;
}

// Keeps the name, its number and the tip in step, so a change of shift should come through here.
// The setters below mark the window as edited in the same way unless it is busy.
void StaffingEditor::setPersonShift(int row, const QString& name)
{
    PersonRow& p = person[static_cast<size_t>(row)];
    p.shift = name;
    p.shiftNo = shiftNoOfField(name);
    勤務欄ヒント設定(row);
    if (!busy) edited();
}

void StaffingEditor::setPersonCount(int row, const QString& text)
{
    person[static_cast<size_t>(row)].count = text;
    if (!busy) edited();
}

void StaffingEditor::setPersonDayCond(int row, const QString& text)
{
    person[static_cast<size_t>(row)].dayCond = text;
    if (!busy) edited();
}

void StaffingEditor::setPersonEffort(int row, bool on)
{
    person[static_cast<size_t>(row)].effort = on;
    if (!busy) edited();
}

void StaffingEditor::tickMember(int row, int entry, bool on)
{
    // entry is the place in the list as currently sorted, not a member number. An index outside
    // the list is ignored without marking an edit.
    PersonRow& p = person[static_cast<size_t>(row)];
    if (entry < 0 || entry >= static_cast<int>(p.members.size())) return;
    p.members[static_cast<size_t>(entry)].ticked = on;
    const int n = チェック人数表示(row);
    p.tickedLabel = QString::number(n);
    if (!busy) edited();
}

void StaffingEditor::setGroupField(int row, int field, const QString& text)
{
    // field selects the column: 0 day condition, 1 shift, 2 group, 3 count, 4 alternative group.
    // Shift and group also renew their tips; an unknown field returns before the window is marked
    // as edited.
    GroupRuleRow& g = group[static_cast<size_t>(row)];
    switch (field) {
    case 0: g.dayCond = text; break;
    case 1:
        g.shift = text;
        g.shiftNo = shiftNoOfField(text);
        グループ勤務欄ヒント設定(row);
        break;
    case 2:
        g.group = text;
        グループ欄ヒント設定(row);
        break;
    case 3: g.count = text; break;
    case 4:
        g.alt = text;
        // 0 stands for no alternative group, so an empty field doesn't go through the name lookup.
        g.altNo = text.isEmpty() ? 0 : GroupNoOfName(text);
        break;
    default: return;
    }
    if (!busy) edited();
}

void StaffingEditor::setGroupEffort(int row, bool on)
{
    group[static_cast<size_t>(row)].effort = on;
    if (!busy) edited();
}

void StaffingEditor::setDayCond(int cond, int weekday, bool on)
{
    if (cond < 0 || cond >= kDayConds || weekday < 0 || weekday > 6) return;
    dayConds[static_cast<size_t>(cond)][static_cast<size_t>(weekday)] = on;
    if (!busy) edited();
}

void StaffingEditor::setDayCondUse(int kind, bool on)
{
    // kind must be 0 (禁止) or 1 (必須); it indexes the pair directly, as in setEffortUse.
    dayCondUse[static_cast<size_t>(kind)] = on;
    if (!busy) edited();
}

void StaffingEditor::setEffortUse(int kind, bool on)
{
    effortUse[static_cast<size_t>(kind)] = on;
    if (!busy) edited();
}

void StaffingEditor::メンバー一覧並替(int row, int column)
{
    // A second sort by the same column reverses the direction, and another column starts
    // ascending. The last column is remembered once for the whole editor, so sorting a different
    // person row by that column reverses it too.
    const int key = column - 1;  // 0 tick, 1 Id, 2 氏名
    bool desc = false;
    if (key == lastSortCol_) desc = !lastSortDesc_;
    // The keys are compared as text: Id 10 comes before Id 9, and unticked entries (empty text)
    // come before ticked ones in ascending order.
    auto text = [key](const MemberEntry& m) {
        switch (key) {
        case 0: return m.ticked ? QStringLiteral("1") : QString();
        case 1: return QString::number(m.id);
        default: return m.name;
        }
    };
    auto& list = person[static_cast<size_t>(row)].members;
    // A stable sort keeps entries with equal keys in their previous order, so sorting by name and
    // then by tick leaves the names in order within both parts. The saved result doesn't depend on
    // the order, since Ids are stored.
    std::stable_sort(list.begin(), list.end(), [&](const MemberEntry& a, const MemberEntry& b) {
        const int c = QString::compare(text(a), text(b));
        return desc ? c > 0 : c < 0;
    });
    lastSortCol_ = key;
    lastSortDesc_ = desc;
}

void StaffingEditor::個人条件クリア(int row)
{
    // The members stay in the list and just lose their ticks. Neither this nor グループ条件クリア marks an
    // edit; the calling clear command does so once.
    PersonRow& p = person[static_cast<size_t>(row)];
    p.dayCond.clear();
    p.shift.clear();
    p.shiftNo = 0;
    p.count.clear();
    p.tickedLabel.clear();
    for (MemberEntry& m : p.members) m.ticked = false;
    p.effort = false;
}

void StaffingEditor::グループ条件クリア(int row)
{
    GroupRuleRow& g = group[static_cast<size_t>(row)];
    g.dayCond.clear();
    g.shift.clear();
    g.shiftNo = 0;
    g.group.clear();
    g.count.clear();
    g.effort = false;
}

bool StaffingEditor::askClear(const QString& text)
{
    return MsgBox(text + kCrLf + QStringLiteral("よろしいですか？"), btn::OkCancel | btn::SystemModal, QStringLiteral("クリア確認")) ==
           answer::Ok;
}

bool StaffingEditor::clearPersonAll(int kind)
{
    if (!askClear(QStringLiteral("全ての個人") + (kind == 0 ? QStringLiteral("禁止") : QStringLiteral("必須")) +
                  QStringLiteral("条件（勤務、メンバー、人数）をクリアします。")))
        return false;
    // Person rows of one kind are contiguous, 0..4 for 禁止 and 5..9 for 必須, so a plain range is
    // enough here, unlike the group rows.
    for (int r = 5 * kind; r < 5 * kind + 5; ++r) 個人条件クリア(r);
    edited();
    return true;
}

bool StaffingEditor::clearPersonRow(int row)
{
    if (!askClear(QStringLiteral("ここの値（勤務、メンバー、人数）をクリアします。"))) return false;
    個人条件クリア(row);
    edited();
    return true;
}

bool StaffingEditor::clearGroupAll(int kind)
{
    if (!askClear(QStringLiteral("全てのグループ") + (kind == 0 ? QStringLiteral("禁止") : QStringLiteral("必須")) +
                  QStringLiteral("条件（勤務、グループ名、人数）をクリアします。")))
        return false;
    for (int r : GroupDisplayOrder(kind)) グループ条件クリア(r);
    edited();
    return true;
}

void StaffingEditor::グループ条件行強調(int row)
{
    // Each kind has its own highlighted row, with -1 for none. Returning early for the same row
    // matters: otherwise the second step would remove the colour the first had just set.
    const int k = GroupKind(row);
    int& h = highlighted[static_cast<size_t>(k)];
    if (h == row) return;
    group[static_cast<size_t>(row)].back = kRowHighlight;
    if (h >= 0) group[static_cast<size_t>(h)].back = 0;
    h = row;
}

void StaffingEditor::条件行入替(int a, int b)
{
    // The whole condition travels: fields, best-effort box, tool tips and
    // the alternative group, and with them the highlight.
    std::swap(group[static_cast<size_t>(a)], group[static_cast<size_t>(b)]);
    edited();
}

int StaffingEditor::moveGroupRow(int kind, int direction)
{
    // Returns the row the condition moved to, or -1 when there is no highlight or no neighbour in
    // that direction. With kind 0 and row 4 highlighted, moving down swaps rows 4 and 10 and
    // returns 10.
    const int h = highlighted[static_cast<size_t>(kind)];
    const int target = AdjacentRow(GroupDisplayOrder(kind), h, direction);
    if (target < 0) return -1;
    条件行入替(h, target);
    // The highlight went with the moved row's colour; the target is now it.
    group[static_cast<size_t>(h)].back = 0;
    group[static_cast<size_t>(target)].back = kRowHighlight;
    highlighted[static_cast<size_t>(kind)] = target;
    return target;
}

// Returns true when a fault was found, the opposite of checkDaily and checkAll. It stops at the
// first one, shows the message, switches to the tab of that kind and leaves the place in
// faultField for the window.
bool StaffingEditor::組合せ条件入力チェック()
{
    faultField = FaultField{};
    auto fail = [this](bool isPerson, int row, int kind, const QString& field) {
        const QString who = isPerson ? QStringLiteral("メンバー") : QStringLiteral("グループ");
        const QString what = kind == 0 ? QStringLiteral("「禁止」") : QStringLiteral("「必須」");
        MsgBox(who + QStringLiteral("組み合わせ") + what + QStringLiteral("条件(人以上・・・) ") + kCrLf + QStringLiteral("必要人数"),
               btn::OkOnly, QStringLiteral("人数入力不正"));
        selectTab(kind + 1);
        faultField = FaultField{isPerson, row, field};
        return true;
    };
    for (int r = 0; r < kPersonRows; ++r) {
        const PersonRow& p = person[static_cast<size_t>(r)];
        // A row without a shift isn't a rule and passes whatever else it holds.
        if (p.shift.isEmpty()) continue;
        // A person rule needs a count no larger than the number of ticked members: with 2 ticked,
        // a count of 3 could never be reached and is refused.
        if (p.count.isEmpty() || vb::Val(p.count) > vb::Val(QString::number(チェック人数表示(r))))
            return fail(true, r, PersonKind(r), QStringLiteral("count"));
    }
    for (int r = 0; r < kGroupRows; ++r) {
        const GroupRuleRow& g = group[static_cast<size_t>(r)];
        if (g.shift.isEmpty()) continue;
        if (g.count.isEmpty()) return fail(false, r, GroupKind(r), QStringLiteral("count"));
        if (g.group.isEmpty()) return fail(false, r, GroupKind(r), QStringLiteral("group"));
    }
    return false;
}

// ------------------------------------------------------------ tab 5

void StaffingEditor::個別条件タブ初期化()
{
    // Gives the minimum-count grid its headings and first row, and builds the three flex grids
    // empty before their stored texts are read. Called by selectTab on the first visit of the tab.
    GridData& m = minCount;
    m.setRedraw(false);
    m.setCols(4);
    m.setRows(2);
    m.setFixedRows(1);
    m.setFixedCols(1);
    m.setTextMatrix(0, 1, QStringLiteral("勤務略称"));
    m.setTextMatrix(0, 2, QStringLiteral("Grp番号"));
    m.setTextMatrix(0, 3, QStringLiteral("下限回数"));
    m.setColWidth(0, 300);
    m.setTextMatrix(1, 0, QStringLiteral("1"));
    m.setRedraw(true);
    static const char* letters[3] = {"条件 Ａ", "条件 Ｂ", "条件 Ｃ"};
    // The label texts are more than decoration: FlexGridText takes a row with an empty label as
    // unused, which is why rows 5 and 6 have none.
    static const char* labels[8] = {nullptr, "必要合計人数", "勤務No 1", "勤務No 2", "勤務No 3", "", "", "適用GrpNo"};
    const int days = gModel.Day_Cnt;
    for (int i = 0; i < 3; ++i) {
        GridData& g = flexGrid(i);
        g.setRedraw(false);
        g.setRows(8);
        g.setCols(days + 1);
        g.setFixedRows(1);
        g.setFixedCols(1);
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c <= days; ++c) g.setTextMatrix(r, c, QString());
        g.setColWidth(0, 1350);
        g.setColAlignment(0, GridData::RightBottom);
        g.setTextMatrix(0, 0, QString::fromUtf8(letters[i]));
        g.setAlignment(0, 0, GridData::CenterBottom);
        for (int r = 1; r < 8; ++r) {
            g.setTextMatrix(r, 0, QString::fromUtf8(labels[r]));
            g.setBackColour(r, 0, kFlexBack[i]);
        }
        g.setBackColour(0, 0, kFlexBack[i]);
        g.setBackColour(1, 0, kLightGrey);
        g.setBackColour(7, 0, kLightGrey);
        // Rows 5 and 6 have no label, so they are hidden by a height of 0; the group stays on row
        // 7, where the input and the check expect it.
        g.setRowHeight(5, 0);
        g.setRowHeight(6, 0);
        for (int d = 1; d <= days; ++d) {
            g.setColWidth(d, 440);
            const QDate date = gModel.基準開始日付.addDays(d - 1);
            g.setTextMatrix(0, d, QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0')) + jdate::format(date, QStringLiteral("aaa")));
            g.setBackColour(0, d, kFlexBack[i]);
            if (holidayFlag(d) != 0) g.setForeColour(0, d, 255);
            g.setBackColour(1, d, kLightGrey);
            g.setBackColour(7, d, kLightGrey);
        }
        g.setRow(1);
        g.setCol(1);
        g.setRedraw(true);
        flexTag_[static_cast<size_t>(i)].clear();
    }
    // Has to follow the loop, as the reading fills in just the cells its text names and relies on
    // the rest being empty.
    フレックス要員読込();
    flexSelected = 0;
    flexCurrent = 0;
}

void StaffingEditor::フレックス要員読込()
{
    flexPri = NullToZero(GetDt(kBasic, QStringLiteral("個人条件_フレックス要員_優先"))) != 0;
    for (int i = 0; i < 3; ++i)
        FlexGridFromText(flexGrid(i), NullToSpc(GetDt(kBasic, QStringLiteral("個人条件_フレックス要員_%1").arg(i))));
}

// Forgets the cell last typed into, so the next digit replaces the text of the newly selected cell
// instead of being added to it.
void StaffingEditor::flexSelChange(int i) { flexTag_[static_cast<size_t>(i)].clear(); }

bool StaffingEditor::flexKeyDown(int i, int key, bool ctrl)
{
    GridData& g = flexGrid(i);
    // The grid that got the key becomes the current one, and the dialog, paste and cut methods
    // work on flexCurrent.
    flexCurrent = i;
    const QString here = QStringLiteral("%1,%2").arg(g.Row()).arg(g.Col());
    bool taken = true;
    const int digit = digitOf(key);
    if (ctrl) {
        taken = false;  // the window runs its menu commands
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter goes down to row 7, then to row 1 of the next day, and from the last day back to
        // the first.
        if (g.Row() < 7) {
            g.setRow(g.Row() + 1);
        } else {
            g.setRow(1);
            g.setCol(g.Col() < g.Cols() - 1 ? g.Col() + 1 : 1);
        }
    } else if (key == Qt::Key_Delete) {
        g.setText(QString());
        edited();
    } else if (key == Qt::Key_Backspace) {
        const QString t = g.Text();
        if (!t.isEmpty()) g.setText(t.left(t.size() - 1));
        edited();
    } else if (digit >= 0) {
        const QString ch = QString::number(digit);
        // The tag holds "row,column" after the last key. While it names the current cell digits
        // are appended, otherwise the digit starts a new number.
        g.setText(flexTag_[static_cast<size_t>(i)] == here ? g.Text() + ch : ch);
        edited();
    } else {
        taken = false;
    }
    flexTag_[static_cast<size_t>(i)] = QStringLiteral("%1,%2").arg(g.Row()).arg(g.Col());
    return taken;
}

void StaffingEditor::フレックス要員入力()
{
    // The row decides the input: row 1 a head count from a list, row 7 the group picker, the rows
    // between a list of shift numbers. Nothing happens on the heading row or the label column.
    GridData& g = flexGrid(flexCurrent);
    if (g.Row() < 1 || g.Col() < 1) return;
    gDialog.InputFields.clear();
    if (g.Row() == 1) {
        // The list ends with an empty choice that empties the cell.
        QStringList l{QString()};
        for (int i = 1; i <= gModel.Mem_Cnt; ++i) l << QString::number(i);
        l << QString();
        gDialog.InputFields = l;
        gDialog.InputValue = Value(g.Text());
        // Without a target the dialog has no grid to write to; its answer is copied from
        // DialogParam below, together with the edit mark.
        gDialog.InputTarget = nullptr;
        gDialog.DialogOk = false;
        if (OpenListDialog(QStringLiteral("人数入力"))) {
            g.setText(gDialog.DialogParam);
            edited();
        }
    } else if (g.Row() == 7) {
        const Value v = PickGroup(Value(g.Text()));
        const QString t = NullToSpc(v);
        // An empty answer leaves the cell as it was, so a group number is removed with Delete and
        // not through the picker.
        if (!t.isEmpty()) {
            g.setText(numberText(vb::Val(t)));
            edited();
        }
    } else {
        gDialog.DialogParam = QString::number(vb::Val(g.Text()));
        QStringList lines;
        static const QString marks = QStringLiteral("休半 ");
        for (int p = 1; p <= gModel.Type_Cnt; ++p) {
            const double kind = cellNumber(gModel.Type_Table(p, tcol::区分));
            // Turns the kind's 区分 into a position in the marks: 0 gives 休, 0.5 gives 半 and 1 gives
            // a blank. The bounds keep other values within the three characters.
            const int at = qBound(0, static_cast<int>(kind * 2), 2);
            lines << PadRightB(NullToSpc(gModel.Type_Table(p, tcol::No)), 3) + QLatin1Char('\t') + NullToSpc(gModel.Type_Table(p, tcol::略称)) +
                         QLatin1Char('\t') + NullToSpc(gModel.Type_Table(p, tcol::勤務名)) + QLatin1Char('\t') + marks.at(at);
        }
        if (PickListLine(QStringLiteral("勤務番号リスト"), lines)) {
            g.setText(gDialog.DialogParam);
            edited();
        }
    }
}

void StaffingEditor::flexPaste(const QString& text)
{
    // Pasted text isn't checked at this point; フレックス要員検査 examines the cells before the save.
    FlexPasteText(flexGrid(flexCurrent), text, QString(), 999);
    edited();
}

void StaffingEditor::flexCut()
{
    flexGrid(flexCurrent).setText(QString());
    edited();
}

// Builds the three texts for the save and returns 0, or returns -1 at the first grid holding a
// cell that can't be stored. After a refusal the texts are incomplete and mustn't be written.
int StaffingEditor::フレックス要員検査(std::array<QString, 3>& texts)
{
    for (int i = 0; i < 3; ++i) {
        bool refused = false;
        texts[static_cast<size_t>(i)] = FlexGridText(flexGrid(i), &refused);
        if (refused) {
            selectTab(5);
            flexSelected = i;
            // Tells the window where to put the cursor. The second value is the grid on tab 5
            // (0..2 flex, 3 minimum counts), and -1 means no particular cell.
            focus = Focus{5, i, -1, -1};
            MsgBox(QStringList{QStringLiteral("フレックス要員のデータに保存出来ないデータがあります。"), QStringLiteral("可能性のあるデータは下記"),
                               QString(), QStringLiteral("　該当の勤務番号／グループ番号が存在しない"),
                               QStringLiteral("　休み区分の勤務番号を指定")}
                       .join(kCrLf),
                   btn::OkOnly, TiTle());
            return -1;
        }
    }
    return 0;
}

void StaffingEditor::勤務回数下限読込()
{
    // Rule i goes to row i + 1, and one empty row is added at the end for a new entry. Two stored
    // rules give rows 1 and 2 and an empty row 3; with none, row 1 stays empty with one more row
    // below.
    const auto rules = ParseMinCountText(NullToSpc(GetDt(kBasic, QStringLiteral("個人条件_勤務回数下限"))));
    GridData& g = minCount;
    g.setRedraw(false);
    for (size_t i = 0; i < rules.size(); ++i) {
        const int r = static_cast<int>(i) + 1;
        g.setRows(r + 1);
        g.setTextMatrix(r, 0, QString::number(r));
        for (int c = 0; c < 3; ++c) g.setTextMatrix(r, c + 1, rules[i][static_cast<size_t>(c)]);
    }
    g.setRows(g.Rows() + 1);
    g.setRedraw(true);
}

void StaffingEditor::minCountClick(int row)
{
    // A click on the last row turns it into a numbered entry and adds a fresh row below. This
    // happens just when the row above is complete in its three cells, so unfinished rows can't
    // pile up; row 1 has no row above to test.
    GridData& g = minCount;
    if (row != g.Rows() - 1) return;
    bool complete = true;
    if (row > 1)
        for (int c = 1; c <= 3; ++c)
            if (g.TextMatrix(row - 1, c).isEmpty()) complete = false;
    if (!complete) return;
    g.setRows(g.Rows() + 1);
    g.setTextMatrix(row, 0, QString::number(row));
}

bool StaffingEditor::勤務回数下限入力(int col)
{
    GridData& g = minCount;
    if (g.Row() < 1) return false;
    // The column is made current first, because the dialogs below take their starting value from
    // the current cell. Returns whether a value was accepted, and marks the edit just in that
    // case.
    g.setCol(col);
    gDialog.DialogOk = false;
    gDialog.InputTarget = &g;
    bool ok = false;
    if (col == 1) {
        QStringList l{QString()};
        for (int p = 1; p <= gModel.Type_Cnt; ++p) l << NullToSpc(gModel.Type_Table(p, tcol::略称));
        gDialog.InputFields = l;
        gDialog.InputValue = Value(g.Text());
        // For the abbreviation the dialog gets the grid as its target and nothing is copied here,
        // unlike the group and the count, which this method writes itself.
        OpenAbbrDialog();
        ok = gDialog.DialogOk;
    } else if (col == 2) {
        // A minimum may name 「*」: every active member.
        const QString t = NullToSpc(PickGroup(Value(g.Text()), QString(), true));
        if (!t.isEmpty()) {
            g.setText(numberText(vb::Val(t)));
            ok = true;
        }
    } else if (col == 3) {
        QStringList l{QString(), QString()};
        for (int i = 1; i <= 31; ++i) l << QString::number(i);
        gDialog.InputFields = l;
        gDialog.InputTarget = nullptr;
        gDialog.InputValue = Value(g.Text());
        if (OpenListDialog()) {
            g.setText(gDialog.DialogParam);
            ok = true;
        }
    }
    gDialog.InputTarget = nullptr;
    if (ok) edited();
    return ok;
}

bool StaffingEditor::minCountKeyDown(int key, bool ctrl)
{
    // Delete is the one key handled; digits aren't typed into this grid, and returning false
    // leaves the key to the caller.
    if (ctrl || key != Qt::Key_Delete) return false;
    minCount.setText(QString());
    minCount.setCellBackColor(0);
    edited();  // a deletion is stored by 保存 like any other edit
    return true;
}

void StaffingEditor::minCountPaste(const QString& text)
{
    FlexPasteText(minCount, text, QString(), 999);
    edited();
}

void StaffingEditor::minCountCut()
{
    minCount.setText(QString());
    edited();
}

// Checks the rows and builds the stored text, one line per rule with a TAB after each field, as
// ParseMinCountText reads it. Returns 0, or -1 at the first fault, when text holds just the rows
// before it and mustn't be stored.
int StaffingEditor::勤務回数下限検査(QString& text)
{
    text.clear();
    GridData& g = minCount;
    auto refuse = [&](int r, int c, const QString& message) {
        // After the message the faulty cell is selected, scrolled into view and recorded in focus,
        // so the window can lead the user to it.
        MsgBox(message, btn::OkOnly, TiTle());
        selectTab(5);
        g.setRow(r);
        g.setCol(c);
        g.setTopRow(r);
        focus = Focus{5, 3, r, c};
        return -1;
    };
    for (int r = 1; r < g.Rows(); ++r) {
        const QString a = g.TextMatrix(r, 1), grp = g.TextMatrix(r, 2), n = g.TextMatrix(r, 3);
        // Skipped rows leave no line in the text, so the rules below move up by one the next time
        // the window is opened.
        if (a.isEmpty() && grp.isEmpty() && n.isEmpty()) continue;  // an empty row: skipped
        const QString row = QString::number(r) + QStringLiteral(" 行目");
        // The empty cell is made current; its row is named on a line of its own.
        for (int c = 1; c <= 3; ++c)
            if (g.TextMatrix(r, c).isEmpty())
                return refuse(r, c, QStringLiteral("「勤務回数下限設定」に、未入力データがあります！") + kCrLf + row);
        const QString wrong = QStringLiteral("「勤務回数下限設定」の ") + row + QStringLiteral("に、保存出来ないデータがあります！") + kCrLf;
        const qint32 s = LookupShiftNoByAbbr(a);
        // The abbreviation must still belong to a kind in the table, as the kind may have been
        // renamed or removed since the rule was entered.
        if (s <= 0 || ShiftPosOf(s) <= 0) return refuse(r, 1, wrong + QStringLiteral("　該当の勤務略称が存在しない"));
        // The group as the run reads it: 「*」 or 999 (every active member),
        // 0 (no group) or the number of a group; text is no group.
        qint32 gno = 0;
        if (!ReadMinimumGroup(grp, gno) || (grp.trimmed() != QLatin1String("*") && !wholeText(grp)))
            return refuse(r, 2, wrong + QStringLiteral("　グループ番号は番号か「*」（全員）で入力して下さい（「") + QuotedValue(grp) + QStringLiteral("」）"));
        const bool known = gno == 0 || gno == kEveryGroup || (gno > 0 && GroupNameOf(gno) != QStringLiteral("Err"));
        if (!known) return refuse(r, 2, wrong + QStringLiteral("　該当のグループ番号が存在しない"));
        int min = 0;
        // Two readings are combined: ReadMinimumCount supplies the number, and wholeText refuses a
        // field that isn't a whole number, so "2.5" fails even if a number could be read from it.
        if (!ReadMinimumCount(n, min) || !wholeText(n) || min < 1 || min > 31)
            return refuse(r, 3, wrong + QStringLiteral("　下限回数は 1～31"));
        text += a + QLatin1Char('\t') + grp + QLatin1Char('\t') + n + QLatin1Char('\t') + kCrLf;
    }
    return 0;
}

// Builds a notice about complete-looking rules that name group 0. Such rules are permitted and
// saved, so this is shown after the save and doesn't stop it. The text is empty when there is
// nothing to report.
QString StaffingEditor::minCountNoGroupNote() const
{
    // Before the first visit of tab 5 the grid hasn't been loaded, so it says nothing about the
    // stored rules.
    if (!tabInitialised(4)) return QString();
    const GridData& g = minCount;
    QStringList rows;
    for (int r = 1; r < g.Rows(); ++r)
    {
        qint32 gno = -1;
        if (!g.TextMatrix(r, 1).isEmpty() && ReadMinimumGroup(g.TextMatrix(r, 2), gno) && gno == 0) rows << QString::number(r);
    }
    if (rows.isEmpty()) return QString();
    return QStringLiteral("「勤務回数下限設定」の ") + rows.join(QStringLiteral("・")) +
           QStringLiteral(" 行目はグループ 0（グループなし）を指定しています。") + kCrLf +
           QStringLiteral("グループ 0 に属する要員はいないため、この下限はだれにも適用されません。") + kCrLf + kCrLf +
           QStringLiteral("全員に適用するには、グループに「*」（999）を指定してください。");
}

// ------------------------------------------------------------ save

bool StaffingEditor::checkDaily()
{
    // Goes through the needs day by day and stops at the first cell ReadNeedText refuses, making
    // it current. Empty cells pass and mean no need.
    for (int c = 1; c < daily.Cols(); ++c)
        for (int r = reqrow::FirstShift; r < daily.Rows(); ++r) {
            const QString t = daily.TextMatrix(r, c);
            if (ReadNeedText(t)) continue;
            daily.setRow(r);
            daily.setCol(c);
            focus = Focus{0, 4, r, c};
            MsgBox(dailyCellName(r, c) + QStringLiteral("の要員数「") + QuotedValue(t) + QStringLiteral("」は保存できません。") + kCrLf +
                       QStringLiteral("数（32767 まで）に直すか消してから、もう一度保存して下さい。") + kCrLf + kCrLf +
                       QStringLiteral("何も保存していません。"),
                   btn::OkOnly | btn::Exclamation, QStringLiteral("入力エラー"));
            return false;
        }
    return true;
}

bool StaffingEditor::checkAll()
{
    // The order decides which fault the user sees first. 組合せ条件入力チェック reports a fault with true,
    // hence the reversed test. Tab 5 is checked just after a visit, since its grids are empty
    // until then.
    if (!checkDaily()) return false;
    if (組合せ条件入力チェック()) return false;
    if (tabInitialised(4)) {
        QString minText;
        if (勤務回数下限検査(minText) != 0) return false;
        std::array<QString, 3> flexTexts;
        if (フレックス要員検査(flexTexts) != 0) return false;
    }
    return true;
}

bool StaffingEditor::saveAll()
{
    QString minText;
    std::array<QString, 3> flexTexts;
    const bool tab5 = tabInitialised(4);
    // The checks run again here because they also produce the texts to be stored; those built by
    // checkAll are thrown away.
    if (tab5 && (勤務回数下限検査(minText) != 0 || フレックス要員検査(flexTexts) != 0)) return false;
    // The script tab may put a question to the user, so it is asked before the transaction starts
    // and no dialog keeps the database waiting.
    if (tabInitialised(3) && scriptSaveCheck && !scriptSaveCheck()) return false;
    try {
        db::Connection& cn = OpenedCn();
        // The writes below belong to this transaction. If one of them throws, commit isn't reached
        // and the stored state stays as it was before the save.
        db::Transaction tx(cn);
        PutDt(kBasic, QStringLiteral("確保条件緩和"), Value(relax ? 1 : 0));
        // the daily requirement
        cn.execute(QStringLiteral("DELETE FROM \"T_Work_要員\""));
        // The table is rewritten in full from the grid, with the shift number looked up from the
        // row. Cells that come to 0 get no record, so an empty cell and a 0 load alike as empty.
        for (int r = reqrow::FirstShift; r < daily.Rows(); ++r) {
            const qint32 no = ShiftNoAt(r - 3);
            for (int c = 1; c < daily.Cols(); ++c) {
                const qint32 v = wholeOf(daily.TextMatrix(r, c));
                if (v == 0) continue;
                cn.execute(QStringLiteral("INSERT INTO \"T_Work_要員\" (\"No\", \"日\", \"人数\") VALUES (?1, ?2, ?3)"),
                           {Value(no), Value(c), Value(v)});
            }
        }
        AddUpdateHistory(QStringLiteral("FROM T_Work_要員"));
        // the switches
        PutDt(kBasic, QStringLiteral("曜日別条件使用_禁止"), Value(dayCondUse[0] ? 1 : 0));
        PutDt(kBasic, QStringLiteral("曜日別条件使用_必須"), Value(dayCondUse[1] ? 1 : 0));
        PutDt(kBasic, QStringLiteral("努力目標使用_禁止"), Value(effortUse[0] ? 1 : 0));
        PutDt(kBasic, QStringLiteral("努力目標使用_必須"), Value(effortUse[1] ? 1 : 0));
        // the day conditions, weekday columns by position
        const auto cols = cn.columns(QStringLiteral("T_曜日別条件"));
        // The weekday columns are addressed by position: column 0 is the number and 1..7 are the
        // weekdays. A table with fewer than 8 columns is left alone, as the statement would have
        // no column for some parameter.
        if (cols.size() >= 8) {
            QString set;
            for (int j = 1; j <= 7; ++j)
                set += (j > 1 ? QStringLiteral(", ") : QString()) + QLatin1Char('"') + cols[static_cast<size_t>(j)].name +
                       QStringLiteral("\" = ?") + QString::number(j);
            const QString sql = QStringLiteral("UPDATE \"T_曜日別条件\" SET ") + set + QStringLiteral(" WHERE \"") + cols[0].name +
                                QStringLiteral("\" = ?8");
            // The statement updates existing rows and adds none, so the table must already hold
            // the numbers. A set weekday is stored as -1, and the load takes any value other than
            // 0 as set.
            for (int n = 1; n <= kDayConds; ++n) {
                db::Params p;
                for (int j = 0; j < 7; ++j) p.emplace_back(dayConds[static_cast<size_t>(n - 1)][static_cast<size_t>(j)] ? -1 : 0);
                p.emplace_back(n);
                cn.execute(sql, p);
            }
        }
        // the rules
        cn.execute(QStringLiteral("DELETE FROM \"T_Work_組み合せ条件_Sub\""));
        cn.execute(QStringLiteral("DELETE FROM \"T_Work_組み合せ条件\""));
        cn.execute(QStringLiteral("DELETE FROM \"T_Work_組み合せ条件_Group\""));
        // A record is written for every person row, the empty ones too, with number r + 1. The
        // ticked members go to the Sub table under the same number, which is how the load joins
        // them again.
        for (int r = 0; r < kPersonRows; ++r) {
            const PersonRow& p = person[static_cast<size_t>(r)];
            for (const MemberEntry& m : p.members)
                if (m.ticked)
                    cn.execute(QStringLiteral("INSERT INTO \"T_Work_組み合せ条件_Sub\" (\"No\", \"Id\") VALUES (?1, ?2)"),
                               {Value(r + 1), Value(m.id)});
            cn.execute(QStringLiteral("INSERT INTO \"T_Work_組み合せ条件\" (\"No\", \"勤務\", \"人数\", \"条件No\", \"努力\") VALUES (?1, ?2, ?3, ?4, ?5)"),
                       {Value(r + 1), Value(shiftNoOfField(p.shift)), Value(wholeOf(p.count)), Value(p.dayCond), Value(p.effort ? 1 : 0)});
        }
        for (int r = 0; r < kGroupRows; ++r) {
            const GroupRuleRow& g = group[static_cast<size_t>(r)];
            db::Params p{Value(r + 1), Value(shiftNoOfField(g.shift)), Value(wholeOf(g.count)), Value(GroupNoOfName(g.group)),
                         Value(g.dayCond), Value(g.effort ? 1 : 0)};
            // The seventh value is added just when the load found the column, so the parameters
            // match the statement chosen. The number comes from altNo, whereas shift and group are
            // looked up from their texts.
            if (hasAltColumn_) {
                p.emplace_back(g.altNo);
                cn.execute(QStringLiteral("INSERT INTO \"T_Work_組み合せ条件_Group\" (\"No\", \"勤務\", \"人数\", \"グループ\", \"条件No\", \"努力\", \"代替Grp\")"
                                          " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"),
                           p);
            } else {
                cn.execute(QStringLiteral("INSERT INTO \"T_Work_組み合せ条件_Group\" (\"No\", \"勤務\", \"人数\", \"グループ\", \"条件No\", \"努力\")"
                                          " VALUES (?1, ?2, ?3, ?4, ?5, ?6)"),
                           p);
            }
        }
        AddUpdateHistory(QStringLiteral("T_Work_組み合せ条件_Sub"));
        AddUpdateHistory(QStringLiteral("T_Work_組み合せ条件"));
        AddUpdateHistory(QStringLiteral("T_Work_組み合せ条件_Group"));
        PutDt(kBasic, QStringLiteral("要員設定タブNo"), Value(selectedTab));
        // Runs inside the open transaction, so an error raised by the script tab undoes the writes
        // above as well. It has to stay before the commit.
        if (tabInitialised(3) && scriptSave) scriptSave();
        // Without a visit to tab 5 its grids were not loaded, and writing them would replace the
        // stored rules with empty texts.
        if (tab5) {
            PutDt(kBasic, QStringLiteral("個人条件_勤務回数下限"), Value(minText));
            for (int i = 0; i < 3; ++i)
                PutDt(kBasic, QStringLiteral("個人条件_フレックス要員_%1").arg(i), Value(flexTexts[static_cast<size_t>(i)]));
            PutDt(kBasic, QStringLiteral("個人条件_フレックス要員_優先"), Value(flexPri ? 1 : 0));
        }
        tx.commit();
        return true;
    } catch (const RosError& e) {
        // The editor's fields aren't touched by a failure, and false keeps the window open, so the
        // user can try again with the same input.
        LogOut(QStringLiteral("要員設定 保存 ") + e.text());
        ShowEditorFailure(EditorSaveFailureText(kStaffingEditorName, e, SaveOrCancelAgain()));
        return false;
    }
}

// Index 0 saves, any other index closes without saving. Returns true when the window may close.
bool StaffingEditor::cmd閉じる_Click(int index)
{
    focus = Focus{};  // a grid refused by an earlier save is no longer the fault
    if (index == 0) {
        if (!checkAll()) return false;
        if (!saveAll()) return false;
        const QString note = minCountNoGroupNote();
        if (!note.isEmpty()) MsgBox(note, btn::OkOnly | btn::Information, TiTle());
        MsgBox(QStringLiteral("保存完了"), btn::OkOnly | btn::SystemModal, TiTle());
        // Set after the save has gone through, so the caller can tell a saved window (1) from one
        // closed without changes (0).
        gFlags.DataChanged = 1;
        typedRow_ = typedCol_ = 0;
        return true;
    }
    // The question appears just for unsaved edits, and its default button is the second one,
    // Cancel, so a stray Enter doesn't discard them.
    if (gFlags.DataChanged == -1) {
        if (MsgBox(QStringLiteral("保存せずに終了しますか？"), btn::OkCancel | btn::DefaultButton2 | btn::SystemModal,
                   QStringLiteral("確認")) != answer::Ok)
            return false;
        // The edits are given up, so the flag must not go on reporting unsaved changes after the
        // window has closed.
        gFlags.DataChanged = 0;
    }
    typedRow_ = typedCol_ = 0;
    return true;
}

}  // namespace ros
