// The operation-settings window's logic on a copy of the ward sample
// (January 2027, Sundays and Saturdays off): the flags it hands back, the
// period and its holiday list, what each tab stores when it is left or the
// window closes, the bad inputs that are refused with a message, and the
// cancels that leave the database as it was.
#include "platform/os/message_text.h"
#include "common/change_keys.h"
#include "common/files.h"
#include "common/main_window_services.h"
#include "common/roster_replace.h"
#include "common/state.h"
#include "editors/conditions/ward_sample.h"
#include "editors/settings/operation_settings.h"
#include "model/shift_kinds.h"
#include "platform/os/encoding.h"
#include "store/settings.h"
#include "support/fake_main_window.h"
#include "support/faulty_vfs.h"
#include "store/connections.h"
#include "store/database_month.h"

#include <QDir>
#include <QFile>

#include <memory>
#include <string>
#include <vector>

namespace ros::test {
namespace {

// Drives an OperationSettings window through scripted clicks and edits, then checks the database,
// the global flags and the boxes shown. A test scripts the answers on a ScriptedUi, opens the
// window on a tab, edits, and leaves the tab or closes, because the edits of a tab reach the
// tables at one of those two steps. The helpers turn tables into text, so that "nothing was
// written" is one string comparison. Flags and connections are global, so a test that swaps a
// hook, a main window or the disk layer puts it back before it ends.
class OpSettings : public WardSampleFixture {
protected:
    // Rows of a query as text, for the before/after comparisons.
    QString rows(const QString& sql)
    {
        // Each cell is followed by a bar and each row by a line feed, so two rows of two columns
        // read "a|b|\nc|d|\n". Null cells go through NullToSpc before they are joined. Expected
        // strings in the tests must follow this form, with the bar after the last cell too.
        db::Recordset rs;
        rs.open(Cn(), sql);
        QString out;
        for (int r = 0; r < rs.rows(); ++r) {
            for (int c = 0; c < rs.fieldCount(); ++c) out += NullToSpc(rs.cell(r, c)) + QLatin1Char('|');
            out += QLatin1Char('\n');
        }
        return out;
    }
    // Every table that the window may write.
    QString logicalDump()
    {
        // The table name comes first, so an empty table still has a line. Ordering by rowid keeps
        // the text the same between two dumps of unchanged tables. T_休日リスト is not among the
        // tables, so a rebuilt day list does not show up as a change; dayClass reads it instead.
        QString out;
        for (const char* t : {"T_PrimeData", "T_基本設定", "T_設定値", "T_休日", "T_休平日要人数", "T_祝日表", "T_勤務表"})
            out += QString::fromUtf8(t) + QLatin1Char('\n') + rows(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(QString::fromUtf8(t)));
        return out;
    }
    // The lines of the dump that differ from before (empty: none).
    QString changedSince(const QString& before)
    {
        // Lines are compared by position, not matched up. One row inserted in the middle therefore
        // reports the lines after it as changed too, which is enough for a check that expects an
        // empty result. Lines past the end of the shorter dump count as empty.
        const QStringList a = before.split(QLatin1Char('\n'));
        const QStringList b = logicalDump().split(QLatin1Char('\n'));
        QString out;
        for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
            const QString x = i < a.size() ? a[i] : QString(), y = i < b.size() ? b[i] : QString();
            if (x != y) out += QStringLiteral("- %1\n+ %2\n").arg(x, y);
        }
        return out;
    }
    // Day class of T_休日リスト for a date.
    int dayClass(const QDate& d)
    {
        // The tests expect 0 for a working day, 1 for a public holiday and 2 for a regular day
        // off. date() drops a time part of the stored value, so the comparison is by calendar day.
        return static_cast<int>(
            Cn().scalar(QStringLiteral("SELECT \"休日\" FROM \"T_休日リスト\" WHERE date(\"d\") = ?1"), {Value(d)}).toInt64());
    }
    void openOn(int tab)
    {
        // A failed ASSERT returns from this helper only, and the calling test runs on. The helper
        // must stay void, as gtest's fatal assertions cannot be used in a function that returns a
        // value.
        ASSERT_TRUE(w.open());
        ASSERT_TRUE(w.selectTab(tab));
    }
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString p = path(name);
        // The file object is destroyed on return, which flushes and closes the file, so the caller
        // can hand the path straight to code that reads it.
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return p;
    }
    // gtest builds a new fixture for each test, so a test starts with a window that was never
    // opened. Tests that need several openings create their own local windows.
    OperationSettings w;
};

TEST_F(OpSettings, OpeningAndClosingWithoutEditsHandsBackNoChange)
{
    ScriptedUi ui;
    // 5 is a value none of the expectations use. The zeros checked at the end therefore prove that
    // the window reset the flags, and not merely that nobody touched them.
    gFlags.DataChanged = gFlags.SubDataChanged = gFlags.PeriodChanged = 5;
    // This is written before the dump is taken, so that the dump already holds tab 7 and the final
    // comparison can be empty.
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("動作設定タブNo"), 7);
    const QString before = logicalDump();
    openOn(w.storedTab());
    // The walk starts on tab 7 and ends on it again. Ending on another tab would leave another
    // number in T_基本設定, which is part of the dump.
    for (int k = 1; k <= 7; ++k) ASSERT_TRUE(w.selectTab(k)) << k;
    ASSERT_TRUE(w.close());
    EXPECT_EQ(gFlags.DataChanged, 0);
    EXPECT_EQ(gFlags.SubDataChanged, 0);
    EXPECT_EQ(gFlags.PeriodChanged, 0);
    EXPECT_TRUE(ChangedItems().isEmpty());
    EXPECT_EQ(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("動作設定タブNo")).toInt64(), 7);
    EXPECT_EQ(changedSince(before), QString());
    EXPECT_EQ(ui.messages().size(), 0u);
}

TEST_F(OpSettings, StoredTabNumberOutsideTheTabsOpensTheFirst)
{
    const struct {
        Value stored;
        int tab;
    } cases[] = {{Value::null(), 1}, {Value(0), 1}, {Value(7), 7}, {Value(8), 1}, {Value(-3), 1}};
    for (const auto& c : cases) {
        // Tabs run from 1 to 7, so the cases sit on both sides of each end: 0 and 8 fall back to
        // tab 1, while 7 is accepted. The value is stored before a new window is opened, so each
        // case is read afresh.
        PutDt(QStringLiteral("T_基本設定"), QStringLiteral("動作設定タブNo"), c.stored);
        OperationSettings s;
        ASSERT_TRUE(s.open());
        EXPECT_EQ(s.storedTab(), c.tab) << c.stored.debugText().toStdString();
    }
}

TEST_F(OpSettings, MonthChangeStoresThePeriodAndRebuildsTheHolidayList)
{
    ScriptedUi ui;
    openOn(1);
    // The answer is queued before the click, because the box opens inside periodClick. The text
    // here is the title of the expected box; in other tests it is a part of the prompt.
    ui.answerMsg(answer::Ok, QStringLiteral("日付変更時のご注意"));
    ASSERT_TRUE(w.periodClick(QStringLiteral("作成月"), QStringLiteral("2")));
    // The period flag is already set after the click, before the window closes, whereas
    // DataChanged is looked at only after close.
    EXPECT_EQ(gFlags.PeriodChanged, kPeriodAnotherMonth);
    EXPECT_EQ(w.monthDaysText, QStringLiteral("28"));
    EXPECT_EQ(w.dayList.size(), 28);
    // The list is rebuilt at once for the stored February.
    EXPECT_EQ(dayClass(QDate(2027, 2, 11)), 1);
    EXPECT_EQ(dayClass(QDate(2027, 2, 23)), 1);
    // 6 February 2027 is a Saturday and so a regular day off, and 10 February is a plain
    // Wednesday. Together with the two holidays above, the three classes are all covered.
    EXPECT_EQ(dayClass(QDate(2027, 2, 6)), 2);
    EXPECT_EQ(dayClass(QDate(2027, 2, 10)), 0);
    ASSERT_TRUE(w.close());
    EXPECT_EQ(gFlags.DataChanged, 1);
    EXPECT_EQ(GetDt(QStringLiteral("T_PrimeData"), QStringLiteral("作成月")).toInt64(), 2);
    EXPECT_EQ(GetDt(QStringLiteral("T_PrimeData"), QStringLiteral("月日数")).toInt64(), 28);
    // Exactly 28 rows means that January's 31 days were replaced and not added to.
    EXPECT_EQ(Cn().scalar(QStringLiteral("SELECT COUNT(*) FROM \"T_休日リスト\"")).toInt64(), 28);
    // Nothing pending means that each queued answer was used, so the expected box did appear.
    EXPECT_EQ(ui.pending(), 0u);
}

// A change of month that the database refuses to store is taken back: the
// window hands back no change of period, the roster on the sheet stays
// marked unsaved (it is still the month's), and the close on a sound disk
// stores no month the refresh would not bring to the sheet.
TEST_F(OpSettings, AMonthChangeTheDiskRefusesIsTakenBack)
{
    ScriptedUi ui;
    ui.allowAnyMsg();
    // The planner's unsaved roster, given up (いいえ) when asked.
    gApp.ShiftUnsaved = true;
    SetReplacingRosterQuestion([] { return true; });
    // The question hook is global and would outlive this test. A destructor clears it even when an
    // ASSERT returns early.
    struct Unset {
        ~Unset() { SetReplacingRosterQuestion(nullptr); }
    } unset;
    // The layer goes in without faults first, so that opening the window works and only the click
    // meets the full disk. It has to be in place before the connections are closed, since only a
    // connection opened afterwards runs through it.
    ScopedDiskFault disk(QString(), ScopedDiskFault::Mode::Free);
    CloseAllCn();  // the window's connection through the failing layer
    openOn(1);
    disk.setMode(ScopedDiskFault::Mode::Full);
    EXPECT_FALSE(w.periodClick(QStringLiteral("作成月"), QStringLiteral("2")));
    disk.setMode(ScopedDiskFault::Mode::Free);
    // Without this check the test could pass for a wrong reason, such as a click refused before it
    // ever wrote anything.
    EXPECT_GT(disk.faults(), 0);
    EXPECT_EQ(gFlags.PeriodChanged, 0);
    EXPECT_TRUE(gApp.ShiftUnsaved);
    // The text must go back to January's 31 days. 28 here would show a month the database does not
    // hold.
    EXPECT_EQ(w.monthDaysText, QStringLiteral("31"));
    ASSERT_TRUE(w.close());
    EXPECT_EQ(gFlags.PeriodChanged, 0);
    EXPECT_EQ(GetDt(QStringLiteral("T_PrimeData"), QStringLiteral("作成月")).toInt64(), 1);
    EXPECT_EQ(GetDt(QStringLiteral("T_PrimeData"), QStringLiteral("月日数")).toInt64(), 31);
}

// Every change of the period keeps the live tables, with what was
// committed there (夜 renamed N), as the copy of the month the database
// leaves, in the same write: 月, 年, and 基準開始日 within the month (its
// copy brought up to date). When the copy cannot be kept (a table of it
// missing, a full disk), the period stays, nothing is kept and one box
// says so.
TEST_F(OpSettings, APeriodChangeKeepsTheCopyOfTheMonthItLeavesOrChangesNothing)
{
    enum class Fault { None, TableMissing, DiskFull };
    // The first two columns are the arguments of the click. A case with a fault expects the
    // starting period, 2027, 1, 1, as the change has to be undone as a whole.
    const struct Case {
        const char* column;
        const char* value;
        Fault fault;
        int year, month, startDay;  // the period afterwards
    } cases[] = {
        {"作成月", "2", Fault::None, 2027, 2, 1},
        {"作成年", "2028", Fault::None, 2028, 1, 1},
        {"基準開始日", "15", Fault::None, 2027, 1, 15},
        {"作成月", "2", Fault::TableMissing, 2027, 1, 1},
        {"作成月", "2", Fault::DiskFull, 2027, 1, 1},
    };
    const auto prime = [](const char* column) { return GetDt(QStringLiteral("T_PrimeData"), QString::fromUtf8(column)).toInt64(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.value + (c.fault == Fault::None ? "" : " failing"));
        // The cases share one database, so each starts again from January 2027 with both start
        // days on 1.
        Cn().execute(QStringLiteral("UPDATE \"T_PrimeData\" SET \"作成年\" = 2027, \"作成月\" = 1, \"基準開始日\" = 1, \"作成開始日\" = 1"));
        // The prefix is the year and a two-digit month. Dropping the tables an earlier case kept
        // makes sure that a copy found later was made by this case.
        ASSERT_EQ(DropSnapshotTables(GetSnapshotTables(), QStringLiteral("202701_")), 0);
        Cn().execute(QStringLiteral("UPDATE \"T_勤務種別表\" SET \"略称\" = 'N' WHERE \"略称\" = '夜'"));
        gFlags.PeriodChanged = 0;
        ScriptedUi ui;
        ui.allowAnyMsg();
        // Only the full-disk case gets the failing layer. The pointer allows the layer to be
        // removed in mid-pass, before the results are read.
        std::unique_ptr<ScopedDiskFault> disk;
        if (c.fault == Fault::DiskFull) {
            disk = std::make_unique<ScopedDiskFault>(QString(), ScopedDiskFault::Mode::Free);
            CloseAllCn();  // the window's connection through the failing layer
        }
        OperationSettings s;
        ASSERT_TRUE(s.open());
        ASSERT_TRUE(s.selectTab(1));
        // The table is taken away only after the window stands on its tab, so opening meets a
        // sound database and the missing table is first met by the copy that the click makes.
        if (c.fault == Fault::TableMissing) Cn().execute(QStringLiteral("ALTER TABLE \"T_曜日別条件\" RENAME TO \"away\""));
        if (disk) disk->setMode(ScopedDiskFault::Mode::Full);
        const bool changed = c.fault == Fault::None;
        EXPECT_EQ(s.periodClick(QString::fromUtf8(c.column), QString::fromUtf8(c.value)), changed);
        // Both faults are lifted before the window closes. Closing must succeed, and it must not
        // store the refused period either.
        if (disk) disk->setMode(ScopedDiskFault::Mode::Free);
        if (c.fault == Fault::TableMissing) Cn().execute(QStringLiteral("ALTER TABLE \"away\" RENAME TO \"T_曜日別条件\""));
        ASSERT_TRUE(s.close());
        // The layer goes first, then the connections, and the database is opened anew. The values
        // below are thus read from the file, not from the state of the connection that met the
        // fault. OpenCn returns false on success.
        disk.reset();
        CloseAllCn();
        ASSERT_FALSE(OpenCn());
        EXPECT_EQ(prime("作成年"), c.year);
        EXPECT_EQ(prime("作成月"), c.month);
        EXPECT_EQ(prime("基準開始日"), c.startDay);
        // The flag tells the two kinds of change apart: a new start day within the month gives 1,
        // a new month or year gives kPeriodAnotherMonth, and a refused change leaves 0.
        const qint32 entered = std::string(c.column) == "基準開始日" ? 1 : kPeriodAnotherMonth;
        EXPECT_EQ(gFlags.PeriodChanged, changed ? entered : 0);
        // A change of 基準開始日 does not leave the month: it is kept when
        // the month is left.
        const bool copied = Cn().hasTable(QStringLiteral("202701_T_勤務種別表"));
        EXPECT_EQ(copied, changed && entered == kPeriodAnotherMonth);
        if (copied) {
            EXPECT_EQ(Cn().scalar(QStringLiteral("SELECT count(*) FROM \"202701_T_勤務種別表\" WHERE \"略称\" = 'N'")).toInt64(), 1);
            // Month times 100 plus start day packs two columns into one number: 1 * 100 + 1 = 101.
            // For the change to February, a copy taken after the period was written would give
            // 201.
            EXPECT_EQ(Cn().scalar(QStringLiteral("SELECT \"作成月\" * 100 + \"基準開始日\" FROM \"202701_T_PrimeData\"")).toInt64(), 101)
                << "the copy is of the month left";
        }
        // The box that tells the failure (after the date notice of a change).
        std::vector<QString> boxes;
        // A change that works may show the date notice, so that title is filtered out. What
        // remains must be no box on success and exactly one on failure.
        for (const MsgBoxRequest& m : ui.messages())
            if (m.title != QStringLiteral("日付変更時のご注意")) boxes.push_back(m.prompt);
        ASSERT_EQ(boxes.size(), changed ? 0u : 1u);
        if (!changed) {
            EXPECT_TRUE(boxes.front().contains(QStringLiteral("この変更はデータベースに保存されていません。"))) << boxes.front().toStdString();
            // A missing table is told with the month whose conditions could not be saved, a full
            // disk with the advice to check the free space.
            EXPECT_TRUE(boxes.front().contains(c.fault == Fault::TableMissing
                                                   ? QStringLiteral("2027年1月の条件データを保存できないため、期間を変更しませんでした。")
                                                   : QStringLiteral("ディスクの空きを確かめてから")))
                << boxes.front().toStdString();
        }
    }
}

// A month only glanced at in the window (entered with the carried
// conditions, nothing committed there) keeps no copy: 年 ahead and back,
// and 年 then 月 then back.
TEST_F(OpSettings, AMonthOnlyGlancedAtKeepsNoCopy)
{
    const struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> clicks;
    } cases[] = {
        {"年 ahead and back", {{"作成年", "2028"}, {"作成年", "2027"}}},
        {"年, 月, then back", {{"作成年", "2026"}, {"作成月", "12"}, {"作成年", "2027"}, {"作成月", "1"}}},
    };
    // A month's copy always includes its own T_PrimeData, so that one table stands for the set.
    // The live table has no prefix before its name and does not match the ending.
    const auto copies = [] {
        QStringList out;
        for (const QString& t : Cn().tables())
            if (t.endsWith(QStringLiteral("_T_PrimeData"))) out << t;
        // The list is sorted because it is compared as a whole, order included.
        out.sort();
        return out;
    };
    // January, left, keeps its copy (its own: it was the month held).
    const QStringList before = copies() << QStringLiteral("202701_T_PrimeData");
    // The second case passes through 2026/1, 2026/12 and 2027/12 before it is back at 2027/1.
    // Copies of those three would show up as extra names in the list.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedUi ui;
        ui.allowAnyMsg();
        OperationSettings s;
        ASSERT_TRUE(s.open());
        ASSERT_TRUE(s.selectTab(1));
        for (const auto& [column, value] : c.clicks)
            ASSERT_TRUE(s.periodClick(QString::fromUtf8(column), QString::fromUtf8(value))) << column << " " << value;
        ASSERT_TRUE(s.close());
        // Year times 100 plus month: 2027 * 100 + 1 = 202701, so one comparison checks that the
        // window is back where it started.
        EXPECT_EQ(GetDt(QStringLiteral("T_PrimeData"), QStringLiteral("作成年")).toInt64() * 100 +
                      GetDt(QStringLiteral("T_PrimeData"), QStringLiteral("作成月")).toInt64(),
                  202701);
        EXPECT_EQ(copies(), before);
    }
    // A commit made while the month was shown is the month's own.
    ScriptedUi ui;
    ui.allowAnyMsg();
    OperationSettings s;
    ASSERT_TRUE(s.open());
    ASSERT_TRUE(s.selectTab(1));
    ASSERT_TRUE(s.periodClick(QStringLiteral("作成月"), QStringLiteral("3")));
    // The write goes to the live tables while March is the month shown. This alone makes the
    // difference from the cases above, and leaving March must now keep its copy.
    Cn().execute(QStringLiteral("UPDATE \"T_名簿\" SET \"メモ\" = '三月'"));
    ASSERT_TRUE(s.periodClick(QStringLiteral("作成月"), QStringLiteral("1")));
    ASSERT_TRUE(s.close());
    EXPECT_TRUE(Cn().hasTable(QStringLiteral("202703_T_名簿")));
}

// A month with a copy is entered with it whole, and the notice names the
// member list among what is the month's own; a copy that lacks a table is
// told by the window's box, naming the table, the current conditions used
// and kept as the month's when it is left.
TEST_F(OpSettings, AMonthsCopyIsEnteredWholeOrItsFaultIsToldByTheBox)
{
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "whole" : "lacking a table");
        Cn().execute(QStringLiteral("UPDATE \"T_PrimeData\" SET \"作成年\" = 2027, \"作成月\" = 1"));
        ASSERT_EQ(DropSnapshotTables(GetSnapshotTables(), QStringLiteral("202702_")), 0);
        // February's copy is made from the live tables, so it starts out complete and alike. The
        // different notes written next then tell which of the two was used.
        ASSERT_EQ(CopySnapshotTables(GetSnapshotTables(), QString(), QStringLiteral("202702_")), 0);
        Cn().execute(QStringLiteral("UPDATE \"202702_T_名簿\" SET \"メモ\" = '二月'"));
        // The table is dropped from the copy only. The live T_グループ stays, which is what lets the
        // window go on with the current conditions.
        if (!whole) Cn().execute(QStringLiteral("DROP TABLE \"202702_T_グループ\""));
        Cn().execute(QStringLiteral("UPDATE \"T_名簿\" SET \"メモ\" = '一月'"));
        ScriptedUi ui;
        ui.allowAnyMsg();
        OperationSettings s;
        ASSERT_TRUE(s.open());
        ASSERT_TRUE(s.selectTab(1));
        ASSERT_TRUE(s.periodClick(QStringLiteral("作成月"), QStringLiteral("2")));
        // Each UPDATE above gave the same note to the whole list, so DISTINCT yields a single
        // value. 一月 after the click means that the live conditions were carried over and nothing
        // was taken from the damaged copy.
        EXPECT_EQ(Cn().scalar(QStringLiteral("SELECT DISTINCT \"メモ\" FROM \"T_名簿\"")).toText(),
                  whole ? QStringLiteral("二月") : QStringLiteral("一月"));
        // One box in either case: the box about the damaged copy stands in place of the date
        // notice and does not follow it.
        ASSERT_EQ(ui.messages().size(), 1u);
        const MsgBoxRequest& box = ui.messages().front();
        if (whole) {
            EXPECT_EQ(box.title, QStringLiteral("日付変更時のご注意"));
            EXPECT_TRUE(box.prompt.contains(QStringLiteral("名簿・要員設定表・予約／不可表など）は、その月に保存されているものを使います")))
                << box.prompt.toStdString();
        } else {
            EXPECT_EQ(box.title, DamagedCopyTitle());
            EXPECT_TRUE(box.prompt.contains(QStringLiteral("2027年2月")) && box.prompt.contains(QStringLiteral("T_グループ")) &&
                        box.prompt.contains(QStringLiteral("現在の条件データを使います")))
                << box.prompt.toStdString();
        }
        // Going back to January leaves February, and that is the moment its copy is written again
        // and its missing table filled in.
        ASSERT_TRUE(s.periodClick(QStringLiteral("作成月"), QStringLiteral("1")));
        ASSERT_TRUE(s.close());
        // February's copy, whole now: its own, or the conditions it was
        // told it would keep.
        EXPECT_TRUE(Cn().hasTable(QStringLiteral("202702_T_グループ")));
        EXPECT_EQ(Cn().scalar(QStringLiteral("SELECT DISTINCT \"メモ\" FROM \"202702_T_名簿\"")).toText(),
                  whole ? QStringLiteral("二月") : QStringLiteral("一月"));
    }
}

TEST_F(OpSettings, PeriodLengthAndTextsMarkTheTabAndAreStored)
{
    ScriptedUi ui;
    openOn(1);
    ASSERT_TRUE(w.dateTabEdit(QStringLiteral("作成期間"), QStringLiteral("２週間")));
    // A new length within the same month raises the flag to 1, not to kPeriodAnotherMonth.
    EXPECT_EQ(gFlags.PeriodChanged, 1);
    ASSERT_TRUE(w.dateTabEdit(QStringLiteral("概要"), QStringLiteral("三階東")));
    // 概要 holds at most 255 characters: refused with a message, the old text kept.
    ui.answerMsg(answer::Ok);
    // 説明 is given 300 characters, more than the 255 allowed. The edit returns false, and after
    // closing the sample's own text must still be stored.
    EXPECT_FALSE(w.dateTabEdit(QStringLiteral("説明"), QString(300, QLatin1Char('x'))));
    ASSERT_TRUE(w.close());
    EXPECT_EQ(NullToSpc(GetDt(QStringLiteral("T_PrimeData"), QStringLiteral("作成期間"))), QStringLiteral("２週間"));
    EXPECT_EQ(NullToSpc(GetDt(QStringLiteral("T_PrimeData"), QStringLiteral("概要"))), QStringLiteral("三階東"));
    EXPECT_TRUE(NullToSpc(GetDt(QStringLiteral("T_PrimeData"), QStringLiteral("説明"))).startsWith(QStringLiteral("病棟の作成例")));
    EXPECT_EQ(gFlags.DataChanged, 1);
}

TEST_F(OpSettings, DayClampKeepsBothDaysInsideTheMonth)
{
    const struct {
        int year, month, day;
        int expected;
    } cases[] = {{2027, 4, 31, 30}, {2028, 2, 31, 29}, {2027, 2, 30, 28}, {2027, 3, 31, 31}};
    // The days are clamped to the length of the new month, leap years included: 31 becomes 30 in
    // April 2027 and 29 in February 2028, 30 becomes 28 in February 2027, and 31 stays in March.
    for (const auto& c : cases) {
        // The values go straight into the table before the window opens, as the window could not
        // reach such a day and month together by its own clicks.
        PutDt(QStringLiteral("T_PrimeData"), QStringLiteral("基準開始日"), c.day);
        PutDt(QStringLiteral("T_PrimeData"), QStringLiteral("作成開始日"), c.day);
        PutDt(QStringLiteral("T_PrimeData"), QStringLiteral("作成年"), c.year);
        OperationSettings s;
        ScriptedUi ui;
        ui.allowAnyMsg();
        ASSERT_TRUE(s.open());
        ASSERT_TRUE(s.selectTab(1));
        // The month is not reset between cases. The third case therefore clicks 2 while the second
        // has left 2 stored, and the day must be clamped all the same.
        ASSERT_TRUE(s.periodClick(QStringLiteral("作成月"), QString::number(c.month)));
        ASSERT_TRUE(s.close());
        EXPECT_EQ(GetDt(QStringLiteral("T_PrimeData"), QStringLiteral("基準開始日")).toInt64(), c.expected) << c.year << "/" << c.month;
        EXPECT_EQ(GetDt(QStringLiteral("T_PrimeData"), QStringLiteral("作成開始日")).toInt64(), c.expected);
        EXPECT_EQ(GetDt(QStringLiteral("T_PrimeData"), QStringLiteral("月日数")).toInt64(), MonthDays(c.year, c.month));
    }
}

TEST_F(OpSettings, DateListsRefuseWhatIsNotAnItem)
{
    ScriptedUi ui;
    openOn(1);
    const struct {
        const char* list;
        const char* text;
        int result;
    } cases[] = {{"cmb月", "13", -1}, {"cmb月", "", -1}, {"cmb年", "abc", -1}, {"cmb年", "2005", -1},
                 {"cmb基準開始日", "32", -1},   {"cmb月", "12", 0},  {"cmb年", "2059", 0}, {"cmb基準開始日", "31", 0}};
    for (const auto& c : cases) {
        // An answer is queued only for the refused texts, which the check for pending answers at
        // the end relies on. The queued text is part of the prompt, since the title is the name of
        // the list.
        if (c.result != 0) ui.answerMsg(answer::Ok, QStringLiteral("入力に誤りがあります！"));
        EXPECT_EQ(w.CheckDateCombo(QString::fromUtf8(c.list), QString::fromUtf8(c.text)), c.result) << c.list << " " << c.text;
        if (c.result != 0) {
            EXPECT_EQ(ui.messages().back().title, QString::fromUtf8(c.list));
        }
    }
    EXPECT_EQ(ui.pending(), 0u);
}

TEST_F(OpSettings, CreationTabIsStoredWhenClosedStraightFromIt)
{
    ScriptedUi ui;
    openOn(2);
    // The tab is never left, so closing has to store its row just as a change of tab would.
    ASSERT_TRUE(w.setBound(QStringLiteral("連続勤務日数上限"), 6));
    ASSERT_TRUE(w.close());
    EXPECT_EQ(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("連続勤務日数上限")).toInt64(), 6);
    // A new bound is stored without asking the caller to read its data again, unlike the texts of
    // the first tab.
    EXPECT_EQ(gFlags.DataChanged, 0);
}

// Both automatic adjustments stored on: the tab shows one of them, and what
// it shows is what closing leaves stored.
TEST_F(OpSettings, BothAutomaticAdjustmentsStoredOnAreStoredAsShown)
{
    ScriptedUi ui;
    // Both columns are written directly, as the tab itself would not leave the two on together. -1
    // counts as on, and the checks below ask only for zero or not zero.
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("勤務日数調整"), -1);
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("勤務時間調整"), -1);
    openOn(2);
    EXPECT_TRUE(w.row.value(QStringLiteral("勤務日数調整")).toBool());
    EXPECT_FALSE(w.row.value(QStringLiteral("勤務時間調整")).toBool());
    ASSERT_TRUE(w.close());
    EXPECT_NE(NullToZero(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("勤務日数調整"))), 0);
    EXPECT_EQ(NullToZero(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("勤務時間調整"))), 0);
    EXPECT_EQ(gFlags.DataChanged, 1);  // the settings are read again
    // One of them alone is left as it is.
    OperationSettings again;
    // A second opening starts with cleared flags. DataChanged staying at 0 shows that the stored
    // pair now matches what the tab shows, so the correction is not made again each time.
    ASSERT_TRUE(again.open());
    ASSERT_TRUE(again.selectTab(2));
    ASSERT_TRUE(again.close());
    EXPECT_EQ(gFlags.DataChanged, 0);
}

TEST_F(OpSettings, RestColourRaisesTheLightRefreshWithoutMarkingTheTab)
{
    ScriptedUi ui;
    openOn(2);
    // The palette is answered by its form name, and 7 is the colour handed back.
    ui.answerDecision(QStringLiteral("frmColorPalette"), Value(7));
    ASSERT_TRUE(w.pickRestColour());
    ASSERT_TRUE(w.close());
    // 2 in SubDataChanged with DataChanged at 0 is the light refresh: the colour is stored and
    // named among the changed items, but no full reload is asked for.
    EXPECT_EQ(gFlags.SubDataChanged, 2);
    EXPECT_EQ(gFlags.DataChanged, 0);
    EXPECT_TRUE(ChangedItems().contains(QStringLiteral("休み色")));
    EXPECT_EQ(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("休み色")).toInt64(), 7);
}

TEST_F(OpSettings, CreationTabRefusesBadNumbersAndAClashingRestSymbol)
{
    ScriptedUi ui;
    openOn(2);
    const QString before = rows(QStringLiteral("SELECT * FROM \"T_基本設定\""));
    // The limits are whole numbers from 0 to 9999, so one past the top, a decimal, a word, an
    // empty text and a negative number are each refused. The box has to be queued again for every
    // call.
    for (const char* bad : {"10000", "1.5", "abc", "", "-1"}) {
        ui.answerMsg(answer::Ok, QStringLiteral("9999以下の値を入力してください。"));
        EXPECT_FALSE(w.setWeight(0, QString::fromUtf8(bad))) << bad;
        ui.answerMsg(answer::Ok, QStringLiteral("9999以下の値を入力してください。"));
        EXPECT_FALSE(w.setTries(1, QString::fromUtf8(bad))) << bad;
    }
    // The rest symbol must differ from the abbreviations of the shift kinds, so the one at the
    // first position is taken as the clash.
    const QString abbr = ShiftAbbr(ShiftNoAt(1));
    ui.answerMsg(answer::Ok, QStringLiteral("記号重複"));
    EXPECT_FALSE(w.setRestSymbol(abbr));
    // Leading zeros are accepted and do not survive: "00050" is stored as 50. 9999 on the next
    // line is the highest value allowed.
    ASSERT_TRUE(w.setWeight(0, QStringLiteral("00050")));
    ASSERT_TRUE(w.setTries(6, QStringLiteral("9999")));
    ASSERT_TRUE(w.close());
    EXPECT_EQ(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("荷重_総勤務日数_今期")).toInt64(), 50);
    EXPECT_EQ(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("最適化休み回数")).toInt64(), 9999);
    EXPECT_NE(NullToSpc(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("休み記号"))), abbr);
    EXPECT_EQ(ui.pending(), 0u);
}

TEST_F(OpSettings, TargetShiftsFollowTheMasterTableOrder)
{
    // Reverse the display order of the first two kinds: row j of the list
    // must still be the kind at position j.
    Cn().execute(QStringLiteral("UPDATE \"T_勤務種別表\" SET \"並び順\" = CASE \"No\" WHEN 1 THEN 2 WHEN 2 THEN 1 ELSE \"並び順\" END"));
    // The display order is held in memory, so it has to be read again after the table was changed
    // directly. ShiftNoAt counts positions from 1 and now gives kind 2 for the first.
    ReadPrimeData();
    ASSERT_EQ(ShiftNoAt(1), 2);
    const QStringList items = TargetShiftItems();
    ASSERT_EQ(items.size(), gModel.Type_Cnt);
    EXPECT_TRUE(items[0].startsWith(QStringLiteral(" 2 "))) << items[0].toStdString();
    // The older form: one digit per position.
    std::vector<bool> sel = TargetShiftsFromText(QStringLiteral("101"), gModel.Type_Cnt);
    // "101" picks positions 1 and 3. Written back, the list names kinds instead, each followed by
    // a comma: kind 2 from position 1, then the kind at position 3.
    EXPECT_TRUE(sel[0] && !sel[1] && sel[2]);
    EXPECT_EQ(ShiftListToText(sel), QStringLiteral("2,%1,").arg(ShiftNoAt(3)));
    // With commas the text holds kind numbers, not positions, so it keeps its meaning when the
    // display order changes.
    sel = TargetShiftsFromText(QStringLiteral("1,3,"), gModel.Type_Cnt);
    EXPECT_TRUE(!sel[0] && sel[1]);  // kind 1 now sits at position 2
    // Nothing selected becomes an empty text, without a lone comma.
    EXPECT_EQ(ShiftListToText(std::vector<bool>(static_cast<size_t>(gModel.Type_Cnt), false)), QString());

    ScriptedUi ui;
    // The older "11" means the first two positions, which are kinds 2 and 1 after the swap.
    // Opening and closing the tab without an edit already rewrites it as "2,1,".
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("勤務リスト"), QStringLiteral("11"));
    openOn(2);
    ASSERT_TRUE(w.close());
    EXPECT_EQ(NullToSpc(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("勤務リスト"))), QStringLiteral("2,1,"));
}

TEST_F(OpSettings, WeekFixingAsksAndCancelWritesNothing)
{
    ScriptedUi ui;
    openOn(3);
    // The dump is taken once the tab is open, so that it isolates what setOptWeek writes.
    const QString before = logicalDump();
    ui.answerMsg(answer::Cancel, QStringLiteral("データ変更"));
    EXPECT_FALSE(w.setOptWeek(1));
    EXPECT_EQ(changedSince(before), QString());
    ui.answerMsg(answer::Ok, QStringLiteral("曜日"));
    ASSERT_TRUE(w.setOptWeek(1));
    // The choice is in the database as soon as the question is answered, without leaving the tab.
    EXPECT_EQ(GetDt(QStringLiteral("T_PrimeData"), QStringLiteral("不可予約_曜日固定")).toInt64(), 1);
    // 1 January 2027 is a Friday: 6.
    EXPECT_EQ(GetDt(QStringLiteral("T_PrimeData"), QStringLiteral("条件開始曜日_予約")).toInt64(), 6);
    EXPECT_EQ(GetDt(QStringLiteral("T_PrimeData"), QStringLiteral("条件開始曜日_不可")).toInt64(), 6);
    // The tab stays unmarked although data changed, since the values were written at once and are
    // not waiting to be stored.
    EXPECT_FALSE(w.changed[3]);
}

// A megabyte pasted into the zoom box is refused with a box that quotes its
// first 120 characters on one line, never the whole paste.
TEST_F(OpSettings, APasteTheZoomCannotHoldIsQuotedShort)
{
    ScriptedUi ui;
    openOn(3);
    // The repeated piece is 7 characters long, so 1048576 / 7 gives 149796 repeats and 1048572
    // characters. It contains tabs and line breaks, which the quote must not pass on as lines.
    const QString pasted = QStringLiteral("85\t倍率\r\n").repeated((1 << 20) / 7);
    ui.answerMsg(answer::Ok, QStringLiteral("3421 データ型変換エラーです。フィールド 'EXCEL_ZOOM' に値 Text(\""));
    EXPECT_FALSE(w.formatEdit(QStringLiteral("EXCEL_ZOOM"), Value(pasted)));
    ASSERT_EQ(ui.messages().size(), 1u);
    const QString prompt = ui.messages().front().prompt;
    // The bound leaves room for the fixed wording around the quote and still fails if a larger
    // part of the paste gets in.
    EXPECT_LT(prompt.size(), 400) << prompt.toStdString();
    EXPECT_TRUE(prompt.contains(QStringLiteral("Text(\"") + QuotedValue(pasted) + QStringLiteral("\")"))) << prompt.toStdString();
    // A text that had to be cut is quoted one character longer than kQuotedChars.
    EXPECT_EQ(QuotedValue(pasted).size(), kQuotedChars + 1);
    EXPECT_FALSE(QuotedValue(pasted).contains(QLatin1Char('\n')));
}

TEST_F(OpSettings, DisplayTabStoresItsRowAndTheMenuShowsTheNewValue)
{
    ScriptedUi ui;
    FakeMainWindow fake;
    // The fake is a local object, so the global pointer to it has to be cleared before the test
    // ends.
    setMainWindow(&fake);
    openOn(3);
    // The two settings behave differently: this edit leaves the tab unmarked, whereas the span set
    // next marks it and adds 過去データ to the changed items.
    ASSERT_TRUE(w.formatEdit(QStringLiteral("シフト表非初期化"), true));
    EXPECT_FALSE(w.changed[3]);
    ASSERT_TRUE(w.formatEdit(QStringLiteral("過去参照スパン"), 3));
    EXPECT_TRUE(w.changed[3]);
    EXPECT_TRUE(ChangedItems().contains(QStringLiteral("過去データ")));
    // Leaving the tab is what stores the row, so the menu mark and the stored span are checked
    // only after it.
    ASSERT_TRUE(w.selectTab(1));
    EXPECT_TRUE(fake.checked.contains(QStringLiteral("mnuReMake")));
    EXPECT_EQ(GetDt(QStringLiteral("T_設定値"), QStringLiteral("過去参照スパン")).toInt64(), 3);
    setMainWindow(nullptr);
}

TEST_F(OpSettings, PictureChooserTakesOnlyAFileOfTheParts)
{
    ScriptedUi ui;
    QDir(gPaths.MyPath).mkpath(QStringLiteral("parts"));
    openOn(3);
    // The test never creates bg.png. The folder in the path decides whether the choice is taken,
    // and the chooser must have started in that folder.
    ui.answerFile(path(QStringLiteral("parts/bg.png")));
    ASSERT_TRUE(w.choosePicture());
    EXPECT_EQ(ui.fileRequests().back().initialDir, path(QStringLiteral("parts")));
    // A file from another folder is refused with a box that names parts. An empty path stands for
    // a cancelled chooser and returns false without a box.
    ui.answerFile(path(QStringLiteral("other/bg.png")));
    ui.answerMsg(answer::Ok, QStringLiteral("parts"));
    EXPECT_FALSE(w.choosePicture());
    ui.answerFile(QString());
    EXPECT_FALSE(w.choosePicture());
    ASSERT_TRUE(w.close());
    // Only the file name is stored, without its folder, and the two failed choices after it have
    // left the first one in place.
    EXPECT_EQ(NullToSpc(GetDt(QStringLiteral("T_設定値"), QStringLiteral("作成例背景図"))), QStringLiteral("bg.png"));
    EXPECT_EQ(gFlags.DataChanged, 1);
}

TEST_F(OpSettings, FixedDayOffLeftMarksTheWeekdayInTheHolidayList)
{
    ScriptedUi ui;
    openOn(4);
    EXPECT_EQ(w.layout, 1);
    // The index counts from Sunday as 0, so Wednesday is 3. The array is filled directly, and
    // holidayEdit then tells the window that the tab was edited.
    w.fixedDays[3] = true;  // 水曜
    w.holidayEdit();
    ASSERT_TRUE(w.selectTab(5));
    // The four dates are the Wednesdays of January 2027. The Thursday below stays 0, which shows
    // that only the chosen weekday was added.
    for (int d : {6, 13, 20, 27}) EXPECT_EQ(dayClass(QDate(2027, 1, d)), 2) << d;
    EXPECT_EQ(dayClass(QDate(2027, 1, 7)), 0);
    // One digit per weekday from Sunday: places 0, 3 and 6 are set, for the Sunday and Saturday
    // already off and the new Wednesday.
    EXPECT_EQ(NullToSpc(GetDt(QStringLiteral("T_休日"), QStringLiteral("固定休"))), QStringLiteral("1001001"));
    ASSERT_TRUE(w.close());
    EXPECT_EQ(gFlags.DataChanged, 1);
}

TEST_F(OpSettings, StaffNeedLayoutsListEveryKindAndStoreTypedCounts)
{
    ScriptedUi ui;
    PutDt(QStringLiteral("T_休日"), QStringLiteral("指定区分"), 5);
    // Removing the rows of kind 8 makes certain that a kind without any row exists for the edit
    // below.
    Cn().execute(QStringLiteral("DELETE FROM \"T_休平日要人数\" WHERE \"勤務種別\" = 8"));
    openOn(4);
    EXPECT_EQ(w.layout, 1);  // no option for 5
    w.setLayout(2);
    ASSERT_EQ(static_cast<int>(w.staffNeed.kinds.size()), 8);
    // Three leading columns come before the day columns. Layout 2 has eight of those, starting
    // with 日 at column 3, so 水 is column 6.
    EXPECT_EQ(w.staffNeed.headers.size(), 11);
    // A kind without a row (the ward stores five) gets one.
    int without = -1;
    // The loop does not stop at the first hit, so it ends with the last kind that has no row.
    for (int r = 0; r < 8; ++r)
        if (Cn().scalar(QStringLiteral("SELECT COUNT(*) FROM \"T_休平日要人数\" WHERE \"勤務種別\" = ?1"), {Value(w.staffNeed.kinds[static_cast<size_t>(r)])})
                .toInt64() == 0)
            without = r;
    ASSERT_GE(without, 0);
    ASSERT_TRUE(w.staffNeedEdit(without, 6, QStringLiteral("3")));  // 水
    ASSERT_TRUE(w.staffNeedEdit(0, 3, QStringLiteral("2")));        // 日
    const QString before = rows(QStringLiteral("SELECT * FROM \"T_休平日要人数\" ORDER BY rowid"));
    // A decimal, a word, a negative number and a five-digit number are each refused with the box
    // about whole numbers.
    for (const char* bad : {"1.5", "x", "-2", "12345"}) {
        ui.answerMsg(answer::Ok, QStringLiteral("整数"));
        EXPECT_FALSE(w.staffNeedEdit(0, 3, QString::fromUtf8(bad))) << bad;
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM \"T_休平日要人数\" ORDER BY rowid")), before);
    ASSERT_TRUE(w.close());
    const qint32 kind = w.staffNeed.kinds[static_cast<size_t>(without)];
    // The newest row of the kind is read first, so a row added on closing is the one compared.
    EXPECT_EQ(Cn().scalar(QStringLiteral("SELECT \"水\" FROM \"T_休平日要人数\" WHERE \"勤務種別\" = ?1 ORDER BY rowid DESC"), {Value(kind)}).toInt64(), 3);
    EXPECT_EQ(Cn().scalar(QStringLiteral("SELECT \"日\" FROM \"T_休平日要人数\" WHERE \"勤務種別\" = ?1 ORDER BY rowid DESC"), {Value(w.staffNeed.kinds[0])}).toInt64(), 2);
    EXPECT_EQ(GetDt(QStringLiteral("T_休日"), QStringLiteral("指定区分")).toInt64(), 2);
    // Layout 3 shows 大安 before 仏滅 and the holiday column as 休日.
    const StaffNeedGrid g3 = LoadStaffNeed(3);
    EXPECT_EQ(g3.headers.mid(3), (QStringList{QStringLiteral("先勝"), QStringLiteral("友引"), QStringLiteral("先負"), QStringLiteral("大安"),
                                              QStringLiteral("仏滅"), QStringLiteral("赤口"), QStringLiteral("休日")}));
}

TEST_F(OpSettings, HolidayFileReadsItsFormsAndRefusesBadLines)
{
    // This year is used for dates written without one: "5/4" becomes 2026-05-04, while the other
    // lines carry their own 2027.
    const int year = 2026;
    const struct {
        const char* name;
        QByteArray bytes;
        int holidays;
        int invalid;
        const char* first;
        const char* last;
    } cases[] = {
        {"TAB UTF-8 with BOM", QByteArray("\xEF\xBB\xBF") + QString::fromUtf8("2027/1/1\t元日\r\n2027/01/11\t成人の日\r\n").toUtf8(), 2, 0,
         "2027-01-01", "2027-01-11"},
        {"TAB CP932 with LF", enc::encode(QString::fromUtf8("2027-2-11\t建国記念の日\n2027-02-23\t天皇誕生日\n"), enc::Encoding::Cp932), 2,
         0, "2027-02-11", "2027-02-23"},
        {"out of order, CR only", QString::fromUtf8("2027/5/5\tこどもの日\r2027/5/3\t憲法記念日\r5/4\tみどりの日\r").toUtf8(), 3, 0,
         "2026-05-04", "2027-05-05"},
        {"bad date with a name", QString::fromUtf8("2027/1/1\t元日\n2027/2/30\t幻の日\nabc\t\n見出し\n").toUtf8(), 1, 1,
         "2027-01-01", "2027-01-01"},
        {"empty", QByteArray(), 0, 0, "", ""},
        {"binary", QByteArray("\x00\x01\x02\xff\xfe\x09\x80\x81\x09\x00\x7f", 11), 0, 1, "", ""},
    };
    for (const auto& c : cases) {
        // A line counts as invalid when it has a name but no real date. In the fourth case
        // 2027/2/30 is the one invalid line; "abc" with no name and the heading without a tab are
        // passed over.
        const HolidayFile f = ParseHolidayFile(c.bytes, year);
        EXPECT_EQ(static_cast<int>(f.holidays.size()), c.holidays) << c.name;
        EXPECT_EQ(f.invalid.size(), c.invalid) << c.name;
        // first and last are the earliest and the latest date, not the first and last line of the
        // file. With no holidays both are invalid dates, whose text is empty, so the empty and the
        // binary case need no check of their own.
        EXPECT_EQ(f.first.toString(Qt::ISODate), QString::fromUtf8(c.first)) << c.name;
        EXPECT_EQ(f.last.toString(Qt::ISODate), QString::fromUtf8(c.last)) << c.name;
    }
    // A time after the date is ignored, as spreadsheets often export one. The date must begin with
    // the year, so a text with the day first gives an invalid date.
    EXPECT_EQ(ParseHolidayDate(QStringLiteral("2027/03/21 0:00:00"), year), QDate(2027, 3, 21));
    EXPECT_FALSE(ParseHolidayDate(QStringLiteral("21/03/2027"), year).isValid());
}

TEST_F(OpSettings, ImportReplacesExactlyItsRangeOrChangesNothing)
{
    ScriptedUi ui;
    openOn(5);
    // Sorting by date and name makes the comparison independent of the order in which rows were
    // inserted.
    const QString all = QStringLiteral("SELECT \"日付\", \"祝日名\" FROM \"T_祝日表\" ORDER BY date(\"日付\"), \"祝日名\"");
    const QString before = rows(all);
    // Rows outside the range of the file must survive. Their number is taken now, to be compared
    // with the total after the import.
    const qint64 outside = Cn().scalar(QStringLiteral("SELECT COUNT(*) FROM \"T_祝日表\" WHERE date(\"日付\") < '2027-01-05' OR date(\"日付\") > '2027-02-23'")).toInt64();

    // Refusals: the table stays as it was.
    ui.answerMsg(answer::Ok, QStringLiteral("不正データ"));
    // The first line is good and the second has month 13. One bad line refuses the whole file, so
    // the good one is not imported either.
    EXPECT_FALSE(w.importHolidayFile(writeFile(QStringLiteral("bad.txt"), QString::fromUtf8("2027/1/5\t休\n2027/13/1\t幻\n").toUtf8())));
    EXPECT_TRUE(ui.messages().back().prompt.contains(QStringLiteral("2027/13/1")));
    ui.answerMsg(answer::Ok, QStringLiteral("祝日のデータがありません"));
    EXPECT_FALSE(w.importHolidayFile(writeFile(QStringLiteral("empty.txt"), QByteArray())));
    ui.answerMsg(answer::Cancel, QStringLiteral("更新しますか？"));
    // The dates are in reverse order on purpose: the range shown later must still run from 5
    // January to 23 February. The file stays on disk and is imported again below.
    EXPECT_FALSE(w.importHolidayFile(writeFile(QStringLiteral("ok.txt"), QString::fromUtf8("2027/2/23\t天皇誕生日\n2027/1/5\t臨時休\n").toUtf8())));
    EXPECT_EQ(rows(all), before);
    EXPECT_FALSE(w.changed[5]);

    // The chooser starts in the download folder, else the documents; no file, no change.
    ui.answerFile(QString());
    EXPECT_FALSE(w.importHolidays());
    const QString downloads = GetDownloadsFolder();
    EXPECT_EQ(ui.fileRequests().back().initialDir, downloads.isEmpty() ? GetCsidlFolder(csidl::Personal) : downloads);
    EXPECT_EQ(ui.fileRequests().back().title, QStringLiteral("ファイル選択"));

    // Two boxes come in this order, the question with the range and then the message that the
    // update is done.
    ui.answerMsg(answer::Ok, QStringLiteral("最小日:2027/01/05\r\n最大日:2027/02/23"));
    ui.answerMsg(answer::Ok, QStringLiteral("更新完了！"));
    ASSERT_TRUE(w.importHolidayFile(path(QStringLiteral("ok.txt"))));
    EXPECT_TRUE(w.changed[5]);
    EXPECT_EQ(rows(QStringLiteral("SELECT \"日付\", \"祝日名\" FROM \"T_祝日表\" WHERE date(\"日付\") BETWEEN '2027-01-05' AND '2027-02-23' ORDER BY date(\"日付\")")),
              QStringLiteral("2027/01/05|臨時休|\n2027/02/23|天皇誕生日|\n"));
    // Whatever the table held within the range is replaced by the two lines of the file, so the
    // total is the rows outside plus 2.
    EXPECT_EQ(Cn().scalar(QStringLiteral("SELECT COUNT(*) FROM \"T_祝日表\"")).toInt64(), outside + 2);
    // Leaving the tab rebuilds the list: 11 February is gone, 5 January is a holiday.
    ASSERT_TRUE(w.selectTab(1));
    EXPECT_EQ(dayClass(QDate(2027, 1, 5)), 1);
    EXPECT_EQ(ui.pending(), 0u);
}

TEST_F(OpSettings, HolidayGridFiltersByYearSortsAndDeletesAfterTheQuestion)
{
    ScriptedUi ui;
    openOn(5);
    EXPECT_EQ(w.holidayYear, QStringLiteral("2027"));
    for (int r = 0; r < w.holidayRs.rows(); ++r) EXPECT_EQ(w.holidayRs.cell(r, 0).toDateTime().date().year(), 2027);
    // Kept as the reference for the view of all years and for the count after the deletion.
    const int n2027 = w.holidayRs.rows();
    ASSERT_GT(n2027, 0);
    // An asterisk lifts the year filter. The sample has holidays in other years too, so there must
    // be more rows than before.
    w.holidayYear = QStringLiteral("*");
    ASSERT_TRUE(w.LoadHolidayGrid());
    EXPECT_GT(w.holidayRs.rows(), n2027);
    // Sorting by the date column puts the latest date on top here, hence the test for greater or
    // equal.
    w.sortHolidays(0);
    EXPECT_TRUE(w.holidayRs.cell(0, 0).toDateTime() >= w.holidayRs.cell(1, 0).toDateTime());
    w.holidayYear = QStringLiteral("二〇二七");
    ui.answerMsg(answer::Ok, QStringLiteral("年"));
    EXPECT_FALSE(w.LoadHolidayGrid());

    w.holidayYear = QStringLiteral("2027");
    // Rows are deleted by their index in the loaded grid, so the grid is loaded again for 2027
    // after the refused year.
    ASSERT_TRUE(w.LoadHolidayGrid());
    ui.answerMsg(answer::Cancel, QStringLiteral("削除確認"));
    EXPECT_FALSE(w.deleteHoliday(0));
    EXPECT_FALSE(w.changed[5]);
    ui.answerMsg(answer::Ok, QStringLiteral("削除確認"));
    ASSERT_TRUE(w.deleteHoliday(0));
    EXPECT_TRUE(w.changed[5]);
    EXPECT_EQ(Cn().scalar(QStringLiteral("SELECT COUNT(*) FROM \"T_祝日表\" WHERE \"日付\" LIKE '2027%'")).toInt64(), n2027 - 1);
}

// Adds a known set of stored shifts to the sample: three people, with one row per day for December
// 2026 and January 2027. That makes 3 * (31 + 31) = 186 rows, 93 of them within the period, and
// the counts in the tests below derive from these numbers.
class StoredShifts : public OpSettings {
protected:
    void SetUp() override
    {
        // The base must run first, as it prepares the database that the rows are written to.
        OpSettings::SetUp();
        db::Transaction tx(Cn());
        Cn().execute(QStringLiteral("DELETE FROM \"T_勤務表\""));
        for (int id : {1001, 1002, 1003})
            for (const QDate& first : {QDate(2026, 12, 1), QDate(2027, 1, 1)})
                for (int d = 0; d < first.daysInMonth(); ++d)
                    Cn().execute(QStringLiteral("INSERT INTO \"T_勤務表\" (\"ID\", \"日付\", \"勤務No\") VALUES (?1, ?2, 2)"),
                                 {Value(id), Value(first.addDays(d))});
        tx.commit();
    }
    qint64 count(const QString& where)
    {
        // The condition is pasted in after WHERE, so "1" counts the whole table.
        return Cn().scalar(QStringLiteral("SELECT COUNT(*) FROM \"T_勤務表\" WHERE ") + where).toInt64();
    }
};

TEST_F(StoredShifts, BrowserShowsThePeriodAndOnePersonOnRequest)
{
    ScriptedUi ui;
    openOn(6);
    EXPECT_EQ(w.allFrom, QDate(2027, 1, 1));
    EXPECT_EQ(w.allTo, QDate(2027, 1, 31));
    EXPECT_EQ(w.allCount, 93);
    ASSERT_GE(w.nameItems.size(), 31);
    EXPECT_TRUE(w.nameItems[1].startsWith(QStringLiteral("  1001 * "))) << w.nameItems[1].toStdString();
    // A full entry from the list limits the query to that person: 31 rows, one for each day of
    // January.
    w.nameText = w.nameItems[1];
    ASSERT_TRUE(w.QueryAllData());
    EXPECT_EQ(w.allCount, 31);
    for (int r = 0; r < w.allRs.rows(); ++r) EXPECT_EQ(w.allRs.cell(r, 0).toInt64(), 1001);
    w.nameText = QStringLiteral("1001");  // one word: everybody
    ASSERT_TRUE(w.QueryAllData());
    EXPECT_EQ(w.allCount, 93);
    // A typed first word that is no whole number is refused, never run.
    w.nameText = QStringLiteral("1001' OR 1=1 -- x");
    ui.answerMsg(answer::Ok, QStringLiteral("ID"));
    EXPECT_FALSE(w.QueryAllData());
    // The start now lies after the end, 31 January. This is an empty range and not an error, so
    // the query succeeds with no rows.
    w.allFrom = QDate(2027, 2, 1);
    w.nameText = QStringLiteral("*");
    ASSERT_TRUE(w.QueryAllData());
    EXPECT_EQ(w.allCount, 0);
}

TEST_F(StoredShifts, DeleteAllRemovesExactlyRangeTimesPersonAfterTwoQuestions)
{
    ScriptedUi ui;
    openOn(6);
    // The deletion works on the person and range chosen in the browser, so the selection is made
    // and queried first.
    w.nameText = w.nameItems[1];
    ASSERT_TRUE(w.QueryAllData());
    const QString before = logicalDump();
    ui.answerMsg(answer::Cancel, QStringLiteral("削除確認"));
    EXPECT_FALSE(w.deleteAllData());
    // Cancelling the second question has to stop the deletion as surely as cancelling the first.
    // The unchanged dump covers both attempts.
    ui.answerMsg(answer::Ok, QStringLiteral("削除確認"));
    ui.answerMsg(answer::Cancel, QStringLiteral("再確認"));
    EXPECT_FALSE(w.deleteAllData());
    EXPECT_EQ(changedSince(before), QString());
    EXPECT_FALSE(w.changed[6]);

    ui.answerMsg(answer::Ok, QStringLiteral("削除確認"));
    ui.answerMsg(answer::Ok, QStringLiteral("再確認"));
    ui.answerMsg(answer::Ok, QStringLiteral("シフト表読込"));
    ASSERT_TRUE(w.deleteAllData());
    EXPECT_EQ(count(QStringLiteral("\"ID\" = 1001 AND \"日付\" LIKE '2027-01%'")), 0);
    EXPECT_EQ(count(QStringLiteral("\"ID\" = 1001 AND \"日付\" LIKE '2026-12%'")), 31);
    // The two other people keep both months, 2 * 62 = 124 rows, and the line above shows that the
    // chosen person keeps December.
    EXPECT_EQ(count(QStringLiteral("\"ID\" <> 1001")), 2 * (31 + 31));
    EXPECT_EQ(w.allCount, 0);  // queried again
    EXPECT_TRUE(w.changed[6]);
    EXPECT_TRUE(ChangedItems().contains(QStringLiteral("過去データ")));
    ASSERT_TRUE(w.close());
    EXPECT_EQ(gFlags.DataChanged, 1);
}

TEST_F(StoredShifts, FailedDeleteAllShowsItsErrorAndNoSuccess)
{
    ScriptedUi ui;
    openOn(6);
    db::Connection other;
    ASSERT_TRUE(other.open(CurrentDbFile(), gPaths.Db_Password).ok());
    // With no waiting time on either connection, a lock is reported at once and the test does not
    // sit through a timeout.
    other.setBusyTimeout(0);
    Cn().setBusyTimeout(0);
    // In SQLite this takes the write lock right away, without writing anything. Reads still work,
    // so the window can query the rows again after its deletion failed.
    other.execute(QStringLiteral("BEGIN IMMEDIATE"));
    ui.answerMsg(answer::Ok, QStringLiteral("削除確認"));
    ui.answerMsg(answer::Ok, QStringLiteral("再確認"));
    // No text is given, as the wording of the error comes from the database. The loop below then
    // makes sure that the message of a successful deletion was never shown.
    ui.answerMsg(answer::Ok);  // the database's error
    EXPECT_FALSE(w.deleteAllData());
    other.execute(QStringLiteral("ROLLBACK"));
    other.close();
    for (const MsgBoxRequest& m : ui.messages()) EXPECT_FALSE(m.prompt.contains(QStringLiteral("シフト表読込")));
    EXPECT_EQ(count(QStringLiteral("1")), 186);
    EXPECT_EQ(w.allCount, 93);  // queried again
    EXPECT_FALSE(w.changed[6]);
    EXPECT_EQ(ui.pending(), 0u);
}

TEST_F(StoredShifts, SingleDeletionAsksAndMarksTheTab)
{
    ScriptedUi ui;
    openOn(6);
    ui.answerMsg(answer::Cancel, QStringLiteral("削除確認"));
    EXPECT_FALSE(w.deleteAllDataRow(0));
    EXPECT_EQ(count(QStringLiteral("1")), 186);
    ui.answerMsg(answer::Ok, QStringLiteral("削除確認"));
    ASSERT_TRUE(w.deleteAllDataRow(0));
    EXPECT_EQ(count(QStringLiteral("1")), 185);
    // The browser shows January only, so its count drops from 93 to 92 while the table goes from
    // 186 to 185.
    EXPECT_EQ(w.allCount, 92);
    EXPECT_TRUE(w.changed[6]);
}

TEST_F(OpSettings, CustomisationStoresItsRowAndRunsTheJustTypedQuery)
{
    ScriptedUi ui;
    QString seen;
    // The runner reads the query back from the database when it is called, so it sees the text
    // only if runQuery stored it first. Its index counts from 0 while the column names count from
    // 1: index 1 is CustomQuery_2.
    SetCustomQueryRunner([&](int index) {
        seen = NullToSpc(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("CustomQuery_%1").arg(index + 1)));
    });
    openOn(7);
    w.customText(QStringLiteral("CustomQuery_2"), QStringLiteral("SELECT 1"));
    w.runQuery(1);
    EXPECT_EQ(seen, QStringLiteral("SELECT 1"));
    w.customText(QStringLiteral("事業所名"), QStringLiteral("東病棟"));
    w.excelSwitch(0, true);
    EXPECT_EQ(gFlags.DataChanged, 1);
    w.excelSwitch(5, true);
    // The width is typed in pixels and stored in twips: 20 * 15 = 300. The factor is set by hand
    // here, before the width is entered, so that the result does not depend on the screen.
    gApp.TwipsPerPixelX = 15;
    w.setColumnWidth(QStringLiteral("20"));
    ASSERT_TRUE(w.close());
    // The runner refers to a local variable of this test, so it must be removed before that
    // variable goes away.
    SetCustomQueryRunner(nullptr);
    EXPECT_EQ(NullToSpc(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("事業所名"))), QStringLiteral("東病棟"));
    EXPECT_TRUE(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("Excel_FormulaBar")).toBool());
    EXPECT_TRUE(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("Excel_Highlight")).toBool());
    EXPECT_EQ(GetDt(QStringLiteral("T_設定値"), QStringLiteral("列幅_シフト")).toInt64(), 300);
}

TEST_F(OpSettings, HighlightWithoutTheNamedRangeSaysSoAndStoresNothing)
{
    ScriptedUi ui;
    openOn(7);
    const QString before = logicalDump();
    // The formula and font are set without marking the tab. When applying them is refused, the tab
    // stays unmarked and closing has nothing of them to store.
    w.formula = QStringLiteral("=TRUE");
    w.fontCode = 3;
    ui.answerMsg(answer::Ok, QStringLiteral("行列ハイライト条件付き書式範囲"));
    EXPECT_FALSE(w.applyHighlight());
    EXPECT_EQ(changedSince(before), QString());
    EXPECT_FALSE(w.changed[7]);
}

TEST_F(OpSettings, FailedSaveKeepsTheTabAndTheEdit)
{
    ScriptedUi ui;
    openOn(2);
    ASSERT_TRUE(w.setBound(QStringLiteral("連続休み日数上限"), 3));
    // Another connection holds the write lock: the save must fail loudly.
    db::Connection other;
    ASSERT_TRUE(other.open(CurrentDbFile(), gPaths.Db_Password).ok());
    other.setBusyTimeout(0);
    Cn().setBusyTimeout(0);
    other.execute(QStringLiteral("BEGIN IMMEDIATE"));
    ui.allowAnyMsg();
    // The save on leaving the tab fails, so the move is refused as well. Staying on tab 2 keeps
    // the edit in view, where a move would have lost it.
    EXPECT_FALSE(w.selectTab(3));
    EXPECT_EQ(w.currentTab(), 2);
    ASSERT_FALSE(ui.messages().empty());
    other.execute(QStringLiteral("ROLLBACK"));
    other.close();
    // With the lock released, closing stores the bound that was typed before the failure, without
    // its being entered again.
    ASSERT_TRUE(w.close());
    EXPECT_EQ(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("連続休み日数上限")).toInt64(), 3);
}

}  // namespace
}  // namespace ros::test
