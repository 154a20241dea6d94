#include "app/editor_frame.h"

#include "app/app_window.h"
#include "app/peers.h"
#include "app/startup.h"
#include "common/change_keys.h"
#include "common/not_built.h"
#include "maintenance/save_question.h"
#include "maintenance/stored_periods.h"
#include "common/main_window_services.h"
#include "common/main_busy.h"
#include "common/notices.h"
#include "common/state.h"
#include "common/stop_wait.h"
#include "common/window_activation.h"
#include "model/workbook/workbook_display.h"
#include "model/workbook/sheet_appearance.h"
#include "model/workbook/prev_period.h"
#include "model/workbook/roster_colouring.h"
#include "model/workbook/model_load.h"
#include "model/workbook/roster_keeping.h"
#include "model/workbook/workbook_handles.h"
#include "model/workbook/workbook_refresh.h"
#include "platform/os/error.h"
#include "platform/ui/ui.h"
#include "common/logs.h"

#include <QHash>

#include <algorithm>
#include <exception>

namespace ros {

namespace {

int g_lastRefresh = 0;

void protectSheet(bool allowSelection) { SheetProtect(xlSheet, allowSelection); }

// Runs the closing steps of the after-step on every way out. The change
// keys and flags are consumed by a refresh that finished, or when none was
// needed; a refresh that failed keeps them for the next one.
class AfterStepGuard {
public:
    // The refresh did not run: its changes wait for the next one.
    void keepChanges() { keep_ = true; }
    ~AfterStepGuard()
    {
        if (keep_ || std::uncaught_exceptions() > uncaught_) KeepUnappliedChanges();
        else ChangesApplied();
        try {
            Cal(true, true, true);
            gDialog.StartTabNo = 0;
            appWindow().setWindowOrder(false);
            protectSheet(true);
            ChangeFlagsClear();
            DspBootSplash(QString());
        } catch (...) {
        }
        gFlags.DataChanged = 0;
        gFlags.SubDataChanged = 0;
        appWindow().setMainEnabled(true);
        gApp.ProcStatus.clear();
        TimeStamp(QStringLiteral("共通キー後処理 End"));
    }

private:
    int uncaught_ = std::uncaught_exceptions();
    bool keep_ = false;
};

// The refresh of what the editors changed (the marked keys and flags), as
// one load of the month with the sheet: a failure puts the model, the sheet
// and the unsaved mark back as they were.
void refreshChanges(bool fullRefresh)
{
    MonthLoad load(MonthLoad::Workbook::Kept);
    const bool light = ChangeFlagsGet({QStringLiteral("名簿データ")}).isEmpty() && !fullRefresh &&
                       gFlags.PeriodChanged == 0;
    if (light) {
        g_lastRefresh = 1;
        AppReadPrimeData();
        強制情報更新_後処理();
        // The workbook's settings macro once more on the refreshed cells,
        // then what the change keys name.
        XlApplication().run(gPaths.ExcelName + QStringLiteral("!MyMainから起動.基本情報設定"));
        if (!ChangeFlagsGet({QStringLiteral("名簿/グループ")}).isEmpty()) 名簿更新();
        if (!ChangeFlagsGet({QStringLiteral("予約設定"), QStringLiteral("予約罫線")}).isEmpty()) 予約勤務強調表示();
    } else {
        g_lastRefresh = 2;
        InitWorkAndRandom();
        // Another month entered: its stored roster as シフト表読込 shows it
        // (file = sheet); a month without one as the refresh makes it.
        if (gFlags.PeriodChanged != kPeriodAnotherMonth || !LoadEnteredStoredMonth()) 強制情報更新(true);
    }
    load.done();
}

}  // namespace

bool AskBeforeAnotherMonth()
{
    return !gApp.ShiftUnsaved || !DatabaseHoldsAnotherMonth() || SaveQuestionBeforeReplacing();
}

int StartTabNo() { return gDialog.StartTabNo; }
void SetStartTabNo(int tab) { gDialog.StartTabNo = tab; }
int LastRefreshKind() { return g_lastRefresh; }

void 共通キー前処理()
{
    ChangeFlagsClear();
    gFlags.DataChanged = 0;
    gFlags.SubDataChanged = 0;
    appWindow().setNotTopMost();
    appWindow().setMainEnabled(false);
}

void 共通キー後処理(bool fullRefresh)
{
    g_lastRefresh = 0;
    gApp.ProcStatus = QStringLiteral("共通キー後処理");
    TimeStamp(QStringLiteral("共通キー後処理 Start"), true);
    AfterStepGuard guard;
    protectSheet(false);
    Wait(300);
    // What an earlier refresh could not apply is applied with this one.
    TakeUnappliedChanges();
    if (gFlags.DataChanged == 0 && gFlags.SubDataChanged == 0) return;
    if (!AskBeforeAnotherMonth()) {
        guard.keepChanges();
        return;
    }

    const ScopedNotice notice(QStringLiteral("処理中・・・"), NoticeForm::Boot);
    refreshChanges(fullRefresh);
}

void RunEditorFrame(const EditorShow& show, int startTab, bool fullRefresh)
{
    共通キー前処理();
    // The editor's own save may read parts of the month into the model (the
    // members, the kinds, the reservations) before the after-step brings
    // the sheet along: a refresh that fails puts back the month as the
    // sheet shows it.
    MonthAsShown shown;
    if (startTab >= 0) gDialog.StartTabNo = startTab;
    try {
        show();
    } catch (...) {
        try {
            共通キー後処理(fullRefresh);
        } catch (...) {
        }
        throw;
    }
    共通キー後処理(fullRefresh);
}

namespace {

// The caption of a window opened from several controls, which its own
// boxes give it: a box of the window, or of the steps before and after it,
// names it so whichever control opened it.
QString windowName(const char* form)
{
    static const QHash<QString, QString> names = {
        {QStringLiteral("frm動作設定"), QStringLiteral("作成日・動作設定")},
        {QStringLiteral("frm名簿設定"), QStringLiteral("名簿設定")},
        {QStringLiteral("frm勤務種別"), QStringLiteral("勤務種別表")},
        {QStringLiteral("frm不可勤務"), QStringLiteral("不可勤務設定")},
        {QStringLiteral("frm予約勤務"), QStringLiteral("予約勤務設定")},
        {QStringLiteral("frm要員設定"), QStringLiteral("要員設定")},
        {QStringLiteral("frm予定休み"), QStringLiteral("予定休み")},
        {QStringLiteral("frm保守"), QStringLiteral("保守")},
    };
    return names.value(QString::fromUtf8(form));
}

QHash<QString, EditorShow>& editors()
{
    static QHash<QString, EditorShow> e;
    return e;
}

}  // namespace

void RegisterEditor(const QString& formName, EditorShow show) { editors().insert(formName, std::move(show)); }
bool IsEditorRegistered(const QString& formName) { return editors().contains(formName); }
void ClearEditors() { editors().clear(); }

const std::vector<EditorMenu>& EditorMenus()
{
    static const std::vector<EditorMenu> t = [] {
        auto m = [](const char* c, const char* f, int tab, bool full = false, bool frame = true) {
            return EditorMenu{QString::fromUtf8(c), QString::fromUtf8(f), tab, full, frame, windowName(f)};
        };
        return std::vector<EditorMenu>{
            m("mnu作成日設定", "frm動作設定", 0),     m("cmd作成日設定", "frm動作設定", 0),
            m("mnu名簿設定", "frm名簿設定", 1),       m("mnuグループ設定", "frm名簿設定", 2),
            m("mnu勤務種別", "frm勤務種別", -1),      m("cmd勤務種別設定", "frm勤務種別", -1),
            m("mnu不可勤務", "frm不可勤務", -1),      m("cmd個人不可設定", "frm不可勤務", -1),
            m("mnu予約勤務", "frm予約勤務", -1),      m("cmd個人予約設定", "frm予約勤務", -1),
            m("mnu要員設定", "frm要員設定", -1),      m("cmd要員設定", "frm要員設定", -1),
            m("mnu月間休数", "frm予定休み", -1),      m("mnu集計表", "frm集計", -1),
            m("mnuBackup", "frmバックアップ", -1),    m("mnu保守タブ", "frm保守", -2, true),
            m("mnuシフト表読込", "frm既存シフト読込", -1, false, false),
        };
    }();
    return t;
}

void OpenEditorOf(const QString& control, int index)
{
    const auto& t = EditorMenus();
    const auto it = std::find_if(t.begin(), t.end(), [&](const EditorMenu& e) { return e.control == control; });
    if (it == t.end() || !IsEditorRegistered(it->form)) {
        NotBuilt(it == t.end() ? control : it->form);
        return;
    }
    const EditorShow show = editors().value(it->form);
    if (!it->frame) {
        // The stored-period loader: shown and waited for while visible,
        // then the after-step alone and the main window on top.
        show();
        共通キー後処理(false);
        appWindow().setWindowOrder(false);
        return;
    }
    if (it->form == QStringLiteral("frm集計")) {
        Wait(100);
        if (シフト保存確認() == answer::Cancel) return;
    }
    ActivateExcelWindow();
    const ScopedNotice loading(it->form == QStringLiteral("frm要員設定") ? QStringLiteral("要員数読込中") : QString());
    RunEditorFrame(show, it->startTab == -2 ? index : it->startTab, it->fullRefresh);
    // The maintenance window may have changed the tables.
    if (it->fullRefresh) AppAddTableField();
}

void mnul強制情報更新_Click()
{
    if (!AskBeforeAnotherMonth()) return;
    ForcedRefreshAfterAsking();
}

void ForcedRefreshAfterAsking()
{
    // A run to its box: nothing starts or is edited inside the refresh.
    const RunHold run{QString()};
    struct Restore {
        ~Restore()
        {
            try {
                Cal(true, true, true);
            } catch (...) {
            }
            appWindow().setWindowOrder(mainWindow().IsMenuChecked(QStringLiteral("mnuBackGround")));
        }
    };
    {
        Restore restore;
        const ScopedNotice notice(QStringLiteral("処理中・・・"));
        // Whole or not at all: a failure puts the model, the sheet (its
        // past totals among them) and the unsaved mark back, and keeps what
        // an editors' refresh left to apply.
        MonthLoad load(MonthLoad::Workbook::Kept);
        if (ChangesUnapplied()) {
            // First what an editors' refresh could not apply, whole (the
            // members' new order with each roster moving with its member).
            TakeUnappliedChanges();
            refreshChanges(false);
        }
        AppReadPrimeData();
        // Another period in the database than the sheet shows (changed
        // outside the program): only the full refresh puts a month on the
        // sheet, as a start on it would show it.
        if (SheetShowsAnotherMonth()) 強制情報更新(false);
        // The light refresh rebuilds the holiday list and brings the member
        // list along, each roster row with its member; the previous period
        // and the sheet's abbreviations and colours follow whether or not a
        // change key names them.
        強制情報更新_後処理();
        過去結果読込(true);
        App更新履歴消去();
        勤務略称設定();
        勤務色設定();
        load.done();
        ChangesApplied();
        ChangeFlagsClear();
        gFlags.DataChanged = 0;
        gFlags.SubDataChanged = 0;
    }
    MsgBox(QStringLiteral("強制更新完了"), btn::OkOnly | btn::SystemModal, TiTle());
}

}  // namespace ros
