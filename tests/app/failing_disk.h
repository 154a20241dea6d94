// A command run on a failing disk: the ward with the planner's roster made
// by シフト表作成 and not stored (a sample beside it in rezevu/, the
// program's guard of the handlers and the command table installed), and
// the questions of the run answered as a quiet run's windows answer them
// (いいえ to a question, the default button otherwise, every box recorded),
// the sample chooser with the clinic; for each box, how many reads had
// failed when it showed.
#pragma once

#include "app/commands.h"
#include "sheet_runs/run_end_fixture.h"
#include "support/build_paths.h"
#include "support/quiet_run.h"

#include <QDir>
#include <QFile>
#include <QList>

#include <functional>

namespace ros::test {

// The sample the chooser answers with (in rezevu/).
inline QString ClinicSample() { return QStringLiteral("クリニック_10名.mdb"); }

// 保存確認, asked before a command puts another month on the sheet, is
// answered いいえ apart from the boxes: the roster stays unsaved until the
// command has replaced it.
class FailingDiskUi final : public Ui {
public:
    QuietRunUi quiet;
    // The reads failed so far (none when not set), at each box.
    std::function<int()> faults;
    QList<int> faultsAt;
    int msgBox(const MsgBoxRequest& r) override
    {
        if (r.title == QStringLiteral("保存確認")) return answer::No;
        faultsAt << (faults ? faults() : 0);
        return quiet.msgBox(r);
    }
    QString inputBox(const InputBoxRequest& r, bool* cancelled) override { return quiet.inputBox(r, cancelled); }
    QString fileDialog(const FileDialogRequest& r) override { return quiet.fileDialog(r); }
    Value decide(const QString& dialog, const Value& request) override
    {
        return dialog == QStringLiteral("frm作成例") ? Value(ClinicSample()) : quiet.decide(dialog, request);
    }
};

// The ward with the roster made and not stored; installCommands() fills
// the command table the test runs.
class UnsavedWardRosterFixture : public RunEndFixture {
protected:
    virtual void installCommands()
    {
        ClearCommands();
        InstallMainCommands();
    }
    void SetUp() override
    {
        RunEndFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        QDir().mkpath(path(QStringLiteral("rezevu")));
        ASSERT_TRUE(QFile::copy(BuildAppDir(u"/rezevu/クリニック_10名.mdb"), path(QStringLiteral("rezevu/")) + ClinicSample()));
        gPaths.BaseDbPath = gPaths.DbPath;
        gPaths.DbNameOrg = gPaths.DbName;
        guard_ = SetSlotGuardHooks({});
        InstallSlotGuard();
        installCommands();
        // The planner's roster: made, 作成完了, not stored.
        ASSERT_TRUE(RunCommand(QStringLiteral("cmd勤務表作成")));
        ASSERT_EQ(gRun.CreateResult, 1);
        ASSERT_TRUE(gApp.ShiftUnsaved);
    }
    void TearDown() override
    {
        ClearCommands();
        SetSlotGuardHooks(guard_);
        RunEndFixture::TearDown();
    }

    SlotGuardHooks guard_;
};

}  // namespace ros::test
