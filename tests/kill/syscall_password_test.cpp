// A failing disk below the program (support/syscall_fault.cpp preloaded
// into the helper program kill_child): a password change whose syncs and
// renames fail one at a time, with an input/output error and with a full
// disk; a change on a disk that fills; an import from a source without a
// table on a disk that fails. Each box names what went wrong, and the
// files agree with it: DbPass and every database open with the one
// password the box names, no row is lost, and the program's real start on
// the folder then opens without a question.
#include "kill/db_state.h"
#include "kill/failing_disk.h"
#include "store/password_file.h"
#include "support/build_paths.h"
#include "support/busy_machine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>

namespace ros::test {
namespace {

const QString kNewKey = QStringLiteral("kill-new-key");  // the password kill_child's change gives
const QString kBase = QStringLiteral("Shift/App_Data/shift_db.mde");
const QString kSample = QStringLiteral("rezevu/クリニック_10名.mdb");
const QString kDbPass = QStringLiteral("Shift/DbPass");
// The password change's syncs and renames, and the writes of a disk.
const QString kSyncsAndRenames = QStringLiteral("fsync,fdatasync,rename,renameat,renameat2");
const QString kWrites = QStringLiteral("write,pwrite,pwrite64");

// Whether a box's text names the failing disk: an input/output error as
// the file layer and the database engine say it, a full disk as they say
// it (a sync that meets a full disk is a failed sync to the engine).
bool namesTheDisk(const QString& text, const char* error)
{
    if (text.contains(QStringLiteral("他の接続"))) return false;
    if (text.contains(QStringLiteral("ディスクの読み書きに失敗しました"))) return true;
    if (std::strcmp(error, "EIO") == 0) return text.contains(QStringLiteral("I/O エラー"));
    return text.contains(QStringLiteral("ディスクがいっぱいです")) || text.contains(QStringLiteral("空き容量が不足")) ||
           text.contains(QString::fromLocal8Bit(std::strerror(ENOSPC)));
}

// The change's box ("title|text"): the last box of the run.
QString changeBox(const FaultRun& r) { return r.boxes.isEmpty() ? QString() : r.boxes.back(); }

// The password a change's box names: the new one after "変更完了！", the
// old one after "パスワードは変更されていません。"; empty for any other box.
QString namedPassword(const QString& box)
{
    if (box.section(u'|', 1).startsWith(QStringLiteral("変更完了！"))) return kNewKey;
    if (box.startsWith(QStringLiteral("変更未完了|")) && box.endsWith(QStringLiteral("パスワードは変更されていません。")))
        return DefaultDbPassword();
    return QString();
}

class SyscallPasswordTest : public FailingDiskTest {
protected:
    // A program folder: the ward as the base database, the clinic as a
    // sample, DbPass with the factory password.
    QString programFolder(const QString& name)
    {
        const QString dir = wardProgramFolder(name);
        const QDir d(dir);
        d.mkpath(QStringLiteral("rezevu"));
        EXPECT_TRUE(QFile::copy(BuildAppDir(u"/rezevu/クリニック_10名.mdb"), d.filePath(kSample)));
        QFile::setPermissions(d.filePath(kSample), QFile::ReadOwner | QFile::WriteOwner);
        SaveDbPasswordTo(d.filePath(kDbPass), DefaultDbPassword());
        return dir;
    }
    // The change through its window, on dir, with the failing disk of faults
    // under the folder.
    FaultRun change(const QString& dir, const QString& faults, long at = 0)
    {
        return onFailingDisk(KillChildEnvironment(QStringLiteral("password_form"), dir, kBase, at, QStringLiteral("Shift")), faults, dir);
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
    static void expectRows(const QString& dir, const std::vector<DbState>& rows)
    {
        const std::vector<DbState> now = rowsOf(dir);
        for (size_t i = 0; i < now.size(); ++i) EXPECT_TRUE(now[i] == rows[i]) << difference(rows[i], now[i]) << describe(now[i]);
    }
    // The real start opens without a question; then DbPass opens the base
    // database and the sample, and nothing of the change is left beside it.
    void startQuietly(const QString& dir)
    {
        realStart(dir);
        const QDir d(dir);
        const QString stored = ReadDbPassword(d.filePath(kDbPass));
        for (const QString& f : {kBase, kSample}) EXPECT_EQ(stateOf(d.filePath(f), {stored}).check, QStringLiteral("ok")) << f.toStdString();
        EXPECT_EQ(QDir(d.filePath(QStringLiteral("Shift"))).entryList({QStringLiteral("DbPass*")}, QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("DbPass")});
    }
};

// Each sync and rename of the change fails in turn (that call only), with
// an input/output error and with a full disk (with a full disk a few of
// them by default): the box says the password is changed or not, and
// DbPass and both databases open with the one it says.
TEST_F(SyscallPasswordTest, EachSyncAndRenameOfAPasswordChangeFailsInTurn)
{
    const QString sound = programFolder(QStringLiteral("sound"));
    const std::vector<DbState> rows = rowsOf(sound);
    const FaultRun prep = change(sound, kSyncsAndRenames + QStringLiteral(":EIO:0"), -1);
    ASSERT_EQ(prep.run.exitCode, 0) << prep.run.output.toStdString();
    ASSERT_EQ(prep.calls, 0) << "the preparations sync or rename in the folder";
    const FaultRun whole = change(sound, kSyncsAndRenames + QStringLiteral(":EIO:0"));
    ASSERT_EQ(whole.run.exitCode, 0) << whole.run.output.toStdString();
    ASSERT_EQ(namedPassword(changeBox(whole)), kNewKey) << changeBox(whole).toStdString();
    // The new password's file, the two databases' journals and files,
    // DbPass, and their folders.
    ASSERT_GE(whole.calls, 8);
    for (const char* error : {"EIO", "ENOSPC"}) {
        // Each call with an input/output error; with a full disk each at
        // full density, by default the first, the last and two between
        // (support/busy_machine.h).
        const std::vector<long> each = SweepRange(1, whole.calls, static_cast<size_t>(whole.calls));
        const std::vector<long> calls = std::strcmp(error, "EIO") == 0 ? each : SweepSample(each, 4);
        for (const long k : calls) {
            SCOPED_TRACE(std::string(error) + " at call " + std::to_string(k) + " of " + std::to_string(whole.calls));
            const QString dir = programFolder(QStringLiteral("failed"));
            const FaultRun r = change(dir, kSyncsAndRenames + u':' + QString::fromLatin1(error) + u':' + QString::number(k));
            ASSERT_EQ(r.run.exitCode, 0) << r.run.output.toStdString();
            EXPECT_EQ(r.failed, 1);
            const QString box = changeBox(r);
            const QString named = namedPassword(box);
            ASSERT_FALSE(named.isEmpty()) << box.toStdString();
            if (named != kNewKey) {
                EXPECT_TRUE(namesTheDisk(box, error)) << box.toStdString();
            }
            const QDir d(dir);
            EXPECT_EQ(ReadDbPassword(d.filePath(kDbPass)), named);
            for (const QString& f : {kBase, kSample}) EXPECT_EQ(stateOf(d.filePath(f), {named}).check, QStringLiteral("ok")) << f.toStdString();
            expectRows(dir, rows);
            startQuietly(dir);
            EXPECT_EQ(ReadDbPassword(d.filePath(kDbPass)), named);
        }
    }
}

// A disk that is full from some write of the change on: the first (the
// new password's own file), the first of the base database's rekey, one
// of the sample's, and DbPass's. The box says the disk is full and which
// files it leaves on the new password; those open with it, every row is
// there, and the real start opens without a question.
TEST_F(SyscallPasswordTest, APasswordChangeOnADiskThatFills)
{
    const QString sound = programFolder(QStringLiteral("sound"));
    const std::vector<DbState> rows = rowsOf(sound);
    const FaultRun whole = change(sound, kWrites + QStringLiteral(":ENOSPC:0"));
    ASSERT_EQ(whole.run.exitCode, 0) << whole.run.output.toStdString();
    ASSERT_GT(whole.calls, 10);
    for (const long k : {1L, 2L, whole.calls - 2, whole.calls}) {
        SCOPED_TRACE("full from write " + std::to_string(k) + " of " + std::to_string(whole.calls));
        const QString dir = programFolder(QStringLiteral("full"));
        const FaultRun r = change(dir, kWrites + QStringLiteral(":ENOSPC:%1+").arg(k));
        ASSERT_EQ(r.run.exitCode, 0) << r.run.output.toStdString();
        const QString box = changeBox(r);
        EXPECT_TRUE(box.startsWith(QStringLiteral("変更未完了|"))) << box.toStdString();
        EXPECT_TRUE(namesTheDisk(box, "ENOSPC")) << box.toStdString();
        const QStringList left =
            box.section(QStringLiteral("新しいパスワードのまま残ったファイル: "), 1).section(QStringLiteral(" / "), 0, 0).split(QStringLiteral("、"));
        for (const QString& f : {kBase, kSample})
            if (left.contains(QFileInfo(f).fileName())) {
                EXPECT_EQ(stateOf(QDir(dir).filePath(f), {kNewKey}).check, QStringLiteral("ok")) << f.toStdString();
            }
        expectRows(dir, rows);
        startQuietly(dir);
    }
}

// An import from a source without the table T_グループ on a disk that
// fails under the import's own files, its working copy and the copy's
// journal (the operation's preparations, a start and a refresh of the
// workplace, write the database itself): from the first of the listed
// calls on, or only at the last of them; and on a disk that cannot read
// the source under the Access reader's helper. Each box says what went
// wrong in Japanese, the disk until the import gets as far as the missing
// table, no reset's box shows, the database is as it was, and the real
// start then opens without a question.
TEST_F(SyscallPasswordTest, AnImportOfASourceWithoutATableOnAFailingDisk)
{
    // The ward as the program folder's default database.
    const QString op = QStringLiteral("import"), database = kBase;
    const auto folder = [&] {
        const QString dir = wardProgramFolder(QStringLiteral("import"));
        QDir().mkpath(QDir(dir).filePath(QStringLiteral("src")));
        EXPECT_TRUE(QFile::copy(QDir(BuildBinaryDir()).filePath(QStringLiteral("tests/data/access/集計_グループ無し.mdb")),
                                QDir(dir).filePath(QStringLiteral("src/集計.mdb"))));
        return dir;
    };
    // (program: the faults are the Access reader helper's of that name.)
    const auto run = [&](const QString& dir, const QString& faults, const QString& under, long at = 0, const char* program = nullptr) {
        QProcessEnvironment env = KillChildEnvironment(program ? QStringLiteral("import_unreadable") : op, dir, database, at);
        if (program) env.insert(QStringLiteral("ROS_SYSFAULT_PROGRAM"), QString::fromLatin1(program));
        return onFailingDisk(env, faults, under);
    };
    // The database as the preparations leave it.
    const QString prepared = folder();
    ASSERT_EQ(run(prepared, QStringLiteral("fsync:EIO:0"), prepared, -1).run.exitCode, 0);
    const DbState before = stateOf(QDir(prepared).filePath(database), {DefaultDbPassword()});
    ASSERT_EQ(before.check, QStringLiteral("ok"));
    const QString kReads = QStringLiteral("read,pread,pread64");
    const struct {
        const char* name;
        QString calls;  // the failing calls ("": none fails)
        const char* error;
        QString under;  // on the paths holding this
        bool last;      // only the last of them fails, not the first and every later one
        const char* box;
        const char* says;
        long at = 1;                     // the first failing call (when not the last; 0: the
                                         // first after the working copy is made)
        const char* program = nullptr;   // the faults are this helper's
        bool once = false;               // only the at-th call fails
    } cases[] = {
        {"a sound disk: the table is missing", QString(), "EIO", QStringLiteral(".import.part"), false, "データ不足 rc=1", "T_グループ"},
        {"every sync of the working copy fails", QStringLiteral("fsync,fdatasync"), "EIO", QStringLiteral(".import.part"), false,
         "インポート不可", "ディスクの読み書きに失敗しました"},
        {"the disk is full from the working copy's first write", kWrites, "ENOSPC", QStringLiteral(".import.part"), false, "インポート不可",
         "ディスクがいっぱいです"},
        // Steps 1 and 2 have written the working copy: the last write of
        // its journal is step 2's.
        {"the last write of the working copy's journal fails", kWrites, "EIO", QStringLiteral(".import.part-journal"), true,
         "インポートエラー rc=1", "ディスクの読み書きに失敗しました"},
        // The copy made, the disk fills with the journal of step 1, the
        // reset of the working copy: the import says so, no reset's box.
        {"the disk fills in the first step", kWrites, "ENOSPC", QStringLiteral(".import.part-journal"), false, "インポートエラー rc=-1",
         "手順 1: 3013 ディスクがいっぱいです", 0},
        // The source on a disk that cannot read it, under the Access
        // reader's helper: from its first read on, and from a later one
        // (the reader passes over a page it cannot read: without a word,
        // the source would seem to hold no table).
        {"the source cannot be read", QStringLiteral("fread"), "EIO", QStringLiteral("src/集計.mdb"), false, "インポート不可",
         "Access ファイルを読み取れません（ディスクからの読み取りに失敗しました）", 1, "rostario_mdbread"},
        {"the source's third read fails", QStringLiteral("fread"), "EIO", QStringLiteral("src/集計.mdb"), false, "インポート不可",
         "Access ファイルを読み取れません（ディスクからの読み取りに失敗しました）", 3, "rostario_mdbread"},
        // One failed read, the first: the file reads again after it, but
        // what failed is the disk, never the file's kind.
        {"the source's first read fails, once", QStringLiteral("fread"), "EIO", QStringLiteral("src/集計.mdb"), false, "インポート不可",
         "Access ファイルを読み取れません（ディスクからの読み取りに失敗しました）", 1, "rostario_mdbread", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto faults = [&](long at) {
            if (c.calls.isEmpty()) return QStringLiteral("fsync:EIO:0");
            return c.calls + u':' + QString::fromLatin1(c.error) + u':' + QString::number(at) +
                   (c.last || c.once ? QString() : QStringLiteral("+"));
        };
        long at = c.at == 0 ? 1 : c.at;
        if (c.last) {
            at = run(folder(), c.calls + QStringLiteral(":EIO:0"), c.under).calls;
            ASSERT_GT(at, 0);
        }
        QString dir = folder();
        FaultRun r = run(dir, faults(at), c.under, 0, c.program);
        // The first of the calls that the making of the working copy
        // leaves: the copy made whole, the failure is the step's.
        while (c.at == 0 && at < 10 && !r.box(QStringLiteral("インポート不可")).isEmpty()) r = run(dir = folder(), faults(++at), c.under);
        ASSERT_EQ(r.run.exitCode, 0) << r.run.output.toStdString();
        const QString box = r.box(QString::fromUtf8(c.box));
        EXPECT_TRUE(box.contains(QString::fromUtf8(c.says))) << r.boxes.join(u'\n').toStdString();
        if (!c.calls.isEmpty()) {
            EXPECT_GE(r.failed, 1);
            // Only a missing table is told as data missing, and an import
            // shows no box of a reset it was not asked for.
            EXPECT_TRUE(r.box(QStringLiteral("データ不足 rc=1")).isEmpty()) << r.boxes.join(u'\n').toStdString();
            EXPECT_TRUE(r.box(QStringLiteral("初期化失敗")).isEmpty()) << r.boxes.join(u'\n').toStdString();
            // The box names the file it failed on; its text is in
            // Japanese but for the paths, the product's name and the
            // engine's own words after a cause, in brackets.
            EXPECT_TRUE(box.contains(QDir::toNativeSeparators(dir))) << box.toStdString();
            QString words = box.section(u'|', 1);
            words.remove(QRegularExpression(QStringLiteral("/[^ ]*"))).remove(QStringLiteral("集計.mdb")).remove(QStringLiteral("Access"));
            words.remove(QRegularExpression(QStringLiteral("（[ -~]*）")));
            EXPECT_FALSE(words.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}")))) << box.toStdString();
        }
        const DbState now = stateOf(QDir(dir).filePath(database), {DefaultDbPassword()});
        EXPECT_TRUE(now == before) << difference(before, now) << describe(now);
        const QFileInfo db(QDir(dir).filePath(database));
        EXPECT_EQ(db.dir().entryList({db.fileName() + u'*'}, QDir::Files), QStringList{db.fileName()});
        realStart(dir);
        EXPECT_EQ(stateOf(db.filePath(), {DefaultDbPassword()}).check, QStringLiteral("ok"));
    }
}

}  // namespace
}  // namespace ros::test
