// シフト表作成 on a disk that fails below the program: the helper
// (kill_child) runs the creation on the ward with the failing disk
// preloaded (support/syscall_fault.cpp), the listed calls on the
// database's folder failing from a given one onwards, as on a disk that
// has gone bad during the run. However the failure comes, the run tells it
// in one box that names the error and the database's file and says what
// became of the roster: unchanged when the failure came before the run
// left its roster, on the sheet only, not saved, when it came after. The
// box says that the disk may be failing only for an input/output failure;
// a read-only drive or file, a refused access, a full disk and a file
// another connection holds are told as such. The database is whole after
// every case.
#include "kill/db_state.h"
#include "kill/failing_disk.h"
#include "support/busy_machine.h"
#include "store/password_file.h"

#include <QDir>

#include <cstdio>
#include <string>

namespace ros::test {
namespace {

const QString kRunDb = QStringLiteral("Shift/App_Data/shift_db.mde");
const QString kRunWrites = QStringLiteral("write,pwrite,pwrite64,fsync,fdatasync");
// Reads too: Qt's read of the file's first page when the connection
// opens, the engine's reads of its pages.
const QStringList kRunReads = {QStringLiteral("read"), QStringLiteral("pread"), QStringLiteral("pread64")};
const QString kRunReadsAndWrites = kRunReads.join(u',') + u',' + kRunWrites;
const QString kSummary = QStringLiteral("作成完了|");
// What the start says of the helper's repeatable random series.
const QString kSeriesNotice = QStringLiteral("初期シード値 = -1");

class SyscallRunTest : public FailingDiskTest {
protected:
    // The creation run in the helper (runOf: set up to run beside others):
    // the listed calls on the database's folder fail with the error from
    // the at-th onwards (0: counted only); atKill -1 stops after the
    // preparations. lock: another connection holds the database from the
    // run's start (see kill_child).
    static FailingDiskRun runOf(const QString& dir, long at, long atKill = 0, const QString& calls = kRunWrites,
                                const QString& error = QStringLiteral("EIO"), const QString& lock = QString())
    {
        const QString faults =
            calls + u':' + error + u':' + QString::number(at) + (at > 0 ? QStringLiteral("+") : QString());
        QProcessEnvironment env =
            KillChildEnvironment(QStringLiteral("creation_run"), dir, kRunDb, atKill, QStringLiteral("Shift"));
        if (!lock.isEmpty()) env.insert(QStringLiteral("ROS_KILL_RUN_LOCK"), lock);
        return {env, faults, QDir(dir).filePath(QStringLiteral("Shift"))};
    }
    FaultRun run(const QString& dir, long at, long atKill = 0, const QString& calls = kRunWrites,
                 const QString& error = QStringLiteral("EIO"), const QString& lock = QString())
    {
        const FailingDiskRun r = runOf(dir, at, atKill, calls, error, lock);
        return onFailingDisk(r.env, r.faults, r.under);
    }
    // How many of the listed calls the preparations and the whole run make
    // (and in creationCalls_, how many the whole run had made when its
    // roster was made).
    std::pair<long, long> counted(const QString& calls)
    {
        const FaultRun prep = run(wardProgramFolder(QStringLiteral("count")), 0, -1, calls);
        EXPECT_EQ(prep.run.exitCode, 0) << prep.run.output.toStdString();
        const FaultRun whole = run(wardProgramFolder(QStringLiteral("count")), 0, 0, calls);
        EXPECT_EQ(whole.run.exitCode, 0) << whole.run.output.toStdString();
        EXPECT_TRUE(whole.done) << whole.run.output.toStdString();
        EXPECT_EQ(whole.boxes.size(), 1u) << whole.run.output.toStdString();
        creationCalls_ = whole.creationCalls;
        return {prep.calls, whole.calls};
    }
    long creationCalls_ = -1;
    // The database after a sound run: what every failed one must leave.
    DbState soundState()
    {
        const QString dir = wardProgramFolder(QStringLiteral("sound"));
        const FaultRun sound = run(dir, 0);
        EXPECT_TRUE(sound.done) << sound.run.output.toStdString();
        const DbState s = stateOf(QDir(dir).filePath(kRunDb), {DefaultDbPassword()});
        EXPECT_EQ(s.check, QStringLiteral("ok"));
        return s;
    }
    // The one box the run r in dir told besides its summary: it names the
    // file and what became of the roster. Empty when it told none or more.
    static QString toldOnce(const FaultRun& r, const QString& dir)
    {
        QStringList told;
        for (const QString& b : r.boxes)
            if (!b.startsWith(kSummary)) told << b;
        EXPECT_EQ(told.size(), 1) << r.run.output.toStdString();
        // The summary only with the run's roster (a failure in the end's
        // own reads ends the run before it).
        if (!r.done) {
            EXPECT_TRUE(r.box(QStringLiteral("作成完了")).isEmpty()) << r.run.output.toStdString();
        }
        if (told.size() != 1) return QString();
        const QString& box = told.front();
        EXPECT_TRUE(box.contains(QStringLiteral("ファイル: ") + QDir::toNativeSeparators(QDir(dir).filePath(kRunDb))))
            << box.toStdString();
        EXPECT_TRUE(box.contains(r.done ? QStringLiteral("シートのシフト表はデータベースに保存されていません。")
                                        : QStringLiteral("シフト表は作成前のままです。")))
            << box.toStdString();
        return box;
    }
};

TEST_F(SyscallRunTest, ADiskThatFailsDuringTheRunIsToldOnceWithTheFileAndTheUnsavedRoster)
{
    const FaultRun prep = run(wardProgramFolder(QStringLiteral("count")), 0, -1);
    ASSERT_EQ(prep.run.exitCode, 0) << prep.run.output.toStdString();
    const FaultRun whole = run(wardProgramFolder(QStringLiteral("count")), 0);
    ASSERT_EQ(whole.run.exitCode, 0) << whole.run.output.toStdString();
    ASSERT_TRUE(whole.done) << whole.run.output.toStdString();
    ASSERT_GT(whole.calls, prep.calls) << "the run wrote nothing to its database";
    EXPECT_EQ(whole.boxes.size(), 1u) << whole.run.output.toStdString();
    std::printf("creation_run: %ld writes to fail\n", whole.calls - prep.calls);
    for (long k = prep.calls + 1; k <= whole.calls; ++k) {
        SCOPED_TRACE("writes failing from " + std::to_string(k - prep.calls) + " of " + std::to_string(whole.calls - prep.calls));
        const QString dir = wardProgramFolder(QStringLiteral("failed"));
        const FaultRun r = run(dir, k);
        ASSERT_FALSE(r.run.killed) << r.run.output.toStdString();
        EXPECT_GE(r.failed, 1) << r.run.output.toStdString();
        EXPECT_TRUE(r.done) << "the run's roster on the sheet, marked unsaved\n" << r.run.output.toStdString();
        QStringList told;
        for (const QString& b : r.boxes)
            if (!b.startsWith(QStringLiteral("作成完了|"))) told << b;
        ASSERT_EQ(told.size(), 1) << r.run.output.toStdString();
        const QString& box = told.front();
        for (const QString& part : {QStringLiteral("データベースに書き込めませんでした"), QStringLiteral("3010 ディスクの読み書きに失敗しました"),
                                    QStringLiteral("ファイル: ") + QDir::toNativeSeparators(QDir(dir).filePath(kRunDb)),
                                    QStringLiteral("シートのシフト表はデータベースに保存されていません。")})
            EXPECT_TRUE(box.contains(part)) << box.toStdString();
    }
}

// Reads and writes failing from each call of the run on, the run's first
// read (at its start) to its last (the read-back of its closing write):
// one box, which tells a read as a read and a write as a write as the
// first call that failed was one, the disk named as failing, the roster
// unchanged until the run has left its own and on the sheet unsaved from
// there on, the database whole. The last call's failure comes after the
// run's summary: the closing write has gone through, its read-back failed,
// and that is told too. Each call with ROSTARIO_FULL_SWEEP=1 (some 300
// runs of the helper), a sample of them by default.
TEST_F(SyscallRunTest, ReadsAndWritesFailingFromEachCallOfTheRunOnAreToldInOneBox)
{
    const auto [prep, whole] = counted(kRunReadsAndWrites);
    ASSERT_GT(whole, prep);
    const long made = creationCalls_;  // the calls made by the time the run's roster was
    ASSERT_GT(made, prep);
    ASSERT_LT(made, whole);
    const DbState sound = soundState();
    // The calls failed from (a sample of them, support/busy_machine.h): the
    // first three and the last three, those on either side of the last call
    // of the making of the run's roster, and a spread between.
    const std::vector<long> points = SweepRange(prep + 1, whole, 32, {made - 1, made, made + 1, made + 2}, 3);
    std::vector<FailingDiskRun> runs;
    for (const long k : points) {
        const QString dir = wardProgramFolder(QStringLiteral("failed-%1").arg(k));
        runs.push_back(runOf(dir, k, 0, kRunReadsAndWrites));
    }
    const std::vector<FaultRun> results = onFailingDiskEach(runs);
    long leftFrom = 0;  // the first call from which on a failure leaves the run's roster
    for (size_t i = 0; i < points.size(); ++i) {
        const long k = points[i];
        SCOPED_TRACE("reads and writes failing from call " + std::to_string(k - prep) + " of " +
                     std::to_string(whole - prep));
        const QString dir = path(QStringLiteral("failed-%1").arg(k));
        const FaultRun& r = results[i];
        ASSERT_FALSE(r.run.killed) << r.run.output.toStdString();
        EXPECT_GE(r.failed, 1) << r.run.output.toStdString();
        // A failure up to the last call of the making of the run's roster
        // leaves the roster from before on the sheet; a later one leaves the
        // run's, and never takes it back.
        if (r.done && leftFrom == 0) leftFrom = k;
        EXPECT_EQ(r.done, k > made) << r.run.output.toStdString();
        EXPECT_EQ(r.sheetAsBefore, k <= made) << r.run.output.toStdString();
        const QString box = toldOnce(r, dir);
        const bool read = kRunReads.contains(r.firstFailed);
        for (const QString& part :
             {read ? QStringLiteral("データベースを読み込めませんでした。") : QStringLiteral("データベースに書き込めませんでした。"),
              QStringLiteral("ディスクに障害があるおそれがあります。"), QStringLiteral("3010 ディスクの読み書きに失敗しました")})
            EXPECT_TRUE(box.contains(part)) << r.firstFailed.toStdString() << " failed first\n" << box.toStdString();
        if (k == whole) {
            EXPECT_EQ(r.failed, 1);
            EXPECT_FALSE(r.box(QStringLiteral("作成完了")).isEmpty()) << r.run.output.toStdString();
        }
        const DbState now = stateOf(QDir(dir).filePath(kRunDb), {DefaultDbPassword()});
        EXPECT_TRUE(now == sound) << difference(sound, now) << describe(now);
        if (k == prep + 1 || k == whole) realStart(dir, kSeriesNotice);
        QDir(dir).removeRecursively();
    }
    std::printf("creation_run: %ld reads and writes, failed from %zu of them; failing from 1 to %ld keeps the roster "
                "from before, from %ld on the run's\n",
                whole - prep, points.size(), leftFrom - prep - 1, leftFrom - prep);
    EXPECT_GT(leftFrom, prep + 1) << "a failure at the run's start never leaves a roster";
}

// What is not the disk failing is not told as one: a drive gone read-only,
// a refused access, a file the engine opens read-only, a full disk, and a
// file another connection holds, at the run's start and in its closing
// steps. Each is told as the read or the write that failed, its cause in
// one wording.
TEST_F(SyscallRunTest, AReadOnlyRefusedFullOrLockedFileIsToldAsSuchNotAsAFailingDisk)
{
    const long writes = counted(kRunWrites).first;  // the run's first write is in its closing steps
    const long reads = counted(kRunReadsAndWrites).first;
    const long opens = counted(QStringLiteral("open")).first;
    const DbState sound = soundState();
    struct Case {
        const char* name;
        QString calls;
        const char* error;
        long at;  // the first call to fail
        const char* lock;
        bool left;  // the run's roster left on the sheet
        QString number;
        QString cause;  // once in the box
        bool write;  // told as a write (else as a read)
        bool disk;  // the box may speak of the disk
    };
    const Case cases[] = {
        {"the drive read-only under the closing steps' writes", kRunWrites, "EROFS", writes + 1, "", true,
         QStringLiteral("3008 読み取り専用のため書き込めません（"), QStringLiteral("読み取り専用"), true, false},
        {"the closing steps' writes refused", kRunWrites, "EACCES", writes + 1, "", true,
         QStringLiteral("3003 アクセス権がありません（"), QStringLiteral("アクセス"), true, false},
        {"reads and writes refused from the run's start", kRunReadsAndWrites, "EACCES", reads + 1, "", false,
         QStringLiteral("3003 アクセス権がありません（"), QStringLiteral("アクセス"), false, false},
        {"the file opened read-only at the run's start (a file the user may not write)", QStringLiteral("open"), "EACCES",
         opens + 1, "", true, QStringLiteral("3008 読み取り専用のため書き込めません（attempt to write a readonly database）"),
         QStringLiteral("読み取り専用"), true, false},
        {"the file opened read-only at the run's start (a read-only drive)", QStringLiteral("open"), "EROFS", opens + 1, "",
         true, QStringLiteral("3008 読み取り専用のため書き込めません（"), QStringLiteral("読み取り専用"), true, false},
        {"the disk full under the closing steps' writes", kRunWrites, "ENOSPC", writes + 1, "", true,
         QStringLiteral("3013 ディスクがいっぱいです"), QStringLiteral("ディスク"), true, true},
        {"another connection holding the file from the run's start", QString(), "EIO", 0, "exclusive", false,
         QStringLiteral("3005 database is locked"), QStringLiteral("他のプログラムが使用中（ロック中）です。"), false, false},
        {"another connection holding the file for writing", QString(), "EIO", 0, "reserved", true,
         QStringLiteral("3005 database is locked"), QStringLiteral("他のプログラムが使用中（ロック中）です。"), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = wardProgramFolder(QStringLiteral("failed"));
        const FaultRun r = run(dir, c.at, 0, c.calls, QString::fromUtf8(c.error), QString::fromUtf8(c.lock));
        ASSERT_FALSE(r.run.killed) << r.run.output.toStdString();
        EXPECT_EQ(r.done, c.left) << r.run.output.toStdString();
        const QString box = toldOnce(r, dir);
        for (const QString& part : {c.number, c.write ? QStringLiteral("データベースに書き込めませんでした。")
                                                     : QStringLiteral("データベースを読み込めませんでした。")})
            EXPECT_TRUE(box.contains(part)) << box.toStdString();
        EXPECT_EQ(box.count(c.cause), 1) << box.toStdString();
        EXPECT_FALSE(box.contains(QStringLiteral("障害"))) << box.toStdString();
        if (!c.disk) {
            EXPECT_FALSE(box.contains(QStringLiteral("ディスク"))) << box.toStdString();
        }
        const DbState now = stateOf(QDir(dir).filePath(kRunDb), {DefaultDbPassword()});
        EXPECT_TRUE(now == sound) << difference(sound, now) << describe(now);
        realStart(dir, kSeriesNotice);
    }
}

}  // namespace
}  // namespace ros::test
