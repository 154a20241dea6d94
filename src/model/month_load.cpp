#include "model/month_load.h"

#include "common/main_window_services.h"
#include "common/roster_replace.h"
#include "common/state.h"
#include "model/model_state.h"
#include "model/sheet_hooks.h"
#include "platform/db/db_error.h"

#include <optional>
#include <utility>

namespace ros {

namespace {

const QString kCountUpItem = QStringLiteral("mnuDebugRndChange");

// Loads of the month that live now: only the outermost keeps the month.
int g_loads = 0;
// The month in memory is part-read (MonthPartRead).
bool g_partRead = false;
// A nested load ended by an exception since the outermost began.
bool g_nestedFailed = false;

// The last load put back, until a box has told it, with the first fault of
// the file it met (none: what ended it is the command's error).
struct FailedLoad {
    std::optional<RosError> fault;
};
std::optional<FailedLoad> g_untold;

}  // namespace

// The month in memory as it stands: the model and what the settings' load
// sets beside it, the unsaved mark and the part-read mark.
struct MonthState {
    RosterModel model = gModel;
    bool initialValues = gFlags.Sw_初期値使用;
    bool background = gFlags.Sw_バックグラウンド;
    qint32 series = gRun.乱数系列;
    bool countUp = mainWindow().IsMenuChecked(kCountUpItem);
    qint32 noticePlace = gApp.進行状況表示;
    bool unsaved = gApp.ShiftUnsaved;
    bool partRead = g_partRead;
};

namespace {
// The month as the sheet shows it, while a MonthAsShown lives.
const MonthState* g_asShown = nullptr;
}  // namespace

MonthAsShown::MonthAsShown() : shown_(std::make_unique<MonthState>()), previous_(g_asShown) { g_asShown = shown_.get(); }

MonthAsShown::~MonthAsShown() { g_asShown = previous_; }

struct MonthLoad::Before : MonthState {
    Before() = default;
    // The month as the sheet showed it; the unsaved mark follows the sheet,
    // which the load keeps itself, and is taken now.
    explicit Before(const MonthState& month) : MonthState(month) { unsaved = gApp.ShiftUnsaved; }
    std::unique_ptr<KeptSheets> sheets;
    bool sheetsTaken = false;

    // Every sheet as it stands now, once: the first load that rewrites the
    // sheet takes them before it writes.
    void keepSheets()
    {
        if (std::exchange(sheetsTaken, true)) return;
        sheets = KeepSheetsForLoad();
    }

    void putBack()
    {
        gModel = std::move(model);
        gFlags.Sw_初期値使用 = initialValues;
        gFlags.Sw_バックグラウンド = background;
        gRun.乱数系列 = series;
        gApp.進行状況表示 = noticePlace;
        gApp.ShiftUnsaved = unsaved;
        if (sheets) sheets->putBack();
        mainWindow().SetMenuChecked(kCountUpItem, countUp);
        // Only a put-back made whole takes the mark back.
        g_partRead = partRead;
    }
};

MonthLoad::Before* MonthLoad::outermost_ = nullptr;

MonthLoad::MonthLoad(Workbook workbook) : faultsBefore_(db::fileFaultCount()), heldBefore_(HeldFileFaultCount())
{
    if (g_loads++ == 0) {
        g_untold.reset();
        g_nestedFailed = false;
        before_ = g_asShown ? std::make_unique<Before>(*g_asShown) : std::make_unique<Before>();
        outermost_ = before_.get();
        g_partRead = true;
    }
    if (workbook == Workbook::Kept) {
        if (outermost_) outermost_->keepSheets();
        // A load that rewrites the sheet brings its month's roster.
        RosterReplaced();
    }
}

MonthLoad::~MonthLoad()
{
    --g_loads;
    if (done_) return;
    if (!before_) {
        g_nestedFailed = true;
        return;
    }
    outermost_ = nullptr;
    // The first fault of the file that the load met tells why it ended
    // (the exception under way may be what the fault led to).
    g_untold.emplace();
    if (metFault()) {
        const RosError* held = HeldFileFault();
        g_untold->fault = held ? *held : db::lastFileFault();
    }
    try {
        before_->putBack();
    } catch (...) {
        // A sheet or a window that cannot take its state back: the model
        // is back, the month stays marked part-read.
    }
}

bool MonthLoad::metFault() const
{
    return db::fileFaultCount() != faultsBefore_ || HeldFileFaultCount() != heldBefore_;
}

void MonthLoad::raiseFault() const
{
    if (!metFault()) return;
    if (const RosError* held = HeldFileFault()) throw *held;
    throw db::lastFileFault();
}

void MonthLoad::done()
{
    ready();
    keep();
}

void MonthLoad::ready() const
{
    raiseFault();
    if (before_ && g_nestedFailed)
        throw RosError(err::ApplicationDefined, QStringLiteral("月のデータの読み込みが途中で終わりました。"));
}

void MonthLoad::keep() noexcept
{
    done_ = true;
    if (!before_) return;
    outermost_ = nullptr;
    g_partRead = false;
}

bool MonthPartRead() { return g_partRead; }

bool FailedLoadUntold() { return g_untold.has_value(); }

const RosError* FailedLoadFault() { return g_untold && g_untold->fault ? &*g_untold->fault : nullptr; }

void ForgetFailedLoad() { g_untold.reset(); }

}  // namespace ros
