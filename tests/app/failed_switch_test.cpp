// A switch of the database that a failing disk ends: ファイル → 作成例の読込
// (from the default database or from another sample), 既定のデータベース and
// the maintenance window's choice and release of the shared folder. The new
// database's reads fail after the first k of them, k over its whole load,
// until the switch goes through. Each run of it:
// - leaves the database before in use and locked by us (a second program
//   would be refused), also at every read of the new file; the new one is
//   not left locked, and the shared folder and share_path.txt are as they
//   were (the default database of the moment stays locked throughout);
// - tells a failed load in a box that names the file that failed, never
//   the database in use when the box is built;
// - leaves no notice on the screen.
// The switch that goes through gives up the lock before only once the new
// month is loaded, and holds the new one.
#include "app/commands.h"
#include "app/startup.h"
#include "common/notices.h"
#include "common/share_path.h"
#include "fake_app_window.h"
#include "maintenance/maintenance_commands.h"
#include "model/ward_refresh.h"
#include "platform/ui/guarded_slot.h"
#include "store/connections.h"
#include "store/db_release.h"
#include "support/build_paths.h"
#include "support/faulty_vfs.h"
#include "support/quiet_run.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <ostream>
#include <string>
#include <utility>

namespace ros::test {
namespace {

const QString kBase = QStringLiteral("Shift/App_Data/shift_db.mde");
const QString kOtherBase = QStringLiteral("other/App_Data/shift_db.mde");

enum class Switch { Sample, DefaultDatabase, ChooseSharedFolder, ReleaseSharedFolder };

struct SwitchCase {
    const char* name;
    Switch how;
    const char* before;  // the database in use when the switch begins
    const char* after;   // the one it switches to (also the part of the path whose reads fail)
    friend void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }
};

const SwitchCase kSwitches[] = {
    {"sample_from_the_default_database", Switch::Sample, "Shift/App_Data/shift_db.mde", "rezevu/a.mdb"},
    {"sample_from_another_sample", Switch::Sample, "rezevu/a.mdb", "rezevu/b.mdb"},
    {"default_database_from_a_sample", Switch::DefaultDatabase, "rezevu/a.mdb", "Shift/App_Data/shift_db.mde"},
    {"shared_folder_chosen", Switch::ChooseSharedFolder, "Shift/App_Data/shift_db.mde", "other/App_Data/shift_db.mde"},
    {"shared_folder_released", Switch::ReleaseSharedFolder, "other/App_Data/shift_db.mde", "Shift/App_Data/shift_db.mde"},
};

// Answers as a quiet run's windows do (いいえ to a question, the default
// button otherwise), the sample chooser with the sample and the folder
// browser with the shared folder.
class SwitchUi final : public Ui {
public:
    QuietRunUi quiet;
    QString sample, folder;
    int msgBox(const MsgBoxRequest& r) override { return quiet.msgBox(r); }
    QString inputBox(const InputBoxRequest& r, bool* cancelled) override { return quiet.inputBox(r, cancelled); }
    QString fileDialog(const FileDialogRequest&) override { return folder; }
    Value decide(const QString& dialog, const Value& request) override
    {
        return dialog == QStringLiteral("frm作成例") ? Value(sample) : quiet.decide(dialog, request);
    }
};

// Locked by this program: it holds the lock, and the lock file beside the
// database names it (another program is refused).
bool LockedByUs(const QString& file) { return HoldsDbLock(file) && InspectDbLock(file).kind == DbLockInfo::Kind::Ours; }
// Not locked at all: no lock of ours, no lock file left beside it.
bool Unlocked(const QString& file) { return !HoldsDbLock(file) && InspectDbLock(file).kind == DbLockInfo::Kind::Free; }

// The shared folder share_path.txt names, as the next start reads it.
QString SharedFolderNamed()
{
    QString folder;
    return QString::number(ShareFileRead(folder)) + u' ' + folder;
}

class FailedSwitchTest : public WardRefreshFixture, public ::testing::WithParamInterface<SwitchCase> {
protected:
    void SetUp() override
    {
        WardRefreshFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The program folder: the ward as the default database, the clinic
        // as two samples and as another shared folder's database.
        const QString clinic = BuildAppDir(u"/rezevu/クリニック_10名.mdb");
        for (const auto& [from, to] : {std::pair{CurrentDbFile(), kBase}, std::pair{clinic, kOtherBase},
                                       std::pair{clinic, QStringLiteral("rezevu/a.mdb")},
                                       std::pair{clinic, QStringLiteral("rezevu/b.mdb")}}) {
            QDir().mkpath(QFileInfo(path(to)).absolutePath());
            ASSERT_TRUE(QFile::copy(from, path(to))) << to.toStdString();
            QFile::setPermissions(path(to), QFile::ReadOwner | QFile::WriteOwner);
        }
        CloseAllCn();
        gPaths.SharePath = path(QStringLiteral("Shift"));
        gPaths.BaseDbPath = path(QStringLiteral("Shift/App_Data"));
        gPaths.DbNameOrg = QStringLiteral("shift_db.mde");
        gPaths.DbPath = gPaths.BaseDbPath;
        gPaths.DbName = gPaths.DbNameOrg;
        ASSERT_FALSE(ChkUsingDb(BaseDbFile()));  // as the start takes it
        startWard();
        guard_ = SetSlotGuardHooks({});
        InstallSlotGuard();
        ClearCommands();
        InstallMainCommands();
    }
    void TearDown() override
    {
        ClearCommands();
        SetSlotGuardHooks(guard_);
        WardRefreshFixture::TearDown();
    }
    // The switch as the planner makes it, answered by ui.
    void runSwitch(const SwitchCase& c, SwitchUi& ui)
    {
        ScopedUi answers(&ui);
        switch (c.how) {
        case Switch::Sample:
            ui.sample = QFileInfo(QString::fromUtf8(c.after)).fileName();
            RunCommand(QStringLiteral("mnu作成例の読込"));
            break;
        case Switch::DefaultDatabase: RunCommand(QStringLiteral("mnu既定のデータベース")); break;
        case Switch::ChooseSharedFolder:
            ui.folder = path(QStringLiteral("other"));
            RunGuarded(QStringLiteral("frm保守.cmd共有データベース指定_Click"), [] { ChooseSharedFolder(); });
            break;
        case Switch::ReleaseSharedFolder:
            RunGuarded(QStringLiteral("frm保守.cmd共有データベース指定_Click"), [] { ReleaseSharedFolder(); });
            break;
        }
    }
    // The program on the case's database before, by a switch on a sound disk.
    void reachBefore(const SwitchCase& c)
    {
        for (const SwitchCase& to : kSwitches) {
            if (qstrcmp(to.after, c.before) != 0 || (to.how != Switch::Sample && to.how != Switch::ChooseSharedFolder)) continue;
            SwitchUi ui;
            runSwitch(to, ui);
            ASSERT_EQ(CurrentDbFile(), path(QString::fromUtf8(c.before))) << ui.quiet.prompts.join(u'\n').toStdString();
            return;
        }
        ASSERT_EQ(CurrentDbFile(), path(QString::fromUtf8(c.before)));
    }

    FakeAppWindow app_;
    SlotGuardHooks guard_;
};

TEST_P(FailedSwitchTest, TheDatabaseBeforeStaysInUseAndLockedAndTheBoxNamesTheFileThatFailed)
{
    const SwitchCase& c = GetParam();
    reachBefore(c);
    ASSERT_FALSE(HasFatalFailure());
    const QString before = path(QString::fromUtf8(c.before));
    const QString after = path(QString::fromUtf8(c.after));
    int failedLoads = 0;
    bool switched = false;
    for (int reads = 0; !switched; reads += 1 + reads / 8) {
        SCOPED_TRACE("the new database's reads failing after the first " + std::to_string(reads));
        const QString baseBefore = BaseDbFile(), shareBefore = gPaths.SharePath, shareFile = SharedFolderNamed();
        SwitchUi ui;
        QuietNotices notices;
        setNoticeWindows(&notices);
        int readsUnlocked = 0, readsLocked = 0;
        bool faulted = false;
        {
            ScopedDiskFault disk(QString::fromUtf8(c.after), ScopedDiskFault::Mode::Unreadable);
            disk.setReadsLeft(reads);
            // The new database read while it is named in use: the database
            // before still ours, or (once the switch stands) given up.
            disk.setOnRead([&] {
                if (CurrentDbFile() == after) ++(LockedByUs(before) ? readsLocked : readsUnlocked);
            });
            CloseAllCn();  // the fault holds from the next open on

            runSwitch(c, ui);

            faulted = disk.faults() > 0;
            disk.setMode(ScopedDiskFault::Mode::Free);
            disk.setOnRead(nullptr);
        }
        setNoticeWindows(nullptr);
        const QString boxes = ui.quiet.prompts.join(QStringLiteral("\n----\n"));
        EXPECT_TRUE(notices.up().isEmpty()) << "a notice left on the screen: " << notices.up().join(u',').toStdString();
        for (const QString& box : ui.quiet.prompts) {
            if (!box.contains(QStringLiteral("データベースを読み込めませんでした"))) continue;
            EXPECT_TRUE(box.contains(QStringLiteral("ファイル: ") + QDir::toNativeSeparators(after))) << box.toStdString();
            EXPECT_FALSE(box.contains(QDir::toNativeSeparators(before))) << box.toStdString();
        }
        switched = CurrentDbFile() == after;
        if (switched) {
            // The new month was read with the database before still ours,
            // which is given up after (unless it is the default database).
            // (A lock given up before the load's end shows in a failed
            // switch whose fault comes after that.)
            EXPECT_GT(readsLocked, 0);
            EXPECT_TRUE(LockedByUs(after));
            EXPECT_EQ(LockedByUs(before), before == BaseDbFile());
            EXPECT_EQ(Unlocked(before), before != BaseDbFile());
            break;
        }
        ASSERT_TRUE(faulted) << "no switch on a sound disk:\n" << boxes.toStdString();
        failedLoads += boxes.contains(QStringLiteral("データベースを読み込めませんでした"));
        EXPECT_EQ(CurrentDbFile(), before);
        EXPECT_EQ(readsUnlocked, 0) << "the database before was given up during the switch";
        EXPECT_TRUE(LockedByUs(before));
        EXPECT_TRUE(after == BaseDbFile() ? LockedByUs(after) : Unlocked(after)) << "the new database is left locked";
        EXPECT_EQ(BaseDbFile(), baseBefore);
        EXPECT_EQ(gPaths.SharePath, shareBefore);
        EXPECT_EQ(SharedFolderNamed(), shareFile);
        if (HasFailure()) break;  // the first read that shows the fault is enough
    }
    EXPECT_TRUE(switched);
    EXPECT_GT(failedLoads, 3) << "the new month's load was reached";
}

// share_path.txt that cannot be written, at the shared folder's choice: a
// folder in its place when the choice writes it (the choice is told so,
// once, and nothing changes), and from the moment it was written, so that
// a failed switch cannot put it back: the put-back's failure is told once,
// naming the folder the next start would open; the database before stays
// in use.
class ShareFileOfASwitch : public FailedSwitchTest {};

TEST_F(ShareFileOfASwitch, AShareFileThatCannotBeWrittenIsToldOnce)
{
    const SwitchCase& chosen = kSwitches[3];
    ASSERT_EQ(chosen.how, Switch::ChooseSharedFolder);
    const QString before = CurrentDbFile();
    const QString after = path(QString::fromUtf8(chosen.after));
    const QString shareFile = SharePathFile();
    const auto count = [](const SwitchUi& ui, const QString& part) {
        int n = 0;
        for (const QString& box : ui.quiet.prompts) n += box.contains(part);
        return n;
    };
    {
        SCOPED_TRACE("a folder in the place of share_path.txt");
        ASSERT_TRUE(QDir().mkpath(shareFile));
        SwitchUi ui;
        runSwitch(chosen, ui);
        EXPECT_EQ(count(ui, QStringLiteral("share_path.txt に書き込めませんでした。")), 1) << ui.quiet.prompts.join(u'\n').toStdString();
        EXPECT_EQ(CurrentDbFile(), before);
        EXPECT_EQ(gPaths.SharePath, path(QStringLiteral("Shift")));
        ASSERT_TRUE(QDir().rmdir(shareFile));
    }
    // The new database's reads failing after the first k: the first k
    // whose switch fails once share_path.txt was written.
    bool putBackRefused = false;
    for (int reads = 0; reads < 400 && !putBackRefused; reads += 1 + reads / 8) {
        SCOPED_TRACE("the new database's reads failing after the first " + std::to_string(reads));
        const QString shareBefore = SharedFolderNamed();
        SwitchUi ui;
        {
            ScopedDiskFault disk(QString::fromUtf8(chosen.after), ScopedDiskFault::Mode::Unreadable);
            disk.setReadsLeft(reads);
            disk.setOnRead([&] {
                // Written with the new folder: from now on it cannot be.
                if (!QFileInfo(shareFile).isFile() || !SharedFolderNamed().contains(QStringLiteral("other"))) return;
                QFile::remove(shareFile);
                QDir().mkpath(shareFile);
            });
            CloseAllCn();
            runSwitch(chosen, ui);
            disk.setMode(ScopedDiskFault::Mode::Free);
            disk.setOnRead(nullptr);
        }
        const bool written = QFileInfo(shareFile).isDir();
        if (written) {
            ASSERT_TRUE(QDir().rmdir(shareFile));
        }
        if (CurrentDbFile() == after) break;  // switched: no put-back
        EXPECT_EQ(CurrentDbFile(), before);
        EXPECT_EQ(gPaths.SharePath, path(QStringLiteral("Shift")));
        const int told = count(ui, QStringLiteral("share_path.txt を元に戻そうとしましたが、書き込めませんでした。"));
        if (!written) {
            EXPECT_EQ(told, 0);
            EXPECT_EQ(SharedFolderNamed(), shareBefore);
            continue;
        }
        putBackRefused = true;
        EXPECT_EQ(told, 1) << ui.quiet.prompts.join(u'\n').toStdString();
        for (const QString& box : ui.quiet.prompts) {
            if (!box.contains(QStringLiteral("share_path.txt を元に戻そう"))) continue;
            EXPECT_TRUE(box.contains(QStringLiteral("　") + QDir::toNativeSeparators(path(QStringLiteral("other"))) +
                                     QStringLiteral("\r\nを指したままで、次の起動ではこのフォルダのデータベースが開かれます。")))
                << box.toStdString();
        }
    }
    EXPECT_TRUE(putBackRefused) << "a switch that failed after share_path.txt was written";
}

INSTANTIATE_TEST_SUITE_P(EverySwitch, FailedSwitchTest, ::testing::ValuesIn(kSwitches),
                         [](const ::testing::TestParamInfo<SwitchCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace ros::test
