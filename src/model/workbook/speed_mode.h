// Speed mode of the spreadsheet application around bulk writes: screen
// updating, events and automatic calculation off, the state found kept in
// one record for the process and put back by ExcelSpeedOff. Every error is
// ignored, step by step; without an application both do nothing. Calls
// nest: only the outermost pair records and restores.
#pragma once

namespace ros {

void ExcelSpeedOn();
void ExcelSpeedOff();
// True while a speed mode is on (any depth).
bool ExcelSpeedActive();
// Ends every speed mode left on, however deep, and puts back the state the
// outermost one found; nothing when none is on. For the top of a handler
// that failed half-way through hand-paired calls.
void ExcelSpeedReset();
// Forgets every speed mode left on without putting anything back: the
// application it was for is gone (ReleaseXlApps), and the next one starts
// with its own state.
void ExcelSpeedForget();

// On for the lifetime of the guard, and back on every exit.
class SpeedModeScope {
public:
    SpeedModeScope() { ExcelSpeedOn(); }
    ~SpeedModeScope() { ExcelSpeedOff(); }
    SpeedModeScope(const SpeedModeScope&) = delete;
    SpeedModeScope& operator=(const SpeedModeScope&) = delete;
};

}  // namespace ros
