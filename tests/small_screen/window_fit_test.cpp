// Every window a planner opens on the ward sample, on screens of 800 x 600,
// 1024 x 768 and 1600 x 1000 (a panel of 24 pixels at the top, frames with
// a title bar of 24 pixels): wholly on the screen's free area with its
// title bar, its smallest size no larger than that area, and its キャンセル
// or 閉じる drawn in it (not scrolled away or cut off); what does not fit
// scrolls inside the window. Esc and the close box run the handler of that
// button.
#include "app/about_ui.h"
#include "app/data_window_ui.h"
#include "app/readjust_ui.h"
#include "common/colour_palette_ui.h"
#include "common/window_utils_ui.h"
#include "editors/conditions/impossible_shift_editor_ui.h"
#include "editors/conditions/planned_days_off_editor_ui.h"
#include "editors/conditions/reservation_editor_ui.h"
#include "editors/conditions/shift_kind_editor_ui.h"
#include "editors/requirements/staffing_editor_ui.h"
#include "editors/settings/operation_settings_ui.h"
#include "editors/settings/roster_editor_ui.h"
#include "engine/analysis_window_ui.h"
#include "maintenance/backup_window_ui.h"
#include "maintenance/maintenance_window_ui.h"
#include "maintenance/stored_period_window_ui.h"
#include "model/db_window_ui.h"
#include "optimise/best_shift_list_ui.h"
#include "optimise/best_shift_store.h"
#include "optimise/result_lists_ui.h"
#include "optimise/weights_window_ui.h"
#include "platform/ui/guarded_slot.h"
#include "reports/site_windows_ui.h"
#include "reports/tally_window_ui.h"
#include "script/script_testers_ui.h"
#include "store/password_dialog_ui.h"
#include "store/sample_chooser_ui.h"
#include "store/table_viewer_ui.h"
#include "support/window_keys.h"
#include "small_screen/placed_windows.h"
#include "small_screen/rect_text.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>

#include <functional>
#include <memory>
#include <vector>

namespace ros::test {
namespace {

struct WindowCase {
    const char* title;
    std::function<QWidget*()> open;
    // The caption of the button that leaves the window without going on
    // ("" for none), and the name its handler runs under.
    const char* cancel = "";
    const char* handler = "";
};

class EveryWindow : public PlacedWindowsFixture {
protected:
    std::vector<WindowCase> windows()
    {
        return {
            {"作成日・動作設定", [] { return new frm動作設定; }, "閉じる", "frm動作設定.cmdClose_Click(1)"},
            {"不可勤務設定", [] { return new frm不可勤務; }, "キャンセル", "frm不可勤務.cmd閉じる_Click(1)"},
            {"予約勤務設定", [] { return new frm予約勤務; }, "キャンセル", "frm予約勤務.cmd閉じる_Click(1)"},
            {"予定休み", [] { return new frm予定休み; }, "キャンセル", "frm予定休み.cmd閉じる_Click(1)"},
            {"要員設定", [] { return new frm要員設定; }, "キャンセル", "frm要員設定.cmd閉じる_Click(1)"},
            {"勤務種別表", [] { return new frm勤務種別; }, "閉じる", "frm勤務種別.cmd閉じる_Click"},
            {"名簿設定", [] {
                 auto* w = new frm名簿設定;
                 w->load();
                 return w;
             }, "閉じる", "frm名簿設定.cmdClose_Click"},
            {"作成結果リスト", [] {
                 auto* w = new frmリスト結果;
                 w->Form_Load();
                 w->Fill(QStringLiteral("全警告チェック"), {QStringLiteral("▲\t勤務回数上限超過")});
                 return w;
             }, "閉じる", "frmリスト結果.cmdClose_Click"},
            {"交換勤務可能リスト", [] {
                 auto* w = new frmリストボックス_交換;
                 w->Form_Load();
                 w->Fill(QStringLiteral("1:山田"), {QStringLiteral("a\tb\tc")}, true);
                 return w;
             }, "閉じる", "frmリストボックス_交換.cmdOk_Click"},
            {"スクリプト関数デバッグ", [] { return new frmスクリプト関数デバッグ; }, "閉じる", "frmスクリプト関数デバッグ.cmd閉じる_Click"},
            {"勤務可能判定", [] { return new frm勤務可能判定; }, "閉じる", "frm勤務可能判定.cmd閉じる_Click"},
            {"ベストシフト一覧", [this] {
                 auto* w = new frmベストシフトリスト(none_);
                 w->Form_Load();
                 return w;
             }, "閉じる", "frmベストシフトリスト.cmdClose_Click"},
            {"集計表", [] {
                 auto* w = new frm集計;
                 w->Form_Load();
                 return w;
             }, "閉じる", "frm集計.cmdClose_Click"},
            {"保守", [] { return new frm保守(0); }, "閉じる", "frm保守.cmdCLose_Click"},
            {"シフト表読込", [] { return new frm既存シフト読込; }, "閉じる", "frm既存シフト読込.cmd閉じる_Click"},
            {"スケジュール再調整", [] {
                 auto* w = new frm再調整;
                 w->Form_Load();
                 return w;
             }, "閉じる", "frm再調整.cmd閉じる_Click"},
            // Windows whose Esc and close box close them as their button
            // does without pressing it, and windows without such a button.
            {"最適化荷重設定", [] {
                 auto* w = new frm最適化荷重設定;
                 w->Form_Load();
                 return w;
             }},
            {"公開用HTML生成", [] { return new frm公開用HTML作成; }},
            {"バックアップと復元", [] { return new frmバックアップ; }},
            {"作成例の読込", [] { return new frm作成例; }},
            {"パスワード変更", [] { return new frmDbPassWord; }},
            {"データベース", [] { return new frmDbWindow; }},
            {"テーブル", [] { return new frmTable(frmTable::Source::Table, QStringLiteral("T_名簿")); }},
            {"データ", [] { return new frmData; }},
            {"バージョン情報", [] { return new frmAbout; }},
            {"分析結果", [] {
                 auto* w = new frm分析結果;
                 w->Form_Load();
                 return w;
             }},
            {"カラーパレット", [] { return new frmColorPalette; }},
        };
    }
    const BestShiftStore none_;
};

// A button of w with that caption drawn whole in the window (not scrolled
// away) and on the screen's free area.
QPushButton* buttonInView(QWidget* w, const char* caption, const QRect& area)
{
    for (QPushButton* b : w->findChildren<QPushButton*>()) {
        if (b->text() != QString::fromUtf8(caption) || b->visibleRegion() != QRegion(b->rect())) continue;
        if (area.contains(QRect(b->mapToGlobal(QPoint(0, 0)), b->size()))) return b;
    }
    return nullptr;
}

TEST_F(EveryWindow, FitsEachScreenWithItsTitleBarAndItsButtonInView)
{
    for (const QSize size : {QSize(800, 600), QSize(1024, 768), QSize(1600, 1000)}) {
        const QRect area = QRect(QPoint(0, 0), size).adjusted(0, 24, 0, 0);
        SetWindowAreaOverride(area);
        const QSize room = area.size().shrunkBy(kPlacedFrame);
        for (const WindowCase& c : windows()) {
            SCOPED_TRACE(c.title);
            SCOPED_TRACE(RectText(area));
            QPointer<QWidget> w = c.open();
            w->show();
            QApplication::processEvents();
            const QRect f = w->geometry().marginsAdded(kPlacedFrame);
            EXPECT_TRUE(area.contains(f)) << "frame " << RectText(f);
            EXPECT_LE(w->minimumWidth(), room.width());
            EXPECT_LE(w->minimumHeight(), room.height());
            if (*c.cancel) {
                EXPECT_NE(buttonInView(w, c.cancel, area), nullptr) << c.cancel << " not in view";
            }
            delete w.data();
        }
    }
}

// On an 800 x 600 screen the two widest editors scroll their pages (the
// staffing window also its summary line) below the row of their buttons,
// with a panel and thick frames as without a panel and with the thin
// frames of a plain window manager (where a page kept at its full height
// would leave no room for the buttons): the buttons and the tabs are drawn
// whole on the screen, the window's content does not scroll as a whole.
// On the 1024 x 768 one nothing of them scrolls.
TEST_F(EveryWindow, TheWidestEditorsScrollTheirPagesBelowTheirButtonsOnAnEightHundredPixelScreen)
{
    const struct {
        const char* title;
        std::function<QWidget*()> open;
        std::vector<const char*> buttons;
    } editors[] = {
        {"要員設定", [] { return new frm要員設定; }, {"保存", "キャンセル"}},
        {"勤務種別表", [] { return new frm勤務種別; }, {"保存", "閉じる"}},
    };
    const struct {
        QSize size;
        int panel;
        QMargins frame;
    } screens[] = {
        {QSize(800, 600), 24, kPlacedFrame},
        {QSize(800, 600), 0, QMargins(2, 20, 2, 4)},
        {QSize(1024, 768), 24, kPlacedFrame},
    };
    for (const auto& e : editors) {
        SCOPED_TRACE(e.title);
        for (const auto& screen : screens) {
            SCOPED_TRACE(RectText(QRect(QPoint(0, screen.panel), screen.size)));
            const QRect area = QRect(QPoint(0, 0), screen.size).adjusted(0, screen.panel, 0, 0);
            SetWindowAreaOverride(area);
            SetWindowFrameSource([frame = screen.frame](const QWidget*) { return frame; });
            std::unique_ptr<QWidget> w(e.open());
            const QSize before = w->minimumSizeHint();
            w->show();
            QApplication::processEvents();
            EXPECT_TRUE(area.contains(w->geometry().marginsAdded(screen.frame))) << RectText(w->geometry());
            for (const char* caption : e.buttons) EXPECT_NE(buttonInView(w.get(), caption, area), nullptr) << caption << " not in view";
            auto* tabs = w->findChild<QTabBar*>(QStringLiteral("TabStrip1"));
            ASSERT_NE(tabs, nullptr);
            EXPECT_EQ(tabs->visibleRegion(), QRegion(tabs->rect())) << "the tabs cut off";
            EXPECT_TRUE(area.contains(QRect(tabs->mapToGlobal(QPoint(0, 0)), tabs->size())));
            const auto scrolled = w->findChildren<QScrollArea*>(QStringLiteral("ros_scrolls_alone"));
            if (screen.size.width() == 1024) {
                EXPECT_TRUE(scrolled.isEmpty());
                EXPECT_GE(w->minimumWidth(), before.width()) << "its own smallest size";
                continue;
            }
            EXPECT_GT(before.width(), 800) << "wider than the screen as laid out";
            ASSERT_FALSE(scrolled.isEmpty());
            for (QScrollArea* s : scrolled) EXPECT_GT(s->widget()->minimumSizeHint().width(), s->viewport()->width());
            EXPECT_EQ(w->findChild<QScrollArea*>(QStringLiteral("ros_fit_scroll")), nullptr) << "the buttons' row does not scroll";
        }
    }
    SetWindowFrameSource([](const QWidget*) { return kPlacedFrame; });
}

// Esc (from the control that has the focus) and the close box run the
// handler of the window's キャンセル or 閉じる, once, also where the close
// box was pressed twice in one pass of the event loop; nothing edited,
// the window closes without a question.
TEST_F(EveryWindow, EscAndTheCloseBoxRunTheHandlerOfItsCancellingButton)
{
    const char* const twice = "close box twice in one pass";
    SetWindowAreaOverride(QRect(0, 24, 800, 576));
    std::vector<QString> ran;
    SlotGuardHooks hooks = SetSlotGuardHooks({});
    SlotGuardHooks tracing = hooks;
    tracing.trace = [&ran, previous = hooks.trace](const QString& where) {
        ran.push_back(where);
        if (previous) previous(where);
    };
    SetSlotGuardHooks(tracing);
    for (const WindowCase& c : windows()) {
        if (!*c.handler) continue;
        for (const char* how : {kWaysToLeave[0], kWaysToLeave[1], twice}) {
            SCOPED_TRACE(c.title);
            SCOPED_TRACE(how);
            QPointer<QWidget> w = c.open();
            w->show();
            QApplication::processEvents();
            const size_t asked = ui_.messages().size();
            ran.clear();
            if (how == twice) {
                QCloseEvent first, second;
                QApplication::sendEvent(w->windowHandle(), &first);
                QApplication::sendEvent(w->windowHandle(), &second);
                QApplication::processEvents();
            } else {
                PressToLeave(w, how);
            }
            EXPECT_EQ(std::count(ran.begin(), ran.end(), QString::fromUtf8(c.handler)), 1);
            EXPECT_TRUE(!w || !w->isVisible());
            EXPECT_EQ(ui_.messages().size(), asked);
            delete w.data();
        }
    }
    SetSlotGuardHooks(hooks);
}

}  // namespace
}  // namespace ros::test
