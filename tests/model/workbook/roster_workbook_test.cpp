// The roster workbook: its names, macros, computed cells, buttons and
// web-site sheets, on a sample workplace of 30 members and 31 days.
#include "model/workbook/roster_workbook.h"

#include "model/workbook/roster_layout.h"
#include "model/workbook/roster_workbook_impl.h"
#include "model/workbook/workbook_bridge.h"
#include "model/workbook/workbook_handles.h"
#include "store/connections.h"
#include "store/db_release.h"
#include "support/fixture.h"
#include "model/sample_workplace.h"

#include <QFile>

#include <gtest/gtest.h>

namespace ros::test {
namespace {

using namespace book;

// Drives the in-process roster workbook against a generated workplace database and checks what its
// cells, macros, buttons and web sheets show afterwards. The fixture writes the sample files and
// opens the workbook, which sets the global handles xlApp, xlBook and xlSheet that the helpers
// read. Tests that need shifts call loadSample() first: it runs the setup macro and then fills the
// roster block. Tests then act through macros, named cells or user edits and read the results
// back. Many expected tallies are recounted from sampleShift(m, d) rather than written as
// constants, so they follow the sample pattern.
class RosterWorkbookTest : public StateFixture {
protected:
    RosterWorkbookTest()
    {
        gPaths.Db_Password = QStringLiteral("pw");
        makeSampleWorkplace(tmp_.path());
        OpenRosterWorkbook();
    }
    ~RosterWorkbookTest() override
    {
        // The hook goes first, so nothing run during the rest of the teardown can call back into a
        // workbook that has been released.
        SetCloseDbWorkbookHook(nullptr);
        ReleaseXlApps();
        CloseAllCn();
        ReleaseAllDbLocks();
    }
    // Both accessors dereference the global handles at each call, so they hold only between
    // OpenRosterWorkbook() and ReleaseXlApps().
    xl::Workbook& book() { return *xlBook; }
    xl::Worksheet& sheet() { return *xlSheet; }
    // Calls the application directly, without the conversion of errors to text that RunMacroArgs()
    // does.
    Value run(const QString& macro, const xl::MacroArgs& args = {}) { return xlApp->run(RosterMacroRef(macro), args); }
    Value cell(const QString& name) { return book().name(name).value(); }
    // Member row m, day d of the roster.
    xl::Range rosterCell(int m, int d) { return sheet().cells(rFirstMember + m - 1, cFirstDay + d - 1); }
    // The two counts reach only the fill. Day_Cnt and the calendar rows come from the database
    // through the setup macro, so days should match the period written there, 31 for the default
    // sample.
    void loadSample(int members = 30, int days = 31)
    {
        run(QStringLiteral("基本情報設定"));
        fillSampleRoster(book(), members, days);
    }
};

// Pins the layout that is looked up by name or address: blocks, single cells, sheets, selectors
// and check boxes. Moving a row or column of the layout changes these addresses.
TEST_F(RosterWorkbookTest, EveryNameOfTheContractIsThereWithItsShape)
{
    struct Case {
        const char* name;
        const char* address;
    };
    // D10:AH159 is 31 columns (4 to 34) by 150 rows (10 to 159), one column per day and one row
    // per member. Time_Table_Ex adds column C on the left, and the previous period's BS:CW is
    // again 31 columns wide, with its last-day column CX right beside it.
    const Case cases[] = {
        {"Time_Table", "$D$10:$AH$159"},     {"Time_Table_Ex", "$C$10:$AH$159"}, {"List_要員配置表", "$B$10:$C$159"},
        {"先月_結果", "$BS$10:$CW$159"},     {"先月_日", "$BS$8:$CW$9"},         {"先月_末日", "$CX$10:$CX$159"},
        {"過去計", "$CZ$10:$EG$159"},         {"休日調査", "$D$6:$AH$6"},         {"年", "$B$3"},
        {"月", "$C$3"},                       {"status", "$D$2"},                 {"行列ハイライト条件付き書式範囲", "$D$10:$AH$159"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(book().name(QString::fromUtf8(c.name)).address(), QString::fromUtf8(c.address)) << c.name;
    for (const char* single : {"Member_Cnt", "Day_Cnt", "TimeSum", "DbPath", "DbName", "DbPasswd", "shift_データ数",
                               "旧暦表示", "FixShift", "行列ハイライト", "シート見出し", "行番号", "列番号", "先月_月",
                               "先月_結果更新", "前期勤務変更", "前期勤務復元"}) {
        // Asserted before name() is called, because name() raises 1004 for an unknown name; this
        // way the failure tells which entry is absent.
        ASSERT_TRUE(RangeExists(RosterSheetName(), QString::fromUtf8(single))) << single;
        EXPECT_EQ(book().name(QString::fromUtf8(single)).count(), 1) << single;
    }
    for (const char* s : {"人員配置表", "DB", "CmbList", "シフト別", "シフト一覧", "日別シフト", "日別", "個人別"})
        EXPECT_NE(book().findSheet(QString::fromUtf8(s)), nullptr) << s;
    // Names are looked up through the book, so a selector placed on the wrong sheet would still be
    // found. Comparing the sheet behind each name catches that.
    for (const auto& [s, n] : {std::pair{"シフト別", "SelectShift"}, std::pair{"シフト一覧", "Shift_List_Sepalate"},
                               std::pair{"日別シフト", "DT_日別シフト"}, std::pair{"日別", "No_Org"}, std::pair{"個人別", "SelectIdx"}})
        EXPECT_EQ(book().name(QString::fromUtf8(n)).worksheet().name(), QString::fromUtf8(s));
    EXPECT_NE(sheet().shape(QStringLiteral("rec更新")), nullptr);
    // The option cells are shown as check boxes linked to them; the cells
    // show no text, and neither the boxes nor the buttons are published.
    for (const auto& [caption, name] : {std::pair{"旧暦・六曜表示", "旧暦表示"}, std::pair{"枠固定を日付の右に", "FixShift"},
                                        std::pair{"行列ハイライト", "行列ハイライト"}, std::pair{"シート見出し", "シート見出し"}}) {
        const xl::Shape* box = sheet().shape(QString::fromUtf8(caption));
        ASSERT_NE(box, nullptr) << caption;
        const xl::Range linked = book().name(QString::fromUtf8(name));
        EXPECT_TRUE(box->checkBox);
        EXPECT_EQ(box->text, QString::fromUtf8(caption));
        // The box holds its link as a row and column number, not as a name, so it has to move
        // together with the option cell.
        EXPECT_EQ(box->linkRow, linked.row());
        EXPECT_EQ(box->linkColumn, linked.column());
        EXPECT_FALSE(box->printObject);
        // Shown text and stored value differ here: text() is empty although the cell holds false.
        EXPECT_EQ(linked.text(), QString()) << name;
        EXPECT_EQ(linked.value(), Value(false)) << name;
    }
    EXPECT_FALSE(sheet().shape(shapeUpdate())->printObject);
    EXPECT_FALSE(sheet().shape(shapeRestore())->printObject);
    EXPECT_FALSE(book().hasName(kPublishedBlock())) << "an address, not a name";
    // The block resolves as an address and has to end at the sheet's last column, so the column
    // count and the published address change together.
    EXPECT_EQ(sheet().range(kPublishedBlock()).lastColumn(), sheet().maxColumns());
    // A block of 30 members by 31 days starts at the top left of Time_Table and ends in row 10 +
    // 30 - 1 = 39, column 4 + 31 - 1 = 34, which is AH.
    EXPECT_EQ(BlockAddress(book().name(QStringLiteral("Time_Table")), 30, 31), QStringLiteral("$D$10:$AH$39"));
    // The highlight's default formula reads against this layout: member
    // row 1 in row 10, day 1 in column D, panes frozen at D10.
    EXPECT_EQ(sheet().splitRow(), 9);
    // The split counts the rows above and the columns left of the frozen cell: D10 gives 9 and 3,
    // the same offsets the highlight formula adds to 行番号 and 列番号.
    EXPECT_EQ(sheet().splitColumn(), 3);
}

// name() raises for a missing name while RangeExists() answers false, so code that can do without
// a cell asks RangeExists() before reading it.
TEST_F(RosterWorkbookTest, MissingRequiredNameRaisesInTheCallerOptionalOnesAreTestedFirst)
{
    try {
        book().name(QStringLiteral("存在しない名前"));
        FAIL() << "no error";
    } catch (const RosError& e) {
        EXPECT_EQ(e.number(), 1004);
    }
    EXPECT_FALSE(RangeExists(RosterSheetName(), QStringLiteral("存在しない名前")));
    book().removeName(QStringLiteral("FixShift"));
    EXPECT_FALSE(RangeExists(RosterSheetName(), QStringLiteral("FixShift")));
    // Needs a variable, not a literal in the call: RunMacroArgs() writes the completed macro
    // reference back into its first argument.
    QString name = QStringLiteral("!MyMainから起動.存在しないマクロ");
    EXPECT_TRUE(RunMacroArgs(name, {}).toText().startsWith(QStringLiteral("1004 "))) << "unknown macro gives its text";
}

TEST_F(RosterWorkbookTest, BasicSetupReadsThePeriodKindsHolidaysAndRequirementsFromTheDatabase)
{
    // The sample period starts on Friday 1 May 2026 and day d stands in column cFirstDay + d - 1.
    // Offset 1 is therefore Saturday 2 May, which gets no mark, and offset 9 is Sunday 10 May.
    run(QStringLiteral("基本情報設定"));
    EXPECT_EQ(cell(QStringLiteral("年")).toInt64(), 2026);
    EXPECT_EQ(cell(QStringLiteral("月")).toInt64(), 5);
    EXPECT_EQ(cell(QStringLiteral("Day_Cnt")).toInt64(), 31);
    EXPECT_EQ(sheet().text(rDate, cFirstDay), QStringLiteral("1"));
    EXPECT_EQ(sheet().text(rWeekday, cFirstDay), QStringLiteral("金"));
    // 3 May is both a Sunday and a holiday; the holiday mark wins over the Sunday mark.
    EXPECT_EQ(sheet().text(rHoliday, cFirstDay + 2), QStringLiteral("祝")) << "3 May";
    EXPECT_EQ(sheet().text(rHoliday, cFirstDay + 9), QStringLiteral("休")) << "Sunday 10 May";
    EXPECT_EQ(sheet().text(rHoliday, cFirstDay + 1), QString());
    EXPECT_EQ(sheet().text(rLegend, cFirstDay + 3), QStringLiteral("早"));
    EXPECT_EQ(sheet().text(rWeekday, cFirstKindSum + 3), QStringLiteral("夜"));
    // Kind columns count from 0, so offset 6 is the seventh and last kind in use and offset 7 the
    // first hidden one.
    EXPECT_FALSE(sheet().isColumnHidden(cFirstKindSum + 6));
    EXPECT_TRUE(sheet().isColumnHidden(cFirstKindSum + 7)) << "only seven kinds";
    // A 30-day period hides day 31.
    CloseAllCn();
    // The workplace is written again only after the connections are closed, so the second setup
    // run opens the new database instead of reading through an old connection.
    makeSampleWorkplace(tmp_.path(), 30);
    run(QStringLiteral("基本情報設定"));
    EXPECT_EQ(cell(QStringLiteral("Day_Cnt")).toInt64(), 30);
    EXPECT_TRUE(sheet().isColumnHidden(cLastDay));
    // Offset 28 is day 29, so the 30-day sample runs from 1 to 30 April.
    EXPECT_EQ(sheet().text(rHoliday, cFirstDay + 28), QStringLiteral("祝")) << "29 April";
}

TEST_F(RosterWorkbookTest, TalliesFollowEditsAtOnceAndAgreeWithTheRoster)
{
    loadSample();
    sheet().protect(xl::Worksheet::defaultProtection());
    // Member 1, all kinds: counts match a count of the roster.
    int nights = 0, work = 0;
    for (int d = 1; d <= 31; ++d) {
        // The comparison gives 0 or 1, which is added as a count.
        nights += sampleShift(1, d) == QStringLiteral("夜");
        // The string serves as a set of one-character work symbols. contains() is also true for an
        // empty string, so the count relies on sampleShift() giving a symbol for each day, rests
        // included.
        work += QStringLiteral("日早遅夜研").contains(sampleShift(1, d));
    }
    EXPECT_EQ(sheet().value(rFirstMember, cFirstKindSum + 3).toInt64(), nights);
    EXPECT_EQ(sheet().value(rFirstMember, cWorkDays).toInt64(), work);
    // Each of the 31 days is either work or rest, so the two tallies must add up to the length of
    // the period.
    EXPECT_EQ(sheet().value(rFirstMember, cRestDays).toInt64(), 31 - work);
    // Offset 3 is the night kind in both directions: as a column of the member tallies and as a
    // row of the day tallies.
    const int before = int(sheet().value(rFirstKindDay + 3, cFirstDay + 4).toInt64());
    const QString old = rosterCell(1, 5).text();
    const bool wasNight = old == QStringLiteral("夜");
    // A night becomes a day shift and anything else becomes a night, so the night count moves by
    // exactly one, down or up, whatever the sample holds for member 1 on day 5.
    ASSERT_TRUE(sheet().userEdit(rFirstMember, cFirstDay + 4, Value(wasNight ? QStringLiteral("日") : QStringLiteral("夜"))));
    EXPECT_EQ(sheet().value(rFirstMember, cFirstKindSum + 3).toInt64(), nights + (wasNight ? -1 : 1));
    EXPECT_EQ(sheet().value(rFirstKindDay + 3, cFirstDay + 4).toInt64(), before + (wasNight ? -1 : 1));
    // The typed cell takes its kind's colours.
    EXPECT_EQ(rosterCell(1, 5).format().fill, ColorCodeToRgb(wasNight ? 15 : 36));
    // Per-day tallies against the requirement: a shortage is marked.
    const int dayRow = rFirstKindDay + 3;  // nights, 2 required
    // With all 30 members at rest on day 7, its night count falls to 0 against 2 required. That
    // gives the shortage fill, no workers and a negative balance.
    for (int m = 1; m <= 30; ++m) sheet().userEdit(rFirstMember + m - 1, cFirstDay + 6, Value(sampleRestSymbol()));
    EXPECT_EQ(sheet().value(dayRow, cFirstDay + 6).toInt64(), 0);
    EXPECT_EQ(sheet().format(dayRow, cFirstDay + 6).fill, kShortFill);
    EXPECT_EQ(sheet().value(rDayWorkers, cFirstDay + 6).toInt64(), 0);
    EXPECT_LT(sheet().value(rDayBalance, cFirstDay + 6).toInt64(), 0);
    // Tally cells are the workbook's: the user cannot type over them.
    EXPECT_FALSE(sheet().userEdit(rFirstMember, cWorkDays, Value(99)));
}

TEST_F(RosterWorkbookTest, ComputedCountersAndThePreviousPeriodsLastDay)
{
    loadSample();
    // Recounts the 30 x 31 = 930 roster cells that are not rests; rests do not count as shift
    // data.
    EXPECT_EQ(cell(QStringLiteral("shift_データ数")).toInt64(), [] {
        int n = 0;
        for (int m = 1; m <= 30; ++m)
            for (int d = 1; d <= 31; ++d) n += sampleShift(m, d) != sampleRestSymbol();
        return n;
    }());
    // The expected symbol is the sample's day 42 (31 + 11), so this offset has to match the one
    // with which the previous period's block is filled.
    EXPECT_EQ(sheet().text(rFirstMember + 4, cPrevLast), sampleShift(5, 31 + 11));
    run(QStringLiteral("勤務Clear"));
    EXPECT_EQ(cell(QStringLiteral("shift_データ数")).toInt64(), 0);
    EXPECT_EQ(rosterCell(3, 3).format().fill, xl::kNone);
    EXPECT_EQ(sheet().value(rFirstMember, cWorkDays).toInt64(), 0);
    EXPECT_EQ(sheet().text(rFirstMember, cId), QStringLiteral("101")) << "the member list stays";
    // The wider macro must leave the first cell of the previous period's block empty too, while
    // the member list survives both macros.
    run(QStringLiteral("勤務AllClear"));
    EXPECT_EQ(sheet().text(rFirstMember, cId), QStringLiteral("101")) << "the member list stays";
    EXPECT_EQ(sheet().text(rFirstMember, cFirstPrev), QString());
}

TEST_F(RosterWorkbookTest, ColourMacrosColourKindsAndRestsOfThePresentBlockOnly)
{
    loadSample();
    // The callers blank the rest symbol before the two macros.
    const xl::Range block = sheet().range(BlockAddress(book().name(QStringLiteral("Time_Table")), 30, 31));
    // Removes the colours the cells already have, so that any fill found below comes from the two
    // macros.
    block.clearFormats();
    block.replace(sampleRestSymbol(), QString());
    run(QStringLiteral("勤務色置換"));
    // Guards the sample itself: the colour check on the next line means nothing unless member 1
    // has a night on day 2.
    ASSERT_EQ(sampleShift(1, 2), QStringLiteral("夜"));
    EXPECT_EQ(rosterCell(1, 2).format().fill, ColorCodeToRgb(36));
    // Searches for member 2's first rest day; the loop ends only because the sample pattern gives
    // that member a rest.
    int restDay = 1;
    while (sampleShift(2, restDay) != sampleRestSymbol()) ++restDay;
    EXPECT_EQ(rosterCell(2, restDay).text(), QString());
    // Works on blank cells: it writes the rest symbol back and colours it. Run before the blanking
    // step, it would find no blanks to fill.
    run(QStringLiteral("休み色置換"));
    EXPECT_EQ(rosterCell(2, restDay).text(), sampleRestSymbol());
    EXPECT_EQ(rosterCell(2, restDay).format().fill, ColorCodeToRgb(39));
    // Row 31 lies inside Time_Table but below the 30 members. Its cells are blank as well, so a
    // macro working on the whole name would write rests for members who do not exist.
    EXPECT_EQ(rosterCell(31, 1).text(), QString()) << "no member 31";
    EXPECT_EQ(rosterCell(31, 1).format().fill, xl::kNone);
}

TEST_F(RosterWorkbookTest, LoadingFlagHoldsTheTalliesUntilTheSecondCall)
{
    loadSample();
    const Value nights = sheet().value(rFirstMember, cFirstKindSum + 3);
    run(QStringLiteral("基本情報設定"), {Value(true)});
    // A single value set on a 1 x 31 range fills each of its cells, giving member 1 a night on
    // every day. The tally must still show the old figure until the flag is dropped, and 31
    // afterwards.
    book().name(QStringLiteral("Time_Table")).resize(1, 31).setValue(Value(QStringLiteral("夜")));
    EXPECT_EQ(sheet().value(rFirstMember, cFirstKindSum + 3), nights);
    run(QStringLiteral("基本情報設定"), {Value(false)});
    EXPECT_EQ(sheet().value(rFirstMember, cFirstKindSum + 3).toInt64(), 31);
}

TEST_F(RosterWorkbookTest, SelectingACellSetsRowAndColumnAndMovesTheHighlight)
{
    loadSample();
    sheet().setValue(rOpt行列ハイライト, cOptionValue, Value(true));
    // Selecting member 5, day 12 makes the target row 5 + 9 = 14 and the target column 12 + 3 =
    // 15. The rest of row 14 and the rest of column 15 match; the <> tests leave out the selected
    // cell itself.
    const QString formula = QStringLiteral(
        "=AND(行列ハイライト,OR(AND(ROW()=(行番号+9),COLUMN()<>(列番号+3)),AND(COLUMN()=(列番号+3),ROW()<>(行番号+9))))");
    QString name = QStringLiteral("!行列ハイライト条件付き書式");
    EXPECT_EQ(RunMacroArgs(name, {Value(formula), Value(0), Value(qint64(xl::rgb(255, 255, 153)))}).toText(), QString());
    ASSERT_TRUE(sheet().userSelect(rosterCell(5, 12)));
    EXPECT_EQ(cell(QStringLiteral("行番号")).toInt64(), 5);
    EXPECT_EQ(cell(QStringLiteral("列番号")).toInt64(), 12);
    // displayStyle() includes the conditional format, whereas format() elsewhere in these tests
    // gives the cell's own.
    EXPECT_EQ(sheet().displayStyle(rFirstMember + 4, cFirstDay + 2).fill, xl::rgb(255, 255, 153)) << "same row";
    EXPECT_EQ(sheet().displayStyle(rFirstMember + 20, cFirstDay + 11).fill, xl::rgb(255, 255, 153)) << "same day";
    EXPECT_NE(sheet().displayStyle(rFirstMember + 20, cFirstDay + 2).fill, xl::rgb(255, 255, 153));
    ASSERT_TRUE(sheet().userSelect(sheet().cells(rFirstMember, cName)));
    // With 行番号 at 0 the formula looks for row 9, above the first member, so row 14 loses its
    // highlight.
    EXPECT_EQ(cell(QStringLiteral("行番号")).toInt64(), 0) << "outside the roster";
    EXPECT_NE(sheet().displayStyle(rFirstMember + 4, cFirstDay + 2).fill, xl::rgb(255, 255, 153));
    // A formula the evaluator cannot read: error text, highlight kept.
    name = QStringLiteral("!行列ハイライト条件付き書式");
    const QString bad = RunMacroArgs(name, {Value(QStringLiteral("=AND(行番号")), Value(0), Value(0)}).toText();
    EXPECT_TRUE(bad.startsWith(QStringLiteral("1004 "))) << bad.toStdString();
    // Exactly one condition is left: a new formula has to be read successfully before the old
    // condition is given up.
    EXPECT_EQ(sheet().formatConditions().size(), 1u);
}

TEST_F(RosterWorkbookTest, ButtonsAndMenuItemsWriteTheTriggerCellsAndRaiseChangeOnlyWithEventsOn)
{
    loadSample();
    QStringList seen;
    xlApp->onSheetChange([&](xl::Worksheet&, const xl::Range& r) { seen << r.address(); });
    // The addresses are taken beforehand to compare with those the change handler records, in
    // order of the presses.
    const QString update = book().name(QStringLiteral("前期勤務変更")).address();
    const QString restore = book().name(QStringLiteral("前期勤務復元")).address();
    sheet().protect(xl::Worksheet::defaultProtection());
    sheet().shape(shapeUpdate())->onClick();
    EXPECT_EQ(cell(QStringLiteral("前期勤務変更")).toInt64(), 1);
    // The menu entry and the restore button write the same cell: the entry takes it to 1 and the
    // button to 2, hence two restore addresses in the list.
    for (const auto& item : sheet().contextMenuItems())
        if (item.caption == menuRestore()) item.action();
    sheet().shape(shapeRestore())->onClick();
    EXPECT_EQ(cell(QStringLiteral("前期勤務復元")).toInt64(), 2) << "every press changes the cell";
    EXPECT_EQ(seen, (QStringList{update, restore, restore}));
    // With events off neither a button press nor a direct write reaches the handler, so the list
    // stays at three entries.
    xlApp->setEnableEvents(false);
    sheet().shape(shapeUpdate())->onClick();
    book().name(QStringLiteral("前期勤務変更")).setValue(Value(0));
    EXPECT_EQ(seen.size(), 3);
}

TEST_F(RosterWorkbookTest, PastedBlockLargerThanTheSheetIsClipped)
{
    loadSample();
    Array2<Value> big(300, 200);
    for (int r = 1; r <= 300; ++r)
        for (int c = 1; c <= 200; ++c) big(r, c) = Value(QStringLiteral("日"));
    // The paste starts one row and one column before the last cell, so only a 2 x 2 corner of the
    // 300 x 200 block fits. The rest is dropped, and the sheet must not grow to hold it.
    ASSERT_TRUE(sheet().userPaste(kRows - 1, kCols - 1, big));
    EXPECT_EQ(sheet().text(kRows, kCols), QStringLiteral("日"));
    EXPECT_EQ(sheet().maxRows(), kRows);
    EXPECT_EQ(sheet().maxColumns(), kCols);
}

// Covers both ways into DbPasswd: WriteDbCells(), which leaves the cell empty although a password
// is set, and a direct write, which is gone after the next calculation.
TEST_F(RosterWorkbookTest, PasswordNeverStaysInACell)
{
    gPaths.Db_Password = QStringLiteral("secret");
    WriteDbCells(sheet(), QStringLiteral("5月"));
    EXPECT_EQ(cell(QStringLiteral("DbPasswd")).toText(), QString());
    EXPECT_EQ(cell(QStringLiteral("DbName")).toText(), QStringLiteral("shift_db.mde"));
    // A caller that still writes it: the recalculation empties the cell.
    book().name(QStringLiteral("DbPasswd")).setValue(Value(QStringLiteral("secret")));
    sheet().calculate();
    EXPECT_EQ(cell(QStringLiteral("DbPasswd")).toText(), QString());
}

TEST_F(RosterWorkbookTest, CloseDbRunsTheWorkbooksMacroOnlyWhileTheApplicationIsShown)
{
    int runs = 0;
    // Registered under the name CloseDb() calls, so the counter shows whether the macro was
    // reached.
    book().registerMacro(QStringLiteral("MyMainから起動.CloseDb"), [&](const xl::MacroArgs&) {
        ++runs;
        return Value();
    });
    xlApp->setVisible(false);
    CloseDb();
    EXPECT_EQ(runs, 0);
    xlApp->setVisible(true);
    CloseDb();
    EXPECT_EQ(runs, 1);
}

TEST_F(RosterWorkbookTest, WebSheetsFollowTheirSelectorCells)
{
    loadSample();
    xl::Worksheet& byShift = book().sheet(sByShift());
    book().name(QStringLiteral("SelectShift")).setValue(Value(4));  // nights
    // The sheet gives the largest number of nights on any one day of the period, so the daily
    // counts are reduced to their maximum and not added up.
    int widest = 0;
    for (int d = 1; d <= 31; ++d) {
        int n = 0;
        for (int m = 1; m <= 30; ++m) n += sampleShift(m, d) == QStringLiteral("夜");
        widest = std::max(widest, n);
    }
    EXPECT_EQ(byShift.range(QStringLiteral("A4")).value().toInt64(), widest);
    EXPECT_EQ(byShift.text(web::byShiftFirstDay, 2), QStringLiteral("5/1"));
    // The index counts members from 1: index 1 has ID 101, so index 3 shows 103, a full-width
    // space and the name.
    book().name(QStringLiteral("SelectIdx")).setValue(Value(3));
    xl::Worksheet& person = book().sheet(sPerson());
    EXPECT_EQ(person.text(3, 2), QStringLiteral("103　") + sampleMemberName(3));
    EXPECT_EQ(person.text(web::personFirstDay, 4), sampleShift(3, 1));
    book().name(QStringLiteral("Shift_List_Sepalate")).setValue(Value(2));
    xl::Worksheet& list = book().sheet(sShiftList());
    EXPECT_TRUE(list.text(web::listFirstKind, 4).contains(QStringLiteral("／")));
    book().name(QStringLiteral("DT_日別シフト")).setValue(Value(2));
    EXPECT_GT(book().sheet(sDayShift()).range(QStringLiteral("A3")).value().toInt64(), 0);
    // A roster edit reaches them at their next read.
    sheet().userEdit(rFirstMember + 2, cFirstDay, Value(QStringLiteral("研")));
    // Reads the cell again without touching the selector: member 3 is still selected, and the edit
    // was made in that member's row.
    EXPECT_EQ(person.text(web::personFirstDay, 4), QStringLiteral("研"));
}

TEST_F(RosterWorkbookTest, ScreenStateFreezesWhereFixShiftSays)
{
    loadSample();
    book().name(QStringLiteral("FixShift")).setValue(Value(true));
    run(QStringLiteral("画面状態設定"));
    // splitColumn() is the number of columns left of the split, so freezing in front of column n
    // gives n - 1.
    EXPECT_EQ(sheet().splitColumn(), cFirstKindSum - 1);
    book().name(QStringLiteral("FixShift")).setValue(Value(false));
    run(QStringLiteral("画面状態設定"));
    EXPECT_EQ(sheet().splitColumn(), cFirstDay - 1);
    EXPECT_EQ(sheet().activeRow(), rFirstMember);
}

}  // namespace
}  // namespace ros::test
