// A failing disk below the program (support/syscall_fault.cpp preloaded
// into the helper program kill_child): a password change whose syncs and
// renames fail one at a time, with an input/output error and with a full
// disk; a change on a disk that fills; an import from a source without a
// table on a disk that fails. Each box names what went wrong, and the
// files agree with it: DbPass and every database open with the one
// password the box names, no row is lost, and the next start, the
// program's whole start-up in a process of its own, opens without a
// question.
#include "kill/kill_run.h"
#include "store/password_file.h"
#include "support/build_paths.h"
#include "support/fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

namespace ros::test {
namespace {

const QString kNewKey = QStringLiteral("kill-new-key");  // the password kill_child's change gives
const QString kBase = QStringLiteral("Shift/App_Data/shift_db.mde");
const QString kSample = QStringLiteral("rezevu/クリニック_10名.mdb");
// The password change's syncs and renames.
const QString kSyncsAndRenames = QStringLiteral("fsync,fdatasync,rename,renameat,renameat2");
const QString kWrites = QStringLiteral("write,pwrite,pwrite64");

// The words a box uses for the error: an input/output error as the file
// layer and the database engine say it; a full disk as they say it (a
// sync that meets a full disk is a failed sync to the engine).
bool namesTheDisk(const QString& text, const char* error)
{
    if (text.contains(QStringLiteral("他の接続"))) return false;
    if (text.contains(QStringLiteral("ディスクの読み書きに失敗しました"))) return true;
    if (std::strcmp(error, "EIO") == 0) return text.contains(QStringLiteral("I/O エラー"));
    return text.contains(QStringLiteral("ディスクがいっぱいです")) || text.contains(QString::fromLocal8Bit(std::strerror(ENOSPC)));
}

class SyscallFaultTest : public StateFixture {
protected:
    // A program folder: the ward as the base database, the clinic as a
    // sample, DbPass with the factory password.
    QString programFolder(const QString& name)
    {
        const QString dir = path(name);
        QDir(dir).removeRecursively();
        const QDir d(dir);
        d.mkpath(QStringLiteral("Shift/App_Data"));
        d.mkpath(QStringLiteral("rezevu"));
        const QString base = d.filePath(kBase), sample = d.filePath(kSample);
        EXPECT_TRUE(QFile::copy(WardSample(), base));
        EXPECT_TRUE(QFile::copy(BuildAppDir(u"/rezevu/クリニック_10名.mdb"), sample));
        for (const QString& f : {base, sample}) QFile::setPermissions(f, QFile::ReadOwner | QFile::WriteOwner);
        SaveDbPasswordTo(d.filePath(QStringLiteral("Shift/DbPass")), DefaultDbPassword());
        return dir;
    }
    // The helper program's operation on dir, with spec's failing disk
    // ("": a sound one) under the files whose path holds `under` (the
    // folder's when empty); *calls: how many of the listed calls it made,
    // *failed: how many of them failed.
    ChildRun withDisk(const QString& op, const QString& dir, const QString& database, const QString& spec,
                      const QString& under = QString(), long* calls = nullptr, long* failed = nullptr)
    {
        QProcessEnvironment env = KillChildEnvironment(op, dir, database, 0);
        const QString report = path(QStringLiteral("report.txt"));
        QFile::remove(report);
        if (!spec.isEmpty()) {
            env.insert(QStringLiteral("LD_PRELOAD"), BuildBinaryDir(u"/tests/libros_syscall_fault.so"));
            env.insert(QStringLiteral("ROS_SYSFAULT"), spec);
            env.insert(QStringLiteral("ROS_SYSFAULT_PATH"), under.isEmpty() ? dir : under);
            env.insert(QStringLiteral("ROS_SYSFAULT_REPORT"), report);
        }
        ChildRun r = RunKillChild(env);
        QFile f(report);
        const QString said = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        if (calls) *calls = said.section(QStringLiteral("calls="), 1).section(u' ', 0, 0).toLong();
        if (failed) *failed = said.section(QStringLiteral("failed="), 1).trimmed().toLong();
        return r;
    }
    // The next start of the program on the folder.
    static ChildRun nextStart(const QString& dir)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ROS_KILL_START"), dir);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return RunKillChild(env, QStringLiteral("KillStart.Run"));
    }
    // The next start opens without a question (it shows no box at all),
    // and afterwards DbPass opens the base database and the sample, and
    // nothing of the change is left beside DbPass.
    static void expectQuietStart(const QString& dir)
    {
        const ChildRun start = nextStart(dir);
        EXPECT_EQ(start.start, QStringLiteral("idle")) << start.output.toStdString();
        for (const ShownBox& b : start.boxes) ADD_FAILURE() << "the start showed: " << b.title.toStdString() << " " << b.text.toStdString();
        const QDir d(dir);
        const QString stored = ReadDbPassword(d.filePath(QStringLiteral("Shift/DbPass")));
        for (const QString& f : {kBase, kSample})
            EXPECT_EQ(stateOf(d.filePath(f), {stored}).check, QStringLiteral("ok")) << f.toStdString();
        EXPECT_EQ(QDir(d.filePath(QStringLiteral("Shift"))).entryList({QStringLiteral("DbPass*")}, QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("DbPass")});
    }
    // The rows of the base database and the sample, under either password.
    static std::vector<DbState> rowsOf(const QString& dir)
    {
        std::vector<DbState> out;
        for (const QString& f : {kBase, kSample}) {
            DbState s = stateOf(QDir(dir).filePath(f), {DefaultDbPassword(), kNewKey});
            s.key = 0;
            out.push_back(s);
        }
        return out;
    }
};

// The change's box: the last box the helper program showed.
ShownBox changeBox(const ChildRun& r) { return r.boxes.empty() ? ShownBox{} : r.boxes.back(); }

// The password a change's box names: the new one after "変更完了！", the
// old one after "パスワードは変更されていません。"; empty for any other box.
QString namedPassword(const ShownBox& box)
{
    if (box.text.startsWith(QStringLiteral("変更完了！"))) return kNewKey;
    if (box.title == QStringLiteral("変更未完了") && box.text.endsWith(QStringLiteral("パスワードは変更されていません。")))
        return DefaultDbPassword();
    return QString();
}

// Each sync and each rename of the change fails in turn (only that one
// call), with an input/output error and with a full disk.
TEST_F(SyscallFaultTest, EachSyncAndRenameOfAPasswordChangeFailsInTurn)
{
    const QString sound = programFolder(QStringLiteral("sound"));
    const std::vector<DbState> rows = rowsOf(sound);
    long calls = 0;
    const ChildRun whole = withDisk(QStringLiteral("password_form"), sound, kBase, kSyncsAndRenames + QStringLiteral(":EIO:0"), {}, &calls);
    ASSERT_EQ(whole.exitCode, 0) << whole.output.toStdString();
    ASSERT_EQ(namedPassword(changeBox(whole)), kNewKey) << changeBox(whole).text.toStdString();
    // DbPass.new's, the databases' and DbPass's syncs, the renames of the
    // two password files.
    ASSERT_GE(calls, 8);
    for (const char* error : {"EIO", "ENOSPC"}) {
        for (long k = 1; k <= calls; ++k) {
            SCOPED_TRACE(std::string(error) + " at call " + std::to_string(k) + " of " + std::to_string(calls));
            const QString dir = programFolder(QStringLiteral("fault"));
            long failed = 0;
            const ChildRun run = withDisk(QStringLiteral("password_form"), dir, kBase,
                                          kSyncsAndRenames + u':' + QString::fromLatin1(error) + u':' + QString::number(k), {}, nullptr, &failed);
            ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
            EXPECT_EQ(failed, 1);
            const ShownBox box = changeBox(run);
            const QString named = namedPassword(box);
            ASSERT_FALSE(named.isEmpty()) << box.title.toStdString() << "\n" << box.text.toStdString();
            if (named != kNewKey) {
                EXPECT_TRUE(namesTheDisk(box.text, error)) << box.text.toStdString();
            }
            // The files as the box says, every row there.
            const QDir d(dir);
            EXPECT_EQ(ReadDbPassword(d.filePath(QStringLiteral("Shift/DbPass"))), named);
            const std::vector<DbState> now = rowsOf(dir);
            for (size_t i = 0; i < now.size(); ++i) {
                EXPECT_TRUE(now[i] == rows[i]) << difference(rows[i], now[i]) << describe(now[i]);
                EXPECT_EQ(stateOf(d.filePath(i == 0 ? kBase : kSample), {named}).check, QStringLiteral("ok"));
            }
            expectQuietStart(dir);
            EXPECT_EQ(ReadDbPassword(d.filePath(QStringLiteral("Shift/DbPass"))), named);
        }
    }
}

// A disk that is full from some write of the change on: the first write
// (the new password's own file), the first write of the base database's
// rekey, one in the sample's, and DbPass's. The box says the disk is full
// and which files it leaves on the new password; whatever it leaves, the
// next start opens without a question and every row is there.
TEST_F(SyscallFaultTest, APasswordChangeOnADiskThatFills)
{
    const QString sound = programFolder(QStringLiteral("sound"));
    const std::vector<DbState> rows = rowsOf(sound);
    long writes = 0;
    const ChildRun whole = withDisk(QStringLiteral("password_form"), sound, kBase, kWrites + QStringLiteral(":ENOSPC:0"), {}, &writes);
    ASSERT_EQ(whole.exitCode, 0) << whole.output.toStdString();
    ASSERT_GT(writes, 10);
    for (const long k : {1L, 2L, writes - 2, writes}) {
        SCOPED_TRACE("full from write " + std::to_string(k) + " of " + std::to_string(writes));
        const QString dir = programFolder(QStringLiteral("full"));
        const ChildRun run = withDisk(QStringLiteral("password_form"), dir, kBase, kWrites + QStringLiteral(":ENOSPC:%1+").arg(k));
        ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
        const ShownBox box = changeBox(run);
        EXPECT_EQ(box.title, QStringLiteral("変更未完了"));
        EXPECT_TRUE(namesTheDisk(box.text, "ENOSPC")) << box.text.toStdString();
        const std::vector<DbState> now = rowsOf(dir);
        for (size_t i = 0; i < now.size(); ++i) EXPECT_TRUE(now[i] == rows[i]) << difference(rows[i], now[i]) << describe(now[i]);
        // What the box says is left on the new password opens with it.
        const QString left = box.text.section(QStringLiteral("新しいパスワードのまま残ったファイル: "), 1).section(QStringLiteral("\r\n"), 0, 0);
        for (const QString& f : {kBase, kSample})
            if (left.split(QStringLiteral("、")).contains(QFileInfo(f).fileName())) {
                EXPECT_EQ(stateOf(QDir(dir).filePath(f), {kNewKey}).check, QStringLiteral("ok")) << f.toStdString();
            }
        expectQuietStart(dir);
    }
}

// An import from a source without the table T_グループ, on a disk that
// fails: each box says what went wrong (the disk, until the import gets as
// far as the missing table), and the database is as it was.
TEST_F(SyscallFaultTest, AnImportOfASourceWithoutATableOnAFailingDisk)
{
    const auto folder = [&] {
        const QString dir = path(QStringLiteral("import"));
        QDir(dir).removeRecursively();
        QDir().mkpath(QDir(dir).filePath(QStringLiteral("src")));
        EXPECT_TRUE(QFile::copy(WardSample(), QDir(dir).filePath(QStringLiteral("shift_db.mde"))));
        QFile::setPermissions(QDir(dir).filePath(QStringLiteral("shift_db.mde")), QFile::ReadOwner | QFile::WriteOwner);
        EXPECT_TRUE(QFile::copy(AccessFile(QStringLiteral("集計_グループ無し")), QDir(dir).filePath(QStringLiteral("src/集計.mdb"))));
        return dir;
    };
    // The database as the operation's preparations leave it.
    const QString prepared = folder();
    ASSERT_EQ(RunKillChild(KillChildEnvironment(QStringLiteral("import"), prepared, QStringLiteral("shift_db.mde"), -1)).exitCode, 0);
    const DbState before = stateOf(QDir(prepared).filePath(QStringLiteral("shift_db.mde")), {DefaultDbPassword()});
    ASSERT_EQ(before.check, QStringLiteral("ok"));
    // The disk fails under the import's own files, its working copy and
    // the copy's journal (the operation's preparations, a start and a
    // refresh of the workplace, write the database itself): from the
    // first of the listed calls on, or only at the last of them.
    const struct {
        const char* name;
        QString calls;    // the failing calls ("": a sound disk)
        const char* error;
        QString under;    // under the files whose path holds this
        bool last;
        const char* box;  // the box that says why
        const char* says;
    } cases[] = {
        {"a sound disk: the table is missing", QString(), "", QString(), false, "データ不足 rc=1", "T_グループ"},
        {"every sync of the working copy fails", QStringLiteral("fsync,fdatasync"), "EIO", QStringLiteral(".import.part"), false,
         "インポート不可", "ディスクの読み書きに失敗しました"},
        {"the disk is full from the working copy's first write", kWrites, "ENOSPC", QStringLiteral(".import.part"), false, "インポート不可",
         "ディスクがいっぱいです"},
        // Steps 1 and 2 have written the working copy; the last write of
        // its journal is step 2's.
        {"the last write of the working copy's journal fails", kWrites, "EIO", QStringLiteral(".import.part-journal"), true,
         "インポートエラー rc=1", "ディスクの読み書きに失敗しました"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString op = QStringLiteral("import"), database = QStringLiteral("shift_db.mde");
        QString spec;
        if (!c.calls.isEmpty()) {
            long calls = 0;
            if (c.last) {
                ASSERT_EQ(withDisk(op, folder(), database, c.calls + QStringLiteral(":EIO:0"), c.under, &calls).exitCode, 0);
            }
            spec = c.calls + u':' + QString::fromLatin1(c.error) + u':' + (c.last ? QString::number(calls) : QStringLiteral("1+"));
        }
        const QString dir = folder();
        const ChildRun run = withDisk(op, dir, database, spec, c.under);
        ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
        bool told = false;
        for (const ShownBox& b : run.boxes) {
            if (b.title == QString::fromUtf8(c.box)) told = b.text.contains(QString::fromUtf8(c.says));
            // Only a missing table is told as data missing.
            if (!spec.isEmpty()) {
                EXPECT_FALSE(b.title.startsWith(QStringLiteral("データ不足"))) << b.text.toStdString();
            }
        }
        EXPECT_TRUE(told) << run.output.toStdString();
        const DbState now = stateOf(QDir(dir).filePath(QStringLiteral("shift_db.mde")), {DefaultDbPassword()});
        EXPECT_TRUE(now == before) << difference(before, now) << describe(now);
        EXPECT_EQ(QDir(dir).entryList({QStringLiteral("shift_db.mde*")}, QDir::Files),
                  (QStringList{QStringLiteral("shift_db.mde")}));
    }
}

}  // namespace
}  // namespace ros::test
