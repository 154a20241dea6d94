/*
 * Checks how the roster sheet's events carry the option cells into the settings tables. A user
 * edit or a recalculation runs the bound handler, which copies four option cells to T_設定値 and
 * T_基本設定, and the tests read them back from the database. Program writes, a busy ProcStatus,
 * disabled events and an unbound workbook must each leave the tables alone. The handlers need an
 * open workbook, so opening comes before binding and unbinding before release.
 */
#include "app/workbook_events.h"

#include "common/state.h"
#include "model/workbook/roster_layout.h"
#include "model/workbook/roster_workbook.h"
#include "model/workbook/workbook_bridge.h"
#include "model/workbook/workbook_handles.h"
#include "store/connections.h"
#include "store/db_release.h"
#include "support/scripted_ui.h"
#include "support/workplace_fixture.h"

#include <gtest/gtest.h>

using namespace ros;
using namespace ros::book;
using ros::test::ScriptedUi;

namespace {

// A workplace database and the roster workbook, with the handlers bound as
// the start-up leaves them.
class WorkbookEventsTest : public ros::test::WorkplaceFixture {
protected:
    // The workbook is opened first, because BindWorkbookEvents() throws without one.
    void SetUp() override
    {
        OpenRosterWorkbook();
        BindWorkbookEvents();
    }
    // Unbinds while the workbook still exists, then clears the close hook and releases the
    // application. A test may already have unbound or released by itself.
    void TearDown() override
    {
        UnbindWorkbookEvents();
        SetCloseDbWorkbookHook(nullptr);
        ReleaseXlApps();
    }
    xl::Worksheet& sheet() { return *xlSheet; }
    // Any number other than zero counts as set, so both -1 and 1 read as true.
    bool stored(const char* table, const char* column)
    {
        return scalar(QStringLiteral("SELECT \"%1\" FROM \"%2\"").arg(QString::fromUtf8(column), QString::fromUtf8(table)))
                   .toReal() != 0;
    }
    // The four mirrored settings, in the order of the option rows.
    std::array<bool, 4> mirrored()
    {
        return {stored("T_設定値", "旧暦表示"), stored("T_基本設定", "Excel_FreezePanesShift"),
                stored("T_基本設定", "Excel_Highlight"), stored("T_基本設定", "Excel_WorkbookTabs")};
    }
    void storeAll(bool on)
    {
        // On is written as -1, the form in which the tables hold a true value.
        const Value v(on ? -1 : 0);
        put("T_設定値", "旧暦表示", v);
        put("T_基本設定", "Excel_FreezePanesShift", v);
        put("T_基本設定", "Excel_Highlight", v);
        put("T_基本設定", "Excel_WorkbookTabs", v);
    }
};

// Only some contents count as on: TRUE, Yes and 1, whether typed as Boolean, text or number where
// listed. The number 2 counts as off although it is not zero.
TEST_F(WorkbookEventsTest, OptionCellsAreMirroredAsTheirTextReads)
{
    ScriptedUi ui;
    const struct {
        const char* what;
        Value value;
        bool expected;
    } cases[] = {
        {"Boolean TRUE", Value(true), true},     {"text Yes", Value(QStringLiteral("Yes")), true},
        {"number 1", Value(1), true},            {"text TRUE", Value(QStringLiteral("TRUE")), true},
        {"number 0", Value(0), false},           {"empty cell", Value(QString()), false},
        {"text no", Value(QStringLiteral("no")), false}, {"Boolean FALSE", Value(false), false},
        {"number 2", Value(2), false},
    };
    for (const auto& c : cases) {
        // Stores the opposite of what is expected, so a handler that does nothing cannot pass. For
        // the number 2 all four settings start true, stay true after the program's writes, and
        // turn false with the user's edit.
        storeAll(!c.expected);
        for (int row : {rOptFixShift, rOpt旧暦表示, rOpt行列ハイライト, rOptシート見出し})
            sheet().setValue(row, cOptionValue, c.value);  // program writes: silent
        EXPECT_EQ(mirrored(), (std::array<bool, 4>{!c.expected, !c.expected, !c.expected, !c.expected})) << c.what;
        // The user's edit of one option recalculates the sheet: all four go.
        ASSERT_TRUE(sheet().userEdit(rOptFixShift, cOptionValue, c.value)) << c.what;
        EXPECT_EQ(mirrored(), (std::array<bool, 4>{c.expected, c.expected, c.expected, c.expected})) << c.what;
    }
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(WorkbookEventsTest, NothingIsMirroredWhileBusyForOtherSheetsOrWithEventsOff)
{
    ScriptedUi ui;
    storeAll(false);
    sheet().setValue(rOptFixShift, cOptionValue, Value(true));
    // Under each status both routes are tried, a user's edit and a plain recalculation, and
    // neither may reach the database.
    for (const char* status : {"Booting", "Go", "共通キー後処理"}) {
        gApp.ProcStatus = QString::fromUtf8(status);
        ASSERT_TRUE(sheet().userEdit(rOpt旧暦表示, cOptionValue, Value(1)));
        sheet().calculate();
        EXPECT_EQ(mirrored(), (std::array<bool, 4>{false, false, false, false})) << status;
    }
    gApp.ProcStatus.clear();

    // Another sheet recalculating, and the roster sheet with events off.
    xlBook->sheet(sDb()).calculate();
    // Turning events off must silence a recalculation that would otherwise mirror the cells, as
    // the same call does once they are on again.
    xlApp->setEnableEvents(false);
    sheet().calculate();
    EXPECT_EQ(mirrored(), (std::array<bool, 4>{false, false, false, false}));
    xlApp->setEnableEvents(true);

    sheet().calculate();
    // The first two are true because their cells were filled above, one by the program and one by
    // the user's edits. The skipped changes are caught up by this one recalculation.
    EXPECT_EQ(mirrored(), (std::array<bool, 4>{true, true, false, false}));

    // Unbound: the program no longer listens.
    UnbindWorkbookEvents();
    sheet().setValue(rOptFixShift, cOptionValue, Value(false));
    sheet().calculate();
    EXPECT_TRUE(stored("T_基本設定", "Excel_FreezePanesShift"));
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(WorkbookEventsTest, ProgramWritesRaiseNothing)
{
    ScriptedUi ui;  // any question fails the test
    const xl::Range block = xlBook->name(QStringLiteral("先月_結果"));
    // Makes sure that events are on, so the silence below comes from the writes being the
    // program's own.
    ASSERT_TRUE(xlApp->enableEvents());
    block.cell(1, 31).setValue(Value(QStringLiteral("日")));
    block.setValue(Value(QStringLiteral("X")));
    xlBook->name(QStringLiteral("前期勤務変更")).setValue(Value(1));
    xlBook->name(QStringLiteral("前期勤務復元")).setValue(Value(7));
    sheet().setValue(rOptFixShift, cOptionValue, Value(true));
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_FALSE(PrevEditWarned());
}

TEST_F(WorkbookEventsTest, AnErrorInAHandlerIsShownAndGoesNoFurther)
{
    ScriptedUi ui;
    ui.allowAnyMsg();  // the failed open may show its own box first
    // Open connections and locks go first. The handler's write then has to open the database anew,
    // and meets the missing file named below.
    CloseAllCn();
    ReleaseAllDbLocks();
    gPaths.DbName = QStringLiteral("missing.mde");
    EXPECT_NO_THROW(sheet().userEdit(rOptFixShift, cOptionValue, Value(true)));
    ASSERT_FALSE(ui.messages().empty());
    // One box from the handler: the first failed write ends it.
    const QString shown = ui.messages().back().prompt;
    bool numbered = false;
    // The prompt must begin with a positive error number followed by a space: "53 text" would give
    // 53. The flag tells a real number from text that failed to convert.
    EXPECT_GT(shown.section(QLatin1Char(' '), 0, 0).toLong(&numbered), 0);
    EXPECT_TRUE(numbered) << shown.toStdString();
    EXPECT_EQ(ui.messages().back().title, TiTle());
}

TEST_F(WorkbookEventsTest, BindingNeedsTheWorkbookAndReplacesAnEarlierOne)
{
    ScriptedUi ui;
    storeAll(false);
    BindWorkbookEvents();  // twice: still one handler each
    sheet().setValue(rOptFixShift, cOptionValue, Value(true));
    // Two bindings in a row must still leave a working handler.
    sheet().calculate();
    EXPECT_TRUE(stored("T_基本設定", "Excel_FreezePanesShift"));

    UnbindWorkbookEvents();
    ReleaseXlApps();
    // With the handles cleared there is no workbook to bind to, which must raise RosError.
    // Unbinding must stay harmless even then, as TearDown calls it again.
    resetWorkbookHandles();
    EXPECT_THROW(BindWorkbookEvents(), RosError);
    EXPECT_NO_THROW(UnbindWorkbookEvents());
}

}  // namespace
