// Every window whose grids show an item model over a recordset, on the
// ward: shown, a step of it whose reads fail part-way (the window still
// shown), then deleted at once while shown, as the site run deletes the
// settings window it could not close. A window's members (its recordsets
// among them) go before its views, which the window's hiding in its base's
// end still asks (a grid shown again by the step asks its header's texts
// anew): the models answer as empty tables then, and the program lives on.
// (The sanitizer build sees any read of what has gone.)
#include "editors/settings/operation_settings_ui.h"
#include "editors/settings/roster_editor_ui.h"
#include "model/lookups.h"
#include "model/ward_refresh.h"
#include "platform/os/error.h"
#include "reports/tally_window_ui.h"
#include "store/connections.h"
#include "store/settings.h"
#include "store/table_viewer_ui.h"
#include "support/busy_machine.h"
#include "support/faulty_vfs.h"

#include <QApplication>
#include <QSet>
#include <QPushButton>
#include <QTableView>

#include <functional>

namespace ros::test {
namespace {

// A window with its models: shown as its menu shows it, and a step of it
// that reads the database.
struct ModelWindow {
    const char* name;
    std::function<QWidget*()> open;
    std::function<void(QWidget*)> read;
};

const ModelWindow kWindows[] = {
    {"作成日・動作設定 (its holiday, stored-shift and wait-time grids)",
     [] {
         auto* w = new frm動作設定();
         EXPECT_TRUE(w->loaded());
         w->show();
         EXPECT_TRUE(w->selectTab(6));  // 全勤務データ: its grid shown
         return w;
     },
     // The next tab selected as the site run selects the tabs for its
     // pictures (カスタマイズ, with the wait-time grid).
     [](QWidget* w) { static_cast<frm動作設定*>(w)->selectTab(7); }},
    {"the table viewer (the shared recordset, opened anew elsewhere)",
     [] {
         auto* w = new frmTable(frmTable::Source::Table, QStringLiteral("T_名簿"));
         EXPECT_TRUE(w->opened());
         w->show();
         return w;
     },
     // A setting read through the shared recordset while the viewer is up.
     [](QWidget* w) {
         try {
             GetDt(QStringLiteral("T_設定値"), QStringLiteral("許容適用再試行回数"));
         } catch (const RosError&) {
         }
         w->repaint();
     }},
    {"集計表 (its grids over the current result)",
     [] {
         gModel.作成年 = 2026;
         gModel.作成月 = 10;
         gModel.基準開始日 = 1;
         勤務種別読込();
         auto* w = new frm集計();
         w->Form_Load();
         w->Timer_Bigin_Timer();
         w->show();
         EXPECT_NE(w->grid(0)->model(), nullptr);
         return w;
     },
     [](QWidget* w) { static_cast<frm集計*>(w)->DTP_Change(0); }},
    {"名簿設定 (its roster and group grids)",
     [] {
         auto* w = new frm名簿設定();
         EXPECT_TRUE(w->load());
         w->show();
         return w;
     },
     [](QWidget* w) { w->findChild<QPushButton*>(QStringLiteral("cmdRequery"))->click(); }},
};

class WindowModels : public WardRefreshFixture {};

// The step's reads failing from the k-th on, k over the reads a sound step
// makes (every one at full density): whatever the step had read and shown
// again by then, its window deleted at once.
TEST_F(WindowModels, AWindowDeletedWhileShownAfterAFailedReadEndsWithItsViews)
{
    constexpr int kSound = 1 << 28;
    for (const ModelWindow& c : kWindows) {
        SCOPED_TRACE(c.name);
        ScopedDiskFault disk(QString(), ScopedDiskFault::Mode::Unreadable);
        const auto run = [&](int readsLeft) {
            disk.setMode(ScopedDiskFault::Mode::Free);
            CloseAllCn();
            // What another test of the process left shown is not the step's.
            QSet<QWidget*> shownBefore;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible()) shownBefore.insert(top);
            QWidget* w = c.open();
            disk.setReadsLeft(readsLeft);
            disk.setMode(ScopedDiskFault::Mode::Unreadable);
            const int faultsBefore = disk.faults();
            c.read(w);
            const bool failed = disk.faults() > faultsBefore;
            EXPECT_TRUE(w->isVisible()) << "deleted while shown";
            delete w;
            QApplication::processEvents();
            disk.setMode(ScopedDiskFault::Mode::Free);
            for (QWidget* top : QApplication::topLevelWidgets())
                EXPECT_FALSE(top->isVisible() && !shownBefore.contains(top)) << top->objectName().toStdString();
            return failed;
        };
        // The reads of the step on a sound disk.
        ASSERT_FALSE(run(kSound));
        const int reads = kSound - disk.readsLeft();
        ASSERT_GT(reads, 0) << "the step reads the database";
        for (const long k : SweepRange(0, reads - 1, 12)) {
            SCOPED_TRACE("the reads failing after the first " + std::to_string(k) + " of " + std::to_string(reads));
            EXPECT_TRUE(run(static_cast<int>(k))) << "a read of the step failed";
            if (HasFailure()) return;
        }
    }
}

}  // namespace
}  // namespace ros::test
