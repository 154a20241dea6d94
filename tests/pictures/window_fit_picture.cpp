// The windows a planner opens, as an 800 x 600 and a 1024 x 768 screen
// show them (a panel of 24 pixels at the top, frames with a title bar of
// 24 pixels, the windows placed as the program places them), written to
// <build>/screenshots/window_fit_<name>_<W>x<H>.png, and as an 800 x 600
// screen without a panel and with thin frames shows them (..._thin.png): 作成日・動作設定,
// 不可勤務設定, 予約勤務設定, 予定休み, 要員設定, 勤務種別表 (both tabs),
// 作成結果リスト, スクリプト関数デバッグ, 勤務可能判定 and ベストシフト一覧.
// On the small screen 要員設定 and 勤務種別表 scroll their pages below the
// row of their buttons.
#include "editors/conditions/impossible_shift_editor_ui.h"
#include "editors/conditions/planned_days_off_editor_ui.h"
#include "editors/conditions/reservation_editor_ui.h"
#include "editors/conditions/shift_kind_editor_ui.h"
#include "editors/requirements/staffing_editor_ui.h"
#include "editors/settings/operation_settings_ui.h"
#include "optimise/best_shift_list_ui.h"
#include "optimise/best_shift_store.h"
#include "optimise/result_lists_ui.h"
#include "pictures/picture_path.h"
#include "script/script_testers_ui.h"
#include "small_screen/placed_windows.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>

#include <functional>

namespace ros::test {
namespace {

class WindowFitPicture : public PlacedWindowsFixture {};

TEST_F(WindowFitPicture, TheWindowsOnASmallAndALargerScreen)
{
    const BestShiftStore none;
    const struct {
        const char* name;
        std::function<QWidget*()> open;
    } windows[] = {
        {"operation_settings", [] { return new frm動作設定; }},
        {"impossible_shifts", [] { return new frm不可勤務; }},
        {"reservations", [] { return new frm予約勤務; }},
        {"planned_days_off", [] { return new frm予定休み; }},
        {"staffing", [] { return new frm要員設定; }},
        {"shift_kinds", [] { return new frm勤務種別; }},
        {"shift_kinds_tab2", [] {
             auto* w = new frm勤務種別;
             w->selectTab(2);
             return w;
         }},
        {"result_list", [] {
             auto* w = new frmリスト結果;
             w->Form_Load();
             w->Fill(QStringLiteral("２ 個の警告発生！\r\n　　▲の項目クリックで詳細を表示"),
                     {QStringLiteral("▲\t勤務回数上限超過"), QStringLiteral("\t連続勤務日数超過"), QStringLiteral("▲\t要員数不足")});
             return w;
         }},
        {"script_function_test", [] { return new frmスクリプト関数デバッグ; }},
        {"feasibility_test", [] { return new frm勤務可能判定; }},
        {"best_shift_list", [&] {
             auto* w = new frmベストシフトリスト(none);
             w->Form_Load();
             return w;
         }},
    };
    // The screens: with a panel and thick frames, and 800 x 600 without a
    // panel and with the thin frames of a plain window manager ("_thin").
    const struct {
        QSize size;
        int panel;
        QMargins frame;
        const char* suffix;
    } screens[] = {
        {QSize(800, 600), 24, kPlacedFrame, ""},
        {QSize(800, 600), 0, QMargins(2, 20, 2, 4), "_thin"},
        {QSize(1024, 768), 24, kPlacedFrame, ""},
    };
    for (const auto& s : screens) {
        const QSize size = s.size;
        const QRect screen(QPoint(0, 0), size);
        const QRect area = screen.adjusted(0, s.panel, 0, 0);
        SetWindowAreaOverride(area);
        SetWindowFrameSource([frame = s.frame](const QWidget*) { return frame; });
        for (const auto& c : windows) {
            SCOPED_TRACE(c.name);
            QPointer<QWidget> w = c.open();
            w->show();
            QApplication::processEvents();
            QImage image(screen.size(), QImage::Format_RGB32);
            image.fill(QColor(0x3a, 0x6e, 0xa5));
            QPainter p(&image);
            p.setPen(Qt::white);
            if (s.panel > 0) {
                p.fillRect(QRect(0, 0, screen.width(), s.panel), QColor(0x30, 0x30, 0x30));
                p.drawText(QRect(8, 0, screen.width() - 16, s.panel), Qt::AlignVCenter,
                           QStringLiteral("%1 × %2 の画面").arg(size.width()).arg(size.height()));
            }
            const QRect f = w->geometry().marginsAdded(s.frame);
            EXPECT_TRUE(area.contains(f));
            p.fillRect(f, QColor(0x20, 0x30, 0x50));
            p.drawText(QRect(f.left() + 6, f.top(), f.width() - 40, s.frame.top()), Qt::AlignVCenter, w->windowTitle());
            // The title bar's close box.
            p.drawText(QRect(f.right() - 24, f.top(), 20, s.frame.top()), Qt::AlignCenter, QStringLiteral("×"));
            p.drawImage(w->geometry().topLeft(), w->grab().toImage());
            p.end();
            EXPECT_TRUE(image.save(PicturePath(QStringLiteral("window_fit_%1_%2x%3%4.png")
                                                   .arg(QString::fromUtf8(c.name))
                                                   .arg(size.width())
                                                   .arg(size.height())
                                                   .arg(QString::fromUtf8(s.suffix)))));
            delete w.data();
        }
    }
    SetWindowFrameSource([](const QWidget*) { return kPlacedFrame; });
}

}  // namespace
}  // namespace ros::test
