/*
 * Fills, checks and stores three grids of shift order rules: the next-day matrix, the forbidden
 * patterns and the required patterns. The matrix lives as one bit mask per shift number in
 * gModel.DayBefore_Table; each edit rebuilds the masks from the grid, and the write takes them
 * from there. The patterns live in their grids, while stored data these cannot show is held in
 * file-level variables between load and write. For a pattern grid the order is therefore build,
 * load, edit, check, write; a write without its load would lose what was held back.
 */
#include "editors/conditions/sequence_grids.h"

#include "common/state.h"
#include "editors/conditions/group_picker.h"
#include "editors/conditions/input_dialogs.h"
#include "common/text_utils.h"
#include "common/colour_codes.h"
#include "model/model_state.h"
#include "model/shift_kinds.h"
#include "platform/os/message_text.h"
#include "platform/os/value_utils.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/ui/ui.h"
#include "store/connections.h"

#include <map>

namespace ros {

namespace {

// What the pattern load found that the grids cannot show: the stored
// masks behind "混" days of the forbidden grid, and whole stored rows that
// have no place in either grid (kept as read and written back).
struct StoredRows {
    QStringList columns;
    std::vector<db::Params> rows;
};
// Keyed by grid row and day. It describes the grid loaded last, as each load clears it.
std::map<std::pair<int, int>, qint32> g_kinsiMixed;
StoredRows g_kinsiUnfit;
StoredRows g_hissuUnfit;

const QString kMixed = QStringLiteral("混");

// Cuts off fractions, so 3.9 gives 3, and returns 0 for a value that is no number or does not fit
// 32 bits. The range is tested before the cast because casting a double that is out of range is
// undefined in C++.
qint32 numberOf(const Value& v)
{
    bool ok = false;
    const double d = v.toReal(&ok);
    if (!ok || d < -2147483648.0 || d > 2147483647.0) return 0;
    return static_cast<qint32>(d);
}

// cols and p must have the same length and order, as the n-th value is bound to the n-th column:
// "No" and "d1" become ("No","d1") VALUES (?1,?2). Table and column names go into the statement as
// text and have to come from the program or the schema, not from input.
void insertRow(db::Connection& cn, const QString& table, const QStringList& cols, const db::Params& p)
{
    QStringList names, marks;
    for (int i = 0; i < cols.size(); ++i) {
        names << QLatin1Char('"') + cols[i] + QLatin1Char('"');
        marks << QStringLiteral("?%1").arg(i + 1);
    }
    // The form of arg with several strings replaces all places in one pass, so a percent sign
    // inside a name is not taken for another place.
    cn.execute(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)").arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))), p);
}

// Takes only the column names; the rows stay in rs, where the caller sorts them into the grid or
// into rows. All columns are selected so that a row held back can be written again complete,
// including columns the grids do not use.
StoredRows readAll(const QString& table, db::Recordset& rs)
{
    rs.open(Cn(), QStringLiteral("SELECT * FROM \"%1\"").arg(table));
    StoredRows s;
    for (int i = 0; i < rs.fieldCount(); ++i) s.columns << rs.field(i).name;
    return s;
}

// Row 0 must exist already. A header or width missing from its list becomes an empty text or 0,
// because value() does not fail beyond the end.
void headerRow(GridData& g, int cols, const QStringList& headers, const QList<int>& widths)
{
    g.setCols(cols);
    for (int c = 0; c < cols; ++c) {
        g.setTextMatrix(0, c, headers.value(c));
        g.setColWidth(c, widths.value(c));
    }
}

}  // namespace

// --- next-day matrix

QString DayBeforeRowHeader(qint32 no)
{
    const QString abbr = ShiftAbbr(no);
    const int pad = qMax(0, 3 - LenAnsiB(Value(abbr)));
    return QStringLiteral("%1 ").arg(no, 2, 10, QLatin1Char('0')) + abbr + QString(pad, QLatin1Char(' ')) + QLatin1Char(' ') +
           ShiftNameOfNo(no);
}

// Expects DayBefore_Table to be large enough for index 31. Numbers outside 1 to 31 are passed
// over, as a mask has no place for them here.
void LoadDayBeforeTable()
{
    db::Recordset rs;
    rs.open(Cn(), QStringLiteral("SELECT * FROM \"T_DayBefore_Table\""));
    const int noCol = rs.fieldIndex(QStringLiteral("No")), valCol = rs.fieldIndex(QStringLiteral("値"));
    for (int r = 0; r < rs.rows(); ++r) {
        const qint32 n = numberOf(rs.cell(r, noCol));
        if (n < 1 || n > 31) continue;
        gModel.DayBefore_Table[static_cast<size_t>(n)] = Value(numberOf(rs.cell(r, valCol)));
    }
}

// Reloads the masks and draws them, dropping what was changed in memory before. Rows and columns
// follow the order of the kinds, whereas masks and bits go by shift number: if position 2 holds
// shift 5, row 2 shows DayBefore_Table[5].
void BuildDayBeforeGrid(GridData& g)
{
    // 33 entries, so that a shift number can be used as the index directly; the old masks are
    // emptied, since the table may lack a row for some number.
    gModel.DayBefore_Table.assign(33, Value());
    LoadDayBeforeTable();
    const bool redraw = g.Redraw();
    g.setRedraw(false);
    g.setFillStyle(GridData::Fill::Repeat);
    const int k = gModel.Type_Cnt;
    g.setRows(k + 1);
    g.setCols(k + 1);
    g.setFixedRows(1);
    g.setFixedCols(1);
    g.setColWidth(0, 1600);
    g.setColAlignment(0, GridData::LeftCenter);
    for (int c = 1; c <= k; ++c) {
        g.setColWidth(c, 400);
        g.setColAlignment(c, GridData::CenterCenter);
    }
    g.setTextMatrix(0, 0, QString());
    for (int i = 1; i <= k; ++i) {
        const qint32 no = ShiftNoAt(i);
        g.setTextMatrix(i, 0, DayBeforeRowHeader(no));
        g.setTextMatrix(0, i, ShiftAbbr(no));
    }
    for (int r = 1; r <= k; ++r) {
        const qint32 mask = numberOf(gModel.DayBefore_Table[static_cast<size_t>(ShiftNoAt(r))]);
        for (int c = 1; c <= k; ++c) {
            // A cell is marked when the row's mask has the bit of the column's shift.
            const bool set = (mask & ShiftBit(ShiftNoAt(c))) != 0;
            g.setTextMatrix(r, c, set ? kForbidMark : QString());
            g.setBackColour(r, c, set ? ColorCodeToRgb(12) : 0);
        }
    }
    if (k >= 1) {
        g.setRow(1);
        g.setCol(1);
    }
    g.setRedraw(redraw);
}

// Rebuilds each shown row's mask from nothing, so bits of kinds without a column drop out. Entries
// of numbers without a row are not touched; WriteDayBeforeTable decides about those.
void DayBeforeMatrixToMasks(const GridData& g)
{
    const int k = gModel.Type_Cnt;
    for (int r = 1; r <= qMin(g.Rows() - 1, k); ++r) {
        qint32 mask = 0;
        for (int c = 1; c <= qMin(g.Cols() - 1, k); ++c)
            if (g.TextMatrix(r, c) == kForbidMark) mask |= ShiftBit(ShiftNoAt(c));
        gModel.DayBefore_Table[static_cast<size_t>(ShiftNoAt(r))] = Value(mask);
    }
}

// The text alone decides whether a cell is set; the colour only follows it. The masks are rebuilt
// at once, because the write reads them and not the grid.
void ToggleDayBefore(GridData& g)
{
    const bool on = g.Text() != kForbidMark;
    g.setText(on ? kForbidMark : QString());
    g.setCellBackColor(ColorCodeToRgb(on ? 12 : 15));
    DayBeforeMatrixToMasks(g);
}

void ClearDayBefore(GridData& g)
{
    g.setText(QString());
    g.setCellBackColor(0);
    DayBeforeMatrixToMasks(g);
}

// To be called after the paste has put its text in the cell: anything but the forbid mark is
// coloured as not set and gives no bit.
void ColourPastedDayBefore(GridData& g)
{
    g.setCellBackColor(ColorCodeToRgb(g.Text() == kForbidMark ? 12 : 15));
    DayBeforeMatrixToMasks(g);
}

// Writes a row for each number from 1 to 31, with 0 for those whose bit is missing in kindNumbers,
// so a kind that no longer exists leaves no rule behind. Delete and inserts run on the caller's
// connection and belong to whatever transaction it has opened.
void WriteDayBeforeTable(db::Connection& cn, qint32 kindNumbers)
{
    cn.execute(QStringLiteral("DELETE FROM \"T_DayBefore_Table\""));
    for (int n = 1; n <= 31; ++n) {
        const qint32 v = (kindNumbers & ShiftBit(n)) != 0 ? numberOf(gModel.DayBefore_Table[static_cast<size_t>(n)]) : 0;
        cn.execute(QStringLiteral("INSERT INTO \"T_DayBefore_Table\" (\"No\", \"値\") VALUES (?1, ?2)"), {n, v});
    }
}

// --- patterns

void BuildKinsiGrid(GridData& g)
{
    const bool redraw = g.Redraw();
    g.setRedraw(false);
    g.setFillStyle(GridData::Fill::Repeat);
    g.setRows(kKinsiRows + 1);
    QStringList h{QString()};
    for (int d = 1; d <= 7; ++d) h << QStringLiteral("%1日").arg(d);
    h << QStringLiteral("^Grp") << QStringLiteral("メモ");
    headerRow(g, 10, h, {300, 500, 500, 500, 500, 500, 500, 500, 600, 2000});
    g.setFixedRows(1);
    g.setFixedCols(1);
    for (int c = 0; c <= kKinsiGrpCol; ++c) g.setColAlignment(c, GridData::CenterCenter);
    g.setForeColour(0, kKinsiGrpCol, 0x0000FF);
    for (int r = 1; r <= kKinsiRows; ++r) {
        for (int c = 0; c < 10; ++c) g.setTextMatrix(r, c, QString());
        g.setTextMatrix(r, 0, QString::number(r));
        g.setBackColour(r, kKinsiGrpCol, 0xF0F0D0);
        g.setForeColour(r, kKinsiGrpCol, 0x0000FF);
    }
    g.setRedraw(redraw);
}

// The same build for the required patterns, with two days to a row. It too must run before its
// load, which looks for empty rows.
void BuildHissuGrid(GridData& g)
{
    const bool redraw = g.Redraw();
    g.setRedraw(false);
    g.setFillStyle(GridData::Fill::Repeat);
    g.setRows(kHissuRows + 1);
    headerRow(g, 5, {QString(), QStringLiteral("1日"), QStringLiteral("2日"), QStringLiteral("^Grp"), QStringLiteral("メモ")},
              {300, 600, 600, 600, 2000});
    g.setFixedRows(1);
    g.setFixedCols(1);
    for (int c = 0; c <= kHissuGrpCol; ++c) g.setColAlignment(c, GridData::CenterCenter);
    g.setForeColour(0, kHissuGrpCol, 0x0000FF);
    for (int r = 1; r <= kHissuRows; ++r) {
        for (int c = 0; c < 5; ++c) g.setTextMatrix(r, c, QString());
        g.setTextMatrix(r, 0, QString::number(r));
        g.setBackColour(r, kHissuGrpCol, 0xF0F0D0);
        g.setForeColour(r, kHissuGrpCol, 0x0000FF);
    }
    g.setRedraw(redraw);
}

QString PatternDayText(qint32 mask, bool forbidden)
{
    // Both grids show a day of several kinds as "混": the forbidden grid
    // keeps its stored mask for the save while the cell is unchanged.
    Q_UNUSED(forbidden);
    const quint32 m = static_cast<quint32>(mask);
    // m & (m - 1) removes the lowest bit, so 0 is left only when a single bit was set: 8 & 7 is 0,
    // but 12 & 11 is 8. The unsigned copy keeps m - 1 defined for the top bit as well. The mask of
    // all kinds is excepted, since with one kind it too has a single bit.
    if (m != 0 && (m & (m - 1)) == 0 && mask != AllShiftsMask()) {
        const qint32 no = ShiftNoOfBit(mask);
        // The bit belongs to a shift that has no position among the present kinds, so there is no
        // abbreviation to show.
        if (ShiftPosOf(no) == 0) return QStringLiteral("Err");
    }
    return MaskToAbbr(mask, QStringLiteral("-"));
}

// Puts each stored row at the grid row of its No. With No 3, cnt 2, d1 = 8 and d2 = 12, row 3
// shows one kind on day 1 and "混" on day 2, and 12 is remembered under {3, 2} for the save.
void LoadKinsiPattern(GridData& g, PatternLoadReport& report)
{
    g_kinsiMixed.clear();
    db::Recordset rs;
    g_kinsiUnfit = readAll(QStringLiteral("T_KinsiPattern"), rs);
    g_kinsiUnfit.rows.clear();
    const int noCol = rs.fieldIndex(QStringLiteral("No")), cntCol = rs.fieldIndex(QStringLiteral("cnt"));
    const int grpCol = rs.fieldIndex(QStringLiteral("Grp")), memoCol = rs.fieldIndex(QStringLiteral("メモ"));
    for (int i = 0; i < rs.rows(); ++i) {
        const qint32 r = numberOf(rs.cell(i, noCol));
        const qint32 cnt = numberOf(rs.cell(i, cntCol));
        // Besides numbers out of range, a second row with the same No ends here, since its grid
        // row is already filled. The first one read keeps the place.
        if (r < 1 || r > kKinsiRows || cnt < 1 || cnt > 7 || !g.TextMatrix(r, 1).isEmpty()) {
            // The row is copied whole, in the order of g_kinsiUnfit.columns, which insertRow needs
            // to put it back.
            db::Params p;
            for (int c = 0; c < rs.fieldCount(); ++c) p.push_back(rs.cell(i, c));
            g_kinsiUnfit.rows.push_back(p);
            report.unfit << QStringLiteral("連続勤務禁止パターン No=%1 cnt=%2").arg(NullToSpc(rs.cell(i, noCol)), NullToSpc(rs.cell(i, cntCol)));
            continue;
        }
        for (int k = 1; k <= cnt; ++k) {
            const int dc = rs.fieldIndex(QStringLiteral("d%1").arg(k));
            // A day column missing from the table counts as an empty mask.
            const qint32 mask = dc >= 0 ? numberOf(rs.cell(i, dc)) : 0;
            const QString t = PatternDayText(mask, true);
            g.setTextMatrix(r, k, t);
            if (t == kMixed) g_kinsiMixed[{r, k}] = mask;
        }
        g.setTextMatrix(r, kKinsiGrpCol, grpCol >= 0 ? NullToSpc(rs.cell(i, grpCol)) : QString());
        g.setTextMatrix(r, 9, memoCol >= 0 ? NullToSpc(rs.cell(i, memoCol)) : QString());
    }
}

// Like LoadKinsiPattern, but with two fixed days and no count. Masks of "混" days are not
// remembered, because CheckHissuGrid refuses such a cell. skipHoliday may be null when the caller
// does not want the setting.
void LoadHissuPattern(GridData& g, PatternLoadReport& report, bool* skipHoliday)
{
    db::Recordset rs;
    g_hissuUnfit = readAll(QStringLiteral("T_HissuPattern"), rs);
    g_hissuUnfit.rows.clear();
    const int noCol = rs.fieldIndex(QStringLiteral("No"));
    const int d1 = rs.fieldIndex(QStringLiteral("d1")), d2 = rs.fieldIndex(QStringLiteral("d2"));
    const int grpCol = rs.fieldIndex(QStringLiteral("Grp")), memoCol = rs.fieldIndex(QStringLiteral("メモ"));
    for (int i = 0; i < rs.rows(); ++i) {
        const qint32 r = numberOf(rs.cell(i, noCol));
        if (r < 1 || r > kHissuRows || !g.TextMatrix(r, 1).isEmpty()) {
            db::Params p;
            for (int c = 0; c < rs.fieldCount(); ++c) p.push_back(rs.cell(i, c));
            g_hissuUnfit.rows.push_back(p);
            report.unfit << QStringLiteral("連続勤務必須パターン No=%1").arg(NullToSpc(rs.cell(i, noCol)));
            continue;
        }
        g.setTextMatrix(r, 1, PatternDayText(numberOf(rs.cell(i, d1)), false));
        g.setTextMatrix(r, 2, PatternDayText(numberOf(rs.cell(i, d2)), false));
        g.setTextMatrix(r, kHissuGrpCol, grpCol >= 0 ? NullToSpc(rs.cell(i, grpCol)) : QString());
        g.setTextMatrix(r, 4, memoCol >= 0 ? NullToSpc(rs.cell(i, memoCol)) : QString());
    }
    if (skipHoliday) {
        Cn();  // the setting lives in the same database
        const Value v = Cn().scalar(QStringLiteral("SELECT \"連続必須休日スキップ\" FROM \"T_基本設定\" LIMIT 1"));
        *skipHoliday = numberOf(v) != 0;
    }
}

// Stops at the first bad row and returns false. A row needs both days or neither, and each must
// name one kind, so "混" and "-" are refused although the load can show them.
bool CheckHissuGrid(GridData& g)
{
    for (int r = 1; r < g.Rows(); ++r) {
        // The current row moves along with the check, so the row at fault is the current one when
        // the box appears.
        g.setRow(r);
        const QString a = g.TextMatrix(r, 1), b = g.TextMatrix(r, 2);
        QString msg;
        if (a.isEmpty() != b.isEmpty()) {
            msg = QStringLiteral("空白は使用できません！");
        } else {
            QString sa = a, sb = b;
            if (ShiftNoOfAbbr(sa) < 0 || ShiftNoOfAbbr(sb) < 0 || a == kMixed || b == kMixed || a == QStringLiteral("-") ||
                b == QStringLiteral("-"))
                msg = QStringLiteral("使用できない記号が使われています");
        }
        if (!msg.isEmpty()) {
            g.setColSel(0);
            MsgBox(msg, btn::OkOnly, QStringLiteral("連続勤務必須パターン"));
            return false;
        }
    }
    return true;
}

bool CheckPatternMemos(GridData& g, bool forbidden)
{
    // The memo stands directly right of the group in both grids. A grid without that column has
    // nothing to check.
    const int memoCol = (forbidden ? kKinsiGrpCol : kHissuGrpCol) + 1;
    if (memoCol >= g.Cols()) return true;
    for (int r = 1; r < g.Rows(); ++r) {
        const QString refusal = ControlCharRefusal(QStringLiteral("メモ"), g.TextMatrix(r, memoCol));
        if (refusal.isEmpty()) continue;
        // Selects just the memo cell at fault, so the user sees it behind the box and can correct
        // it.
        g.setRow(r);
        g.setCol(memoCol);
        g.setRowSel(r);
        g.setColSel(memoCol);
        MsgBox(QStringLiteral("%1行目のメモは保存できません。\n").arg(r) + refusal, btn::OkOnly,
               forbidden ? QStringLiteral("連続勤務禁止パターン") : QStringLiteral("連続勤務必須パターン"));
        return false;
    }
    return true;
}

namespace {
// The mask a pattern day is saved with: "*" all kinds, "-" or empty 0, an
// abbreviation its kind's bit; an unchanged "混" day its stored mask.
qint32 dayMask(const QString& t, int r, int k, bool forbidden)
{
    if (forbidden && t == kMixed) {
        // The mask is looked up by the cell's own position, not by where its text came from. A "混"
        // in a place the load did not fill so has no mask and gives 0.
        auto it = g_kinsiMixed.find({r, k});
        return it != g_kinsiMixed.end() ? it->second : 0;
    }
    if (t == QStringLiteral("*")) return AllShiftsMask();
    return AbbrToBit(t);
}
}  // namespace

// Replaces the whole table by the grid's rows and then the rows held back by the load. A row with
// an empty first day counts as unused.
void WriteKinsiPattern(db::Connection& cn, const GridData& g)
{
    cn.execute(QStringLiteral("DELETE FROM \"T_KinsiPattern\""));
    for (int r = 1; r <= kKinsiRows && r < g.Rows(); ++r) {
        if (g.TextMatrix(r, 1).isEmpty()) continue;
        QStringList names{QStringLiteral("No")};
        db::Params p;
        p.reserve(10);
        p.emplace_back(r);
        int cnt = 0;
        for (int k = 1; k <= 7; ++k) {
            const QString t = g.TextMatrix(r, k);
            // The first empty day ends the pattern: with days 1 and 2 filled, 3 empty and 4
            // filled, d1, d2 and cnt = 2 are stored and day 4 is not.
            if (t.isEmpty()) break;
            names << QStringLiteral("d%1").arg(k);
            p.emplace_back(dayMask(t, r, k, true));
            cnt = k;
        }
        // Names and values are appended in the same order, as insertRow pairs them by position.
        names << QStringLiteral("cnt") << QStringLiteral("Grp") << QStringLiteral("メモ");
        const QString grp = g.TextMatrix(r, kKinsiGrpCol), memo = g.TextMatrix(r, 9);
        p.emplace_back(cnt);
        p.emplace_back(grp);
        p.emplace_back(memo);
        // Group and memo are the last two values. Empty ones are stored as NULL, not as an empty
        // text.
        if (grp.isEmpty()) p[p.size() - 2] = Value::null();
        if (memo.isEmpty()) p[p.size() - 1] = Value::null();
        insertRow(cn, QStringLiteral("T_KinsiPattern"), names, p);
    }
    // The delete above removed these rows too, so they have to be inserted again to survive the
    // save.
    for (const db::Params& p : g_kinsiUnfit.rows) insertRow(cn, QStringLiteral("T_KinsiPattern"), g_kinsiUnfit.columns, p);
}

// Expects a grid that CheckHissuGrid has passed: only the first day is tested here, and both are
// stored as they stand. The holiday setting is stored with it as -1 or 0, and the load takes any
// value but 0 as true.
void WriteHissuPattern(db::Connection& cn, const GridData& g, bool skipHoliday)
{
    cn.execute(QStringLiteral("DELETE FROM \"T_HissuPattern\""));
    for (int r = 1; r <= kHissuRows && r < g.Rows(); ++r) {
        if (g.TextMatrix(r, 1).isEmpty()) continue;
        insertRow(cn, QStringLiteral("T_HissuPattern"),
                  {QStringLiteral("No"), QStringLiteral("d1"), QStringLiteral("d2"), QStringLiteral("Grp"), QStringLiteral("メモ")},
                  {Value(r), Value(dayMask(g.TextMatrix(r, 1), r, 1, false)), Value(dayMask(g.TextMatrix(r, 2), r, 2, false)),
                   Value(g.TextMatrix(r, kHissuGrpCol)), Value(g.TextMatrix(r, 4))});
    }
    for (const db::Params& p : g_hissuUnfit.rows) insertRow(cn, QStringLiteral("T_HissuPattern"), g_hissuUnfit.columns, p);
    cn.execute(QStringLiteral("UPDATE \"T_基本設定\" SET \"連続必須休日スキップ\" = ?1"), {Value(skipHoliday ? -1 : 0)});
}

namespace {
// The current column decides which dialog opens: a day the list of abbreviations, the group column
// the group picker, the column after it the memo text. True means an input was accepted; other
// columns, such as the row number, give false.
bool patternInput(GridData& g, const QString& caption, bool forbidden)
{
    const int c = g.Col();
    const int grpCol = forbidden ? kKinsiGrpCol : kHissuGrpCol;
    const int dayCols = forbidden ? 7 : 2;
    if (c >= 1 && c <= dayCols) {
        gDialog.InputTarget = &g;
        gDialog.InputValue = Value(g.Text());
        QStringList l;
        // Only a forbidden pattern may hold "*" for all kinds or "-" for none. The required grid
        // gets an empty entry instead, with which a day can be cleared.
        if (forbidden) l << QStringLiteral("*") << QStringLiteral("-");
        for (int k = 1; k <= gModel.Type_Cnt; ++k) l << ShiftAbbr(ShiftNoAt(k));
        gDialog.InputFields = forbidden ? l : QStringList{QString()} + l;
        return OpenAbbrDialog();
    }
    if (c == grpCol) {
        const Value v = PickGroup(Value(g.Text()), caption);
        // An empty result leaves the cell's group as it was.
        if (NullToSpc(v).isEmpty()) return false;
        g.setText(QString::number(v.toInt64()));
        return true;
    }
    if (c == grpCol + 1) {
        gDialog.InputTarget = &g;
        gDialog.InputFields = TextDialogFields(g.Text(), 0, 50, QStringLiteral("メモ"));
        return OpenTextDialog(QStringLiteral("メモ入力"));
    }
    return false;
}
}  // namespace

bool 禁止パターン入力(GridData& g, const QString& caption) { return patternInput(g, caption, true); }
bool 必須パターン入力(GridData& g, const QString& caption) { return patternInput(g, caption, false); }

// Columns left of the group column get the pattern's text, the row number included; those right of
// it count as the memo.
QString PatternTooltip(bool forbidden, int col)
{
    const int grpCol = forbidden ? kKinsiGrpCol : kHissuGrpCol;
    if (col < grpCol) return forbidden ? QStringLiteral("連続禁止勤務パターン") : QStringLiteral("連続必須勤務パターン");
    if (col == grpCol) return QStringLiteral("適用対象外のグループ");
    return QStringLiteral("メモ（コメント）");
}

}  // namespace ros
