// The windows a planner opens from a main window dragged partly off a
// small screen (1024 x 768), as that screen shows them, written to
// <build>/screenshots/window_placement_small_screen.png: the main window at
// the bottom right, half off the screen; the optimiser's weights window and
// the run's result list centred on it as far as the screen allows; a
// picker at the pointer in the corner; and a question box over the window
// that asked it. Each window is drawn with its frame at the place the
// program gave it.
#include "app/readjust_ui.h"
#include "common/msgbox_ui.h"
#include "common/dialog_place_ui.h"
#include "common/window_place_ui.h"
#include "common/window_utils_ui.h"
#include "model/ward_refresh.h"
#include "editors/conditions/impossible_shift_editor_ui.h"
#include "editors/conditions/reservation_editor_ui.h"
#include "editors/conditions/grid_frame.h"
#include "common/colour_ui.h"
#include "optimise/best_shift_list_ui.h"
#include "optimise/best_shift_store.h"
#include "optimise/result_lists_ui.h"
#include "platform/ui/qt_ui_ui.h"
#include "optimise/weights_window_ui.h"
#include "pictures/picture_path.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QKeyEvent>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace ros::test {
namespace {

class WindowPlacementPicture : public WardRefreshFixture {
protected:
    void TearDown() override
    {
        RemoveWindowPlacement();
        SetWindowFrameSource({});
        SetWindowAreaOverride(QRect());
        SetMainFormWindow(nullptr);
        WardRefreshFixture::TearDown();
    }
};

TEST_F(WindowPlacementPicture, WindowsOfAMainWindowPartlyOffASmallScreen)
{
    startUp();
    強制情報更新(false);
    const QRect screen(0, 0, 1024, 768);
    SetWindowAreaOverride(screen);
    InstallWindowPlacement();

    QWidget main;
    SetMainFormWindow(&main);
    main.setWindowTitle(QStringLiteral("ロスタリオ"));
    main.setStyleSheet(QStringLiteral("background: #d8e4f0"));
    auto* lay = new QVBoxLayout(&main);
    lay->addWidget(new QLabel(QStringLiteral("メインウィンドウ\n(画面外へ一部ドラッグ)"), &main));
    main.resize(200, 260);
    main.move(900, 620);
    main.show();
    QApplication::processEvents();
    QApplication::setActiveWindow(&main);

    gDialog.DialogParam = QStringLiteral("1");
    frm最適化荷重設定 weights;
    weights.Form_Load();
    CentreOnMainWindow(&weights);
    weights.show();

    frmリスト結果 list;
    list.Form_Load();
    list.Fill(QStringLiteral("全警告チェック"), {QStringLiteral("1日\t早番 不足"), QStringLiteral("2日\t夜勤 不足")});
    list.resize(420, 300);
    CentreOnMainWindow(&list);
    list.show();

    QCursor::setPos(1010, 700);
    QDialog picker(&main);
    picker.setWindowTitle(QStringLiteral("グループ一覧"));
    picker.resize(220, 260);
    (new QVBoxLayout(&picker))->addWidget(new QLabel(QStringLiteral("ポインタの位置に開く選択窓"), &picker));
    PlaceDialog(&picker);
    picker.show();

    MsgBoxRequest r;
    r.prompt = QStringLiteral("2026年12月のシフトを削除します。\r\nよろしいですか？");
    r.title = QStringLiteral("削除確認");
    r.buttons = btn::OkCancel;
    frmMsgBox box(r, &picker);
    PlaceAbove(&box, &picker);
    box.resize(360, 200);
    box.move(screen.center() - QPoint(180, 100));
    box.show();
    QApplication::processEvents();

    QImage desk(screen.size(), QImage::Format_RGB32);
    desk.fill(QColor(0x3a, 0x6e, 0xa5));
    QPainter p(&desk);
    p.setPen(Qt::white);
    p.drawText(QRect(8, 8, 600, 20), QStringLiteral("1024 × 768 の画面 — メインウィンドウは右下で一部画面外"));
    for (QWidget* w : std::initializer_list<QWidget*>{&main, &weights, &list, &picker, &box}) {
        const QRect f = w->frameGeometry();
        EXPECT_TRUE(w == &main || screen.contains(f)) << w->windowTitle().toStdString();
        // The frame, a title band inside it, then the window itself.
        const QRect band(f.left(), f.top() - 18, f.width(), 18);
        p.fillRect(band, QColor(0x20, 0x30, 0x50));
        p.fillRect(f, QColor(0x20, 0x30, 0x50));
        p.setPen(Qt::white);
        p.drawText(band.adjusted(6, 0, 0, 0), Qt::AlignVCenter, w->windowTitle());
        p.drawImage(w->geometry().topLeft(), w->grab().toImage());
    }
    p.end();
    EXPECT_TRUE(desk.save(PicturePath(QStringLiteral("window_placement_small_screen.png"))));
    box.done(QDialog::Rejected);
}

// The windows a planner opens, on a 1024 x 768 and an 800 x 600 screen,
// one picture each, written to <build>/screenshots/window_order_<name>_<W>x<H>.png:
// the roster window on the left, the main window on the right above it,
// and the window where the program puts it, with the frame a window
// manager gives it (a title bar of 24 pixels; the main window, of fixed
// size, without the lower border of 4): 全警告チェック, ベストシフト一覧,
// 不可勤務設定 (stored larger than the screen), 予約勤務設定, the question
// 中止しますか？ over the main window that asks, and 要員設定's 保存完了
// over the editor that saved.
TEST_F(WindowPlacementPicture, WindowsOpenedFromTheRosterOnTwoSmallScreens)
{
    startUp();
    強制情報更新(false);
    ASSERT_FALSE(OpenCn());
    SaveFormSize(3, PxToTwipsX(1400), PxToTwipsY(1000));
    const QMargins fixedFrame(2, 24, 2, 2);
    const QMargins frame(2, 24, 2, 6);
    QWidget roster;
    QWidget main;
    SetWindowFrameSource([&](const QWidget* w) { return w == &main ? fixedFrame : frame; });
    InstallWindowPlacement();
    roster.setWindowTitle(QStringLiteral("人員配置表"));
    roster.setStyleSheet(QStringLiteral("background: #ffffff"));
    (new QVBoxLayout(&roster))->addWidget(new QLabel(QStringLiteral("人員配置表（ロスター）"), &roster));
    SetRosterWindow(&roster);
    main.setWindowTitle(QStringLiteral("ロスタリオ"));
    main.setStyleSheet(QStringLiteral("background: #d8e4f0"));
    (new QVBoxLayout(&main))->addWidget(new QLabel(QStringLiteral("メインウィンドウ"), &main));
    main.setFixedSize(197, 222);
    SetMainFormWindow(&main);
    QtUi qtUi;
    ScopedUi scoped(&qtUi);

    for (const QSize size : {QSize(1024, 768), QSize(800, 600)}) {
        const QString tag = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        const QRect screen(QPoint(0, 0), size);
        // The screen's free area below a panel of 24 pixels.
        const QRect area = screen.adjusted(0, 24, 0, 0);
        SetWindowAreaOverride(area);
        roster.setGeometry(QRect(area.topLeft(), QSize(size.width() * 3 / 4, area.height())).marginsRemoved(frame));
        roster.show();
        main.move(area.right() - 197 - 4, area.bottom() - 222 - 26);
        main.show();
        最前面表示(&main, false);
        QApplication::processEvents();

        // The desk: the windows in their order (a window above the one it
        // belongs to), each with its frame and title bar.
        const auto desk = [&](const QString& name, std::initializer_list<QWidget*> windows) {
            QImage image(screen.size(), QImage::Format_RGB32);
            image.fill(QColor(0x3a, 0x6e, 0xa5));
            QPainter p(&image);
            p.fillRect(QRect(0, 0, screen.width(), 24), QColor(0x30, 0x30, 0x30));
            for (QWidget* w : windows) {
                const QMargins m = w == &main ? fixedFrame : frame;
                const QRect f = w->geometry().marginsAdded(m);
                EXPECT_TRUE(area.contains(f)) << name.toStdString() << tag.toStdString() << ": " << w->windowTitle().toStdString();
                p.fillRect(f, QColor(0x20, 0x30, 0x50));
                p.setPen(Qt::white);
                p.drawText(QRect(f.left() + 6, f.top(), f.width() - 12, m.top()), Qt::AlignVCenter, w->windowTitle());
                p.drawImage(w->geometry().topLeft(), w->grab().toImage());
            }
            p.end();
            EXPECT_TRUE(image.save(PicturePath(QStringLiteral("window_order_") + name + tag + QStringLiteral(".png"))));
        };

        QApplication::setActiveWindow(&roster);
        frmリスト結果 list;
        list.Form_Load();
        CentreOnMainWindow(&list);
        list.Fill(QStringLiteral("全警告チェック"), {QStringLiteral("1日\t早番 不足"), QStringLiteral("2日\t夜勤 不足")});
        list.show();
        QApplication::processEvents();
        desk(QStringLiteral("all_warnings"), {&roster, &main, &list});
        list.hide();

        QApplication::setActiveWindow(&roster);
        const BestShiftStore none;
        frmベストシフトリスト best(none);
        best.Form_Load();
        best.show();
        QApplication::processEvents();
        desk(QStringLiteral("best_shift_list"), {&roster, &main, &best});
        best.hide();

        QApplication::setActiveWindow(&main);
        frm不可勤務 impossible;
        impossible.show();
        QApplication::processEvents();
        desk(QStringLiteral("impossible_shifts"), {&roster, &main, &impossible});
        impossible.hide();

        QApplication::setActiveWindow(&main);
        frm予約勤務 reservations;
        reservations.show();
        QApplication::processEvents();
        desk(QStringLiteral("reservations"), {&roster, &main, &reservations});
        reservations.hide();

        // A question over the main window that asks.
        QApplication::setActiveWindow(&main);
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_TRUE(box);
            desk(QStringLiteral("question"), {&roster, &main, box});
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(box, &esc);
        });
        MsgBox(QStringLiteral("中止しますか？"), btn::YesNo | btn::DefaultButton2, QStringLiteral("中止"));

        // 要員設定's 保存完了: the platform's box over the editor that saved.
        QDialog editor;
        editor.setWindowTitle(QStringLiteral("要員設定"));
        (new QVBoxLayout(&editor))->addWidget(new QLabel(QStringLiteral("要員設定（保存したウィンドウ）"), &editor));
        editor.resize(560, 400);
        editor.move(40, 60);
        editor.show();
        QApplication::processEvents();
        QApplication::setActiveWindow(&editor);
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_TRUE(box);
            desk(QStringLiteral("save_done"), {&roster, &main, &editor, box});
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(box, &esc);
        });
        MsgBox(QStringLiteral("保存完了"), btn::OkOnly | btn::SystemModal, QStringLiteral("ロスタリオ"));
        editor.hide();
    }
    SetWindowFrameSource({});
    SetRosterWindow(nullptr);
}

// The re-adjustment question for a member whose name is 250 characters
// long, over the re-adjustment window that asks it, on a 1024 x 768
// screen: the box wraps the name and opens centred on the window at that
// size (the window's outline dashed), written to
// <build>/screenshots/window_place_readjust_long_name.png.
TEST_F(WindowPlacementPicture, AReadjustQuestionWithALongNameOverItsWindow)
{
    startUp();
    const QRect screen(0, 0, 1024, 768);
    const QMargins frame(2, 24, 2, 6);
    SetWindowAreaOverride(screen);
    SetWindowFrameSource([&](const QWidget*) { return frame; });
    InstallWindowPlacement();
    QtUi qtUi;
    ScopedUi scoped(&qtUi);

    const QString name = QString(250, QChar(0x540D));  // 名 × 250
    frm再調整 w;
    w.txtTargetDay->setText(QStringLiteral("2027/01/12（火）"));
    w.txtID->setText(QStringLiteral("1001"));
    w.txt氏名->setText(name);
    w.txt勤務名->setText(QStringLiteral("日勤"));
    w.txtTarget->setText(QStringLiteral("日"));
    w.resize(340, 220);
    w.move(560, 300);
    w.show();
    QApplication::processEvents();
    QApplication::setActiveWindow(&w);

    bool seen = false;
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_TRUE(box);
        seen = true;
        const QRect f = box->geometry().marginsAdded(frame);
        const QRect owner = w.geometry().marginsAdded(frame);
        EXPECT_TRUE(screen.contains(f));
        EXPECT_LE(std::abs(f.center().x() - owner.center().x()), 1);
        QImage image(screen.size(), QImage::Format_RGB32);
        image.fill(QColor(0x3a, 0x6e, 0xa5));
        QPainter p(&image);
        for (QWidget* x : {static_cast<QWidget*>(&w), box}) {
            const QRect r = x->geometry().marginsAdded(frame);
            p.fillRect(r, QColor(0x20, 0x30, 0x50));
            p.setPen(Qt::white);
            p.drawText(QRect(r.left() + 6, r.top(), r.width() - 12, frame.top()), Qt::AlignVCenter, x->windowTitle());
            p.drawImage(x->geometry().topLeft(), x->grab().toImage());
        }
        // The asking window's outline, under the box.
        p.setPen(QPen(Qt::yellow, 1, Qt::DashLine));
        p.drawRect(owner);
        p.end();
        EXPECT_TRUE(image.save(PicturePath(QStringLiteral("window_place_readjust_long_name.png"))));
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(box, &esc);
    });
    MsgBox(QStringLiteral("2027/01/12（火） の < ") + name +
               QStringLiteral(" >さんの< 日勤 >を休みにしてスケジュールを再調整します！\r\nよろしいですか？"),
           btn::OkCancel | btn::SystemModal, QStringLiteral("再調整"));
    EXPECT_TRUE(seen);
}

// A click on the sheet on an 800 x 600 screen, where the main window lies
// over the roster window's right part: the window manager brings the
// roster window to the front, the program raises the main window above it
// again at once. The windows are drawn in the order that leaves (each
// raise the program makes brings a window to the front), written to
// <build>/screenshots/window_order_click_on_sheet_800x600.png.
TEST_F(WindowPlacementPicture, AClickOnTheSheetOnASmallScreenLeavesTheMainWindowAbove)
{
    const QRect screen(0, 0, 800, 600);
    const QMargins frame(2, 24, 2, 6);
    SetWindowAreaOverride(screen);
    SetWindowFrameSource([&](const QWidget*) { return frame; });
    QWidget roster;
    roster.setWindowTitle(QStringLiteral("人員配置表"));
    roster.setStyleSheet(QStringLiteral("background: #ffffff"));
    (new QVBoxLayout(&roster))->addWidget(new QLabel(QStringLiteral("人員配置表（ロスター）: ここをクリック"), &roster));
    roster.setGeometry(2, 24, 640, 540);
    SetRosterWindow(&roster);
    roster.show();
    QMainWindow main;
    main.setWindowTitle(QStringLiteral("ロスタリオ"));
    for (const char* m : {"ファイル", "データ", "オプション", "設定"}) main.menuBar()->addMenu(QString::fromUtf8(m));
    main.setCentralWidget(new QLabel(QStringLiteral("メインウィンドウ"), &main));
    main.setStyleSheet(QStringLiteral("QLabel { background: #d8e4f0 }"));
    main.setFixedSize(197, 222);
    main.move(601, 373);
    SetMainFormWindow(&main);
    main.show();
    最前面表示(&main, false);
    QApplication::processEvents();
    QApplication::setActiveWindow(&roster);

    // The order as the window manager keeps it, bottom first: the roster
    // window clicked comes to the front, then each window raised.
    struct Stacking : QObject {
        std::vector<QWidget*> order;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::ZOrderChange) {
                auto* w = static_cast<QWidget*>(o);
                order.erase(std::remove(order.begin(), order.end(), w), order.end());
                order.push_back(w);
            }
            return false;
        }
    } stacking;
    stacking.order = {&main, &roster};
    main.installEventFilter(&stacking);
    roster.installEventFilter(&stacking);
    const QPoint at(300, 200);
    QMouseEvent press(QEvent::MouseButtonPress, at, roster.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(roster.windowHandle(), &press);
    main.removeEventFilter(&stacking);
    roster.removeEventFilter(&stacking);
    ASSERT_EQ(stacking.order.back(), &main);

    QImage image(screen.size(), QImage::Format_RGB32);
    image.fill(QColor(0x3a, 0x6e, 0xa5));
    QPainter p(&image);
    for (QWidget* w : stacking.order) {
        const QRect f = w->geometry().marginsAdded(frame);
        p.fillRect(f, QColor(0x20, 0x30, 0x50));
        p.setPen(Qt::white);
        p.drawText(QRect(f.left() + 6, f.top(), f.width() - 12, frame.top()), Qt::AlignVCenter, w->windowTitle());
        p.drawImage(w->geometry().topLeft(), w->grab().toImage());
    }
    p.end();
    EXPECT_TRUE(image.save(PicturePath(QStringLiteral("window_order_click_on_sheet_800x600.png"))));
    SetRosterWindow(nullptr);
}

}  // namespace
}  // namespace ros::test
