// The program's windows on a small screen (1024 x 768, frames of the
// window system included) with the main window dragged partly off it at
// the bottom right: each window the program places lies wholly on the
// screen, comes above the window it was opened from, and a question box
// above the window that asked it. This binary runs on the offscreen
// platform configured with that one screen (tests/CMakeLists.txt).
#include "common/msgbox.h"
#include "common/msgbox_ui.h"
#include "common/dialog_place_ui.h"
#include "common/window_place_ui.h"
#include "common/window_utils_ui.h"
#include "optimise/result_lists_ui.h"
#include "platform/ui/qt_ui_ui.h"
#include "support/fixture.h"
#include "small_screen/rect_text.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <memory>

namespace ros::test {
namespace {

class SmallScreen : public StateFixture {
protected:
    void SetUp() override
    {
        QScreen* s = QGuiApplication::primaryScreen();
        ASSERT_TRUE(s);
        ASSERT_EQ(RectText(s->geometry()), "0,0 1024x768") << "the offscreen platform runs without the small screen's configuration";
        InstallWindowPlacement();
        // The main window, dragged so that its right and lower parts are
        // off the screen (the user's placement is left as it is).
        SetMainFormWindow(&main_);
        main_.setWindowTitle(QStringLiteral("ロスタリオ"));
        main_.resize(200, 260);
        main_.move(900, 620);
        main_.show();
        QApplication::processEvents();
        QApplication::setActiveWindow(&main_);
    }
    void TearDown() override { SetMainFormWindow(nullptr); }
    QRect area() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
    // Wholly on the screen, its frame included, and a window of `over`.
    void expectPlaced(QWidget* w, const QWidget* over, const char* what)
    {
        const QRect f = w->frameGeometry();
        EXPECT_TRUE(area().contains(f)) << what << ": frame " << RectText(f);
        EXPECT_GT(f.height(), w->height()) << what << ": the frame is counted";
        ASSERT_TRUE(w->windowHandle());
        EXPECT_EQ(w->windowHandle()->transientParent(), over->windowHandle()) << what << ": above the window it came from";
    }
    QWidget main_;
};

TEST_F(SmallScreen, WindowsOpenedFromTheMainWindowStayWhollyOnTheScreenAboveIt)
{
    const struct {
        const char* what;
        QSize size;
        bool moved;
        QPoint at;
    } cases[] = {
        {"a large window centred on the main window", {820, 560}, false, {}},
        {"a small window centred on the main window", {300, 200}, false, {}},
        {"a window larger than the screen", {1200, 900}, false, {}},
        {"a window put off the top left", {400, 300}, true, {-100, -50}},
        {"a window put at the bottom right", {400, 300}, true, {1000, 700}},
    };
    for (const auto& c : cases) {
        QDialog w;
        w.setWindowTitle(QString::fromUtf8(c.what));
        w.resize(c.size);
        if (c.moved) w.move(c.at);
        w.show();
        QApplication::processEvents();
        expectPlaced(&w, &main_, c.what);
        if (!c.moved) {
            // As near the main window's centre as the screen allows.
            EXPECT_EQ(w.frameGeometry().right(), area().right()) << c.what;
            EXPECT_EQ(w.frameGeometry().bottom(), area().bottom()) << c.what;
        }
        if (c.moved && c.at.x() < 0) {
            EXPECT_EQ(w.frameGeometry().topLeft(), area().topLeft()) << c.what;
        }
    }
    EXPECT_EQ(main_.frameGeometry().topLeft(), QPoint(900, 620)) << "the main window stays where the user put it";
}

// A window whose smallest size is larger than the screen gets one that
// fits, what does not fit scrolling inside it: the part it marked (a wide
// table), the row of its button staying in view; where it marked none, its
// whole content. Shown again on a screen with room, it has its own
// smallest size back.
TEST_F(SmallScreen, AWindowLargerThanTheScreenScrollsInsideIt)
{
    for (const bool marked : {true, false}) {
        SCOPED_TRACE(marked ? "a marked part" : "nothing marked");
        QDialog w;
        auto* v = new QVBoxLayout(&w);
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        auto* close = new QPushButton(QStringLiteral("閉じる"), &w);
        row->addWidget(close);
        v->addLayout(row);
        auto* table = new QLabel(QStringLiteral("表"), &w);
        table->setMinimumSize(1300, 900);
        v->addWidget(table, 1);
        if (marked) ScrollsWhenLarger(table);
        w.show();
        QApplication::processEvents();
        expectPlaced(&w, &main_, "the large window");
        EXPECT_LT(w.minimumWidth(), area().width());
        EXPECT_LT(w.minimumHeight(), area().height());
        QScrollArea* scroll = nullptr;
        for (QWidget* p = table->parentWidget(); p && !scroll; p = p->parentWidget()) scroll = qobject_cast<QScrollArea*>(p);
        ASSERT_NE(scroll, nullptr) << "the table scrolls";
        EXPECT_GT(scroll->horizontalScrollBar()->maximum(), 0);
        EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
        EXPECT_EQ(close->visibleRegion() == QRegion(close->rect()), marked) << "the button in view";
        EXPECT_EQ(scroll->isAncestorOf(close), !marked);
        w.hide();
        SetWindowAreaOverride(QRect(0, 0, 1600, 1200));
        w.show();
        QApplication::processEvents();
        if (!marked) {
            EXPECT_GE(w.minimumWidth(), 1300) << "its own smallest size back";
        }
        w.hide();
        SetWindowAreaOverride(QRect());
    }
    // A window laid out by hand: its smallest size fits the screen.
    QWidget bare;
    bare.setWindowFlag(Qt::Window);
    bare.setMinimumSize(1300, 900);
    bare.show();
    QApplication::processEvents();
    expectPlaced(&bare, &main_, "a window laid out by hand");
}

TEST_F(SmallScreen, TheResultListAndAPickerAtThePointerStayOnTheScreen)
{
    // 全警告チェック's list, centred on the main window as its command does.
    auto* list = new frmリスト結果;
    list->setAttribute(Qt::WA_DeleteOnClose);
    list->Form_Load();
    list->Fill(QStringLiteral("全警告チェック"), {QStringLiteral("1日\t早番 不足")});
    CentreOnMainWindow(list);
    list->show();
    QApplication::processEvents();
    expectPlaced(list, &main_, "the result list");
    list->close();

    // A picker opened at the pointer in the screen's bottom right corner.
    QCursor::setPos(1020, 765);
    QDialog picker(&main_);
    picker.resize(300, 400);
    PlaceDialog(&picker);
    picker.show();
    QApplication::processEvents();
    expectPlaced(&picker, &main_, "a picker at the pointer");
}

TEST_F(SmallScreen, AQuestionBoxComesAboveTheWindowThatAskedAndEscCancelsIt)
{
    // A window kept on top (as the stored-period window is), opened from
    // the main window.
    QDialog asker;
    asker.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    asker.setWindowTitle(QStringLiteral("既存シフト読込"));
    asker.resize(700, 500);
    asker.show();
    QApplication::processEvents();
    QApplication::setActiveWindow(&asker);
    expectPlaced(&asker, &main_, "the stored-period window");

    MsgBoxRequest r;
    r.prompt = QStringLiteral("2026年12月のシフトを削除します。");
    r.title = QStringLiteral("削除確認");
    r.buttons = btn::OkCancel | btn::SystemModal;
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* box = dynamic_cast<frmMsgBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        seen = true;
        EXPECT_TRUE(area().contains(box->frameGeometry())) << RectText(box->frameGeometry());
        EXPECT_EQ(box->windowHandle()->transientParent(), asker.windowHandle());
        EXPECT_TRUE(box->windowFlags() & Qt::WindowStaysOnTopHint) << "on top as its asker is";
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(box->focusWidget() ? box->focusWidget() : box, &esc);
        if (box->isVisible()) box->done(QDialog::Rejected);
    });
    EXPECT_EQ(ShowMyMsgBox(r), answer::Cancel) << "Esc is Cancel";
    EXPECT_TRUE(seen);
}

// A box sizes itself to its text as it shows (a long line wraps): it
// opens centred on the window that asked at that size, as near as the
// screen allows, never at the place its unwrapped width would have had.
TEST_F(SmallScreen, AQuestionBoxOpensCentredOnItsAskerAtTheSizeItShowsWith)
{
    QtUi qtUi;
    ScopedUi scoped(&qtUi);
    const QString longName = QString(250, QChar(0x540D));  // 名 × 250
    const auto question = [](const QString& name) {
        return QStringLiteral("2027/01/12（火） の < ") + name +
               QStringLiteral(" >さんの< 日勤 >を休みにしてスケジュールを再調整します！\r\nよろしいですか？");
    };
    const struct {
        const char* what;
        QString prompt;
        QPoint askerAt;
        bool roomToCentre;
    } cases[] = {
        {"a name of 250 characters", question(longName), {300, 250}, true},
        {"a short name", question(QStringLiteral("山田 花子")), {300, 250}, true},
        {"a name of 250 characters, the asker at the screen's right edge", question(longName), {800, 250}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDialog asker(&main_);
        asker.setWindowTitle(QStringLiteral("スケジュール再調整"));
        asker.resize(220, 200);
        asker.move(c.askerAt);
        asker.show();
        QApplication::processEvents();
        QApplication::setActiveWindow(&asker);
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_TRUE(box);
            seen = true;
            const QRect f = box->frameGeometry();
            const QRect owner = asker.frameGeometry();
            EXPECT_TRUE(area().contains(f)) << RectText(f);
            EXPECT_LT(f.width(), area().width() / 2 + 100) << "wrapped: " << RectText(f);
            if (c.roomToCentre) {
                EXPECT_LE(std::abs(f.center().x() - owner.center().x()), 1) << RectText(f) << " over " << RectText(owner);
                EXPECT_LE(std::abs(f.center().y() - owner.center().y()), 1) << RectText(f) << " over " << RectText(owner);
            } else {
                EXPECT_EQ(f.right(), area().right()) << RectText(f);
            }
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(box, &esc);
            if (box->isVisible()) box->done(0);
        });
        EXPECT_EQ(MsgBox(c.prompt, btn::OkCancel | btn::SystemModal, QStringLiteral("再調整")), answer::Cancel);
        EXPECT_TRUE(seen);
    }
}

}  // namespace
}  // namespace ros::test
