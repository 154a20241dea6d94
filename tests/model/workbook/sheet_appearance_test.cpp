// Protection, speed mode, the display settings, the sample background and
// Cal on the roster workbook of a sample workplace.
#include "model/workbook/sheet_appearance.h"

#include "model/workbook/workbook_display.h"
#include "model/model_state.h"
#include "model/workbook/roster_layout.h"
#include "model/workbook/roster_workbook.h"
#include "model/sample_workplace.h"
#include "model/workbook/workbook_bridge.h"
#include "model/workbook/workbook_handles.h"
#include "store/connections.h"
#include "store/db_release.h"
#include "support/fixture.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace ros::test {
namespace {

using namespace book;

// Checks the routines that set how the roster sheet looks and behaves: speed mode, protection,
// display settings and the sample background. Most display options are written straight into the
// database with set() and take effect when ExcelApearance() or SetSampleBackground() reads them,
// while the zoom comes from gSettings. Results are read back from the application, book and sheet.
// expectNormalMode() is the common end state: a routine that enters speed mode has to leave it
// again, also when a step raises.
class AppearanceTest : public StateFixture {
protected:
    AppearanceTest()
    {
        gPaths.Db_Password = QStringLiteral("pw");
        makeSampleWorkplace(tmp_.path());
        OpenRosterWorkbook();
        resetModel();
        gSettings.EXCEL_ZOOM = 85;
    }
    ~AppearanceTest() override
    {
        ReleaseXlApps();
        CloseAllCn();
        ReleaseAllDbLocks();
        resetModel();
    }
    // A setting straight into the database.
    void set(const char* table, const char* column, const Value& v)
    {
        OpenCn();
        // Table and column names cannot be bound as parameters, so they are quoted into the
        // statement; only the value is bound.
        Cn().execute(QStringLiteral("UPDATE \"%1\" SET \"%2\" = ?").arg(QString::fromUtf8(table), QString::fromUtf8(column)),
                     {v});
    }
    xl::Worksheet& sheet() { return *xlSheet; }
    void expectNormalMode()
    {
        EXPECT_TRUE(xlApp->screenUpdating());
        EXPECT_TRUE(xlApp->enableEvents());
        EXPECT_EQ(xlApp->calculation(), xl::calc::Automatic);
    }
};

TEST_F(AppearanceTest, SpeedModeAndCal)
{
    ExcelSpeedOn();
    EXPECT_FALSE(xlApp->screenUpdating());
    EXPECT_FALSE(xlApp->enableEvents());
    EXPECT_EQ(xlApp->calculation(), xl::calc::Manual);
    ExcelSpeedOff();
    expectNormalMode();
    // Nested: the outermost pair restores.
    ExcelSpeedOn();
    // Speed mode counts its depth: after two calls On, the first Off must leave events disabled
    // and the second restores them.
    ExcelSpeedOn();
    ExcelSpeedOff();
    EXPECT_FALSE(xlApp->enableEvents());
    ExcelSpeedOff();
    expectNormalMode();
    // The three arguments stand for screen updating, calculation and events, so the true in the
    // middle keeps calculation automatic while the other two are switched off.
    Cal(false, true, false);
    EXPECT_FALSE(xlApp->screenUpdating());
    EXPECT_FALSE(xlApp->enableEvents());
    EXPECT_EQ(xlApp->calculation(), xl::calc::Automatic);
}

TEST_F(AppearanceTest, ProtectionStates)
{
    SheetProtect(nullptr, true);
    EXPECT_TRUE(sheet().protectContents());
    EXPECT_TRUE(sheet().protectDrawingObjects());
    EXPECT_TRUE(sheet().protection().allowFormattingColumns);
    // Without this option protection also binds macros, so code that writes to locked cells has to
    // unprotect the sheet first.
    EXPECT_FALSE(sheet().protection().userInterfaceOnly);
    EXPECT_EQ(sheet().enableSelection(), xl::selection::NoRestrictions);
    // The second argument decides whether cells can be selected; with false the sheet stays
    // protected and takes no selection.
    SheetProtect(nullptr, false);
    EXPECT_EQ(sheet().enableSelection(), xl::selection::NoSelection);
    SheetUnprotect();
    EXPECT_FALSE(sheet().isProtected());
    resetWorkbookHandles();
    SheetProtect(nullptr, true);  // no workbook: nothing, no error
    SheetUnprotect();
}

TEST_F(AppearanceTest, AppliesTheDisplaySettingsInOrder)
{
    set("T_基本設定", "Excel_WorkbookTabs", Value(0));
    set("T_基本設定", "Excel_FreezePanesShift", Value(-1));
    set("T_基本設定", "Excel_FormulaBar", Value(-1));
    set("T_基本設定", "Excel_StatusBar", Value(0));
    set("T_基本設定", "Excel_DisplayHeadings", Value(0));
    set("T_基本設定", "Excel_Highlight", Value(-1));
    set("T_設定値", "旧暦表示", Value(-1));
    set("T_設定値", "自動最大化", Value::null());
    struct Case {
        int zoom, expected;
    };
    // A zoom of 5 is raised to the minimum of 10, and 120 passes unchanged. The sheet is protected
    // before each round to show that the routine lifts the protection itself.
    for (const Case c : {Case{5, 10}, Case{120, 120}}) {
        gSettings.EXCEL_ZOOM = c.zoom;
        SheetProtect(nullptr, true);
        ExcelApearance();
        EXPECT_EQ(sheet().zoom(), c.expected);
    }
    expectNormalMode();
    EXPECT_FALSE(sheet().isProtected()) << "left for the caller to protect";
    EXPECT_FALSE(xlBook->displayWorkbookTabs());
    EXPECT_TRUE(xlApp->displayFormulaBar());
    EXPECT_FALSE(xlApp->displayStatusBar());
    EXPECT_FALSE(sheet().displayHeadings());
    // AI is column 35, so 34 columns stay left of the split.
    EXPECT_EQ(sheet().splitColumn(), cFirstKindSum - 1) << "re-anchored at AI10";
    EXPECT_EQ(sheet().activeColumn(), cFirstKindSum);
    EXPECT_TRUE(xlBook->name(QStringLiteral("FixShift")).value().toBool());
    EXPECT_TRUE(xlBook->name(QStringLiteral("旧暦表示")).value().toBool());
    EXPECT_TRUE(xlBook->name(QStringLiteral("行列ハイライト")).value().toBool());
    EXPECT_EQ(sheet().formatConditions().size(), 1u) << "the highlight macro ran";
    EXPECT_EQ(xlApp->windowState(), xl::window::Normal) << "Null counts as off";

    // Panes not frozen stay so; debug mode shows the tabs anyway.
    sheet().unfreeze();
    // Excel_WorkbookTabs is still 0 in the database, so the tabs can appear only through debug
    // mode.
    gFlags.DebugMode = true;
    set("T_基本設定", "Excel_FreezePanesShift", Value(0));
    ExcelApearance();
    // The freeze setting only chooses where existing panes are anchored; it does not freeze a
    // sheet that has none.
    EXPECT_FALSE(sheet().freezePanes());
    EXPECT_TRUE(xlBook->displayWorkbookTabs());
}

TEST_F(AppearanceTest, WithoutTheHighlightAreaTheMacroNeverRuns)
{
    set("T_基本設定", "Excel_Highlight", Value(-1));
    // Both names are optional: the routine must pass over them without raising, and with no area
    // for the highlight it adds no condition even though the setting is on.
    xlBook->removeName(QStringLiteral("行列ハイライト条件付き書式範囲"));
    xlBook->removeName(QStringLiteral("FixShift"));
    ExcelApearance();
    EXPECT_TRUE(sheet().formatConditions().empty());
}

TEST_F(AppearanceTest, AFailingStepRaisesAndRestoresSpeedModeAndProtection)
{
    // Protected beforehand, since a failed run has to put back the protection it lifted, unlike a
    // successful one, which leaves the sheet open.
    SheetProtect(nullptr, true);
    set("T_基本設定", "Excel_FormulaBar", Value::null());
    EXPECT_THROW(ExcelApearance(), RosError);
    expectNormalMode();
    EXPECT_TRUE(sheet().protectContents());
    set("T_基本設定", "Excel_FormulaBar", Value(0));
    // The formula bar setting holds a valid value again, so this second failure comes from the
    // missing highlight cell, which is required, unlike its range.
    xlBook->removeName(QStringLiteral("行列ハイライト"));
    try {
        ExcelApearance();
        FAIL() << "the required cell is missing";
    } catch (const RosError& e) {
        EXPECT_EQ(e.number(), 1004);
    }
    expectNormalMode();
    EXPECT_TRUE(sheet().protectContents());
}

TEST_F(AppearanceTest, CalModeNeverOverwritesTheCallersSetting)
{
    // Passed as variables, so that a write through the parameters would show in the two checks
    // after the call.
    qint32 progress = 1;
    bool flag = true;
    ExcelSpeedOn();
    CalMode(progress, flag);
    EXPECT_EQ(progress, 1);
    EXPECT_TRUE(flag);
    // Inside speed mode CalMode() brings back screen updating and automatic calculation but leaves
    // events off. The closing ExcelSpeedOff() still has to end the mode fully.
    EXPECT_TRUE(xlApp->screenUpdating());
    EXPECT_EQ(xlApp->calculation(), xl::calc::Automatic);
    EXPECT_FALSE(xlApp->enableEvents());
    ExcelSpeedOff();
    EXPECT_FALSE(ExcelSpeedActive());
    expectNormalMode();
}

TEST_F(AppearanceTest, ScreenStateMacroRunsInSpeedModeAndRaisesItsError)
{
    RunScreenStateMacro();
    expectNormalMode();
    // Takes the place of the workbook's own macro. The check inside it runs during the call, the
    // only moment at which speed mode can be seen; the error then tests the way out.
    xlBook->registerMacro(QStringLiteral("MyMainから起動.画面状態設定"), [](const xl::MacroArgs&) -> Value {
        EXPECT_FALSE(xlApp->enableEvents());
        throw RosError(1004, QStringLiteral("失敗"));
    });
    EXPECT_THROW(RunScreenStateMacro(), RosError);
    expectNormalMode();
}

TEST_F(AppearanceTest, SampleBackgroundIsABareNameInsideParts)
{
    QDir().mkpath(path(QStringLiteral("parts")));
    QImage pic(8, 8, QImage::Format_RGB32);
    pic.fill(Qt::gray);
    ASSERT_TRUE(pic.save(path(QStringLiteral("parts/bg.png"))));
    ASSERT_TRUE(pic.save(path(QStringLiteral("outside.png"))));
    // A name that differs from gPaths.DbName marks the open database as a sample; setting the two
    // equal further down turns the picture off.
    gPaths.DbNameOrg = QStringLiteral("shift_db_base.mde");  // a sample is open
    struct Case {
        const char* setting;
        bool shown;
    };
    // Blanks around the name are trimmed. A setting with a folder in it is refused even when the
    // file exists, as both outside.png and parts/bg.png do here.
    for (const Case c : {Case{" bg.png ", true}, Case{"../outside.png", false}, Case{"parts/bg.png", false},
                         Case{"missing.png", false}}) {
        // Clears the picture left by the case before, so a refused setting cannot pass or fail on
        // an old one.
        sheet().setBackgroundPicture(QString());
        set("T_設定値", "作成例背景図", Value(QString::fromUtf8(c.setting)));
        SetSampleBackground();
        EXPECT_EQ(!sheet().backgroundPicture().isEmpty(), c.shown) << c.setting;
    }
    // The default database shows none.
    set("T_設定値", "作成例背景図", Value(QStringLiteral("bg.png")));
    SetSampleBackground();
    EXPECT_FALSE(sheet().backgroundPicture().isEmpty());
    gPaths.DbNameOrg = gPaths.DbName;
    SetSampleBackground();
    EXPECT_TRUE(sheet().backgroundPicture().isEmpty());
    // Only the sheet loses its picture; the setting that was read stays in gSettings.
    EXPECT_EQ(gSettings.作成例背景図, QStringLiteral("bg.png"));
}

}  // namespace
}  // namespace ros::test
