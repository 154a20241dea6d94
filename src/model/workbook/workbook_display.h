// The workbook's display switches around bulk work (Cal). Bringing the
// roster window to the front is common/window_activation.h.
// User-interface thread only.
#pragma once

#include <functional>

namespace ros {

// Events, then calculation (automatic or manual), then screen updating of
// the workbook's application (xlApp), each written only when it differs;
// nothing happens while no workbook is open. Never raises.
void Cal(bool screenUpdating, bool calcAutomatic, bool enableEvents);

// The one switch behind Cal, CalDoEvents and the speed mode: events, then
// the calculation mode (xl::calc), then screen updating of xlApp, each
// written only when it differs and each error ignored; nothing without an
// application.
void SetWorkbookSwitches(bool screenUpdating, int calculation, bool enableEvents);

// Around bulk work that turns the display off: when the scope ends, however
// it ends, the notice is closed and screen updating, automatic calculation
// and events are back on (never raises).
class DisplayRestore {
public:
    DisplayRestore() = default;
    ~DisplayRestore();
    DisplayRestore(const DisplayRestore&) = delete;
    DisplayRestore& operator=(const DisplayRestore&) = delete;
};

}  // namespace ros
