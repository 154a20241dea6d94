// Operations cut off at random moments: the helper program (kill_child)
// runs one operation on a copy of a workplace and kills itself at a moment
// of change drawn from a fixed random series; the database must then pass
// the integrity check and hold exactly the rows (their number and their
// contents, table by table) it held before the operation or after it once
// the next start has done its part (what the cut left beside the database
// removed or put back, and for a schema upgrade the upgrade run again),
// and nothing of a cut-off copy may be left.
#include "kill/child_run.h"
#include "kill/db_state.h"
#include "maintenance/backup.h"
#include "maintenance/backup_manager.h"
#include "support/build_paths.h"
#include "support/busy_machine.h"
#include "platform/db/connection.h"
#include "store/connections.h"
#include "store/password_change.h"
#include "store/password_file.h"
#include "store/upgrade.h"
#include "support/fixture.h"
#include "support/scripted_ui.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <unistd.h>

#include <algorithm>
#include <vector>
#include <random>
#include <set>

namespace ros::test {
namespace {

QString WardSample() { return BuildAppDir(u"/rezevu/病棟_30名.mdb"); }
QString AccessFile(const QString& name)
{
    return QDir(BuildBinaryDir()).filePath(QStringLiteral("tests/data/access/") + name + QStringLiteral(".mdb"));
}

// One operation cut off at random moments.
struct KillCase {
    QString op{};
    QString accessSource{};    // the Access file in src/, or
    QByteArray sourceBytes{};  // these bytes as src/集計.mdb
    unsigned seed = 0;
    bool expectChange = true;
    // Tables whose contents every start and refresh make again from the
    // rest (only their row counts are compared).
    QStringList derived{};
    int kills = 20;
    // The database's path in the folder.
    QString database = QStringLiteral("shift_db.mde");
    // The keys the database may be under, the one before the operation
    // first.
    QStringList keys = {DefaultDbPassword()};
    // The folder's password file names the key the database is under,
    // or the key before the operation (the start then offers the change).
    bool checkPasswordFile = false;
    // The next start upgrades the database's tables (the operation left
    // it on an older release's tables when it was cut off early).
    bool nextStartUpgrades = false;
    // Every one of the program's own file steps among the moments (the
    // rest drawn among all), rather than up to half of them.
    bool everyFileStep = false;
    // The operation's last moments, each of them, besides the kills.
    int lastMoments = 0;
};

// The moments of an operation that had `steps` moments, fileSteps of them
// the program's own renames, links, removals, writes and syncs: `count` of
// them drawn from the seeded series (every moment when there are fewer), up
// to half (or with everyFileStep, all) among the file steps, which are few
// among the engine's writes.
std::set<long> chooseMoments(long steps, std::vector<long> fileSteps, int count, unsigned seed, bool everyFileStep = false)
{
    std::mt19937 series(seed);
    std::set<long> moments;
    if (steps <= count) {
        for (long k = 1; k <= steps; ++k) moments.insert(k);
        return moments;
    }
    std::shuffle(fileSteps.begin(), fileSteps.end(), series);
    const int fromFiles = everyFileStep ? count : count / 2;
    for (size_t i = 0; i < fileSteps.size() && static_cast<int>(moments.size()) < fromFiles; ++i) moments.insert(fileSteps[i]);
    std::uniform_int_distribution<long> pick(1, steps);
    while (static_cast<int>(moments.size()) < count) moments.insert(pick(series));
    return moments;
}

// How many of a case's `kills` moments are drawn: every one at full
// density; by default a third (at least six), and with everyFileStep as
// many more as it has file steps, so that each of those is still among them
// (support/busy_machine.h). Drawn from the same series, they are the first
// of the full density's moments.
int KillsOf(int kills, size_t fileSteps, bool everyFileStep)
{
    if (FullSweep()) return kills;
    const int some = std::max(6, kills / 3);
    return everyFileStep ? std::min(kills, some + static_cast<int>(fileSteps)) : std::min(kills, some);
}

class KillTest : public StateFixture {
protected:
    // A fresh folder: the ward sample as the workplace, the source (an
    // Access file, or bytes) in src/.
    QString prepare(const QString& name, const KillCase& c)
    {
        const QString dir = path(name);
        QDir(dir).removeRecursively();
        QDir().mkpath(QDir(dir).filePath(QStringLiteral("src")));
        const QString db = QDir(dir).filePath(c.database);
        QDir().mkpath(QFileInfo(db).absolutePath());
        EXPECT_TRUE(QFile::copy(WardSample(), db));
        QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
        const QString target = QDir(dir).filePath(QStringLiteral("src/集計.mdb"));
        if (c.sourceBytes.isEmpty()) {
            EXPECT_TRUE(QFile::copy(AccessFile(c.accessSource), target)) << AccessFile(c.accessSource).toStdString();
        } else {
            QFile f(target);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.sourceBytes);
        }
        return dir;
    }
    static QProcessEnvironment childEnvironment(const KillCase& c, const QString& dir, long at)
    {
        return KillChildEnvironment(c.op, dir, c.database, at);
    }
    ChildRun child(const KillCase& c, const QString& dir, long at) { return RunKillChild(childEnvironment(c, dir, at)); }

    // The next start's part for the database: what the cut left beside it
    // and in the backup folder cleared (an unfinished import put back),
    // then the schema upgrade when the case asks for it.
    void nextStart(const KillCase& c, const QString& dir)
    {
        const QString db = QDir(dir).filePath(c.database);
        ScriptedUi ui;
        ui.allowAnyMsg();
        gPaths.Db_Password = c.keys.front();
        RemoveInterruptedLeftovers(db, QDir(dir).filePath(QStringLiteral("BackUp")));
        if (c.checkPasswordFile) {
            // The start's part for a password change, on the folder as the
            // operation's base; nothing may be asked.
            gPaths.SharePath = dir;
            gPaths.BaseDbPath = QFileInfo(db).absolutePath();
            gPaths.DbNameOrg = QFileInfo(db).fileName();
            gPaths.Db_Password = ReadDbPassword(DbPassFile());
            if (const QString key = FinishInterruptedPasswordChange(db); !key.isEmpty()) gPaths.Db_Password = key;
            EXPECT_EQ(ui.pending(), 0u);
        }
        if (c.nextStartUpgrades) {
            gPaths.DbPath = QFileInfo(db).absolutePath();
            gPaths.DbName = QFileInfo(db).fileName();
            EXPECT_EQ(AddTableField(), 0);
        }
        CloseAllCn();
    }

    // Nothing of a cut-off copy beside the database or in the backup
    // folder: no "tmp_", ".part" or ".old" file.
    static void expectNoLeftovers(const QString& folder, const QString& database)
    {
        for (const QString& f : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (f == database || f == database + QStringLiteral("-journal") || f == database + QStringLiteral(".lock")) continue;
            EXPECT_FALSE(f.startsWith(QStringLiteral("tmp_")) || f.contains(QStringLiteral(".part")) ||
                         f.contains(QStringLiteral(".old")) || f.startsWith(database + u'.'))
                << QDir(folder).filePath(f).toStdString();
        }
    }

    // The whole case: the state before and after an uncut run, then kills
    // at c.kills moments drawn from the seeded series (every moment when
    // there are fewer; by default fewer of them, KillsOf): up to half of
    // them among the program's own file steps, which are few among the
    // engine's writes, the rest among all.
    void killAtRandom(const KillCase& c)
    {
        const auto stateOf = [&](const QString& file) {
            DbState st = ros::test::stateOf(file, c.keys);
            for (const QString& t : c.derived) st.content.erase(t);
            return st;
        };
        const QString beforeDir = prepare(QStringLiteral("before"), c);
        const ChildRun setup = child(c, beforeDir, -1);
        ASSERT_EQ(setup.exitCode, 0) << setup.output.toStdString();
        const DbState before = stateOf(QDir(beforeDir).filePath(c.database));
        ASSERT_EQ(before.check, QStringLiteral("ok"));

        const QString afterDir = prepare(QStringLiteral("after"), c);
        const ChildRun whole = child(c, afterDir, 0);
        ASSERT_FALSE(whole.killed) << whole.output.toStdString();
        ASSERT_EQ(whole.exitCode, 0) << whole.output.toStdString();
        ASSERT_GT(whole.steps, 0) << whole.output.toStdString();
        const DbState after = stateOf(QDir(afterDir).filePath(c.database));
        ASSERT_EQ(after.check, QStringLiteral("ok"));
        if (c.expectChange) EXPECT_FALSE(after == before) << "the operation changed nothing";
        else EXPECT_EQ(after, before) << describe(after);

        std::set<long> moments = chooseMoments(whole.steps, whole.fileSteps,
                                               KillsOf(c.kills, whole.fileSteps.size(), c.everyFileStep), c.seed, c.everyFileStep);
        for (long k = std::max(1L, whole.steps - c.lastMoments + 1); c.lastMoments > 0 && k <= whole.steps; ++k) moments.insert(k);
        int sawBefore = 0, sawAfter = 0;
        for (const long k : moments) {
            SCOPED_TRACE("killed at moment " + std::to_string(k) + " of " + std::to_string(whole.steps));
            const QString dir = prepare(QStringLiteral("cut"), c);
            const ChildRun cut = child(c, dir, k);
            EXPECT_TRUE(cut.killed) << cut.output.toStdString();
            nextStart(c, dir);
            const QString db = QDir(dir).filePath(c.database);
            const DbState now = stateOf(db);
            EXPECT_EQ(now.check, QStringLiteral("ok"));
            if (now == before) ++sawBefore;
            else if (now == after) ++sawAfter;
            else ADD_FAILURE() << "neither before nor after; from before:\n" << difference(before, now) << "to after:\n"
                               << difference(now, after) << describe(now);
            if (c.checkPasswordFile) {
                // The password file names the key the database is under
                // (the next start opens it without a question), and
                // nothing of the change is left beside it.
                const QString stored = ReadDbPassword(QDir(dir).filePath(QStringLiteral("DbPass")));
                EXPECT_EQ(stored, c.keys.value(now.key));
                EXPECT_EQ(QDir(dir).entryList({QStringLiteral("DbPass.*")}, QDir::Files | QDir::Hidden), QStringList());
            }
            expectNoLeftovers(QFileInfo(db).absolutePath(), QFileInfo(db).fileName());
            expectNoLeftovers(QDir(dir).filePath(QStringLiteral("BackUp")), QString());
            // No backup name of the database itself, and none listed.
            const QDir backups(QDir(dir).filePath(QStringLiteral("BackUp")));
            for (const QString& f : backups.entryList(QDir::Files))
                EXPECT_FALSE(IsSameFileAsDatabase(backups.filePath(f), db)) << f.toStdString();
        }
        RecordProperty("before", sawBefore);
        RecordProperty("after", sawAfter);
    }
};

QByteArray truncatedSource()
{
    QFile f(AccessFile(QStringLiteral("集計")));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray all = f.readAll();
    return all.left(all.size() * 3 / 5);
}

// A second program reaching the database through a hard link made while
// an import runs (so that no lock file lies beside its name) is refused at
// every moment of the import, the swap and after it included, and so is
// one through the database's own name.
TEST_F(KillTest, ASecondProgramOnAHardLinkIsRefusedAtEveryMomentOfAnImport)
{
    const KillCase c{.op = QStringLiteral("import"), .accessSource = QStringLiteral("集計"), .seed = 41015};
    const QString wholeDir = prepare(QStringLiteral("whole"), c);
    const ChildRun whole = child(c, wholeDir, 0);
    ASSERT_EQ(whole.exitCode, 0) << whole.output.toStdString();
    ASSERT_GT(whole.steps, 0);
    const auto secondProgram = [&](const QString& file) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ROS_KILL_HOLD"), file);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(BuildBinaryDir(u"/tests/kill_child"), {QStringLiteral("--gtest_filter=KillSecondProgram.Run")});
        if (!p.waitForFinished(kHangMs)) p.kill();
        // Its answer, past what the test runner says.
        for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
            if (line.trimmed() == "HELD" || line.trimmed() == "IN USE") return QString::fromUtf8(line.trimmed());
        return QStringLiteral("(no answer)");
    };
    const auto expectRefused = [&](const QString& dir, bool atTheEnd) {
        SCOPED_TRACE(atTheEnd ? "after the import" : "at the moment");
        const QString db = QDir(dir).filePath(c.database);
        const QString link = QDir(dir).filePath(QStringLiteral("second.mde"));
        QFile::remove(link);
        ASSERT_EQ(::link(QFile::encodeName(db).constData(), QFile::encodeName(link).constData()), 0);
        EXPECT_EQ(secondProgram(link), QStringLiteral("IN USE"));
        if (atTheEnd) {
            EXPECT_EQ(secondProgram(db), QStringLiteral("IN USE"));
        }
        QFile::remove(link);
    };
    for (const long k : chooseMoments(whole.steps, whole.fileSteps, KillsOf(20, whole.fileSteps.size(), false), c.seed)) {
        SCOPED_TRACE("paused at moment " + std::to_string(k) + " of " + std::to_string(whole.steps));
        const QString dir = prepare(QStringLiteral("paused"), c);
        QProcess p;
        QProcessEnvironment env = childEnvironment(c, dir, k);
        env.insert(QStringLiteral("ROS_KILL_PAUSE"), QStringLiteral("1"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(BuildBinaryDir(u"/tests/kill_child"), {QStringLiteral("--gtest_filter=KillChild.Run")});
        QByteArray output;
        const auto waitForPause = [&] {
            while (!output.contains("ROS_KILL_PAUSED")) {
                if (!p.waitForReadyRead(kHangMs)) return false;
                output += p.readAll();
            }
            output.replace("ROS_KILL_PAUSED", "(paused)");
            return true;
        };
        for (const bool atTheEnd : {false, true}) {
            if (!waitForPause()) {
                ADD_FAILURE() << "no pause " << (atTheEnd ? "after the import" : "at the moment") << "\n" << output.toStdString();
                break;
            }
            expectRefused(dir, atTheEnd);
            p.write("\n");
        }
        if (!p.waitForFinished(kHangMs)) p.kill();
        output += p.readAll();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << output.toStdString();
    }
}

TEST_F(KillTest, ImportFromKalendraOfAGoodSource)
{
    killAtRandom({.op = QStringLiteral("import"), .accessSource = QStringLiteral("集計_150名"), .seed = 41001});
}
TEST_F(KillTest, ImportFromKalendraOfAPartialSource)
{
    killAtRandom({.op = QStringLiteral("import"), .accessSource = QStringLiteral("集計_グループ無し"), .seed = 41002,
                  .expectChange = false});
}
TEST_F(KillTest, ImportFromKalendraOfATruncatedSource)
{
    const QByteArray cut = truncatedSource();
    ASSERT_FALSE(cut.isEmpty());
    killAtRandom({.op = QStringLiteral("import"), .sourceBytes = cut, .seed = 41003, .expectChange = false});
}
TEST_F(KillTest, TableImportOfTheMaintenanceWindow)
{
    killAtRandom({.op = QStringLiteral("table"), .accessSource = QStringLiteral("集計"), .seed = 41004});
}
TEST_F(KillTest, AllTablesImportOfTheMaintenanceWindow)
{
    killAtRandom({.op = QStringLiteral("all_tables"), .accessSource = QStringLiteral("集計"), .seed = 41005});
}
// The period's conditions, the holiday list made from them and every
// other write of the load come back in one transaction, committed at the
// load's end (its last four moments, each of them, are the commit's).
TEST_F(KillTest, LoadOfAStoredPeriod)
{
    killAtRandom({.op = QStringLiteral("period_load"), .accessSource = QStringLiteral("集計"), .seed = 41006, .lastMoments = 4});
}
TEST_F(KillTest, DeleteOfAStoredPeriod)
{
    killAtRandom({.op = QStringLiteral("period_delete"), .accessSource = QStringLiteral("集計"), .seed = 41007});
}
TEST_F(KillTest, SaveAfterAFinishedCreationRun)
{
    killAtRandom({.op = QStringLiteral("save_after_run"), .accessSource = QStringLiteral("集計"), .seed = 41008});
}
TEST_F(KillTest, SnapshotAndCompactionOfTheExit)
{
    killAtRandom({.op = QStringLiteral("exit"), .accessSource = QStringLiteral("集計"), .seed = 41009});
}
// The clinic's backup over the ward: the database's name never empty, and
// after the next start no name in the backup folder is the database itself
// (each of the restore's own file steps among the moments: its link, the
// rename and their syncs).
TEST_F(KillTest, RestoreOfABackup)
{
    killAtRandom({.op = QStringLiteral("restore"), .accessSource = QStringLiteral("集計"), .seed = 41010, .everyFileStep = true});
}
// The rows stay; the file is under the old key or the new one, and after
// the next start the password file names that key (each of the change's
// own file steps among the moments: its password files' writes, syncs and
// renames).
TEST_F(KillTest, ChangeOfThePassword)
{
    killAtRandom({.op = QStringLiteral("password"),
                  .accessSource = QStringLiteral("集計"),
                  .seed = 41011,
                  .keys = {DefaultDbPassword(), QStringLiteral("kill-new-key")},
                  .checkPasswordFile = true,
                  .everyFileStep = true});
}
// The folder's database is upgraded and loaded; the period's figures in
// T_PrimeData that the load writes are made again by every start.
TEST_F(KillTest, SwitchToASharedFolderOfAnOlderRelease)
{
    killAtRandom({.op = QStringLiteral("share_switch"),
                  .accessSource = QStringLiteral("集計"),
                  .seed = 41012,
                  .derived = {QStringLiteral("T_PrimeData")},
                  .database = QStringLiteral("App_Data/shift_db.mde"),
                  .nextStartUpgrades = true});
}
TEST_F(KillTest, SchemaUpgradeOfTheStart)
{
    killAtRandom(
        {.op = QStringLiteral("upgrade"), .accessSource = QStringLiteral("集計"), .seed = 41013, .nextStartUpgrades = true});
}
// The import's own file steps, each of them (the working copy synced, the
// old database's second name, the swap, the mark of completion, the
// removal of the held-back database and of the mark), and its last
// moments: before the mark the next start puts the old database back,
// after it the import stays.
TEST_F(KillTest, ImportFromKalendraAtEachOfItsFileStepsAndItsLastMoments)
{
    killAtRandom({.op = QStringLiteral("import"),
                  .accessSource = QStringLiteral("集計"),
                  .seed = 41016,
                  .kills = 24,
                  .everyFileStep = true,
                  .lastMoments = 8});
}
// 新規作成: its safety copy synced in BackUp, then the reset with its
// settings in one transaction (the creation priority and the new period
// with it), and its last moments, after that transaction; the holiday
// list the refresh after it writes is made again by every start.
TEST_F(KillTest, NewDatabaseWithItsSafetyCopy)
{
    killAtRandom({.op = QStringLiteral("new_database"),
                  .accessSource = QStringLiteral("集計"),
                  .seed = 41017,
                  .derived = {QStringLiteral("T_休日リスト")},
                  .everyFileStep = true,
                  .lastMoments = 6});
}
TEST_F(KillTest, MembersPastedAndSavedInTheirEditor)
{
    killAtRandom({.op = QStringLiteral("members"), .accessSource = QStringLiteral("集計"), .seed = 41014});
}

}  // namespace
}  // namespace ros::test
