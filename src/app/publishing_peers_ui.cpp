/*
 * Registers three callbacks with SetPublishingPeers. The first only shows a window, while the
 * other two each create a form on the heap and return it in a SitePictureWindow, together with
 * closures that select a tab, look up a widget and dispose of the form. The closures share the
 * form through a QPointer, so once it is destroyed they do nothing or return null.
 */
#include "app/publishing_peers_ui.h"

#include "common/flex_grid_ui.h"
#include "editors/requirements/staffing_editor_ui.h"
#include "editors/settings/operation_settings_ui.h"
#include "maintenance/stored_period_window_ui.h"
#include "reports/site_windows_ui.h"

#include <QPointer>

namespace ros {

void InstallPublishingPeers()
{
    SetPublishingPeers({[] { ShowStoredPeriodWindow(); },
                        [] {
                            // QPointer tracks the form without owning it, so the form lives until
                            // the last closure below deletes it or something else destroys it.
                            QPointer<frm要員設定> p(new frm要員設定());
                            return SitePictureWindow{p.data(),
                                                     [p](int tab) {
                                                         if (p) p->selectTab(tab);
                                                     },
                                                     [p](int part) -> QWidget* {
                                                         if (!p) return nullptr;
                                                         // A negative part, such as -1, picks the daily grid;
                                                         // 0 and up go to tabPage unchanged.
                                                         return part < 0 ? static_cast<QWidget*>(p->dailyGrid())
                                                                         : p->tabPage(part);
                                                     },
                                                     [p] {
                                                         if (!p) return;
                                                         p->unloadSavingSize();
                                                         // If the call above already destroyed the form, p
                                                         // reads null here and the delete does nothing.
                                                         delete p.data();
                                                     }};
                        },
                        [] {
                            QPointer<frm動作設定> p(new frm動作設定());
                            // A form that did not load is deleted here, because the
                            // default-constructed result carries no closure that could do it
                            // later.
                            if (!p->loaded()) {
                                delete p.data();
                                return SitePictureWindow{};
                            }
                            // Here the widget lookup adds one to part, so part 0 asks for page(1),
                            // while selectTab gets its index unshifted.
                            return SitePictureWindow{p.data(),
                                                     [p](int tab) {
                                                         if (p) p->selectTab(tab);
                                                     },
                                                     [p](int part) -> QWidget* { return p ? p->page(part + 1) : nullptr; },
                                                     [p] {
                                                         if (!p) return;
                                                         p->cmdClose_Click(0);
                                                         delete p.data();
                                                     }};
                        }});
}

}  // namespace ros
