/*
 * Puts the display settings kept in the database onto the roster workbook and manages the sheet's
 * protection while that happens. ExcelApearance is the main pass: it lifts the protection through
 * UnprotectScope, reads each switch with settingSwitch, and writes tabs, bars, panes, highlight,
 * zoom, background and window state. It lets errors out to its caller, whereas the protection
 * helpers and SetSampleBackground swallow theirs. The protection helpers fall back to the shared
 * xlSheet when they get no sheet.
 */
#include "model/workbook/sheet_appearance.h"

#include "common/folders.h"
#include "common/files.h"
#include "common/state.h"
#include "model/workbook/workbook_display.h"
#include "common/colour_codes.h"
#include "model/model_state.h"
#include "model/workbook/roster_layout.h"
#include "model/workbook/roster_workbook.h"
#include "model/workbook/workbook_bridge.h"
#include "model/workbook/workbook_handles.h"
#include "platform/os/error.h"
#include "platform/os/vb.h"
#include "common/logs.h"
#include "store/settings.h"

#include <QDir>
#include <QFileInfo>

#include <exception>

namespace ros {

namespace {

xl::Worksheet* sheetOr(xl::Worksheet* sheet) { return sheet ? sheet : xlSheet; }

// A switch of the settings as the display steps read it: Null raises
// "invalid use of Null" unless nullIsFalse.
bool settingSwitch(const QString& table, const QString& column, bool nullIsFalse = false)
{
    // An empty value counts as off in either mode, so only a true Null can raise error 94. A value
    // that cannot be read as a boolean raises a type mismatch even with nullIsFalse.
    const Value v = GetDt(table, column);
    if (v.isNull() || v.isEmpty()) {
        if (nullIsFalse || v.isEmpty()) return false;
        throw RosError(94, QStringLiteral("Null の使い方が不正です。(%1.%2)").arg(table, column));
    }
    bool ok = false;
    const bool b = v.toBool(&ok);
    if (!ok) throw RosError(err::TypeMismatch, QStringLiteral("型が一致しません。(%1.%2)").arg(table, column));
    return b;
}

const QString kBasic = QStringLiteral("T_基本設定");
const QString kValues = QStringLiteral("T_設定値");

}  // namespace

void SheetProtect(xl::Worksheet* sheet, bool selectable)
{
    xl::Worksheet* s = sheetOr(sheet);
    if (!s) return;
    // Protection and selection mode are set in separate try blocks, so a failure of the first
    // still lets the second run. Column and row formatting stays allowed on the protected sheet.
    try {
        xl::Protection p = xl::Worksheet::defaultProtection();
        p.allowFormattingColumns = p.allowFormattingRows = true;
        s->protect(p);
    } catch (...) {
    }
    try {
        s->setEnableSelection(selectable ? xl::selection::NoRestrictions : xl::selection::NoSelection);
    } catch (...) {
    }
}

void SheetUnprotect(xl::Worksheet* sheet)
{
    xl::Worksheet* s = sheetOr(sheet);
    if (!s) return;
    try {
        s->unprotect();
    } catch (...) {
    }
}

// Saves the protection and selection mode before lifting them, because the destructor restores
// from these copies. The count of exceptions in flight is kept so that a scope opened during
// another exception's unwinding does not mistake that one for its own failure.
UnprotectScope::UnprotectScope(xl::Worksheet* sheet) : sheet_(sheetOr(sheet)), uncaught_(std::uncaught_exceptions())
{
    if (!sheet_) return;
    saved_ = sheet_->protection();
    selection_ = sheet_->enableSelection();
    SheetUnprotect(sheet_);
}

UnprotectScope::~UnprotectScope()
{
    if (!sheet_) return;
    const bool failed = std::uncaught_exceptions() > uncaught_;
    // The sheet stays unprotected only if that was asked for and no new exception is passing
    // through; otherwise the saved state comes back. A sheet that was not protected before is not
    // protected now, but its selection mode is still restored.
    if (keep_ && !failed) return;
    try {
        if (saved_.contents || saved_.drawingObjects || saved_.scenarios) sheet_->protect(saved_);
        sheet_->setEnableSelection(selection_);
    } catch (...) {
    }
}

void RestoreIdleWorkbook()
{
    try {
        ExcelSpeedReset();
        Cal(true, true, true);
        // A sheet that is already protected is left alone, so its present options and selection
        // mode survive.
        if (xlSheet && !xlSheet->protectContents()) SheetProtect(xlSheet, true);
    } catch (...) {
    }
}

void ExcelApearance()
{
    using namespace book;
    SpeedModeScope speed;
    xl::Worksheet& roster = RosterSheet();
    // Declared after the speed scope and so destroyed before it: on an error the protection is
    // restored while speed mode is still on.
    UnprotectScope unprotect(&roster);
    xl::Application& app = XlApplication();
    xl::Workbook* book = app.activeWorkbook();
    if (!book) throw RosError(err::ObjectRequired, QStringLiteral("オブジェクトが必要です。(ワークブック)"));
    xl::Worksheet& active = book->activeSheet();

    const bool tabs = settingSwitch(kBasic, QStringLiteral("Excel_WorkbookTabs"));
    book->setDisplayWorkbookTabs(tabs);
    if (RangeExists(sRoster(), QStringLiteral("シート見出し")))
        roster.range(QStringLiteral("シート見出し")).setValue(Value(tabs));
    const bool fix = settingSwitch(kBasic, QStringLiteral("Excel_FreezePanesShift"));
    // The macro 画面状態設定 reads this cell to choose its freeze column, so it has to follow the
    // setting.
    if (RangeExists(sRoster(), QStringLiteral("FixShift"))) roster.range(QStringLiteral("FixShift")).setValue(Value(fix));
    app.setDisplayFormulaBar(settingSwitch(kBasic, QStringLiteral("Excel_FormulaBar")));
    // Debug mode shows the tabs whatever the setting says; the シート見出し cell written above keeps the
    // setting itself.
    if (gFlags.DebugMode) book->setDisplayWorkbookTabs(true);
    app.setDisplayStatusBar(settingSwitch(kBasic, QStringLiteral("Excel_StatusBar")));
    active.setDisplayHeadings(settingSwitch(kBasic, QStringLiteral("Excel_DisplayHeadings")));

    // Frozen panes are re-anchored, never started: AI10 with the option,
    // D10 without it.
    if (active.freezePanes()) {
        const int wantCol = fix ? cFirstKindSum : cFirstDay;
        // splitColumn counts the columns left of the split: panes anchored at D10 give 3, at AI10
        // give 34. Panes already in place are not touched.
        if (active.splitColumn() != wantCol - 1) {
            active.unfreeze();
            active.select(active.cells(rFirstMember, wantCol));
            active.freezeAt(rFirstMember, wantCol);
        }
    }

    const bool highlight = settingSwitch(kBasic, QStringLiteral("Excel_Highlight"), true);
    if (highlight && RangeExists(sRoster(), QStringLiteral("行列ハイライト条件付き書式範囲"))) {
        const QString formula = GetDt(kBasic, QStringLiteral("Excel_Highlight_Formula1")).toText();
        // The interior code is read leniently, as the leading number of the text with its fraction
        // cut off ("12.7" gives 12), while a font code that is no number stops the pass.
        const int interior = int(vb::Fix(vb::Val(GetDt(kBasic, QStringLiteral("Excel_Highlight_Interior")).toText())));
        bool ok = false;
        const qint64 fontCode = GetDt(kBasic, QStringLiteral("Excel_Highlight_Font")).toInt64(&ok);
        if (!ok) throw RosError(err::TypeMismatch, QStringLiteral("型が一致しません。(Excel_Highlight_Font)"));
        if (roster.protectContents()) SheetUnprotect(&roster);
        QString name = QStringLiteral("!行列ハイライト条件付き書式");
        // The macro expects the formula, then the font colour, then the interior colour. It
        // returns a text instead of raising when the formula cannot be read, and then keeps the
        // present highlight.
        RunMacroArgs(name, {Value(formula), Value(qint64(ColorCodeToRgb(int(fontCode)))),
                            Value(qint64(ColorCodeToRgb(interior)))});
    }

    // Zoom never goes below 10 percent, so a stored 0 becomes 10.
    active.setZoom(std::max(10, gSettings.EXCEL_ZOOM));
    const Value lunar = GetDt(kValues, QStringLiteral("旧暦表示"));
    SetValueRetry(roster.range(QStringLiteral("旧暦表示")), lunar.isNull() ? Value() : lunar);
    SetSampleBackground();
    roster.range(QStringLiteral("行列ハイライト")).setValue(Value(highlight));
    app.setWindowState(settingSwitch(kValues, QStringLiteral("自動最大化"), true) ? xl::window::Maximized
                                                                                   : xl::window::Normal);
    // Reached only when every step above succeeded; an earlier exception leaves the scope to put
    // the protection back.
    unprotect.keepUnprotectedOnSuccess();
}

// One flag drives both the tabs and the formula bar. The stored settings are not changed, so the
// next ExcelApearance applies them again.
void SetWorkbookTabs(bool flag)
{
    try {
        XlApplication().activeWorkbook()->setDisplayWorkbookTabs(flag);
        XlApplication().setDisplayFormulaBar(flag);
    } catch (...) {
    }
}

// Both arguments are ignored; the call to Cal is always the same.
void CalMode(qint32, bool) { Cal(true, true, false); }

void RunScreenStateMacro()
{
    SpeedModeScope speed;
    XlApplication().run(gPaths.ExcelName + QStringLiteral("!MyMainから起動.画面状態設定"));
}

void SetSampleBackground()
{
    try {
        const QString name = GetDt(kValues, QStringLiteral("作成例背景図")).toText().trimmed();
        // Stored before the checks below, so the setting holds the name even when the picture is
        // not used.
        gSettings.作成例背景図 = name;
        xl::Worksheet& roster = RosterSheet();
        if (name.isEmpty() || gPaths.DbName == gPaths.DbNameOrg) {
            roster.setBackgroundPicture(QString());
            return;
        }
        // Only a bare name inside parts/: the name comes from a database,
        // and a sample database may come from anywhere.
        if (!IsBareFileName(name)) {
            // A refused name, like a missing file below, leaves the present background in place;
            // only the branch above clears it.
            LogOut(QStringLiteral("SetSampleBackground: 作成例背景図 '%1' はファイル名だけではないため使いません").arg(name));
            return;
        }
        const QString file = QDir(InProgramFolder(QStringLiteral("parts"))).filePath(name);
        if (QFileInfo(file).isFile()) roster.setBackgroundPicture(file);
    } catch (...) {
    }
}

}  // namespace ros
