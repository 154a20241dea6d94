// The in-process workbook: events, protection, names, blocks, addresses,
// Find/Replace, recalculation and macros.
#include "platform/os/error.h"
#include "platform/sheet/workbook.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace ros::xl {
namespace {

// Exercises the in-process workbook through the two doors the sheet offers: program calls such as
// setValue, and user actions such as userEdit, userPaste and userSelect. A test first registers
// handlers or hooks that capture its local counters, then writes by one door and compares cells,
// counters and thrown RosError numbers. Order matters throughout, because protection, the events
// switch and the calculation mode are state that later steps of the same test build on. The test
// framework constructs the fixture anew for each test, so none of that state carries over.
class WorkbookTest : public ::testing::Test {
protected:
    WorkbookTest() : book(app.addWorkbook(QStringLiteral("shift.xlsm"))), sheet(book.addSheet(QStringLiteral("人員配置表")))
    {
    }
    // Must stay declared ahead of book and sheet: members are initialised in declaration order,
    // whatever the initialiser list says, and book is bound to what app returns, then sheet to
    // what book returns.
    Application app;
    Workbook& book;
    Worksheet& sheet;
};

// Two counters separate the event from its meaning: calls counts the change events received, hits
// just those whose target meets the named cell B2. A silent write therefore leaves both alone,
// while an edit elsewhere moves calls but not hits.
TEST_F(WorkbookTest, SheetChangeOnlyForUserEditsWhileEventsAreOn)
{
    book.addName(QStringLiteral("先月_結果"), sheet.range(QStringLiteral("D5:AH7")));
    book.addName(QStringLiteral("前期勤務変更"), sheet.range(QStringLiteral("B2")));
    // Unlocked before protecting, so that the user edits of B2 below are accepted on the protected
    // sheet.
    sheet.range(QStringLiteral("B2")).setLocked(false);
    sheet.protect();
    int hits = 0, calls = 0;
    app.onSheetChange([&](Worksheet& s, const Range& target) {
        ++calls;
        if (intersect(target, s.workbook().name(QStringLiteral("前期勤務変更")))) ++hits;
    });

    EXPECT_TRUE(sheet.userEdit(2, 2, Value(1)));  // the trigger cell (unlocked)
    EXPECT_EQ(hits, 1);

    sheet.cells(2, 2).setValue(Value(2));  // program write: silent
    // The block also covers locked cells such as C3. Default protection lets the program write
    // there without an error, and still no event is raised.
    sheet.range(QStringLiteral("B2:C3")).setValues(Array2<Value>(2, 2, Value(3)));
    EXPECT_EQ(calls, 1);

    // Switching events off drops the notification, not the write: userEdit still returns true and
    // the cell takes the 4, while calls stays at 1.
    app.setEnableEvents(false);
    EXPECT_TRUE(sheet.userEdit(2, 2, Value(4)));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(sheet.value(2, 2), Value(4));  // the edit itself went in

    app.setEnableEvents(true);
    // I9 was not unlocked, so the protection has to come off before a user edit there can succeed.
    sheet.unprotect();
    EXPECT_TRUE(sheet.userEdit(9, 9, Value(5)));  // an edit elsewhere: event, no hit
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(hits, 1);

    // the workbook's own button writes the trigger cell: an event like an edit
    sheet.protect();
    // Unlike setValue, buttonWrite raises the change event even though code performs it. Using
    // setValue here would leave hits at 1 and the handler would not react to the button.
    sheet.buttonWrite(sheet.range(QStringLiteral("B2")), Value(QStringLiteral("★")));
    EXPECT_EQ(hits, 2);
}

TEST_F(WorkbookTest, ProtectionRefusesUserEditsAndTakesProgramWrites)
{
    sheet.cells(3, 3).setValue(Value(QStringLiteral("日")));
    // E3 is row 3, column 5, the one unlocked cell. The edit, paste and selection checks below
    // contrast it with the locked C3.
    sheet.range(QStringLiteral("E3")).setLocked(false);
    Protection p;
    p.contents = p.drawingObjects = true;
    // This flag is what lets the program's setValue on C3 pass below while the user's edit of the
    // same cell is refused.
    p.userInterfaceOnly = true;
    sheet.protect(p);
    int calls = 0;
    app.onSheetChange([&](Worksheet&, const Range&) { ++calls; });

    EXPECT_FALSE(sheet.userCanEdit(3, 3));
    EXPECT_FALSE(sheet.userEdit(3, 3, Value(QStringLiteral("夜"))));
    EXPECT_EQ(sheet.value(3, 3), Value(QStringLiteral("日")));
    EXPECT_EQ(calls, 0);

    sheet.cells(3, 3).setValue(Value(QStringLiteral("夜")));  // the program passes
    EXPECT_EQ(sheet.text(3, 3), QStringLiteral("夜"));

    EXPECT_TRUE(sheet.userEdit(3, 5, Value(7)));  // unlocked cell
    // Pasted at C3, the one-by-three block covers C3:E3. E3 alone would accept its value, but C3
    // and D3 are locked, so E3 must keep its 7: a refused paste may not be applied in part.
    Array2<Value> block(1, 3, Value(1));
    EXPECT_FALSE(sheet.userPaste(3, 3, block));  // the block meets a locked cell: nothing written
    EXPECT_EQ(sheet.value(3, 5), Value(7));

    // Selection is governed separately from editing. C3 is refused under both settings because it
    // is locked; E3 becomes selectable under UnlockedCells.
    sheet.setEnableSelection(selection::NoSelection);
    EXPECT_FALSE(sheet.userSelect(sheet.cells(3, 3)));
    sheet.setEnableSelection(selection::UnlockedCells);
    EXPECT_FALSE(sheet.userSelect(sheet.cells(3, 3)));
    EXPECT_TRUE(sheet.userSelect(sheet.cells(3, 5)));
    sheet.unprotect();
    EXPECT_TRUE(sheet.userEdit(3, 3, Value(1)));

    Protection withPassword = Worksheet::defaultProtection();
    withPassword.password = QStringLiteral("pw");
    sheet.protect(withPassword);
    // A wrong password raises an error instead of returning quietly, and the sheet stays protected
    // afterwards.
    EXPECT_THROW(sheet.unprotect(QStringLiteral("x")), RosError);
    EXPECT_TRUE(sheet.protectContents());
}

TEST_F(WorkbookTest, AddressesOffsetResizeIntersect)
{
    const Range c5 = sheet.range(QStringLiteral("C5"));
    EXPECT_EQ(c5.address(), QStringLiteral("$C$5"));
    // Resize takes counts, so the last row is 5 + 36 - 1 = 40 and the last column 3 + 31 - 1 = 33,
    // which is AG. Offset on the next line takes distances, so 35 and 30 reach that same corner
    // cell.
    EXPECT_EQ(c5.resize(36, 31).address(), QStringLiteral("$C$5:$AG$40"));
    EXPECT_EQ(c5.offset(35, 30).address(false, false), QStringLiteral("AG40"));
    EXPECT_EQ(sheet.range(QStringLiteral("$a$3:ew228")).address(), QStringLiteral("$A$3:$EW$228"));
    // The indexes of cell() are one-based and relative to the range: from D10, row 2 and column 3
    // give row 10 + 2 - 1 = 11 and column 4 + 3 - 1 = 6, hence F11.
    EXPECT_EQ(sheet.range(QStringLiteral("D10")).cell(2, 3).address(), QStringLiteral("$F$11"));

    // Whole columns and rows are resolved to the sheet's own size, not left open-ended. The
    // default sheet gives 1048576 rows and 16384 columns, while the sheet created with 50 rows
    // ends its column C at row 50.
    EXPECT_EQ(sheet.range(QStringLiteral("B:D")).address(), QStringLiteral("$B$1:$D$1048576"));
    EXPECT_EQ(sheet.range(QStringLiteral("$3:$5")).address(), QStringLiteral("$A$3:$XFD$5"));
    EXPECT_EQ(book.addSheet(QStringLiteral("小"), 50, 10).range(QStringLiteral("C:C")).lastRow(), 50);

    // Results outside the sheet raise an error and are not clipped: five rows up from C5 would be
    // row 0, a size of zero rows is no range, and XFD is the last column.
    EXPECT_THROW(c5.offset(-5, 0), RosError);
    EXPECT_THROW(c5.resize(0, 1), RosError);
    EXPECT_THROW(sheet.range(QStringLiteral("XFD1")).offset(0, 1), RosError);
    EXPECT_THROW(sheet.range(QStringLiteral("A0")), RosError);

    // The overlap runs from the larger of the starts to the smaller of the ends: rows 5 to 6 and
    // columns 3 to 4, so C5:D6.
    const auto both = intersect(sheet.range(QStringLiteral("B2:D6")), sheet.range(QStringLiteral("C5:F9")));
    ASSERT_TRUE(both);
    EXPECT_EQ(both->address(), QStringLiteral("$C$5:$D$6"));
    EXPECT_FALSE(intersect(sheet.range(QStringLiteral("A1")), sheet.range(QStringLiteral("B2"))));
    Worksheet& other = book.addSheet(QStringLiteral("DB"));
    // The same address on two sheets does not overlap; the sheet is part of a range's identity.
    EXPECT_FALSE(intersect(sheet.range(QStringLiteral("A1")), other.range(QStringLiteral("A1"))));

    // Column letters count in base 26 without a zero digit, so the pairs sit at the carries: 26 is
    // Z, 27 is AA, 702 is ZZ, 703 is AAA. For example EW is 5 * 26 + 23 = 153. Each pair is
    // checked in both directions.
    const std::pair<int, const char*> letters[] = {{1, "A"}, {26, "Z"}, {27, "AA"}, {33, "AG"}, {153, "EW"}, {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"}};
    for (const auto& [n, s] : letters) {
        EXPECT_EQ(columnName(n), QString::fromLatin1(s));
        EXPECT_EQ(columnNumber(QString::fromLatin1(s)), n);
    }
    // Out-of-range input is answered with an empty name or 0 and no exception, so callers have to
    // test the result. XFE would be column 16385, one past the last.
    EXPECT_EQ(columnName(0), QString());
    EXPECT_EQ(columnNumber(QStringLiteral("XFE")), 0);
}

TEST_F(WorkbookTest, NamesRequiredAndOptional)
{
    book.addName(QStringLiteral("Time_Table"), sheet.range(QStringLiteral("D10:AH45")));
    EXPECT_EQ(sheet.range(QStringLiteral("time_table")).address(), QStringLiteral("$D$10:$AH$45"));
    EXPECT_TRUE(book.hasName(QStringLiteral("TIME_TABLE")));
    EXPECT_FALSE(book.hasName(QStringLiteral("FixShift")));  // optional: tested first
    // Written as try and catch because the error number matters too, which EXPECT_THROW cannot
    // check. FAIL returns from the test, so it is reached just when range() did not throw.
    try {
        sheet.range(QStringLiteral("FixShift"));
        FAIL() << "a missing name must raise";
    } catch (const RosError& e) {
        EXPECT_EQ(e.number(), err::ApplicationDefined);
    }
    EXPECT_THROW(book.name(QStringLiteral("FixShift")), RosError);
    // a name of another sheet is not a range of this one
    Worksheet& other = book.addSheet(QStringLiteral("個人別"));
    book.addName(QStringLiteral("SelectIdx"), other.range(QStringLiteral("B2")));
    // tryRange reports the failure as an empty result, where range() throws for a name it cannot
    // resolve.
    EXPECT_FALSE(sheet.tryRange(QStringLiteral("SelectIdx")));
    EXPECT_THROW(book.sheet(QStringLiteral("無い")), RosError);
}

TEST_F(WorkbookTest, BlocksAreOneBasedAndClipped)
{
    Array2<Value> block(2, 3);
    // Each value encodes its own position, row times ten plus column, so a shifted or transposed
    // write shows at once: 21 belongs to row 2, column 1.
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 3; ++c) block(r, c) = Value(r * 10 + c);
    const Range target = sheet.range(QStringLiteral("D10:E11"));  // narrower than the block
    target.setValues(block);
    EXPECT_EQ(sheet.value(10, 4), Value(11));
    EXPECT_EQ(sheet.value(11, 5), Value(22));
    EXPECT_TRUE(sheet.value(10, 6).isEmpty());  // the array's third column is outside the range
    const Array2<Value> back = target.values();
    // The block read back takes the range's shape, two by two, not that of the wider array
    // written. The upper bounds equal the counts because indexes start at 1.
    EXPECT_EQ(back.rowUpper(), 2);
    EXPECT_EQ(back.colUpper(), 2);
    EXPECT_EQ(back(2, 1), Value(21));

    // a paste larger than the sheet area is clipped at its last row and column
    Worksheet& small = book.addSheet(QStringLiteral("CmbList"), 10, 5);
    // Pasted at row 8, column 4 of a ten-by-five sheet, the block would reach row 13 and column 9;
    // rows 8 to 10 and columns 4 to 5 land. Addressing row 11 directly still throws, so the
    // clipping belongs to the paste.
    Array2<Value> big(6, 6, Value(QStringLiteral("x")));
    EXPECT_TRUE(small.userPaste(8, 4, big));
    EXPECT_EQ(small.value(10, 5), Value(QStringLiteral("x")));
    EXPECT_EQ(small.usedRows(), 10);
    EXPECT_EQ(small.usedColumns(), 5);
    EXPECT_THROW(small.cells(11, 1), RosError);

    // clearing whole columns stays inside the used area
    sheet.range(QStringLiteral("D10")).entireColumns().clearContents();
    EXPECT_TRUE(sheet.value(11, 4).isEmpty());
    EXPECT_EQ(sheet.value(11, 5), Value(22));
}

// A block pasted as its lines lands as the same block would: as wide as
// its longest line, the cells right of a shorter one emptied, refused whole
// on a locked cell, one change for the block. A ragged block of empty cells
// past what the sheet holds costs nothing there.
TEST_F(WorkbookTest, APasteByLinesLandsAsItsBlock)
{
    using Line = std::vector<Value>;
    // These three cells probe the edges of the paste at A1: C2 lies right of the one-cell second
    // line, B3 right of the third, and D4 just outside the block.
    sheet.cells(2, 3).setValue(Value(QStringLiteral("右")));
    sheet.cells(3, 2).setValue(Value(QStringLiteral("下")));
    sheet.cells(4, 4).setValue(Value(QStringLiteral("外")));
    std::vector<Range> changed;
    app.onSheetChange([&](Worksheet&, const Range& target) { changed.push_back(target); });
    const Value a(QStringLiteral("a")), b(QStringLiteral("b")), c(QStringLiteral("c")), d(QStringLiteral("d"));
    // The longest line has three cells and there are three lines, so the block is A1:C3, and that
    // is the address the single change event carries.
    EXPECT_TRUE(sheet.userPasteLines(1, 1, {Line{a, b, c}, Line{d}, Line{Value()}}));
    EXPECT_EQ(sheet.value(1, 3), c);
    EXPECT_EQ(sheet.value(2, 1), d);
    EXPECT_TRUE(sheet.value(2, 3).isEmpty());
    EXPECT_TRUE(sheet.value(3, 2).isEmpty());
    EXPECT_EQ(sheet.value(4, 4), Value(QStringLiteral("外"))) << "outside the block";
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].address(), QStringLiteral("$A$1:$C$3"));

    // 100,000 lines under a line of 16384 cells, all empty: the sheet holds
    // no more than before.
    std::vector<Line> ragged(100000, Line{Value()});
    // Expanded into a full rectangle this would be 100,000 * 16384, over 1.6 billion cells, so an
    // implementation that pads the short lines would exhaust memory here.
    ragged[0].assign(16384, Value());
    const int rows = sheet.usedRows(), cols = sheet.usedColumns();
    EXPECT_TRUE(sheet.userPasteLines(1, 2, ragged));
    EXPECT_EQ(sheet.usedRows(), rows);
    EXPECT_EQ(sheet.usedColumns(), cols);
    EXPECT_EQ(sheet.value(1, 1), a);
    EXPECT_TRUE(sheet.value(1, 2).isEmpty());
    EXPECT_TRUE(sheet.value(4, 4).isEmpty());
    // Starting at column 2, the widest line would end at column 16385, so the reported range is
    // cut at XFD. The rows fit and are reported in full, although the used area did not grow.
    EXPECT_EQ(changed.back().address(), QStringLiteral("$B$1:$XFD$100000"));

    // Protected with one unlocked cell: a block that meets a locked cell
    // writes nothing.
    sheet.cells(1, 1).setValue(a);
    sheet.range(QStringLiteral("A1")).setLocked(false);
    sheet.protect();
    EXPECT_TRUE(sheet.userPasteLines(1, 1, {Line{b}}));
    EXPECT_EQ(sheet.value(1, 1), b);
    // The second line makes the block A1:B2. A1 is unlocked, but the other cells are not, so A1
    // must keep its earlier value.
    EXPECT_FALSE(sheet.userPasteLines(1, 1, {Line{c}, Line{c, c}}));
    EXPECT_EQ(sheet.value(1, 1), b);
}

TEST_F(WorkbookTest, FindAndReplaceMatchWholeCells)
{
    const char* cells[] = {"日", "日勤", "夜", "早日", "", "休"};
    for (int i = 0; i < 6; ++i) sheet.cells(1, i + 1).setValue(Value(QString::fromUtf8(cells[i])));
    const Range row = sheet.range(QStringLiteral("A1:F1"));

    FormatPatch fmt;
    fmt.fill = rgb(255, 200, 0);
    fmt.fontColor = rgb(0, 0, 255);
    // With a format patch and an empty replacement, replace() recolours the matches and keeps
    // their text. Without a patch, as in the last replace below, an empty replacement clears the
    // cell. The return value is the number of cells matched.
    EXPECT_EQ(row.replace(QStringLiteral("日"), QString(), Range::FindOptions(), &fmt), 1);
    EXPECT_EQ(sheet.format(1, 1).fill, rgb(255, 200, 0));
    EXPECT_EQ(sheet.text(1, 1), QStringLiteral("日"));  // the colouring keeps the text
    EXPECT_EQ(sheet.format(1, 2).fill, kNone);           // "日勤" is not "日"
    EXPECT_EQ(sheet.format(1, 4).fill, kNone);           // nor is "早日"

    auto found = row.find(QStringLiteral("夜"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->address(), QStringLiteral("$C$1"));
    EXPECT_FALSE(row.find(QStringLiteral("勤")));
    Range::FindOptions part;
    part.wholeCell = false;
    EXPECT_EQ(row.find(QStringLiteral("勤"), part)->address(), QStringLiteral("$B$1"));

    // search format: only cells already coloured
    FormatPatch coloured;
    coloured.fill = rgb(255, 200, 0);
    Range::FindOptions byFormat;
    // The options hold a pointer to the patch, so the patch has to outlive the searches that use
    // them. Text and format must both match: C1 has the right text but not the fill, so it is not
    // found.
    byFormat.searchFormat = &coloured;
    EXPECT_EQ(row.find(QStringLiteral("日"), byFormat)->address(), QStringLiteral("$A$1"));
    EXPECT_FALSE(row.find(QStringLiteral("夜"), byFormat));

    // empty cells get the rest symbol, then the rest symbol goes back to empty
    EXPECT_EQ(row.replace(QString(), QStringLiteral("公")), 1);
    EXPECT_EQ(sheet.text(1, 5), QStringLiteral("公"));
    EXPECT_EQ(row.replace(QStringLiteral("公"), QString()), 1);
    EXPECT_TRUE(sheet.value(1, 5).isEmpty());
    // case: whole match ignores case unless asked
    sheet.cells(2, 1).setValue(Value(QStringLiteral("A")));
    EXPECT_TRUE(sheet.range(QStringLiteral("A2")).find(QStringLiteral("a")));
}

TEST_F(WorkbookTest, RecalculationFollowsCalculationMode)
{
    // a computed cell: the number of non-empty cells of A1:C3 in E1
    int runs = 0;
    // The hook stands in for formulas. E1 lies outside the counted area A1:C3, so writing the
    // result does not change the next count.
    sheet.setRecalcHook([&](Worksheet& s) {
        ++runs;
        int n = 0;
        for (int r = 1; r <= 3; ++r)
            for (int c = 1; c <= 3; ++c) n += s.cellAt(r, c).value.isEmpty() ? 0 : 1;
        s.setValue(1, 5, Value(n));
    });
    int calcEvents = 0;
    app.onSheetCalculate([&](Worksheet&) { ++calcEvents; });

    sheet.range(QStringLiteral("A1:B1")).setValue(Value(1));
    EXPECT_EQ(sheet.value(1, 5), Value(2));  // automatic: read after a program write is current
    EXPECT_EQ(calcEvents, 0);                  // program writes are silent
    EXPECT_EQ(runs, 1);
    // The result is ignored on purpose; the read is there to show that a current sheet does not
    // run the hook again.
    sheet.value(1, 5);
    EXPECT_EQ(runs, 1);  // nothing stale, no recalculation

    app.setCalculation(calc::Manual);
    sheet.cells(3, 3).setValue(Value(1));
    EXPECT_EQ(sheet.value(1, 5), Value(2));  // manual: stale until Calculate
    sheet.calculate();
    EXPECT_EQ(sheet.value(1, 5), Value(3));
    EXPECT_EQ(calcEvents, 1);

    app.setCalculation(calc::Automatic);
    app.setEnableEvents(false);
    // The filled cells are now A1, B1, C3 and B2, hence 4. The switch silences the calculate event
    // but not the hook, so computed cells stay current; with events on again, the next user edit
    // raises it.
    EXPECT_TRUE(sheet.userEdit(2, 2, Value(1)));
    EXPECT_EQ(sheet.value(1, 5), Value(4));  // hooks run with events off
    EXPECT_EQ(calcEvents, 1);
    app.setEnableEvents(true);
    EXPECT_TRUE(sheet.userEdit(2, 1, Value(1)));
    EXPECT_EQ(calcEvents, 2);

    // the workbook's hook runs for each sheet recalculated
    int bookRuns = 0;
    book.setRecalcHook([&](Worksheet&) { ++bookRuns; });
    // The book holds one sheet, so one run is expected.
    book.calculate();
    EXPECT_EQ(bookRuns, 1);
}

// The same hook error takes two routes. A read swallows it, returns the stored value and keeps the
// message as the error number followed by its text; calculate() and userEdit() pass it on to the
// caller.
TEST_F(WorkbookTest, AFailingRecalculationNeverBreaksAReadButReachesCalculate)
{
    sheet.setRecalcHook([](Worksheet&) { throw RosError(err::TypeMismatch, QStringLiteral("型が一致しません。")); });
    sheet.cells(1, 1).setValue(Value(1));
    EXPECT_EQ(sheet.value(1, 1), Value(1));
    EXPECT_EQ(sheet.lastCalculationError(), QStringLiteral("13 型が一致しません。"));
    EXPECT_THROW(sheet.calculate(), RosError);
    // The value is stored before recalculation runs, so an exception here does not mean the edit
    // was refused. A refusal on a protected sheet is reported by returning false.
    EXPECT_THROW(sheet.userEdit(2, 2, Value(1)), RosError);
    EXPECT_EQ(sheet.value(2, 2), Value(1));  // the edit itself stands
}

TEST_F(WorkbookTest, SelectionHookAlwaysRunsEventOnlyWhileOn)
{
    book.addName(QStringLiteral("行番号"), sheet.range(QStringLiteral("A1")));
    // Selecting E12 writes 12 - 9 = 3 into A1. The write happens with events off as well, because
    // the hook belongs to the sheet and does not depend on the application's event switch.
    sheet.setSelectionHook([](Worksheet& s, const Range& r) { s.setValue(1, 1, Value(r.row() - 9)); });
    int events = 0;
    app.onSheetSelectionChange([&](Worksheet&, const Range&) { ++events; });
    app.setEnableEvents(false);
    EXPECT_TRUE(sheet.userSelect(sheet.range(QStringLiteral("E12"))));
    EXPECT_EQ(sheet.value(1, 1), Value(3));
    EXPECT_EQ(events, 0);
    app.setEnableEvents(true);
    sheet.userSelect(sheet.range(QStringLiteral("E10")));
    EXPECT_EQ(events, 1);
    EXPECT_EQ(sheet.activeRow(), 10);
}

TEST_F(WorkbookTest, MacrosRunByNameWithPositionalArguments)
{
    MacroArgs seen;
    book.registerMacro(QStringLiteral("MyMainから起動.基本情報設定"), [&](const MacroArgs& a) {
        seen = a;
        return Value();
    });
    book.registerMacro(QStringLiteral("行列ハイライト条件付き書式"), [](const MacroArgs& a) { return Value(a.size()); });
    // The return type is spelled out because a body that just throws would otherwise deduce void
    // instead of Value.
    book.registerMacro(QStringLiteral("M.Throws"), [](const MacroArgs&) -> Value { throw std::runtime_error("boom"); });
    book.registerMacro(QStringLiteral("M.Raises"), [](const MacroArgs&) -> Value { throw RosError(13, QStringLiteral("型が一致しません。")); });

    app.run(QStringLiteral("shift.xlsm!MyMainから起動.基本情報設定"), {Value(false)});
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0], Value(false));
    // A macro can be called without workbook or module. The call passes no arguments, so seen is
    // overwritten with an empty list, which also proves that the macro ran.
    app.run(QStringLiteral("基本情報設定"));
    EXPECT_TRUE(seen.isEmpty());
    // The workbook part of the name is matched without regard to case, and the macro's return
    // value, here its argument count, comes back through run().
    EXPECT_EQ(app.run(QStringLiteral("SHIFT.XLSM!行列ハイライト条件付き書式"), {Value("f"), Value(1), Value(2)}), Value(3));

    // A foreign exception leaves run() as a RosError with the general application number 1004, so
    // callers need one catch type. A RosError thrown by the macro keeps its own number, 13 in the
    // next block.
    try {
        app.run(QStringLiteral("shift.xlsm!M.Throws"));
        FAIL();
    } catch (const RosError& e) {
        EXPECT_EQ(e.number(), err::ApplicationDefined);
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("1004 ")));
    }
    try {
        app.run(QStringLiteral("M.Raises"));
        FAIL();
    } catch (const RosError& e) {
        EXPECT_EQ(e.number(), 13);
    }
    // The cases include an unknown macro in the right workbook and a known macro under the wrong
    // workbook. The description has to contain the name as requested, so the caller can tell which
    // call failed.
    for (const char* missing : {"shift.xlsm!MyMainから起動.無い", "other.xlsm!基本情報設定", "", "shift.xlsm!"}) {
        try {
            app.run(QString::fromUtf8(missing));
            FAIL() << missing;
        } catch (const RosError& e) {
            EXPECT_EQ(e.number(), err::ApplicationDefined);
            EXPECT_TRUE(e.description().contains(QString::fromUtf8(missing))) << missing;
        }
    }
}

TEST_F(WorkbookTest, DisplayedTextFollowsNumberFormat)
{
    sheet.cells(1, 1).setValue(Value(QDate(2026, 4, 5)));
    // The date falls on a Sunday, shown by this format as the short Japanese weekday. Changing the
    // format alone changes text(); the cell is not written again.
    sheet.range(QStringLiteral("A1")).setNumberFormat(QStringLiteral("aaa"));
    EXPECT_EQ(sheet.text(1, 1), QStringLiteral("日"));
    sheet.range(QStringLiteral("A1")).setNumberFormat(QStringLiteral("d"));
    EXPECT_EQ(sheet.text(1, 1), QStringLiteral("5"));
    sheet.cells(1, 2).setValue(Value(1234.5));
    EXPECT_EQ(sheet.text(1, 2), QStringLiteral("1234.5"));
    sheet.range(QStringLiteral("B1")).setNumberFormat(QStringLiteral("#,##0"));
    // The half rounds up to 1,235; rounding half to even would show 1,234.
    EXPECT_EQ(sheet.text(1, 2), QStringLiteral("1,235"));
    sheet.cells(1, 3).setValue(Value(true));
    EXPECT_EQ(sheet.text(1, 3), QStringLiteral("TRUE"));
    // The tab text is built from the displayed text, not the stored values, and the line ending
    // follows the last row too.
    EXPECT_EQ(sheet.range(QStringLiteral("A1:C1")).toTabText(), QStringLiteral("5\t1,235\tTRUE\r\n"));
}

TEST_F(WorkbookTest, BordersAreSharedWithTheNeighbour)
{
    Border thick{line::Continuous, weight::Thick, rgb(255, 0, 0)};
    sheet.range(QStringLiteral("C3")).borderAround(thick);
    // C3's left edge is the same line as B3's right edge, and its top edge the same as C2's
    // bottom. Both sides must be updated together, or the two cells would disagree about one line.
    EXPECT_EQ(sheet.format(3, 2).edges[Right], thick);
    EXPECT_EQ(sheet.format(2, 3).edges[Bottom], thick);
    EXPECT_EQ(sheet.range(QStringLiteral("C3")).border(BorderIndex::EdgeLeft), thick);
    Border thin{line::Continuous, weight::Thin, rgb(191, 191, 191)};
    // The range encloses C3, so the thin lines replace the thick frame drawn before, on its inner
    // edges as well.
    sheet.range(QStringLiteral("B2:D4")).setAllBorders(thin);
    EXPECT_EQ(sheet.format(3, 3).edges[Left], thin);
    EXPECT_EQ(sheet.range(QStringLiteral("B2:D4")).border(BorderIndex::InsideHorizontal), thin);
}

// What the sheets hold, taken and put back whole: values, formats, sizes,
// merges, drawing objects, the background and the view come back as they
// were, also where the sheet grew meanwhile; the windows hear of it and the
// next read recalculates.
TEST_F(WorkbookTest, ContentsPutBackLeaveEverySheetAsItWas)
{
    Worksheet& other = book.addSheet(QStringLiteral("勤務種別"));
    sheet.range(QStringLiteral("B2")).setValue(Value(QStringLiteral("日")));
    sheet.range(QStringLiteral("B2")).setFill(rgb(255, 0, 0));
    sheet.range(QStringLiteral("C3:D3")).merge();
    sheet.setColumnWidth(2, 4.5);
    sheet.setZoom(85);
    Shape frame;
    frame.name = QStringLiteral("frame");
    sheet.addShape(frame);
    other.range(QStringLiteral("A1")).setValue(Value(7));
    // The text is taken over A1:F400, beyond the area used so far, so that a value left behind in
    // F400 after the restore would show up in the comparison.
    const QString before = sheet.range(QStringLiteral("A1:F400")).toTabText() + u'|' + other.range(QStringLiteral("A1")).text();
    const Workbook::Contents kept = book.contents();

    sheet.range(QStringLiteral("B2")).setValue(Value(QStringLiteral("夜")));
    sheet.range(QStringLiteral("B2")).setFill(kNone);
    sheet.range(QStringLiteral("F400")).setValue(Value(1));  // the sheet grows
    sheet.setColumnWidth(2, 9);
    sheet.setZoom(100);
    sheet.setBackgroundPicture(QStringLiteral("/tmp/x.png"));
    sheet.shapes().clear();
    other.range(QStringLiteral("A1")).clearContents();
    int notices = 0;
    // Subscribed after the changes above, so the notices counted come from setContents and not
    // from those edits.
    const int id = app.subscribe([&](const Notice&) { ++notices; });

    book.setContents(kept);

    // Checked before any cell is read, since in automatic mode a read recalculates and would clear
    // the stale state.
    EXPECT_TRUE(sheet.needsCalculation());
    app.unsubscribe(id);
    EXPECT_GT(notices, 0);
    EXPECT_EQ(sheet.range(QStringLiteral("A1:F400")).toTabText() + u'|' + other.range(QStringLiteral("A1")).text(), before);
    EXPECT_EQ(sheet.range(QStringLiteral("B2")).format().fill, rgb(255, 0, 0));
    // F400 had stretched the used area to row 400. It has to shrink back to row 3, where the
    // merged C3:D3 lies, so restoring replaces the cells and does not merely write the old ones
    // over the new.
    EXPECT_EQ(sheet.usedRows(), 3);
    EXPECT_EQ(sheet.columnWidth(2), 4.5);
    EXPECT_EQ(sheet.zoom(), 85);
    EXPECT_EQ(sheet.backgroundPicture(), QString());
    ASSERT_EQ(sheet.shapes().size(), 1u);
    EXPECT_EQ(sheet.merges().size(), 1);
}

}  // namespace
}  // namespace ros::xl
