#include "maintenance/snapshots.h"

#include "common/state.h"
#include "platform/os/clock.h"
#include "platform/os/error.h"
#include "platform/ui/ui.h"
#include "common/notices.h"
#include "model/model_state.h"
#include "model/month_load.h"
#include "model/workbook/roster_transfer.h"
#include "model/workbook/roster_workbook.h"
#include "model/workbook/workbook_handles.h"
#include "store/connections.h"
#include "model/stored_rosters.h"
#include "common/logs.h"
#include "store/schema.h"
#include "store/schema_ops.h"
#include "store/settings.h"
#include "platform/os/value_utils.h"
#include "store/recordset_access.h"
#include "platform/db/db_error.h"

#include <QRegularExpression>

#include <utility>

namespace ros {

using schema::DropTable;
using schema::lastSchemaError;

bool LikeMatch(const QString& name, const QString& pattern)
{
    QString re;
    re.reserve(pattern.size() * 2 + 2);
    re += u'^';
    for (const QChar c : pattern) {
        if (c == u'#') re += QStringLiteral("[0-9]");
        else if (c == u'?') re += u'.';
        else if (c == u'*') re += QStringLiteral(".*");
        else re += QRegularExpression::escape(QString(c));
    }
    re += u'$';
    return QRegularExpression(re, QRegularExpression::DotMatchesEverythingOption).match(name).hasMatch();
}

int DropTablesLike(const QString& pattern)
{
    int dropped = 0;
    try {
        db::Connection& cn = OpenedCn();
        // The catalogue's ordinary tables (no views, no system tables).
        for (const QString& t : cn.tables()) {
            if (t.startsWith(QLatin1String("sqlite_")) || !LikeMatch(t, pattern)) continue;
            if (DropTable(cn, t) != 0) throw RosError(err::Database, lastSchemaError());
            ++dropped;
        }
    } catch (const RosError& e) {
        LogResult(clock().now().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) + u' ' + e.text());
    }
    return dropped;
}

namespace {

// A failure of the save: shown unless silent, always logged.
int saveFailed(bool silent, const QString& text, QString* failure)
{
    if (failure) *failure = text;
    LogOut(text);
    if (!silent) MsgBox(text, btn::OkOnly | btn::Critical | btn::SystemModal, QStringLiteral("失敗"));
    return -1;
}

// A refusal of what the sheet shows (nothing failed): shown unless
// silent, always logged.
int saveRefused(bool silent, const QString& text, QString* failure, const QString& title = QStringLiteral("入力エラー"))
{
    if (failure) *failure = text;
    LogOut(text);
    if (!silent) MsgBox(text, btn::OkOnly | btn::Exclamation | btn::SystemModal, title);
    return -1;
}

// A failure of the roster's save: a fault of the database's file that the
// save's hold kept is told as the creation run tells one, naming the file,
// in place of `text`.
int rosterSaveFailed(bool silent, const QString& text, QString* failure)
{
    if (const RosError* fault = HeldFileFault())
        return saveFailed(silent,
                          FileFaultBoxText(QStringLiteral("シフト表の保存中に"), *fault,
                                           QStringLiteral("シートのシフト表はデータベースに保存されていません。")),
                          failure);
    return saveFailed(silent, text, failure);
}

// The refusal of a month that a failed read left part-read: what is so
// and what to do.
QString partReadText(const QString& detail)
{
    QString text = QStringLiteral("シフト表の読み込みが途中で失敗したため、保存できません。");
    if (!detail.isEmpty()) text += QStringLiteral("\r\n") + detail;
    return text + QStringLiteral("\r\n\r\nデータベースが読めるようになってから、オプション → 強制更新 を実行し、"
                                 "もう一度保存して下さい。\r\n\r\nシートのシフト表はデータベースに保存されていません。");
}

// What a box says of a loaded month that is not the database's period
// (an editor moved the period and the refresh after it failed: the sheet
// shows the month before, whose day classes the database no longer
// holds); empty when they agree.
QString periodNotLoaded(const DatabasePeriod& held)
{
    const RosterModel& m = gModel;
    const qint64 year = held.year, month = held.month, start = held.startDay;
    // The roster saved is the sheet's: a sheet that shows another month
    // than the one loaded (a part of the month read again since) is not
    // the loaded month's either.
    QDate shown = m.基準開始日付;
    if (xlBook && xlSheet) {
        const ShownMonth s = ShownMonthOf(*xlBook);
        if (s.shown()) shown = s.first;
    }
    // A database that holds no period (a new one) has none to differ.
    if (year < 100 ||
        (year == m.作成年 && month == m.作成月 && start == m.基準開始日 && shown == m.基準開始日付))
        return QString();
    const bool loaded = shown == m.基準開始日付;
    return QStringLiteral("シートの期間（%1年%2月）がデータベースの期間（%3年%4月）と合いません。")
        .arg(loaded ? m.作成年 : shown.year())
        .arg(loaded ? m.作成月 : shown.month())
        .arg(year)
        .arg(month);
}

// The refusal of a month that is not the database's period: the sheet's
// roster stays on the sheet, and the one step that replaces it asks first.
QString otherPeriodText(const QString& detail)
{
    return detail + QStringLiteral("\r\nそのため、シートのシフト表は保存できません。\r\n\r\n"
                                   "シートのシフト表はデータベースに保存されていません。シートにはそのまま残ります。\r\n\r\n"
                                   "データベースの期間のシフト表を表示するには、オプション → 強制更新 を実行して下さい。"
                                   "そのとき、シートのシフト表を保存せずに破棄するかどうかを確認します（「いいえ」で破棄）。");
}

QString snapshotFailure(const QString& why)
{
    return QStringLiteral("条件のスナップショットを保存できませんでした。\r\n") + why;
}

// The notice of the save, closed on every way out (also when none was
// shown), and before a box that tells a failure.
class SaveNotice {
public:
    explicit SaveNotice(bool show)
    {
        if (show) DspSplashMsg(QStringLiteral("勤務データ保存中・・・"));
    }
    ~SaveNotice() { close(); }
    SaveNotice(const SaveNotice&) = delete;
    SaveNotice& operator=(const SaveNotice&) = delete;
    void close()
    {
        if (std::exchange(open_, false)) DspSplashMsg(QString());
    }

private:
    bool open_ = true;
};

}  // namespace

int SaveShiftData(bool silent, bool saveRoster, QString* failure)
{
    const RosterModel& m = gModel;
    QString why;
    if (!saveRoster) {
        // The copy of the month the live tables are (the database's), not
        // of the month the sheet shows.
        try {
            // A read that failed under a caller's hold reads as no period:
            // a failure, never "nothing to keep".
            const int faults = db::fileFaultCount();
            const DatabasePeriod held = ReadDatabasePeriod();
            if (db::fileFaultCount() != faults) why = db::lastFileFault().text();
            else if (KeepLiveConditions(held, &why) == 0) return 0;
            return saveFailed(silent, snapshotFailure(why), failure);
        } catch (const RosError& e) {
            return saveFailed(silent, snapshotFailure(e.text()), failure);
        }
    }

    // A month that is not loaded (no days, no members) is no roster: saved,
    // it would replace the period's stored rows with nothing.
    if (m.Day_Cnt <= 0 || m.Mem_Rows <= 0)
        return saveFailed(silent,
                          QStringLiteral("保存するシフト表がありません（期間の日数または要員が読み込まれていません）。\r\n\r\n"
                                         "シートのシフト表はデータベースに保存されていません。"),
                          failure);

    // A month that a failed read of the database left part-read, or a sheet
    // whose roster rows are not the loaded members' (a refresh that failed
    // part-way), is never stored: a member's roster would go under another
    // member's ID, or its marks read part-way.
    if (MonthPartRead()) return saveFailed(silent, partReadText(QString()), failure);
    if (xlSheet) {
        const QString row = SheetMemberMismatch();
        if (!row.isEmpty())
            return saveFailed(silent, partReadText(QStringLiteral("シートの要員が読み込んだ名簿と合いません: ") + row), failure);
        // A cell whose text names no kind would be stored as rest: the
        // save names the cells and stores nothing until they are put right.
        const std::vector<RosterCellOfNoKind> cells = RosterCellsOfNoKind();
        if (!cells.empty())
            return saveRefused(silent,
                               QStringLiteral("次のセルは勤務種別の略称ではないため、シフト表を保存できません。\r\n\r\n") +
                                   RosterCellsText(cells) +
                                   QStringLiteral("\r\n\r\n勤務種別の略称に直すか消してから、もう一度保存して下さい。"
                                                  "\r\n\r\nシートのシフト表はデータベースに保存されていません。"),
                               failure);
    }

    // A fault of the database's file, wherever the save meets it (the count
    // of the stored rows, the rows, the snapshot, the commit), is told once
    // and names the file; the open and the append show no boxes of their own.
    FileFaultHold faults;
    const int faultsBefore = db::fileFaultCount();
    const QDate first = m.基準開始日付;
    const QDate last = first.addDays(m.Day_Cnt - 1);
    qint64 stored = 0;
    QString otherPeriod;
    DatabasePeriod held;
    try {
        held = ReadDatabasePeriod();
        otherPeriod = periodNotLoaded(held);
        if (HeldFileFault()) return rosterSaveFailed(silent, QString(), failure);
        if (!otherPeriod.isEmpty()) return saveRefused(silent, otherPeriodText(otherPeriod), failure, QStringLiteral("期間の不一致"));
        stored = CountShiftRecords(first, last);
    } catch (const RosError& e) {
        HoldFileFault(e);
        return rosterSaveFailed(silent, e.text(), failure);
    }
    const QString range = first.toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral("～") +
                          last.toString(QStringLiteral("yyyy/MM/dd"));
    if (!silent) {
        const int a = stored > 0
            ? MsgBox(range + QStringLiteral("の期間内にデータは既に存在します。\r\nデータを入れ替えますか？"),
                     btn::OkCancel | btn::SystemModal, QStringLiteral("既存データあり"))
            : MsgBox(range + QStringLiteral(" の期間内のデータをデータベースに追加します。\r\nよろしいですか？"),
                     btn::OkCancel | btn::SystemModal, QStringLiteral("確認"));
        if (a != answer::Ok) return 2;
    }
    {
        SaveNotice notice(!silent);
        // The roster the user sees is the sheet's: the roster and tallies
        // in memory emptied, then the sheet read into them with the tallies.
        // The loaded conditions stay (the previous period among them, which
        // the previous-period block is restored from). Without a workbook
        // (tests, tools) the roster in memory is the one shown.
        if (xlSheet) {
            try {
                // One load: a read that fails leaves the roster in memory
                // as it was, not emptied.
                MonthLoad load;
                ClearWorkArrays();
                int from = 1;
                int to = gModel.Day_Cnt;
                ReadTimeTable(from, to);
                load.done();
            } catch (const RosError& e) {
                HoldFileFault(e);
                ForgetFailedLoad();  // told here
                notice.close();
                return rosterSaveFailed(silent, QStringLiteral("データの追加に失敗しました！\r\n") + e.text(), failure);
            }
        }
        try {
            OpenedCn();
            // The rows and the snapshot: one transaction, whole or not at all.
            db::Transaction tx(Cn());
            if (SaveShiftTable(stored > 0) != 0) {
                notice.close();
                if (HeldFileFault()) return rosterSaveFailed(silent, QString(), failure);
                if (failure) *failure = QStringLiteral("データの追加に失敗しました！");
                // The error itself is already shown.
                MsgBox(QStringLiteral("データの追加に失敗しました！"), btn::OkOnly | btn::SystemModal, QStringLiteral("失敗"));
                return -1;
            }
            // The month the database holds is the one stored here (any
            // other was refused above); a database that holds none keeps
            // the copy under the month loaded.
            const QString prefix = held.held() ? held.prefix() : SnapshotPrefix(m.作成年, m.作成月);
            if (CopySnapshotTables(GetSnapshotTables(), QString(), prefix, &why) != 0) {
                // The copy words its failure itself; a fault of the file
                // under it is told as the save's.
                if (db::fileFaultCount() != faultsBefore) HoldFileFault(db::lastFileFault());
                notice.close();
                return rosterSaveFailed(silent, QStringLiteral("データの追加に失敗しました！\r\n") + snapshotFailure(why),
                                        failure);
            }
            tx.commit();
        } catch (const RosError& e) {
            HoldFileFault(e);
            notice.close();
            return rosterSaveFailed(silent, QStringLiteral("データの追加に失敗しました！\r\n") + e.text(), failure);
        }
        gApp.ShiftUnsaved = false;
    }
    if (!silent) MsgBox(QStringLiteral("保存完了！"), btn::OkOnly, QStringLiteral("保存"));
    return 0;
}

}  // namespace ros
