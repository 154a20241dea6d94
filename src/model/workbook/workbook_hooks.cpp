#include "model/workbook/workbook_hooks.h"

#include "common/notices.h"
#include "model/sheet_hooks.h"
#include "model/workbook/roster_transfer.h"
#include "model/workbook/speed_mode.h"
#include "model/workbook/workbook_bridge.h"
#include "model/workbook/workbook_handles.h"

namespace ros {

namespace {

class WorkbookLoaderSheet final : public LoaderSheet {
public:
    void speedOn() override { ExcelSpeedOn(); }
    void speedOff() override { ExcelSpeedOff(); }
    void activateRosterSheet() override
    {
        if (!xlBook) return;
        if (xl::Worksheet* s = xlBook->findSheet(RosterSheetName())) xlBook->activate(*s);
    }
    void writeReserved(int startDay) override { WriteReservedToSheet(startDay); }
};

}  // namespace

void InstallWorkbookHooks()
{
    static WorkbookLoaderSheet sheet;
    SetLoaderSheet(&sheet);
    // Notices are mirrored on the status bar of the application in use.
    SetNoticeStatusBar([](const QString& text) { SetStatusBar(text); });
}

}  // namespace ros
