/*
 * Checks the main window against the menu table it is built from, and then its behaviour while
 * commands and runs are going on. The table is first tested on its own for unique keys and parents
 * listed before their items; the window's actions are then compared with it entry by entry.
 * Commands are found by name in a global registry, which the fixture fills before a test builds
 * its window and clears afterwards. Tests that go through the global main window pointer set it to
 * their local form and must reset it before that form is destroyed.
 */
#include "app/commands.h"
#include "app/main_form_ui.h"
#include "app/menu_state.h"
#include "app/menu_tree.h"
#include "common/main_busy.h"
#include "common/program_end.h"
#include "platform/os/error.h"
#include "support/fixture.h"
#include "support/scripted_ui.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>

namespace ros::test {
namespace {

class MainFormTest : public StateFixture {
protected:
    // Runs before the test body builds a form, so the form finds the commands already registered.
    MainFormTest() { InstallMainCommands(); }
    // Some tests register lambdas that refer to their own local variables, so the registry must
    // not keep them for the next test.
    ~MainFormTest() override { ClearCommands(); }
};

// Lists the actions depth first, each menu directly before its own items: a menu A with items x
// and y, followed by a menu B, gives A, x, y, B. The table has the same order, which lets the
// window test compare by position.
void collect(const QList<QAction*>& actions, QList<QAction*>& out)
{
    for (QAction* a : actions) {
        out << a;
        if (a->menu()) collect(a->menu()->actions(), out);
    }
}

TEST_F(MainFormTest, MenuKeysAreUniqueAndEveryItemSitsInAMenuListedBeforeIt)
{
    QSet<QString> seen, menus;
    QStringList tops;
    for (const MenuItemDef& d : MainMenuTree()) {
        const QString key = d.key();
        SCOPED_TRACE(key.toStdString());
        EXPECT_FALSE(key.isEmpty());
        EXPECT_FALSE(seen.contains(key)) << "key twice";
        seen.insert(key);
        // The lookup must return the table's own entry, not an equal one, so the addresses are
        // compared. With a key used twice, one of the two entries would fail here.
        EXPECT_EQ(FindMenuDef(key), &d);
        EXPECT_FALSE(d.caption.isEmpty());
        if (d.parent.isEmpty()) {
            tops << d.caption;
        } else {
            // The keys seen so far hold the parent only if it was listed earlier. The && keeps
            // FindMenuDef from being followed for a parent that was not found.
            EXPECT_TRUE(seen.contains(d.parent) && !FindMenuDef(d.parent)->isSeparator()) << "parent " << d.parent.toStdString();
        }
        // Top menus put an empty string in here, which matches no entry because keys are never
        // empty.
        menus.insert(d.parent);
    }
    // Separators and the items of a control array have no items of their own.
    for (const MenuItemDef& d : MainMenuTree()) {
        if (d.isSeparator() || d.index >= 0) {
            EXPECT_FALSE(menus.contains(d.key())) << d.key().toStdString();
        }
    }
    EXPECT_EQ(tops, (QStringList{QStringLiteral("ファイル"), QStringLiteral("データ"), QStringLiteral("オプション"),
                                 QStringLiteral("調整"), QStringLiteral("設定"), QStringLiteral("デバッグ")}));
}

TEST_F(MainFormTest, TheWindowShowsTheMenuTreeInOrderWithItsCaptionsAndStates)
{
    frm勤務管理 form;
    QList<QAction*> all;
    collect(form.menuBar()->actions(), all);
    const std::vector<MenuItemDef>& tree = MainMenuTree();
    // Must stop the test on a difference, because the loop uses the same index for both lists.
    ASSERT_EQ(all.size(), int(tree.size()));
    for (int i = 0; i < all.size(); ++i) {
        const MenuItemDef& d = tree[size_t(i)];
        const QString key = d.key();
        SCOPED_TRACE(key.toStdString());
        QAction* a = all[i];
        EXPECT_EQ(a->objectName(), key);
        EXPECT_EQ(form.action(key), a);
        EXPECT_EQ(a->isSeparator(), d.isSeparator());
        if (!d.isSeparator()) {
            EXPECT_EQ(a->text(), d.caption);
        }
        // In its parent's menu (a top menu in the menu bar).
        const QList<QAction*> siblings =
            d.parent.isEmpty() ? form.menuBar()->actions() : form.action(d.parent)->menu()->actions();
        EXPECT_TRUE(siblings.contains(a));
        // The form keeps a logical state beside the action's own; in a new window both must agree
        // with the table.
        EXPECT_EQ(form.logicalVisible(key), d.visible);
        EXPECT_EQ(a->isVisible(), d.visible);
        EXPECT_EQ(form.logicalEnabled(key), d.enabled);
        EXPECT_FALSE(a->isChecked());
        EXPECT_TRUE(a->shortcut().isEmpty());
    }
}

TEST_F(MainFormTest, AnItemWhoseCommandIsNotBuiltIsDisabledAndAWiredOneEnabled)
{
    frm勤務管理 form;
    for (const MenuItemDef& d : MainMenuTree()) {
        // A hidden action counts as disabled whatever its state.
        if (d.isSeparator() || !d.enabled || !d.visible) continue;
        QAction* a = form.action(d.key());
        // An entry that opens a submenu needs no command to be enabled.
        if (a->menu()) {
            EXPECT_TRUE(a->isEnabled()) << d.key().toStdString();
            continue;
        }
        if (d.name == QStringLiteral("mnuDebugOptimize") || d.name == QStringLiteral("mnuNoRandomize") ||
            d.name == QStringLiteral("mnuReMake"))
            continue;  // no command of their own by design
        // Commands are looked up by name, not by key, so the index of a control array item plays
        // no part here.
        EXPECT_EQ(a->isEnabled(), IsCommandWired(d.name)) << d.key().toStdString();
    }
    EXPECT_TRUE(form.action(QStringLiteral("mnuClose"))->isEnabled());
    EXPECT_TRUE(form.action(QStringLiteral("mnuVersion"))->isEnabled());
    EXPECT_FALSE(form.action(QStringLiteral("mnu新規作成"))->isEnabled());
    // The create button waits for the creation run; the close button works.
    EXPECT_FALSE(form.button(QStringLiteral("cmd勤務表作成"))->isEnabled());
    form.SetMenuEnabled(QStringLiteral("cmd勤務表作成"), true);
    // Asking for the button to be enabled is not enough: without a registered command it stays
    // disabled. The check holds in either case.
    EXPECT_EQ(form.button(QStringLiteral("cmd勤務表作成"))->isEnabled(), IsCommandWired(QStringLiteral("cmd勤務表作成")));
    EXPECT_TRUE(form.button(QStringLiteral("cmd閉じる"))->isEnabled());
}

TEST_F(MainFormTest, ButtonsHaveTheirCaptionsPlacesAndTooltips)
{
    frm勤務管理 form;
    struct B {
        const char* name;
        const char* caption;
        int l, t, w, h;
    };
    // Places are given in units of a fifteenth of a pixel: 2595 by 540 becomes 173 by 36. Every
    // value here divides by 15 without a remainder, so nothing is lost in the division.
    const B expected[] = {{"cmd勤務表作成", "シフト表作成", 0, 30, 2595, 540},
                          {"cmd個人予約設定", "　　予約設定", 0, 930, 2595, 360},
                          {"cmd要員設定", "要員数設定　", 0, 1290, 2595, 420},
                          {"cmd閉じる", "閉じる", 0, 2550, 2955, 555}};
    for (const B& b : expected) {
        QPushButton* p = form.button(QString::fromUtf8(b.name));
        // Stops the test before the null pointer would be used below.
        ASSERT_NE(p, nullptr) << b.name;
        EXPECT_EQ(p->text(), QString::fromUtf8(b.caption));
        EXPECT_EQ(p->geometry(), QRect(b.l / 15, b.t / 15, b.w / 15, b.h / 15)) << b.name;
    }
    EXPECT_EQ(form.button(QStringLiteral("cmdH要員"))->toolTip(), QStringLiteral("ヘルプを表示"));
    EXPECT_EQ(MainButtons().size(), 13u);
    // No control box: no close, minimise or maximise button.
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowSystemMenuHint));
    EXPECT_FALSE(form.Timer_Caption().isActive());
    EXPECT_EQ(form.Timer_Caption().interval(), 1000);
}

// A run holding the program makes the window busy: the cover over its
// controls, every menu the planner can open disabled (デバッグ among them),
// the stop button enabled while the innermost run polls the stop request.
// A command's own hold covers nothing; runs nest, and the window is idle
// again only after the outermost.
TEST_F(MainFormTest, TheBusyCoverLeavesOnlyTheStopButtonReachable)
{
    frm勤務管理 form;
    setMainWindow(&form);
    // A child widget counts as visible only while its window is shown, so the cover could not be
    // checked without this.
    form.show();
    QPushButton* stop = form.button(QStringLiteral("cmd停止"));
    const char* const menus[] = {"munFile", "mnuData", "mnuオプション", "mnu設定", "mnuDebug"};
    // stopOffered tells whether the innermost run polls the stop request; the cover and the
    // disabled menus do not depend on it.
    const auto busy = [&](bool stopOffered) {
        EXPECT_TRUE(MainBusyNow());
        EXPECT_TRUE(form.busyCover()->isVisible());
        EXPECT_EQ(form.busyCover()->geometry().topLeft(), QPoint(0, 0));
        EXPECT_EQ(stop->isEnabled(), stopOffered);
        for (const char* m : menus) EXPECT_FALSE(form.action(QString::fromUtf8(m))->isEnabled()) << m;
    };
    const auto idle = [&] {
        EXPECT_FALSE(MainBusyNow());
        EXPECT_FALSE(form.busyCover()->isVisible());
        EXPECT_FALSE(stop->isEnabled());
        for (const char* m : menus) EXPECT_TRUE(form.action(QString::fromUtf8(m))->isEnabled()) << m;
    };
    idle();
    {
        const CommandHold command(QStringLiteral("公開用HTML生成"));
        idle();
        {
            const RunHold site(QStringLiteral("公開用HTML生成"));
            busy(false);
            {
                // The inner run alone decides about the stop button while it lasts. When it ends,
                // the outer run, which does not poll, counts again and the button is disabled.
                const RunHold inner(QString(), RunStop::StopRequest);
                busy(true);
            }
            busy(false);
        }
        idle();
    }
    {
        const RunHold run(QStringLiteral("シフト表作成"), RunStop::StopRequest);
        busy(true);
        {
            // A command started under the run (■停止's own) leaves it the
            // run a close request asks to stop.
            const CommandHold command{QString()};
            busy(true);
            EXPECT_TRUE(HeldRunStoppable());
        }
        // The stop button asks before it sets the stop request.
        ScriptedUi ui;
        ui.answerMsg(answer::No, QStringLiteral("中止しますか？"));
        // Emits the signal directly, so the button's handler runs without a mouse press. After the
        // answer No the flag stays clear and the button can be used again.
        stop->released();
        EXPECT_FALSE(gFlags.StopFlag);
        EXPECT_TRUE(stop->isEnabled());
        ui.answerMsg(answer::Yes, QStringLiteral("中止しますか？"));
        stop->released();
        EXPECT_TRUE(gFlags.StopFlag);
        // Stopping: a run inside that polls as well offers it no more.
        EXPECT_FALSE(stop->isEnabled());
        {
            const RunHold inner(QString(), RunStop::StopRequest);
            EXPECT_FALSE(stop->isEnabled());
        }
        EXPECT_FALSE(stop->isEnabled());
        EXPECT_TRUE(form.busyCover()->isVisible());
    }
    idle();
    // The form is local, so the global pointer would otherwise point to a destroyed window.
    setMainWindow(nullptr);
}

TEST_F(MainFormTest, ACloseRequestFromTheWindowManagerRunsTheExitCommand)
{
    frm勤務管理 form;
    form.show();
    int calls = 0;
    // Takes the place of the installed exit command, so the test counts the calls instead of
    // ending the program.
    RegisterCommand(QStringLiteral("cmd閉じる"), [&](int) { ++calls; });
    QCloseEvent e;
    QCoreApplication::sendEvent(&form, &e);
    // A QCloseEvent starts out accepted, so this shows that the form itself refused it. The window
    // stays open until the exit command closes it.
    EXPECT_FALSE(e.isAccepted());
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(form.isVisible());
    // The exit's own unload closes it.
    form.closeMain();
    EXPECT_FALSE(form.isVisible());
}

TEST_F(MainFormTest, AnErrorInAHandlerIsShownAsNumberAndDescription)
{
    frm勤務管理 form;
    // The exception must be caught before it leaves trigger(), or the test itself would fail with
    // it.
    RegisterCommand(QStringLiteral("mnuVersion"), [](int) { throw RosError(3265, QStringLiteral("項目が見つかりません。")); });
    ScriptedUi ui;
    ui.answerMsg(answer::Ok, QStringLiteral("3265 項目が見つかりません。"));
    form.action(QStringLiteral("mnuVersion"))->trigger();
    // Nothing pending means that the expected box really was shown and used up its answer.
    EXPECT_EQ(ui.pending(), 0u);
}

TEST_F(MainFormTest, MarksAreTheProgramsNotTheClicks)
{
    frm勤務管理 form;
    setMainWindow(&form);
    form.SetMenuChecked(QStringLiteral("mnuSkipEnding"), true);
    EXPECT_TRUE(form.action(QStringLiteral("mnuSkipEnding"))->isChecked());
    // One click must change the mark exactly once. If Qt flipped the action as well as the
    // handler, the two changes would cancel out and the mark would still be set.
    form.action(QStringLiteral("mnuSkipEnding"))->trigger();  // the toggle's own handler
    EXPECT_FALSE(form.IsMenuChecked(QStringLiteral("mnuSkipEnding")));
    EXPECT_FALSE(form.action(QStringLiteral("mnuSkipEnding"))->isChecked());
    // The items of this group exclude each other: marking item 1 must leave item 0 unmarked.
    form.SetCreationPriorityMark(1);
    EXPECT_FALSE(form.IsMenuChecked(QStringLiteral("mnu単勤単休最少化(0)")));
    EXPECT_TRUE(form.IsMenuChecked(QStringLiteral("mnu単勤単休最少化(1)")));
    setMainWindow(nullptr);
}

}  // namespace
}  // namespace ros::test
