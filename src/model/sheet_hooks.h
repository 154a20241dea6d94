// What the model's loaders ask of the roster sheet. The workbook installs
// the hooks when its application is created (model/workbook/workbook_hooks.h);
// before that no workbook is open.
#pragma once

namespace ros {

class LoaderSheet {
public:
    virtual ~LoaderSheet() = default;
    // The workbook's speed mode on and off (nested calls pair up).
    virtual void speedOn() = 0;
    virtual void speedOff() = 0;
    // The roster sheet becomes the active sheet of its workbook.
    virtual void activateRosterSheet() = 0;
    // The reserved shifts from startDay on into the sheet and Time_Table.
    virtual void writeReserved(int startDay) = 0;
};

void SetLoaderSheet(LoaderSheet* sheet);

// The workbook's speed mode for the lifetime of the guard, back on every
// exit; nothing while no workbook is installed.
class LoaderSpeedScope {
public:
    LoaderSpeedScope();
    ~LoaderSpeedScope();
    LoaderSpeedScope(const LoaderSpeedScope&) = delete;
    LoaderSpeedScope& operator=(const LoaderSpeedScope&) = delete;
};

// The roster sheet becomes the active sheet; nothing while no workbook is
// installed.
void ActivateRosterSheetForLoad();
// The reserved shifts from startDay on into the sheet and into Time_Table.
// Without a workbook: RosError 424 (object required), as the sheet is.
void WriteReservedThroughSheet(int startDay);

}  // namespace ros
