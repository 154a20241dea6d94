/*
 * Defines the shared handles and two accessors that turn a null handle into a RosError, so callers
 * can use the reference unchecked. Resetting only nulls the pointers; it destroys no object.
 */
#include "model/workbook/workbook_handles.h"

#include "platform/os/error.h"

namespace ros {

xl::Application* xlApp = nullptr;
xl::Workbook* xlBook = nullptr;
xl::Worksheet* xlSheet = nullptr;

xl::Worksheet& RosterSheet()
{
    if (!xlSheet) throw RosError(err::ObjectRequired, QStringLiteral("オブジェクトが必要です。(勤務表のシートが開かれていません)"));
    return *xlSheet;
}

xl::Application& XlApplication()
{
    if (!xlApp) throw RosError(err::ObjectRequired, QStringLiteral("オブジェクトが必要です。(ワークブックが開かれていません)"));
    return *xlApp;
}

void resetWorkbookHandles()
{
    xlApp = nullptr;
    xlBook = nullptr;
    xlSheet = nullptr;
}

}  // namespace ros
