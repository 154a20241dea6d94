// The main window's buttons and menu items that hand over to a feature of
// another subsystem, clicked through the window: the run logs, the online
// help, the debug views, the period save and the roster clear.
#include "app/commands.h"
#include "app/commands_ui.h"
#include "app/main_form_ui.h"
#include "app/workbook_events.h"
#include "common/flex_grid_ui.h"
#include "common/online_help.h"
#include "model/debug_views_ui.h"
#include "model/lookups.h"
#include "model/model_state.h"
#include "model/shift_kinds.h"
#include "model/ward_refresh.h"
#include "common/logs.h"
#include "support/fixture.h"
#include "support/scripted_ui.h"
#include "support/url_catcher.h"
#include "support/utf8_text.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>

namespace ros::test {
namespace {

// Creates the parent folders first, then replaces any earlier content. The QFile closes as the
// helper returns, so the bytes are on disk before the next click. A failed open ends only this
// helper, not the test that called it.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Clicks a button or triggers a menu item of the window.
void click(frm勤務管理& form, const char* control)
{
    // Buttons are looked up first, and a name without a button falls through to the menu actions.
    // A name that is neither fails on the null check.
    const QString name = S(control);
    if (QPushButton* b = form.button(name)) {
        // Qt ignores click() on a disabled button without a word, so a disabled control has to
        // fail here. Otherwise the tests that expect no message would pass without having run
        // anything.
        ASSERT_TRUE(b->isEnabled()) << control;
        b->click();
        return;
    }
    QAction* a = form.action(name);
    ASSERT_NE(a, nullptr) << control;
    // The same guard for menu items: trigger() on a disabled action does nothing.
    ASSERT_TRUE(a->isEnabled()) << control;
    a->trigger();
}

// Installs the real commands for each test and undoes the process-wide state afterwards: the
// connection probe, the debug windows, the command table and the model. A form is a local of its
// test, so it is gone before the destructor runs.
class WiringTest : public StateFixture {
protected:
    WiringTest()
    {
        InstallMainCommands();
        InstallWindowCommands();
    }
    ~WiringTest() override
    {
        SetInternetProbe({});
        // The debug windows are top-level and stay open after their test, so they are found by the
        // prefix of their object name and deleted here, before the model is reset.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName().startsWith(S("frmDebug_"))) delete w;
        ClearCommands();
        resetModel();
    }
    QString log(const char* name) { return QDir(LogFolder()).filePath(S(name)); }
};

// Goes through three states of the two run logs: missing, empty and written. The first two must
// stay silent, and the third must show the file's text.
TEST_F(WiringTest, TheRunLogsShowAWrittenLogAndNothingWhenItIsMissingOrEmpty)
{
    frm勤務管理 form;
    ScriptedUi ui;  // any message not scripted fails the test
    click(form, "mnu実行結果ログ表示");
    click(form, "mnu実行結果注意ログ表示");
    writeFile(log("log_result.txt"), QByteArray());
    writeFile(log("log_warning.txt"), QByteArray());
    click(form, "mnu実行結果ログ表示");
    click(form, "mnu実行結果注意ログ表示");
    EXPECT_TRUE(ui.messages().empty());

    writeFile(log("log_result.txt"), S("2026/04/01 作成結果 OK\r\n").toUtf8());
    writeFile(log("log_warning.txt"), S("要員不足 4/3 日勤\r\n").toUtf8());
    // The answer is queued before the click, because the message box is answered while click() is
    // still running. The text is a part the prompt must match.
    ui.answerMsg(answer::Ok, S("作成結果 OK"));
    click(form, "mnu実行結果ログ表示");
    ui.answerMsg(answer::Ok, S("要員不足 4/3 日勤"));
    click(form, "mnu実行結果注意ログ表示");
    EXPECT_EQ(ui.messages().back().title, log("log_warning.txt"));

    // The summary of the conditions is shown at once: its viewer reports a
    // missing file itself.
    ui.answerMsg(answer::Ok, S("log_analyze.txt は存在しません！"));
    click(form, "mnu設定条件値ログ表示");
    writeFile(log("log_analyze.txt"), S("勤務種別 5 件\r\n").toUtf8());
    ui.answerMsg(answer::Ok, S("勤務種別 5 件"));
    click(form, "mnu設定条件値ログ表示");
    // Nothing pending means that each scripted message did appear. An answer left over would be a
    // message the window never showed.
    EXPECT_EQ(ui.pending(), 0u);
}

TEST_F(WiringTest, TheHelpButtonsAndMenusOpenTheirPagesOrSayThereIsNoConnection)
{
    // The root ends in a slash, so the expected address is simply root plus page, as the loop
    // below builds it.
    writeFile(path(S("Conf.txt")), "helproot = https://help.example.org/rostario/\r\n");
    // The probe is replaced so that the outcome does not depend on the network of the machine
    // running the test.
    SetInternetProbe([] { return true; });
    const struct {
        const char* control;
        const char* page;
    } cases[] = {
        {"cmdH個人不可設定", "joken_settei/fuka.html"},
        {"cmdH個人予約設定", "joken_settei/yoyaku.htm"},
        {"cmdH要員", "joken_settei/youin.htm"},
        {"cmdH基本", "joken_settei/kinmu_syubetu_hyou.htm"},
        {"cmdH設定値変更", "joken_settei/kaisi_bi.htm"},
        {"mnuHelpDemo", "op-imgs/index.html"},
        {"mnuHelpInf", "index_portable.htm"},
        {"mnuHlpFaq", "faq/faq_index.htm"},
    };
    frm勤務管理 form;
    ScriptedUi ui;
    {
        // The block ends the first catcher before the second one is made further down, whose list
        // must start empty to show that nothing was opened.
        UrlCatcher catcher;
        for (const auto& c : cases) click(form, c.control);
        // Has to be an ASSERT: the loop after it indexes the caught addresses by case, and would
        // read past the end if a click had opened nothing.
        ASSERT_EQ(catcher.urls.size(), int(std::size(cases)));
        for (size_t i = 0; i < std::size(cases); ++i)
            EXPECT_EQ(catcher.urls[int(i)].toString(), S("https://help.example.org/rostario/") + S(cases[i].page));
    }
    // Without a connection, buttons and menus alike give the standard
    // message and open nothing.
    SetInternetProbe([] { return false; });
    UrlCatcher catcher;
    for (const char* control : {"cmdH要員", "mnuHlpFaq"}) {
        ui.answerMsg(answer::Ok, S("インターネットに接続されていないようです。"));
        click(form, control);
        EXPECT_EQ(ui.messages().back().title, S("オンラインヘルプ不可"));
    }
    EXPECT_TRUE(catcher.urls.isEmpty());
    EXPECT_EQ(ui.pending(), 0u);
}

// Fills one roster row by hand and reads it back from the two debug grids. Column 0 joins number
// and name (7 and 山田 give "7 山田"). The other cells keep their model indexes: Time_Table(1, 2) = 4
// shows as "4" in row 1, column 2.
TEST_F(WiringTest, TheDebugItemsShowTheRosterAndTheTalliesInMemory)
{
    RosterModel& m = gModel;
    m.Member_Table.redim(3, 8);
    m.Member_Table(1, 1) = Value(7);
    m.Member_Table(1, 2) = Value(S("山田"));
    m.Time_Table.redim(3, 32, 0);
    m.Time_Table(1, 2) = 4;
    m.Member_Sum.redim(3, 35, 0.0f);
    m.Member_Sum(1, 3) = 2.5f;
    m.Mem_Rows = 1;
    SetPeriod(2026, 4, 1, 1);
    // Set by hand to match the period chosen above, since April has 30 days.
    m.Day_Cnt = 30;
    frm勤務管理 form;
    click(form, "mnuShowTimeTable");
    click(form, "mnuShowMemberSum");
    // Matches by object name and visibility. The cast is unchecked, so the name passed in must
    // belong to a DebugGridWindow.
    auto shown = [](const char* name) -> DebugGridWindow* {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == S(name) && w->isVisible()) return static_cast<DebugGridWindow*>(w);
        return nullptr;
    };
    DebugGridWindow* tt = shown("frmDebug_Time_Table");
    DebugGridWindow* sum = shown("frmDebug_Member_Sum");
    ASSERT_NE(tt, nullptr);
    ASSERT_NE(sum, nullptr);
    EXPECT_EQ(tt->Flx()->data().TextMatrix(1, 0), S("7 山田"));
    EXPECT_EQ(tt->Flx()->data().TextMatrix(1, 2), S("4"));
    EXPECT_EQ(sum->Flx()->data().TextMatrix(1, 3), S("2.5"));
    // Modeless: the main window stays usable while they are open.
    EXPECT_TRUE(form.isEnabled());
}

// The setting runs from 0 to 255 and becomes a fraction: 170 gives 170 / 255, about 0.667. A value
// above the range, such as 300, must end as fully opaque.
TEST_F(WiringTest, TheOpacitySettingIsAppliedAsItStands)
{
    frm勤務管理 form;
    form.SetTransparency(255);
    EXPECT_DOUBLE_EQ(form.windowOpacity(), 1.0);
    form.SetTransparency(170);
    EXPECT_NEAR(form.windowOpacity(), 170 / 255.0, 0.01);
    form.SetTransparency(300);
    EXPECT_DOUBLE_EQ(form.windowOpacity(), 1.0);
}

// The ward sample with its roster sheet written by the full refresh: March
// 2028, with February stored for the first members.
class WardWiringTest : public WardRefreshFixture {
protected:
    // March and the stored February are prepared before startUp() and the refresh, which load
    // them. The two final checks pin the size that the tests count on: 30 members by 31 days.
    void SetUp() override
    {
        WardRefreshFixture::SetUp();
        if (HasFatalFailure()) return;
        InstallMainCommands();
        leapMarch();
        storeFebruary();
        startUp();
        強制情報更新(true);
        ASSERT_EQ(gModel.Mem_Rows, 30);
        ASSERT_EQ(gModel.Day_Cnt, 31);
    }
    void TearDown() override
    {
        ClearCommands();
        WardRefreshFixture::TearDown();
    }
    // A pattern that changes from day to day and from row to row, so a shifted row or column shows
    // up. The index stays within 0 to Type_Cnt: row 2, day 5 gives 11, which with five kinds
    // becomes 11 % 6 = 5.
    qint32 shiftOn(int row, int day) const { return ShiftNoAt((row * 3 + day) % (gModel.Type_Cnt + 1)); }
    // A roster on the sheet that memory does not hold.
    void rosterOnTheSheetOnly()
    {
        // Memory is zeroed while the sheet gets the pattern. A save that took its numbers from
        // memory would store zeros and fail the comparison.
        const xl::Range table = named("Time_Table");
        for (int r = 1; r <= gModel.Mem_Rows; ++r)
            for (int d = 1; d <= gModel.Day_Cnt; ++d) {
                table.cell(r, d).setValue(Value(ShiftAbbrOrRest(shiftOn(r, d))));
                gModel.Time_Table(r, d) = 0;
            }
    }
    // The dates are stored as year-month-day text, so BETWEEN compares them in calendar order and
    // takes in both ends.
    qint64 storedMarch()
    {
        return scalarOf(S("SELECT COUNT(*) FROM \"T_勤務表\" WHERE \"日付\" BETWEEN '2028-03-01' AND '2028-03-31'"));
    }
    qint64 scalarOf(const QString& sql, const db::Params& p = {})
    {
        // OpenCn() returns true on failure, hence the negated check before the shared connection
        // is used.
        EXPECT_FALSE(OpenCn());
        return Cn().scalar(sql, p).toInt64();
    }
};

TEST_F(WardWiringTest, SaveStoresTheRosterOfTheSheetAfterTheQuestion)
{
    rosterOnTheSheetOnly();
    const qint64 before = storedMarch();
    frm勤務管理 form;
    {
        // Cancelling the question must leave the count of March rows as it was. The inner scope
        // ends this script before the next one begins.
        ScriptedUi ui;
        ui.answerMsg(answer::Cancel, S("2028/03/01～2028/03/31 の期間内のデータをデータベースに追加します。"));
        click(form, "mnuシフト表保存");
        EXPECT_EQ(storedMarch(), before);
    }
    ScriptedUi ui;
    ui.answerMsg(answer::Ok, S("確認"));
    ui.answerMsg(answer::Ok, S("保存完了！"));
    // Raised by hand so that the check below proves the save itself lowers it.
    gApp.ShiftUnsaved = true;
    click(form, "mnuシフト表保存");
    EXPECT_EQ(ui.pending(), 0u);
    EXPECT_FALSE(gApp.ShiftUnsaved);
    // One row for each member and day: 30 * 31 = 930.
    ASSERT_EQ(storedMarch(), 30 * 31);
    for (int r = 1; r <= gModel.Mem_Rows; ++r)
        for (int d : {1, 15, 31}) {
            // The day is padded to two digits to match the stored text: 1 becomes 2028-03-01. Days
            // 1, 15 and 31 sample both ends and the middle of the month.
            const qint64 no = scalarOf(S("SELECT \"勤務No\" FROM \"T_勤務表\" WHERE \"ID\" = ?1 AND \"日付\" = ?2"),
                                       {gModel.Member_Table(r, mcol::ID), Value(QStringLiteral("2028-03-%1").arg(d, 2, 10, QLatin1Char('0')))});
            EXPECT_EQ(no, shiftOn(r, d)) << r << "," << d;
            EXPECT_EQ(gModel.Time_Table(r, d), shiftOn(r, d));  // read back into memory too
        }
    // The period's snapshot came with it.
    EXPECT_EQ(scalarOf(S("SELECT COUNT(*) FROM sqlite_master WHERE name = '202803_T_名簿'")), 1);
}

TEST_F(WardWiringTest, TheSaveKeepsThePreviousPeriodInMemory)
{
    // After a save of March an edit of February's block can still be taken
    // back from memory.
    const xl::Range prev = named("先月_結果");
    const QString stored = prev.cell(1, 31).text();
    ASSERT_FALSE(stored.isEmpty());
    frm勤務管理 form;
    ScriptedUi ui;
    ui.answerMsg(answer::Ok, S("確認"));
    ui.answerMsg(answer::Ok, S("保存完了！"));
    click(form, "mnuシフト表保存");
    // Picks a shift that differs from the stored one: number 2 if the cell holds number 1,
    // otherwise number 1. Without a real change the restore would prove nothing.
    prev.cell(1, 31).setValue(Value(ShiftAbbrOrRest(ShiftNoOfAbbr(stored) == 1 ? 2 : 1)));
    ui.answerMsg(answer::Ok, S("よろしいですか？"));
    ui.answerMsg(answer::Ok, S("元に戻しました"));
    mnu前期データ復元_Click();
    EXPECT_EQ(ui.pending(), 0u);
    EXPECT_EQ(prev.cell(1, 31).text(), stored);
    // A cell that was not edited must also agree with memory, where sheet column 30 corresponds to
    // index 2. The check after it rules out a match between two empty texts.
    EXPECT_EQ(prev.cell(2, 30).text(), ShiftAbbrOrRest(gModel.Time_Table_Prev(2, 2)));
    EXPECT_FALSE(prev.cell(2, 30).text().isEmpty());
}

TEST_F(WardWiringTest, ASheetThatCannotBeReadStoresNothing)
{
    rosterOnTheSheetOnly();
    const qint64 before = storedMarch();
    // Without this name the save cannot read the roster. It must then report failure, store
    // neither rows nor snapshot, and leave the unsaved flag up.
    xlBook->removeName(S("Time_Table_Ex"));
    frm勤務管理 form;
    ScriptedUi ui;
    ui.answerMsg(answer::Ok, S("確認"));
    ui.answerMsg(answer::Ok, S("データの追加に失敗しました！"));
    gApp.ShiftUnsaved = true;
    click(form, "mnuシフト表保存");
    EXPECT_EQ(ui.pending(), 0u);
    EXPECT_EQ(ui.messages().back().title, S("失敗"));
    EXPECT_EQ(storedMarch(), before);
    EXPECT_EQ(scalarOf(S("SELECT COUNT(*) FROM sqlite_master WHERE name = '202803_T_名簿'")), 0);
    EXPECT_TRUE(gApp.ShiftUnsaved);
}

TEST_F(WardWiringTest, ClearEmptiesTheRosterOfTheSheet)
{
    rosterOnTheSheetOnly();
    frm勤務管理 form;
    // Starts from the result of a successful run, so that the -1 below can only come from the
    // clear.
    gRun.CreateResult = 1;
    click(form, "cmd勤務表クリア");
    const xl::Range table = named("Time_Table");
    // ASSERT stops at the first cell still filled, instead of reporting up to 930 of them.
    for (int r = 1; r <= gModel.Mem_Rows; ++r)
        for (int d = 1; d <= gModel.Day_Cnt; ++d) ASSERT_TRUE(table.cell(r, d).text().isEmpty()) << r << "," << d;
    EXPECT_EQ(gRun.CreateResult, -1);
    EXPECT_EQ(xlSheet->name(), RosterSheetName());
    EXPECT_TRUE(window_.calls.contains(QStringLiteral("SetTransparency %1").arg(gSettings.透明度)));
    // The member list stays.
    EXPECT_EQ(named("List_要員配置表").cell(1, 2).text(), MemberNameOf(1));
}

}  // namespace
}  // namespace ros::test
