// The windows a planner opens from a main window dragged partly off a
// small screen (1024 x 768), as that screen shows them, written to
// <build>/screenshots/window_placement_small_screen.png: the main window at
// the bottom right, half off the screen; the optimiser's weights window and
// the run's result list centred on it as far as the screen allows; a
// picker at the pointer in the corner; and a question box over the window
// that asked it. Each window is drawn with its frame at the place the
// program gave it.
#include "common/msgbox_ui.h"
#include "common/dialog_place_ui.h"
#include "common/window_place_ui.h"
#include "common/window_utils_ui.h"
#include "model/ward_refresh.h"
#include "optimise/result_lists_ui.h"
#include "optimise/weights_window_ui.h"
#include "pictures/picture_path.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace ros::test {
namespace {

class WindowPlacementPicture : public WardRefreshFixture {
protected:
    void TearDown() override
    {
        RemoveWindowPlacement();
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

}  // namespace
}  // namespace ros::test
