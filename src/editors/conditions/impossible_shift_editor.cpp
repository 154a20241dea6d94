/*
 * Shows the shifts each member cannot work as a member-by-day grid, lets them be edited as decimal
 * bit masks or as abbreviations, and replaces the stored rows on save. load() has to run first: it
 * lays out the grid, fills it, marks clashes with reservations and takes the snapshot that a save
 * compares against. cellMask is the one reading of a cell, shared by the clash check and the save,
 * so both input methods store the same masks. gFlags.DataChanged carries the state between the
 * steps: 0 after loading, -1 after an edit, 1 after 保存.
 */
#include "editors/conditions/impossible_shift_editor.h"

#include "common/change_keys.h"
#include "common/grid_utils.h"
#include "common/state.h"
#include "common/text_utils.h"
#include "editors/conditions/grid_frame.h"
#include "editors/conditions/input_dialogs.h"
#include "common/colour_codes.h"
#include "model/lookups.h"
#include "model/model_state.h"
#include "model/prime_loader.h"
#include "model/roster_utils.h"
#include "model/shift_kinds.h"
#include "model/stored_rosters.h"
#include "platform/os/message_text.h"
#include "platform/os/value_utils.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/os/error.h"
#include "platform/os/vb.h"
#include "platform/ui/ui.h"
#include "store/connections.h"
#include "common/logs.h"
#include "store/settings.h"

#include <vector>

namespace ros {

namespace {

constexpr qint32 kAidBack = 0xE0E0E0;
constexpr qint32 kBitsOfKinds = 0x7FFFFFFF;  // kinds 1..31
const QString kMixedText = QStringLiteral("混");

// A whole number of a flag cell; false when the text is no mask (too
// large, beyond any number, negative or a fraction).
bool maskOfText(const QString& text, qint32& mask)
{
    const std::optional<double> read = vb::ValChecked(text);
    if (!read) return false;
    const double v = *read;
    // The range is tested before the cast, because converting a double that does not fit qint32 is
    // undefined.
    if (v < 0 || v > kBitsOfKinds || v != vb::Int(v)) return false;
    mask = static_cast<qint32>(v);
    return true;
}

}  // namespace

bool ImpossibleMaskHolds(qint32 mask, qint32 shiftNo, int byNumber)
{
    // The loader keeps masks by table position (RemapFlagMask).
    const int pos = ShiftPosOf(shiftNo);
    if (pos <= 0) return false;
    return (RemapFlagMask(mask, byNumber) & ShiftBit(pos)) != 0;
}

// Turns a mask whose bits stand for table positions into one whose bits stand for kind numbers;
// with numFlag 1 it already is one. If position 1 holds kind 3, mask 1 becomes 4.
qint32 不可勤務値変換(qint32 v, int numFlag)
{
    if (numFlag == 1) return v;
    qint32 out = 0;
    for (int p = 1; p <= 31; ++p)
        if (v & ShiftBit(p)) out |= ShiftBit(ShiftNoAt(p));
    return out;
}

float CellFontSize(const QString& value, const QString& method)
{
    if (method == fmethod::フラグ入力) {
        const double v = vb::ValChecked(value).value_or(0);
        if (v >= 10000) return 6.0f;
        if (v >= 1000) return 7.5f;
        return 10.0f;
    }
    const int n = LenAnsiB(Value(value));
    if (n <= 3) return 10.0f;
    if (n == 4) return 8.0f;
    if (n == 5) return 7.0f;
    return 6.0f;
}

// Builds the impossible mask that leaves one kind permitted: every other kind's bit is set and the
// permitted one cleared, by kind number or by table position.
qint32 PermittedShiftMask(qint32 shiftNo, int byNumber)
{
    qint32 all = 0;
    for (int p = 1; p <= gModel.Type_Cnt; ++p) all |= byNumber ? ShiftBit(ShiftNoAt(p)) : ShiftBit(p);
    if (byNumber) {
        // Every number up to the largest, as the aid has always written.
        qint32 maxNo = 0;
        for (int p = 1; p <= gModel.Type_Cnt; ++p) maxNo = qMax(maxNo, ShiftNoAt(p));
        // With a largest number of 5 this gives 31, and permitting kind 2 leaves 29. From 31 on
        // the constant is used, since the bit after kind 31 is the sign bit of qint32.
        all = maxNo >= 31 ? kBitsOfKinds : ShiftBit(maxNo + 1) - 1;
        return all & ~ShiftBit(shiftNo);
    }
    return all & ~ShiftBit(ShiftPosOf(shiftNo));
}

// grid is initialised from *own_, so own_ has to be declared before it in the class. The other
// constructor works on the caller's grid, which must outlive the editor.
ImpossibleShiftEditor::ImpossibleShiftEditor() : own_(std::make_unique<GridData>()), grid(*own_) {}
ImpossibleShiftEditor::ImpossibleShiftEditor(GridData& g) : grid(g) {}
// The global input target may still point at this grid; it is cleared so that no dialog code
// follows a pointer to a grid that is gone.
ImpossibleShiftEditor::~ImpossibleShiftEditor()
{
    if (gDialog.InputTarget == &grid) gDialog.InputTarget = nullptr;
}

// Rebuilds everything from the database, dropping whatever the grid held. The prime data comes
// first because the layout and the caption depend on the members and the period, and the method is
// settled before the columns because it decides whether the 許可 column is shown.
void ImpossibleShiftEditor::load()
{
    ReadPrimeData();
    forgetTyped();
    // Kept masks are indexed by row and column of the old layout, so they must not survive into a
    // new one.
    kept_.clear();
    fontSize = qMax(1, NullToZero(GetDt(QStringLiteral("T_設定値"), QStringLiteral("フォントサイズ"))));
    const QString stored = NullToSpc(GetDt(QStringLiteral("T_設定値"), QStringLiteral("不可勤務入力方法")));
    // Any stored value other than 略称入力, an empty one included, means flag input.
    method = stored == fmethod::略称入力 ? fmethod::略称入力 : fmethod::フラグ入力;
    const QDate start = gModel.作成開始日付.isValid() ? gModel.作成開始日付 : GetPeriodStartDate();
    caption = QStringLiteral("不可勤務設定　%1年%2月").arg(start.year(), 4, 10, QLatin1Char('0')).arg(start.month(), 2, 10, QLatin1Char('0'));

    grid.setRedraw(false);
    grid.setFillStyle(GridData::Fill::Repeat);
    grid.setFixedRows(1);
    grid.setFixedCols(1);
    const MemberDayLayout layout = ReadMemberDayLayout();
    LayoutMemberDayGrid(grid, layout, 1);
    grid.setTextMatrix(0, 0, QStringLiteral("Id：氏名"));
    const int dayWidth = DayColumnWidth(layout.shiftWidth, layout.widthFactor);
    grid.setTextMatrix(0, 1, flagInput() ? QStringLiteral("許可") : QString());
    // Width 0 hides the 許可 column in abbreviation input, yet it stays in the grid, so the day
    // columns start at the same index in both methods. With the default layout a day is 270 × 1.6
    // = 432 wide and this column 518.
    grid.setColWidth(1, flagInput() ? vb::CInt(dayWidth * 1.2) : 0);
    grid.setColAlignment(1, GridData::CenterBottom);
    for (int r = 1; r < grid.Rows(); ++r) {
        grid.setTextMatrix(r, 1, QString());
        grid.setBackColour(r, 1, kAidBack);
    }
    grid.setRedraw(true);
    overlaps = 0;
    overlapText.clear();
    noMember.read();
    if (gModel.Mem_Cnt >= 1) {
        Load不可勤務();
        Check不可予約重複();
        不可勤務色更新(false);
    }
    // State and snapshot are set last, so that filling the grid does not count as an edit.
    gFlags.DataChanged = 0;
    snapshot = GridSnapshot({&grid});
}

// Fills the day cells from Q_不可. Rows of unknown or excluded members and days outside the period
// are skipped, not reported.
void ImpossibleShiftEditor::Load不可勤務()
{
    byNumber_ = IsFlagNoBase() ? 1 : 0;
    const int w = GetFixedWeekdayOffset();
    const bool mapped = w > 0 && NullToZero(GetDt(QStringLiteral("T_PrimeData"), QStringLiteral("条件開始曜日_不可"))) > 0;
    // With a fixed start weekday the stored days are counted from that weekday, not from the
    // period's first day. For w = 3 back is 2, so stored day 3 is shown as day 1, in column 2.
    const int back = mapped ? w - 1 : 0;
    const int days = gModel.Day_Cnt;
    grid.setRedraw(false);
    for (int r = 1; r < grid.Rows(); ++r)
        for (int c = kFirstDayCol; c < grid.Cols(); ++c) {
            // All day cells are emptied before the read, so a failed read leaves a blank grid and
            // not the previous content.
            grid.setTextMatrix(r, c, QString());
            grid.setBackColour(r, c, ColorCodeToRgb(15));
            grid.setForeColour(r, c, ColorCodeToRgb(TextColorNoOf(15)));
        }
    db::Recordset rs;
    try {
        rs.open(Cn(), QStringLiteral("SELECT \"Id\", \"日付\", \"勤務\" FROM \"Q_不可\""));
    } catch (const RosError& e) {
        LogOut(QStringLiteral("Load不可勤務 ") + e.text());
        ShowEditorFailure(EditorLoadFailureText(kImpossibleEditorName, QStringLiteral("不可勤務"), e));
        grid.setRedraw(true);
        return;
    }
    // One slot per grid cell, found by r * Cols + c as in cellMask; 0 means that nothing is kept.
    kept_.assign(static_cast<size_t>(grid.Rows() * grid.Cols()), 0);
    bool toldMixed = false;
    for (int i = 0; i < rs.rows(); ++i) {
        const int m = MemberIndexOfId(NullToZero(rs.cell(i, 0)));
        // An excluded member's rows stay stored, unseen, until he is
        // included again; those of no member at all are noMember's.
        if (m < 1 || m >= grid.Rows()) continue;
        const int g = NullToZero(rs.cell(i, 1)) - back;
        if (g < 1 || g > days) continue;
        const qint64 raw = rs.cell(i, 2).toInt64();
        const qint32 v = 不可勤務値変換(static_cast<qint32>(raw & kBitsOfKinds), gSettings.不可_NUM_FLAG) & kBitsOfKinds;
        const int c = g + 1;
        if (flagInput()) {
            grid.setAlignment(m, c, GridData::RightBottom);
            grid.setTextMatrix(m, c, v > 0 ? QString::number(v) : QString());
        } else {
            grid.setAlignment(m, c, GridData::CenterBottom);
            QString text = v > 0 ? BitToAbbrEx(v, byNumber_) : QString();
            // The abbreviation is turned back into a mask and compared. Mask 5 holds two kinds, so
            // if its text does not give 5 again, the cell shows 混 and 5 goes to kept_.
            if (v > 0 && AbbrToBitEx(text, byNumber_) != v) {
                // Several kinds, or a kind no longer in the table: no
                // abbreviation says it, so the cell shows [混] and keeps
                // its stored mask until it is re-entered.
                text = kMixedText;
                kept_[static_cast<size_t>(m * grid.Cols() + c)] = v;
            }
            grid.setTextMatrix(m, c, text);
            if (text == kMixedText && !toldMixed) {
                toldMixed = true;
                MsgBox(QStringLiteral("勤務が混在しています。\r\n\r\n[略称入力]で保存しても[混]のセルは今の不可勤務のまま残ります。\r\n"
                                      "変えるときは入力し直すか、[フラグ入力]に切り替えて下さい。"),
                       btn::OkOnly | btn::SystemModal, QStringLiteral("勤務混在"));
            }
        }
    }
    // The current cell is left in column 0, where Input不可勤務 asks for a cell to be selected first.
    grid.setRow(0);
    grid.setCol(0);
    不可勤務セル設定(true);
    grid.setRedraw(true);
}

// Marks a cell, or paints it by its value. In flag input the painting also rewrites the text:
// "007" becomes "7", "0" becomes empty, and a text that is no mask is reported and emptied.
// Callers therefore use it to tidy typed or pasted input as well.
void ImpossibleShiftEditor::SetSelectColor(int r, int c, bool mark)
{
    if (mark) {
        grid.setBackColour(r, c, kMarkBack);
        grid.setForeColour(r, c, kMarkFore);
        return;
    }
    const QString text = grid.TextMatrix(r, c);
    if (flagInput()) {
        qint32 v = 0;
        if (!maskOfText(text, v)) {
            MsgBox(QStringLiteral("6 オーバーフローしました。\n\n%1\n\n再入力して下さい！").arg(QuotedValue(text)), btn::OkOnly,
                   QStringLiteral("SetSelectColor"));
            grid.setTextMatrix(r, c, QString());
            v = 0;
        }
        grid.setTextMatrix(r, c, v > 0 ? QString::number(v) : QString());
        // A single bit gives its kind's colour, as mask 4 does for kind 3; mask 5 has two bits and
        // gets the neutral 15.
        const int code = FlagColorIndex(v);
        grid.setBackColour(r, c, ColorCodeToRgb(code));
        grid.setForeColour(r, c, ColorCodeToRgb(TextColorNoOf(code)));
    } else {
        const int code = AbbrColorCode(text);
        grid.setBackColour(r, c, KindCellBack(code));
        grid.setForeColour(r, c, KindCellFore(code));
    }
}

// Repaints all day cells, then puts back the selection and the redraw state it found, so it can
// run inside a caller that has drawing switched off. With mark false this also removes every cell
// mark.
void ImpossibleShiftEditor::不可勤務色更新(bool mark)
{
    const bool redraw = grid.Redraw();
    grid.setRedraw(false);
    const int row = grid.Row(), col = grid.Col(), rowSel = grid.RowSel(), colSel = grid.ColSel();
    for (int r = 1; r < grid.Rows(); ++r)
        for (int c = kFirstDayCol; c < grid.Cols(); ++c) SetSelectColor(r, c, mark);
    // Has to follow the loop, which paints over the clash colours.
    Check不可予約重複();
    grid.setRow(row);
    grid.setCol(col);
    grid.setRowSel(rowSel);
    grid.setColSel(colSel);
    grid.setRedraw(redraw);
}

// Gives the selection, or all day cells, their plain colours. Flag input cells only turn black on
// white here; their kind colours come from 不可勤務色更新. The 許可 column is left out by the lower bound
// on the left edge.
void ImpossibleShiftEditor::不可勤務セル設定(bool whole)
{
    const int top = whole ? 1 : grid.selTop(), bottom = whole ? grid.Rows() - 1 : grid.selBottom();
    const int left = whole ? kFirstDayCol : qMax(kFirstDayCol, grid.selLeft()), right = whole ? grid.Cols() - 1 : grid.selRight();
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c) {
            const QString text = grid.TextMatrix(r, c);
            if (text.isEmpty() || flagInput()) {
                grid.setBackColour(r, c, 0xFFFFFF);
                grid.setForeColour(r, c, 0);
            } else {
                const int code = FlagColorIndex(cellMask(r, c));
                grid.setBackColour(r, c, KindCellBack(code));
                grid.setForeColour(r, c, KindCellFore(code));
            }
        }
}

// Empties the marked cells anywhere in the grid, not just in the selection. The mark colours
// remain until the caller repaints.
void ImpossibleShiftEditor::不可勤務選択消去()
{
    for (int r = grid.FixedRows(); r < grid.Rows(); ++r)
        for (int c = grid.FixedCols(); c < grid.Cols(); ++c)
            if (IsMarkedCell(grid, r, c)) grid.setTextMatrix(r, c, QString());
}

// Reads a cell as a mask, with 0 for a flag text that is no mask. The kept mask counts only while
// the cell still shows 混, so typing over it drops the old value. A 混 put into another cell finds
// no kept mask and is looked up like any abbreviation.
qint32 ImpossibleShiftEditor::cellMask(int r, int c) const
{
    const QString text = grid.TextMatrix(r, c);
    if (!flagInput()) {
        const size_t i = static_cast<size_t>(r * grid.Cols() + c);
        if (text == kMixedText && i < kept_.size() && kept_[i] > 0) return kept_[i];
        return AbbrToBitEx(text, byNumber_);
    }
    qint32 v = 0;
    return maskOfText(text, v) ? v : 0;
}

// Counts and colours the cells whose mask forbids the shift reserved for that member and day.
// Reservations come from the database, the masks from the grid, so unsaved edits are included. It
// only adds colour: a cell that no longer clashes keeps its clash colour until it is repainted.
bool ImpossibleShiftEditor::Check不可予約重複()
{
    byNumber_ = IsFlagNoBase() ? 1 : 0;
    const int w = GetFixedWeekdayOffset();
    const int b = w > 0 ? NullToZero(GetDt(QStringLiteral("T_PrimeData"), QStringLiteral("条件開始曜日_予約"))) : 0;
    struct Rec {
        int m, d;
        qint32 s;
    };
    std::vector<Rec> recs;
    db::Recordset rs;
    try {
        rs.open(Cn(), QStringLiteral("SELECT \"Id\", \"日付\", \"勤務\" FROM \"Q_予約\" WHERE \"勤務\" > 0"));
    } catch (const RosError& e) {
        LogOut(QStringLiteral("Check不可予約重複 ") + e.text());
        return false;
    }
    for (int i = 0; i < rs.rows(); ++i) {
        const qint32 s = NullToZero(rs.cell(i, 2));
        if (s == shiftcode::Undecided) continue;
        int d = NullToZero(rs.cell(i, 1));
        // Reservations have a start weekday setting of their own, apart from that of the
        // impossible shifts. With w = 3, stored day 5 is day 3 of the period.
        if (b > 0) d -= w - 1;
        if (d < 1 || d > gModel.Day_Cnt) continue;
        recs.push_back({MemberIndexOfId(NullToZero(rs.cell(i, 0))), d, s});
    }
    overlaps = 0;
    for (const Rec& x : recs) {
        if (x.s <= 0 || x.m <= 0 || x.m >= grid.Rows()) continue;
        const int c = x.d + 1;
        // A reserved rest shift is not counted as a clash, even when the mask forbids it.
        if (!ImpossibleMaskHolds(cellMask(x.m, c), x.s, byNumber_) || IsRestShift(x.s)) continue;
        grid.setBackColour(x.m, c, KindCellBack(12));
        grid.setForeColour(x.m, c, 1);
        ++overlaps;
    }
    overlapText = overlaps == 0 ? QString() : QStringLiteral("予約勤務と %1個の重複有り！").arg(overlaps);
    return overlaps > 0;
}

// Opens the dialog that suits the column and the input method, with this grid as its target. The
// 許可 column takes one kind and fills the whole row with the mask of all others. Returns true when
// the dialog was confirmed.
bool ImpossibleShiftEditor::Input不可勤務()
{
    gDialog.DialogOk = false;
    if (grid.Col() == 0) {
        MsgBox(QStringLiteral("対象セルを選択してください！"), btn::OkOnly, TiTle());
        return false;
    }
    gDialog.InputTarget = &grid;
    gDialog.InputFields = {grid.Text(), QString()};
    const int col = grid.Col(), colSel = grid.ColSel();
    // The 許可 column and the day columns take different kinds of input, so a selection may not span
    // both.
    if ((colSel == 1 && col > 1) || (colSel > 1 && col == 1)) {
        MsgBox(QStringLiteral("選択範囲が「許可」フィールドと「日付」にまたがっています。"), btn::OkOnly | btn::SystemModal,
               QStringLiteral("範囲選択エラー"));
        gDialog.InputTarget = nullptr;
        return false;
    }
    auto abbrList = [] {
        QStringList l{QString()};
        for (int p = 1; p <= gModel.Type_Cnt; ++p) l << NullToSpc(gModel.Type_Table.get(p, 2));
        return l;
    };
    bool ok = false;
    if (col == 1 && flagInput()) {
        gDialog.InputFields = abbrList();
        gDialog.InputValue = Value(grid.Text());
        ok = OpenAbbrDialog();
        // The dialog has written the chosen abbreviation into the grid, so the kind is read from
        // the current cell.
        const qint32 v = ShiftNoOfAbbr(grid.Text());
        if (ok && v > 0) {
            const qint32 mask = PermittedShiftMask(v, IsFlagNoBase() ? 1 : 0);
            // Overwrites every day of each selected row, whatever was there; day d is in column d
            // + 1.
            for (int r = grid.selTop(); r <= grid.selBottom(); ++r)
                for (int c = kFirstDayCol; c <= gModel.Day_Cnt + 1; ++c) {
                    grid.setTextMatrix(r, c, QString::number(mask));
                    grid.setBackColour(r, c, ColorCodeToRgb(15));
                    grid.setForeColour(r, c, ColorCodeToRgb(1));
                }
        }
    } else if (col >= kFirstDayCol && !flagInput()) {
        gDialog.InputFields = abbrList();
        gDialog.InputValue = Value(grid.Text());
        ok = OpenAbbrDialog(QStringLiteral("色指示"));
    } else if (col >= kFirstDayCol) {
        gDialog.InputValue = Value(vb::Val(grid.Text()));
        gDialog.InputFields = {QString::number(fontSize)};
        ok = OpenFlagDialog();
    }
    gDialog.InputTarget = nullptr;
    if (ok) {
        不可勤務セル設定(false);
        Check不可予約重複();
        gFlags.DataChanged = -1;
    }
    // Runs after a cancelled dialog too, which takes the cell marks off.
    不可勤務色更新(false);
    return ok;
}

// Handles a key and returns true when it was used up; the copy and paste keys count as used even
// where they do nothing, such as on a header.
bool ImpossibleShiftEditor::keyDown(int key, bool ctrl)
{
    const int col = grid.Col();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        EnterNavigate(grid);
        return true;
    }
    if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
        grid.setText(QString());
        不可勤務選択消去();
        // Clearing 許可 clears the days of the selected rows too, as choosing a kind there had
        // filled them.
        if (col == 1 && flagInput()) {
            grid.setCellBackColor(kAidBack);
            for (int r = grid.selTop(); r <= grid.selBottom(); ++r)
                for (int c = kFirstDayCol; c <= gModel.Day_Cnt + 1; ++c) grid.setTextMatrix(r, c, QString());
        } else {
            grid.setCellBackColor(0);
        }
        不可勤務色更新(false);
        Check不可予約重複();
        gFlags.DataChanged = -1;
        return true;
    }
    if (ctrl && key == Qt::Key_C) {
        if (col >= kFirstDayCol && grid.Row() >= 1) FlexCopy(grid);
        return true;
    }
    if (ctrl && key == Qt::Key_V) {
        if (col >= kFirstDayCol && grid.Row() >= 1) {
            FlexPaste(grid, false, QString(), 999);
            // Pasted text goes through SetSelectColor here, which in flag input reports and
            // empties whatever is no mask.
            不可勤務色更新(false);
            gFlags.DataChanged = -1;
        }
        return true;
    }
    if (!ctrl && key >= Qt::Key_0 && key <= Qt::Key_9 && flagInput() && col >= kFirstDayCol && grid.Row() >= 1) {
        const QChar digit(u'0' + (key - Qt::Key_0));
        const int r = grid.Row();
        // The first digit in a cell replaces its content, further ones are appended: typing 1, 2,
        // 8 gives 1, 12, 128. Another cell starts afresh.
        grid.setText(r == typedRow_ && col == typedCol_ ? grid.Text() + digit : QString(digit));
        typedRow_ = r;
        typedCol_ = col;
        gFlags.DataChanged = -1;
        return true;
    }
    return false;
}

// Writes the stored masks by kind number and, with withGrid, replaces the shown members' rows by
// the grid, all in one transaction. With tell false a failure is only logged.
bool ImpossibleShiftEditor::convertStored(bool withGrid, bool tell)
{
    const int members = grid.Rows() - 1;
    const int days = gModel.Day_Cnt;
    const int numFlag = gSettings.不可_NUM_FLAG;
    const int w = GetFixedWeekdayOffset();
    const int first = w > 0 ? w : 1;
    const auto write = [&](db::Connection& cn) {
        // The conversion comes before the grid's rows are written: those are already in the new
        // form and would otherwise be converted a second time.
        if (numFlag != 1) {
            // Rows the grid does not replace take the current form too.
            db::Recordset rs;
            rs.open(cn, QStringLiteral("SELECT rowid, \"勤務\" FROM \"T_Work_不可\""));
            for (int i = 0; i < rs.rows(); ++i) {
                const qint64 raw = rs.cell(i, 1).toInt64();
                const qint32 v = 不可勤務値変換(static_cast<qint32>(raw & kBitsOfKinds), numFlag);
                if (v != raw)
                    cn.execute(QStringLiteral("UPDATE \"T_Work_不可\" SET \"勤務\" = ?1 WHERE rowid = ?2"), {Value(v), rs.cell(i, 0)});
            }
        }
        if (withGrid) {
            noMember.drop(cn);
            // Stored together with the shifted days, because Load不可勤務 shifts them back only when
            // this setting is above 0.
            if (w > 0)
                cn.execute(QStringLiteral("UPDATE \"T_PrimeData\" SET \"条件開始曜日_不可\" = ?1"), {Value(w)});
            for (int m = 1; m <= members; ++m) {
                const qint32 id = MemberIdOf(m);
                // With w = 3 and 28 days only stored days 3 to 30 are replaced and the member's
                // other days stay. Without a fixed weekday all rows of the member go, those
                // outside the period included.
                if (w > 0)
                    cn.execute(QStringLiteral("DELETE FROM \"T_Work_不可\" WHERE \"ID\" = ?1 AND \"日付\" >= ?2 AND \"日付\" <= ?3"),
                               {Value(id), Value(first), Value(first + days - 1)});
                else
                    cn.execute(QStringLiteral("DELETE FROM \"T_Work_不可\" WHERE \"ID\" = ?1"), {Value(id)});
                for (int d = 1; d <= days; ++d) {
                    const qint32 v = cellMask(m, d + 1);
                    // An empty cell gets no row; a missing row means that nothing is impossible
                    // that day.
                    if (v > 0)
                        cn.execute(QStringLiteral("INSERT INTO \"T_Work_不可\" (\"ID\", \"日付\", \"勤務\") VALUES (?1, ?2, ?3)"),
                                   {Value(id), Value(first + d - 1), Value(v)});
                }
            }
        }
        // In the same transaction as the masks, since a flag that disagreed with them would make
        // the next load misread every bit.
        cn.execute(QStringLiteral("UPDATE \"T_基本設定\" SET \"不可_NUM_FLAG\" = 1"));
    };
    const QStringList history = {QStringLiteral("from Q_不可")};
    bool ok = false;
    if (tell) {
        ok = SaveByReplacement(write, history, kImpossibleEditorName);
    } else {
        try {
            ReplaceInOneTransaction(write, history);
            ok = true;
        } catch (const RosError& e) {
            LogOut(QStringLiteral("不可勤務 変換 ") + e.text());
        }
    }
    // Changed only after the commit, so a save that was rolled back leaves memory and database in
    // agreement.
    if (ok) gSettings.不可_NUM_FLAG = 1;
    return ok;
}

bool ImpossibleShiftEditor::Save不可勤務()
{
    if (gModel.Mem_Cnt < 1 || grid.Rows() < 2) {
        // No member shown: only the rows of no member told at the open go.
        return noMember.dropAlone(QStringLiteral("from Q_不可"));
    }
    // cellMask reads abbreviations through this value, so it is refreshed before any cell is
    // checked or stored.
    byNumber_ = IsFlagNoBase() ? 1 : 0;
    if (!flagInput()) {
        // A cell whose text names no kind would be saved empty: refuse.
        QStringList bad;
        int count = 0;
        for (int r = 1; r < grid.Rows(); ++r)
            for (int c = kFirstDayCol; c < grid.Cols(); ++c) {
                const QString text = grid.TextMatrix(r, c);
                if (text.trimmed().isEmpty() || cellMask(r, c) > 0) continue;
                // Names the first ten cells and counts the rest: 13 bad cells give ten lines and
                // ほか 3個.
                if (++count <= 10)
                    bad << QStringLiteral("%1　%2：%3").arg(grid.TextMatrix(r, 0), grid.TextMatrix(0, c), QuotedValue(text));
            }
        if (count > 0) {
            if (count > 10) bad << QStringLiteral("ほか %1個").arg(count - 10);
            MsgBox(QStringLiteral("勤務の略称でない入力があります。\r\n\r\n%1\r\n\r\n入力し直して下さい。").arg(bad.join(QStringLiteral("\r\n"))),
                   btn::OkOnly | btn::Exclamation | btn::SystemModal, QStringLiteral("保存できません"));
            return false;
        }
    }
    return convertStored(true);
}

// Index 0 saves, any other index cancels; true means that the window may close. A declined overlap
// question or a failed save keeps it open with the edits in place.
bool ImpossibleShiftEditor::cmd閉じる_Click(int index)
{
    gDialog.DialogOk = false;
    if (index == 0) {
        if (!OverlapAllowsSave([this] { return Check不可予約重複(); }, kImpossibleEditorName)) return false;
        if (!Save不可勤務()) return false;
        // Compared with the text taken at load, so saving an unchanged grid records no change.
        if (GridSnapshot({&grid}) != snapshot) ChangeFlagAdd(QStringLiteral("不可勤務"));
        gFlags.DataChanged = 1;
        MsgBox(QStringLiteral("保存完了"), btn::OkOnly | btn::SystemModal, TiTle());
        forgetTyped();
        return true;
    }
    if (gFlags.DataChanged != 0) {
        if (!ConfirmCancelClose()) return false;
    } else if (gSettings.不可_NUM_FLAG != 1) {
        // Nothing edited: only the stored masks move to the current form.
        // They are read in either form, so a conversion the database could
        // not take is left for the next save and the window closes (the
        // conversion logs its own failure; the form's setting is read first).
        try {
            convertStored(false, false);
        } catch (const RosError& e) {
            LogOut(QStringLiteral("不可勤務 変換 ") + e.text());
        }
    }
    forgetTyped();
    return true;
}

// Index 0 selects abbreviation input, any other flag input. Unsaved edits are settled first
// because load() refills the grid: Yes saves them, No lets them go, and Cancel or a failed save
// leaves the method as it was.
bool ImpossibleShiftEditor::switchMethod(int index)
{
    if (gFlags.DataChanged == -1) {
        const int a = MsgBox(QStringLiteral("未保存のデータがあります。\r\n保存してよろしいですか？"), btn::YesNoCancel,
                             QStringLiteral("未保存データあり"));
        if (a == answer::Cancel) return false;
        if (a == answer::Yes && !Save不可勤務()) return false;
    }
    // load() takes the method from this setting, so it has to be written before.
    PutDt(QStringLiteral("T_設定値"), QStringLiteral("不可勤務入力方法"), Value(index == 0 ? fmethod::略称入力 : fmethod::フラグ入力));
    load();
    return true;
}

}  // namespace ros
