// A load of the month, whole or not at all. Every function that reads the
// month from the database into the model, or rewrites the roster sheet from
// it, holds one for as long as it reads: the settings and master tables
// (ReadPrimeData, 勤務種別読込, the condition loaders), the previous period
// and past results, the roster read back from the sheet, the member list
// and the refreshes of the workbook. A command, window or refresh that reads
// more than one of them holds one around all of it. The outermost that
// lives keeps the month as it stood; a load that ends without done() puts
// it back, whoever began it, so that nothing half-read is left for a save
// to store.
#pragma once

#include "platform/os/error.h"
#include "store/recordset_access.h"

#include <memory>
#include <type_traits>
#include <utility>

namespace ros {

// The outermost load keeps the model, what the settings' load sets beside it
// (the previous period's display switch, the background switch, the random
// series and the mark of its count-up, the notice placement) and the unsaved
// mark; every sheet of the roster workbook too once a load that rewrites the
// sheet (Workbook::Kept) begins inside it, taken before that load writes
// anything. A nested load keeps nothing of its own and leaves the put-back
// to the outermost, which its exception reaches; a nested load that ended
// by an exception a caller went past fails the outermost's done().
//
// While one lives, a fault of the database's file shows no box of its own
// (FileFaultHold); done() raises the fault when one was met since the load
// began, also one the load went past, and the load is then put back. The
// command tells it in one box (FailedLoadBoxText, model/workbook).
class MonthLoad {
public:
    enum class Workbook { Left, Kept };
    explicit MonthLoad(Workbook workbook = Workbook::Left);
    ~MonthLoad();
    MonthLoad(const MonthLoad&) = delete;
    MonthLoad& operator=(const MonthLoad&) = delete;

    // Raises the first fault of the file met since the load began, when
    // there is one (a step that reports failure without raising).
    void raiseFault() const;
    // The load has read everything: raises the fault of the file met on
    // the way (or, outermost, the failure of a nested load a caller went
    // past), else keeps what was read. ready() then keep().
    void done();
    // A load that ends by making what it wrote last (a commit): ready()
    // raises what done() would and keeps nothing yet, the commit follows,
    // and keep() then keeps what was read whatever it meets, so that the
    // model and the sheet never go back to a month the file no longer
    // holds.
    void ready() const;
    void keep() noexcept;

private:
    struct Before;
    // The outermost load's month as it stood, while one lives.
    static Before* outermost_;
    bool metFault() const;
    FileFaultHold faults_;
    int faultsBefore_, heldBefore_;
    std::unique_ptr<Before> before_;
    bool done_ = false;
};

struct MonthState;

// While one lives, a failed outermost load puts back the month as it stood
// when this began, not the month the load found. A window that may read
// parts of the month into the model itself before the refresh that brings
// the sheet along (a settings editor's save, then its frame's after-step)
// keeps the month so: a refresh that fails leaves the model as the sheet
// shows it, and the changes for the next refresh to apply.
class MonthAsShown {
public:
    MonthAsShown();
    ~MonthAsShown();
    MonthAsShown(const MonthAsShown&) = delete;
    MonthAsShown& operator=(const MonthAsShown&) = delete;

private:
    std::unique_ptr<MonthState> shown_;
    const MonthState* previous_;
};

// read() run as one load of the month, done() once it returns: its result.
template <class Read>
decltype(auto) AsMonthLoad(MonthLoad::Workbook workbook, Read&& read)
{
    MonthLoad load(workbook);
    if constexpr (std::is_void_v<std::invoke_result_t<Read&&>>) {
        std::forward<Read>(read)();
        load.done();
    } else {
        auto result = std::forward<Read>(read)();
        load.done();
        return result;
    }
}

// The month in memory is part-read: a load of it is under way, or one that
// failed could not be put back whole. A save never stores such a month. A
// whole load and a put-back clear it.
bool MonthPartRead();

// The last load that was put back and not yet told: whether there is one,
// and the first fault of the file it met (null: what ended it is the
// command's own error).
bool FailedLoadUntold();
const RosError* FailedLoadFault();
// The last failed load counts as told (its caller told it its own way, or
// a new command begins).
void ForgetFailedLoad();

}  // namespace ros
