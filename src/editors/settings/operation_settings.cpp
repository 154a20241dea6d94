// The frame of the operation-settings window and its first three tabs:
// the bound row, the tab switch and closing, the period, the creation
// settings and the display options.
#include "editors/settings/operation_settings.h"

#include "common/folders.h"
#include "common/logs.h"
#include "common/change_keys.h"
#include "common/colour_pick.h"
#include "common/common_dialogs.h"
#include "common/files.h"
#include "common/main_window_services.h"
#include "common/not_built.h"
#include "common/roster_replace.h"
#include "common/state.h"
#include "common/text_utils.h"
#include "editors/conditions/grid_frame.h"
#include "model/model_state.h"
#include "model/shift_kinds.h"
#include "platform/db/db_value.h"
#include "platform/os/error.h"
#include "platform/os/message_text.h"
#include "platform/os/vb.h"
#include "platform/ui/ui.h"
#include "store/connections.h"
#include "store/database_month.h"
#include "store/holiday_list.h"
#include "store/recordset_access.h"
#include "store/settings.h"

#include <QDir>
#include <QScopedValueRollback>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace ros {

namespace {

using operation_settings::kBase;
using operation_settings::kFormat;
using operation_settings::showError;
// The table behind the date tab. The holiday list and the weekday option read their year, month
// and start day from it as stored, not from the bound row, so an edit has to be written before
// they see it.
const QString kPrime = QStringLiteral("T_PrimeData");

// Both ends are included. A width pads with leading spaces so the items line up: numbers(0, 10, 2)
// gives " 0" to "10", while width 0 leaves "1" unpadded. A from above to gives an empty list.
QStringList numbers(int from, int to, int width = 0)
{
    QStringList l;
    for (int i = from; i <= to; ++i) l << QStringLiteral("%1").arg(i, width);
    return l;
}

// Returns a reference to one function-local static, so SetCustomQueryRunner and RunCustomQueryHook
// share the same function object. It is built on first use and starts out empty.
std::function<void(int)>& queryRunner()
{
    static std::function<void(int)> run;
    return run;
}

}  // namespace

// Builds one message from what failed (step) and the advice for the error, logs the error, then
// shows the box. The tab number matters to Failed::Tab alone. The other steps tell the user
// whether settings were left unchanged or a single change was lost.
void operation_settings::showError(const RosError& e, Failed step, int tab)
{
    const QString name = QStringLiteral("作成日・動作設定");
    const QString advice = FileFaultAdvice(e);
    QString text;
    switch (step) {
    case Failed::Open:
        text = EditorFailureText(name + QStringLiteral("を開くときに"), e,
                                 QStringLiteral("設定は変更されていません。\r\n") + advice +
                                     QStringLiteral("もう一度 作成日・動作設定 を開いて下さい。"));
        break;
    case Failed::Read:
        text = EditorFailureText(name + QStringLiteral("の読み込み中に"), e,
                                 QStringLiteral("設定は変更されていません。\r\n") + advice +
                                     QStringLiteral("もう一度タブを選んで下さい。"));
        break;
    case Failed::Change:
        text = EditorFailureText(name + QStringLiteral("の保存中に"), e,
                                 QStringLiteral("この変更はデータベースに保存されていません。\r\n") + advice +
                                     QStringLiteral("もう一度やり直して下さい。"));
        break;
    case Failed::Tab: {
        // A tab's save may write in more than one step: what it did not
        // store is stored by the next close or tab switch.
        const QStringList tabs = OperationSettings::TabCaptions();
        // Tabs count from 1 and the captions from 0: tab 2 takes tabs.at(1), 「シフト作成時設定」. A number
        // outside the list falls back to the neutral wording instead of indexing past the end.
        const QString which = tab >= 1 && tab <= tabs.size() ? QStringLiteral("「") + tabs.at(tab - 1) + QStringLiteral("」タブ")
                                                             : QStringLiteral("このタブ");
        // The arg call at the end binds to the last literal alone, so a percent sign in the advice
        // or the caption is not taken for a placeholder.
        text = EditorFailureText(name + QStringLiteral("の保存中に"), e,
                                 which + QStringLiteral("の変更はデータベースに保存されていません。入力した内容は画面に残っています。\r\n") +
                                     advice + QStringLiteral("もう一度［閉じる］を押して下さい（%1の変更を保存します）。").arg(which));
        break;
    }
    }
    LogOut(name + QStringLiteral(" ") + e.text());
    ShowEditorFailure(text);
}

// ---- BoundRow ---------------------------------------------------------------

void BoundRow::open(const QString& table)
{
    // The same object is reopened on one table after another, so the recordset of the previous
    // table is closed first. Pending edits must have been written by then; open does not write
    // them.
    rs_.close();
    table_ = table;
    OpenedCn();
    // The table name cannot be passed as a parameter, so it is quoted into the text. One row is
    // bound; these settings tables are read as single-row tables.
    rs_.open(Cn(), QStringLiteral("SELECT * FROM %1 LIMIT 1").arg(db::quoteIdent(table)), {}, db::LockType::Optimistic);
    // A table without a row is an error, not an empty form: the recordset is closed again before
    // the throw, so value() then answers empty and set() throws.
    if (rs_.eof()) {
        rs_.close();
        throw RosError(err::Database, QStringLiteral("%1 に行がありません。").arg(table));
    }
}

void BoundRow::close() { rs_.close(); }

// Reading is lenient where writing is strict: a closed row or an unknown column gives an empty
// Value, while set() throws on a closed row.
Value BoundRow::value(const QString& column) const
{
    if (!rs_.isOpen() || !rs_.hasField(column)) return Value();
    return rs_.value(column);
}

// Changes the bound row in memory; the database sees it when write() runs. Until then pending() is
// true and value() reads back the new value.
void BoundRow::set(const QString& column, const Value& v)
{
    if (!rs_.isOpen()) throw RosError(err::ObjectRequired, QStringLiteral("%1 が開かれていません。").arg(table_));
    rs_.setValue(column, v);
}

bool BoundRow::pending() const { return rs_.isOpen() && rs_.editMode() != db::EditMode::None; }

// Does nothing on a closed or unedited row, so the tab saves can call it without asking first.
void BoundRow::write()
{
    if (pending()) rs_.update();
}

// A copy of the row in field order, pending edits included. periodClick takes it before a change
// and hands it to setValues if the change is refused.
std::vector<Value> BoundRow::values() const
{
    std::vector<Value> out;
    if (!rs_.isOpen()) return out;
    for (int i = 0; i < rs_.fieldCount(); ++i) out.push_back(rs_.value(i));
    return out;
}

// Puts a snapshot back by position, so it has to come from the same table. A count that does not
// match, such as the empty snapshot of a closed row, is ignored. The values are set but not
// written, which leaves the row pending.
void BoundRow::setValues(const std::vector<Value>& values)
{
    if (!rs_.isOpen() || static_cast<int>(values.size()) != rs_.fieldCount()) return;
    for (int i = 0; i < rs_.fieldCount(); ++i) rs_.setValue(i, values[static_cast<size_t>(i)]);
}

// ---- lists and conversions --------------------------------------------------

int MonthDays(int year, int month)
{
    // The month is added to January instead of being passed to QDate, so one outside 1 to 12 rolls
    // over: month 13 is January of the next year. Year 2024 with month 2 gives 29. An invalid
    // date, such as year 0, falls back to 31.
    const QDate first = QDate(year, 1, 1).addMonths(month - 1);
    if (!first.isValid()) return 31;
    return first.daysInMonth();
}

QStringList YearItems() { return numbers(2006, 2059); }
QStringList MonthItems() { return numbers(1, 12); }
QStringList DayItems(int days) { return numbers(1, days); }
QStringList PeriodLengthItems()
{
    return {QStringLiteral("１週間"), QStringLiteral("２週間"), QStringLiteral("１ヶ月")};
}

// setWeight takes a position in this table and weightDefaults walks it, so the order is shared
// with whoever passes the index. The column names are UTF-8 and must match the settings table,
// because they go straight to the bound row.
const std::array<WeightDef, 13>& Weights()
{
    static const std::array<WeightDef, 13> w{{
        {"荷重_総勤務日数_今期", "総勤務日数", "全勤務種別の合計総日数　今期", false, 10},
        {"荷重_各勤務日数_今期", "個別勤務日数", "勤務種別ごとの勤務総日数　今期", false, 10},
        {"荷重_休日出勤_今期", "休日出勤日数", "休日出勤の総日数　今期", false, 10},
        {"荷重_総勤務日数", "総勤務日数", "全勤務種別の合計総日数　累計", false, 10},
        {"荷重_各勤務日数", "個別勤務日数", "勤務種別ごとの勤務総日数　累計", false, 10},
        {"荷重_休日出勤", "休日出勤日数", "休日出勤の総日数　累計", false, 10},
        {"荷重_休日勤務_今期", "休日出勤日数", "休日の各勤務ごとの日数　今期", false, 10},
        {"荷重_休日勤務", "休日出勤日数", "休日の各勤務ごとの日数　累計", false, 10},
        {"荷重_休み曜日_今期", "休み曜日日数", "休みとなる日の曜日ごとの日数 　今期", false, 10},
        {"荷重_単勤総数_今期", "単勤 総数", "一日だけの勤務、総数", true, 1},
        {"荷重_単休総数_今期", "単休 総数", "一日だけの休み、総数", true, 1},
        {"荷重_単勤分散_今期", "単勤 分散", "一日だけの勤務、分散", false, 1},
        {"荷重_単休分散_今期", "単休 分散", "一日だけの休み、分散", false, 1},
    }};
    return w;
}

// As with the weights, the position is the index setTries expects. Each entry carries its own
// default and its own minimum, which triesDefaults chooses between.
const std::array<TriesDef, 7>& Tries()
{
    static const std::array<TriesDef, 7> t{{
        {"均等化試行回数", "均等化", true, 20, 1},
        {"フレックス試行回数", "フレックス", false, 2, 1},
        {"日数調整試行回数", "日数調整", false, 2, 1},
        {"勤務下限Grp試行回数", "下限回数(Grp)", false, 5, 1},
        {"優先割当試行回数", "優先割当", false, 2, 1},
        {"最適化回数", "最適化(勤務)", false, 3, 1},
        {"最適化休み回数", "最適化(休み)", false, 0, 0},
    }};
    return t;
}

// The leading space lines up the one-digit item. ParseWholeBelow10000 trims its input, so " 0"
// picked from the list is accepted as 0.
QStringList WeightListA()
{
    return {QStringLiteral(" 0"), QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("50"),
            QStringLiteral("100"), QStringLiteral("200"), QStringLiteral("500")};
}
QStringList WeightListB()
{
    return {QStringLiteral(" 0"), QStringLiteral(" 1"), QStringLiteral(" 2"), QStringLiteral(" 5"), QStringLiteral("10")};
}
QStringList TriesListC()
{
    return {QStringLiteral(" 0"), QStringLiteral(" 1"), QStringLiteral(" 5"), QStringLiteral("10"), QStringLiteral("20"),
            QStringLiteral("30"), QStringLiteral("50"), QStringLiteral("70"), QStringLiteral("90")};
}
QStringList TriesListD() { return numbers(0, 10, 2); }

// Accepts 0 to 9999 written in ASCII digits, with blanks around them allowed. A sign, a decimal
// point or a full-width digit is refused. On failure value is left untouched.
bool ParseWholeBelow10000(const QString& text, int& value)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    // Nine digits at most reach 999999999, which still fits an int, so toInt cannot overflow
    // before the range test. Longer input is refused even if it is mostly leading zeros.
    if (t.size() > 9) return false;
    const int v = t.toInt();
    if (v >= 10000) return false;
    value = v;
    return true;
}

// Reads two stored forms and answers one flag per position in the shift master. Text with a comma
// is a list of shift numbers; text without one is a row of digits, one per position, where a
// nonzero digit means selected. Positions the text does not mention stay false.
std::vector<bool> TargetShiftsFromText(const QString& text, int typeCount)
{
    std::vector<bool> sel(static_cast<size_t>(std::max(0, typeCount)), false);
    if (text.contains(QLatin1Char(','))) {
        const QStringList parts = text.split(QLatin1Char(','));
        for (int j = 1; j <= typeCount; ++j) {
            const qint32 no = ShiftNoAt(j);
            // The empty part after a trailing comma and parts that are not numbers are skipped.
            // Numbers are compared as doubles, so "2.0" matches shift 2 and "2.5" matches none. A
            // repeated number just sets its flag again.
            for (const QString& p : parts) {
                bool ok = false;
                const double v = p.trimmed().toDouble(&ok);
                if (ok && !p.trimmed().isEmpty() && v == no) sel[static_cast<size_t>(j - 1)] = true;
            }
        }
    } else {
        // Zeros are appended so that short text can be indexed up to typeCount. With four kinds,
        // "101" becomes "1010000" and selects positions 1 and 3.
        const QString padded = text + QString(typeCount, QLatin1Char('0'));
        for (int j = 1; j <= typeCount; ++j) {
            const QChar c = padded.at(j - 1);
            sel[static_cast<size_t>(j - 1)] = c.isDigit() && c != QLatin1Char('0');
        }
    }
    return sel;
}

// Writes shift numbers, not positions, with a comma after each one, the last included: numbers 1
// and 12 give "1,12,". The trailing comma is needed, because a lone "12" would be read back by
// TargetShiftsFromText as flags for positions 1 and 2. No selection gives empty text.
QString ShiftListToText(const std::vector<bool>& selected)
{
    QString s;
    for (size_t j = 0; j < selected.size(); ++j)
        if (selected[j]) s += QString::number(ShiftNoAt(static_cast<int>(j) + 1)) + QLatin1Char(',');
    return s;
}

// Row j - 1 of the result belongs to position j of the master, the same order as the flags of
// TargetShiftsFromText, so list and selection can be matched by index. A rest kind shows its
// number without an abbreviation.
QStringList TargetShiftItems()
{
    QStringList items;
    for (int j = 1; j <= gModel.Type_Cnt; ++j) {
        const qint32 no = ShiftNoAt(j);
        QString item = QStringLiteral("%1 ").arg(no, 2);
        if (!IsRestShift(no)) item += ShiftAbbr(no);
        items << item;
    }
    return items;
}

// Reads one character per entry of ExcludedDayItems, in that order. "1000001" marks 日 and 土; the
// missing eighth character leaves 平日 off. Characters past the eighth are ignored, and anything but
// "1" counts as off.
std::array<bool, 8> ExcludedDaysFromText(const QString& text)
{
    std::array<bool, 8> sel{};
    for (int i = 0; i < 8 && i < text.size(); ++i) sel[static_cast<size_t>(i)] = text.at(i) == QLatin1Char('1');
    return sel;
}

QString ExcludedDaysToText(const std::array<bool, 8>& selected)
{
    QString s;
    for (bool b : selected) s += b ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}

// The order is part of the stored format: reordering these items would change the meaning of texts
// already saved.
QStringList ExcludedDayItems()
{
    return {QStringLiteral("日"), QStringLiteral("月"), QStringLiteral("火"), QStringLiteral("水"),
            QStringLiteral("木"), QStringLiteral("金"), QStringLiteral("土"), QStringLiteral("平日")};
}

// Replaces the runner used by RunCustomQueryHook. Passing an empty function brings back the
// not-built notice.
void SetCustomQueryRunner(std::function<void(int)> run) { queryRunner() = std::move(run); }

void RunCustomQueryHook(int index)
{
    if (queryRunner())
        queryRunner()(index);
    else
        NotBuilt(QStringLiteral("カスタムクエリ"));
}

// ---- the window ---------------------------------------------------------------

QStringList OperationSettings::TabCaptions()
{
    // The order here is the tab numbering from 1 to 7 that enterTab and saveTab switch on, and
    // showError looks up captions by it. A new or moved tab has to be changed in all of these
    // places.
    return {QStringLiteral("日付設定"), QStringLiteral("シフト作成時設定"), QStringLiteral("書式・動作設定"),
            QStringLiteral("休日設定"), QStringLiteral("祝日表"), QStringLiteral("全勤務データ"),
            QStringLiteral("カスタマイズ")};
}

OperationSettings::OperationSettings() = default;
OperationSettings::~OperationSettings() = default;

bool OperationSettings::open()
{
    gFlags.DataChanged = 0;
    gFlags.SubDataChanged = 0;
    gFlags.PeriodChanged = 0;
    // The program's keyed connection on the current database; never a
    // reopen without the password.
    if (OpenCn()) {
        // A nonzero answer from OpenCn means the connection failed. Nothing has been loaded yet,
        // so the caller just gives up the window.
        showError(OpenError(LastOpenResult()), operation_settings::Failed::Open);
        return false;
    }
    bool ok = false;
    const qint64 stored = GetDt(kBase, QStringLiteral("動作設定タブNo"), true).toInt64(&ok);
    // A missing, unreadable or out-of-range tab number opens tab 1. The number is only remembered
    // here; loading happens when selectTab is called.
    startTab_ = ok && stored >= 1 && stored <= kTabCount ? static_cast<int>(stored) : 1;
    return true;
}

// The array is indexed by the tab number itself, so slot 0 stays unused. Numbers out of range are
// ignored.
void OperationSettings::markChanged(int tab)
{
    if (tab >= 1 && tab <= kTabCount) changed[static_cast<size_t>(tab)] = true;
}

bool OperationSettings::anyChanged() const
{
    for (int k = 1; k <= kTabCount; ++k)
        if (changed[static_cast<size_t>(k)]) return true;
    return false;
}

// For edits made on screen: a refused value becomes a message and false instead of an exception,
// so the caller can skip its change flags. The value still waits in the row for the tab's save.
bool OperationSettings::setBound(const QString& column, const Value& v)
{
    try {
        row.set(column, v);
        return true;
    } catch (const RosError& e) {
        showError(e);
        return false;
    }
}

bool OperationSettings::selectTab(int k)
{
    if (k < 1 || k > kTabCount || closed_) return false;
    // The tab being left is saved before another is loaded, since tabs 1 to 3 share one bound row.
    // If the save fails, the switch is refused and the old tab stays current with its input.
    // Selecting the current tab again saves and reloads it.
    if (current_ != 0 && !saveTab(current_)) return false;
    current_ = k;
    return enterTab(k);
}

bool OperationSettings::close()
{
    // A second close does nothing and succeeds. Otherwise the current tab is saved first, and a
    // failed save returns false with the recordsets still open, so the user can try again.
    if (closed_) return true;
    if (current_ != 0 && !saveTab(current_)) return false;
    try {
        // If no tab was ever entered, the number read at opening is written back, so the
        // remembered tab is kept.
        PutDt(kBase, QStringLiteral("動作設定タブNo"), current_ == 0 ? startTab_ : current_);
    } catch (const RosError& e) {
        // The settings were stored; only the tab the window opens on next
        // is lost, which is no box's worth.
        LogOut(QStringLiteral("動作設定タブNo ") + e.text());
    }
    row.close();
    holidayRs.close();
    allRs.close();
    waitRs.close();
    // Tells the program that settings changed if some tab was marked. Edits that do not call
    // markChanged are stored without raising this flag.
    if (anyChanged()) gFlags.DataChanged = 1;
    closed_ = true;
    return true;
}

bool OperationSettings::enterTab(int k)
{
    // While this is set, edit handlers such as dateTabEdit, formatEdit and periodClick return
    // early, so filling the controls is not mistaken for user input. It is cleared on failure too,
    // or later edits would be ignored.
    loading = true;
    try {
        switch (k) {
        case 1: LoadTabDate(); break;
        case 2: LoadTabCreate(); break;
        case 3: LoadTabFormat(); break;
        case 4: LoadTabHoliday(); break;
        case 5: LoadTabHolidayList(); break;
        case 6: LoadTabAllData(); break;
        case 7: LoadTabCustomize(); break;
        default: break;
        }
    } catch (const RosError& e) {
        loading = false;
        showError(e, operation_settings::Failed::Read);
        return false;
    }
    loading = false;
    return true;
}

bool OperationSettings::saveTab(int k)
{
    // The previous state is put back rather than false, so a save that runs while loading is
    // already on does not switch the guard off early.
    const bool wasLoading = loading;
    loading = true;
    try {
        switch (k) {
        case 1: SaveTabDate(); break;
        case 2: SaveTabCreate(); break;
        case 3: SaveTabFormat(); break;
        case 4: SaveTabHoliday(); break;
        case 5: SaveTabHolidayList(); break;
        case 6: SaveTabAllData(); break;
        case 7: SaveTabCustomize(); break;
        default: break;
        }
    } catch (const RosError& e) {
        loading = wasLoading;
        showError(e, operation_settings::Failed::Tab, k);
        return false;
    }
    loading = wasLoading;
    return true;
}

void OperationSettings::openRow(const QString& table)
{
    row.close();
    row.open(table);
}

void OperationSettings::writeRow() { row.write(); }

void OperationSettings::rebuildHolidayList()
{
    // Year and month come from the table, not from the bound row, so a changed period has to be
    // written before this runs.
    const qint32 year = static_cast<qint32>(GetDt(kPrime, QStringLiteral("作成年")).toInt64());
    const qint32 month = static_cast<qint32>(GetDt(kPrime, QStringLiteral("作成月")).toInt64());
    休日リスト作成(gModel.Holiday_List, year, month);
}

void OperationSettings::rebuildHolidayListAfterSave()
{
    // The settings are already stored at this point. A failure here goes to the log, so it is not
    // reported as a failed save.
    try {
        rebuildHolidayList();
    } catch (const RosError& e) {
        LogOut(QStringLiteral("作成日・動作設定 休日リスト作成 ") + e.text());
    }
}

// ---- tab 1 ----------------------------------------------------------------------

void OperationSettings::LoadTabDate()
{
    openRow(kPrime);
    SetMonthDays();
}

// Derives the length of the month from the row's year and month, pending values included, and
// refills the day list from it. periodClick relies on that list for its day clamp and must call
// this after changing the year or month.
void OperationSettings::SetMonthDays()
{
    const int year = static_cast<int>(row.value(QStringLiteral("作成年")).toInt64());
    const int month = static_cast<int>(row.value(QStringLiteral("作成月")).toInt64());
    const int days = MonthDays(year, month);
    monthDaysText = QString::number(days);
    dayList = DayItems(days);
    // Set only when it differs, so that merely opening the tab does not leave the row pending.
    if (row.isOpen() && row.value(QStringLiteral("月日数")).toInt64() != days) row.set(QStringLiteral("月日数"), days);
}

bool OperationSettings::periodClick(const QString& column, const QString& text)
{
    // One change of the period at a time: its question and its notice are
    // asked once, and the roster stored once, before anything is written.
    if (loading || periodChanging_) return true;
    // The questions and notices below let events through while they are open, so another click
    // could arrive in the middle. The rollback resets the flag on each way out, early returns
    // included.
    const QScopedValueRollback<bool> changing(periodChanging_, true);
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok) return false;
    // Another period puts another month on the sheet: an unsaved roster is
    // asked about before the period is stored (キャンセル keeps it as it was).
    const bool another = row.value(column).toInt64() != v;
    if (another && !AskBeforeReplacingRoster()) return false;
    // What the row holds before the change: a write the database refuses
    // takes it back, so that no later write stores the refused period
    // behind the refresh's back, and what was typed stays to be stored.
    const std::vector<Value> before = row.values();
    DatabasePeriod left;
    left.year = row.value(QStringLiteral("作成年")).toInt64();
    left.month = row.value(QStringLiteral("作成月")).toInt64();
    // Another year or month is entered with its own conditions when it has
    // a copy of them; a month without one carries the current conditions.
    const bool monthMoves = another && column != QStringLiteral("基準開始日");
    MonthEntry entered;
    try {
        db::Connection& cn = OpenedCn();
        {
            // The row as typed (概要, 説明) is the month shown's: stored before
            // its copy is kept, all in one savepoint with the move.
            db::Savepoint sp(cn, QStringLiteral("ros_period"));
            row.write();
            row.set(column, v);
            // The start day of the reference period carries the creation start day along, so both
            // hold the same day after this change.
            if (column == QStringLiteral("基準開始日")) row.set(QStringLiteral("作成開始日"), v);
            SetMonthDays();
            // The day clamp: neither day beyond the month.
            const int days = static_cast<int>(dayList.size());
            // Example: both days at 31 and a move to April, with 30 days, sets both to 30. Days
            // that fit are left as they are.
            for (const QString& c : {QStringLiteral("基準開始日"), QStringLiteral("作成開始日")}) {
                const qint64 d = row.value(c).toInt64();
                if (d > days) row.set(c, days);
            }
            const int year = static_cast<int>(row.value(QStringLiteral("作成年")).toInt64());
            const int month = static_cast<int>(row.value(QStringLiteral("作成月")).toInt64());
            // The holiday list reads the stored period: store it first,
            // through the one entry into a month (the month left kept as
            // its copy when it holds something of its own; the month
            // entered with its own copy, restored whole, or with the
            // current conditions as typed here).
            QString why;
            // The row's write is passed in as a callback, so it runs at the point of the month
            // change that EnterDatabaseMonth chooses. An answer other than 0 is a failure; the
            // throw leaves the block before the release below, and the reason ends up in the
            // message.
            if (EnterDatabaseMonth(cn, year, month, [&] { row.write(); }, &entered, &why) != 0)
                throw RosError(err::Database, QStringLiteral("%1年%2月の条件データを保存できないため、期間を変更しませんでした。\r\n%3")
                                                  .arg(left.year)
                                                  .arg(left.month)
                                                  .arg(why));
            sp.release();
        }
    } catch (const RosError& e) {
        // Nothing was stored: the row as it was, what was typed pending.
        try {
            // The row may have been closed on the way, so it is reopened before the old values go
            // back in. An error during this repair is dropped, because the first error is the one
            // to tell.
            if (!row.isOpen()) openRow(kPrime);
            row.setValues(before);
            SetMonthDays();
        } catch (const RosError&) {
        }
        showError(e);
        return false;
    }
    const bool restored = entered.conditions == MonthEntry::Conditions::Own;
    if (restored) {
        // The month's own row, as its copy brought it.
        try {
            // The month's own copy replaced the stored row, so the bound row no longer matches it.
            // A failed reload is reported but does not undo the change, which is already stored.
            LoadTabDate();
        } catch (const RosError& e) {
            showError(e, operation_settings::Failed::Read);
        }
    }
    // The period is stored: the refresh after the window brings the month,
    // another month as it is stored.
    markChanged(1);
    // The maximum keeps a stronger mark from an earlier change in the same session: a later change
    // of the start day does not take back that the month moved.
    gFlags.PeriodChanged = std::max(gFlags.PeriodChanged, monthMoves ? kPeriodAnotherMonth : 1);
    // The roster on the sheet is not the new period's to store.
    if (another) gApp.ShiftUnsaved = false;
    rebuildHolidayListAfterSave();
    // A damaged copy is told in place of the usual notice, so the user gets one box and not two.
    if (!entered.damaged.isEmpty())
        MsgBox(DamagedCopyText(static_cast<int>(row.value(QStringLiteral("作成年")).toInt64()),
                               static_cast<int>(row.value(QStringLiteral("作成月")).toInt64()), entered.damaged),
               btn::OkOnly | btn::Exclamation, DamagedCopyTitle());
    else
        ShowDateChangeNotice(restored);
    return true;
}

bool OperationSettings::dateTabEdit(const QString& column, const Value& v)
{
    if (loading) return true;
    if (!setBound(column, v)) return false;
    markChanged(1);
    if (column == QStringLiteral("作成期間")) gFlags.PeriodChanged = 1;
    return true;
}

// Returns 0 for an entry of the list and -1 after telling the user. The list name doubles as the
// title of the box. The match is exact, and days are checked against the month now shown: "31" is
// refused while the row is in April.
int OperationSettings::CheckDateCombo(const QString& listName, const QString& text)
{
    QStringList items;
    if (listName == QStringLiteral("cmb年"))
        items = YearItems();
    else if (listName == QStringLiteral("cmb月"))
        items = MonthItems();
    else
        items = dayList;
    if (!text.isEmpty() && items.contains(text)) return 0;
    MsgBox(QStringLiteral("入力に誤りがあります！"), btn::OkOnly, listName);
    return -1;
}

void OperationSettings::ShowDateChangeNotice(bool ownConditions)
{
    if (ownConditions) {
        MsgBox(QStringLiteral("%1年%2月の条件データ（名簿・要員設定表・予約／不可表など）は、その月に保存されているものを使います。")
                   .arg(row.value(QStringLiteral("作成年")).toInt64())
                   .arg(row.value(QStringLiteral("作成月")).toInt64()),
               btn::OkOnly, QStringLiteral("日付変更時のご注意"));
        return;
    }
    MsgBox(QStringLiteral("日付を変更した場合、要員設定表（場合により＋予約／不可表）も変更する必要がありますので御注意下さい。\n\n"
                          "月日数によっては、確保エラーとなることがあります。"),
           btn::OkOnly, QStringLiteral("日付変更時のご注意"));
}

void OperationSettings::SaveTabDate()
{
    // Written before the rebuild, which reads the stored year and month. The rebuild is skipped if
    // nothing on this tab was marked as changed.
    writeRow();
    row.close();
    if (changed[1]) rebuildHolidayListAfterSave();
}

// ---- tab 2 ----------------------------------------------------------------------

void OperationSettings::LoadTabCreate()
{
    openRow(kBase);
    // The two automatic adjustments exclude each other: stored both on, the
    // work-day adjustment stays on and the tab writes the work-hour one off,
    // as its check boxes show them.
    if (row.value(QStringLiteral("勤務日数調整")).toBool() && row.value(QStringLiteral("勤務時間調整")).toBool()) {
        row.set(QStringLiteral("勤務時間調整"), 0);
        markChanged(2);
    }
    excludedDays = ExcludedDaysFromText(NullToSpc(row.value(QStringLiteral("自動調整除外曜日"))));
    priorityItems.clear();
    priorityItems << QString();
    // Rest kinds cannot be given priority, so they are left out. The empty items before and after
    // stand for no priority; setPriorityShift turns an empty abbreviation into 0.
    for (int j = 1; j <= gModel.Type_Cnt; ++j) {
        const qint32 no = ShiftNoAt(j);
        if (!IsRestShift(no)) priorityItems << ShiftAbbr(no);
    }
    priorityItems << QString();
    priorityAbbr = ShiftAbbr(NullToZero(row.value(QStringLiteral("荷重_優先勤務"))));
    priorityFactor[0] = NullToSpc(row.value(QStringLiteral("荷重_優先勤務倍率_今期")));
    priorityFactor[1] = NullToSpc(row.value(QStringLiteral("荷重_優先勤務倍率")));
    sectionOpen[0] = row.value(QStringLiteral("荷重_設定展開")).toBool();
    sectionOpen[1] = row.value(QStringLiteral("試行_設定展開")).toBool();
    // The target list follows the master table, so row j is the kind at
    // position j.
    targetItems = TargetShiftItems();
    const QString stored = NullToSpc(row.value(QStringLiteral("勤務リスト")));
    // Reading the text and writing it again turns the older digit form into the number list and
    // drops numbers the master no longer has. Where shift numbers equal positions, "101" becomes
    // "1,3,". Text already in that form is not set, so the row does not become pending for
    // nothing.
    targetSelected = TargetShiftsFromText(stored, gModel.Type_Cnt);
    const QString text = ShiftListToText(targetSelected);
    if (text != stored) row.set(QStringLiteral("勤務リスト"), text);
}

// Stored at once, unlike the weights, which wait for the tab's save. The bound row gets the same
// number, so that reads and a later write of the row agree with the table. An unknown abbreviation
// is stored as 0 and shown as empty.
void OperationSettings::setPriorityShift(const QString& abbr)
{
    const qint32 no = abbr.isEmpty() ? 0 : std::max<qint32>(0, ShiftNoOfAbbr(abbr));
    PutDt(kBase, QStringLiteral("荷重_優先勤務"), no);
    if (row.isOpen() && row.table() == kBase) row.set(QStringLiteral("荷重_優先勤務"), no);
    priorityAbbr = no == 0 ? QString() : abbr;
}

void OperationSettings::setPriorityFactor(int index, const QString& text)
{
    const QString column = index == 0 ? QStringLiteral("荷重_優先勤務倍率_今期") : QStringLiteral("荷重_優先勤務倍率");
    // Val reads the number at the start of the text and gives 0 if there is none, so odd input is
    // not refused here as it is in setWeight. The screen keeps the text as typed.
    const int v = vb::CInt(vb::Val(text));
    PutDt(kBase, column, v);
    if (row.isOpen() && row.table() == kBase) row.set(column, v);
    priorityFactor[static_cast<size_t>(index & 1)] = text;
}

// The index must be a valid position in Weights(); it is not checked. Refused text leaves the row
// as it was, and false lets the caller restore the field.
bool OperationSettings::setWeight(int index, const QString& text)
{
    int v = 0;
    if (!ParseWholeBelow10000(text, v)) {
        MsgBox(QStringLiteral("9999以下の値を入力してください。"), btn::OkOnly, TiTle());
        return false;
    }
    return setBound(QString::fromUtf8(Weights()[static_cast<size_t>(index)].column), v);
}

bool OperationSettings::setTries(int index, const QString& text)
{
    int v = 0;
    if (!ParseWholeBelow10000(text, v)) {
        MsgBox(QStringLiteral("9999以下の値を入力してください。"), btn::OkOnly, TiTle());
        return false;
    }
    return setBound(QString::fromUtf8(Tries()[static_cast<size_t>(index)].column), v);
}

// The weights change in the bound row and wait for the tab's save, while the priority shift and
// its two factors are written immediately by their setters. The priority shift is cleared in both
// cases; the factors become 0 or 10.
void OperationSettings::weightDefaults(bool minimum)
{
    for (const WeightDef& w : Weights()) row.set(QString::fromUtf8(w.column), minimum ? 0 : w.defaultValue);
    setPriorityShift(QString());
    setPriorityFactor(0, minimum ? QStringLiteral(" 0") : QStringLiteral("10"));
    setPriorityFactor(1, minimum ? QStringLiteral(" 0") : QStringLiteral("10"));
}

void OperationSettings::triesDefaults(bool minimum)
{
    // The minimum differs by entry, so it comes from the table instead of being 0 throughout as
    // for the weights.
    for (const TriesDef& t : Tries()) row.set(QString::fromUtf8(t.column), minimum ? t.minimum : t.defaultValue);
}

void OperationSettings::setSectionOpen(int index, bool open)
{
    const QString column = index == 0 ? QStringLiteral("荷重_設定展開") : QStringLiteral("試行_設定展開");
    PutDt(kBase, column, open);
    if (row.isOpen() && row.table() == kBase) row.set(column, open);
    sectionOpen[static_cast<size_t>(index & 1)] = open;
}

// Filling the list can raise selection signals; the loading test keeps them from writing a
// half-built selection back to the row.
void OperationSettings::setTargetSelection(const std::vector<bool>& selected)
{
    if (loading) return;
    targetSelected = selected;
    row.set(QStringLiteral("勤務リスト"), ShiftListToText(selected));
}

void OperationSettings::setExcludedDays(const std::array<bool, 8>& selected)
{
    if (loading) return;
    excludedDays = selected;
    row.set(QStringLiteral("自動調整除外曜日"), ExcludedDaysToText(selected));
}

void OperationSettings::setRestColour(int code)
{
    if (!setBound(QStringLiteral("休み色"), code)) return;
    // While loading, the value is set but the change marks are skipped, so showing the tab does
    // not announce a new colour.
    if (loading) return;
    gFlags.SubDataChanged = 2;
    ChangeFlagAdd(QStringLiteral("休み色"));
}

// A symbol already used as a shift abbreviation is refused, since the two could not be told apart
// on the roster. An unchanged symbol returns true without marking anything. A new one is announced
// under the same change key as the rest colour.
bool OperationSettings::setRestSymbol(const QString& text)
{
    if (!text.isEmpty() && LookupShiftNoByAbbr(text) > 0) {
        MsgBox(QStringLiteral("「%1」は勤務略称に使用されています。別の記号にして下さい！").arg(QuotedValue(text)), btn::OkOnly,
               QStringLiteral("記号重複"));
        return false;
    }
    if (NullToSpc(row.value(QStringLiteral("休み記号"))) == text) return true;
    if (!setBound(QStringLiteral("休み記号"), text)) return false;
    if (!loading) {
        gFlags.SubDataChanged = 2;
        ChangeFlagAdd(QStringLiteral("休み色"));
        markChanged(2);
    }
    return true;
}

bool OperationSettings::pickRestColour()
{
    const Value chosen = PickColour(Value(NullToSpc(row.value(QStringLiteral("休み色")))));
    // A cancelled dialog or an empty choice leaves the colour alone and returns false.
    if (!gDialog.DialogOk || NullToSpc(chosen).isEmpty()) return false;
    setRestColour(static_cast<int>(chosen.toInt64()));
    return true;
}

void OperationSettings::pastDataSwitch(const QString& column, bool on)
{
    if (!setBound(column, on) || loading) return;
    markChanged(2);
    ChangeFlagAdd(QStringLiteral("過去データ"));
}

void OperationSettings::SaveTabCreate()
{
    writeRow();
    row.close();
}

// ---- tab 3 ----------------------------------------------------------------------

void OperationSettings::LoadTabFormat()
{
    openRow(kFormat);
    // This option lives in the period table, not in the table this tab binds, so it is read
    // separately and setOptWeek writes it directly. Any value but 1 counts as fixed by date.
    optWeek = GetDt(kPrime, QStringLiteral("不可予約_曜日固定")).toInt64() == 1 ? 1 : 0;
}

bool OperationSettings::formatEdit(const QString& column, const Value& v)
{
    if (loading) return true;
    if (!setBound(column, v)) return false;
    // These columns are stored like the others but do not mark the tab, so editing them alone does
    // not raise DataChanged when the window closes.
    static const QStringList unmarked = {QStringLiteral("試行回数"), QStringLiteral("シフト表非初期化"),
                                         QStringLiteral("最新シフト自動読込"), QStringLiteral("HTML_SheetData")};
    if (!unmarked.contains(column)) markChanged(3);
    if (column == QStringLiteral("過去参照スパン")) ChangeFlagAdd(QStringLiteral("過去データ"));
    return true;
}

bool OperationSettings::setOptWeek(int index)
{
    if (loading) return true;
    const QString what = index == 1 ? QStringLiteral("曜日") : QStringLiteral("日にち");
    const int a = MsgBox(QStringLiteral("[予約勤務]/[不可勤務]のデータを - %1 - に固定します。\n\nデータは再入力が必要となります。\n\nよろしいですか？")
                             .arg(what),
                         btn::OkCancel, QStringLiteral("データ変更"));
    // Nothing is written before the user agrees. False tells the caller to put the option back as
    // it was.
    if (a != answer::Ok) return false;
    PutDt(kPrime, QStringLiteral("不可予約_曜日固定"), index);
    if (index == 1) {
        QDate first = gModel.基準開始日付;
        if (!first.isValid()) {
            const int y = static_cast<int>(GetDt(kPrime, QStringLiteral("作成年")).toInt64());
            const int m = static_cast<int>(GetDt(kPrime, QStringLiteral("作成月")).toInt64());
            const int d = static_cast<int>(GetDt(kPrime, QStringLiteral("基準開始日")).toInt64());
            // Without a valid start date in the model, one is worked out from the stored period. A
            // start day of 0 is treated as 1, and a day past the end of the month runs on into the
            // next.
            first = QDate(y, 1, 1).addMonths(m - 1).addDays(std::max(1, d) - 1);
        }
        // Qt counts Monday as 1 and Sunday as 7; the remainder turns Sunday into 0 before 1 is
        // added. Friday, 5, becomes 6 and Saturday, 6, becomes 7.
        const int w = first.dayOfWeek() % 7 + 1;  // Sunday 1
        PutDt(kPrime, QStringLiteral("条件開始曜日_予約"), w);
        PutDt(kPrime, QStringLiteral("条件開始曜日_不可"), w);
    }
    optWeek = index;
    return true;
}

bool OperationSettings::choosePicture()
{
    const QString parts = InProgramFolder(QStringLiteral("parts"));
    // The filter is a run of description and pattern pairs, each part ended by a null character,
    // which is why the pieces are joined with QChar(0).
    const QString filter = QStringLiteral("画像ファイル(*.bmp;*.gif;*.jpg;*.png)") + QChar(0) +
                           QStringLiteral("*.bmp;*.gif;*.jpg;*.png") + QChar(0) + QStringLiteral("すべてのファイル(*.*)") +
                           QChar(0) + QStringLiteral("*.*") + QChar(0);
    const QString chosen = OpenFileDialog(parts, 1, QStringLiteral("画像ファイルの選択"), filter, 0,
                                          NullToSpc(row.value(QStringLiteral("作成例背景図"))));
    if (chosen.isEmpty()) return false;
    // The roster sheet takes a picture of parts/ by its bare name.
    const QFileInfo fi(StripQuotes(chosen));
    // Both paths are cleaned before they are compared, so different spellings of separators or
    // dots do not matter. A picture in a subfolder of parts is refused too, because its bare name
    // would not lead to it.
    if (QDir::cleanPath(fi.absolutePath()) != QDir::cleanPath(QFileInfo(parts).absoluteFilePath())) {
        MsgBox(QStringLiteral("背景図は「parts」フォルダの画像から選択して下さい。\n\n%1").arg(fi.absoluteFilePath()),
               btn::OkOnly | btn::Exclamation, TiTle());
        return false;
    }
    return formatEdit(QStringLiteral("作成例背景図"), fi.fileName());
}

void OperationSettings::SaveTabFormat()
{
    writeRow();
    // The menu shows what the row holds now that it is written (read from
    // the table only when the tab's row could not be opened).
    const QString reMake = QStringLiteral("シフト表非初期化");
    // Taken before the row is closed, since a closed BoundRow answers with an empty Value and the
    // menu would lose its check mark.
    const bool on = row.isOpen() ? row.value(reMake).toBool() : GetDt(kFormat, reMake).toBool();
    row.close();
    mainWindow().SetMenuChecked(QStringLiteral("mnuReMake"), on);
}

}  // namespace ros
