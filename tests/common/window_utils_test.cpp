// Window placement, translucency, finding windows, dragging, synthetic keys
// and the shared text block.
#include "common/shared_memory.h"
#include "common/window_place_ui.h"
#include "common/window_utils_ui.h"

#include "support/fixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

namespace ros::test {
namespace {

// Google Test builds a new fixture object for each test, so the destructor runs
// ReleaseSharedBlocks after each one, even after a failed ASSERT.
class SharedBlockTest : public StateFixture {
protected:
    ~SharedBlockTest() override { ReleaseSharedBlocks(); }
    // The process id keeps test runs going on at the same time from meeting in a block of the same
    // name.
    QString name(const char* n) const { return QStringLiteral("%1_%2").arg(QString::fromUtf8(n)).arg(qApp->applicationPid()); }
};

TEST_F(SharedBlockTest, TextsReadBackCutToTheMaximum)
{
    const QString n = name("blk");
    EXPECT_EQ(ReadSharedString(n, 9), QString()) << "no block yet";
    ASSERT_TRUE(OpenOrCreateSharedMemory(n));
    EXPECT_NE(MapSharedView(n), nullptr);
    ASSERT_TRUE(WriteSharedString(n, QStringLiteral("abc")));
    EXPECT_EQ(ReadSharedString(n, 9), QStringLiteral("abc"));
    // Twelve characters read with a maximum of 9: the first nine come back.
    WriteSharedString(n, QStringLiteral("abcdefghijkl"));
    EXPECT_EQ(ReadSharedString(n, 9), QStringLiteral("abcdefghi"));
    // The maximum of 100 leaves room for the rest of the longer text, so leftovers behind "xy"
    // would show.
    WriteSharedString(n, QStringLiteral("xy"));
    EXPECT_EQ(ReadSharedString(n, 100), QStringLiteral("xy")) << "a shorter text over a longer one";
    // The maximum of 5000 lies above the 2000 characters written, so here the block's own size
    // does the cutting.
    WriteSharedString(n, QString(2000, QLatin1Char('z')));
    EXPECT_EQ(ReadSharedString(n, 5000).size(), kSharedBlockSize - 1);
    WriteSharedString(n, QStringLiteral("勤務表"));
    EXPECT_EQ(ReadSharedString(n, 9), QStringLiteral("勤務表"));
}

TEST_F(SharedBlockTest, ThePasswordNeverGoesIntoABlock)
{
    gPaths.Db_Password = QStringLiteral("ZA460735");
    const QString n = name("DBPASSWD");
    // Both the block's name and the text point to the password, so this test does not tell which
    // of the two causes the refusal.
    EXPECT_FALSE(WriteSharedString(n, QStringLiteral("ZA460735")));
    EXPECT_EQ(ReadSharedString(n, 9), QString());
}

class WindowUtilsTest : public StateFixture {};

TEST_F(WindowUtilsTest, DialogsStandAboveTheRosterWindow)
{
    QWidget rosterWin, dialog;
    // show() creates the native window; without it windowHandle() would be null and there would be
    // no parent to compare with.
    rosterWin.show();
    SetRosterWindow(&rosterWin);
    最前面表示(&dialog, false);
    // An ASSERT, because the next line goes through this pointer.
    ASSERT_NE(dialog.windowHandle(), nullptr);
    EXPECT_EQ(dialog.windowHandle()->transientParent(), rosterWin.windowHandle());
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    NotTopMost(&dialog);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    // rosterWin is a local: its address has to be taken back before it goes out of scope.
    SetRosterWindow(nullptr);
}

TEST_F(WindowUtilsTest, OpacityOnlyOnLayeredWindows)
{
    QWidget w;
    FormTr(&w, 170);
    EXPECT_DOUBLE_EQ(w.windowOpacity(), 1.0) << "not layered: no effect";
    SetLayered(&w);
    FormTr(&w, 170);
    // 170 of 255 is about 0.667; the tolerance leaves room for rounding.
    EXPECT_NEAR(w.windowOpacity(), 170 / 255.0, 0.01);
    w.setWindowOpacity(0.0);
    // The opacity is read right after the call, so the fade has to be complete when FadeIn
    // returns.
    FadeIn(&w, 255, 5, 20);
    EXPECT_NEAR(w.windowOpacity(), 1.0, 0.01);
}

TEST_F(WindowUtilsTest, FindingWindowsByClassAndCaption)
{
    QWidget box;
    box.setWindowTitle(QStringLiteral("エラー"));
    auto* lay = new QVBoxLayout(&box);
    // The label sits one level deeper than the button, which lets the searches below tell direct
    // children from deeper ones.
    auto* inner = new QWidget(&box);
    lay->addWidget(inner);
    auto* innerLay = new QVBoxLayout(inner);
    auto* msg = new QLabel(QStringLiteral("スクリプト:行 3 で失敗"), inner);
    innerLay->addWidget(msg);
    auto* ok = new QPushButton(QStringLiteral("OK"), &box);
    lay->addWidget(ok);
    // expected is 0 for a match, -2 where the class differs and -3 where neither class nor caption
    // is given.
    struct Case {
        const QWidget* w;
        const char* cls;
        const char* caption;
        int expected;
    };
    // A class matches by its Windows name in either case or by its Qt name; a caption matches by
    // its beginning, and "ok" finds "OK".
    for (const Case& c : {Case{msg, "Static", "スクリプト:", 0}, Case{msg, "static", "スクリプト:行", 0},
                          Case{msg, "Button", "", -2}, Case{ok, "", "ok", 0}, Case{ok, "QPushButton", "", 0},
                          Case{ok, "", "", -3}})
        EXPECT_EQ(MatchWindow(c.w, QString::fromUtf8(c.cls), QString::fromUtf8(c.caption)), c.expected)
            << c.cls << " " << c.caption;
    // The last argument decides the depth: with false the label inside inner is not found, with
    // true it is.
    EXPECT_EQ(FindChildWindow(&box, QStringLiteral("Button"), QStringLiteral("OK"), false), ok);
    EXPECT_EQ(FindChildWindow(&box, QStringLiteral("Static"), QStringLiteral("スクリプト:"), false), nullptr);
    EXPECT_EQ(FindChildWindow(&box, QStringLiteral("Static"), QStringLiteral("スクリプト:"), true), msg);
    EXPECT_EQ(FindChildWindow(&box, QString(), QString(), true), nullptr);
    EXPECT_EQ(GetWindowTextStr(&box), QStringLiteral("エラー"));
    EXPECT_EQ(GetClassNameStr(ok), QStringLiteral("QPushButton"));
}

TEST_F(WindowUtilsTest, DraggingASplitterStaysInsideItsLimits)
{
    // The limits are passed in twips and the mouse in pixels: at 15 twips a pixel, 300 * 15 and 50
    // * 15 keep the bar between 50 and 300 pixels.
    gApp.TwipsPerPixelY = 15;
    QWidget form;
    form.resize(400, 400);
    auto* bar = new QWidget(&form);
    bar->setGeometry(0, 100, 400, 4);
    form.show();
    // Global position of a height in the form, the same scale that bar->y() is measured in.
    const auto at = [&](int y) { return form.mapToGlobal(QPoint(10, y)); };
    DragControlV(bar, QStringLiteral("move"), 300 * 15, 50 * 15, at(200));
    EXPECT_EQ(bar->y(), 100) << "no move before down";
    DragControlV(bar, QStringLiteral("down"), 0, 0);
    DragControlV(bar, QStringLiteral("move"), 300 * 15, 50 * 15, at(200));
    EXPECT_EQ(bar->y(), 200);
    // 380 lies beyond the upper limit, so the bar stops at 300.
    DragControlV(bar, QStringLiteral("move"), 300 * 15, 50 * 15, at(380));
    EXPECT_EQ(bar->y(), 300);
    DragControlV(bar, QStringLiteral("move"), 300 * 15, 50 * 15, at(-40));
    EXPECT_EQ(bar->y(), 50) << "above the container: the lower limit";
    DragControlV(bar, QStringLiteral("up"), 0, 0);
    // After "up" the drag is over: the bar stays at 50 though 200 would be allowed.
    DragControlV(bar, QStringLiteral("move"), 300 * 15, 50 * 15, at(200));
    EXPECT_EQ(bar->y(), 50);
}

TEST_F(WindowUtilsTest, KeysReachTheFocusedBox)
{
    QLineEdit edit;
    edit.show();
    edit.activateWindow();
    edit.setFocus();
    QApplication::processEvents();
    if (GetForegroundFocus() != &edit) GTEST_SKIP() << "no keyboard focus on this platform";
    // 65 to 67 are the key codes of A to C; pressed without Shift they give small letters.
    for (int vk : {65, 66, 67}) PressKey(vk);
    EXPECT_EQ(edit.text(), QStringLiteral("abc"));
    SelectAllText();
    EXPECT_EQ(edit.selectedText(), QStringLiteral("abc"));
    // Cuts the selection made by SelectAllText and leaves it on the clipboard for SendCtrlV.
    SendCtrlX();
    EXPECT_EQ(edit.text(), QString());
    SendCtrlV();
    EXPECT_EQ(edit.text(), QStringLiteral("abc"));
    SetImeOpen(&edit, false);
    EXPECT_FALSE(GetImeOpen(&edit));
    SetImeOpen(&edit, true);
    EXPECT_TRUE(GetImeOpen(&edit));
    QLabel label;
    const bool before = GetImeOpen(&label);
    // Asks for the opposite of the present state, so that any effect would show.
    SetImeOpen(&label, !before);
    EXPECT_EQ(GetImeOpen(&label), before) << "no input context: nothing happens";
}

// A window opened from the main window: centred on it, moved back inside
// the screen where it would stand out, shrunk to the screen when it is
// larger.
TEST(KeepInsideTest, CentresOnTheAnchorInsideTheScreen)
{
    const QRect screen(0, 0, 1600, 1000);
    // In the second row the anchor's centre is x = 1499, so the window would run from 1090 to past
    // the edge at 1600; it moves left to 1600 - 820 = 780.
    const struct {
        QRect window, anchor;
        QRect expected;
    } cases[] = {
        {QRect(0, 0, 400, 300), QRect(600, 350, 400, 300), QRect(600, 350, 400, 300)},   // same size: on it
        {QRect(0, 0, 820, 360), QRect(1400, 0, 200, 1000), QRect(780, 320, 820, 360)},   // main window at the right edge
        {QRect(0, 0, 300, 200), QRect(-50, -40, 100, 80), QRect(0, 0, 300, 200)},        // anchor off the top-left
        {QRect(0, 0, 2000, 1200), QRect(600, 350, 400, 300), QRect(0, 0, 1600, 1000)},   // larger than the screen
    };
    for (const auto& c : cases) {
        QRect r = c.window;
        // The centring happens here; KeepInside gets the centred rectangle and only moves or
        // shrinks it.
        r.moveCenter(c.anchor.center());
        EXPECT_EQ(KeepInside(r, screen), c.expected) << c.window.width();
    }
    // A screen that does not start at the origin (a second screen).
    EXPECT_EQ(KeepInside(QRect(3000, 900, 200, 200), QRect(1600, 0, 1024, 768)), QRect(2424, 568, 200, 200));
}

}  // namespace
}  // namespace ros::test
