/*
 * Forwards the loaders' requests to the one installed sheet through a pointer it does not own;
 * with none installed, calls do nothing or return null, except the writing of reservations, which
 * throws.
 */
#include "model/sheet_hooks.h"

#include "platform/os/error.h"

namespace ros {

namespace {
LoaderSheet* g_sheet = nullptr;
}

void SetLoaderSheet(LoaderSheet* sheet) { g_sheet = sheet; }

LoaderSpeedScope::LoaderSpeedScope()
{
    if (g_sheet) g_sheet->speedOn();
}

LoaderSpeedScope::~LoaderSpeedScope()
{
    if (g_sheet) g_sheet->speedOff();
}

void ActivateRosterSheetForLoad()
{
    if (g_sheet) g_sheet->activateRosterSheet();
}

void WriteReservedThroughSheet(int startDay)
{
    if (!g_sheet) throw RosError(err::ObjectRequired, QStringLiteral("オブジェクトが必要です。"));
    g_sheet->writeReserved(startDay);
}

std::unique_ptr<KeptSheets> KeepSheetsForLoad() { return g_sheet ? g_sheet->keepSheets() : nullptr; }

}  // namespace ros
