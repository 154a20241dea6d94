// The workbook's display switches around bulk work (Cal) and bringing the
// roster window to the front. User-interface thread only.
#pragma once

#include <functional>

namespace ros {

// Events, then calculation (automatic or manual), then screen updating of
// the workbook's application (xlApp), each written only when it differs;
// nothing happens while no workbook is open. Never raises.
void Cal(bool screenUpdating, bool calcAutomatic, bool enableEvents);

// Bring the roster window to the front and end any cell edit in progress.
// The window layer installs how (SetExcelWindowActivator); without one
// nothing happens.
void ActivateExcelWindow();
void SetExcelWindowActivator(std::function<void()> fn);

}  // namespace ros
