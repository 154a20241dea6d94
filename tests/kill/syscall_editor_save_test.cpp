// 予約勤務設定's save on a disk that fails below the program (the helper
// kill_child with support/syscall_fault.cpp preloaded): the writes on the
// database's folder failing from each of the save's on, as a full disk and
// as an input/output error, and the window then closed, which stores its
// size (from each write at full density, by default from a sample of them
// and those on either side of the save's commit, support/busy_machine.h).
// One box: the editor's own, which names the file and says that the
// change was not stored and is still in the window, or 保存完了 when the
// failure came after the save; never the open box of the window's size
// with its statement. The database is whole after every case.
#include "kill/db_state.h"
#include "kill/failing_disk.h"
#include "store/password_file.h"
#include "support/busy_machine.h"

#include <QDir>

#include <string>
#include <vector>

namespace ros::test {
namespace {

const QString kEditorSaveDb = QStringLiteral("Shift/App_Data/shift_db.mde");
const QString kEditorSaveWrites = QStringLiteral("write,pwrite,pwrite64,fsync,fdatasync");

class SyscallEditorSaveTest : public FailingDiskTest {
protected:
    FaultRun run(const QString& dir, const QString& faults, long atKill = 0)
    {
        const QProcessEnvironment env = KillChildEnvironment(QStringLiteral("reservation_save"), dir, kEditorSaveDb, atKill, QStringLiteral("Shift"));
        return onFailingDisk(env, faults, QDir(dir).filePath(QStringLiteral("Shift")));
    }
};

TEST_F(SyscallEditorSaveTest, AReservationSaveOnAFailingDiskIsToldInTheEditorsOneBox)
{
    // The writes of the preparations, and of the whole operation.
    const FaultRun prep = run(wardProgramFolder(QStringLiteral("count")), kEditorSaveWrites + QStringLiteral(":EIO:0"), -1);
    ASSERT_EQ(prep.run.exitCode, 0) << prep.run.output.toStdString();
    const FaultRun whole = run(wardProgramFolder(QStringLiteral("count")), kEditorSaveWrites + QStringLiteral(":EIO:0"));
    ASSERT_EQ(whole.run.exitCode, 0) << whole.run.output.toStdString();
    ASSERT_TRUE(whole.done) << whole.run.output.toStdString();
    ASSERT_EQ(whole.boxes, QStringList{QStringLiteral("ロスタリオ|保存完了")});
    ASSERT_GT(whole.calls, prep.calls);
    std::vector<long> calls;
    for (long k = prep.calls + 1; k <= whole.calls; ++k) calls.push_back(k);
    int failed = 0;
    for (const char* error : {"ENOSPC", "EIO"}) {
        // The writes failing from each of the save's at full density; by
        // default from the first two, the last two, a spread between and
        // those on either side of the save's commit (support/busy_machine.h).
        const auto doneAfterFailing = [&](long k) {
            SCOPED_TRACE(std::string(error) + ", the writes failing from " + std::to_string(k - prep.calls) + " of " +
                         std::to_string(whole.calls - prep.calls));
            const QString dir = wardProgramFolder(QStringLiteral("failed"));
            const FaultRun r = run(dir, kEditorSaveWrites + u':' + QString::fromLatin1(error) + u':' + QString::number(k) + u'+');
            EXPECT_EQ(r.run.exitCode, 0) << r.run.output.toStdString();
            EXPECT_EQ(r.boxes.size(), 1) << r.run.output.toStdString();
            const QString box = r.boxes.value(0);
            EXPECT_FALSE(box.contains(QStringLiteral("テーブル／クエリ"))) << box.toStdString();
            if (r.done) {
                EXPECT_EQ(box, QStringLiteral("ロスタリオ|保存完了"));
            } else {
                ++failed;
                for (const QString& part : {QStringLiteral("予約勤務設定の保存中にデータベース"),
                                            QStringLiteral("ファイル: ") + QDir::toNativeSeparators(QDir(dir).filePath(kEditorSaveDb)),
                                            QStringLiteral("変更はデータベースに保存されていません"),
                                            QStringLiteral("入力した内容は画面に残っています。")})
                    EXPECT_TRUE(box.contains(part)) << box.toStdString();
            }
            EXPECT_EQ(stateOf(QDir(dir).filePath(kEditorSaveDb), {DefaultDbPassword()}).check, QStringLiteral("ok"));
            return r.done;
        };
        SweepAcrossTheBoundary(calls, 10, 2, doneAfterFailing);
        if (HasFailure()) return;
    }
    EXPECT_GT(failed, 0);
}

}  // namespace
}  // namespace ros::test
