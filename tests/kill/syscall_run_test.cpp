// シフト表作成 on a disk that fails below the program: the helper
// (kill_child) runs the creation on the ward with the failing disk
// preloaded (support/syscall_fault.cpp), every write and sync of the
// database from a given one onwards failing, as on a disk that has gone
// bad during the run. The run ends with its roster on the sheet, marked
// unsaved, and the failure is told in one box that names the error and the
// database's file and says that the roster is not saved.
#include "kill/failing_disk.h"

#include <QDir>

#include <cstdio>
#include <string>

namespace ros::test {
namespace {

const QString kRunDb = QStringLiteral("Shift/App_Data/shift_db.mde");
const QString kRunWrites = QStringLiteral("write,pwrite,pwrite64,fsync,fdatasync");

class SyscallRunTest : public FailingDiskTest {
protected:
    // The creation run in the helper: the listed calls on the database's
    // folder fail with EIO from the at-th onwards (0: counted only); atKill
    // -1 stops after the preparations.
    FaultRun run(const QString& dir, long at, long atKill = 0)
    {
        const QString faults = kRunWrites + QStringLiteral(":EIO:") + QString::number(at) + (at > 0 ? QStringLiteral("+") : QString());
        return onFailingDisk(KillChildEnvironment(QStringLiteral("creation_run"), dir, kRunDb, atKill, QStringLiteral("Shift")), faults,
                             QDir(dir).filePath(QStringLiteral("Shift")));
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

}  // namespace
}  // namespace ros::test
