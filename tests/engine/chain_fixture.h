// The rules fixture of the tests of required chains: a fresh roster with no
// rule in force (with 明 a work kind of one day when asked, as 明け is on
// the ward) and the helpers those tests share.
#pragma once

#include "model/assignment_check.h"
#include "model/day_counting.h"
#include "model/rules_fixture.h"

#include <QString>

namespace ros::test {

class ChainRulesFixture : public RulesFixture {
protected:
    explicit ChainRulesFixture(int members = 5) : RulesFixture(members) {}

    // A fresh roster of n members; with workAfter, 明 (No 5, position 3) is a
    // work kind of one day, as 明け is on the ward.
    static void reset(bool workAfter = false, int n = 5)
    {
        if (workAfter)
            setKinds({{3, "夜勤", "夜", 1, 16}, {1, "日勤", "日", 1, 8}, {5, "明け", "明", 1, 8},
                      {2, "公休", "公", 0, 0}, {4, "半日", "半", 0.5, 4, 3}});
        RulesFixture::setRosterMembers(n);
        clearRoster();
        noCountLimitsDefaultSettings();
        gRun = RunState();
        gRun.TrialNo = 1;
        gFlags.StopFlag = false;
    }
    // The tallies and rule tables after a setup.
    static void ready()
    {
        RecountStatistics();
        PrepareRuleTables();
    }
    static void reserve(int m, int d, qint32 s)
    {
        put(m, d, s);
        gModel.Reserve_Flag(m, d) = s;
        gModel.Reserve_Table(m, d) = s;
    }
    // The short reason of the adjustment's chain ("" when allowed).
    static QString shortWhy(int m, qint32 s, int d)
    {
        QString reason;
        不可理由(s, d, m, gModel.Day_Cnt, reason);
        return reason;
    }
};

}  // namespace ros::test
