#include "maintenance/stored_periods.h"
#include "platform/os/value_date.h"

#include "common/logs.h"
#include "common/main_busy.h"
#include "common/main_window_services.h"
#include "common/notices.h"
#include "common/state.h"
#include "common/stop_wait.h"
#include "maintenance/save_question.h"
#include "maintenance/snapshots.h"
#include "model/creation_conditions.h"
#include "model/lookups.h"
#include "model/model_state.h"
#include "model/prime_loader.h"
#include "model/shift_kinds.h"
#include "model/stored_rosters.h"
#include "model/workbook/model_load.h"
#include "model/workbook/prev_period.h"
#include "model/workbook/roster_colouring.h"
#include "model/workbook/roster_transfer.h"
#include "model/workbook/sheet_appearance.h"
#include "model/workbook/workbook_bridge.h"
#include "model/workbook/workbook_display.h"
#include "model/workbook/workbook_handles.h"
#include "model/workbook/workbook_refresh.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/os/error.h"
#include "platform/ui/ui.h"
#include "store/connections.h"
#include "store/db_release.h"
#include "store/holiday_list.h"
#include "store/settings.h"
#include "store/upgrade.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <algorithm>

namespace ros {

namespace {

const QString kAutoLoad = QStringLiteral("最新シフト自動読込");
const QString kValues = QStringLiteral("T_設定値");
const QString kDispAll = QStringLiteral("全期間表示");

bool isOn(const Value& v)
{
    if (v.isNull() || v.isEmpty()) return false;
    bool ok = false;
    const double d = v.toReal(&ok);
    return ok ? d != 0 : v.toText().compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

QString ymd(const QDate& d) { return d.toString(QStringLiteral("yyyy/MM/dd")); }

QString macroRef(const char* macro)
{
    return gPaths.ExcelName + QStringLiteral("!MyMainから起動.") + QString::fromUtf8(macro);
}

// A macro run whose failure reaches the caller.
void runMacroArgs(const char* macro, bool arg) { RunWorkbookMacroChecked(QString::fromUtf8(macro), arg); }

QString yearMonth(const QDate& d) { return d.toString(QStringLiteral("yyyy年M月")); }

// The first days of the periods whose conditions were kept (their copy of
// T_PrimeData) other than the one whose prefix is `own`, newest first.
std::vector<QDate> copiedMonths(db::Connection& cn, int startDay, const QString& own)
{
    static const QRegularExpression copy(QStringLiteral("^([0-9]{4})([0-9]{2})_T_PrimeData$"));
    std::vector<QDate> months;
    for (const QString& table : cn.tables()) {
        const QRegularExpressionMatch match = copy.match(table);
        const int year = match.hasMatch() ? match.captured(1).toInt() : 0;
        const int month = match.hasMatch() ? match.captured(2).toInt() : 0;
        if (year < 100 || month < 1 || month > 12 || SnapshotPrefix(year, month) == own) continue;
        months.push_back(CalendarDate(year, month, startDay));
    }
    std::sort(months.begin(), months.end(), [](const QDate& x, const QDate& y) { return x > y; });
    return months;
}

}  // namespace

QString LoadedMonthText(const QDate& start)
{
    return QStringLiteral("%1年%2月のシフト表を読み込みました。シートのシフト表はデータベースに保存されているとおりです。")
        .arg(start.year())
        .arg(start.month());
}

QDate CalendarDate(int year, int month, int day)
{
    const int m0 = month - 1;
    const int y = year + (m0 >= 0 ? m0 / 12 : -((11 - m0) / 12));
    const int m = ((m0 % 12) + 12) % 12 + 1;
    return QDate(y, m, 1).addDays(day - 1);
}

void StoredPeriodForm::notify()
{
    if (changed) changed();
}

void StoredPeriodForm::Form_Load()
{
    autoLoad_ = isOn(GetDt(kValues, kAutoLoad, true));
    const QString msg = 期間リスト作成(12);
    nothingStored_ = !msg.isEmpty();
    if (nothingStored_) MsgBox(msg, btn::OkOnly | btn::SystemModal);
    autoLoad_ = isOn(GetDt(kValues, kAutoLoad, true));
    notify();
}

QString StoredPeriodForm::期間リスト作成(int months)
{
    const QString savedCaption = dispAllCaption_;
    struct PutBack {
        StoredPeriodForm* f;
        QString caption;
        ~PutBack()
        {
            f->dispAllCaption_ = caption;
            f->notify();
        }
    } putBack{this, savedCaption};
    rows_.clear();
    selected_ = -1;

    db::Connection& cn = OpenedCn();
    // The newest date that reads as a date: a row whose date is a stray
    // text must not hide every stored period (the start names such rows).
    const Value last = cn.scalar(
        QStringLiteral("SELECT Max(\"日付\") FROM \"Q_勤務表\" WHERE typeof(\"日付\") = 'text' AND date(\"日付\") IS NOT NULL"));
    const QDate newest = last.isNull() || last.isEmpty() ? QDate() : ValueDate(last);

    const RosterModel& m = gModel;
    const int b = m.基準開始日 > 0 ? m.基準開始日 : 1;
    // With a start day other than the 1st the newest period begins in the
    // month before the newest date's month; a later month whose conditions
    // alone were kept begins the list.
    const QDate newestRoster = !newest.isValid() ? QDate()
                               : b == 1          ? QDate(newest.year(), newest.month(), 1)
                                                 : CalendarDate(newest.year(), newest.month() - 1, b);
    // The month the database holds is on the sheet with its live tables:
    // its copy alone lists nothing.
    const DatabasePeriod held = ReadDatabasePeriod();
    const QString own = held.held() ? held.prefix() : QString();
    const std::vector<QDate> copies = copiedMonths(cn, b, own);
    // The months back from the newest stored roster (from the newest copy
    // when no roster is stored), every later month whose conditions alone
    // were kept, and the month the workplace is on: a later copy never
    // hides a stored roster.
    const QDate first = newestRoster.isValid() ? newestRoster : copies.empty() ? QDate() : copies.front();
    if (!first.isValid()) return QStringLiteral("データがありません！");
    const QDate current = m.作成年 > 0 ? CalendarDate(m.作成年, m.作成月, b) : QDate();
    std::vector<QDate> starts;
    for (int k = 1; k <= months; ++k) starts.push_back(CalendarDate(first.year(), first.month() - k + 1, b));
    std::vector<QDate> also{current};
    for (const QDate& c : copies)
        if (c > first) also.push_back(c);
    for (const QDate& a : also)
        if (a.isValid() && std::find(starts.begin(), starts.end(), a) == starts.end()) starts.push_back(a);
    std::sort(starts.begin(), starts.end(), [](const QDate& x, const QDate& y) { return x > y; });
    const int total = static_cast<int>(starts.size());
    for (int k = 1; k <= total; ++k) {
        dispAllCaption_ = QStringLiteral("%1/%2").arg(k).arg(total);
        notify();
        const QDate start = starts[static_cast<size_t>(k - 1)];
        if (addRow(cn, start, own) && start == current) selected_ = static_cast<int>(rows_.size()) - 1;
    }
    if (selected_ < 0) selected_ = std::max(newestRostered(), rows_.empty() ? -1 : 0);
    return QString();
}

bool StoredPeriodForm::addRow(db::Connection& cn, const QDate& start, const QString& own)
{
    const QDate end = CalendarDate(start.year(), start.month() + 1, start.day() - 1);
    const qint64 count = CountShiftRecords(start, end);
    const QString prefix = SnapshotPrefix(start.year(), start.month());
    const bool snapshot = cn.hasTable(prefix + QStringLiteral("T_PrimeData"));
    // A month with neither rows nor a copy of its conditions is passed
    // over: older months stay reachable. One whose conditions alone were
    // kept (the period moved to it, and away again, without a stored
    // roster) is listed, so that what was committed there can be loaded.
    if (count <= 0 && (!snapshot || prefix == own)) return false;
    StoredPeriodRow row;
    row.start = start;
    row.end = end;
    row.count = std::max<qint64>(count, 0);
    row.snapshot = snapshot;
    const int n = static_cast<int>(rows_.size()) + 1;
    row.texts[0] = (QStringLiteral("    ") + QString::number(n)).right(3);
    row.texts[1] = ymd(start);
    row.texts[2] = ymd(end);
    row.texts[3] = row.count > 0 ? QString::number(row.count) : QStringLiteral("-");
    row.texts[4] = row.snapshot ? QStringLiteral("○") : QStringLiteral("-");
    rows_.push_back(row);
    return row.count > 0;
}

bool StoredPeriodForm::listHeldMonth()
{
    rows_.clear();
    selected_ = -1;
    const DatabasePeriod held = ReadDatabasePeriod();
    if (!held.held()) return false;
    const QDate start = CalendarDate(static_cast<int>(held.year), static_cast<int>(held.month),
                                     held.startDay > 0 ? static_cast<int>(held.startDay) : 1);
    // Listed by its stored roster alone: its copy is the live tables now.
    if (!addRow(OpenedCn(), start, held.prefix())) {
        rows_.clear();
        return false;
    }
    selected_ = 0;
    return true;
}

int StoredPeriodForm::newestRostered() const
{
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].count > 0) return static_cast<int>(i);
    return -1;
}

void StoredPeriodForm::cmdDispAll_Click()
{
    dispAllEnabled_ = false;
    notify();
    struct Enable {
        StoredPeriodForm* f;
        ~Enable()
        {
            f->dispAllEnabled_ = true;
            f->notify();
        }
    } enable{this};
    const QString msg = 期間リスト作成(240);
    if (!msg.isEmpty()) MsgBox(msg, btn::OkOnly | btn::SystemModal);
}

void StoredPeriodForm::cmd削除_Click()
{
    if (rows_.empty() || selected_ < 0) return;
    const StoredPeriodRow row = rows_[static_cast<size_t>(selected_)];
    if (row.count <= 0 && !row.snapshot) {
        MsgBox(QStringLiteral("勤務データはありません"), btn::OkOnly | btn::SystemModal);
        return;
    }
    // A month whose conditions alone were kept: its copy is what goes.
    const QString what = row.count > 0 ? QStringLiteral("の勤務データを削除します。")
                                       : QStringLiteral("の条件データを削除します（勤務データは保存されていません）。");
    if (MsgBox(ymd(row.start) + QStringLiteral("～") + ymd(row.end) + what + QStringLiteral("\r\nよろしいですか？"),
               btn::OkCancel | btn::SystemModal, QStringLiteral("削除確認")) != answer::Ok)
        return;
    {
        // The rows and the snapshot together, or neither.
        db::Connection& cn = OpenedCn();
        db::Transaction tx(cn);
        cn.execute(QStringLiteral("DELETE FROM \"T_勤務表\" WHERE \"日付\" >= ?1 AND \"日付\" <= ?2"),
                   {Value(row.start), Value(row.end)});
        QString why;
        if (DropSnapshotTables(GetSnapshotTables(), SnapshotPrefix(row.start.year(), row.start.month()), &why) != 0)
            throw RosError(err::Database, why);
        tx.commit();
    }
    // Only stored rows show on the sheet (the previous period's block).
    if (row.count > 0) gFlags.DataChanged = 1;
    期間リスト作成(12);
    if (row.count > 0 && xlSheet) {
        過去結果読込(true);
        int from = 1;
        int to = gModel.Day_Cnt;
        ReadTimeTable(from, to);
        勤務略称設定();
        勤務色設定();
        予約勤務強調表示();
        Cal(true, true, true);
    }
    MsgBox(QStringLiteral("削除完了"), btn::OkOnly | btn::SystemModal);
}

void StoredPeriodForm::Unload(bool visible)
{
    if (visible) {
        try {
            PutDt(kValues, kAutoLoad, Value(autoLoad_));
        } catch (const RosError& e) {
            // After a load the month is on the sheet and in the file: a fault
            // of the file now costs the option alone, and is told so.
            if (!loaded_.isValid() || FileFaultOf(e) == db::FileFault::None) throw;
            LogOut(QStringLiteral("シフト表読込: 読込後、起動時に自動読込を保存できませんでした ") + e.text());
            MsgBox(LoadedMonthFaultBoxText(LoadedMonthText(loaded_), e,
                                           QStringLiteral("「起動時に自動読込」の設定（%1）は保存されていません。"
                                                          "データベースが読めるようになってから、ファイル → シフト表読込 で"
                                                          "設定し直して下さい。")
                                               .arg(autoLoad_ ? QStringLiteral("オン") : QStringLiteral("オフ"))),
                   btn::OkOnly | btn::Exclamation, TiTle());
        }
    }
    unloaded_ = true;
}

bool StoredPeriodForm::cmd読み込み_Click()
{
    if (!SaveQuestionBeforeReplacing()) return false;
    TimeStamp(QStringLiteral("シフト表読込 Start"), true);
    buttonsEnabled_ = false;
    notify();
    bool loaded = false;
    try {
        loaded = load();
        if (!notKept_.isEmpty()) {
            LogOut(QStringLiteral("シフト表読込: ") + QString(notKept_).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
            MsgBox(notKept_ + QStringLiteral("\r\n\r\n") + RosterAsBeforeText(QStringLiteral("実行前")) +
                       QStringLiteral("\r\n\r\n条件データを保存できない原因（log フォルダの log.txt）を取り除いてから、"
                                      "もう一度読み込んで下さい。"),
                   btn::OkOnly | btn::Exclamation, QStringLiteral("シフト表読込"));
        }
    } catch (const RosError& e) {
        // A fault of the file is told in one box with the month kept.
        const QString told = FailedLoadBoxText(QStringLiteral("シフト表読込"), e);
        const QString text = told.isEmpty() ? e.text() : told;
        LogOut(QStringLiteral("シフト表読込: ") + QString(text).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
        MsgBox(text, btn::OkOnly | btn::Critical, TiTle());
    }
    if (!loaded) buttonsEnabled_ = true;
    caption_ = QStringLiteral("既存シフト読込");
    notify();
    try {
        CloseDb();
        Cal(true, true, true);
    } catch (...) {
    }
    TimeStamp(QStringLiteral("シフト表読込 End"));
    return loaded;
}

bool StoredPeriodForm::loadOrRaise()
{
    struct Close {
        ~Close()
        {
            try {
                CloseDb();
                Cal(true, true, true);
            } catch (...) {
            }
        }
    } close;
    return load();
}

bool StoredPeriodForm::load()
{
    notKept_.clear();
    if (rows_.empty()) return false;
    // A run: nothing starts or is edited inside the load.
    const RunHold run{QString()};
    const StoredPeriodRow row = rows_[static_cast<size_t>(selected_ >= 0 ? selected_ : 0)];
    const Value params[] = {Value(row.start), Value(row.end)};
    // The period is loaded whole or not at all: a load that fails leaves
    // the month shown before, the model and the workbook (month), and the
    // condition tables with the holiday list made from them (tx), as it was.
    MonthLoad month(MonthLoad::Workbook::Kept);
    // The live tables kept, the copy put over them and every read and
    // write of the load after it, in one transaction on Cn committed once
    // the load has read everything: no other month's conditions are ever
    // left live, a program cut off on the way included (the next open
    // rolls the transaction's journal back).
    CnTransaction tx;
    const Value maxId = OpenedCn().scalar(
        QStringLiteral("SELECT Max(\"ID\") FROM \"T_勤務表\" WHERE \"日付\" >= ?1 AND \"日付\" <= ?2"), {params[0], params[1]});
    const QString copy = SnapshotPrefix(row.start.year(), row.start.month());
    // A month whose conditions alone were kept loads them with no stored
    // roster.
    if ((maxId.isNull() || maxId.isEmpty()) && !OpenedCn().hasTable(copy + QStringLiteral("T_PrimeData"))) {
        month.done();
        MsgBox(QStringLiteral("データがありません！"), btn::OkOnly | btn::SystemModal);
        return false;
    }
    // The live tables are the conditions of the month the database holds,
    // with whatever was committed since its copy was taken (a program
    // ended without its exit left the copy older). That month is loaded
    // with them; before another month's copy goes over them they are kept
    // as their month's copy, as the exit keeps them, and when they cannot
    // be, nothing is loaded. A read that fails here fails the load.
    const DatabasePeriod held = ReadDatabasePeriod();
    month.raiseFault();
    // The month is entered through the one entry into a month: the month
    // held already with its live tables; another with its copy put over
    // them whole, or, without one that can be, with the live tables as its
    // conditions (told below).
    MonthEntry entered;
    {
        const int year = row.start.year();
        const int mon = row.start.month();
        const auto carry = [&] {
            if (held.year == year && held.month == mon) return;
            PutDt(QStringLiteral("T_PrimeData"), QStringLiteral("作成年"), Value(year));
            PutDt(QStringLiteral("T_PrimeData"), QStringLiteral("作成月"), Value(mon));
            PutDt(QStringLiteral("T_PrimeData"), QStringLiteral("月日数"), Value(row.start.daysInMonth()));
        };
        QString why;
        if (EnterDatabaseMonth(OpenedCn(), year, mon, carry, &entered, &why) != 0) {
            month.raiseFault();  // a fault of the file fails the load as any other
            notKept_ = QStringLiteral("%1年%2月の条件データを保存できないため、%3を読み込みませんでした。\r\n%4")
                           .arg(held.year)
                           .arg(held.month)
                           .arg(yearMonth(row.start), why);
            month.done();
            return false;
        }
        month.raiseFault();  // a copy the file would not give is no missing one
    }
    if (entered.conditions == MonthEntry::Conditions::Held)
        LogOut(QStringLiteral("シフト表読込: ") + yearMonth(row.start) +
               QStringLiteral("は作業中の期間のため、条件データは現在のものを使い、保存済みのシフト表を表示します"));
    xl::Application& app = XlApplication();
    RosterSheet();  // raises while no workbook is open
    if (RunMacro(xlApp, macroRef("勤務Clear")) != 0 && LastBridgeError()) throw *LastBridgeError();

    // Whatever happens from here, the workbook's events, screen updating
    // and calculation, the progress window and the notice come back.
    DisplayRestore restore;
    app.setEnableEvents(false);
    RunScreenStateMacro();
    ProgressWindow progress(false);
    progress.setRange(1, 0, 15);
    progress.setValue(1, 0);
    const auto bar = [&](int n) { progress.setValue(1, n); };

    caption_ = QStringLiteral("%1年%2月のシフト表を読み込み中・・").arg(row.start.year()).arg(row.start.month());
    notify();
    DspSplashMsg(caption_);

    bar(15);
    if (entered.conditions == MonthEntry::Conditions::Carried) {
        if (!entered.damaged.isEmpty()) {
            // A copy there that cannot be restored whole is told as what it is.
            LogOut(QStringLiteral("シフト表読込: 条件データの復元なし ") + entered.damaged);
            MsgBox(DamagedCopyText(row.start.year(), row.start.month(), entered.damaged), btn::OkOnly | btn::Exclamation,
                   DamagedCopyTitle());
        } else {
            LogOut(QStringLiteral("シフト表読込: 条件データの保存なし"));
            MsgBox(row.start.toString(QStringLiteral("yyyy年MM月")) +
                       QStringLiteral("の条件データは保存されていません。\r\n\r\n現在の条件データが引き続き使用されます。"),
                   btn::OkOnly, QStringLiteral("保存データなし"));
        }
        gModel.作成年 = row.start.year();
        gModel.作成月 = row.start.month();
        gModel.Day_Cnt = row.start.daysInMonth();
    }

    bar(14);
    if (AddTableField() != 0) throw RosError(err::Database, QStringLiteral("データベースのオープンに失敗しました！"));
    LoadModel(LoadWhat::StoredPeriod);
    Cal(false, false, false);

    bar(13);
    const xl::Range table = NamedRange(QStringLiteral("Time_Table"));
    Array2<Value> grid = table.values();
    ClearAllSheetData();
    const xl::Range holidays = NamedRange(QStringLiteral("休日調査"));
    bar(13);
    holidays.clearContents();
    bar(11);

    ReadPrimeData();
    NamedRange(QStringLiteral("年")).setValue(Value(gModel.作成年));
    NamedRange(QStringLiteral("月")).setValue(Value(gModel.作成月));
    // Every loaded member on his row, with or without stored rows (a
    // member the month did not store keeps the row the grid holds: his
    // reservations).
    名簿更新();

    bar(10);
    bar(9);
    CloseAllCn();  // Cn stays open: the load's transaction holds it
    Cal(false, false, false);

    {
        db::Recordset rs;
        rs.open(OpenedCn(),
                QStringLiteral("SELECT \"T_勤務表\".\"ID\", \"T_名簿\".\"氏名\", \"日付\", \"勤務No\", \"休平日\", \"予約\" "
                               "FROM \"T_勤務表\" INNER JOIN \"T_名簿\" ON \"T_勤務表\".\"ID\" = \"T_名簿\".\"ID\" "
                               "WHERE \"日付\" >= ?1 AND \"日付\" <= ?2"),
                {params[0], params[1]});
        const int gridRows = grid.rowUpper();
        const int gridDays = grid.colUpper();
        QElapsedTimer sinceYield;
        sinceYield.start();
        int outside = 0;
        for (; !rs.eof(); rs.moveNext()) {
            if (sinceYield.elapsed() >= 10) {
                DoEvents();
                sinceYield.restart();
            }
            const qint32 id = static_cast<qint32>(rs.value(0).toInt64());
            const int r = MemberIndexOfId(id);
            if (r <= 0) continue;  // a member no longer on the roster
            const QDate date = ValueDate(rs.value(2));
            const qint64 d = row.start.daysTo(date) + 1;
            if (r > gridRows || d < 1 || d > gridDays || d > gModel.Day_Cnt) {
                ++outside;
                continue;
            }
            grid(r, static_cast<int>(d)) = Value(ShiftAbbr(static_cast<qint32>(rs.value(3).toInt64())));
        }
        if (outside > 0)
            LogOut(QStringLiteral("シフト表読込: 表の外の勤務データ %1 件を読み飛ばしました（%2～%3）")
                       .arg(outside)
                       .arg(ymd(row.start), ymd(row.end)));
    }

    bar(8);
    table.setValues(grid);
    bar(7);
    {
        int from = 1;
        int to = gModel.Day_Cnt;
        ReadTimeTable(from, to);
    }
    DspSplashMsg(caption_);
    bar(6);
    BuildHolidayList(gModel.作成年, gModel.作成月, gModel.基準開始日);
    休日調査読込();
    bar(5);
    RunScreenStateMacro();
    bar(4);
    bar(3);
    過去結果読込(true);
    runMacroArgs("基本情報設定", false);
    bar(2);
    勤務略称設定();
    勤務色設定();
    bar(1);
    予約勤務強調表示();
    Cal(true, true, true);
    mainWindow().InitMenu(0);
    Cal(false, false, false);
    // The sheet shows the stored month: nothing of it is unsaved (the
    // cells of a kind that is gone, which the refresh below empties, are
    // told, not marked).
    gApp.ShiftUnsaved = false;
    強制情報更新_後処理();
    // Nothing is made last with a fault held: a read that a step went past,
    // or a nested load that failed, ends the load here and the file keeps
    // the month before.
    month.ready();
    tx.commit();
    // The file holds the loaded month from here: the model and the sheet
    // keep it, whatever follows.
    month.keep();
    loaded_ = row.start;
    return true;
}

bool LoadEnteredStoredMonth()
{
    StoredPeriodForm form;
    if (form.listHeldMonth()) return form.loadOrRaise();
    // A month entered with its own copy and no stored roster: the copy's
    // tables brought up to the schema, as the load brings them.
    const DatabasePeriod held = ReadDatabasePeriod();
    if (held.held() && OpenedCn().hasTable(held.prefix() + QStringLiteral("T_PrimeData")) && AddTableField() != 0)
        throw RosError(err::Database, QStringLiteral("データベースのオープンに失敗しました！"));
    return false;
}

bool LoadLatestStoredPeriod(QDate* loadedMonth)
{
    // A period that cannot be listed or loaded is reported; the caller (the
    // start-up, the sample command) goes on with what is shown.
    bool loaded = false;
    if (loadedMonth) *loadedMonth = QDate();
    try {
        StoredPeriodForm form;
        // Nothing to load is no fault of the planner's: the workplace opens
        // on its own period, with one line in the log and no box.
        const QString none = form.期間リスト作成(12);
        const RosterModel& m = gModel;
        const QDate current = m.作成年 > 0 ? CalendarDate(m.作成年, m.作成月, m.基準開始日 > 0 ? m.基準開始日 : 1) : QDate();
        const QString shown = current.isValid() ? yearMonth(current) : QString();
        const int newest = none.isEmpty() ? form.newestRostered() : -1;
        if (newest < 0) {
            LogOut(QStringLiteral("最新シフト自動読込: 保存済みのシフト表はありません（") + shown + QStringLiteral("のまま）"));
        } else if (current.isValid() && current > form.rows()[static_cast<size_t>(newest)].start) {
            // The workplace is already on a month after every stored one
            // (its conditions are the live tables, kept by the snapshot at
            // each exit): going back to an older month would put that
            // month's conditions over the current ones.
            LogOut(QStringLiteral("最新シフト自動読込: ") + shown + QStringLiteral("は保存済みの最新期間（") +
                   yearMonth(form.rows()[static_cast<size_t>(newest)].start) + QStringLiteral("）より後のため、そのまま表示します"));
        } else {
            // The row the list selected: the current period when its roster
            // is stored, else the newest stored roster (a month whose
            // conditions alone were kept is the window's to load). The load
            // keeps the live tables first, or loads nothing.
            loaded = form.loadOrRaise();
            if (!form.notKept().isEmpty()) {
                LogOut(QStringLiteral("最新シフト自動読込: ") + QString(form.notKept()).replace(QStringLiteral("\r\n"), QStringLiteral(" ")) +
                       QStringLiteral(" ") + shown + QStringLiteral("のまま表示します"));
            }
            if (loaded && loadedMonth) *loadedMonth = form.loaded();
        }
        PutDt(kValues, kAutoLoad, Value(true));
    } catch (const RosError& e) {
        LogOut(QStringLiteral("最新シフト自動読込: ") + e.text());
        if (FileFaultOf(e) != db::FileFault::None) {
            // A fault of the file ends the caller's command, which tells it
            // once: not as a month left as before the command (the caller
            // may have opened another database), only the fault.
            ForgetFailedLoad();
            throw;
        }
        MsgBox(e.text(), btn::OkOnly | btn::Critical, TiTle());
    }
    return loaded;
}

}  // namespace ros
