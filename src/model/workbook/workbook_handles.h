// The process-wide handles of the roster workbook: the application
// (`xlApp`), the roster workbook (`xlBook`) and its sheet 人員配置表
// (`xlSheet`). The start-up sets them (xlApp = GetXlApp(); xlBook =
// GetWorkbook(ExcelName); xlSheet = the roster sheet); every routine of the
// bridge uses them and never replaces them. Null until then.
#pragma once

#include "platform/sheet/workbook.h"

namespace ros {

extern xl::Application* xlApp;
extern xl::Workbook* xlBook;
extern xl::Worksheet* xlSheet;

// The name of the roster sheet.
inline const QString& RosterSheetName()
{
    static const QString n = QStringLiteral("人員配置表");
    return n;
}

// xlSheet, or RosError 424 (object required) while no workbook is open.
xl::Worksheet& RosterSheet();
// xlApp, or RosError 424.
xl::Application& XlApplication();

// Forget the handles (tests; the application object itself is released
// by ReleaseXlApp of the bridge).
void resetWorkbookHandles();

}  // namespace ros
