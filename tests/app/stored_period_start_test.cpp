// The start of a sample with its auto-load option on: a sample opens on
// its own month, at the first start and after restarts, quietly when
// nothing is stored; a stored month is loaded when the workplace is on it
// or on an older one, and the option stays on although the month's
// snapshot holds it off.
#include "app/commands.h"
#include "support/build_paths.h"
#include "app/main_form_ui.h"
#include "app/peers.h"
#include "app/startup.h"
#include "app/workbook_events.h"
#include "common/logs.h"
#include "common/program_end.h"
#include "model/lookups.h"
#include "model/model_state.h"
#include "model/shift_kinds.h"
#include "model/workbook/roster_colouring.h"
#include "model/workbook/workbook_bridge.h"
#include "platform/db/recordset.h"
#include "model/workbook/workbook_handles.h"
#include "platform/sheet/sheet_window_ui.h"
#include "store/connections.h"
#include "store/db_release.h"
#include "store/password_file.h"
#include "store/settings.h"
#include "support/fixture.h"
#include "support/workplace_fixture.h"
#include "support/scripted_ui.h"
#include "program_folder.h"

#include <QFile>

namespace ros::test {
namespace {

class StoredPeriodStartTest : public StateFixture {
protected:
    StoredPeriodStartTest() : endHandler_([this](int code) { exitCodes.push_back(code); })
    {
        ResetLogState();
        gStart = StartupState();
        setMainWindow(&form);
        setAppWindow(&form);
    }
    ~StoredPeriodStartTest() override
    {
        setMainWindow(nullptr);
        setAppWindow(nullptr);
        form.closeRosterWindow();
        UnbindWorkbookEvents();
        ReleaseXlApps();
        CloseAllCn();
        ReleaseAllDbLocks();
        ClearCommands();
    }
    struct Commands {
        Commands() { InstallMainCommands(); }
    };
    // A shipped sample in the program folder's rezevu under the name given,
    // its auto-load on, with the statements applied.
    void placeSample(const QString& shipped, const QString& name, const QStringList& statements)
    {
        makeProgramFolder(tmp_.path(), false);
        const QString sample = path(QStringLiteral("rezevu/") + name);
        QDir().mkpath(path(QStringLiteral("rezevu")));
        QFile::remove(sample);
        ASSERT_TRUE(QFile::copy(BuildAppDir(u"/rezevu/") + shipped, sample));
        QFile::setPermissions(sample, QFile::ReadOwner | QFile::WriteOwner);
        db::Connection cn;
        ASSERT_TRUE(cn.open(sample, DefaultDbPassword()).ok());
        cn.execute(QStringLiteral("UPDATE \"T_設定値\" SET \"最新シフト自動読込\" = -1"));
        for (const QString& sql : statements) cn.execute(sql);
    }
    void placeWardSample(const QStringList& statements)
    {
        placeSample(QStringLiteral("病棟_30名.mdb"), QStringLiteral("ward.mde"), statements);
    }
    // What the program does between two starts: the exit's snapshot of
    // the period's conditions, then everything released.
    void exitAndRelease()
    {
        EXPECT_EQ(AppSaveShiftData(true, false), 0);
        form.closeRosterWindow();
        UnbindWorkbookEvents();
        ReleaseXlApps();
        CloseAllCn();
        ReleaseAllDbLocks();
    }
    // The rows of a table of the open database, sorted, as text.
    static QStringList tableRows(const QString& table)
    {
        db::Recordset rs;
        rs.open(Cn(), QStringLiteral("SELECT * FROM \"%1\"").arg(table));
        QStringList rows;
        for (; !rs.eof(); rs.moveNext()) {
            QStringList cells;
            for (int c = 0; c < rs.fieldCount(); ++c) cells << rs.value(c).toText();
            rows << cells.join(QLatin1Char('|'));
        }
        rows.sort();
        return rows;
    }
    std::vector<int> exitCodes;
    ScopedEndProgramHandler endHandler_;
    Commands commands_;
    frm勤務管理 form;
};

// Both samples as shipped open on their own January, at the first start
// and after restarts (each taking the exit's snapshot), with January's
// conditions and without a box; the ward's stored months stay as they
// were, and nothing stored (the clinic) is no message either, one line of
// the log at most.
TEST_F(StoredPeriodStartTest, EachSampleOpensOnItsOwnMonthAtEveryStart)
{
    const struct {
        const char* shipped;
        int storedRows;  // roster rows stored before January
    } cases[] = {{"病棟_30名.mdb", 30 * (31 + 30 + 31)}, {"クリニック_10名.mdb", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shipped);
        QDir(tmp_.path()).removeRecursively();
        QDir().mkpath(tmp_.path());
        placeSample(QString::fromUtf8(c.shipped), QStringLiteral("sample.mde"), {});
        if (HasFatalFailure()) return;
        QStringList shippedStaffing;
        {
            db::Connection cn;
            ASSERT_TRUE(cn.open(path(QStringLiteral("rezevu/sample.mde")), DefaultDbPassword()).ok());
            db::Recordset rs;
            rs.open(cn, QStringLiteral("SELECT \"No\" || '/' || \"日\" || '/' || \"人数\" FROM \"T_Work_要員\""));
            for (; !rs.eof(); rs.moveNext()) shippedStaffing << rs.value(0).toText();
            shippedStaffing.sort();
        }
        for (int start = 1; start <= 3; ++start) {
            SCOPED_TRACE(start);
            ScriptedUi ui;
            ASSERT_EQ(RunStartup(QStringLiteral("sample.mde")), StartupOutcome::Idle);
            EXPECT_TRUE(exitCodes.empty());
            EXPECT_EQ(gPaths.DbName, QStringLiteral("sample.mde"));
            EXPECT_EQ(gModel.作成年, 2027);
            EXPECT_EQ(gModel.作成月, 1);
            EXPECT_EQ(gModel.Day_Cnt, 31);
            EXPECT_EQ(NamedRange(QStringLiteral("月")).value().toText(), QStringLiteral("1"));
            for (const auto& m : ui.messages()) ADD_FAILURE() << "unexpected box: " << m.prompt.toStdString();
            int autoLoadLines = 0;
            for (const QString& l : LogLines(QStringLiteral("log.txt")))
                autoLoadLines += l.contains(QStringLiteral("最新シフト自動読込")) ? 1 : 0;
            EXPECT_LE(autoLoadLines, 1) << LogText(QStringLiteral("log.txt")).toStdString();
            ASSERT_FALSE(OpenCn());
            EXPECT_TRUE(GetDt(QStringLiteral("T_設定値"), QStringLiteral("最新シフト自動読込")).toBool());
            QStringList staffing;
            for (const QString& r : tableRows(QStringLiteral("T_Work_要員"))) {
                const QStringList f = r.split(QLatin1Char('|'));
                staffing << f.value(0) + u'/' + f.value(1) + u'/' + f.value(2);
            }
            staffing.sort();
            EXPECT_EQ(staffing, shippedStaffing) << "January's day-by-day staffing";
            EXPECT_EQ(Cn().scalar(QStringLiteral("SELECT COUNT(*) FROM \"T_勤務表\"")).toInt64(), c.storedRows);
            exitAndRelease();
        }
    }
}

// Stored values that cannot be read (a shift name in 勤務No, a date no form
// reads, a text in 人数) are named in one message at start, the newest
// month still opens, and nothing is deleted.
TEST_F(StoredPeriodStartTest, UnreadableStoredRowsAreNamedOnceAndTheNewestMonthStillOpens)
{
    placeWardSample({
        // On December, the newest stored month, so that the start loads it.
        QStringLiteral("UPDATE \"T_PrimeData\" SET \"作成年\" = 2026, \"作成月\" = 12"),
        QStringLiteral("UPDATE \"T_勤務表\" SET \"勤務No\" = '夜勤' WHERE \"日付\" = '2026-12-03' AND "
                       "\"ID\" = (SELECT min(\"ID\") FROM \"T_勤務表\")"),
        QStringLiteral("INSERT INTO \"T_勤務表\" (\"ID\", \"日付\", \"勤務No\", \"休平日\", \"予約\") "
                       "SELECT min(\"ID\"), 'not a date', 1, 0, 0 FROM \"T_勤務表\""),
        QStringLiteral("UPDATE \"T_Work_要員\" SET \"人数\" = 'many' WHERE rowid = (SELECT min(rowid) FROM \"T_Work_要員\")"),
    });
    if (HasFatalFailure()) return;
    ScriptedUi ui;
    ui.allowAnyMsg();
    ASSERT_EQ(RunStartup(QStringLiteral("ward.mde")), StartupOutcome::Idle);
    QStringList named;
    for (const auto& m : ui.messages()) {
        EXPECT_NE(m.prompt, QStringLiteral("データがありません！"));
        if (m.title == QStringLiteral("読み取れないデータ")) named << m.prompt;
    }
    ASSERT_EQ(named.size(), 1);
    EXPECT_TRUE(named[0].contains(QStringLiteral("・T_勤務表　2026年12月　1件（勤務No）"))) << named[0].toStdString();
    EXPECT_TRUE(named[0].contains(QStringLiteral("・T_勤務表　日付不明　1件（日付）")));
    EXPECT_TRUE(named[0].contains(QStringLiteral("T_Work_要員")));
    EXPECT_TRUE(named[0].contains(QStringLiteral("ward.mde")));
    EXPECT_EQ(gModel.作成月, 12) << "the newest month opens";
    ASSERT_FALSE(OpenCn());
    EXPECT_EQ(Cn().scalar(QStringLiteral("SELECT count(*) FROM \"T_勤務表\" WHERE \"勤務No\" = '夜勤' OR \"日付\" = 'not a date'"))
                  .toInt64(),
              2)
        << "nothing deleted";
}

// A workplace on a stored month, or on one older than every stored month,
// opens on the stored month with its roster; one after every stored month
// stays where it is. The periods have 28, 30 and 31 days.
TEST_F(StoredPeriodStartTest, AStoredMonthIsLoadedUnlessTheWorkplaceIsPastIt)
{
    const struct {
        int year, month, days;          // the sample's period
        int wantYear, wantMonth, wantDays;
        bool rostered;                  // the sheet shows the stored roster
    } cases[] = {
        {2026, 12, 31, 2026, 12, 31, true},
        {2026, 11, 30, 2026, 11, 30, true},
        {2026, 2, 28, 2026, 12, 31, true},
        {2027, 2, 28, 2027, 2, 28, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1/%2").arg(c.year).arg(c.month).toStdString());
        QDir(tmp_.path()).removeRecursively();
        QDir().mkpath(tmp_.path());
        placeWardSample({QStringLiteral("UPDATE \"T_PrimeData\" SET \"作成年\" = %1, \"作成月\" = %2, \"月日数\" = %3")
                             .arg(c.year)
                             .arg(c.month)
                             .arg(c.days),
                         QStringLiteral("UPDATE \"202612_T_設定値\" SET \"最新シフト自動読込\" = 0")});
        if (HasFatalFailure()) return;
        ScriptedUi ui;
        ASSERT_EQ(RunStartup(QStringLiteral("ward.mde")), StartupOutcome::Idle);
        for (const auto& m : ui.messages()) ADD_FAILURE() << "unexpected box: " << m.prompt.toStdString();
        EXPECT_EQ(gModel.作成年, c.wantYear);
        EXPECT_EQ(gModel.作成月, c.wantMonth);
        EXPECT_EQ(gModel.Day_Cnt, c.wantDays);
        ASSERT_FALSE(OpenCn());
        EXPECT_TRUE(GetDt(QStringLiteral("T_設定値"), QStringLiteral("最新シフト自動読込")).toBool());
        EXPECT_EQ(Cn().scalar(QStringLiteral("SELECT COUNT(*) FROM \"T_勤務表\"")).toInt64(), 30 * (31 + 30 + 31));
        EXPECT_EQ(NamedRange(QStringLiteral("月")).value().toText(), QString::number(c.wantMonth));
        const qint32 id = MemberIdOf(1);
        const xl::Range table = xlBook->name(QStringLiteral("Time_Table"));
        int sameAsStored = 0;
        for (int d = 1; d <= c.wantDays; ++d) {
            const Value no = Cn().scalar(QStringLiteral("SELECT \"勤務No\" FROM \"T_勤務表\" WHERE \"ID\" = ?1 AND \"日付\" = ?2"),
                                         {Value(id), Value(QDate(c.wantYear, c.wantMonth, d))});
            const QString stored = no.isNull() || no.isEmpty() ? QString() : ShiftAbbr(static_cast<qint32>(no.toInt64()));
            if (c.rostered) {
                EXPECT_EQ(table.cell(1, d).text(), stored) << d;
            }
            sameAsStored += !stored.isEmpty() && table.cell(1, d).text() == stored ? 1 : 0;
        }
        // A month not loaded shows no stored roster (its reservations only).
        if (!c.rostered) {
            EXPECT_EQ(sameAsStored, 0);
        }
        exitAndRelease();
    }
}

// A sample on its newest stored month whose snapshot lost one of its
// tables: the start says so and goes on with the current conditions, none
// of them lost, the main window usable and the sheet shown.
TEST_F(StoredPeriodStartTest, ADamagedStoredMonthEndsWithItsMessageAndAUsableWindow)
{
    placeWardSample({QStringLiteral("UPDATE \"T_PrimeData\" SET \"作成年\" = 2026, \"作成月\" = 12"),
                     QStringLiteral("DROP TABLE \"202612_T_名簿\"")});
    if (HasFatalFailure()) return;
    ScriptedUi ui;
    ui.answerMsg(answer::Ok, QStringLiteral("条件データは保存されていません"));
    ui.allowAnyMsg();
    ASSERT_EQ(RunStartup(QStringLiteral("ward.mde")), StartupOutcome::Idle);
    EXPECT_TRUE(exitCodes.empty());
    bool said = false;
    for (const auto& m : ui.messages()) said = said || m.title == QStringLiteral("保存データなし");
    EXPECT_TRUE(said);
    EXPECT_TRUE(form.isMainEnabled());
    ASSERT_TRUE(xlSheet);
    EXPECT_EQ(gModel.作成月, 12);
    EXPECT_GT(gModel.Mem_Rows, 0) << "the current members stay";
    ASSERT_FALSE(OpenCn());
    EXPECT_EQ(Cn().scalar(QStringLiteral("SELECT COUNT(*) FROM \"T_名簿\"")).toInt64(), 30);
    EXPECT_EQ(Cn().scalar(QStringLiteral("SELECT COUNT(*) FROM \"T_勤務表\"")).toInt64(), 30 * (31 + 30 + 31));
    EXPECT_TRUE(Cn().hasTable(QStringLiteral("202612_T_PrimeData"))) << "the damaged month is kept for a repair";
}

}  // namespace
}  // namespace ros::test
