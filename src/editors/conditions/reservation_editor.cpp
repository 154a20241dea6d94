/*
 * Works on a grid where row r is the r-th member, column d the d-th day of the period and the cell
 * text a shift's abbreviation. load lays the grid out, fills it from the database and takes a
 * snapshot; dialog input, keys and pastes then change the texts, and the save turns them back into
 * shift numbers. The colours and the overlap count are derived from the texts and have to be
 * worked out again after these change. Unsaved changes are told through the global gFlags, and a
 * dialog finds the grid it works on through the global gDialog.
 */
#include "editors/conditions/reservation_editor.h"

#include "platform/os/message_text.h"
#include "common/change_keys.h"
#include "common/grid_utils.h"
#include "common/state.h"
#include "editors/conditions/grid_frame.h"
#include "editors/conditions/impossible_shift_editor.h"
#include "editors/conditions/input_dialogs.h"
#include "common/colour_codes.h"
#include "model/creation_conditions.h"
#include "model/lookups.h"
#include "model/model_state.h"
#include "model/prime_loader.h"
#include "model/roster_utils.h"
#include "model/shift_kinds.h"
#include "platform/os/value_utils.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/os/error.h"
#include "platform/os/vb.h"
#include "platform/ui/tab_text.h"
#include "platform/ui/ui.h"
#include "store/connections.h"
#include "common/logs.h"
#include "store/recordset_access.h"
#include "store/settings.h"


namespace ros {

namespace {

const QString kRule = QString(37, QLatin1Char('-'));
// The most of the clipboard the box of a refused paste shows.
constexpr qsizetype kShownPasteChars = 20000;

// The whole text must be a number, so "12a" and an empty text fail here. vb::Val alone would not
// do as a test, since it reads the leading digits of "12a" as 12.
bool isNumeric(const QString& s)
{
    bool ok = false;
    s.trimmed().toDouble(&ok);
    return ok;
}

}  // namespace

// Collects the errors of all lines instead of stopping at the first, so one box can show them
// together. A refused line is still put into lines; the caller has to look at errors before it
// uses them.
PastedReservations ParseReservationPaste(const QString& text)
{
    PastedReservations out;
    // Spreadsheets put LF between lines here, older ones CR LF. Only what
    // the grid takes is read: 151 lines of an ID and 31 days.
    TabTextBounds bounds;
    bounds.rows = 151;
    bounds.cols = 32;
    bounds.cellChars = kGridCellChars;
    TabText block = ReadTabText(text, bounds);
    for (TabTextLine& line : block.lines) {
        // Short lines are filled up to 32 cells, so that the checks below and the copy in
        // pasteTable may index days 1 to 31 without a test of the size.
        QStringList& cells = line.cells;
        while (cells.size() < 32) cells << QString();
        if (cells[0].isEmpty()) break;
        QString reason;
        if (!isNumeric(cells[0])) {
            reason = QStringLiteral("１列目はID(数値)が必須です！");
        } else if (MemberIndexOfId(vb::CInt(vb::Val(cells[0]))) < 1) {
            reason = QStringLiteral("IDが存在しません！");
        } else {
            // Each unknown abbreviation is appended with a TAB before it, so a line with two bad
            // days names both. The ID and another TAB are put in front below: ID 12 with XX and YY
            // gives "12", two TABs, "XX", a TAB, "YY".
            for (int c = 1; c <= 31; ++c)
                if (ShiftNoOfAbbr(cells[c]) == -1) reason += QLatin1Char('\t') + cells[c];
        }
        if (!reason.isEmpty()) out.errors += cells[0] + QLatin1Char('\t') + reason + QStringLiteral("\r\n");
        out.lines.push_back(cells);
    }
    return out;
}

// own_ is declared before grid in the class and is therefore initialised first; swapping the two
// members would bind grid to a null pointer's target.
ReservationEditor::ReservationEditor() : own_(std::make_unique<GridData>()), grid(*own_) {}
// own_ stays empty here. The editor only refers to the caller's grid, which must outlive it.
ReservationEditor::ReservationEditor(GridData& g) : grid(g) {}
ReservationEditor::~ReservationEditor()
{
    // The global must not keep pointing at a grid that may go away with this editor. 予約勤務入力 resets
    // it itself, but not when an exception leaves its dialog.
    if (gDialog.InputTarget == &grid) gDialog.InputTarget = nullptr;
}

// The combo is editable, so the text can be anything setBorder let through; what does not begin
// with a number counts as 0, no border.
int ReservationEditor::borderCode() const { return vb::CInt(vb::Val(borderText)); }

// The order matters: the layout sets the rows and columns that Load予約勤務 tests against, that in
// turn reads the borderText given to setBorder, and the overlap check needs the filled cells. The
// flags are cleared and the snapshot taken last, so that the state just loaded counts as
// unchanged.
void ReservationEditor::load()
{
    loading = true;
    ReadPrimeData();
    const QDate start = gModel.作成開始日付.isValid() ? gModel.作成開始日付 : GetPeriodStartDate();
    // Year and month are padded with zeros to 4 and 2 digits, as in 2024年05月.
    caption = QStringLiteral("予約勤務設定　%1年%2月").arg(start.year(), 4, 10, QLatin1Char('0')).arg(start.month(), 2, 10, QLatin1Char('0'));
    grid.setRedraw(false);
    grid.setFillStyle(GridData::Fill::Repeat);
    grid.setFixedRows(1);
    grid.setFixedCols(1);
    LayoutMemberDayGrid(grid, ReadMemberDayLayout(), 0);
    grid.setRedraw(true);
    noMember.read();
    Load予約勤務();
    setBorder(borderText);
    Check予約不可重複();
    gFlags.DataChanged = 0;
    gFlags.SubDataChanged = 0;
    snapshot = GridSnapshot({&grid});
    loading = false;
}

// Reads the border colour and the stored reservations into a grid already laid out. A stored row
// is passed over when its member has no grid row or its day falls outside the period.
void ReservationEditor::Load予約勤務()
{
    const int w = GetFixedWeekdayOffset();
    const int s = w > 0 ? NullToZero(GetDt(QStringLiteral("T_PrimeData"), QStringLiteral("条件開始曜日_予約"))) : 0;
    const Value border = GetDt(QStringLiteral("T_基本設定"), QStringLiteral("予約罫線色"));
    borderText = QString::number(NullToZero(border));
    db::Recordset rs;
    try {
        rs.open(Cn(), QStringLiteral("SELECT \"Id\", \"日付\", \"勤務\" FROM \"Q_予約\""));
    } catch (const RosError& e) {
        LogOut(QStringLiteral("Load予約勤務 ") + e.text());
        ShowEditorFailure(EditorLoadFailureText(kReservationEditorName, QStringLiteral("予約勤務"), e));
        return;
    }
    grid.setRedraw(false);
    for (int i = 0; i < rs.rows(); ++i) {
        const int m = MemberIndexOfId(NullToZero(rs.cell(i, 0)));
        // An excluded member's rows stay stored, unseen, until he is
        // included again; those of no member at all are noMember's.
        if (m < 1 || m >= grid.Rows()) continue;
        int d = NullToZero(rs.cell(i, 1));
        // With a fixed weekday offset w the save stores day d as d + w - 1, and this undoes it:
        // with w = 3 a stored day 3 becomes column 1. A stored start of 0 means the days were not
        // shifted.
        if (s > 0) d -= w - 1;
        if (d < 1 || d > gModel.Day_Cnt) continue;
        grid.setTextMatrix(m, d, ShiftAbbr(NullToZero(rs.cell(i, 2))));
        grid.setAlignment(m, d, GridData::CenterBottom);
        予約セル色設定(m, d);
    }
    if (grid.Rows() > 1 && grid.Cols() > 1) {
        grid.setRow(1);
        grid.setCol(1);
    }
    grid.setRedraw(true);
}

// Works from the cell's present text, so the text has to be set before the call.
void ReservationEditor::予約セル色設定(int r, int c, bool mark)
{
    if (mark) {
        grid.setBackColour(r, c, kMarkBack);
        grid.setForeColour(r, c, kMarkFore);
        return;
    }
    const int code = AbbrColorCode(grid.TextMatrix(r, c));
    grid.setBackColour(r, c, KindCellBack(code));
    grid.setForeColour(r, c, KindCellFore(code));
}

// Recolours all cells from their texts, then draws the frames and lays the overlap colours on top;
// the reverse order would paint the overlaps over. The current cell and the redraw state are put
// back as the caller had them.
void ReservationEditor::予約選択色更新()
{
    const bool redraw = grid.Redraw();
    grid.setRedraw(false);
    const int row = grid.Row(), col = grid.Col();
    for (int r = 1; r < grid.Rows(); ++r)
        for (int c = 1; c < grid.Cols(); ++c) 予約セル色設定(r, c);
    GridRepaintMarks(grid, borderCode());
    Check予約不可重複();
    grid.setRow(row);
    grid.setCol(col);
    grid.setRedraw(redraw);
}

// Compares the grid as it stands, saved or not, with the stored impossible shifts. It only adds
// the overlap colour: a cell whose overlap has gone gets its own colour back through 予約選択色更新,
// which recolours before it calls this.
bool ReservationEditor::Check予約不可重複()
{
    const int w = GetFixedWeekdayOffset();
    const int s = w > 0 ? NullToZero(GetDt(QStringLiteral("T_PrimeData"), QStringLiteral("条件開始曜日_不可"))) : 0;
    const int wd = WeekdayOf(GetPeriodStartDate());
    const int byNumber = IsFlagNoBase() ? 1 : 0;
    struct Rec {
        int m, d;
        qint32 mask;
    };
    std::vector<Rec> recs;
    db::Recordset rs;
    try {
        rs.open(Cn(), QStringLiteral("SELECT \"Id\", \"日付\", \"勤務\" FROM \"Q_不可\" WHERE \"勤務\" > 0"));
    } catch (const RosError& e) {
        LogOut(QStringLiteral("Check予約不可重複 ") + e.text());
        return false;
    }
    for (int i = 0; i < rs.rows(); ++i) {
        int d = NullToZero(rs.cell(i, 1));
        // The shift is counted from the weekday of the period's first day: with wd = 4 a stored
        // day 4 becomes day 1.
        if (s > 0) d -= wd - 1;
        if (d < 1 || d > gModel.Day_Cnt) continue;
        // The mask with 0x7FFFFFFF keeps the low 31 bits, so the narrowing to qint32 cannot give a
        // negative number.
        recs.push_back({MemberIndexOfId(NullToZero(rs.cell(i, 0))), d,
                        不可勤務値変換(static_cast<qint32>(rs.cell(i, 2).toInt64() & 0x7FFFFFFF), gSettings.不可_NUM_FLAG)});
    }
    overlaps = 0;
    for (const Rec& x : recs) {
        // Index 0 or less means the ID belongs to no member, and row 0 holds the headers.
        if (x.m <= 0 || x.m >= grid.Rows()) continue;
        const qint32 n = ShiftNoOfAbbr(grid.TextMatrix(x.m, x.d));
        // An empty or unknown text names no shift, and the codes Undecided and Any name no
        // particular one, so none of them can clash.
        if (n <= 0 || n == shiftcode::Undecided || n == shiftcode::Any) continue;
        // The bits as the creation run reads them (the masks in their
        // current form, by number or position as フラグNo基準 says).
        if (!ImpossibleMaskHolds(x.mask, n, byNumber) || IsRestShift(n)) continue;
        grid.setBackColour(x.m, x.d, KindCellBack(12));
        grid.setForeColour(x.m, x.d, 1);
        ++overlaps;
    }
    overlapText = overlaps == 0 ? QString() : QStringLiteral("不可勤務と %1 個の重複有り！").arg(overlaps);
    return overlaps > 0;
}

void ReservationEditor::redrawSelectionMarks()
{
    GridSetCellMark(grid, borderCode(), 3);
}

// The dialog gets the grid, the present text and the list of choices through gDialog; nothing is
// written to the cell here. The list begins with an empty entry, followed by one abbreviation per
// shift kind. The header row and column take no input.
bool ReservationEditor::予約勤務入力()
{
    if (grid.Row() < 1 || grid.Col() < 1) return false;
    gDialog.DialogOk = false;
    gDialog.InputTarget = &grid;
    gDialog.InputValue = Value(grid.Text());
    QStringList list{QString()};
    for (int p = 1; p <= gModel.Type_Cnt; ++p) list << NullToSpc(gModel.Type_Table.get(p, 2));
    gDialog.InputFields = list;
    const bool ok = OpenAbbrDialog(QStringLiteral("色指示"));
    gDialog.InputTarget = nullptr;
    gFlags.SubDataChanged = 3;
    redrawSelectionMarks();
    Check予約不可重複();
    return ok;
}

// Empties the cells marked one by one, which need not be adjacent, and removes their marks. The
// colours stay as they were until the caller runs 予約選択色更新.
void ReservationEditor::予約選択消去()
{
    for (int r = grid.FixedRows(); r < grid.Rows(); ++r)
        for (int c = grid.FixedCols(); c < grid.Cols(); ++c)
            if (IsMarkedCell(grid, r, c)) {
                grid.setTextMatrix(r, c, QString());
                grid.setCellMark(r, c, GridData::Mark{});
            }
}

// True tells the grid that the key is used up, false leaves it to the grid's own handling. Enter
// and Delete are taken before the Ctrl test; copy, paste and cut need Ctrl and a current cell
// among the days.
bool ReservationEditor::keyDown(int key, bool ctrl)
{
    const bool inDays = grid.Row() >= 1 && grid.Col() >= 1;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        EnterNavigate(grid);
        return true;
    }
    if (key == Qt::Key_Delete) {
        grid.setText(QString());
        GridSetCellMark(grid, 0, 3);
        予約選択消去();
        予約選択色更新();
        gFlags.DataChanged = -1;
        gFlags.SubDataChanged = 3;
        return true;
    }
    if (!ctrl || !inDays) return false;
    if (key == Qt::Key_C) {
        FlexCopy(grid);
    } else if (key == Qt::Key_V) {
        FlexPaste(grid, false, QString(), 999);
        redrawSelectionMarks();
        Check予約不可重複();
        gFlags.DataChanged = -1;
        gFlags.SubDataChanged = 3;
    } else if (key == Qt::Key_X) {
        FlexCopy(grid);
        grid.setText(QString());
        GridSetCellMark(grid, 0, 3);
        gFlags.DataChanged = -1;
        gFlags.SubDataChanged = 3;
    } else {
        return false;
    }
    return true;
}

// Replaces the whole table or changes nothing: one bad line refuses the entire paste, and the user
// has to confirm before the first cell is touched.
bool ReservationEditor::pasteTable(const QString& text)
{
    if (text.isEmpty()) {
        MsgBox(QStringLiteral("クリップボードにテキストデータがありません。"), btn::OkOnly, TiTle());
        return false;
    }
    const PastedReservations p = ParseReservationPaste(text);
    if (!p.errors.isEmpty()) {
        MsgBoxRequest r;
        r.prompt = kRule + QStringLiteral("\r\n以下のデータが不正です！\r\n") + kRule + QStringLiteral("\r\n") + p.errors +
                   QStringLiteral("\r\n\r\n") + kRule + QStringLiteral("\r\nクリップボード内容\r\n") + kRule + QStringLiteral("\r\n") +
                   (text.size() <= kShownPasteChars ? text : text.left(kShownPasteChars) + QStringLiteral("\r\n…"));
        r.buttons = 0;
        r.title = QStringLiteral("データエラー");
        r.width = 500;
        r.height = 400;
        r.mode = 1;
        ui().msgBox(r);
        return false;
    }
    if (MsgBox(QStringLiteral("クリップボードから予約データを転記します。\r\n\r\nよろしいですか？"), btn::OkCancel,
               QStringLiteral("予約入力")) != answer::Ok)
        return false;
    grid.setRedraw(false);
    const int members = grid.Rows() - 1;
    // All cells are emptied first, so a member without a line in the paste ends with no
    // reservations instead of keeping the old ones.
    for (int r = 1; r <= members; ++r)
        for (int c = 1; c < grid.Cols(); ++c) {
            grid.setTextMatrix(r, c, QString());
            grid.setCellMark(r, c, GridData::Mark{});
            grid.setAlignment(r, c, GridData::CenterCenter);
            予約セル色設定(r, c);
        }
    for (int r = 1; r <= members; ++r) {
        const qint32 id = MemberIdOf(r);
        // Lines are matched by ID, not by position, so the pasted table may be in another order
        // than the roster. The break lets the first line win when an ID occurs twice.
        for (size_t i = 0; i < p.lines.size() && static_cast<int>(i) < members; ++i) {
            // The ID is compared as a number, so "007" finds member 7.
            if (vb::CInt(vb::Val(p.lines[i][0])) != id) continue;
            for (int d = 1; d <= gModel.Day_Cnt && d < grid.Cols(); ++d) {
                grid.setTextMatrix(r, d, p.lines[i][d]);
                予約セル色設定(r, d);
            }
            break;
        }
    }
    GridRepaintMarks(grid, borderCode());
    gFlags.DataChanged = -1;
    grid.setRedraw(true);
    Check予約不可重複();
    return true;
}

// The text is checked before borderText takes it, so that the conversion in borderCode does not
// meet a number beyond its range. While loading is set, the change is drawn but not recorded as
// the user's.
bool ReservationEditor::setBorder(const QString& text)
{
    const std::optional<double> v = vb::ValChecked(text);
    if (!v || !vb::FitsLong(*v)) {
        MsgBox(QStringLiteral("予約罫線色に「%1」は入りません（数が大きすぎます）。\r\n\r\n色番号（0～56）を入力して下さい。予約罫線色は %2 のままです。")
                   .arg(QuotedValue(text), borderText),
               btn::OkOnly | btn::Exclamation, QStringLiteral("予約罫線色"));
        return false;
    }
    borderText = text;
    GridRepaintMarks(grid, borderCode());
    if (!loading) {
        ChangeFlagAdd(QStringLiteral("予約罫線"));
        gFlags.SubDataChanged = 3;
    }
    return true;
}

// Deletes and rewrites the shown members' rows. An empty cell or one without a valid abbreviation
// gets no row, which is how a reservation is removed.
bool ReservationEditor::Save予約勤務()
{
    const int members = grid.Rows() - 1;
    if (gModel.Mem_Cnt < 1 || members < 1) {
        // No member shown: only the rows of no member told at the open go.
        return noMember.dropAlone(QStringLiteral("T_Work_予約"));
    }
    const int w = GetFixedWeekdayOffset();
    // Column d is stored as first + d - 1. With w = 3 and 31 days the columns 1 to 31 become the
    // days 3 to 33, and just this range is deleted below.
    const int first = w > 0 ? w : 1;
    const int days = gModel.Day_Cnt;
    return SaveByReplacement(
        [&](db::Connection& cn) {
            noMember.drop(cn);
            // Load予約勤務 shifts the days back only when this start is above 0, so it has to be
            // stored together with the shifted rows.
            if (w > 0) cn.execute(QStringLiteral("UPDATE \"T_PrimeData\" SET \"条件開始曜日_予約\" = ?1"), {Value(w)});
            cn.execute(QStringLiteral("UPDATE \"T_基本設定\" SET \"予約罫線色\" = ?1"), {Value(borderCode())});
            for (int r = 1; r <= members; ++r) {
                const qint32 id = MemberIdOf(r);
                // Only the shown members' rows are replaced.
                if (w > 0)
                    cn.execute(QStringLiteral("DELETE FROM \"T_Work_予約\" WHERE \"ID\" = ?1 AND \"日付\" >= ?2 AND \"日付\" <= ?3"),
                               {Value(id), Value(first), Value(first + days - 1)});
                else
                    cn.execute(QStringLiteral("DELETE FROM \"T_Work_予約\" WHERE \"ID\" = ?1"), {Value(id)});
                for (int d = 1; d <= days; ++d) {
                    const qint32 n = ShiftNoOfAbbr(grid.TextMatrix(r, d));
                    if (n > 0)
                        cn.execute(QStringLiteral("INSERT INTO \"T_Work_予約\" (\"ID\", \"日付\", \"勤務\") VALUES (?1, ?2, ?3)"),
                                   {Value(id), Value(first + d - 1), Value(n)});
                }
            }
        },
        {QStringLiteral("T_Work_予約")}, kReservationEditorName);
}

// Index 0 saves, any other cancels; true means the window may close. A refused overlap or a failed
// save returns false and leaves the input standing.
bool ReservationEditor::cmd閉じる_Click(int index)
{
    gDialog.DialogOk = false;
    if (index == 0) {
        if (!OverlapAllowsSave([this] { return Check予約不可重複(); }, kReservationEditorName)) return false;
        if (!Save予約勤務()) return false;
        // The change is recorded only when the grid differs from the snapshot of the load, so
        // saving an untouched grid adds no entry.
        if (GridSnapshot({&grid}) != snapshot) ChangeFlagAdd(QStringLiteral("予約設定"));
        gFlags.DataChanged = 1;
        MsgBox(QStringLiteral("保存完了"), btn::OkOnly | btn::SystemModal, TiTle());
        try {
            個人予約条件読込(1);
        } catch (const RosError& e) {
            // Stored, but the reservations in memory (the sheet's frames,
            // the next run's reservations) are the ones before.
            LogOut(QStringLiteral("個人予約条件読込 ") + e.text());
            ShowEditorFailure(EditorFailureText(
                kReservationEditorName + QStringLiteral("の保存後の読み込み中に"), e,
                QStringLiteral("予約勤務の変更はデータベースに保存されました。シートの予約の表示にはまだ反映されていません。\r\n") +
                    FileFaultAdvice(e) + QStringLiteral("予約勤務設定をもう一度開いて［保存］を押して下さい。")));
        }
        return true;
    }
    // Any value other than 0 counts as a change, so -1, 1 and 3 set elsewhere all lead to the
    // question. The flags are cleared once the user agrees to drop the changes.
    if (gFlags.DataChanged != 0 || gFlags.SubDataChanged != 0) {
        if (MsgBox(QStringLiteral("変更を保存せずに終了しますか？"), btn::OkCancel | btn::DefaultButton2 | btn::SystemModal,
                   QStringLiteral("確認")) != answer::Ok)
            return false;
        gFlags.DataChanged = 0;
        gFlags.SubDataChanged = 0;
    }
    return true;
}

}  // namespace ros
