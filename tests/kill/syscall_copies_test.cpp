// The copies the program relies on, on a disk that fails below the
// program: the helper (kill_child) runs 新規作成, the manual backup or the
// restore on a program folder with the failing disk preloaded
// (support/syscall_fault.cpp), each sync or rename of the operation failing
// in turn. Each time nothing is reset or replaced after a copy that may
// not last, the box names the error and the file, no earlier copy is lost,
// the database is whole, and the program's real start on the folder then
// opens without a word.
#include "kill/db_state.h"
#include "kill/failing_disk.h"
#include "store/password_file.h"
#include "support/build_paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <functional>
#include <map>

namespace ros::test {
namespace {

const QString kDb = QStringLiteral("Shift/App_Data/shift_db.mde");
const QString kBackUp = QStringLiteral("Shift/BackUp");
// The copies of earlier minutes in the folder before the operation.
const QString kWardCopy = QStringLiteral("shift_db_20260301_0900.mde");
const QString kClinicCopy = QStringLiteral("shift_db_20240101_0000.mde");

// The members, as "ID 氏名" lines: the same people whatever the refresh
// added to the table's columns.
QStringList membersOf(const QString& file)
{
    db::Connection cn;
    if (!cn.open(file, DefaultDbPassword()).ok()) return {QStringLiteral("(does not open)")};
    QStringList out;
    db::Recordset rs;
    rs.open(cn, QStringLiteral("SELECT \"ID\", \"氏名\" FROM \"T_名簿\" ORDER BY \"ID\""));
    for (; !rs.eof(); rs.moveNext()) out << rs.value(0).toText() + u' ' + rs.value(1).toText();
    return out;
}

// Every regular file of a folder with a digest of its bytes.
std::map<QString, QByteArray> filesOf(const QString& folder)
{
    std::map<QString, QByteArray> out;
    for (const QFileInfo& fi : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        QFile f(fi.filePath());
        if (f.open(QIODevice::ReadOnly)) out[fi.fileName()] = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex();
    }
    return out;
}

class SyscallCopiesTest : public FailingDiskTest {
protected:
    // A program folder: the ward as the default database, and in BackUp a
    // copy of the ward and one of the clinic from earlier minutes.
    QString prepare(const QString& name)
    {
        const QString dir = wardProgramFolder(name);
        const QDir d(dir);
        QDir().mkpath(d.filePath(kBackUp));
        QDir().mkpath(d.filePath(QStringLiteral("src")));
        EXPECT_TRUE(QFile::copy(BuildAppDir(u"/rezevu/病棟_30名.mdb"), d.filePath(kBackUp + u'/' + kWardCopy)));
        EXPECT_TRUE(QFile::copy(BuildAppDir(u"/rezevu/クリニック_10名.mdb"), d.filePath(kBackUp + u'/' + kClinicCopy)));
        return dir;
    }

    // The operation in the helper with the failing disk: calls (a list of
    // C library calls) on paths under `under` fail with error at the at-th
    // (0: counted only); atKill -1 stops after the preparations.
    // (onwards: that call and every later one of them fail.)
    FaultRun child(const QString& op, const QString& dir, const QString& under, const QString& calls, const char* error, long at,
                   long atKill = 0, bool onwards = false)
    {
        return onFailingDisk(KillChildEnvironment(op, dir, kDb, atKill, QStringLiteral("Shift")),
                             calls + u':' + QString::fromLatin1(error) + u':' + QString::number(at) + (onwards ? QStringLiteral("+") : QString()),
                             under);
    }

    // The operation's listed calls, each failing once in turn with each
    // error: first counted in a run of the preparations and one of the
    // whole operation, then a fresh folder for every failing call, checked
    // by check (with the run and the folder), then started for real and
    // checked by started (with the folder) when given. Onwards, each call
    // fails with every later one, as on a disk that has gone bad. A folder
    // that startable (when given) refuses has no database to start on: it
    // is not started, its copies are checked all the same.
    using Check = std::function<void(const FaultRun&, const QString&)>;
    void failEach(const QString& op, const QString& underRel, const QString& calls, const std::vector<const char*>& errors,
                  const Check& check, const std::function<void(const QString&)>& started = {}, bool onwards = false,
                  const std::function<bool(const QString&)>& startable = {})
    {
        const auto under = [&](const QString& dir) { return underRel.isEmpty() ? dir : QDir(dir).filePath(underRel); };
        const QString countDir = prepare(QStringLiteral("count"));
        const QString countUnder = under(countDir);
        const FaultRun prep = child(op, countDir, countUnder, calls, "EIO", 0, -1);
        ASSERT_EQ(prep.run.exitCode, 0) << prep.run.output.toStdString();
        const QString wholeDir = prepare(QStringLiteral("count"));
        const FaultRun whole = child(op, wholeDir, countUnder, calls, "EIO", 0);
        ASSERT_EQ(whole.run.exitCode, 0) << whole.run.output.toStdString();
        ASSERT_TRUE(whole.done) << whole.run.output.toStdString();
        ASSERT_GT(whole.calls, prep.calls) << "the operation made none of " << calls.toStdString();
        std::printf("%s: %s %ld to fail\n", op.toUtf8().constData(), calls.toUtf8().constData(), whole.calls - prep.calls);
        for (const char* error : errors)
            for (long k = prep.calls + 1; k <= whole.calls; ++k) {
                SCOPED_TRACE(op.toStdString() + ": " + error + " at " + calls.toStdString() + " " + std::to_string(k - prep.calls) +
                             (onwards ? " onwards" : "") + " of " + std::to_string(whole.calls - prep.calls));
                const QString dir = prepare(QStringLiteral("failed"));
                const FaultRun r = child(op, dir, under(dir), calls, error, k, 0, onwards);
                ASSERT_FALSE(r.run.killed) << r.run.output.toStdString();
                if (onwards) {
                    EXPECT_GE(r.failed, 1) << r.run.output.toStdString();
                } else {
                    EXPECT_EQ(r.failed, 1) << r.run.output.toStdString();
                }
                check(r, dir);
                if (HasFatalFailure()) return;
                const bool starts = !startable || startable(dir);
                if (starts) realStart(dir);
                if (starts && started) started(dir);
                // Every copy of an earlier minute is still there, whole.
                const auto after = filesOf(QDir(dir).filePath(kBackUp));
                const auto before = filesOf(QDir(countDir).filePath(kBackUp));
                for (const QString& copy : {kWardCopy, kClinicCopy}) {
                    ASSERT_TRUE(after.count(copy)) << copy.toStdString();
                    EXPECT_EQ(after.at(copy), before.at(copy)) << copy.toStdString();
                }
                for (const auto& [name, digest] : after)
                    EXPECT_FALSE(name.contains(QStringLiteral(".part"))) << name.toStdString();
                if (starts) {
                    EXPECT_EQ(stateOf(QDir(dir).filePath(kDb), {DefaultDbPassword()}).check, QStringLiteral("ok"));
                }
            }
    }

    // The error box names the error as the failing call met it and a file
    // or folder of the workplace.
    static void expectNamed(const QString& box, const char* error, const QString& dir)
    {
        const char* said = std::string(error) == "EIO" ? "57 デバイス I/O エラーです。" : "61 ディスクの空き容量が不足しています。";
        EXPECT_TRUE(box.contains(QString::fromUtf8(said))) << box.toStdString();
        EXPECT_TRUE(box.contains(dir)) << box.toStdString();
    }
};

// 新規作成: each sync of its safety copy (the copy's and its folder's)
// fails with an input/output error. No copy is left, nothing is reset (the
// members and the rosters as they were), and the box names the error and
// the copy or its folder.
TEST_F(SyscallCopiesTest, NewDatabaseResetsNothingWhenItsSafetyCopyCannotBeSynced)
{
    const QString beforeDir = prepare(QStringLiteral("before"));
    const FaultRun prep = child(QStringLiteral("new_database"), beforeDir, beforeDir, QStringLiteral("fsync"), "EIO", 0, -1);
    ASSERT_EQ(prep.run.exitCode, 0) << prep.run.output.toStdString();
    const DbState before = stateOf(QDir(beforeDir).filePath(kDb), {DefaultDbPassword()});
    ASSERT_EQ(before.check, QStringLiteral("ok"));
    const QStringList members = membersOf(QDir(beforeDir).filePath(kDb));
    ASSERT_FALSE(members.isEmpty());
    failEach(QStringLiteral("new_database"), kBackUp, QStringLiteral("fdatasync,fsync"), {"EIO"}, [&](const FaultRun& r, const QString& dir) {
        EXPECT_FALSE(r.done) << r.boxes.join(u'\n').toStdString();
        const QString box = r.box(QStringLiteral("バックアップエラー"));
        expectNamed(box, "EIO", dir);
        EXPECT_TRUE(box.contains(QStringLiteral("初期化は行いませんでした。"))) << box.toStdString();
        const DbState now = stateOf(QDir(dir).filePath(kDb), {DefaultDbPassword()});
        EXPECT_EQ(now, before) << difference(before, now);
        EXPECT_EQ(filesOf(QDir(dir).filePath(kBackUp)).size(), 2u) << "no safety copy that may not last";
    }, [&](const QString& dir) {
        // After the start too: the same people and the same rosters.
        EXPECT_EQ(membersOf(QDir(dir).filePath(kDb)), members);
        const DbState started = stateOf(QDir(dir).filePath(kDb), {DefaultDbPassword()});
        EXPECT_EQ(started.content.at(QStringLiteral("T_勤務表")), before.content.at(QStringLiteral("T_勤務表")));
    });
}

// The manual backup: each sync and each rename fails with an input/output
// error and with a full disk. The backup says so with the file, lists no
// new copy, and the database and every earlier copy are as they were.
TEST_F(SyscallCopiesTest, AManualBackupThatFailsLosesNoEarlierCopy)
{
    const QString beforeDir = prepare(QStringLiteral("before"));
    const DbState before = stateOf(QDir(beforeDir).filePath(kDb), {DefaultDbPassword()});
    const auto check = [&](const char* error) {
        return [&, error](const FaultRun& r, const QString& dir) {
            EXPECT_FALSE(r.done) << r.boxes.join(u'\n').toStdString();
            expectNamed(r.box(QStringLiteral("バックアップエラー")), error, dir);
            EXPECT_EQ(filesOf(QDir(dir).filePath(kBackUp)), filesOf(QDir(beforeDir).filePath(kBackUp)));
            const DbState now = stateOf(QDir(dir).filePath(kDb), {DefaultDbPassword()});
            EXPECT_EQ(now, before) << difference(before, now);
        };
    };
    for (const char* error : {"EIO", "ENOSPC"}) {
        failEach(QStringLiteral("backup"), QString(), QStringLiteral("fdatasync,fsync"), {error}, check(error));
        failEach(QStringLiteral("backup"), QString(), QStringLiteral("rename,renameat,renameat2"), {error}, check(error));
    }
}

// The restore of the clinic's copy over the ward: each sync and each
// rename (of the copy, of the swap and of the refresh after it) fails with
// an input/output error and with a full disk. Either the restore did not
// happen and the box names the error and the file, with the ward under the
// database's name; or it happened and says so, a refresh that failed after
// it included. Every earlier copy stays.
TEST_F(SyscallCopiesTest, ARestoreThatFailsLeavesOneWholeDatabaseAndEveryCopy)
{
    const QString beforeDir = prepare(QStringLiteral("before"));
    const QStringList ward = membersOf(QDir(beforeDir).filePath(kDb));
    const QStringList clinic = membersOf(QDir(beforeDir).filePath(kBackUp + u'/' + kClinicCopy));
    ASSERT_NE(ward, clinic);
    int refreshFailed = 0;
    const auto check = [&](const char* error) {
        return [&, error](const FaultRun& r, const QString& dir) {
            const QString box = r.box(QStringLiteral("バックアップエラー"));
            const QStringList now = membersOf(QDir(dir).filePath(kDb));
            if (r.done) {
                EXPECT_EQ(now, clinic);
                // A refresh that failed after the restore says, in its
                // title too, that the restore happened.
                EXPECT_TRUE(box.isEmpty()) << box.toStdString();
                const QString refresh = r.box(QStringLiteral("復元完了（画面の更新に失敗）"));
                if (!refresh.isEmpty()) {
                    ++refreshFailed;
                    EXPECT_TRUE(refresh.contains(QStringLiteral("として復元しました。"))) << refresh.toStdString();
                    EXPECT_TRUE(refresh.contains(QStringLiteral("画面の更新に失敗しました"))) << refresh.toStdString();
                }
            } else {
                EXPECT_EQ(now, ward);
                expectNamed(box, error, dir);
            }
        };
    };
    for (const char* error : {"EIO", "ENOSPC"}) {
        failEach(QStringLiteral("restore"), QString(), QStringLiteral("fdatasync,fsync"), {error}, check(error));
        failEach(QStringLiteral("restore"), QString(), QStringLiteral("rename,renameat,renameat2"), {error}, check(error));
    }
    EXPECT_GT(refreshFailed, 0) << "no failing call reached the refresh after the restore";
}

// The restore on a disk whose syncs (and then renames too) fail from one
// call on, each call in turn: once the copy has taken the database's name
// and its folder's sync failed, the old database goes back under its name
// and the box says that it is there, never under the second name it no
// longer has; where it cannot go back, the box says that the copy holds
// the database's name and which file in BackUp holds the old database.
// What a box names is there, and the real start opens without a question.
TEST_F(SyscallCopiesTest, ARestoreOnADiskThatKeepsFailingSaysWhereTheDatabaseIs)
{
    const QString beforeDir = prepare(QStringLiteral("before"));
    const QStringList ward = membersOf(QDir(beforeDir).filePath(kDb));
    const QStringList clinic = membersOf(QDir(beforeDir).filePath(kBackUp + u'/' + kClinicCopy));
    int back = 0, left = 0;
    const auto check = [&](const FaultRun& r, const QString& dir) {
        const QString box = r.box(QStringLiteral("バックアップエラー"));
        const QString base = QDir(dir).filePath(kDb);
        const QStringList asides = QDir(QDir(dir).filePath(kBackUp)).entryList({QStringLiteral("*_x*.mde")}, QDir::Files);
        if (r.done) {
            EXPECT_EQ(membersOf(base), clinic);
        } else if (box.contains(QStringLiteral("元のデータベースは既定のデータベースの位置に戻してあります。"))) {
            ++back;
            EXPECT_TRUE(box.contains(QDir::toNativeSeparators(base))) << box.toStdString();
            EXPECT_EQ(membersOf(base), ward);
            EXPECT_TRUE(asides.isEmpty()) << asides.join(u' ').toStdString();
        } else if (box.contains(QStringLiteral("] として [ BackUp ] フォルダに残っています。"))) {
            ++left;
            EXPECT_EQ(membersOf(base), clinic);
            ASSERT_EQ(asides.size(), 1) << box.toStdString();
            EXPECT_TRUE(box.contains(QStringLiteral("元のデータベースは [ ") + asides.front() + QStringLiteral(" ]"))) << box.toStdString();
            EXPECT_EQ(membersOf(QDir(dir).filePath(kBackUp + u'/' + asides.front())), ward);
        } else {
            // Not put in place: nothing but the box's error changed.
            EXPECT_EQ(membersOf(base), ward);
            expectNamed(box, "EIO", dir);
            EXPECT_TRUE(asides.isEmpty()) << asides.join(u' ').toStdString();
        }
    };
    failEach(QStringLiteral("restore"), QString(), QStringLiteral("fdatasync,fsync"), {"EIO"}, check, {}, true);
    EXPECT_GT(back, 0) << "no run put the database back after the swap";
    failEach(QStringLiteral("restore"), QString(), QStringLiteral("fdatasync,fsync,rename,renameat,renameat2"), {"EIO"}, check, {}, true);
    EXPECT_GT(left, 0) << "no run left the copy under the database's name";
}

// The restore into the default database's place where no database is,
// its syncs failing once each in turn, then from one call on: once the
// copy has taken the database's name and its folder's sync failed, there
// is nothing to go back to. The copy stays, the restore is done (the
// refresh too where the disk lets it) and its box says that the copy is in
// the database's place, that a power cut may undo it and why, that the
// copy is still in BackUp, and asks for a restart; the real start then
// opens the copy without a question. A restore that did not put the copy
// in place names the error and the file, and leaves the place empty.
TEST_F(SyscallCopiesTest, ARestoreWhereNoDatabaseIsSaysTheCopyIsInItsPlace)
{
    const QString beforeDir = prepare(QStringLiteral("before"));
    const QStringList clinic = membersOf(QDir(beforeDir).filePath(kBackUp + u'/' + kClinicCopy));
    int inPlace = 0, refreshFailed = 0;
    const auto check = [&](const FaultRun& r, const QString& dir) {
        const QString base = QDir(dir).filePath(kDb);
        const QString error = r.box(QStringLiteral("バックアップエラー"));
        // Nothing of the restore beside the database or in BackUp.
        EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral(".restore.part")));
        EXPECT_TRUE(QDir(QDir(dir).filePath(kBackUp)).entryList({QStringLiteral("*_x*.mde")}, QDir::Files).isEmpty());
        if (!r.done) {
            expectNamed(error, "EIO", dir);
            EXPECT_FALSE(QFileInfo::exists(base));
            return;
        }
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(membersOf(base), clinic);
        const QString refresh = r.box(QStringLiteral("復元完了（画面の更新に失敗）"));
        const QString said = refresh.isEmpty() ? r.box(QStringLiteral("復元完了（停電などで失われるおそれ）")) : refresh;
        if (!said.contains(QStringLiteral("停電などで失われるおそれがあります"))) return;
        ++(refresh.isEmpty() ? inPlace : refreshFailed);
        EXPECT_FALSE(said.contains(QStringLiteral("復元完了！"))) << said.toStdString();
        if (refresh.isEmpty()) {
            EXPECT_TRUE(said.contains(QStringLiteral("を「既定のデータベース」の位置に置きました。 / ") + QDir::toNativeSeparators(base)))
                << said.toStdString();
        } else {
            EXPECT_TRUE(said.contains(QStringLiteral("また、復元後の画面の更新に失敗しました。"))) << said.toStdString();
        }
        expectNamed(said, "EIO", dir);
        EXPECT_TRUE(said.contains(QStringLiteral("バックアップ [ ") + kClinicCopy + QStringLiteral(" ] は [ BackUp ] フォルダにそのまま残っています。")))
            << said.toStdString();
        EXPECT_TRUE(said.endsWith(QStringLiteral("プログラムを終了して、起動し直して下さい。"))) << said.toStdString();
        for (const QString& b : r.boxes) EXPECT_FALSE(b.contains(QStringLiteral("復元完了！"))) << b.toStdString();
    };
    const auto placed = [](const QString& dir) { return QFileInfo::exists(QDir(dir).filePath(kDb)); };
    failEach(QStringLiteral("restore_no_base"), QString(), QStringLiteral("fdatasync,fsync"), {"EIO"}, check, {}, false, placed);
    EXPECT_GT(inPlace, 0) << "no run left the copy in place with its refresh made";
    failEach(QStringLiteral("restore_no_base"), QString(), QStringLiteral("fdatasync,fsync"), {"EIO"}, check, {}, true, placed);
    EXPECT_GT(refreshFailed, 0) << "no run left the copy in place with its refresh failed";
}

// A manual backup whose copy does not read back (every read of it fails),
// once with its removal working and once with its removal failing too:
// the box says that the copy was deleted only when it was, with the cause
// in Japanese, names the file left otherwise, and the broken copy never
// has a copy's name (the backup window, the newest-copy search and the
// pruning count none); the real start then removes it without a question
// and logs it as an unfinished backup.
TEST_F(SyscallCopiesTest, ABackupThatDoesNotReadBackIsNeverACopy)
{
    const QString beforeDir = prepare(QStringLiteral("before"));
    const auto copiesBefore = filesOf(QDir(beforeDir).filePath(kBackUp));
    const QString made = QStringLiteral("shift_db_20260401_0900.mde");  // by the helper's clock
    const struct {
        const char* name;
        const char* calls;
        const char* says;
        bool left;
    } cases[] = {
        {"its reads fail", "read,pread,pread64", "整合性の検査に失敗したため削除しました", false},
        {"its reads and its removal fail", "read,pread,pread64,unlink,unlinkat", "読み戻せないコピーを削除できませんでした: 57 デバイス I/O エラーです。",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = prepare(QStringLiteral("failed"));
        const QString backUp = QDir(dir).filePath(kBackUp);
        const FaultRun r = child(QStringLiteral("backup"), dir, QDir(backUp).filePath(made), QString::fromLatin1(c.calls), "EIO", 1, 0, true);
        ASSERT_FALSE(r.run.killed) << r.run.output.toStdString();
        EXPECT_GE(r.failed, 1) << r.run.output.toStdString();
        EXPECT_FALSE(r.done) << r.boxes.join(u'\n').toStdString();
        const QString box = r.box(QStringLiteral("バックアップエラー"));
        EXPECT_TRUE(box.contains(QString::fromUtf8(c.says))) << r.boxes.join(u'\n').toStdString();
        // The cause is the disk's, never the file's kind, and is said in
        // Japanese but for the paths and the engine's own words after a
        // cause, in brackets.
        EXPECT_TRUE(box.contains(QStringLiteral("整合性の検査に失敗") + QString::fromUtf8(c.left ? "しました" : "したため削除しました") +
                                 QStringLiteral(": 3010 ディスクの読み書きに失敗しました")))
            << box.toStdString();
        QString words = box.section(u'|', 1);
        words.remove(QRegularExpression(QStringLiteral("/[^ ]*"))).remove(QRegularExpression(QStringLiteral("（[ -~]*）")));
        EXPECT_FALSE(words.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}")))) << box.toStdString();
        // No copy's name for it: the earlier copies only, and the broken
        // one under its temporary name when it could not be removed.
        EXPECT_EQ(QDir(backUp).entryList({QStringLiteral("*.mde")}, QDir::Files), (QStringList{kClinicCopy, kWardCopy}));
        const QString part = QDir(backUp).filePath(made + QStringLiteral(".part"));
        EXPECT_EQ(QFileInfo::exists(part), c.left);
        if (c.left) {
            EXPECT_TRUE(box.contains(QDir::toNativeSeparators(part))) << box.toStdString();
            EXPECT_TRUE(box.contains(QStringLiteral("次回の起動時に削除されます。"))) << box.toStdString();
        }
        realStart(dir);
        EXPECT_EQ(filesOf(backUp), copiesBefore);
        EXPECT_EQ(stateOf(QDir(dir).filePath(kDb), {DefaultDbPassword()}).check, QStringLiteral("ok"));
        if (c.left) {
            QFile bootLog(QDir(dir).filePath(QStringLiteral("log/log_boot.txt")));
            ASSERT_TRUE(bootLog.open(QIODevice::ReadOnly));
            const QString logged = QString::fromUtf8(bootLog.readAll());
            EXPECT_TRUE(logged.contains(QStringLiteral("完了しなかったバックアップの残りを削除しました: ") + QDir::toNativeSeparators(part)))
                << logged.toStdString();
            EXPECT_FALSE(logged.contains(QStringLiteral("中断された復元・インポート"))) << logged.toStdString();
        }
    }
}

// A second 新規作成 within one minute (the helper's clock stands still)
// on the failing disk, counted only: its safety copy takes the next
// numbered name, as the other backups do, and the box that tells the way
// back names that file, which holds the database as the first one left
// it. The real start then opens without a question.
TEST_F(SyscallCopiesTest, ASecondNewDatabaseWithinAMinuteTakesTheNextName)
{
    const QString dir = prepare(QStringLiteral("twice"));
    const QString backUp = QDir(dir).filePath(kBackUp);
    const QStringList ward = membersOf(QDir(dir).filePath(kDb));
    const FaultRun first = child(QStringLiteral("new_database"), dir, backUp, QStringLiteral("fdatasync,fsync"), "EIO", 0);
    ASSERT_TRUE(first.done) << first.boxes.join(u'\n').toStdString();
    EXPECT_TRUE(first.box(QStringLiteral("元に戻す方法")).contains(QStringLiteral("bk_shift_db_20260401_0900.mde")))
        << first.boxes.join(u'\n').toStdString();
    const DbState afterFirst = stateOf(QDir(dir).filePath(kDb), {DefaultDbPassword()});
    const FaultRun second = child(QStringLiteral("new_database"), dir, backUp, QStringLiteral("fdatasync,fsync"), "EIO", 0);
    EXPECT_GT(second.calls, 0);
    ASSERT_TRUE(second.done) << second.boxes.join(u'\n').toStdString();
    for (const QString& b : second.boxes) EXPECT_FALSE(b.contains(QStringLiteral("既に同名のファイル"))) << b.toStdString();
    const QString next = QStringLiteral("bk_shift_db_20260401_09001.mde");
    bool asked = false;
    for (const QString& b : second.boxes) asked = asked || (b.contains(next) && b.contains(QStringLiteral("実行してよろしいですか？")));
    EXPECT_TRUE(asked) << second.boxes.join(u'\n').toStdString();
    EXPECT_TRUE(second.box(QStringLiteral("元に戻す方法")).contains(next)) << second.boxes.join(u'\n').toStdString();
    // The first copy, the way back to the ward, is as it was made.
    EXPECT_EQ(membersOf(QDir(backUp).filePath(QStringLiteral("bk_shift_db_20260401_0900.mde"))), ward);
    const DbState copy = stateOf(QDir(backUp).filePath(next), {DefaultDbPassword()});
    EXPECT_EQ(copy.check, QStringLiteral("ok"));
    EXPECT_EQ(copy.rows, afterFirst.rows) << difference(afterFirst, copy);
    realStart(dir);
}

}  // namespace
}  // namespace ros::test
