#include "model/workbook/workbook_refresh.h"

#include "common/change_keys.h"
#include "common/grid_utils.h"
#include "common/main_window_services.h"
#include "common/state.h"
#include "model/workbook/workbook_display.h"
#include "model/workbook/cal_events.h"
#include "common/colour_codes.h"
#include "model/creation_conditions.h"
#include "model/groups.h"
#include "model/lookups.h"
#include "model/model_state.h"
#include "model/month_load.h"
#include "model/workbook/prev_period.h"
#include "model/prime_loader.h"
#include "model/workbook/roster_colouring.h"
#include "model/workbook/roster_keeping.h"
#include "model/workbook/roster_transfer.h"
#include "model/roster_utils.h"
#include "model/workbook/sheet_appearance.h"
#include "model/shift_kinds.h"
#include "model/stored_rosters.h"
#include "model/workbook/workbook_bridge.h"
#include "model/workbook/workbook_handles.h"
#include "store/db_release.h"
#include "store/holiday_list.h"
#include "common/logs.h"
#include "store/settings.h"

#include <QStringList>

#include <algorithm>
#include <exception>

namespace ros {

namespace {

// The roster state saved before the day-count repair passes.
struct SavedShifts {
    Array2<qint32> timeTable;
    Array2<float> sum;
    std::vector<float> daySum;
    std::vector<float> hours;
};
SavedShifts gSaved;

bool keyMarked(const char* key) { return !ChangeFlagsGet({QString::fromUtf8(key)}).isEmpty(); }

// What a put-back leaves to the unsaved mark: a sheet that shows another
// month shows the database's (nothing of the month before is left on it to
// store). Nothing a refresh writes makes the roster unsaved: the sheet
// shows what is stored until the planner types or a run changes it (a
// cell emptied because its kind is gone is told, and stored as rest only
// when the planner stores the month).
void markAfterPutBack(const KeptRoster::Result& r)
{
    if (r.otherMonth) gApp.ShiftUnsaved = false;
}

// The first day from which シフト表初期化 writes the reservations: the
// creation's first day within the period.
int reservedFirstDay()
{
    const RosterModel& m = gModel;
    int k = m.作成開始日 - m.基準開始日 + 1;
    if (k < 1) k += m.Day_Cnt;
    return k;
}

void trace(bool on, const QString& line)
{
    if (on) LogBoot(line);
}

void writeCounters()
{
    NamedRange(QStringLiteral("Member_Cnt")).setValue(Value(gModel.Mem_Cnt));
}

// Screen updating and automatic calculation on again (events stay off)
// when a routine that switched them off ends by an error; on success the
// routine's own last steps switch them on.
class DisplayOnAfterError {
public:
    DisplayOnAfterError() = default;
    ~DisplayOnAfterError()
    {
        if (std::uncaught_exceptions() > uncaught_) Cal(true, true, false);
    }
    DisplayOnAfterError(const DisplayOnAfterError&) = delete;
    DisplayOnAfterError& operator=(const DisplayOnAfterError&) = delete;

private:
    int uncaught_ = std::uncaught_exceptions();
};

void setMonthlyDaysCaption() { mainWindow().SetMenuCaption(QStringLiteral("mnu月間休数"), MonthlyDaysCaption()); }

}  // namespace

QString MonthlyDaysCaption()
{
    return gSettings.予定休み日数区分 == 1 ? QStringLiteral("月間勤務日数") : QStringLiteral("月間休み日数");
}

void 強制情報更新(bool initial)
{
    MonthLoad load(MonthLoad::Workbook::Kept);
    SpeedModeScope speed;
    trace(initial, QStringLiteral("強制情報更新:Start ----------"));
    // The roster as the sheet shows it, before anything is reloaded: put
    // back below by member ID and date, whatever changed the member list,
    // the period or the kinds.
    const KeptRoster shown = KeptRoster::take();
    // A month the sheet shows is shown as stored: no reservation goes over
    // a stored cell.
    StoredCellsFirst storedFirst(shown.showsMonth());
    Cal(false, false, false);
    trace(initial, QStringLiteral("強制情報更新: Cal False, False, False"));
    ReadPrimeData();
    LogOut(QStringLiteral("Call ReadPrimeData"));
    writeCounters();
    trace(initial, QStringLiteral("強制情報更新: xlSheet.Range('Member_Cnt') = Mem_Cnt"));
    NamedRange(QStringLiteral("status")).setValue(GetDt(QStringLiteral("T_PrimeData"), QStringLiteral("概要"), true));
    trace(initial, QStringLiteral("強制情報更新: xlSheet.Range('status') = GetDt('T_PrimeData', '概要')"));
    NamedRange(QStringLiteral("TimeSum")).setValue(Value(gSettings.Sw_時間集計));
    trace(initial, QStringLiteral("強制情報更新: xlSheet.Range('TimeSum') = Sw_時間集計"));
    休日リスト作成(gModel.Holiday_List, gModel.作成年, gModel.作成月);
    trace(initial, QStringLiteral("強制情報更新: Call frm動作設定.休日リスト作成"));
    CloseDb();
    trace(initial, QStringLiteral("強制情報更新: Call CloseDb"));
    TimeStamp(QStringLiteral("　MyMainから起動.基本情報設定 Start"));
    XlApplication().setScreenUpdating(false);
    XlApplication().run(gPaths.ExcelName + QStringLiteral("!MyMainから起動.基本情報設定"));
    TimeStamp(QStringLiteral("　MyMainから起動.基本情報設定 End"));
    trace(initial, QStringLiteral("強制情報更新: xlApp.Run ExcelName & '!MyMainから起動.基本情報設定'"));
    名簿更新();
    trace(initial, QStringLiteral("強制情報更新: Call 名簿更新"));
    // Each cell on its member's row and its date's column, with its kind's
    // abbreviation of now; read back with the whole period below.
    KeptRoster::Result kept = shown.putBack();
    if (kept.storedFrom.isValid()) storedFirst.knowStored(kept.storedFrom, kept.storedTo, kept.stored);
    // Texts that name no kind, as the put-back left them: シフト表初期化
    // empties the block before the abbreviations are written, and they are
    // written back with them.
    const NoKindTexts texts = NoKindTexts::take();
    Cal(false, false, false);
    作成条件読込(false);
    trace(initial, QStringLiteral("強制情報更新: Call 作成条件読込"));
    Cal(false, false, false);
    過去結果読込(false);
    trace(initial, QStringLiteral("強制情報更新: Call 過去結果読込"));
    {
        int from = 1, to = gModel.Day_Cnt;
        ReadTimeTable(from, to, false, true);
    }
    trace(initial, QStringLiteral("強制情報更新: Call ReadTimeTable"));
    Cal(false, false, false);
    シフト表初期化();
    // A reserved kind that the kinds table no longer has: its cells emptied
    // and told as a deleted kind's are.
    if (gModel.Mem_Rows > 0) shown.emptyReservedOfGoneKinds(kept, reservedFirstDay());
    trace(initial, QStringLiteral("強制情報更新: Call シフト表初期化"));
    TimeStamp(QStringLiteral("　過去結果読込Call Start"));
    過去結果読込(true);
    trace(initial, QStringLiteral("強制情報更新: Call 過去結果読込"));
    TimeStamp(QStringLiteral("　過去結果読込Call End"));
    TimeStamp(QStringLiteral("　勤務色設定 Start"));
    Cal(false, false, false);
    勤務略称設定(texts);
    trace(initial, QStringLiteral("強制情報更新: Call 勤務色設定"));
    勤務色設定();
    TimeStamp(QStringLiteral("　勤務色設定 End"));
    TimeStamp(QStringLiteral("　予約勤務強調表示 Start"));
    予約勤務強調表示();
    trace(initial, QStringLiteral("強制情報更新: Call 予約勤務強調表示"));
    TimeStamp(QStringLiteral("　予約勤務強調表示 End"));
    Cal(false, false, false);
    稼働可能人数();
    LogOut(QStringLiteral("   : Call 稼働可能人数"));
    Cal(false, false, false);
    ExcelApearance();
    LogOut(QStringLiteral("   : ExcelApearance"));
    mainWindow().SetCustomMenu();
    LogOut(QStringLiteral("   : Call SetCustomMenu"));
    CloseDb();
    LogOut(QStringLiteral("   : Call CloseDb"));
    markAfterPutBack(kept);
    setMonthlyDaysCaption();
    trace(initial, QStringLiteral("強制情報更新:End ----------"));
    LogOut(QStringLiteral("強制情報更新: End"));
    load.done();
    TellDeletedKindCells(kept);
    TellHeldReservations();
}

void 強制情報更新_後処理()
{
    MonthLoad load(MonthLoad::Workbook::Kept);
    LogOut(QStringLiteral("強制情報更新_後処理: Start"));
    // The roster as the sheet shows it, read by the kinds the sheet shows
    // (the macro below writes the new ones onto it).
    const KeptRoster shown = KeptRoster::take();
    StoredCellsFirst storedFirst(shown.showsMonth());
    // A member list the database changed (the caller read the members) is
    // written onto the sheet below, each row's cells moving with it.
    const bool list = !SheetListsLoadedMembers();
    DisplayOnAfterError display;
    XlApplication().setScreenUpdating(false);
    writeCounters();
    LogOut(QStringLiteral("   : xlSheet.Range('Member_Cnt') = Mem_Cnt"));
    NamedRange(QStringLiteral("status")).setValue(GetDt(QStringLiteral("T_PrimeData"), QStringLiteral("概要"), true));
    LogOut(QStringLiteral("   : xlSheet.Range('status') = GetDt('T_PrimeData', '概要')"));
    NamedRange(QStringLiteral("TimeSum")).setValue(Value(gSettings.Sw_時間集計));
    休日リスト作成(gModel.Holiday_List, gModel.作成年, gModel.作成月);
    CloseDb();
    LogOut(QStringLiteral("   : Call CloseDb"));
    TimeStamp(QStringLiteral("　MyMainから起動.基本情報設定 Start"));
    XlApplication().setScreenUpdating(false);
    QString macro = QStringLiteral("!MyMainから起動.基本情報設定");
    const Value r = RunMacroArgs(macro, {Value(false)});
    if (!r.toText().isEmpty()) {
        macro = QStringLiteral("!MyMainから起動.基本情報設定");
        RunMacroArgs(macro, {});
    }
    LogOut(QStringLiteral("   : xlApp.Run ExcelName & '!MyMainから起動.基本情報設定'"));
    TimeStamp(QStringLiteral("　MyMainから起動.基本情報設定 End"));
    const bool kinds = keyMarked("勤務種別");
    // The previous period's block is one row per member too, and the past
    // totals have a column per kind in the kinds' order.
    const bool past = keyMarked("過去データ") || list || kinds;
    const bool colours = past || kinds || keyMarked("文字色") || keyMarked("休み色");
    if (kinds) 勤務種別読込();
    // Each cell back on its member and date with its kind's abbreviation of
    // now.
    if (list) 名簿更新();
    KeptRoster::Result kept = shown.putBack();
    if (kept.storedFrom.isValid()) storedFirst.knowStored(kept.storedFrom, kept.storedTo, kept.stored);
    {
        TimeStamp(QStringLiteral("　ReadTimeTable"));
        int from = 1, to = gModel.Day_Cnt;
        ReadTimeTable(from, to, false, false);
        LogOut(QStringLiteral("   : Call ReadTimeTable(1, Day_Cnt)"));
    }
    if (past) {
        TimeStamp(QStringLiteral("　過去結果読込Call Start"));
        過去結果読込(true);
        TimeStamp(QStringLiteral("　過去結果読込Call End"));
    }
    if (colours) {
        TimeStamp(QStringLiteral("　勤務略称設定"));
        勤務略称設定();
        LogOut(QStringLiteral("   :Call 勤務略称設定"));
        TimeStamp(QStringLiteral("　勤務色設定"));
        勤務色設定();
        LogOut(QStringLiteral("   :Call 勤務色設定"));
    }
    TimeStamp(QStringLiteral("　稼働可能人数"));
    稼働可能人数();
    LogOut(QStringLiteral("   : Call 稼働可能人数"));
    // The reservations it placed go onto the sheet as well (not over a
    // stored cell), as the full refresh writes them; the cells' colours
    // follow the cells that moved or changed text.
    const bool reserved = WriteReservedToSheet(gModel.StartIdx);
    if (gModel.Mem_Rows > 0) shown.emptyReservedOfGoneKinds(kept, gModel.StartIdx);
    if (reserved || (!colours && kept.changed)) 勤務色設定();
    // The reservation frames follow the rows that moved, the reservations
    // written and those held off stored cells (and one no longer held).
    if (list || reserved || HeldReservationsFramed() || !HeldReservations().empty()) 予約勤務強調表示();
    TimeStamp(QStringLiteral("　ExcelApearance"));
    ExcelApearance();
    LogOut(QStringLiteral("   : ExcelApearance"));
    TimeStamp(QStringLiteral("　SetCustomMenu"));
    mainWindow().SetCustomMenu();
    LogOut(QStringLiteral("   : Call SetCustomMenu"));
    mainWindow().SetTransparency(gSettings.透明度);
    LogOut(QStringLiteral("   : Call FormTr(MeForm.hWnd, 透明度)"));
    mainWindow().InitMenu(0);
    LogOut(QStringLiteral("   : Call InitMenu"));
    Cal(true, true, false);
    LogOut(QStringLiteral("   : Cal True, True, False"));
    CloseDb();
    LogOut(QStringLiteral("   : Call CloseDb"));
    markAfterPutBack(kept);
    setMonthlyDaysCaption();
    LogOut(QStringLiteral("強制情報更新_後処理: End"));
    load.done();
    TellDeletedKindCells(kept);
    TellHeldReservations();
}

void シフト表初期化()
{
    MonthLoad load(MonthLoad::Workbook::Kept);
    SpeedModeScope speed;
    xl::Worksheet& sheet = RosterSheet();
    sheet.workbook().activate(sheet);
    XlApplication().run(gPaths.ExcelName + QStringLiteral("!MyMainから起動.勤務AllClear"));
    XlApplication().run(gPaths.ExcelName + QStringLiteral("!MyMainから起動.勤務Clear"));
    Cal(false, false, false);
    const RosterModel& m = gModel;
    if (m.Mem_Rows > 0) {
        const int k = reservedFirstDay();
        個人予約条件読込(k);
        WriteReservedToSheet(k);
    }
    load.done();
}

void 名簿更新()
{
    MonthLoad load(MonthLoad::Workbook::Kept);
    SpeedModeScope speed;
    ProtectAtExit protect(xlSheet);
    SheetUnprotect(xlSheet);
    const xl::Range list = NamedRange(QStringLiteral("List_要員配置表"));
    const RosterModel& m = gModel;
    // The rows below the last member show no member and no previous period
    // (its days and 前日), as in a new workbook: a shorter list leaves
    // nothing of the members before there. (The roster's rows are the
    // put-back's.)
    const int members = std::max(m.Mem_Rows, 0);
    if (members < list.rowCount()) {
        list.offset(members, 0).resize(list.rowCount() - members, list.columnCount()).clearContents();
        for (const char* name : {"先月_結果", "先月_末日"}) {
            const xl::Range block = NamedRange(QString::fromUtf8(name));
            if (members >= block.rowCount()) continue;
            const xl::Range below = block.offset(members, 0).resize(block.rowCount() - members, block.columnCount());
            below.clearContents();
            below.setFill(xl::kNone);
            below.setFontColor(xl::kAutomatic);
        }
    }
    ClearRangeFromColumn(list, 1);
    for (int i = 1; i <= m.Mem_Rows && i <= list.rowCount(); ++i) {
        const xl::Range id = list.cell(i, 1), name = list.cell(i, 2);
        id.setValue(m.Member_Table(i, mcol::ID));
        name.setValue(Value(cellText(m.Member_Table(i, mcol::氏名))));
        const int g = GroupColorCode(GroupNoOfIndex(i));
        const xl::Color fill = ColorCodeToRgb(g), ink = ColorCodeToRgb(TextColorNoOf(g));
        for (const xl::Range& c : {id, name}) {
            c.setFill(fill);
            c.setFontColor(ink);
        }
    }
    load.done();
}

void SaveShiftArrays()
{
    const RosterModel& m = gModel;
    gSaved = {m.Time_Table, m.Member_Sum, m.Member_DaySum, m.Member_Hours};
}

void RestoreShiftArrays()
{
    RosterModel& m = gModel;
    m.Time_Table = gSaved.timeTable;
    m.Member_Sum = gSaved.sum;
    m.Member_DaySum = gSaved.daySum;
    m.Member_Hours = gSaved.hours;
    WriteTimeTableCells();
}

void WriteTimeTableCells()
{
    DisplayOnAfterError display;
    bool off = false;
    CalDoEvents(off);
    const RosterModel& m = gModel;
    const xl::Range table = NamedRange(QStringLiteral("Time_Table"));
    const QString rest = gSettings.休み記号;
    for (int r = 1; r <= m.Mem_Rows; ++r)
        for (int d = 1; d <= m.Day_Cnt; ++d) {
            const qint32 v = m.Time_Table(r, d);
            table.cell(r, d).setValue(Value(v < 1 ? rest : ShiftAbbr(v)));
        }
    bool on = true;
    CalDoEvents(on);
}

// Reloads the member conditions through the per-day count of unavailable
// members (which also places the reservations); the counts themselves are
// not written anywhere.
void 稼働可能人数()
{
    SpeedModeScope speed;
    std::vector<qint32> list;
    CountUnavailablePerDay(list);
}

}  // namespace ros
