/*
 * Works the four grids of the shift-kind window and everything about them that needs no widget.
 * Loading fills the grids and takes two snapshots of their content; edits then set a mark for
 * their tab. A save checks the grids, prepares the kinds, turns the matrix into masks and replaces
 * the tables. Closing uses the snapshots to name what changed and the marks to decide whether to
 * ask. Results reach the rest of the program through gFlags, gSettings, gModel and the change
 * keys.
 */
#include "editors/conditions/shift_kind_editor.h"

#include "common/change_keys.h"
#include "common/logs.h"
#include "common/state.h"
#include "editors/conditions/grid_frame.h"
#include "editors/conditions/sequence_grids.h"
#include "editors/conditions/shift_kind_table.h"
#include "model/lookups.h"
#include "model/model_state.h"
#include "model/shift_kinds.h"
#include "model/prime_loader.h"
#include "platform/os/value_utils.h"
#include "platform/db/connection.h"
#include "platform/os/error.h"
#include "platform/ui/ui.h"
#include "store/recordset_access.h"
#include "store/settings.h"
#include "store/small_queries.h"

namespace ros {

namespace {
const QString kKindKey = QStringLiteral("勤務種別");
const QString kRuleKey = QStringLiteral("勤務条件");
// The window as its boxes name it, and what they say to do after a failed
// save of 保存 and of 閉じる's question.
const QString kShiftKindEditorName = QStringLiteral("勤務種別表");
const QString kSaveAgain = QStringLiteral("もう一度［保存］を押して下さい。保存しないで閉じるときは［閉じる］で「いいえ」を選んで下さい。");
const QString kCloseAgain =
    QStringLiteral("もう一度［閉じる］で「はい」を選んで下さい。保存しないで閉じるときは［閉じる］で「いいえ」を選んで下さい。");
}  // namespace

// own_ is declared ahead of the references, so it is built first and they can bind to its grids.
ShiftKindEditor::ShiftKindEditor()
    : own_(std::make_unique<OwnGrids>()), kinds(own_->kinds), dayBefore(own_->dayBefore), kinsi(own_->kinsi), hissu(own_->hissu)
{
}

// own_ stays null; the caller owns the grids and must keep them alive as long as this object.
ShiftKindEditor::ShiftKindEditor(GridData& kindGrid, GridData& dayBeforeGrid, GridData& kinsiGrid, GridData& hissuGrid)
    : kinds(kindGrid), dayBefore(dayBeforeGrid), kinsi(kinsiGrid), hissu(hissuGrid)
{
}

ShiftKindEditor::~ShiftKindEditor()
{
    // gDialog is shared, so a target that is some other grid is left alone.
    for (const GridData* g : {&kinds, &dayBefore, &kinsi, &hissu})
        if (gDialog.InputTarget == g) gDialog.InputTarget = nullptr;
}

// The grids are built before the stored patterns go into them. Both loaders share one report, so
// unfitPatterns covers both tables and replaces the list of an earlier load.
void ShiftKindEditor::loadRuleGrids()
{
    BuildDayBeforeGrid(dayBefore);
    BuildKinsiGrid(kinsi);
    BuildHissuGrid(hissu);
    PatternLoadReport report;
    LoadKinsiPattern(kinsi, report);
    LoadHissuPattern(hissu, report, &skipHoliday);
    unfitPatterns = report.unfit;
}

void ShiftKindEditor::load()
{
    loading = true;
    orderWarned = false;
    ReadPrimeData();
    const qint32 tabNo = NullToZero(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("勤務種別タブNo"), true));
    tab = tabNo == 2 ? 2 : 1;  // Null, 0 and anything above 2 open tab 1
    // The corrected unit must be in place before the kind grid is loaded, because the grid is
    // filled by it.
    gSettings.最小勤務時間 = SaneMinWorkUnit(gSettings.最小勤務時間);
    unit = gSettings.最小勤務時間;
    勤務種別読込();
    Load勤務種別表(kinds, unit);
    loadRuleGrids();
    if (!unfitPatterns.isEmpty())
        MsgBox(QStringLiteral("次の連続勤務パターンは表に表示できません（保存しても残ります）。\n") + unfitPatterns.join(QLatin1Char('\n')),
               btn::OkOnly | btn::Information, QStringLiteral("連続勤務パターン"));
    fukaCount = 不可日付範囲件数(GetPeriodStartDate(), gModel.Day_Cnt);
    gFlags.DataChanged = 0;
    gFlags.SubDataChanged = 0;
    mark[0].clear();
    mark[1].clear();
    saved_ = false;
    savedKeys_.clear();
    // Taken once the grids are full, and not renewed by a save: later comparisons are with the
    // state at opening.
    kindSnapshot = GridSnapshot({&kinds});
    ruleSnapshot = GridSnapshot({&dayBefore, &kinsi, &hissu});
    loading = false;
}

// Stops at the first failing check and sets tab to the page of the grid that failed, so that the
// window can bring it forward.
bool ShiftKindEditor::Check勤務種別入力()
{
    if (!CheckKindCounts(kinds)) {
        tab = 1;
        return false;
    }
    if (!CheckHissuGrid(hissu) || !CheckPatternMemos(kinsi, true) || !CheckPatternMemos(hissu, false)) {
        tab = 2;
        return false;
    }
    return true;
}

bool ShiftKindEditor::saveAll(int kindCount, bool withTab)
{
    // WriteDayBeforeTable is not given the grid, so the masks must be brought up to date first.
    DayBeforeMatrixToMasks(dayBefore);
    qint32 numbers = 0;
    // The bit comes from the No column, not from the row index.
    for (int r = 1; r <= kindCount; ++r) numbers |= ShiftBit(static_cast<qint32>(kinds.TextMatrix(r, kcol::No).toDouble()));
    // The kinds are saved first and the patterns after them: a "*" in a
    // pattern means every kind of the new table, so the count changes now,
    // and goes back when the save fails and the old table stays.
    const int oldCount = gModel.Type_Cnt;
    gModel.Type_Cnt = kindCount;
    const bool ok = SaveByReplacement(
        [&](db::Connection& cn) {
            WriteKindTable(cn, kinds, kindCount, unit);
            // The rules refer to the kinds by number: the kinds as saved.
            WriteDayBeforeTable(cn, numbers);
            WriteKinsiPattern(cn, kinsi);
            WriteHissuPattern(cn, hissu, skipHoliday);
            cn.execute(QStringLiteral("UPDATE \"T_設定値\" SET \"最小勤務時間\" = ?1"), {Value(unit)});
            if (withTab) cn.execute(QStringLiteral("UPDATE \"T_基本設定\" SET \"勤務種別タブNo\" = ?1"), {Value(tab)});
        },
        {QStringLiteral("T_勤務種別表"), QStringLiteral("T_KinsiPattern"), QStringLiteral("T_HissuPattern")}, kShiftKindEditorName,
        withTab ? kCloseAgain : kSaveAgain);
    if (!ok) {
        gModel.Type_Cnt = oldCount;
        return false;
    }
    saved_ = true;
    // Remembered apart from the snapshots: an edit that is saved and later undone compares as
    // equal, yet a save did write it.
    if (GridSnapshot({&kinds}) != kindSnapshot && !savedKeys_.contains(kKindKey)) savedKeys_ << kKindKey;
    if (GridSnapshot({&dayBefore, &kinsi, &hissu}) != ruleSnapshot && !savedKeys_.contains(kRuleKey)) savedKeys_ << kRuleKey;
    return true;
}

bool ShiftKindEditor::cmd保存_Click()
{
    if (!Check勤務種別入力()) return false;
    // A negative result means the kinds cannot be saved; otherwise it is the number of rows to
    // write.
    const int k = PrepareKindSave(kinds, unit);
    if (k < 0) {
        tab = 1;
        return false;
    }
    if (!saveAll(k, false)) return false;
    // Cleared only after the write went through, so a failed save still brings up the question at
    // closing.
    mark[0].clear();
    mark[1].clear();
    // Set before the reading back, which can raise, so the stored change is flagged either way.
    gFlags.DataChanged = 1;
    try {
        ReadPrimeData();
        // Puts the saved unit back after ReadPrimeData, whatever that call left in the setting.
        gSettings.最小勤務時間 = unit;
        loadRuleGrids();
    } catch (const RosError& e) {
        // Stored; only the reading back for the window failed.
        LogOut(QStringLiteral("勤務種別 保存後の読込 ") + e.text());
        ShowEditorFailure(EditorFailureText(
            kShiftKindEditorName + QStringLiteral("の保存後の読み込み中に"), e,
            QStringLiteral("勤務種別表の変更はデータベースに保存されました。画面の表示は読み直せませんでした。\r\n") +
                FileFaultAdvice(e) + QStringLiteral("［閉じる］で閉じて下さい。シートには閉じたときに反映します。")));
        return true;
    }
    MsgBox(QStringLiteral("保存完了"), btn::OkOnly | btn::SystemModal, TiTle());
    return true;
}

bool ShiftKindEditor::cmd閉じる_Click()
{
    if (GridSnapshot({&kinds}) != kindSnapshot) ChangeFlagAdd(kKindKey);
    if (GridSnapshot({&dayBefore, &kinsi, &hissu}) != ruleSnapshot) ChangeFlagAdd(kRuleKey);
    // No edit since the last save or the load: the window closes unasked, and the keys just added
    // stay.
    if (!dirty()) return true;
    const int a = MsgBox(QStringLiteral("データが変更されています。\r\n変更を保存しますか？"),
                         btn::YesNoCancel | btn::SystemModal, QStringLiteral("保存確認"));
    if (a == answer::Yes) {
        if (!Check勤務種別入力()) return false;
        const int k = PrepareKindSave(kinds, unit);
        if (k < 0) {
            tab = 1;
            return false;
        }
        if (!saveAll(k, true)) return false;
        gFlags.DataChanged = 1;
        try {
            ReadPrimeData();
            gSettings.最小勤務時間 = unit;
        } catch (const RosError& e) {
            // Stored: the window closes, and the refresh after it reads the
            // kinds again (and tells when it cannot).
            LogOut(QStringLiteral("勤務種別 保存後の読込 ") + e.text());
        }
        return true;
    }
    if (a == answer::No) {
        // Discarding withdraws the flags and also the keys added at the top of this method.
        gFlags.DataChanged = 0;
        gFlags.SubDataChanged = 0;
        ChangeFlagsClear();
        // What an earlier save of this opening wrote still reaches the sheet.
        if (saved_) {
            gFlags.DataChanged = 1;
            for (const QString& key : savedKeys_) ChangeFlagAdd(key);
        }
        return true;
    }
    return false;
}

// The 6 must match the one the window passes to LoadFormSize, or the size would not be found
// again.
void ShiftKindEditor::unload(qint32 width, qint32 height)
{
    // The window's size and tab are no change of the planner's: one the
    // database cannot take never keeps the window open or tells a box.
    SaveFormSize(6, width, height);
    try {
        PutDt(QStringLiteral("T_基本設定"), QStringLiteral("勤務種別タブNo"), Value(tab));
    } catch (const RosError& e) {
        LogOut(QStringLiteral("勤務種別タブNo ") + e.text());
    }
}

// Text that is no number arrives here as 0 and is ignored.
void ShiftKindEditor::setUnit(int newUnit)
{
    if (loading || newUnit <= 0) return;
    unit = newUnit;
    gSettings.最小勤務時間 = newUnit;
    ConvertWorkHours(kinds, newUnit);
    setDirty(1);
}

// Refusing the warning leaves it armed; after OK it stays silent until the next load.
bool ShiftKindEditor::reorder(bool down)
{
    if (!orderWarned && fukaCount > 0 && gSettings.不可_NUM_FLAG == 0) {
        const int a = MsgBox(QStringLiteral("入れ替えは初期入力用です。\r\n\r\n入力済みの「不可勤務」データは再入力が必要となります。\r\nよろしいですか？"),
                             btn::OkCancel, QStringLiteral("注意"));
        if (a != answer::Ok) return false;
        orderWarned = true;
    }
    if (!MoveKindRows(kinds, down)) return false;
    setDirty(2);
    return true;
}

void ShiftKindEditor::deleteKindCell(int frozenCol)
{
    if (frozenCol >= 0)
        kinds.setTextMatrix(kinds.Row(), frozenCol, QString());
    else
        kinds.setText(QString());
    gFlags.SubDataChanged = 1;
    gFlags.DataChanged = -1;
    setDirty(1);
}

}  // namespace ros
