// Common test fixture pieces: a fresh process state (no judgement script
// installed either: a test that wants one installs it), the fake clock and
// a temporary folder that stands in for the program folder, with a shared
// folder ("shared") of its own, so that nothing a test does writes into the
// folder the tests run in.
#pragma once

#include "common/state.h"
#include "model/judge_script.h"
#include "support/build_paths.h"
#include "support/printers.h"
#include "platform/os/clock.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ros::test {

class StateFixture : public ::testing::Test {
protected:
    StateFixture() : scopedClock_(&clock_)
    {
        freshProcess();
        gPaths.MyPath = tmp_.path();
        gPaths.SharePath = path(QStringLiteral("shared"));
        QDir().mkpath(gPaths.SharePath);
    }
    ~StateFixture() override { freshProcess(); }

    static void freshProcess()
    {
        resetState();
        SetJudgeScript(nullptr);
        ResetJudgeScriptNotice();
    }

    QString path(const QString& rel) const { return QDir(tmp_.path()).filePath(rel); }

    FakeClock clock_;
    ScopedClock scopedClock_;
    QTemporaryDir tmp_;
};

// The folder of test data files in the source tree.
inline QString dataPath(const QString& rel)
{
    return QDir(BuildSourceDir(u"/tests/data")).filePath(rel);
}

}  // namespace ros::test
