/*
 * Keeps the planned days and tolerances of the members in a grid and derives the other columns and
 * the totals from them. load() reads the members, sizes the grid, fills in the stored figures and
 * then calculates; list input, typed keys and paste change cells and calculate again. The derived
 * texts stay in plain fields until the window fetches them. gFlags.DataChanged is shared with the
 * caller, so it is remembered on loading and put back on cancel. Grid row r stands for row r of
 * gModel.Member_Table from load to save, so neither may be reordered in between.
 */
#include "editors/conditions/planned_days_off_editor.h"

#include "common/grid_utils.h"
#include "common/state.h"
#include "editors/conditions/grid_frame.h"
#include "editors/conditions/input_dialogs.h"
#include "model/lookups.h"
#include "model/model_state.h"
#include "model/prime_loader.h"
#include "model/requirements_loader.h"
#include "platform/os/value_utils.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/os/error.h"
#include "platform/os/vb.h"
#include "platform/ui/ui.h"
#include "store/connections.h"
#include "store/recordset_access.h"
#include "common/logs.h"

#include <QtGlobal>

#include <limits>

namespace ros {

namespace {

constexpr qint32 kGrey = 0xF0F0F0;
constexpr int kMaxTolerance = 31;

QString numberText(double v) { return QString::number(v, 'g', 10); }

// Row 7 with id 12 gives "  7  012 " and the name. The name is filled in last, so a percent sign
// in it cannot be taken for a placeholder.
QString rowHeader(int row, qint32 id, const QString& name)
{
    return QStringLiteral("%1  %2 %3").arg(row, 3).arg(id, 3, 10, QLatin1Char('0')).arg(name);
}

}  // namespace

// These are suggestions only: the combo box is editable, and saving reduces whatever text it holds
// to a whole number.
QStringList RetryChoices()
{
    return {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("5"),
            QStringLiteral("7"), QStringLiteral("10"), QStringLiteral("15"), QStringLiteral("20")};
}

// "40" gives "31", "2.5" stays "2.5", and "0" or a blank cell gives the empty text.
QString ToleranceToStore(const QString& cellText)
{
    // A number beyond a Double's range is past every tolerance too.
    const double v = vb::ValChecked(cellText).value_or(static_cast<double>(kMaxTolerance));
    if (v == 0) return QString();
    return numberText(qMin(v, static_cast<double>(kMaxTolerance)));
}

QString ColumnTotalText(const GridData& g, int col, int firstRow, int lastRow)
{
    qint32 total = 0;
    for (int r = firstRow; r <= lastRow; ++r) {
        // The running total is rounded after each cell, so two cells of 2.5 give 2 and then 4, not
        // 5. A cell beyond a Double's range counts as 0.
        const double sum = static_cast<double>(total) + vb::ValChecked(g.TextMatrix(r, col)).value_or(0);
        // A 16-bit total: held at its bounds where it would overflow.
        total = vb::CInt(qBound(static_cast<double>(std::numeric_limits<qint16>::min()), sum,
                                static_cast<double>(std::numeric_limits<qint16>::max())));
    }
    return total > 0 ? QString::number(total) : QString();
}

// own_ is declared before grid in the class and so is built first; swapping the two declarations
// would bind the reference to a null pointer's target.
PlannedDaysOffEditor::PlannedDaysOffEditor() : own_(std::make_unique<GridData>()), grid(*own_) {}
// The grid is borrowed here and own_ stays null, so the caller's grid must outlive the editor.
PlannedDaysOffEditor::PlannedDaysOffEditor(GridData& g) : grid(g) {}
PlannedDaysOffEditor::~PlannedDaysOffEditor()
{
    // Covers a list dialog left by an exception, where the reset after the call in 予定休み数入力 was
    // skipped. Another editor's target is left alone.
    if (gDialog.InputTarget == &grid) gDialog.InputTarget = nullptr;
}

QString PlannedDaysOffEditor::limitText()
{
    return QStringList{QStringLiteral("日数：予定日数"), QString(), QStringLiteral("許容：勤務超過許容日数"),
                       QStringLiteral("　確保困難な場合に"), QStringLiteral("　予定日数を超過できる"),
                       QStringLiteral("　最大日数"), QStringLiteral("　空白/０は許容無し")}
        .join(QLatin1Char('\n'));
}

QString PlannedDaysOffEditor::retryLabel()
{
    return QStringList{QStringLiteral("許容適用再試行回数"), QStringLiteral("　許容日数が適用される再試行の回数"),
                       QStringLiteral("　例：２の場合、１回目は予定日数で確保を試行し、確保失敗した場合、２回目以降の試行から許容日数が適用される")}
        .join(QLatin1Char('\n'));
}

void PlannedDaysOffEditor::load()
{
    // Must come first: setWorkDaysMode, reached through Load予定休み数, overwrites the flag.
    callerDataChanged_ = gFlags.DataChanged;
    forgetTyped();
    ReadPrimeData();
    const int n = gModel.Mem_Cnt;
    grid.setFillStyle(GridData::Fill::Repeat);
    grid.setCols(pdcol::Count);
    // One row more than the members, for the headings. With no members only the heading row is
    // left, and the cursor is not placed below.
    grid.setRows(n + 1);
    grid.setFixedRows(1);
    grid.setFixedCols(1);
    const int widths[pdcol::Count] = {2000, 700, 650, 600, 600, 600, 600};
    for (int c = 0; c < pdcol::Count; ++c) {
        grid.setColWidth(c, widths[c]);
        grid.setColAlignment(c, c == 0 ? GridData::LeftCenter : GridData::RightCenter);
        for (int r = 0; r <= n; ++r) grid.setTextMatrix(r, c, QString());
    }
    grid.setTextMatrix(0, pdcol::日数, QStringLiteral("日数"));
    grid.setTextMatrix(0, pdcol::許容, QStringLiteral("許容"));
    grid.setTextMatrix(0, pdcol::補数, QStringLiteral("休み"));
    grid.setTextMatrix(0, pdcol::要求, QStringLiteral("要求"));
    grid.setTextMatrix(0, pdcol::過計, QStringLiteral("過計"));
    grid.setTextMatrix(0, pdcol::累計, QStringLiteral("累計"));
    for (int r = 1; r <= n; ++r) {
        grid.setTextMatrix(r, pdcol::氏名,
                           rowHeader(r, NullToZero(gModel.Member_Table(r, mcol::ID)), NullToSpc(gModel.Member_Table(r, mcol::氏名))));
        // Grey marks the calculated columns, which keyDown and the list input refuse.
        for (int c = pdcol::補数; c < pdcol::Count; ++c) grid.setBackColour(r, c, kGrey);
    }
    if (n >= 1) {
        grid.setRow(1);
        grid.setCol(pdcol::日数);
    }
    Load予定休み数();
    retryText = QString::number(gSettings.許容適用再試行回数);

    const QDate start = GetPeriodStartDate();
    dateText = QStringLiteral("%1年%2月").arg(start.year(), 4, 10, QLatin1Char('0')).arg(start.month(), 2, 10, QLatin1Char('0'));
    qint64 required = 0;
    try {
        要員設定読込();
        // Both loops stop at the smaller of the model's count and the table's bound. If 要員設定読込
        // throws, the sum stays 0 and the window still opens, because days and tolerances do not
        // depend on it.
        for (int p = 1; p <= gModel.Type_Cnt && p <= gModel.Require_Table.rowUpper(); ++p)
            for (int d = 1; d <= gModel.Day_Cnt && d <= gModel.Require_Table.colUpper(); ++d) required += gModel.Require_Table(p, d);
    } catch (const RosError& e) {
        LogOut(QStringLiteral("予定休み 要員設定読込 ") + e.text());
        ShowEditorFailure(EditorFailureText(
            kPlannedDaysOffEditorName + QStringLiteral("の要員数の読み込み中に"), e,
            QStringLiteral("「必要人員数」は正しくないことがあります。日数と許容はこのまま入力して保存できます。\r\n") +
                FileFaultAdvice(e) + kPlannedDaysOffEditorName + QStringLiteral("を開き直して下さい。")));
    }
    workDaysText = QStringLiteral("必要人員数 ") + QString::number(required);
    // Needed although setWorkDaysMode also calculates: that call happens only when the stored mode
    // is work days.
    Calc予定休み合計();
    // Restoring the stored mode has raised the flag, but a freshly loaded window counts as
    // unchanged.
    gFlags.DataChanged = 0;
}

void PlannedDaysOffEditor::Load予定休み数()
{
    db::Recordset rs;
    bool opened = true;
    try {
        rs.open(Cn(), QStringLiteral("SELECT \"Id\", \"予定休み数\", \"許容日数\" FROM \"T_Work_予定休み数\""));
    } catch (const RosError& e) {
        LogOut(QStringLiteral("Load予定休み数 ") + e.text());
        ShowEditorFailure(EditorLoadFailureText(kPlannedDaysOffEditorName, QStringLiteral("予定休みの日数"), e));
        // The rows are skipped, yet the stored mode below is still applied and the input columns
        // stay blank.
        opened = false;
    }
    grid.setRedraw(false);
    for (int i = 0; opened && i < rs.rows(); ++i) {
        const int m = MemberIndexOfId(NullToZero(rs.cell(i, 0)));
        if (m < 1 || m >= grid.Rows()) continue;  // not in the roster now: kept, not shown
        // Days are shown as whole numbers rounded half to even, so 8.5 appears as 8 and 9.5 as 10;
        // anything that rounds below 1 appears blank.
        const qint32 days = vb::CInt(vb::Val(NullToSpc(rs.cell(i, 1))));
        grid.setTextMatrix(m, pdcol::日数, days < 1 ? QString() : QString::number(days));
        const double tol = vb::Val(NullToSpc(rs.cell(i, 2)));
        grid.setTextMatrix(m, pdcol::許容, tol > 0 ? numberText(qMin(tol, static_cast<double>(kMaxTolerance))) : QString());
    }
    grid.setRedraw(true);
    if (gSettings.予定休み日数区分 == 1) setWorkDaysMode(true);
}

// Fills the calculated columns from 日数, so it has to run after every change of a cell, of the mode
// or of the past totals. A blank 日数 counts as 0.
void PlannedDaysOffEditor::Calc予定休み合計()
{
    const int n = grid.Rows() - 1;
    const int days = gModel.Day_Cnt;
    // Column 32 of Member_Sum supplies the past total. A table too narrow or too short for the
    // member gives 0 instead of an index out of bounds.
    const bool sumOk = gModel.Member_Sum.colUpper() >= 32;
    for (int r = 1; r <= n; ++r) {
        const double planned = vb::Val(grid.TextMatrix(r, pdcol::日数));
        const double past = sumOk && r <= gModel.Member_Sum.rowUpper() ? static_cast<double>(gModel.Member_Sum(r, 32)) : 0.0;
        grid.setTextMatrix(r, pdcol::要求, QString::number(days));
        grid.setTextMatrix(r, pdcol::過計, numberText(past));
        grid.setTextMatrix(r, pdcol::補数, numberText(days - planned));
        // Work days accumulate in both modes. With 30 days, a past total of 5 and 8 planned days
        // off the result is 5 + 30 - 8 = 27; with 20 planned work days it is 20 + 5 = 25.
        grid.setTextMatrix(r, pdcol::累計, numberText(workDaysMode ? planned + past : past + days - planned));
    }
    // The complement is headed by the opposite of what is entered.
    grid.setTextMatrix(0, pdcol::補数, workDaysMode ? QStringLiteral("休み") : QStringLiteral("勤務"));
    sums[0] = QStringLiteral("計");
    for (int c = 1; c < pdcol::Count; ++c) sums[c] = ColumnTotalText(grid, c, 1, n);
}

// The entered figures are not converted: an 8 meant as days off is read as 8 work days from now
// on, and only the texts and calculated columns change.
void PlannedDaysOffEditor::setWorkDaysMode(bool on)
{
    workDaysMode = on;
    if (on) {
        lead[0] = QStringLiteral("月間予定勤務日数");
        lead[1] = QStringLiteral("月内の予定勤務日数を入力。空白も可。");
        caption = QStringLiteral("予定勤務日数");
    } else {
        lead[0] = QStringLiteral("月間予定休み日数");
        lead[1] = QStringLiteral("月内の予定休み日数を入力。空白も可。");
        caption = QStringLiteral("予定休み日数");
    }
    Calc予定休み合計();
    gFlags.DataChanged = 1;
}

void PlannedDaysOffEditor::edited()
{
    gFlags.DataChanged = -1;
}

// Hands the dialog its choices, the current value and the grid through gDialog; no cell is written
// here. Outside the two input columns or on the heading row no dialog opens.
bool PlannedDaysOffEditor::予定休み数入力()
{
    const int c = grid.Col();
    if (c != pdcol::日数 && c != pdcol::許容) return false;
    if (grid.Row() < 1) return false;
    QStringList l;
    for (int d = 1; d <= gModel.Day_Cnt; ++d) l << QString::number(d);
    gDialog.DialogOk = false;
    gDialog.InputFields = QStringList{QString()} + l;
    gDialog.InputValue = Value(vb::Val(grid.Text()));
    gDialog.InputTarget = &grid;
    const bool ok = OpenListDialog();
    // The pointer is needed only while the dialog runs and must not outlive the grid.
    gDialog.InputTarget = nullptr;
    if (ok) edited();
    Calc予定休み合計();
    return ok;
}

// The first digit replaces the cell's text and later ones are appended: over an old "8", typing 1
// and 2 gives "1" and then "12". A cell counts as the one typed into until a digit goes to another
// cell or forgetTyped is called.
void PlannedDaysOffEditor::typeDigit(QChar digit)
{
    const int r = grid.Row(), c = grid.Col();
    const QString text = (r == typedRow_ && c == typedCol_) ? grid.Text() + digit : QString(digit);
    grid.setText(text);
    typedRow_ = r;
    typedCol_ = c;
    edited();
}

bool PlannedDaysOffEditor::keyDown(int key)
{
    const int c = grid.Col();
    if (c != pdcol::日数 && c != pdcol::許容) return false;
    if (grid.Row() < 1) return false;
    bool taken = true;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        const int last = grid.Rows() - 1;
        // Enter walks down the column and, from the last member, goes to the first member of the
        // next column, as from 日数 to 許容.
        if (grid.Row() < last) {
            grid.setRow(grid.Row() + 1);
        } else if (c < grid.Cols() - 1) {
            grid.setRow(1);
            grid.setCol(c + 1);
        }
    } else if (key == Qt::Key_Delete) {
        grid.setText(QString());
        edited();
    } else if (key == Qt::Key_Backspace) {
        const QString t = grid.Text();
        if (!t.isEmpty()) {
            grid.setText(t.left(t.size() - 1));
            edited();
        }
    } else if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        // Typing has no upper limit here. A tolerance of 45 stays on the screen and is cut to 31
        // only when stored.
        typeDigit(QChar(u'0' + (key - Qt::Key_0)));
    } else {
        taken = false;
    }
    Calc予定休み合計();
    return taken;
}

void PlannedDaysOffEditor::paste(const QString& text)
{
    FlexPasteText(grid, text, QString(), 2);
    Calc予定休み合計();
    // Set whatever the text held, so even a paste that alters no cell counts as a change.
    edited();
}

bool PlannedDaysOffEditor::Save予定休み数()
{
    const int n = grid.Rows() - 1;
    const qint32 mode = workDaysMode ? 1 : 0;
    // The fraction is dropped, so "2.7" becomes 2, and text that does not begin with a number
    // becomes 0.
    const qint32 retry = vb::CInt(vb::Int(vb::Val(retryText)));
    const bool ok = SaveByReplacement(
        [&](db::Connection& cn) {
            // Only the rows of the members shown are replaced: the figures
            // of members not in the roster now stay for their return.
            for (int r = 1; r <= n; ++r) {
                const qint32 id = NullToZero(gModel.Member_Table(r, mcol::ID));
                // Deleting first lets the insert serve members with and without a stored row. A
                // blank 日数 is stored as 0, which loading shows as blank again.
                cn.execute(QStringLiteral("DELETE FROM \"T_Work_予定休み数\" WHERE \"Id\" = ?1"), {Value(id)});
                cn.execute(QStringLiteral("INSERT INTO \"T_Work_予定休み数\" (\"Id\", \"予定休み数\", \"許容日数\") VALUES (?1, ?2, ?3)"),
                           {Value(id), Value(vb::Val(grid.TextMatrix(r, pdcol::日数))),
                            Value(ToleranceToStore(grid.TextMatrix(r, pdcol::許容)))});
            }
            // Both settings go through the same connection as the rows, so they are kept or rolled
            // back together with them.
            cn.execute(QStringLiteral("UPDATE \"T_基本設定\" SET \"予定休み日数区分\" = ?1"), {Value(mode)});
            cn.execute(QStringLiteral("UPDATE \"T_設定値\" SET \"許容適用再試行回数\" = ?1"), {Value(retry)});
        },
        {QStringLiteral("T_Work_予定休み数")}, kPlannedDaysOffEditorName);
    if (!ok) return false;
    // The settings in memory follow only after a successful save; otherwise they would differ from
    // the database.
    gSettings.予定休み日数区分 = mode;
    gSettings.許容適用再試行回数 = retry;
    return true;
}

bool PlannedDaysOffEditor::cmd閉じる_Click(int index)
{
    gDialog.DialogOk = false;
    if (index == 0) {
        // A failed save keeps the window open with its entries, so the user can try again or
        // cancel.
        if (!Save予定休み数()) return false;
        MsgBox(QStringLiteral("保存完了"), btn::OkOnly | btn::SystemModal, TiTle());
        // Saving is itself a change for the caller, so its remembered flag is not put back here.
        gFlags.DataChanged = 1;
        forgetTyped();
        return true;
    }
    if (!ConfirmCancelClose()) return false;
    // Nothing saved: the caller finds its own unsaved state again.
    gFlags.DataChanged = callerDataChanged_;
    forgetTyped();
    return true;
}

}  // namespace ros
