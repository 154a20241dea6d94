// シフト表読込 on a disk that fails part-way, cut off by a kill: the helper
// (kill_child) loads the ward's newest stored month (December 2026) on the
// ward as the default database, on January 2027, with the failing disk
// preloaded (support/syscall_fault.cpp): the reads on the database's
// folder fail with an input/output error from a given one onwards (a disk
// gone bad) or at that one only (a read that fails once), or its writes
// and syncs fail from a given one onwards (the commit's among them). The
// load fails and is told in one box; the helper is killed at moments
// spread over the load and its rollback, and also left to end (at full
// density, support/busy_machine.h, two more failures and more moments).
// Each time the database as the kill left it reads as before the load (the
// stored month's conditions never left live, the rows of every table as
// before, integrity ok), and the program's real start on the folder opens
// on January 2027 with the database as a start on the folder before the
// load leaves it.
#include "kill/db_state.h"
#include "kill/failing_disk.h"
#include "support/busy_machine.h"
#include "store/password_file.h"

#include <QDir>
#include <QFile>

#include <map>
#include <random>
#include <set>
#include <string>

namespace ros::test {
namespace {

const QString kLoadDb = QStringLiteral("Shift/App_Data/shift_db.mde");
const QString kLoadReads = QStringLiteral("read,pread,pread64");
const QString kLoadWrites = QStringLiteral("write,pwrite,pwrite64,fsync,fdatasync");
const QDate kJanuary(2027, 1, 1);

class SyscallStoredLoadTest : public FailingDiskTest {
protected:
    // The load in the helper: the listed calls fail from the at-th on
    // (onwards) or at the at-th only (0: counted only); atKill as
    // ROS_KILL_AT.
    FaultRun load(const QString& dir, const QString& calls, long at, bool onwards, long atKill)
    {
        const QString faults = calls + QStringLiteral(":EIO:") + QString::number(at) + (onwards && at > 0 ? QStringLiteral("+") : QString());
        return onFailingDisk(KillChildEnvironment(QStringLiteral("period_load"), dir, kLoadDb, atKill, QStringLiteral("Shift")),
                             faults, QDir(dir).filePath(QStringLiteral("Shift")));
    }
    // The listed calls of the preparations, and of the whole load after
    // them, on a sound disk.
    std::pair<long, long> counted(const QString& calls)
    {
        const FaultRun prep = load(wardProgramFolder(QStringLiteral("count")), calls, 0, false, -1);
        EXPECT_EQ(prep.run.exitCode, 0) << prep.run.output.toStdString();
        const FaultRun whole = load(wardProgramFolder(QStringLiteral("count")), calls, 0, false, 0);
        EXPECT_EQ(whole.run.exitCode, 0) << whole.run.output.toStdString();
        EXPECT_TRUE(whole.done) << whole.run.output.toStdString();
        return {prep.calls, whole.calls - prep.calls};
    }
    // The database as the helper left it, its journal with it, read on a
    // copy (the open rolls a journal left hot back), so that the start on
    // the folder meets the journal itself.
    DbState leftState(const QString& dir)
    {
        const QString copy = path(QStringLiteral("left"));
        QDir(copy).removeRecursively();
        QDir().mkpath(copy);
        const QString db = QDir(dir).filePath(kLoadDb);
        for (const QString& suffix : {QString(), QStringLiteral("-journal")})
            if (QFile::exists(db + suffix)) {
                EXPECT_TRUE(QFile::copy(db + suffix, QDir(copy).filePath(QStringLiteral("shift_db.mde") + suffix)));
            }
        return stateOf(QDir(copy).filePath(QStringLiteral("shift_db.mde")), {DefaultDbPassword()});
    }
    // The start on the folder: on January, the database as `started`.
    void expectStartsOnJanuary(const QString& dir, const DbState& started)
    {
        EXPECT_EQ(realStart(dir), kJanuary);
        const DbState now = stateOf(QDir(dir).filePath(kLoadDb), {DefaultDbPassword()});
        EXPECT_EQ(now.check, QStringLiteral("ok"));
        EXPECT_TRUE(now == started) << "from the start before the load:\n" << difference(started, now);
    }
};

TEST_F(SyscallStoredLoadTest, AKillDuringAFailingLoadOrItsRollbackLeavesTheMonthItWasOn)
{
    const QString beforeDir = wardProgramFolder(QStringLiteral("before"));
    const FaultRun prep = load(beforeDir, kLoadReads, 0, false, -1);
    ASSERT_EQ(prep.run.exitCode, 0) << prep.run.output.toStdString();
    const DbState before = stateOf(QDir(beforeDir).filePath(kLoadDb), {DefaultDbPassword()});
    ASSERT_EQ(before.check, QStringLiteral("ok"));
    // What a start on the folder as the preparations left it makes of it.
    EXPECT_EQ(realStart(beforeDir), kJanuary);
    const DbState started = stateOf(QDir(beforeDir).filePath(kLoadDb), {DefaultDbPassword()});
    const std::map<QString, std::pair<long, long>> counts = {{kLoadReads, counted(kLoadReads)}, {kLoadWrites, counted(kLoadWrites)}};
    for (const auto& [calls, count] : counts) {
        ASSERT_GT(count.second, 20) << calls.toStdString();
        std::printf("period_load: %ld of %s\n", count.second, calls.toUtf8().constData());
    }

    struct Failure {
        QString calls;
        double at;  // where the first call fails, as a share of the load's
        bool onwards;
        bool full;  // at full density only (support/busy_machine.h)
    };
    const Failure failures[] = {{kLoadReads, 0.02, true, false},  {kLoadReads, 0.3, true, true},
                                {kLoadReads, 0.6, true, false},   {kLoadReads, 0.97, true, false},
                                {kLoadReads, 0.45, false, false}, {kLoadReads, 0.9, false, true},
                                {kLoadWrites, 0.4, true, false},  {kLoadWrites, 0.99, true, false}};
    std::mt19937 series(41018);
    int kills = 0;
    int journals = 0;  // kills that left the transaction's journal for the start
    for (const Failure& f : failures) {
        if (f.full && !FullSweep()) continue;
        const auto [prepCalls, loadCalls] = counts.at(f.calls);
        const long at = prepCalls + std::max(1L, static_cast<long>(f.at * static_cast<double>(loadCalls)));
        const std::string where = f.calls.toStdString() + " failing from " + std::to_string(at - prepCalls) + " of " +
                                  std::to_string(loadCalls) + (f.onwards ? " onwards" : " once");
        SCOPED_TRACE(where);
        // Left to end: the load is told as failed, the month as before.
        const QString dir = wardProgramFolder(QStringLiteral("failed"));
        const FaultRun r = load(dir, f.calls, at, f.onwards, 0);
        ASSERT_FALSE(r.run.killed) << r.run.output.toStdString();
        ASSERT_GE(r.failed, 1) << r.run.output.toStdString();
        EXPECT_FALSE(r.done) << r.run.output.toStdString();
        ASSERT_EQ(r.boxes.size(), 1) << r.run.output.toStdString();
        const QString told = f.calls == kLoadReads ? QStringLiteral("シフト表読込中にデータベースを読み込めませんでした。")
                                               : QStringLiteral("シフト表読込中にデータベースに書き込めませんでした。");
        for (const QString& part : {told, QStringLiteral("シフト表は実行前のままです。")})
            EXPECT_TRUE(r.boxes.front().contains(part)) << r.boxes.front().toStdString();
        const DbState left = leftState(dir);
        EXPECT_TRUE(left == before) << difference(before, left);
        expectStartsOnJanuary(dir, started);
        ASSERT_GE(r.run.steps, 0) << r.run.output.toStdString();
        if (r.run.steps == 0) continue;  // failed before it wrote anything

        // Killed at its last two moments and at moments drawn over the load
        // and its rollback: three at full density, one by default.
        std::set<long> moments = {std::max(1L, r.run.steps - 1), r.run.steps};
        std::uniform_int_distribution<long> pick(1, r.run.steps);
        const long cuts = FullSweep() ? 5 : 3;
        while (static_cast<long>(moments.size()) < std::min(cuts, r.run.steps)) moments.insert(pick(series));
        for (const long k : moments) {
            SCOPED_TRACE(where + ", killed at moment " + std::to_string(k) + " of " + std::to_string(r.run.steps));
            const QString cutDir = wardProgramFolder(QStringLiteral("cut"));
            const FaultRun cut = load(cutDir, f.calls, at, f.onwards, k);
            EXPECT_TRUE(cut.run.killed) << cut.run.output.toStdString();
            ++kills;
            journals += QFile::exists(QDir(cutDir).filePath(kLoadDb + QStringLiteral("-journal")));
            const DbState now = leftState(cutDir);
            EXPECT_EQ(now.check, QStringLiteral("ok"));
            EXPECT_TRUE(now == before) << difference(before, now);
            expectStartsOnJanuary(cutDir, started);
            if (HasFailure()) return;  // one case shows the fault
        }
    }
    std::printf("period_load: %d kills, %d of them left a journal\n", kills, journals);
    EXPECT_GT(journals, kills / 2) << "the kills came outside the load's transaction";
}

}  // namespace
}  // namespace ros::test
