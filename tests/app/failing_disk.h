// A command run on a failing disk: the ward with the planner's roster made
// by シフト表作成 and not stored (a sample beside it in rezevu/, the
// program's guard of the handlers and the command table installed), and
// the questions of the run answered as a quiet run's windows answer them
// (いいえ to a question, the default button otherwise, every box recorded),
// the sample chooser with the clinic; for each box, how many reads had
// failed when it showed. Runs one after the other start from the same
// state: the process's month and the database files, kept once and put
// back before each run.
#pragma once

#include "app/commands.h"
#include "common/change_keys.h"
#include "common/notices.h"
#include "common/random_series.h"
#include "maintenance/snapshots.h"
#include "model/month_load.h"
#include "platform/db/recordset.h"
#include "platform/os/rnd.h"
#include "sheet_runs/run_end_fixture.h"
#include "store/connections.h"
#include "support/build_paths.h"
#include "support/faulty_vfs.h"
#include "support/quiet_run.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QList>

#include <climits>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace ros::test {

// The sample the chooser answers with (in rezevu/).
inline QString ClinicSample() { return QStringLiteral("クリニック_10名.mdb"); }

// 保存確認, asked before a command puts another month on the sheet, is
// answered いいえ apart from the boxes: the roster stays unsaved until the
// command has replaced it. The sample chooser is answered with `sample`.
class FailingDiskUi final : public Ui {
public:
    QuietRunUi quiet;
    QString sample = ClinicSample();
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
        return dialog == QStringLiteral("frm作成例") ? Value(sample) : quiet.decide(dialog, request);
    }
};

// Every row of a table of the database in use as text, in its order.
inline QString TableText(const QString& table)
{
    db::Recordset rs;
    rs.open(OpenedCn(), QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table));
    QString out;
    for (; !rs.eof(); rs.moveNext()) {
        for (int c = 0; c < rs.fieldCount(); ++c) out += rs.value(c).toText() + u'|';
        out += u'\n';
    }
    return out;
}

// The live condition tables and the holiday list made from them, every
// row of each, as the database in use holds them.
inline QString ConditionTablesText()
{
    QStringList tables;
    for (const QString& entry : GetSnapshotTables()) tables << entry.section(u',', 0, 0);
    tables << QStringLiteral("T_休日リスト");
    QString out;
    for (const QString& table : tables) out += table + u'\n' + TableText(table);
    return out;
}

// What a run on the failing disk left.
struct DiskRun {
    int reads = 0;                // the reads it made
    int faults = 0;               // the reads that failed
    QStringList all;              // every box it showed
    QStringList prompts, titles;  // the boxes from the first failed read on
    QString notices;              // the notices still up afterwards
};

// The state runs start from: the process's month and the database files.
struct MonthAtStart {
    RosterModel model;
    ros::Paths paths;
    Flags flags;
    RunState run;
    CreationState creation;
    AppState app;
    DialogState dialog;
    VbRandom series;
    xl::Workbook::Contents sheets;
    xl::Worksheet* sheet = nullptr;
    QStringList checked;
    std::vector<std::pair<QString, QByteArray>> files;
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

    // Keeps the state as it is now (every database file of the fixture's
    // folder with it) as the start of the runs.
    void keepStart()
    {
        CloseAllCn();
        MonthAtStart& s = start_;
        s.model = gModel;
        s.paths = gPaths;
        s.flags = gFlags;
        s.run = gRun;
        s.creation = gCreation;
        s.app = gApp;
        s.dialog = gDialog;
        s.series = seriesGenerator();
        s.sheets = xlBook->contents();
        s.sheet = xlSheet;
        s.checked = window_.checked;
        s.files.clear();
        QDirIterator it(tmp_.path(), {QStringLiteral("*.mdb"), QStringLiteral("*.mde")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            QFile in(f);
            ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << f.toStdString();
            s.files.emplace_back(f, in.readAll());
        }
    }
    // Everything back as keepStart() kept it: the files, the month, the
    // sheet, the marks of changes (none), no load left part-read, no notice.
    void restoreStart()
    {
        CloseAllCn();
        for (const auto& [f, bytes] : start_.files) {
            QFile out(f);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate)) << f.toStdString();
            ASSERT_EQ(out.write(bytes), bytes.size());
        }
        const MonthAtStart& s = start_;
        gModel = s.model;
        gPaths = s.paths;
        gFlags = s.flags;
        gRun = s.run;
        gCreation = s.creation;
        gApp = s.app;
        gDialog = s.dialog;
        seriesGenerator() = s.series;
        xlBook->setContents(s.sheets);
        xlSheet = s.sheet;
        xlBook->activate(*xlSheet);
        window_.checked = s.checked;
        window_.calls.clear();
        ChangeFlagsClear();
        ChangesApplied();
        ForgetFailedLoad();
        if (MonthPartRead()) {
            MonthLoad whole;
            whole.done();
        }
        DspSplashMsg(QString());
        DspSplash2(QString());
        DspBootSplash(QString());
    }

    // Runs `run` with every file through the failing layer and the boxes
    // answered by FailingDiskUi (the sample chooser with sample_). The disk
    // fails from when it is armed, at once (armAtStart) or when the run
    // calls armDisk(): its reads after the first `reads` (none: a sound
    // disk). What the run left, the reads counted from the arming.
    DiskRun runOnDisk(std::optional<int> reads, bool armAtStart, const std::function<void()>& run)
    {
        constexpr int kSound = INT_MAX / 2;
        DiskRun r;
        FailingDiskUi boxes;
        boxes.sample = sample_;
        {
            ScopedUi answers(&boxes);
            ScopedDiskFault disk(QString(), ScopedDiskFault::Mode::Free);
            CloseAllCn();  // every file from here on through the failing layer
            boxes.faults = [&disk] { return disk.faults(); };
            disk_ = &disk;
            armed_ = false;
            readsArmed_ = reads.value_or(kSound);
            if (armAtStart) armDisk();
            run();
            EXPECT_TRUE(armed_) << "the disk was armed in the run";
            r.faults = disk.faults();
            r.reads = armed_ ? readsSoFar() : 0;
            disk_ = nullptr;
            disk.setMode(ScopedDiskFault::Mode::Free);
            r.all = boxes.quiet.prompts;
            for (qsizetype i = 0; i < boxes.faultsAt.size(); ++i)
                if (boxes.faultsAt[i] > 0) {
                    r.prompts << boxes.quiet.prompts[i];
                    r.titles << boxes.quiet.titles[i];
                }
        }
        for (NoticeForm f : {NoticeForm::Splash, NoticeForm::Splash2, NoticeForm::Boot}) r.notices += notices_.up(f);
        return r;
    }
    // During runOnDisk: the disk fails from here on after the reads given.
    void armDisk()
    {
        armed_ = true;
        disk_->setMode(ScopedDiskFault::Mode::Unreadable);
        disk_->setReadsLeft(readsArmed_);
    }
    // During runOnDisk, once armed: the reads made so far.
    int readsSoFar() const { return readsArmed_ - disk_->readsLeft(); }
    // During runOnDisk: its disk (null between runs).
    ScopedDiskFault* disk() const { return disk_; }

    SlotGuardHooks guard_;
    QString sample_ = ClinicSample();  // the sample the chooser answers with
    MonthAtStart start_;

private:
    ScopedDiskFault* disk_ = nullptr;
    bool armed_ = false;
    int readsArmed_ = 0;
};

}  // namespace ros::test
