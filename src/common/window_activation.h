// Bringing the roster window to the front, as core code asks for it.
// User-interface thread only.
#pragma once

#include <functional>

namespace ros {

// Bring the roster window to the front and end any cell edit in progress.
// The window layer installs how (SetExcelWindowActivator); without one
// nothing happens.
void ActivateExcelWindow();
void SetExcelWindowActivator(std::function<void()> fn);

}  // namespace ros
