// What the failing-disk tests share: the helper (kill_child) run with the
// failing disk preloaded (support/syscall_fault.cpp), what it said, and the
// program's real start on the folder afterwards.
#pragma once

#include "app/fake_app_window.h"
#include "app/startup.h"
#include "app/workbook_events.h"
#include "common/logs.h"
#include "common/program_end.h"
#include "kill/child_run.h"
#include "model/model_state.h"
#include "model/workbook/workbook_bridge.h"
#include "store/connections.h"
#include "store/db_release.h"
#include "support/build_paths.h"
#include "support/fake_main_window.h"
#include "support/fixture.h"
#include "support/scripted_ui.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <vector>

namespace ros::test {

// What the helper's run on a failing disk said and did.
struct FaultRun {
    ChildRun run;
    long calls = 0;   // the listed calls counted
    long failed = 0;  // and failed
    QString firstFailed;  // the name of the first call that failed
    bool done = false;
    // The creation run: the sheet shows the roster from before it, and the
    // calls counted once it had made its roster (-1: never).
    bool sheetAsBefore = false;
    long creationCalls = -1;
    QStringList boxes;  // "title|text", the text's lines joined by " / "
    QString box(const QString& title) const
    {
        for (const QString& b : boxes)
            if (b.startsWith(title + u'|')) return b;
        return QString();
    }
};

class FailingDiskTest : public StateFixture {
protected:
    // env with the failing disk preloaded: faults on the paths that hold
    // `under`, its count reported into the file report.
    static QProcessEnvironment failingDiskEnvironment(QProcessEnvironment env, const QString& faults,
                                                      const QString& under, const QString& report)
    {
        QFile::remove(report);
        env.insert(QStringLiteral("LD_PRELOAD"), BuildBinaryDir(u"/tests/libros_syscall_fault.so"));
        env.insert(QStringLiteral("ROS_SYSFAULT"), faults);
        env.insert(QStringLiteral("ROS_SYSFAULT_PATH"), under);
        env.insert(QStringLiteral("ROS_SYSFAULT_REPORT"), report);
        return env;
    }
    // What the helper's run said, and the failing disk's report of it.
    static FaultRun faultRunOf(const ChildRun& run, const QString& report)
    {
        FaultRun r;
        r.run = run;
        QFile f(report);
        if (f.open(QIODevice::ReadOnly)) {
            const QString line = QString::fromUtf8(f.readAll());
            r.calls = line.section(QStringLiteral("calls="), 1).section(u' ', 0, 0).toLong();
            r.failed = line.section(QStringLiteral("failed="), 1).section(u' ', 0, 0).toLong();
            r.firstFailed = line.section(QStringLiteral("first="), 1).trimmed();
        }
        for (const QString& line : r.run.output.split(u'\n')) {
            if (line.startsWith(QStringLiteral("ROS_KILL_BOX="))) r.boxes << line.mid(13);
            if (line.startsWith(QStringLiteral("ROS_KILL_DONE=")))
                r.done = line.mid(14).trimmed() == QStringLiteral("1");
            if (line.startsWith(QStringLiteral("ROS_KILL_SHEET_BEFORE=")))
                r.sheetAsBefore = line.mid(22).trimmed() == QStringLiteral("1");
            if (line.startsWith(QStringLiteral("ROS_KILL_CREATION_CALLS="))) r.creationCalls = line.mid(24).trimmed().toLong();
        }
        return r;
    }

    // A fresh program folder in the fixture's folder: the ward as the
    // default database (Shift/App_Data/shift_db.mde, its owner's only).
    QString wardProgramFolder(const QString& name)
    {
        const QString dir = path(name);
        QDir(dir).removeRecursively();
        const QString db = QDir(dir).filePath(QStringLiteral("Shift/App_Data/shift_db.mde"));
        QDir().mkpath(QFileInfo(db).absolutePath());
        EXPECT_TRUE(QFile::copy(BuildAppDir(u"/rezevu/病棟_30名.mdb"), db));
        QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
        return dir;
    }
    // The operation of env in the helper on a failing disk: faults
    // ("calls:error:at", see support/syscall_fault.cpp; at 0 counts only)
    // on the paths that hold `under`.
    FaultRun onFailingDisk(QProcessEnvironment env, const QString& faults, const QString& under)
    {
        const QString report = path(QStringLiteral("report"));
        return faultRunOf(RunKillChild(failingDiskEnvironment(env, faults, under, report)), report);
    }
    // The same for each of several operations, each with its own folder
    // (the folder that holds `under` takes the report too), a few at a
    // time: the machine's cores, at most four.
    struct FailingDiskRun {
        QProcessEnvironment env;
        QString faults;
        QString under;
    };
    std::vector<FaultRun> onFailingDiskEach(const std::vector<FailingDiskRun>& runs)
    {
        std::vector<QProcessEnvironment> envs;
        QStringList reports;
        for (const FailingDiskRun& r : runs) {
            reports << QDir::cleanPath(r.under + QStringLiteral("/../report"));
            envs.push_back(failingDiskEnvironment(r.env, r.faults, r.under, reports.back()));
        }
        const std::vector<ChildRun> children = RunKillChildren(envs, std::clamp(QThread::idealThreadCount(), 1, 4));
        std::vector<FaultRun> out;
        for (size_t i = 0; i < children.size(); ++i)
            out.push_back(faultRunOf(children[i], reports[static_cast<qsizetype>(i)]));
        return out;
    }

    // The program's start on the folder, as a planner starts it after the
    // failure: it reaches its idle state and says nothing (a box fails the
    // test through the scripted seam), or only what `told` names. The
    // month it opened on (its first day; invalid when it opened on none).
    QDate realStart(const QString& dir, const QString& told = QString())
    {
        QDate month;
        freshProcess();
        ResetLogState();
        gStart = StartupState();
        gPaths.MyPath = dir;
        std::vector<int> exits;
        {
            FakeMainWindow main;
            FakeAppWindow app;
            ScopedEndProgramHandler end([&](int code) { exits.push_back(code); });
            ScriptedUi ui;
            if (!told.isEmpty()) ui.answerMsg(answer::Ok, told);
            EXPECT_EQ(RunStartup(QString()), StartupOutcome::Idle);
            month = QDate(gModel.作成年, gModel.作成月, 1);
            for (const MsgBoxRequest& m : ui.messages())
                if (told.isEmpty() || !m.prompt.contains(told))
                    ADD_FAILURE() << "a box at the start: " << m.title.toStdString() << " " << m.prompt.toStdString();
            UnbindWorkbookEvents();
            ReleaseXlApps();
            CloseAllCn();
            ReleaseAllDbLocks();
        }
        EXPECT_TRUE(exits.empty());
        // The fixture's own program folder again.
        freshProcess();
        gPaths.MyPath = tmp_.path();
        gPaths.SharePath = path(QStringLiteral("shared"));
        return month;
    }
};

}  // namespace ros::test
