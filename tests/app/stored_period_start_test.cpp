// The start of a sample with its auto-load option on: a sample opens on
// its own month, at the first start and after restarts, quietly when
// nothing is stored; a stored month is loaded when the workplace is on it
// or on an older one, and the option stays on although the month's
// snapshot holds it off.
#include "app/commands.h"
#include "app/editor_frame.h"
#include "app/shutdown.h"
#include "common/notices.h"
#include "editors/conditions/impossible_shift_editor.h"
#include "editors/conditions/planned_days_off_editor.h"
#include "editors/conditions/reservation_editor.h"
#include "editors/conditions/shift_kind_editor.h"
#include "editors/conditions/shift_kind_table.h"
#include "editors/requirements/staffing_editor.h"
#include "editors/settings/operation_settings.h"
#include "editors/settings/roster_editor.h"
#include "maintenance/snapshots.h"
#include "maintenance/stored_periods.h"
#include "maintenance/table_maintenance.h"
#include "platform/os/value_date.h"
#include "support/build_paths.h"
#include "support/busy_machine.h"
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
#include "support/faulty_vfs.h"
#include "support/recording_ui.h"
#include "support/scripted_ui.h"
#include "program_folder.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QFile>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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
        release();
    }
    // Everything of the program given up, as a kill leaves it.
    void release()
    {
        form.closeRosterWindow();
        UnbindWorkbookEvents();
        ReleaseXlApps();
        CloseAllCn();
        ReleaseAllDbLocks();
    }
    // The rows of a table of the open database, sorted, as text: every
    // column, or ("table:column") the one named.
    static QStringList tableRows(const QString& table)
    {
        const QString column = table.section(u':', 1);
        db::Recordset rs;
        rs.open(Cn(), QStringLiteral("SELECT %1 FROM \"%2\"")
                          .arg(column.isEmpty() ? QStringLiteral("*") : QStringLiteral("\"%1\"").arg(column), table.section(u':', 0, 0)));
        return sortedRows(rs);
    }
    // The rows of an open recordset, each its cells as text joined by "|",
    // sorted.
    static QStringList sortedRows(db::Recordset& rs)
    {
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
// opens on the stored month with its roster (one on an older month keeps
// its conditions as its own month's copy first); one after every stored
// month stays where it is. The periods have 28, 30 and 31 days. A later
// month whose conditions alone were kept (March 2027, no roster) is no
// stored month to open on.
TEST_F(StoredPeriodStartTest, AStoredMonthIsLoadedUnlessTheWorkplaceIsPastIt)
{
    const struct {
        int year, month, days;          // the sample's period
        int wantYear, wantMonth, wantDays;
        bool rostered;                  // the sheet shows the stored roster
        bool laterCopy;                 // March 2027's conditions alone kept
    } cases[] = {
        {2026, 12, 31, 2026, 12, 31, true, false},
        {2026, 11, 30, 2026, 11, 30, true, false},
        {2026, 2, 28, 2026, 12, 31, true, false},
        {2027, 2, 28, 2027, 2, 28, false, false},
        {2026, 2, 28, 2026, 12, 31, true, true},
        {2027, 2, 28, 2027, 2, 28, false, true},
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
        SCOPED_TRACE(c.laterCopy ? "with March 2027's conditions alone kept" : "");
        if (c.laterCopy) {
            // December's copy as March's, the month moved in its T_PrimeData.
            db::Connection cn;
            ASSERT_TRUE(cn.open(path(QStringLiteral("rezevu/ward.mde")), DefaultDbPassword()).ok());
            QStringList tables;
            db::Recordset rs;
            rs.open(cn, QStringLiteral("SELECT \"name\" FROM sqlite_master WHERE \"type\" = 'table' AND \"name\" LIKE '202612\\_%' ESCAPE '\\'"));
            for (; !rs.eof(); rs.moveNext()) tables << rs.value(0).toText();
            rs.close();
            ASSERT_FALSE(tables.isEmpty());
            for (const QString& t : tables)
                cn.execute(QStringLiteral("CREATE TABLE \"%1\" AS SELECT * FROM \"%2\"").arg(QStringLiteral("202703") + t.mid(6), t));
            cn.execute(QStringLiteral("UPDATE \"202703_T_PrimeData\" SET \"作成年\" = 2027, \"作成月\" = 3, \"月日数\" = 31"));
        }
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
        if (c.wantMonth != c.month) {
            const QString own = SnapshotPrefix(c.year, c.month) + QStringLiteral("T_PrimeData");
            ASSERT_TRUE(Cn().hasTable(own));
            EXPECT_EQ(Cn().scalar(QStringLiteral("SELECT \"作成月\" FROM \"%1\"").arg(own)).toInt64(), c.month);
        }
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

// A sample on a month older than its newest stored month, whose snapshot
// lost one of its tables: the start says so and goes on with the current
// conditions, none of them lost, the main window usable and the sheet
// shown.
TEST_F(StoredPeriodStartTest, ADamagedStoredMonthEndsWithItsMessageAndAUsableWindow)
{
    placeWardSample({QStringLiteral("UPDATE \"T_PrimeData\" SET \"作成年\" = 2026, \"作成月\" = 2, \"月日数\" = 28"),
                     QStringLiteral("DROP TABLE \"202612_T_名簿\"")});
    if (HasFatalFailure()) return;
    ScriptedUi ui;
    // The copy is there but lacks a table: the box says which, not that
    // nothing is stored.
    ui.answerMsg(answer::Ok, QStringLiteral("保存されている表のうち T_名簿 がありません"));
    ui.allowAnyMsg();
    ASSERT_EQ(RunStartup(QStringLiteral("ward.mde")), StartupOutcome::Idle);
    EXPECT_TRUE(exitCodes.empty());
    bool said = false;
    for (const auto& m : ui.messages()) {
        said = said || m.title == DamagedCopyTitle();
        EXPECT_FALSE(m.prompt.contains(QStringLiteral("保存されていません"))) << m.prompt.toStdString();
    }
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

// The notice windows of a start that call `atAutoLoad` once, when the
// start-up window closes on the sample's database: the start's auto-load
// begins.
class AutoLoadNotices final : public NoticeWindows {
public:
    std::function<void()> atAutoLoad;
    void show(NoticeForm, const QString&, qint32, qint32, int, int) override {}
    void unload(NoticeForm f) override
    {
        if (f == NoticeForm::Boot && gPaths.DbName == QStringLiteral("ward.mde") && atAutoLoad) std::exchange(atAutoLoad, nullptr)();
    }
    bool isLoaded(NoticeForm) const override { return false; }
    QRect geometryTwips(NoticeForm) const override { return QRect(0, 0, 3000, 600); }
    void moveTo(NoticeForm, int, int) override {}
    QSize screenTwips() const override { return QSize(28800, 16200); }
    void setBootProgress(const QString&) override {}
};

// Every row of every table of the file, as text.
QString FileRows(const QString& file)
{
    db::Connection cn;
    if (!cn.open(file, DefaultDbPassword()).ok()) return QStringLiteral("<does not open>");
    QStringList tables = cn.tables();
    tables.sort();
    QString out;
    for (const QString& t : tables) {
        db::Recordset rs;
        rs.open(cn, QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(t));
        out += t + u'\n';
        for (; !rs.eof(); rs.moveNext()) {
            for (int c = 0; c < rs.fieldCount(); ++c) out += rs.value(c).toText() + u'|';
            out += u'\n';
        }
    }
    return out;
}

// The sample on February 2026, older than its stored months: the start's
// auto-load keeps February's conditions as its copy and loads December.
// Its reads fail from a point of the auto-load on (the list of the stored
// months, the keep, the load, what follows), for good or for three reads
// only (a moment's glitch). The start ends with one box that names the
// step, what became of the database (nothing of the auto-load, or the
// month it loaded before the fault) and what to do; the file holds that;
// the next start on a sound disk opens on December.
TEST_F(StoredPeriodStartTest, AnAutoLoadThatMeetsAFaultOfTheFileEndsWithOneBoxThatSaysWhatToDo)
{
    const QString file = path(QStringLiteral("rezevu/ward.mde"));
    AutoLoadNotices notices;
    setNoticeWindows(&notices);
    struct PutBack {
        ~PutBack() { setNoticeWindows(nullptr); }
    } putBack;
    // One start with the reads failing after the first `reads` of the
    // auto-load (none: a sound disk), for good or `glitch` (three reads):
    // the reads it made, the file before the auto-load, the boxes.
    struct Start {
        int reads = 0;
        StartupOutcome outcome = StartupOutcome::Idle;
        QString before;
        QStringList boxes, titles;
    };
    const auto start = [&](std::optional<int> reads, bool glitch) {
        Start r;
        QDir(tmp_.path()).removeRecursively();
        QDir().mkpath(tmp_.path());
        placeWardSample({QStringLiteral("UPDATE \"T_PrimeData\" SET \"作成年\" = 2026, \"作成月\" = 2, \"月日数\" = 28")});
        exitCodes.clear();
        constexpr int kSound = 1 << 28;
        bool armed = false;
        {
            ScopedDiskFault disk(QStringLiteral("rezevu/ward.mde"), ScopedDiskFault::Mode::Free);
            notices.atAutoLoad = [&] {
                r.before = FileRows(file);
                disk.setMode(ScopedDiskFault::Mode::Unreadable);
                disk.setReadsLeft(reads.value_or(kSound));
                armed = true;
            };
            disk.setOnRead([&] {
                if (glitch && disk.faults() >= 3) disk.setMode(ScopedDiskFault::Mode::Free);
            });
            RecordingUi ui;
            ScopedUi answers(&ui);
            r.outcome = RunStartup(QStringLiteral("ward.mde"));
            r.reads = armed ? reads.value_or(kSound) - disk.readsLeft() : -1;
            r.boxes = ui.prompts;
            r.titles = ui.titles;
        }
        release();
        return r;
    };
    const Start sound = start(std::nullopt, false);
    ASSERT_EQ(sound.outcome, StartupOutcome::Idle);
    ASSERT_TRUE(sound.boxes.isEmpty()) << sound.boxes.join(u'\n').toStdString();
    ASSERT_GT(sound.reads, 20);
    const QString december = QStringLiteral("SELECT \"作成年\" || '/' || \"作成月\" FROM \"T_PrimeData\"");
    int nothing = 0, loaded = 0;
    // Eight points of the auto-load's reads at full density, else four of
    // them, its start and its end among them (support/busy_machine.h).
    for (const bool glitch : {false, true})
        for (const long k : SweepRange(0, 7, 4)) {
            const int reads = static_cast<int>(sound.reads * k / 8);
            SCOPED_TRACE(std::string(glitch ? "three reads failing" : "the reads failing for good") + " after " + std::to_string(reads) +
                         " of the auto-load's " + std::to_string(sound.reads));
            const Start r = start(reads, glitch);
            EXPECT_EQ(r.outcome, StartupOutcome::Fatal);
            EXPECT_EQ(exitCodes, std::vector<int>{1});
            ASSERT_EQ(r.boxes.size(), 1) << r.boxes.join(u'\n').toStdString();
            const QString box = r.boxes.front();
            EXPECT_EQ(r.titles.front(), QStringLiteral("最新シフト自動読込"));
            for (const char* part : {"起動時の最新シフト表の自動読込", "ディスクの読み書きに失敗しました", "ファイル: ",
                                     "ディスクを確かめてから、プログラムをもう一度起動して下さい。プログラムを終了します。"})
                EXPECT_TRUE(box.contains(QString::fromUtf8(part))) << part << "\n" << box.toStdString();
            db::Connection cn;
            ASSERT_TRUE(cn.open(file, DefaultDbPassword()).ok());
            if (box.contains(QStringLiteral("自動読込による変更はありません。"))) {
                ++nothing;
                EXPECT_TRUE(box.startsWith(QStringLiteral("起動時の最新シフト表の自動読込中にデータベースを読み込めませんでした。")))
                    << box.toStdString();
                EXPECT_TRUE(FileRows(file) == r.before) << "the auto-load changed the file";
            } else {
                ++loaded;
                EXPECT_TRUE(box.startsWith(QStringLiteral("起動時の最新シフト表の自動読込で、2026年12月のシフト表を読み込みました。")))
                    << box.toStdString();
                EXPECT_EQ(cn.scalar(december).toText(), QStringLiteral("2026/12"));
            }
            cn.close();
            // The next start, on a sound disk.
            ScriptedUi ui;
            ui.allowAnyMsg();
            ASSERT_EQ(RunStartup(QStringLiteral("ward.mde")), StartupOutcome::Idle);
            EXPECT_EQ(QDate(gModel.作成年, gModel.作成月, 1), QDate(2026, 12, 1));
            release();
        }
    EXPECT_GT(nothing, 0);
    RecordProperty("nothing", nothing);
    RecordProperty("loaded", loaded);
}

// --- Changes committed in the editors, then the program's end

// The folder `from` (every file but the locks, which a killed program
// leaves stale) as `to`, emptied first: the disk as a kill at this moment
// leaves it, or that disk put back in the program folder.
void copyFolder(const QString& from, const QString& to)
{
    QDir(to).removeRecursively();
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (file.endsWith(QStringLiteral(".lock"))) continue;
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(file));
        QDir().mkpath(QFileInfo(target).absolutePath());
        ASSERT_TRUE(QFile::copy(file, target)) << file.toStdString();
    }
}

// One editor's commit made as its window makes it, inside the settings
// editors' frame; atCommit runs once the editor's own save is done, before
// the frame's refresh. `table` is the table the commit changes (with
// ":column", that column of it).
struct Commit {
    const char* name;
    QString table;
    std::function<void(const std::function<void()>& atCommit)> run;
};

// The tables the commits change, as the file holds them: table -> rows.
using Tables = std::map<QString, QStringList>;

// {No: 略称} of the rows of T_勤務種別表 (No first, 略称 third).
std::map<qint64, QString> abbreviations(const QStringList& kinds)
{
    std::map<qint64, QString> out{{0, QString()}};
    for (const QString& row : kinds) {
        const QStringList f = row.split(QLatin1Char('|'));
        out[f.value(0).toLongLong()] = f.value(2);
    }
    return out;
}

// The active members' IDs in the order of 並び順, from the rows of T_名簿
// (ID, 除外, 並び順 first).
QStringList memberOrder(const QStringList& members)
{
    std::vector<std::pair<qint64, QString>> order;
    for (const QString& row : members) {
        const QStringList f = row.split(QLatin1Char('|'));
        if (f.value(1) == QStringLiteral("False") || f.value(1) == QStringLiteral("0")) order.emplace_back(f.value(2).toLongLong(), f.value(0));
    }
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList ids;
    for (const auto& [n, id] : order) ids << id;
    return ids;
}

class CommitThenEndTest : public StoredPeriodStartTest {
protected:
    // The ward on January 2027 with a roster (夜 in many cells) saved as
    // the planner saves it, its conditions copied by the exit: the folder
    // every program of the test starts from.
    void prepareJanuary()
    {
        placeWardSample({});
        if (HasFatalFailure()) return;
        ScriptedUi ui;
        ASSERT_EQ(RunStartup(QStringLiteral("ward.mde")), StartupOutcome::Idle);
        ASSERT_EQ(gModel.作成月, 1);
        const xl::Range table = NamedRange(QStringLiteral("Time_Table"));
        const QStringList kinds = {QStringLiteral("日"), QStringLiteral("夜"), QStringLiteral("明"), QStringLiteral("公")};
        for (int r = 1; r <= gModel.Mem_Rows; ++r)
            for (int d = 1; d <= gModel.Day_Cnt; ++d) table.cell(r, d).setValue(Value(kinds[(r + d) % kinds.size()]));
        ASSERT_EQ(AppSaveShiftData(true, true), 0);
        exitAndRelease();
        copyFolder(tmp_.path(), january_.path());
    }

    // The prepared January, and the program started on it.
    void prepareAndStartJanuary()
    {
        prepareJanuary();
        if (HasFatalFailure()) return;
        startJanuary();
    }
    // The program started on January from the prepared folder.
    void startJanuary()
    {
        copyFolder(january_.path(), tmp_.path());
        startHere();
    }
    // The program started on the folder as it is.
    void startHere()
    {
        ScriptedUi ui;
        ui.allowAnyMsg();
        ASSERT_EQ(RunStartup(QStringLiteral("ward.mde")), StartupOutcome::Idle);
    }
    // Another workplace's kinds, 夜 named N and 明 named A, copied from
    // the prepared ward: the import's source.
    QString importSource()
    {
        const QString source = QDir(source_.path()).filePath(QStringLiteral("other.mde"));
        QFile::remove(source);
        EXPECT_TRUE(QFile::copy(QDir(january_.path()).filePath(QStringLiteral("rezevu/ward.mde")), source));
        db::Connection cn;
        EXPECT_TRUE(cn.open(source, DefaultDbPassword()).ok());
        cn.execute(QStringLiteral("UPDATE \"T_勤務種別表\" SET \"略称\" = CASE \"略称\" WHEN '夜' THEN 'N' ELSE 'A' END "
                                  "WHERE \"略称\" IN ('夜', '明')"));
        return source;
    }

    // The rows of the table as the file holds them.
    QStringList rowsNow(const QString& table)
    {
        EXPECT_FALSE(OpenCn());
        return tableRows(table);
    }

    // The row of the stored-period window's list that starts on `start`,
    // or -1.
    static int rowOf(const StoredPeriodForm& f, const QDate& start)
    {
        for (size_t i = 0; i < f.rows().size(); ++i)
            if (f.rows()[i].start == start) return static_cast<int>(i);
        return -1;
    }

    // The next start on the program folder as the end left it: January
    // opens without a box; the file holds the tables as committed (and,
    // after an end that took the exit's copy, so does January's copy); the
    // sheet lists the members in the committed order and shows each one's
    // stored January in the committed kinds' abbreviations.
    void expectNextStartKeeps(const Tables& committed, bool copyTaken)
    {
        ScriptedUi ui;
        ASSERT_EQ(RunStartup(QStringLiteral("ward.mde")), StartupOutcome::Idle);
        for (const auto& m : ui.messages()) ADD_FAILURE() << "unexpected box: " << m.prompt.toStdString();
        EXPECT_EQ(gModel.作成年, 2027);
        EXPECT_EQ(gModel.作成月, 1);
        for (const auto& [t, rows] : committed) {
            EXPECT_EQ(rowsNow(t), rows) << t.toStdString() << " in the file";
            if (copyTaken) {
                EXPECT_EQ(rowsNow(SnapshotPrefix(2027, 1) + t), rows) << t.toStdString() << " in January's copy";
            }
        }
        const std::map<qint64, QString> abbr = abbreviations(committed.at(QStringLiteral("T_勤務種別表")));
        const QStringList order = memberOrder(committed.at(QStringLiteral("T_名簿")));
        const xl::Range table = NamedRange(QStringLiteral("Time_Table"));
        const xl::Range list = NamedRange(QStringLiteral("List_要員配置表"));
        int wrong = 0;
        const int members = static_cast<int>(order.size());
        ASSERT_EQ(gModel.Mem_Rows, members);
        for (int r = 1; r <= members; ++r) {
            const QString id = order[r - 1];
            EXPECT_EQ(list.cell(r, 1).text(), id) << r;
            db::Recordset rs;
            rs.open(Cn(), QStringLiteral("SELECT \"日付\", \"勤務No\" FROM \"T_勤務表\" WHERE \"ID\" = ?1 AND \"日付\" >= ?2 AND \"日付\" <= ?3"),
                    {Value(id.toLongLong()), Value(QDate(2027, 1, 1)), Value(QDate(2027, 1, 31))});
            int stored = 0;
            for (; !rs.eof(); rs.moveNext(), ++stored) {
                const int d = static_cast<int>(QDate(2027, 1, 1).daysTo(ValueDate(rs.value(0)))) + 1;
                const QString shown = table.cell(r, d).text();
                const QString want = abbr.count(rs.value(1).toInt64()) ? abbr.at(rs.value(1).toInt64()) : QStringLiteral("?");
                if (shown != want && wrong++ < 5)
                    ADD_FAILURE() << "member " << id.toStdString() << " day " << d << " shows " << shown.toStdString() << ", stored "
                                  << want.toStdString();
            }
            EXPECT_EQ(stored, 31) << id.toStdString();
        }
        EXPECT_EQ(wrong, 0) << "cells unlike the stored roster in the committed kinds";
        release();
    }

    // The cells of the sheet unlike the stored roster of the month it
    // shows (0: the sheet is the file), with the stored cells counted in
    // *stored: each member's stored days in the month's kinds, and no
    // cell written where nothing is stored but a reservation.
    static int cellsUnlikeStored(int* stored = nullptr)
    {
        const QDate first = CalendarDate(gModel.作成年, gModel.作成月, gModel.基準開始日 > 0 ? gModel.基準開始日 : 1);
        const xl::Range table = NamedRange(QStringLiteral("Time_Table"));
        int unlike = 0, count = 0;
        for (int r = 1; r <= gModel.Mem_Rows; ++r) {
            std::map<int, QString> days;
            db::Recordset rs;
            rs.open(OpenedCn(), QStringLiteral("SELECT \"日付\", \"勤務No\" FROM \"T_勤務表\" WHERE \"ID\" = ?1 AND \"日付\" >= ?2 AND \"日付\" <= ?3"),
                    {Value(MemberIdOf(r)), Value(first), Value(first.addDays(gModel.Day_Cnt - 1))});
            for (; !rs.eof(); rs.moveNext())
                days[static_cast<int>(first.daysTo(ValueDate(rs.value(0)))) + 1] = ShiftAbbr(static_cast<qint32>(rs.value(1).toInt64()));
            for (int d = 1; d <= gModel.Day_Cnt; ++d) {
                const QString shown = table.cell(r, d).text();
                const auto it = days.find(d);
                const bool same = it != days.end() ? shown == it->second : shown.isEmpty() || gModel.Reserve_Flag(r, d) != 0;
                if (!same && unlike++ < 3)
                    ADD_FAILURE() << "row " << r << " day " << d << " shows " << shown.toStdString() << ", stored "
                                  << (it != days.end() ? it->second.toStdString() : std::string("nothing"));
            }
            count += static_cast<int>(days.size());
        }
        if (stored) *stored = count;
        return unlike;
    }
    // The rows of a condition table but for the tab 作成日・動作設定 opens
    // on next (動作設定タブNo, which its 閉じる stores).
    static QStringList conditionRows(const QString& table)
    {
        if (!table.endsWith(QStringLiteral("T_基本設定"))) return tableRows(table);
        QStringList columns;
        db::Recordset rs;
        rs.open(Cn(), QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
        for (; !rs.eof(); rs.moveNext())
            if (rs.value(1).toText() != QStringLiteral("動作設定タブNo")) columns << u'"' + rs.value(1).toText() + u'"';
        rs.close();
        rs.open(Cn(), QStringLiteral("SELECT %1 FROM \"%2\"").arg(columns.join(u','), table));
        return sortedRows(rs);
    }
    // Every copy of a month's conditions in the file, and the stored
    // roster: table -> rows.
    Tables copiesAndRosters()
    {
        Tables out;
        EXPECT_FALSE(OpenCn());
        static const QRegularExpression copy(QStringLiteral("^[0-9]{6}_T_"));
        for (const QString& t : Cn().tables())
            if (copy.match(t).hasMatch()) out[t] = conditionRows(t);
        out[QStringLiteral("T_勤務表")] = tableRows(QStringLiteral("T_勤務表"));
        return out;
    }
    // The live condition tables: table -> rows.
    static Tables liveTables()
    {
        Tables out;
        for (const QString& entry : GetSnapshotTables()) {
            const QString t = entry.section(u',', 0, 0);
            out[t] = conditionRows(t);
        }
        return out;
    }
    // 作成日・動作設定 (in the frame, as 作成日設定 opens it): 年, then 月,
    // each only when it changes, answered by `ui`.
    static void enterBySettings(const QDate& month)
    {
        inFrameOf([&] { movePeriodTo(month); }, 0);
    }
    // The window itself: 年, then 月, each only when it changes, and 閉じる.
    static void movePeriodTo(const QDate& month)
    {
        OperationSettings ed;
        ASSERT_TRUE(ed.open());
        ASSERT_TRUE(ed.selectTab(1));
        if (month.year() != gModel.作成年) {
            ASSERT_TRUE(ed.periodClick(QStringLiteral("作成年"), QString::number(month.year())));
        }
        if (month.month() != ed.row.value(QStringLiteral("作成月")).toInt64()) {
            ASSERT_TRUE(ed.periodClick(QStringLiteral("作成月"), QString::number(month.month())));
        }
        ASSERT_TRUE(ed.close());
    }
    // 作成日設定's window as `show` while one lives, the main commands
    // installed with it.
    struct SettingsWindowAs {
        explicit SettingsWindowAs(EditorShow show)
        {
            RegisterEditor(QStringLiteral("frm動作設定"), std::move(show));
            ClearCommands();
            InstallMainCommands();
        }
        ~SettingsWindowAs() { ClearEditors(); }
    };
    static void inFrameOf(const std::function<void()>& editor, int startTab) { RunEditorFrame(editor, startTab, false); }

    QTemporaryDir january_, idle_, source_;
    std::vector<std::unique_ptr<QTemporaryDir>> atCommit_;
};

// In the frame as the editor's menu opens it.
void inFrame(const std::function<void()>& editor, int startTab = -1, bool fullRefresh = false)
{
    RunEditorFrame(editor, startTab, fullRefresh);
}

// The commits, each made in its editor as the planner makes it.
std::vector<Commit> Commits(const QString& importSource)
{
    return {
        {"勤務種別 夜 → N, 保存確認 はい", QStringLiteral("T_勤務種別表"),
         [](const std::function<void()>& atCommit) {
             inFrame([&] {
                 ShiftKindEditor ed;
                 ed.load();
                 for (int r = 1; r < ed.kinds.Rows(); ++r)
                     if (ed.kinds.TextMatrix(r, kcol::略称) == QStringLiteral("夜")) ed.kinds.setTextMatrix(r, kcol::略称, QStringLiteral("N"));
                 ed.setDirty(1);
                 ASSERT_TRUE(ed.cmd閉じる_Click());
                 atCommit();
             });
         }},
        {"名簿設定 並び順 1 → 99", QStringLiteral("T_名簿"),
         [](const std::function<void()>& atCommit) {
             inFrame(
                 [&] {
                     RosterEditor ed;
                     ASSERT_TRUE(ed.Form_Load());
                     ASSERT_EQ(ed.currentTab(), 1);
                     ASSERT_TRUE(ed.rosterGrid().typeCell(0, rostercol::並び順, QStringLiteral("99")));
                     ASSERT_TRUE(ed.rosterEnter());
                     ASSERT_TRUE(ed.cmdClose_Click());
                     atCommit();
                 },
                 1);
         }},
        {"要員設定", QStringLiteral("T_Work_要員"),
         [](const std::function<void()>& atCommit) {
             inFrame([&] {
                 StaffingEditor ed;
                 ed.load();
                 DspSplashMsg(QString());
                 ed.daily.setRow(reqrow::FirstShift);
                 ed.daily.setCol(1);
                 ed.dailyPaste(QStringLiteral("3\t3\r\n"));
                 ASSERT_TRUE(ed.cmd閉じる_Click(0));
                 atCommit();
             });
         }},
        {"予約勤務", QStringLiteral("T_Work_予約"),
         [](const std::function<void()>& atCommit) {
             inFrame([&] {
                 ReservationEditor ed;
                 ed.load();
                 ed.grid.setTextMatrix(1, 9, ShiftAbbr(ShiftNoAt(2)));
                 ASSERT_TRUE(ed.cmd閉じる_Click(0));
                 atCommit();
             });
         }},
        {"作成日・動作設定 概要", QStringLiteral("T_PrimeData:概要"),
         [](const std::function<void()>& atCommit) {
             inFrame(
                 [&] {
                     OperationSettings ed;
                     ASSERT_TRUE(ed.open());
                     ASSERT_TRUE(ed.selectTab(1));
                     ASSERT_TRUE(ed.dateTabEdit(QStringLiteral("概要"), QStringLiteral("三階東 夜勤二人")));
                     ASSERT_TRUE(ed.close());
                     atCommit();
                 },
                 0);
         }},
        {"T_勤務種別表 インポート", QStringLiteral("T_勤務種別表"),
         [importSource](const std::function<void()>& atCommit) {
             inFrame(
                 [&] {
                     ImportSource src;
                     QString error;
                     ASSERT_EQ(PrepareImportSource(importSource, src, &error), SourceCheck::Ok) << error.toStdString();
                     ASSERT_EQ(ImportTable(QStringLiteral("T_勤務種別表"), src, &error), 0) << error.toStdString();
                     atCommit();
                 },
                 -1, true);
         }},
    };
}

// What the planner committed stays, in the file and on the sheet, however
// the program ends after it: killed right after each commit (before the
// refresh that follows it) or while idle after the last, its display
// taken away, or ended by SIGTERM (the exit's way). The next start shows
// January from the committed conditions with its stored roster.
TEST_F(CommitThenEndTest, WhatWasCommittedSurvivesEveryEndOfTheProgram)
{
    prepareJanuary();
    if (HasFatalFailure()) return;
    const std::vector<Commit> commits = Commits(importSource());

    // One program: each commit, the disk copied at it; then the display gone.
    startJanuary();
    if (HasFatalFailure()) return;
    Tables committed;
    for (const Commit& c : commits) committed[c.table] = rowsNow(c.table);
    committed[QStringLiteral("T_名簿")] = rowsNow(QStringLiteral("T_名簿"));
    std::vector<Tables> atCommit;
    for (const Commit& c : commits) {
        SCOPED_TRACE(c.name);
        const QStringList before = rowsNow(c.table);
        atCommit_.push_back(std::make_unique<QTemporaryDir>());
        c.run([&] { copyFolder(tmp_.path(), atCommit_.back()->path()); });
        if (HasFatalFailure()) return;
        committed[c.table] = rowsNow(c.table);
        EXPECT_NE(committed[c.table], before) << "the commit changed nothing";
        atCommit.push_back(committed);
    }
    copyFolder(tmp_.path(), idle_.path());
    exitCodes.clear();
    EndOnLostDisplay();
    EXPECT_EQ(exitCodes, std::vector<int>{1});
    release();
    {
        SCOPED_TRACE("display lost");
        expectNextStartKeeps(committed, true);
    }
    // A kill at every commit at full density, else at the first, the last
    // and one between (support/busy_machine.h).
    for (const long at : SweepRange(0, static_cast<long>(commits.size()) - 1, 3)) {
        const size_t i = static_cast<size_t>(at);
        SCOPED_TRACE(std::string("killed at the commit of ") + commits[i].name);
        copyFolder(atCommit_[i]->path(), tmp_.path());
        expectNextStartKeeps(atCommit[i], false);
    }
    {
        SCOPED_TRACE("killed while idle");
        copyFolder(idle_.path(), tmp_.path());
        expectNextStartKeeps(committed, false);
    }

    // Another: the rename, then SIGTERM (the exit's copy, kept before).
    SCOPED_TRACE("SIGTERM");
    startJanuary();
    if (HasFatalFailure()) return;
    committed = atCommit.front();
    commits.front().run([] {});
    if (HasFatalFailure()) return;
    EXPECT_EQ(rowsNow(commits.front().table), committed.at(commits.front().table));
    exitCodes.clear();
    ExitOnSignal(QStringLiteral("SIGTERM"));
    EXPECT_EQ(exitCodes, std::vector<int>{0});
    release();
    expectNextStartKeeps(committed, true);
}

// 保存確認 answered いいえ (the roster typed on the sheet dropped), every
// other box with its default button; each box recorded.
class LoadWindowUi final : public RecordingUi {
protected:
    int reply(const MsgBoxRequest& r) override
    {
        return r.title == QStringLiteral("保存確認") ? answer::No : defaultAnswer(r.buttons);
    }
};

// Every door that restores a stored month's copy over the live condition
// tables keeps what was committed there: the stored-period window's 読み込み
// of another month and back, of the month the workplace is on, with
// 保存確認 answered いいえ, after a kill (the next start's window), after the
// period moved to the next month in 作成日・動作設定 (the window then brings
// this month back, also after the program was closed and started again on
// the next month), and a load whose keep of the live tables fails (a table
// of them missing, a full disk: nothing loaded, a box). After each, with
// every commit made (a kind renamed, 並び順, a reservation, a count, 概要, an
// import), the file holds the commits, and so does the next start after a
// kill.
TEST_F(CommitThenEndTest, EveryLoadOfAStoredMonthKeepsWhatWasCommitted)
{
    prepareJanuary();
    if (HasFatalFailure()) return;
    {
        // The load fills an empty 作成期間 with its default: the shipped
        // copies get it first, so that only what the doors write shows.
        db::Connection cn;
        ASSERT_TRUE(cn.open(QDir(january_.path()).filePath(QStringLiteral("rezevu/ward.mde")), DefaultDbPassword()).ok());
        for (const QString& t : cn.tables())
            if (t.endsWith(QStringLiteral("_T_PrimeData")))
                cn.execute(QStringLiteral("UPDATE \"%1\" SET \"作成期間\" = '１ヶ月' WHERE ifnull(\"作成期間\", '') = ''").arg(t));
    }
    const std::vector<Commit> commits = Commits(importSource());
    const QDate november(2026, 11, 1), december(2026, 12, 1), january(2027, 1, 1), nextYear(2028, 1, 1);
    enum class Keep { Kept, TableMissing, DiskFull };
    enum class Moved { No, Stay, CloseAndStart };
    // A month entered by the stored-period window's 読み込み, or (S) by
    // 作成日・動作設定's 年 and 月.
    struct Step {
        QDate month;
        bool bySettings = false;
        Step(const QDate& m, bool s = false) : month(m), bySettings(s) {}
    };
    const auto S = [](const QDate& m) { return Step(m, true); };
    const struct Door {
        const char* name;
        std::vector<Step> months;   // entered in turn
        bool typed;                 // a cell typed on the sheet first (保存確認 いいえ)
        bool killed;                // after the commits the program is killed; the next one takes the door
        Keep keep;
        bool copied;                // January's copy holds the commits afterwards
        Moved moved;                // the period moved to February first (作成日設定)
    } doors[] = {
        {"December, then January", {december, january}, false, false, Keep::Kept, true, Moved::No},
        {"January, the month the workplace is on", {january}, false, false, Keep::Kept, false, Moved::No},
        {"December, then January, 保存確認 いいえ", {december, january}, true, false, Keep::Kept, true, Moved::No},
        {"killed; the next start's window: January", {january}, false, true, Keep::Kept, false, Moved::No},
        {"killed; the next start's window: December, then January", {december, january}, false, true, Keep::Kept, true, Moved::No},
        {"December, the live tables not kept (a table missing)", {december}, false, false, Keep::TableMissing, false, Moved::No},
        {"December, the live tables not kept (a full disk)", {december}, false, false, Keep::DiskFull, false, Moved::No},
        {"作成日・動作設定 to the next month, then the window back to this month", {january}, false, false, Keep::Kept, true,
         Moved::Stay},
        {"作成日・動作設定 to the next month, 閉じる, start, the window back", {january}, false, false, Keep::Kept, true,
         Moved::CloseAndStart},
        {"作成日・動作設定 back to December, then forward to January", {S(december), S(january)}, false, false, Keep::Kept, true,
         Moved::No},
        {"作成日・動作設定 back twice, then the window's January", {S(december), S(november), january}, false, false, Keep::Kept,
         true, Moved::No},
        {"the window's November, then 作成日・動作設定 forward to December and January", {november, S(december), S(january)}, false,
         false, Keep::Kept, true, Moved::No},
        {"作成日・動作設定 to December, the window's November, 作成日・動作設定 to January", {S(december), november, S(january)},
         false, false, Keep::Kept, true, Moved::No},
        {"作成日・動作設定 to the next month, then back to January", {S(january.addMonths(1)), S(january)}, false, false, Keep::Kept,
         true, Moved::No},
        {"年 to the next year and back, then a start", {S(nextYear), S(january)}, false, false, Keep::Kept, true, Moved::No},
        {"年 to the next year, the window's January, then a start", {S(nextYear), january}, false, false, Keep::Kept, true,
         Moved::No},
        {"killed; the next start: 年 to the next year and back, then a start", {S(nextYear), S(january)}, false, true, Keep::Kept,
         true, Moved::No},
    };
    // 作成日設定 opens 作成日・動作設定, whose 月 moves to February with
    // every box answered by its default.
    const SettingsWindowAs toFebruary([] { movePeriodTo(QDate(2027, 2, 1)); });
    // Every door at full density, else the first, the last and two between
    // (support/busy_machine.h).
    for (const long at : SweepRange(0, static_cast<long>(std::size(doors)) - 1, 4)) {
        const Door& door = doors[at];
        SCOPED_TRACE(door.name);
        startJanuary();
        if (HasFatalFailure()) return;
        Tables committed;
        for (const Commit& c : commits) {
            SCOPED_TRACE(c.name);
            c.run([] {});
            if (HasFatalFailure()) return;
            committed[c.table] = rowsNow(c.table);
        }
        committed[QStringLiteral("T_名簿")] = rowsNow(QStringLiteral("T_名簿"));
        if (door.killed) {
            copyFolder(tmp_.path(), idle_.path());
            release();
            copyFolder(idle_.path(), tmp_.path());
            startHere();
            if (HasFatalFailure()) return;
        }
        if (door.moved != Moved::No) {
            {
                // An unsaved roster is given up (いいえ), not stored with a
                // copy of January.
                LoadWindowUi ui;
                ScopedUi answers(&ui);
                ASSERT_TRUE(RunCommand(QStringLiteral("cmd作成日設定")));
                if (HasFatalFailure()) return;
            }
            ASSERT_EQ(QDate(gModel.作成年, gModel.作成月, 1), QDate(2027, 2, 1));
            if (door.moved == Moved::CloseAndStart) {
                exitAndRelease();
                startHere();
                if (HasFatalFailure()) return;
                ASSERT_EQ(QDate(gModel.作成年, gModel.作成月, 1), QDate(2027, 2, 1)) << "past every stored month";
            }
        }
        // Every month's copy and stored roster as the door found them
        // (January's copy takes January's live tables when January is left).
        Tables untouched = copiesAndRosters();
        for (const auto& [t, rows] : liveTables()) untouched[SnapshotPrefix(2027, 1) + t] = rows;
        if (door.typed) {
            NamedRange(QStringLiteral("Time_Table")).cell(1, 1).setValue(Value(QStringLiteral("公")));
            gApp.ShiftUnsaved = true;
        }
        if (door.keep == Keep::TableMissing) OpenedCn().execute(QStringLiteral("ALTER TABLE \"T_曜日別条件\" RENAME TO \"曜日別条件_away\""));
        std::unique_ptr<ScopedDiskFault> full;
        if (door.keep == Keep::DiskFull) {
            CloseAllCn();  // every file through the failing layer
            full = std::make_unique<ScopedDiskFault>(tmp_.path(), ScopedDiskFault::Mode::Full);
        }
        for (const Step& step : door.months) {
            const QDate& month = step.month;
            SCOPED_TRACE(month.toString(QStringLiteral("yyyy/M")).toStdString() + (step.bySettings ? " by 作成日・動作設定" : ""));
            LoadWindowUi ui;
            ScopedUi answers(&ui);
            if (step.bySettings) {
                // The month with its own conditions and its stored roster as
                // stored: nothing unsaved, no question but the notice.
                // Asked only when the sheet was unsaved (the commits'
                // refresh wrote a reservation over a stored cell).
                const bool unsaved = gApp.ShiftUnsaved;
                enterBySettings(month);
                if (HasFatalFailure()) return;
                EXPECT_EQ(QDate(gModel.作成年, gModel.作成月, 1), month);
                EXPECT_EQ(ui.count(QStringLiteral("保存確認")), unsaved ? 1 : 0) << ui.prompts.join(u'\n').toStdString();
                EXPECT_FALSE(gApp.ShiftUnsaved);
                int stored = 0;
                EXPECT_EQ(cellsUnlikeStored(&stored), 0);
                EXPECT_EQ(stored > 0, month <= january) << "a stored month shows its roster";
                const QString own = SnapshotPrefix(month.year(), month.month());
                if (untouched.count(own + QStringLiteral("T_名簿"))) {
                    for (const auto& [t, rows] : liveTables())
                        if (t != QStringLiteral("T_PrimeData") && t != QStringLiteral("T_基本設定")) {
                            EXPECT_EQ(rows, untouched.at(own + t)) << t.toStdString() << ": the month's own conditions are live";
                        }
                }
                continue;
            }
            StoredPeriodForm window;
            window.Form_Load();
            window.select(rowOf(window, month));
            ASSERT_GE(window.selected(), 0);
            const bool kept = door.keep == Keep::Kept;
            EXPECT_EQ(window.cmd読み込み_Click(), kept);
            const QDate shown = kept ? month : january;
            EXPECT_EQ(QDate(gModel.作成年, gModel.作成月, 1), shown);
            // The sheet that differs from the stored roster is asked about
            // (いいえ); then, where the live tables could not be kept, one
            // box: nothing loaded, the roster as before.
            const int asked = ui.count(QStringLiteral("保存確認"));
            if (door.typed && month == door.months.front().month) {
                EXPECT_EQ(asked, 1);
            }
            ASSERT_EQ(ui.titles.size(), asked + (kept ? 0 : 1)) << ui.prompts.join(u'\n').toStdString();
            if (!kept) {
                const QString box = ui.prompts.back();
                EXPECT_TRUE(box.contains(QStringLiteral("シフト表は実行前のままです。"))) << box.toStdString();
                EXPECT_TRUE(box.contains(door.keep == Keep::TableMissing
                                             ? QStringLiteral("2027年1月の条件データを保存できないため、2026年12月を読み込みませんでした。")
                                             : QStringLiteral("シフト表読込中にデータベースに書き込めませんでした。")))
                    << box.toStdString();
            }
        }
        full.reset();
        if (door.keep == Keep::TableMissing) OpenedCn().execute(QStringLiteral("ALTER TABLE \"曜日別条件_away\" RENAME TO \"T_曜日別条件\""));
        for (const auto& [t, rows] : committed) EXPECT_EQ(rowsNow(t), rows) << t.toStdString() << " in the file";
        if (door.keep == Keep::Kept) {
            // Every stored roster and every copy the door found is as it
            // was, but for January's copy, which holds the commits once
            // January was left.
            const Tables now = copiesAndRosters();
            for (const auto& [t, rows] : untouched) {
                if (t.startsWith(SnapshotPrefix(2027, 1)) && !door.copied) continue;
                if (t == SnapshotPrefix(2027, 1) + QStringLiteral("T_PrimeData") || t == SnapshotPrefix(2027, 1) + QStringLiteral("T_基本設定"))
                    continue;
                if (!now.count(t)) {
                    ADD_FAILURE() << t.toStdString() << " is gone";
                    continue;
                }
                EXPECT_EQ(now.at(t), rows) << t.toStdString();
            }
        }
        // Killed now: the next start holds every commit.
        release();
        expectNextStartKeeps(committed, door.copied);
    }
}

// One month entered by every door gives one sheet and one set of live
// tables: December and January, from each other, by the stored-period
// window's 読み込み, by 作成日・動作設定 (also as 作成日設定 opens it), and
// by a start on the month. A reservation committed in January over a
// stored cell (a kind on the 9th of the first row) stays unshown: the
// sheet is the stored roster, not unsaved, whatever the door.
TEST_F(CommitThenEndTest, EveryDoorIntoAMonthGivesTheSameSheetAndLiveTables)
{
    prepareAndStartJanuary();
    if (HasFatalFailure()) return;
    Commits(QString())[3].run([] {});
    if (HasFatalFailure()) return;
    const QDate december(2026, 12, 1), january(2027, 1, 1);
    struct Shown {
        Tables live;
        std::vector<QStringList> cells;
    };
    const auto shownNow = [&](const QDate& month) {
        EXPECT_EQ(QDate(gModel.作成年, gModel.作成月, 1), month);
        EXPECT_FALSE(gApp.ShiftUnsaved);
        int stored = 0;
        EXPECT_EQ(cellsUnlikeStored(&stored), 0);
        EXPECT_EQ(stored, 30 * month.daysInMonth());
        Shown s;
        EXPECT_FALSE(OpenCn());
        s.live = liveTables();
        const xl::Range table = NamedRange(QStringLiteral("Time_Table"));
        for (int r = 1; r <= gModel.Mem_Rows; ++r) {
            QStringList row;
            for (int d = 1; d <= gModel.Day_Cnt; ++d) row << table.cell(r, d).text();
            s.cells.push_back(row);
        }
        return s;
    };
    const auto byWindow = [&](const QDate& month) {
        RecordingUi ui;
        ScopedUi answers(&ui);
        StoredPeriodForm window;
        window.Form_Load();
        window.select(rowOf(window, month));
        ASSERT_GE(window.selected(), 0);
        ASSERT_TRUE(window.cmd読み込み_Click()) << ui.prompts.join(u'\n').toStdString();
    };
    const auto bySettings = [&](const QDate& month) {
        RecordingUi ui;
        ScopedUi answers(&ui);
        enterBySettings(month);
    };
    // 作成日設定 opens 作成日・動作設定, whose 年 and 月 move to `target`.
    QDate target;
    const SettingsWindowAs toTarget([&target] { movePeriodTo(target); });
    const auto byCommand = [&](const QDate& month) {
        target = month;
        RecordingUi ui;
        ScopedUi answers(&ui);
        ASSERT_TRUE(RunCommand(QStringLiteral("cmd作成日設定")));
    };
    const std::pair<const char*, std::function<void(const QDate&)>> doors[] = {
        {"シフト表読込", byWindow}, {"作成日・動作設定", bySettings}, {"作成日設定", byCommand}};
    std::vector<std::pair<std::string, Shown>> decembers, januaries;
    for (const auto& [name, enter] : doors) {
        SCOPED_TRACE(name);
        enter(december);
        if (HasFatalFailure()) return;
        decembers.emplace_back(name, shownNow(december));
        enter(january);
        if (HasFatalFailure()) return;
        januaries.emplace_back(name, shownNow(january));
    }
    {
        SCOPED_TRACE("a start on December");
        byWindow(december);
        if (HasFatalFailure()) return;
        exitAndRelease();
        startHere();
        if (HasFatalFailure()) return;
        decembers.emplace_back("a start", shownNow(december));
    }
    for (const auto* months : {&decembers, &januaries})
        for (size_t i = 1; i < months->size(); ++i) {
            SCOPED_TRACE(months->at(i).first + " against " + months->front().first);
            const Shown& a = months->front().second;
            const Shown& b = months->at(i).second;
            EXPECT_EQ(b.cells, a.cells) << "the sheet";
            for (const auto& [t, rows] : a.live) EXPECT_EQ(b.live.at(t), rows) << t.toStdString();
        }
    release();
}

// 概要 typed on 日付設定, then 月 1 → 2 in the same window: the text is
// January's (its copy holds it) and February, which has a copy of its
// own, shows its own. A move whose keep fails leaves the text typed, and
// 閉じる stores it in January.
TEST_F(CommitThenEndTest, TextTypedWhileAMonthIsShownIsThatMonths)
{
    prepareAndStartJanuary();
    if (HasFatalFailure()) return;
    ScriptedUi ui;
    ui.allowAnyMsg();
    const QDate january(2027, 1, 1), february(2027, 2, 1);
    // February with a copy of its own, its 概要 its own.
    enterBySettings(february);
    if (HasFatalFailure()) return;
    OpenedCn().execute(QStringLiteral("UPDATE \"T_PrimeData\" SET \"概要\" = '二月'"));
    enterBySettings(january);
    if (HasFatalFailure()) return;
    const QString typed = QStringLiteral("一月の申し送り");
    const auto typeThenMove = [&](bool moves) {
        inFrameOf(
            [&] {
                OperationSettings ed;
                ASSERT_TRUE(ed.open());
                ASSERT_TRUE(ed.selectTab(1));
                ASSERT_TRUE(ed.dateTabEdit(QStringLiteral("概要"), typed));
                EXPECT_EQ(ed.periodClick(QStringLiteral("作成月"), QStringLiteral("2")), moves);
                if (moves) {
                    EXPECT_EQ(ed.row.value(QStringLiteral("概要")).toText(), QStringLiteral("二月")) << "the window shows February's";
                }
                ASSERT_TRUE(ed.close());
            },
            0);
    };
    {
        SCOPED_TRACE("the keep fails");
        OpenedCn().execute(QStringLiteral("ALTER TABLE \"T_曜日別条件\" RENAME TO \"曜日別条件_away\""));
        typeThenMove(false);
        OpenedCn().execute(QStringLiteral("ALTER TABLE \"曜日別条件_away\" RENAME TO \"T_曜日別条件\""));
        if (HasFatalFailure()) return;
        EXPECT_EQ(QDate(gModel.作成年, gModel.作成月, 1), january);
        EXPECT_EQ(rowsNow(QStringLiteral("T_PrimeData:概要")), QStringList{typed});
        OpenedCn().execute(QStringLiteral("UPDATE \"T_PrimeData\" SET \"概要\" = ''"));
    }
    typeThenMove(true);
    if (HasFatalFailure()) return;
    EXPECT_EQ(QDate(gModel.作成年, gModel.作成月, 1), february);
    EXPECT_EQ(rowsNow(SnapshotPrefix(2027, 1) + QStringLiteral("T_PrimeData:概要")), QStringList{typed});
    EXPECT_EQ(rowsNow(QStringLiteral("T_PrimeData:概要")), QStringList{QStringLiteral("二月")});
    release();
}

// 年 to the next year and back (by the same list, or by the window's
// 読み込み), then the program ended (the exit, or a kill) and started
// again: the start shows January's stored roster (930 cells) as stored,
// logs no "nothing stored", the window's list holds January, selected, and
// not the next year, which was only glanced at and keeps no copy; シフト表保存 of the start's sheet (its
// question answered by default) changes no stored row.
TEST_F(CommitThenEndTest, AYearAheadAndBackHidesNoStoredRosterFromTheStart)
{
    prepareJanuary();
    if (HasFatalFailure()) return;
    const QDate january(2027, 1, 1), nextYear(2028, 1, 1);
    for (const bool backByWindow : {false, true})
        for (const bool killed : {false, true}) {
            SCOPED_TRACE(std::string(backByWindow ? "back by シフト表読込" : "back by 年") + (killed ? ", killed" : ", exit"));
            startJanuary();
            if (HasFatalFailure()) return;
            {
                RecordingUi ui;
                ScopedUi answers(&ui);
                enterBySettings(nextYear);
                if (HasFatalFailure()) return;
                ASSERT_EQ(QDate(gModel.作成年, gModel.作成月, 1), nextYear);
                if (backByWindow) {
                    StoredPeriodForm window;
                    window.Form_Load();
                    window.select(rowOf(window, january));
                    ASSERT_GE(window.selected(), 0) << "listed beside the next year's month";
                    ASSERT_TRUE(window.cmd読み込み_Click());
                } else {
                    enterBySettings(january);
                    if (HasFatalFailure()) return;
                }
                ASSERT_EQ(QDate(gModel.作成年, gModel.作成月, 1), january);
            }
            ASSERT_FALSE(OpenCn());
            // The next year was only glanced at: it keeps no copy.
            ASSERT_FALSE(Cn().hasTable(SnapshotPrefix(2028, 1) + QStringLiteral("T_PrimeData"))) << "no copy of the next year";
            const QStringList stored = rowsNow(QStringLiteral("T_勤務表"));
            if (killed)
                release();
            else
                exitAndRelease();
            ResetLogState();
            {
                ScriptedUi ui;
                ASSERT_EQ(RunStartup(QStringLiteral("ward.mde")), StartupOutcome::Idle);
                for (const auto& m : ui.messages()) ADD_FAILURE() << "unexpected box: " << m.prompt.toStdString();
            }
            EXPECT_EQ(QDate(gModel.作成年, gModel.作成月, 1), january);
            EXPECT_FALSE(gApp.ShiftUnsaved);
            int cells = 0;
            EXPECT_EQ(cellsUnlikeStored(&cells), 0);
            EXPECT_EQ(cells, 30 * 31);
            EXPECT_FALSE(LogText(QStringLiteral("log.txt")).contains(QStringLiteral("保存済みのシフト表はありません")));
            {
                StoredPeriodForm window;
                window.Form_Load();
                ASSERT_GE(rowOf(window, january), 0);
                EXPECT_EQ(window.selected(), rowOf(window, january));
                EXPECT_LT(rowOf(window, nextYear), 0) << "a month with neither roster nor copy is not listed";
            }
            {
                RecordingUi ui;
                ScopedUi answers(&ui);
                EXPECT_EQ(AppSaveShiftData(false, true), 0);
            }
            EXPECT_EQ(rowsNow(QStringLiteral("T_勤務表")), stored) << "no stored row changed";
            release();
        }
}

// The period set back to January 2026, a month with no stored roster, and
// 夜 renamed N there; the program killed. The next start opens on January
// 2027, the newest stored roster, with 夜 (2026's conditions kept first as
// 202601's copy). The window's 全期間表示 lists January 2026 by its copy
// (件数 "-", 条件データ ○); 読み込み brings it back with N and an empty
// roster; back on January 2027, 削除 of the row drops the copy alone and
// the row goes from the list.
TEST_F(CommitThenEndTest, AMonthWhoseConditionsAloneWereKeptIsListedLoadedAndDeleted)
{
    prepareAndStartJanuary();
    if (HasFatalFailure()) return;
    {
        ScriptedUi ui;
        ui.allowAnyMsg();
        inFrame(
            [] {
                OperationSettings ed;
                ASSERT_TRUE(ed.open());
                ASSERT_TRUE(ed.selectTab(1));
                ASSERT_TRUE(ed.periodClick(QStringLiteral("作成年"), QStringLiteral("2026")));
                ASSERT_TRUE(ed.close());
            },
            0);
        if (HasFatalFailure()) return;
        ASSERT_EQ(QDate(gModel.作成年, gModel.作成月, 1), QDate(2026, 1, 1));
        Commits(QString()).front().run([] {});
        if (HasFatalFailure()) return;
    }
    const QStringList renamed = rowsNow(QStringLiteral("T_勤務種別表"));
    release();  // killed
    startHere();
    if (HasFatalFailure()) return;
    ASSERT_EQ(QDate(gModel.作成年, gModel.作成月, 1), QDate(2027, 1, 1));
    EXPECT_EQ(rowsNow(SnapshotPrefix(2026, 1) + QStringLiteral("T_勤務種別表")), renamed);
    EXPECT_NE(rowsNow(QStringLiteral("T_勤務種別表")), renamed);

    const auto load = [&](const QDate& month) {
        RecordingUi ui;
        ScopedUi answers(&ui);
        StoredPeriodForm window;
        window.Form_Load();
        window.cmdDispAll_Click();
        window.select(rowOf(window, month));
        EXPECT_GE(window.selected(), 0);
        EXPECT_TRUE(window.cmd読み込み_Click()) << ui.prompts.join(u'\n').toStdString();
    };
    {
        StoredPeriodForm window;
        window.Form_Load();
        EXPECT_EQ(rowOf(window, QDate(2026, 1, 1)), -1) << "the thirteenth month back";
        window.cmdDispAll_Click();
        const int row = rowOf(window, QDate(2026, 1, 1));
        ASSERT_GE(row, 0);
        const StoredPeriodRow& listed = window.rows()[static_cast<size_t>(row)];
        EXPECT_EQ(listed.count, 0);
        EXPECT_EQ(listed.texts[3], QStringLiteral("-"));
        EXPECT_EQ(listed.texts[4], QStringLiteral("○"));
        EXPECT_EQ(window.selected(), rowOf(window, QDate(2027, 1, 1))) << "the current month stays selected";
    }
    load(QDate(2026, 1, 1));
    EXPECT_EQ(QDate(gModel.作成年, gModel.作成月, 1), QDate(2026, 1, 1));
    EXPECT_EQ(rowsNow(QStringLiteral("T_勤務種別表")), renamed);
    EXPECT_GT(ShiftNoOfAbbr(QStringLiteral("N")), 0) << "the kinds in memory are the copy's";
    const xl::Range table = NamedRange(QStringLiteral("Time_Table"));
    for (int r = 1; r <= gModel.Mem_Rows; ++r)
        for (int d = 1; d <= gModel.Day_Cnt; ++d)
            if (gModel.Reserve_Flag(r, d) == 0) {
                ASSERT_EQ(table.cell(r, d).text(), QString()) << r << "," << d << ": no stored roster";
            }
    {
        // The month the database holds is the sheet's, with its live
        // tables: its copy alone lists it not (a 読み込み of it would put
        // an empty roster over what the sheet shows).
        ASSERT_TRUE(Cn().hasTable(SnapshotPrefix(2026, 1) + QStringLiteral("T_PrimeData")));
        StoredPeriodForm window;
        window.Form_Load();
        window.cmdDispAll_Click();
        EXPECT_GE(rowOf(window, QDate(2027, 1, 1)), 0);
        EXPECT_EQ(rowOf(window, QDate(2026, 1, 1)), -1) << "listed by its copy alone";
    }

    load(QDate(2027, 1, 1));
    EXPECT_NE(rowsNow(QStringLiteral("T_勤務種別表")), renamed);
    {
        ScriptedUi ui;
        ui.answerMsg(answer::Ok, QStringLiteral("2026/01/01～2026/01/31の条件データを削除します（勤務データは保存されていません）。"));
        ui.answerMsg(answer::Ok, QStringLiteral("削除完了"));
        StoredPeriodForm window;
        window.Form_Load();
        window.cmdDispAll_Click();
        window.select(rowOf(window, QDate(2026, 1, 1)));
        ASSERT_GE(window.selected(), 0);
        const qint64 stored = Cn().scalar(QStringLiteral("SELECT count(*) FROM \"T_勤務表\"")).toInt64();
        window.cmd削除_Click();
        window.cmdDispAll_Click();
        EXPECT_EQ(rowOf(window, QDate(2026, 1, 1)), -1);
        ASSERT_FALSE(OpenCn());
        EXPECT_FALSE(Cn().hasTable(SnapshotPrefix(2026, 1) + QStringLiteral("T_勤務種別表")));
        EXPECT_EQ(Cn().scalar(QStringLiteral("SELECT count(*) FROM \"T_勤務表\"")).toInt64(), stored);
    }
    release();
}

}  // namespace
}  // namespace ros::test
