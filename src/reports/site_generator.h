// The static roster site: CreateWebsite publishes the period the workbook
// shows into <HTML_PATH>/ShiftHtml (pages in CP932, pictures as GIF) and
// opens it in the browser. The stages, the pages, the waits and the stop
// and error endings live here; what needs windows (drawing a block of a
// sheet, the editor windows whose grids and screens are published) comes
// through SiteWindows, which the windows library implements and tests fake.
#pragma once

#include "common/grid_data.h"
#include "platform/sheet/workbook.h"

#include <QString>

namespace ros {

class SiteWindows {
public:
    virtual ~SiteWindows() = default;
    enum class Picture { Saved, CopyFailed, SaveFailed };
    // The block drawn as a picture and saved as a GIF file at gifPath.
    // CopyFailed: no picture could be drawn (the run tries again);
    // SaveFailed: the file could not be written (the run fails, naming it;
    // errno tells why where the writer left it).
    virtual Picture saveRangePicture(const xl::Range& block, const QString& gifPath) = 0;
    // The impossible-shift (0) or reserved-shift (1) editor, loaded without
    // being shown; filled once its load has ended.
    virtual void openTable(int which) = 0;
    virtual bool tableFilled(int which) = 0;
    virtual GridData tableGrid(int which) = 0;
    virtual void closeTable(int which) = 0;
    // The shift-kind window shown, the page of its table grid, the window
    // closed through its own close command.
    virtual QString shiftKindsPage() = 0;
    // Section 0 (shift kinds), 1 (staffing), 2 (operation settings): the
    // window shown, the pictures of site::WindowPictures(section) saved as
    // folder/"shift_" + name, the window closed. A picture not taken or not
    // written raises.
    virtual void takeWindowPictures(int section, const QString& folder) = 0;
    // The top of the progress window in twips (-1: where it loads).
    virtual int progressTopTwips() { return -1; }
};

// The selection string of T_保守.HTML_ITEM padded with "0" to 11 characters.
QString SiteSelection(const QString& stored);

// The whole run. The settings are loaded and the workbook shows the
// period. Every ending is told to the user; nothing raises.
void CreateWebsite(SiteWindows& windows);

// The longest wait for an editor window to fill its grid.
constexpr int kSiteTableWaitMs = 10000;

}  // namespace ros

namespace ros {

// The publishing dialog's load: the stored selection ("11100000100" when
// empty) and the folder offered (the stored one when it is an existing
// folder, else the shared documents folder, made when nothing stands
// there yet).
QString PublishSelectionAtLoad(const QString& stored);
QString PublishFolderAtLoad(const QString& stored);
// Why the folder of the text (quotes removed, resolved against the
// program folder) cannot take the site: none named, missing, a file, or
// no file can be made in it; empty when it can. The dialog shows it
// beside its disabled start button.
QString PublishFolderProblem(const QString& text);
bool PublishFolderUsable(const QString& text);

}  // namespace ros
