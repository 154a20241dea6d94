// The ward roster as the program has it after シフト表作成: the ward sample
// started up, refreshed and filled by one creation run on the repeatable
// random series. The tests of the commands that work on a made roster
// start from it.
#pragma once

#include "model/ward_refresh.h"
#include "sheet_runs/loaded_creation.h"
#include "store/settings.h"

#include <QDir>

namespace ros::test {

class WardRunFixture : public WardRefreshFixture {
protected:
    // Call from SetUp after the fixture's own preparations; check
    // HasFatalFailure() afterwards.
    void makeRosterByRun()
    {
        QDir(tmp_.path()).mkpath(QStringLiteral("log"));
        PutDt(QStringLiteral("T_プログラム設定値"), QStringLiteral("乱数系列"), Value(-1));
        gRun.乱数系列 = -1;
        startUp();
        ui_.answerDecision(QStringLiteral("frm分析結果"), Value());
        強制情報更新(false);
        cmd勤務表作成_Click();
        ASSERT_EQ(gRun.CreateResult, 1);
    }
};

}  // namespace ros::test
