// The hooks through which the layers below reach the roster workbook: the
// notices' status bar (common) and the loaders' sheet (model). Installed
// when the workbook's application is created (GetXlApp); installing again
// changes nothing.
#pragma once

namespace ros {

void InstallWorkbookHooks();

}  // namespace ros
