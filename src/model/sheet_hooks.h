// What the model's loaders ask of the roster sheet. The workbook installs
// the hooks when its application is created (model/workbook/workbook_hooks.h);
// before that no workbook is open.
#pragma once

#include <memory>

namespace ros {

// Every sheet of the roster workbook as a load of the month found it, until
// the load fails and puts it back.
class KeptSheets {
public:
    virtual ~KeptSheets() = default;
    // The sheets as they were kept, when their workbook is still the open one.
    virtual void putBack() = 0;
};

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
    // Every sheet of the open workbook kept; null when none is open.
    virtual std::unique_ptr<KeptSheets> keepSheets() = 0;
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
// Every sheet of the open roster workbook kept (LoaderSheet::keepSheets);
// null while no workbook is installed or open.
std::unique_ptr<KeptSheets> KeepSheetsForLoad();

}  // namespace ros
