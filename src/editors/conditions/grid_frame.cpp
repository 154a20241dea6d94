/*
 * Shared groundwork of the grid editors: cell colours, stored window sizes, the member-by-day
 * layout, cell marking, movement with Enter, and saving with its messages. The layout reads its
 * members and days from gModel, so the model must be loaded first. Saves go through
 * SaveByReplacement, which runs the write in one transaction and turns a RosError into a log
 * entry, a message box and a false result. RowsOfNoMember expects read(), then tell(), then drop()
 * or dropAlone(), because only rows the user was told about are deleted.
 */
#include "editors/conditions/grid_frame.h"

#include "common/grid_utils.h"
#include "common/state.h"
#include "common/colour_codes.h"
#include "model/lookups.h"
#include "model/model_state.h"
#include "model/groups.h"
#include "model/shift_kinds.h"
#include "platform/os/value_utils.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/os/message_text.h"
#include "platform/os/error.h"
#include "platform/os/jdate.h"
#include "platform/os/vb.h"
#include "platform/ui/ui.h"
#include "store/connections.h"
#include "common/logs.h"
#include "store/recordset_access.h"
#include "store/settings.h"
#include "model/stored_rosters.h"

#include <cmath>

namespace ros {

// Black has the value 0 and is raised to 1, which looks the same, so that a cell is never given
// the colour 0.
qint32 KindCellBack(int code) { return qMax<qint32>(1, ColorCodeToRgb(code)); }
qint32 KindCellFore(int code) { return qMax<qint32>(1, ColorCodeToRgb(TextColorNoOf(code))); }

// Width and height are two separate writes to the row with this No; LoadFormSize reads the same
// two columns.
void SaveFormSize(int no, qint32 width, qint32 height)
{
    PutDtWhere(QStringLiteral("T_書式_画面"), QStringLiteral("No"), Value(no), QStringLiteral("Width"), Value(width));
    PutDtWhere(QStringLiteral("T_書式_画面"), QStringLiteral("No"), Value(no), QStringLiteral("height"), Value(height));
}

// Keeps a stored size usable. The lower limit is a sixth of the screen, also used when the value
// is missing or unreadable; above, only the 32-bit range limits it, not the screen. With a screen
// width of 1200, a stored 150 becomes 200 and a stored 900 stays 900.
void BoundFormSize(const Value& storedWidth, const Value& storedHeight, qint32 screenWidth, qint32 screenHeight,
                   qint32& width, qint32& height)
{
    const qint32 minW = screenWidth / 6;
    const qint32 minH = screenHeight / 6;
    // These stay false when the value is neither a number nor text, because toInt64 is then not
    // called; the minimum applies in that case.
    bool okW = false, okH = false;
    const qint64 w = storedWidth.isNumeric() || storedWidth.isText() ? storedWidth.toInt64(&okW) : 0;
    const qint64 h = storedHeight.isNumeric() || storedHeight.isText() ? storedHeight.toInt64(&okH) : 0;
    width = (!okW || w < minW) ? minW : static_cast<qint32>(qMin<qint64>(w, 0x7FFFFFFF));
    height = (!okH || h < minH) ? minH : static_cast<qint32>(qMin<qint64>(h, 0x7FFFFFFF));
}

void LoadFormSize(int no, qint32& width, qint32& height, qint32 screenWidth, qint32 screenHeight)
{
    const Value w = GetDtWhere(QStringLiteral("T_書式_画面"), QStringLiteral("No"), Value(no), QStringLiteral("Width"));
    const Value h = GetDtWhere(QStringLiteral("T_書式_画面"), QStringLiteral("No"), Value(no), QStringLiteral("height"));
    BoundFormSize(w, h, screenWidth, screenHeight, width, height);
}

// Colour code for a mask of shift bits: the colour of the shift when exactly one bit is set, 15
// for no bit, several bits or a negative mask.
int FlagColorIndex(qint32 mask)
{
    if (mask <= 0) return 15;
    // Exactly one bit: a shift number; several bits: the mixed colour.
    if ((mask & (mask - 1)) != 0) return 15;
    // Counts up to the number of the single bit: mask 4 gives 4, 2, 1 for n = 1, 2, 3, so the
    // shift number is 3. The tests above guarantee one bit in a positive mask, without which the
    // loop would not end.
    int n = 1;
    while ((mask >> (n - 1)) != 1) ++n;
    return ShiftColorCode(n);
}

MemberDayLayout ReadMemberDayLayout()
{
    // Settings that are Null become 0 or an empty text, so a missing entry does not stop the
    // layout. The factor stays text until DayColumnWidth converts it.
    MemberDayLayout l;
    const QString t = QStringLiteral("T_設定値");
    l.idWidth = NullToZero(GetDt(t, QStringLiteral("列幅_ID"), true));
    l.nameWidth = NullToZero(GetDt(t, QStringLiteral("列幅_氏名"), true));
    l.shiftWidth = NullToZero(GetDt(t, QStringLiteral("列幅_シフト"), true));
    l.widthFactor = NullToSpc(GetDt(t, QStringLiteral("列幅拡張率"), true));
    return l;
}

// Multiplies the stored width by the factor and keeps the result within 0 to 32767: 500 with a
// factor of 1.5 gives 750.
int DayColumnWidth(int shiftWidth, const QString& factor)
{
    const qint32 w = vb::CInt(static_cast<double>(shiftWidth) * vb::Val(factor));
    return qBound(0, w, 32767);
}

QString DayHeaderText(const QDate& d) { return jdate::format(d, QStringLiteral("ddaaa")); }

int DayHeaderColourCode(const QDate& d, int holidayFlag)
{
    // The holiday test comes before the weekday, so a holiday on a Saturday gets 12 and not 40. In
    // this numbering 1 is Sunday and 7 is Saturday; 0 means that the header keeps its normal
    // colour.
    if (holidayFlag > 0) return 12;
    const int wd = jdate::vbWeekday(d);
    if (wd == 1) return 44;
    if (wd == 7) return 40;
    return 0;
}

// Pads the ID with zeros to three digits, so 7 becomes 007, while a longer ID such as 1234 is kept
// whole.
QString MemberHeaderText(qint32 id, const QString& name)
{
    return QStringLiteral("%1 ").arg(id, 3, 10, QLatin1Char('0')) + QStringLiteral("　") + name;
}

// Sets up the grid with dates in row 0 and member m in row m. Column 0 is the member, the next
// extraCols columns are only reserved for the caller, and day d stands in column extraCols + d.
// With 2 extra columns and 31 days there are 34 columns, and day 1 is column 3.
void LayoutMemberDayGrid(GridData& g, const MemberDayLayout& layout, int extraCols)
{
    // The earlier redraw state is put back at the end, so a caller that had switched drawing off
    // does not find it switched on.
    const bool redraw = g.Redraw();
    g.setRedraw(false);
    const int members = gModel.Mem_Cnt;
    const int days = gModel.Day_Cnt;
    g.setRows(members + 1);
    g.setCols(1 + extraCols + days);
    g.setColWidth(0, layout.idWidth + layout.nameWidth);
    const int dayWidth = DayColumnWidth(layout.shiftWidth, layout.widthFactor);
    for (int d = 1; d <= days; ++d) {
        const int c = extraCols + d;
        g.setColWidth(c, dayWidth);
        // Day 1 is the start date itself, hence d - 1.
        const QDate date = gModel.基準開始日付.addDays(d - 1);
        g.setTextMatrix(0, c, DayHeaderText(date));
        g.setBackColour(0, c, 0xFFFFFE);
        // The list is indexed by the day number, and a day beyond its end counts as no holiday.
        const int flag = d < static_cast<int>(gModel.Holiday_Flag.size()) ? gModel.Holiday_Flag[static_cast<size_t>(d)] : 0;
        const int code = DayHeaderColourCode(date, flag);
        if (code != 0) g.setForeColour(0, c, ColorCodeToRgb(code));
    }
    for (int m = 1; m <= members; ++m) {
        const qint32 id = static_cast<qint32>(gModel.Member_Table.get(m, mcol::ID).toInt64());
        g.setTextMatrix(m, 0, MemberHeaderText(id, NullToSpc(gModel.Member_Table.get(m, mcol::氏名))));
        g.setAlignment(m, 0, GridData::LeftCenter);
        const int code = GroupColorCode(GroupNoOfId(id));
        // Keeps the group colour between 1 and 0xFFFFFE, so neither pure black nor pure white is
        // set as a cell colour.
        g.setBackColour(m, 0, qMax<qint32>(1, qMin<qint32>(0xFFFFFE, ColorCodeToRgb(code))));
        g.setForeColour(m, 0, qMax<qint32>(1, ColorCodeToRgb(TextColorNoOf(code))));
    }
    // Cell (1, 1) exists only with at least one member and a second column; otherwise the current
    // cell is left alone.
    if (members >= 1 && g.Cols() > 1) {
        g.setRow(1);
        g.setCol(1);
    }
    g.setRedraw(redraw);
}

// Returns true if the mouse release was dealt with here. Ctrl toggles the mark of the current
// cell, and a plain click on a single cell recolours the whole grid, which removes the marks. A
// drag or a Shift click returns false.
bool CellMarkingMouseUp(GridData& g, bool ctrl, bool shift, int firstDayCol,
                        const std::function<void(int r, int c)>& recolour, const std::function<void()>& recolourAll)
{
    if (ctrl && !shift) {
        if (g.Col() < firstDayCol) return false;
        const int r = g.Row(), c = g.Col();
        // Marking overwrites the cell's colours without saving them, so unmarking asks the caller
        // to work them out again.
        if (IsMarkedCell(g, r, c)) {
            recolour(r, c);
        } else {
            g.setBackColour(r, c, kMarkBack);
            g.setForeColour(r, c, kMarkFore);
        }
        return true;
    }
    // RowSel and ColSel equal to Row and Col mean that the selection is a single cell and not a
    // dragged range.
    if (!ctrl && !shift && g.RowSel() == g.Row() && g.ColSel() == g.Col()) {
        recolourAll();
        return true;
    }
    return false;
}

void RowColHighlight::press(GridData& g, bool highlightOn)
{
    // Only what this object inverted is inverted back, so that switching
    // the setting on between two presses never leaves a row inverted.
    if (highlighted_ && row_ + col_ > 0) HighlightGridRowCol(g, row_, col_, 3);
    // The new position is noted even with the highlight off; highlighted_ records whether there is
    // anything to invert back at the next press.
    row_ = g.Row();
    col_ = g.Col();
    highlighted_ = highlightOn;
    if (highlightOn) HighlightGridRowCol(g, row_, col_, 3);
}

// Moves down, from the bottom to the top of the next column, and from the last cell back to the
// first. With 4 rows and 3 columns, (3, 1) goes to (1, 2) and (3, 2) goes to (1, 1). Row 0 and
// column 0 are skipped as headers.
void EnterNavigate(GridData& g)
{
    const int last = g.Rows() - 1;
    if (g.Row() < last) {
        g.setRow(g.Row() + 1);
    } else if (g.Col() < g.Cols() - 1) {
        g.setRow(1);
        g.setCol(g.Col() + 1);
    } else {
        g.setRow(1);
        g.setCol(1);
    }
}

QString GridSnapshot(const std::vector<const GridData*>& grids) { return FlexGridsToText(grids); }

// Returns true if the window may close. Without changes nothing is asked. The second button is the
// default, so Enter alone keeps the window open.
bool ConfirmCancelClose()
{
    if (gFlags.DataChanged == 0) return true;
    const int a = MsgBox(QStringLiteral("変更を保存せずに終了しますか？"),
                         btn::OkCancel | btn::DefaultButton2 | btn::SystemModal, QStringLiteral("確認"));
    if (a != answer::Ok) return false;
    // Cleared so that a further call during the same closing does not ask again.
    gFlags.DataChanged = 0;
    return true;
}

// during is the opening of a sentence that goes straight on with the words for an error having
// occurred, so it has to end in a fitting particle, as the callers' texts do. File faults get
// their own wording; both forms end with outcome and the remark on the sheet.
QString EditorFailureText(const QString& during, const RosError& e, const QString& outcome)
{
    // The editors leave the sheet alone: its roster is as it was.
    const QString rest = outcome + QStringLiteral("\r\n\r\n") + SheetRosterUntouchedText();
    if (FileFaultOf(e) != db::FileFault::None) return FileFaultBoxText(during, e, rest);
    return during + QStringLiteral("エラーが発生しました。\r\n\r\n") + e.text() + QStringLiteral("\r\n\r\n") + rest;
}

QString SaveOrCancelAgain()
{
    return QStringLiteral("もう一度［保存］を押して下さい。保存しないで閉じるときは［キャンセル］を押して下さい。");
}

// The text states that the database is as it was, so it fits only failures where nothing was
// committed. again is the closing advice on what to do next.
QString EditorSaveFailureText(const QString& editor, const RosError& e, const QString& again)
{
    return EditorFailureText(editor + QStringLiteral("の保存中に"), e,
                             QStringLiteral("変更はデータベースに保存されていません（データベースは保存前のままです）。"
                                            "入力した内容は画面に残っています。\r\n") +
                                 FileFaultAdvice(e) + again);
}

// what names the data that could not be read and appears twice in the message, so it must be a
// noun phrase that fits both places.
QString EditorLoadFailureText(const QString& editor, const QString& what, const RosError& e)
{
    return EditorFailureText(editor + QStringLiteral("の") + what + QStringLiteral("の読み込み中に"), e,
                             what + QStringLiteral("は、データベースに保存されているとおりには表示されていません。"
                                                   "このまま［保存］すると、画面のとおりに保存され、表示されていない分は消えます。\r\n") +
                                 FileFaultAdvice(e) + QStringLiteral("［キャンセル］で閉じてから、") + editor +
                                 QStringLiteral("を開き直して下さい。"));
}

void ShowEditorFailure(const QString& text) { MsgBox(text, btn::OkOnly | btn::Critical, TiTle()); }

// The history entries are added before the commit, together with the data they describe. An
// exception from write or from the history leaves before commit() is reached, and the failure text
// of SaveByReplacement relies on the database then being unchanged.
void ReplaceInOneTransaction(const std::function<void(db::Connection&)>& write, const QStringList& historyNames)
{
    db::Connection& cn = OpenedCn();
    db::Transaction tx(cn);
    write(cn);
    for (const QString& name : historyNames) AddUpdateHistory(name);
    tx.commit();
}

bool OverlapAllowsSave(const std::function<bool()>& overlaps, const QString& editor)
{
    try {
        // The question appears only if overlaps() returns true. Without overlaps the save goes on
        // at once; with them only Ok lets it continue, and Cancel is the default.
        return !overlaps() || MsgBox(QStringLiteral("予約・不可の重複データがあります！\r\nこのまま保存しますか？"),
                                     btn::OkCancel | btn::DefaultButton2 | btn::SystemModal,
                                     QStringLiteral("データ重複")) == answer::Ok;
    } catch (const RosError& e) {
        // The overlap check reads the database first: nothing is stored.
        LogOut(editor + QStringLiteral(" 重複チェック ") + e.text());
        ShowEditorFailure(EditorSaveFailureText(editor, e, SaveOrCancelAgain()));
        return false;
    }
}

// Returns false after telling the user, so that the caller can keep its window and the input. Only
// RosError is handled here; other exceptions pass through.
bool SaveByReplacement(const std::function<void(db::Connection&)>& write, const QStringList& historyNames,
                       const QString& editor, const QString& again)
{
    try {
        ReplaceInOneTransaction(write, historyNames);
        return true;
    } catch (const RosError& e) {
        LogOut(QStringLiteral("SaveByReplacement ") + e.text());
        ShowEditorFailure(EditorSaveFailureText(editor, e, again));
        return false;
    }
}

RowsOfNoMember::RowsOfNoMember(QString table, QString what, QString editor)
    : table_(std::move(table)), what_(std::move(what)), editor_(std::move(editor))
{
}

void RowsOfNoMember::read()
{
    // Starts from an empty list, so reading again does not add the same IDs twice.
    found_.clear();
    try {
        db::Recordset rs;
        // Rows with a NULL ID are found too: the comparison with the member list is never true for
        // NULL, so NOT EXISTS holds, and GROUP BY gathers them in one group.
        rs.open(Cn(), QStringLiteral("SELECT w.\"ID\", COUNT(*) FROM \"%1\" AS w WHERE NOT EXISTS "
                                     "(SELECT 1 FROM \"T_名簿\" AS n WHERE n.\"ID\" = w.\"ID\") GROUP BY w.\"ID\" ORDER BY w.\"ID\"")
                          .arg(table_));
        for (int i = 0; i < rs.rows(); ++i) found_.push_back({rs.cell(i, 0), rs.cell(i, 1).toInt64()});
    } catch (const RosError& e) {
        LogOut(QStringLiteral("%1 名簿にないIDの読込 ").arg(table_) + e.text());
        // Drops a partly read list. A failed read is only logged, and tell() then shows nothing.
        found_.clear();
    }
}

QString RowsOfNoMember::text() const
{
    // At most ten IDs are listed by line and the rest are counted: with 13 IDs the text has ten
    // lines and one for the other 3.
    constexpr size_t kShown = 10;
    QStringList lines;
    for (size_t i = 0; i < found_.size() && i < kShown; ++i) {
        const Rows& r = found_[i];
        const QString id = r.id.isNull() ? QStringLiteral("（IDなし）") : QStringLiteral("ID ") + QuotedValue(r.id.toText());
        lines << QStringLiteral("　%1：%2日分").arg(id).arg(r.count);
    }
    if (found_.size() > kShown) lines << QStringLiteral("　…ほか %1 人").arg(found_.size() - kShown);
    return QStringLiteral("名簿にない ID の%1が保存されています（名簿から削除したメンバーや、ID を変えたメンバーのものです）。\r\n\r\n")
               .arg(what_) +
           lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\n") +
           QStringLiteral("これらの%1はどの画面にも表示されず、シフト表作成にも使われません。\r\n"
                          "［保存］で閉じると、これらを削除します。残すときは［キャンセル］で閉じて下さい"
                          "（そのメンバーを同じ ID で名簿に戻すと、%1も戻ります）。")
               .arg(what_);
}

void RowsOfNoMember::tell()
{
    if (found_.empty()) return;
    MsgBox(text(), btn::OkOnly | btn::Information, editor_);
    // Set only after the message has been shown. It takes the whole list, including IDs beyond the
    // ten that have their own line, since the text counts those too.
    told_ = found_;
}

// Works on the caller's connection, so it can be part of the transaction that saves the editor. IS
// also matches a NULL ID, where an equals sign would not. The member list is checked again, so an
// ID that has returned to it since read() keeps its rows.
void RowsOfNoMember::drop(db::Connection& cn) const
{
    for (const Rows& r : told_)
        cn.execute(QStringLiteral("DELETE FROM \"%1\" WHERE \"ID\" IS ?1 AND NOT EXISTS "
                                  "(SELECT 1 FROM \"T_名簿\" AS n WHERE n.\"ID\" IS ?1)")
                       .arg(table_),
                   {r.id});
}

bool RowsOfNoMember::dropAlone(const QString& historyName) const
{
    // With nothing told there is nothing to delete, which counts as success without opening a
    // transaction or adding a history entry.
    return told_.empty() || SaveByReplacement([this](db::Connection& cn) { drop(cn); }, {historyName}, editor_);
}

}  // namespace ros
