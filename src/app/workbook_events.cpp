// The workbook's events: binding, the option mirror on recalculation and
// the dispatch of sheet changes. The previous-period edits themselves are
// in prev_period_edits.cpp.
#include "app/workbook_events.h"

#include "app/commands.h"

#include "common/main_busy.h"
#include "common/state.h"
#include "model/workbook/model_load.h"
#include "model/workbook/roster_transfer.h"
#include "platform/os/value_utils.h"
#include "model/workbook/workbook_bridge.h"
#include "model/workbook/workbook_handles.h"
#include "platform/db/db_error.h"
#include "platform/os/error.h"
#include "platform/ui/guarded_slot.h"
#include "platform/ui/ui.h"
#include "common/logs.h"
#include "store/recordset_access.h"
#include "store/settings.h"

#include <QTimer>

#include <optional>
#include <utility>

namespace ros {

namespace {

struct Binding {
    xl::Application* app = nullptr;
    int changeId = 0;
    int calculateId = 0;
};

Binding gBinding;
bool gPrevEditWarned = false;

// The planner's write on the sheet raises the recalculation's event (the
// option mirror) and then the change's (the step the write starts, such
// as 前期勤務更新): a fault of the database's file that the mirror meets
// is kept until the change's event has run, and told only when the step
// that event ran met no fault of the file itself (a step tells what it
// meets). One write on a failing disk is one box, of the step the planner
// asked for. A recalculation that no change follows (the program's own)
// tells it once the events are handled.
std::optional<RosError> gMirrorFault;
int gChangeDepth = 0;
int gToldFaults = 0;  // faults of the database's file told by the handlers' boxes

// The box of a fault that ended a handler: a fault of the database's file
// as a command's guard tells it, any other error with its number.
QString handlerFaultText(const RosError& e, const QString& step)
{
    const QString held = HeldRunName();
    const QString text = CommandFaultBoxText(held.isEmpty() ? step : held, e);
    if (FileFaultOf(e) != db::FileFault::None) ++gToldFaults;
    return text.isEmpty() ? e.text() : text;
}

// How many faults of the database's file were met or told so far: what
// the step a change's event ran met shows as a change of it.
int faultsMet() { return db::fileFaultCount() + HeldFileFaultCount() + gToldFaults; }

void tellMirrorFault()
{
    if (!gMirrorFault || gChangeDepth > 0) return;
    const RosError e = *std::exchange(gMirrorFault, std::nullopt);
    const QString text = handlerFaultText(e, QStringLiteral("シートの表示設定の保存"));
    LogOut(QStringLiteral("xls_SheetCalculate: ") + text);
    MsgBox(text, btn::OkOnly | btn::Critical, TiTle());
}

bool isRosterSheet(const xl::Worksheet& s) { return s.name() == RosterSheetName(); }

bool meets(xl::Worksheet& s, const xl::Range& target, const QString& name)
{
    const std::optional<xl::Range> r = s.tryRange(name);
    return r && intersect(*r, target).has_value();
}

// One option cell into one settings column; an option cell the workbook
// lacks is left alone.
void mirror(const std::optional<xl::Range>& cell, const char* table, const char* column)
{
    if (!cell) return;
    PutDt(QString::fromUtf8(table), QString::fromUtf8(column), Value(IsTrueText(cell->value())));
}

void sheetCalculate(xl::Worksheet& sheet)
{
    if (!gApp.ProcStatus.isEmpty() || !isRosterSheet(sheet)) return;
    mirror(sheet.tryRange(QStringLiteral("旧暦表示")), "T_設定値", "旧暦表示");
    xl::Workbook* book = sheet.application().activeWorkbook();
    if (!book) return;
    mirror(book->findName(QStringLiteral("FixShift")), "T_基本設定", "Excel_FreezePanesShift");
    mirror(book->findName(QStringLiteral("行列ハイライト")), "T_基本設定", "Excel_Highlight");
    mirror(book->findName(QStringLiteral("シート見出し")), "T_基本設定", "Excel_WorkbookTabs");
}

// Text that names no kind, typed or pasted into the roster: the sheet keeps
// it as typed (a spreadsheet's cell), and the planner is told at once which
// cells the roster cannot keep, as the save will refuse them.
void tellCellsOfNoKind(const xl::Range& target)
{
    const std::vector<RosterCellOfNoKind> cells = RosterCellsOfNoKind(target);
    if (cells.empty()) return;
    MsgBox(QStringLiteral("次のセルは勤務種別の略称ではありません。\r\n\r\n") + RosterCellsText(cells) +
               QStringLiteral("\r\n\r\nシートには入力のまま残りますが、このままではシフト表を保存できません。"
                              "勤務種別の略称に直すか、消して下さい。"),
           btn::OkOnly | btn::Exclamation, TiTle());
}

// An edit that touches the block is a block edit, whatever else it spans;
// the trigger cells count only when the block is not touched.
void sheetChange(xl::Worksheet& sheet, const xl::Range& target)
{
    if (!isRosterSheet(sheet)) return;
    // A roster cell typed, pasted or cleared by the planner: the roster on
    // the sheet is no longer the stored one, and the exit asks for it.
    if (meets(sheet, target, QStringLiteral("Time_Table"))) {
        gApp.ShiftUnsaved = true;
        tellCellsOfNoKind(target);
    }
    if (meets(sheet, target, QStringLiteral("先月_結果"))) {
        WarnPrevPeriodEdit(target);
        return;
    }
    // The sheet's ★前期勤務更新 and 入力を戻す are the planner's starts, as the
    // main window's are: 前期勤務更新 is that window's command (its hold and
    // its refusal inside another command), and 入力を戻す starts nothing
    // inside a command either.
    if (meets(sheet, target, QStringLiteral("前期勤務変更"))) {
        if (target.text() == QLatin1String("1")) {
            const int column = sheet.scrollColumn();
            const QString update = QStringLiteral("mnu前期データ更新");
            if (IsCommandWired(update))
                RunCommand(update);
            else if (PlannerMayStart())
                mnu前期データ更新_Click();
            sheet.setScroll(sheet.scrollRow(), column);
        }
        gPrevEditWarned = false;
        return;
    }
    if (meets(sheet, target, QStringLiteral("前期勤務復元"))) {
        if (PlannerMayStart()) mnu前期データ復元_Click();
        gPrevEditWarned = false;
    }
}

}  // namespace

void RunEventHandler(const char* where, const std::function<void()>& fn, const QString& step)
{
    QString text;
    try {
        fn();
        return;
    } catch (const RosError& e) {
        // An event raised inside a command's load of the month (its sheet
        // recalculated on the way): a fault of the database's file that the
        // load holds is told once, by the command, when the load ends.
        if (FileFaultOf(e) != db::FileFault::None && HeldFileFault()) {
            LogOut(QString::fromUtf8(where) + QStringLiteral(": ") + e.text());
            return;
        }
        // A fault of the database's file is told as a command's guard tells
        // it: the file, read or write, why, and what became of the roster.
        text = handlerFaultText(e, step);
    } catch (const std::exception& e) {
        text = QString::number(err::ApplicationDefined) + QLatin1Char(' ') + QString::fromUtf8(e.what());
    }
    LogOut(QString::fromUtf8(where) + QStringLiteral(": ") + text);
    MsgBox(text, btn::OkOnly | btn::Critical, TiTle());
}

void BindWorkbookEvents()
{
    UnbindWorkbookEvents();
    xl::Workbook* book = GetWorkbook(gPaths.ExcelName);
    if (!book) throw RosError(err::SubscriptOutOfRange, QStringLiteral("インデックスが有効範囲にありません。"));
    xl::Application& app = book->application();
    gBinding.app = &app;
    gBinding.changeId = app.onSheetChange([](xl::Worksheet& s, const xl::Range& r) { xls_SheetChange(s, r); });
    gBinding.calculateId = app.onSheetCalculate([](xl::Worksheet& s) { xls_SheetCalculate(s); });
    gPrevEditWarned = false;
    gMirrorFault.reset();
}

void UnbindWorkbookEvents()
{
    // The application may be gone already (ReleaseXlApps): disconnect only
    // from one that is still attached.
    if (gBinding.app && EnumExcelApps().contains(gBinding.app)) {
        gBinding.app->disconnect(gBinding.changeId);
        gBinding.app->disconnect(gBinding.calculateId);
    }
    gBinding = Binding();
}

void xls_SheetCalculate(xl::Worksheet& sheet)
{
    RunEventHandler("xls_SheetCalculate", [&] {
        try {
            sheetCalculate(sheet);
        } catch (const RosError& e) {
            // A load's hold tells it with the load; any other error now.
            if (FileFaultOf(e) == db::FileFault::None || HeldFileFault()) throw;
            LogOut(QStringLiteral("xls_SheetCalculate: ") + e.text());
            if (gMirrorFault) return;  // the first is the one told
            gMirrorFault = e;
            QTimer::singleShot(0, guardedSlot(QStringLiteral("xls_SheetCalculate.tellMirrorFault"), [] { tellMirrorFault(); }));
        }
    });
}

void xls_SheetChange(xl::Worksheet& sheet, const xl::Range& target)
{
    const int faults = faultsMet();
    ++gChangeDepth;
    RunEventHandler("xls_SheetChange", [&] { sheetChange(sheet, target); });
    --gChangeDepth;
    // The step the write started met the failing disk and told it.
    if (faultsMet() != faults) gMirrorFault.reset();
    tellMirrorFault();
}

bool PrevEditWarned() { return gPrevEditWarned; }
void SetPrevEditWarned(bool warned) { gPrevEditWarned = warned; }

}  // namespace ros
