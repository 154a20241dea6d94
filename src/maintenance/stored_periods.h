// The stored-period window (frm既存シフト読込) without its widgets: the list
// of the periods stored in the database, newest first, with their row
// counts and whether their conditions were saved; the delete of a period;
// the auto-load option; and the load of a period into the workbook
// (cmd読み込み_Click), which also runs without the window at start-up and
// after a sample database is opened (LoadLatestStoredPeriod).
#pragma once

#include <QDate>
#include <QString>

#include <functional>
#include <vector>

namespace ros {

namespace db {
class Connection;
}

// The calendar date (year, month, day) with month and day out of range
// rolling over as calendar arithmetic does (month 0 is December of the
// year before, day 0 the last day of the month before).
QDate CalendarDate(int year, int month, int day);

// What a box says of a stored month the load put on the sheet (and in the
// database): 「<year>年<month>月のシフト表を読み込みました。…」.
QString LoadedMonthText(const QDate& start);

// One row of the period list.
struct StoredPeriodRow {
    QDate start;             // PeriodStart
    QDate end;               // PeriodEnd
    qint64 count = 0;        // stored roster rows of the period (0: its conditions alone were kept)
    bool snapshot = false;   // the month's conditions were saved
    QString texts[5];        // the five columns as shown
};

class StoredPeriodForm {
public:
    // Form_Load: the option, the list for 12 months (a returned text is
    // shown), the option once more.
    void Form_Load();
    // Fill the list with the stored periods among the `months` periods
    // back from the newest stored date (from the newest month whose
    // conditions were kept when no roster is stored), every later month
    // whose conditions alone were kept, and the current period when it is
    // stored: a later copy hides no stored roster; "" or
    // "データがありません！".
    // A month with neither rows nor a copy of its conditions is passed
    // over, so older months stay listed; one with a copy alone is listed
    // with the count "-" (not the month the database holds: on the sheet
    // with its live tables). The current period is selected when its
    // roster is stored, else the newest stored roster (else the first row).
    QString 期間リスト作成(int months);
    // The list as the month the database holds alone, selected, when its
    // roster is stored (false, the list empty, when it is not).
    bool listHeldMonth();
    // The first row with a stored roster (-1: none).
    int newestRostered() const;
    // "全期間表示": the list for 240 months.
    void cmdDispAll_Click();
    // Delete the selected period's rows and its snapshot in one
    // transaction, then rebuild the list and refresh the workbook; a month
    // whose conditions alone were kept loses its copy (nothing on the
    // sheet changes).
    void cmd削除_Click();
    // Load the selected period into the workbook, after the save question
    // when the sheet holds an unsaved roster (キャンセル loads nothing). True
    // when it was loaded (the window is then to be unloaded); the loaded
    // month is not unsaved. Live tables that cannot be kept are told in a
    // box, nothing loaded.
    bool cmd読み込み_Click();
    // The selected period's load alone, a failure raised to the caller,
    // which tells it (the newest period loaded for a command that opened a
    // database). True when it was loaded; false with notKept() when the
    // live tables could not be kept.
    bool loadOrRaise();
    // Unload: with the window visible, store the option. After a load, a
    // fault of the file that keeps the option from being stored is told in
    // one box as such (the month loaded, the option not stored) and not
    // raised.
    void Unload(bool visible);
    // The first date of the month this window loaded (invalid: none).
    const QDate& loaded() const { return loaded_; }
    // Why the last load loaded nothing: the live condition tables could not
    // be kept as their month's copy (empty: no such reason).
    const QString& notKept() const { return notKept_; }

    const std::vector<StoredPeriodRow>& rows() const { return rows_; }
    int selected() const { return selected_; }  // 0-based, -1 none
    void select(int row) { selected_ = row >= 0 && row < static_cast<int>(rows_.size()) ? row : -1; }
    bool autoLoad() const { return autoLoad_; }       // chk最新シフト自動読込
    void setAutoLoad(bool on) { autoLoad_ = on; }
    const QString& caption() const { return caption_; }            // the window's caption
    const QString& dispAllCaption() const { return dispAllCaption_; }  // cmdDispAll
    bool buttonsEnabled() const { return buttonsEnabled_; }
    bool dispAllEnabled() const { return dispAllEnabled_; }
    bool unloaded() const { return unloaded_; }
    // The load step found no stored row at all (and said so): the menu
    // command's box is all there is to show.
    bool nothingStored() const { return nothingStored_; }

    // Called whenever what the window shows changed (caption, progress,
    // buttons, list); the window repaints from the state above.
    std::function<void()> changed;

private:
    void notify();
    // The row of the period that begins on `start`, added when it has a
    // stored roster or (but for the month whose prefix is `own`) a copy of
    // its conditions; true when its roster is stored.
    bool addRow(db::Connection& cn, const QDate& start, const QString& own);
    // The load of the selected period, in one transaction: the month the
    // database holds keeps its live condition tables (only its stored
    // roster comes back); another month's copy goes over them once they
    // are kept as their month's copy (nothing is loaded when they cannot
    // be: notKept()). A month whose conditions alone were kept loads with
    // no stored roster.
    bool load();

    std::vector<StoredPeriodRow> rows_;
    int selected_ = -1;
    bool autoLoad_ = false;
    QString caption_ = QStringLiteral("既存シフト読込");
    QString dispAllCaption_ = QStringLiteral("全期間表示");
    bool buttonsEnabled_ = true;
    bool dispAllEnabled_ = true;
    bool unloaded_ = false;
    bool nothingStored_ = false;
    QDate loaded_;
    QString notKept_;
};

// The refresh after 作成日・動作設定 entered another month (its own copy
// of the conditions made the live tables): the month's stored roster put
// on the sheet as シフト表読込 puts it, the sheet then as stored. False
// when the month has no stored roster (the caller refreshes it as a month
// without one), its copy's tables, when it was entered with one, brought
// up to the schema; a failure raised.
bool LoadEnteredStoredMonth();

// The start-up and the sample-database command: the window's list
// without showing it, the load of the row it selected (the current period
// when its roster is stored, else the newest stored roster), and the
// option put on again (the loaded snapshot may hold it off). No stored
// roster, or a current period later than every stored one, loads nothing
// and leaves the current period as it is, with one line in the log and no
// box. The load keeps the live condition tables as the window's does (the
// current period with them, another month only once they are kept); when
// they cannot be kept, nothing is loaded (a line in the log). True when a
// period was loaded. An error is shown and logged, never
// raised, except a fault of the database's file, which is raised for the
// caller's command to tell; `loaded` (when given) is then the first date
// of the month loaded before the fault, or an invalid date when none was.
bool LoadLatestStoredPeriod(QDate* loaded = nullptr);

}  // namespace ros
