#include "model/workbook/model_load.h"

#include "common/notices.h"
#include "common/state.h"
#include "model/creation_conditions.h"
#include "model/day_counting.h"
#include "model/model_state.h"
#include "model/prime_loader.h"
#include "model/workbook/prev_period.h"
#include "model/workbook/roster_transfer.h"
#include "model/workbook/workbook_bridge.h"
#include "model/workbook/workbook_handles.h"
#include "model/workbook/workbook_refresh.h"
#include "common/main_window_services.h"
#include "platform/db/db_error.h"
#include "platform/os/error.h"
#include "platform/sheet/workbook.h"

#include <optional>
#include <utility>

namespace ros {

namespace {

// Loads of the month that live now: only the outermost keeps the month.
int g_loads = 0;

// The last load put back, until a box has told it, with the first fault of
// the file it met (none: what ended it is the command's error).
struct FailedLoad {
    std::optional<RosError> fault;
};
std::optional<FailedLoad> g_untold;

const QString kCountUpItem = QStringLiteral("mnuDebugRndChange");
const QString kRosterNotStored = QStringLiteral("シートのシフト表はデータベースに保存されていません。");

// The roster of days 1..Day_Cnt from the sheet, tallies added.
void readWholeRoster()
{
    int from = 1, to = gModel.Day_Cnt;
    ReadTimeTable(from, to);
}

void runBasicInfoMacro() { XlApplication().run(gPaths.ExcelName + QStringLiteral("!MyMainから起動.基本情報設定")); }

// The steps of one sequence (model_load.h), into the global model.
void loadSequence(LoadWhat what);

}  // namespace

struct MonthLoad::Before {
    RosterModel model = gModel;
    bool initialValues = gFlags.Sw_初期値使用;
    bool background = gFlags.Sw_バックグラウンド;
    qint32 series = gRun.乱数系列;
    bool countUp = mainWindow().IsMenuChecked(kCountUpItem);
    qint32 noticePlace = gApp.進行状況表示;
    bool unsaved = gApp.ShiftUnsaved;
    xl::Workbook* book = nullptr;
    xl::Workbook::Contents sheets;

    void putBack()
    {
        gModel = std::move(model);
        gFlags.Sw_初期値使用 = initialValues;
        gFlags.Sw_バックグラウンド = background;
        gRun.乱数系列 = series;
        gApp.進行状況表示 = noticePlace;
        gApp.ShiftUnsaved = unsaved;
        // The workbook the load began on, when it is still the open one.
        if (book && book == xlBook) book->setContents(std::move(sheets));
        mainWindow().SetMenuChecked(kCountUpItem, countUp);
    }
};

MonthLoad::MonthLoad(Workbook workbook) : faultsBefore_(db::fileFaultCount()), heldBefore_(HeldFileFaultCount())
{
    if (g_loads++ > 0) return;
    g_untold.reset();
    before_ = std::make_unique<Before>();
    if (workbook == Workbook::Kept && xlBook) {
        before_->book = xlBook;
        before_->sheets = xlBook->contents();
    }
}

MonthLoad::~MonthLoad()
{
    --g_loads;
    if (done_ || !before_) return;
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
        // A window that cannot take its mark back: the model is back.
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
    raiseFault();
    done_ = true;
}

QString FailedLoadBoxText(const QString& command, const RosError& e)
{
    if (!g_untold) return QString();
    const RosError fault = g_untold->fault.value_or(e);
    if (FileFaultOf(fault) == db::FileFault::None) return QString();
    g_untold.reset();
    const QString during = command.isEmpty() ? QStringLiteral("処理中に") : command + QStringLiteral("中に");
    return FileFaultBoxText(during, fault, RosterAsBeforeText(QStringLiteral("実行前")));
}

QString RosterAsBeforeText(const QString& before)
{
    QString text = QStringLiteral("シフト表は") + before + QStringLiteral("のままです。");
    if (gApp.ShiftUnsaved) text += QStringLiteral("\r\n") + kRosterNotStored;
    return text;
}

void ForgetFailedLoad() { g_untold.reset(); }

void LoadModel(LoadWhat what)
{
    MonthLoad load;
    loadSequence(what);
    load.done();
}

namespace {

void loadSequence(LoadWhat what)
{
    switch (what) {
    case LoadWhat::WorkArrays:
        作業配列初期化();
        return;
    case LoadWhat::DefaultDatabase:
        作業配列初期化();
        ReadPrimeData();
        if (xlSheet) 強制情報更新(false);
        return;
    case LoadWhat::OpenedDatabase:
        作業配列初期化();
        // 作成条件読込 begins with ReadPrimeData itself.
        作成条件読込(true);
        強制情報更新(false);
        DspSplashMsg(QString());
        過去結果読込(false);
        return;
    case LoadWhat::CurrentStatus: {
        作業配列初期化();
        ReadPrimeData();
        作成条件読込(true);
        前期データ読込();
        過去結果読込(false);
        readWholeRoster();
        前期末日設定();
        RecountStatistics();
        return;
    }
    case LoadWhat::Conditions: {
        作業配列初期化();
        連続条件読込();
        過去結果読込(false);
        作成条件読込(true);
        int from = -1, to = -1;  // the sheet's whole block
        ReadTimeTable(from, to);
        return;
    }
    case LoadWhat::Creation:
        作業配列初期化();
        ReadPrimeData();
        runBasicInfoMacro();
        過去結果読込(false);
        return;
    case LoadWhat::Repair:
        作業配列初期化();
        ReadPrimeData();
        作成条件読込(true);
        過去結果読込(false);
        readWholeRoster();
        return;
    case LoadWhat::Adjustment:
        作業配列初期化();
        ReadPrimeData();
        作成条件読込(true);
        readWholeRoster();
        return;
    case LoadWhat::SingleDay:
        作業配列初期化();
        作成条件読込(true);
        readWholeRoster();
        return;
    case LoadWhat::StoredPeriod:
        作業配列初期化();
        ReadPrimeData();
        作成条件読込(false);
        RunWorkbookMacroChecked(QStringLiteral("基本情報設定"), true);
        return;
    }
}

}  // namespace

void CollectCurrentStatus(bool silent)
{
    if (!silent) DspSplashMsg(QStringLiteral("現在の状況を収集中・・・"));
    LoadModel(LoadWhat::CurrentStatus);
    if (!silent) DspSplashMsg(QString());
}

void ReloadConditions() { LoadModel(LoadWhat::Conditions); }

void RunWorkbookMacroChecked(const QString& macro, bool arg)
{
    QString name = QStringLiteral("!MyMainから起動.") + macro;
    const QString failure = RunMacroArgs(name, {Value(arg)}).toText();
    if (failure.isEmpty()) return;
    // "number description" as the macro's error was.
    bool numbered = false;
    const long number = failure.section(u' ', 0, 0).toLong(&numbered);
    if (numbered) throw RosError(number, failure.section(u' ', 1));
    throw RosError(err::ApplicationDefined, failure);
}

}  // namespace ros
