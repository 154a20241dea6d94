/*
 * Connects lower layers to the workbook by registering a loader sheet object and a status bar
 * callback. The loader sheet forwards to the speed mode, the reservation writer and xlBook, read
 * anew on each call, so it follows a changed handle.
 */
#include "model/workbook/workbook_hooks.h"

#include "common/notices.h"
#include "model/sheet_hooks.h"
#include "model/workbook/roster_transfer.h"
#include "model/workbook/speed_mode.h"
#include "model/workbook/workbook_bridge.h"
#include "model/workbook/workbook_handles.h"
#include "platform/sheet/workbook.h"

#include <memory>
#include <utility>

namespace ros {

namespace {

class KeptWorkbook final : public KeptSheets {
public:
    explicit KeptWorkbook(xl::Workbook& book) : book_(&book), sheets_(book.contents()) {}
    void putBack() override
    {
        // Contents return only while the same workbook is still the roster's. They are moved out,
        // so an object can put back once.
        if (book_ == xlBook) book_->setContents(std::move(sheets_));
    }

private:
    xl::Workbook* book_;
    xl::Workbook::Contents sheets_;
};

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
    std::unique_ptr<KeptSheets> keepSheets() override
    {
        // Callers must expect null when no workbook is open.
        if (!xlBook) return nullptr;
        return std::make_unique<KeptWorkbook>(*xlBook);
    }
};

}  // namespace

void InstallWorkbookHooks()
{
    // Static because its address is handed over and used after this function returns.
    static WorkbookLoaderSheet sheet;
    SetLoaderSheet(&sheet);
    // Notices are mirrored on the status bar of the application in use.
    SetNoticeStatusBar([](const QString& text) { SetStatusBar(text); });
}

}  // namespace ros
