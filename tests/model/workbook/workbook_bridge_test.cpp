// The workbook bridge: attachment, macros by name, busy retries and range
// routines, against the in-process workbook and the fake clock.
#include "model/workbook/workbook_bridge.h"
#include "model/workbook/workbook_handles.h"
#include "support/fixture.h"

#include <stdexcept>

namespace ros {
namespace {

// Tests the layer between the program and the workbook: finding an open book, running macros by
// name, and writing, copying and calculating with retries. The fixture builds a bare book with one
// sheet and one name, so each macro is a stub registered by the test that needs it. Failures
// surface in three ways, depending on the routine: as returned text, as -1, or as a RosError once
// the retries are used up. Waiting runs on the fake clock, so elapsed times can be compared
// exactly.
class BridgeTest : public test::StateFixture {
protected:
    BridgeTest()
    {
        xlApp = GetXlApp();
        xlBook = &xlApp->addWorkbook(QStringLiteral("shift.xlsm"));
        xlSheet = &xlBook->addSheet(RosterSheetName());
        // 36 rows by 31 columns, from D10 to AH45.
        xlBook->addName(QStringLiteral("Time_Table"), xlSheet->range(QStringLiteral("D10:AH45")));
    }
    ~BridgeTest() override { ReleaseXlApps(); }
};

TEST_F(BridgeTest, AttachmentFindsTheInProcessWorkbook)
{
    EXPECT_EQ(GetWorkbook(QStringLiteral("shift.xlsm")), xlBook);
    EXPECT_EQ(GetWorkbook(QStringLiteral("SHIFT.xls")), xlBook);  // a prefix, without regard to case
    // An empty name is a prefix of any name, so it finds whichever book is open.
    EXPECT_EQ(GetWorkbook(QString()), xlBook);
    EXPECT_EQ(GetWorkbook(QStringLiteral("other")), nullptr);
    EXPECT_EQ(EnumExcelApps().size(), 1);
    // a later application holding a match wins
    xl::Application* second = GetXlApp();
    xl::Workbook& later = second->addWorkbook(QStringLiteral("shift.xlsm"));
    // Both books match the prefix; the one in the application created last is returned.
    EXPECT_EQ(GetWorkbook(QStringLiteral("shift")), &later);
    ReleaseXlApps();
    EXPECT_EQ(GetWorkbook(QStringLiteral("shift.xlsm")), nullptr);
    // The release also resets the global handles, so code that runs later sees null and not a
    // dangling pointer.
    EXPECT_EQ(xlSheet, nullptr);
    SetStatusBar(QStringLiteral("no application: ignored"));
}

TEST_F(BridgeTest, BlockAddressAndRangeExists)
{
    // Rows come before columns: row 5 + 36 - 1 = 40 and column 3 + 31 - 1 = 33, which is AG.
    EXPECT_EQ(BlockAddress(xlSheet->range(QStringLiteral("C5")), 36, 31), QStringLiteral("$C$5:$AG$40"));
    EXPECT_EQ(BlockAddress(xlSheet->range(QStringLiteral("Time_Table")), 2, 3), QStringLiteral("$D$10:$F$11"));
    // A single cell still comes out in the two-corner form.
    EXPECT_EQ(BlockAddress(xlSheet->range(QStringLiteral("C5")), 1, 1), QStringLiteral("$C$5:$C$5"));
    // 20000 columns run past the edge of the sheet; the address is refused with an error, not
    // clipped.
    EXPECT_THROW(BlockAddress(xlSheet->range(QStringLiteral("C5")), 1, 20000), RosError);

    EXPECT_TRUE(RangeExists(RosterSheetName(), QStringLiteral("Time_Table")));
    // Plain addresses are accepted as well as names.
    EXPECT_TRUE(RangeExists(RosterSheetName(), QStringLiteral("A3:EW228")));
    EXPECT_FALSE(RangeExists(RosterSheetName(), QStringLiteral("行列ハイライト条件付き書式範囲")));
    EXPECT_FALSE(RangeExists(QStringLiteral("無いシート"), QStringLiteral("Time_Table")));
    // a required name is not tested first: it raises in the caller
    EXPECT_THROW(RosterSheet().range(QStringLiteral("Member_Cnt")), RosError);
}

TEST_F(BridgeTest, RunMacroArgsReturnsValueOrErrorText)
{
    QList<Value> seen;
    int runs = 0;
    xlBook->registerMacro(QStringLiteral("MyMainから起動.基本情報設定"), [&](const xl::MacroArgs& a) {
        ++runs;
        seen = a;
        return Value();
    });
    xlBook->registerMacro(QStringLiteral("行列ハイライト条件付き書式"), [](const xl::MacroArgs&) -> Value {
        throw RosError(err::ApplicationDefined, QStringLiteral("条件付き書式の数式を読めません"));
    });
    xlBook->registerMacro(QStringLiteral("M.Crash"), [](const xl::MacroArgs&) -> Value { throw std::runtime_error("bad"); });

    // The reference starts with "!" and is completed with the book's name in place, as checked
    // below. That is why the variable is assigned again before each call.
    QString name = QStringLiteral("!MyMainから起動.基本情報設定");
    EXPECT_TRUE(RunMacroArgs(name, {Value(false)}).isEmpty());
    EXPECT_EQ(name, QStringLiteral("shift.xlsm!MyMainから起動.基本情報設定"));
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0], Value(false));

    name = QStringLiteral("!MyMainから起動.基本情報設定");
    EXPECT_TRUE(RunMacroArgs(name, {}).isEmpty());  // no arguments at all
    EXPECT_TRUE(seen.isEmpty());
    name = QStringLiteral("!MyMainから起動.基本情報設定");
    // Four arguments are the most that are passed on. With five the macro is not called and empty
    // text comes back, so the run count stays at 2.
    EXPECT_EQ(RunMacroArgs(name, {1, 2, 3, 4, 5}), Value(QString()));  // five: nothing runs
    EXPECT_EQ(runs, 2);

    name = QStringLiteral("!行列ハイライト条件付き書式");
    EXPECT_TRUE(RunMacroArgs(name, {Value("=AND("), 0, 255}).toText().startsWith(QStringLiteral("1004 ")));
    name = QStringLiteral("!M.Crash");
    // An exception that is not a RosError carries no number and is reported under 1004 with its
    // own message.
    EXPECT_EQ(RunMacroArgs(name, {}).toText(), QStringLiteral("1004 bad"));
    name = QStringLiteral("!MyMainから起動.無いマクロ");
    const QString missing = RunMacroArgs(name, {}).toText();
    EXPECT_TRUE(missing.startsWith(QStringLiteral("1004 "))) << missing.toStdString();
    EXPECT_TRUE(missing.contains(QStringLiteral("無いマクロ")));

    EXPECT_EQ(RunMacro(xlApp, QStringLiteral("shift.xlsm!MyMainから起動.基本情報設定")), 0);
    // RunMacro() returns only 0 or -1; the error text is kept for LastBridgeError().
    EXPECT_EQ(RunMacro(xlApp, QStringLiteral("shift.xlsm!M.Crash")), -1);
    ASSERT_NE(LastBridgeError(), nullptr);
    EXPECT_EQ(LastBridgeError()->text(), QStringLiteral("1004 bad"));
}

TEST_F(BridgeTest, RetriesWaitWhileBusyThenReportFailure)
{
    int runs = 0;
    xlBook->registerMacro(QStringLiteral("MyMainから起動.勤務Clear"), [&](const xl::MacroArgs&) {
        ++runs;
        return Value();
    });
    const QString clear = QStringLiteral("shift.xlsm!MyMainから起動.勤務Clear");

    // busy for a while (a cell editor open), then free: the retry succeeds
    xlApp->setBusy(true);
    // Tries at 0, 100 and 200 ms find the application busy. It is freed at 250 ms, during the
    // third wait, so the fourth try at 300 ms succeeds.
    clock_.at(250, [] { xlApp->setBusy(false); });
    RunMacroRetry(xlApp, clear);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(clock_.msecs(), 300);  // three failed tries, 100 ms after each

    // busy throughout: ten tries, ten waits, then the caller hears of it
    xlApp->setBusy(true);
    const qint64 start = clock_.msecs();
    try {
        SetValueRetry(xlSheet->range(QStringLiteral("Time_Table")), Value(1));
        FAIL() << "a failed retry must reach the caller";
    } catch (const RosError& e) {
        EXPECT_EQ(e.number(), xl::kCallRejected);
    }
    EXPECT_EQ(clock_.msecs() - start, 1000);
    EXPECT_TRUE(xlSheet->value(10, 4).isEmpty());  // nothing written
    EXPECT_THROW(SheetCalculateRetry(nullptr), RosError);
    // Without the retry suffix a rejected write returns -1 and does not raise.
    EXPECT_EQ(SetValue(xlSheet->range(QStringLiteral("D10")), Value(1)), -1);

    // the stop request shortens the waits to one slice each
    gFlags.StopFlag = true;
    const qint64 stopStart = clock_.msecs();
    EXPECT_THROW(RunMacroRetry(xlApp, clear), RosError);
    // A tenth of the 1000 ms above: a stop request shortens the waiting, but the failure still
    // reaches the caller.
    EXPECT_EQ(clock_.msecs() - stopStart, 100);
    gFlags.StopFlag = false;

    // a macro that always fails is reported with its own error
    xlApp->setBusy(false);
    xlBook->registerMacro(QStringLiteral("M.Fails"), [](const xl::MacroArgs&) -> Value {
        throw RosError(err::ApplicationDefined, QStringLiteral("失敗"));
    });
    try {
        RunMacroRetry(xlApp, QStringLiteral("M.Fails"));
        FAIL();
    } catch (const RosError& e) {
        EXPECT_EQ(e.number(), err::ApplicationDefined);
        // Only the start is compared, which leaves room for text added after the macro's own
        // message.
        EXPECT_TRUE(e.description().startsWith(QStringLiteral("失敗")));
    }
}

TEST_F(BridgeTest, SetValueCopyAndStatusBar)
{
    Array2<Value> block(2, 2, Value(QStringLiteral("日")));
    EXPECT_EQ(SetValue(xlSheet->range(QStringLiteral("Time_Table")), block), 0);
    // The 2 x 2 array fills only the top left of the larger range: E11 is its last cell, and F12
    // stays empty.
    EXPECT_EQ(xlSheet->value(11, 5), Value(QStringLiteral("日")));
    EXPECT_TRUE(xlSheet->value(12, 6).isEmpty());
    SetValueRetry(xlSheet->range(QStringLiteral("D12")), Value(QStringLiteral("夜")));
    EXPECT_EQ(xlSheet->text(12, 4), QStringLiteral("夜"));

    QString clip;
    xlApp->setClipboardSink([&](const QString& t) { clip = t; });
    CopyRetry(xlSheet->range(QStringLiteral("D10:E11")));
    // Cells are separated by a tab and each row ends with CR LF, the last one included.
    EXPECT_EQ(clip, QStringLiteral("日\t日\r\n日\t日\r\n"));
    EXPECT_TRUE(xlApp->cutCopyMode());
    SetCutCopyModeRetry(xlSheet->range(QStringLiteral("D10")), false);
    EXPECT_FALSE(xlApp->cutCopyMode());

    SetStatusBar(QStringLiteral("試行 3 回目"));
    EXPECT_EQ(xlApp->statusBar(), QStringLiteral("試行 3 回目"));
}

}  // namespace
}  // namespace ros
