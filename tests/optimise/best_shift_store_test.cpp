// The best-shift store: the ranking key, the warning labels in the order
// of the checks, and reset, append and restore on the ward sample (deep
// copies, counters, the figures' duplicates, the restore menu item).
#include "common/state.h"
#include "engine/run_entries.h"
#include "model/count_limits.h"
#include "model/model_state.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/run_context.h"
#include "model/shift_kinds.h"
#include "model/ward_refresh.h"
#include "model/workbook/workbook_refresh.h"
#include "optimise/best_shift_store.h"
#include "optimise/objective.h"
#include "optimise/optimiser.h"
#include "sheet_runs/loaded_creation.h"
#include "sheet_runs/host.h"
#include "sheet_runs/loaded_optimiser.h"

#include <QStringList>

#include <algorithm>
#include <set>

using namespace ros;
using namespace ros::test;

namespace {

TEST(BestShiftKey, FollowsThePriorityItem)
{
    BestShiftFields f{};
    f[1] = QStringLiteral("3");
    f[2] = QStringLiteral("5");
    f[3] = QStringLiteral("1.5");
    f[4] = QStringLiteral("0.25");
    f[20] = QStringLiteral("12.75");
    const struct {
        qint32 priority;
        const char* key;
    } cases[] = {{0, "8"}, {1, "3"}, {2, "5"}, {3, "1.5"}, {4, "0.25"}, {5, "12.75"}, {6, ""}, {-1, ""}};
    for (const auto& c : cases) EXPECT_EQ(BestShiftKey(c.priority, f), QString::fromUtf8(c.key)) << c.priority;
}

TEST(BestShiftWarnings, LabelsOfTheFailedChecksInOrder)
{
    const struct {
        std::set<int> failed;
        const char* text;
    } cases[] = {
        {{}, ""},
        {{10}, "必須パターン"},
        {{0, 9}, "要員確保状況 / 禁止パターン"},
        {{3}, "休み数過不足"},
        {{4}, "休み数過不足"},
        {{1, 2, 5, 6, 7, 8}, "勤務回数下限 / 回数下限_Grp / 連続勤務上限 / 連続休み上限 / メンバー組合せ必須 / フレックス割当"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BestShiftWarningText([&](int i) { return c.failed.count(i) > 0; }), QString::fromUtf8(c.text));
    EXPECT_EQ(BestShiftChecks().size(), 11u);
}

TEST(BestShiftNumber, ShortestDecimalOfTheSingle)
{
    EXPECT_EQ(BestShiftNumber(0.0f), QStringLiteral("0"));
    EXPECT_EQ(BestShiftNumber(1.5f), QStringLiteral("1.5"));
    EXPECT_EQ(BestShiftNumber(0.1f), QStringLiteral("0.1"));
    EXPECT_EQ(BestShiftNumber(12.375f), QStringLiteral("12.375"));
}

class WardBestShiftTest : public WardRefreshFixture {
protected:
    void SetUp() override
    {
        WardRefreshFixture::SetUp();
        if (HasFatalFailure()) return;
        startUp();
        強制情報更新(false);
        shownBestShifts() = BestShiftStore{};
    }
    void TearDown() override
    {
        shownBestShifts() = BestShiftStore{};
        WardRefreshFixture::TearDown();
    }
};

TEST_F(WardBestShiftTest, AppendKeepsDeepCopiesAndRestoresThem)
{
    const BestShiftStore& st = shownBestShifts();
    ASSERT_EQ(st.BestShift_Cnt, 0);
    ASSERT_EQ(gModel.Mem_Rows, 30);
    gSettings.優先項目 = 5;
    gRun.乱数系列 = -7;
    const Array2<qint32> first = gModel.Time_Table;
    gFlags.StopFlag = false;
    ベストシフト追加();
    EXPECT_FALSE(gFlags.StopFlag);  // the checks leave a run going
    ASSERT_EQ(st.BestShift_Cnt, 1);
    // The figures are the objective's terms of the roster as it stood.
    EXPECT_EQ(BestShiftField(1, 20), BestShiftNumber(分散値計算()));
    EXPECT_EQ(BestShiftField(1, 1), QString::number(単勤単休総数(QStringLiteral("勤務"))));
    EXPECT_EQ(BestShiftField(1, 4), BestShiftNumber(単勤単休分散(QStringLiteral("休み"))));
    EXPECT_EQ(BestShiftField(1, 85), BestShiftNumber(休日勤務分散_累計()));
    EXPECT_EQ(BestShiftField(1, 30 + ShiftNoAt(2)), BestShiftNumber(各勤務日数分散_今期(ShiftNoAt(2))));
    EXPECT_EQ(BestShiftField(1, 110 + ShiftNoAt(2)), BestShiftNumber(各勤務日数分散_累計(ShiftNoAt(2))));
    EXPECT_NE(window_.calls.indexOf(QStringLiteral("SetMenuEnabled mnuRestoreBestTimeTable 1")), -1);

    // A later roster: two members exchange a cell on some day where they differ.
    int a = 1, b = 2, d = 1;
    for (; d <= gModel.Day_Cnt; ++d)
        if (gModel.Time_Table(a, d) != gModel.Time_Table(b, d)) break;
    ASSERT_LE(d, gModel.Day_Cnt);
    勤務入替(a, b, d);
    gRun.乱数系列 = -8;
    ベストシフト追加();
    ASSERT_EQ(st.BestShift_Cnt, 2);
    EXPECT_EQ(st.BestShift_OkCnt + st.BestShift_NgCnt, st.BestShift_Cnt);
    EXPECT_NE(st.BestShift_Table[1], st.BestShift_Table[2]);

    for (int k = 1; k <= 2; ++k) {
        for (int f = 1; f <= 4; ++f) EXPECT_EQ(BestShiftField(k, 80 + f), BestShiftField(k, f)) << k << " " << f;
        EXPECT_EQ(BestShiftField(k, 100), BestShiftField(k, 20));
        EXPECT_EQ(BestShiftField(k, 0), BestShiftField(k, 20));  // 優先項目 5: the objective
        EXPECT_EQ(BestShiftField(k, 80), BestShiftField(k, 0));
        EXPECT_EQ(BestShiftField(k, 87), BestShiftField(k, 7));
        EXPECT_EQ(BestShiftField(k, 21).isEmpty(), BestShiftField(k, 22).isEmpty());
        EXPECT_FALSE(BestShiftField(k, 8).isEmpty());
        EXPECT_FALSE(BestShiftField(k, 88).isEmpty());
        for (int t = 1; t <= gModel.Type_Cnt; ++t) {
            EXPECT_FALSE(BestShiftField(k, 30 + ShiftNoAt(t)).isEmpty()) << t;
            EXPECT_FALSE(BestShiftField(k, 110 + ShiftNoAt(t)).isEmpty()) << t;
        }
    }
    EXPECT_EQ(BestShiftField(1, 23), QStringLiteral("-7"));
    EXPECT_EQ(BestShiftField(2, 23), QStringLiteral("-8"));
    EXPECT_TRUE(BestShiftField(0, 0).isEmpty());
    EXPECT_TRUE(BestShiftField(3, 0).isEmpty());

    // Candidate 1 after the change holds the roster as stored.
    ASSERT_NE(BestShiftCells(st, 1), nullptr);
    EXPECT_EQ(*BestShiftCells(st, 1), first);
    EXPECT_EQ(BestShiftCells(st, 3), nullptr);
    EXPECT_EQ(BestShiftCells(st, 0), nullptr);

    shownBestShifts() = BestShiftStore{};
    EXPECT_EQ(st.BestShift_Cnt, 0);
    EXPECT_EQ(st.BestShift_List.size(), 1u);
    EXPECT_EQ(st.BestShift_Table.size(), 1u);
}

// Records what the store tells the run's host.
class RecordingHost final : public RunHost {
public:
    QStringList calls;
    void setMenuEnabled(const QString& name, bool on) override
    {
        calls << QStringLiteral("menu ") + name + (on ? QStringLiteral(" 1") : QStringLiteral(" 0"));
    }
    void setStatus(const QString& text) override { calls << QStringLiteral("status ") + text; }
    void logWarningText(const QString& text) override { calls << QStringLiteral("log ") + text; }
};

TEST_F(WardBestShiftTest, ACopiedRosterGivesTheLoadedOnesFieldsAndLeavesTheModelAlone)
{
    const BestShiftStore& st = shownBestShifts();
    gSettings.優先項目 = 5;
    gRun.乱数系列 = -3;
    ベストシフト追加();
    ASSERT_EQ(st.BestShift_Cnt, 1);

    // The run's own state: the roster as it was added, its series and
    // priority item. The loaded model then moves away from it (another
    // roster, series and priority item), so that anything read from the
    // model instead shows in the fields.
    const Problem p = BuildProblem();
    const Roster copy = CurrentRoster();
    RunContext c = RunContextFromGlobals();
    int a = 1, b = 2, d = 1;
    for (; d <= gModel.Day_Cnt; ++d)
        if (gModel.Time_Table(a, d) != gModel.Time_Table(b, d)) break;
    ASSERT_LE(d, gModel.Day_Cnt);
    勤務入替(a, b, d);
    gSettings.優先項目 = 0;
    gRun.乱数系列 = -9;
    c.ShortageMsg = QStringLiteral("the run's report");
    const Roster loaded = CurrentRoster();
    ASSERT_FALSE(loaded == copy);

    RecordingHost host;
    window_.calls.clear();
    ベストシフト追加(shownBestShifts(), p, copy, c, host);
    ASSERT_EQ(st.BestShift_Cnt, 2);
    for (int f = 0; f < kBestShiftFields; ++f) EXPECT_EQ(BestShiftField(2, f), BestShiftField(1, f)) << f;
    EXPECT_EQ(st.BestShift_Table[2], st.BestShift_Table[1]);
    EXPECT_EQ(st.BestShift_Table[2], copy.Time_Table);

    // The model, its tallies and the run's series are as they were.
    EXPECT_EQ(gModel.Time_Table, loaded.Time_Table);
    EXPECT_TRUE(CurrentRoster() == loaded);
    EXPECT_EQ(gRun.乱数系列, -9);
    EXPECT_EQ(gSettings.優先項目, 0);
    EXPECT_EQ(c.ShortageMsg, QStringLiteral("the run's report"));

    // The menu and the status bar are told through the run's host only.
    EXPECT_TRUE(host.calls.contains(QStringLiteral("menu mnuRestoreBestTimeTable 1")));
    EXPECT_TRUE(host.calls.contains(QStringLiteral("status ") + BestShiftField(2, 22)));
    EXPECT_EQ(window_.calls.indexOf(QStringLiteral("SetMenuEnabled mnuRestoreBestTimeTable 1")), -1);
    // A member below its minimum count goes to the warning log as well.
    const bool logged = std::any_of(host.calls.begin(), host.calls.end(),
                                    [](const QString& call) { return call.startsWith(QStringLiteral("log ")); });
    EXPECT_EQ(logged, BestShiftField(2, 22).contains(QStringLiteral("勤務回数下限")));
}

// A run's optimiser keeps the run's candidates: the list the windows and
// the restore command read changes only when the run publishes them, and
// another run's candidates stay apart.
class PublishingHost final : public RunHost {
public:
    int changes = 0;
    void bestShiftsChanged(const OptimiserHooks& run) override
    {
        ++changes;
        run.publishBestShifts(optimiser());
    }
};

TEST_F(WardBestShiftTest, ARunKeepsItsCandidatesUntilItPublishesThem)
{
    InstallOptimiser();
    ASSERT_TRUE(optimiser().bestShiftStoreBuilt());
    gSettings.優先項目 = 0;
    optimiser().ベストシフト初期化();
    // The run's hook takes the run's roster: a copy that differs from the
    // loaded one is stored, and the loaded one is left as it was.
    const Problem p = BuildProblem();
    const Roster loaded = CurrentRoster();
    Roster r = loaded;
    r.Time_Table(1, 1) = r.Time_Table(1, 1) == 0 ? 1 : 0;
    RunContext c = RunContextFromGlobals();
    RunContext other = RunContextFromGlobals();
    optimiser(c).ベストシフト追加(p, r, c, headlessRunHost());
    optimiser(other).ベストシフト追加(p, loaded, other, headlessRunHost());
    optimiser(other).ベストシフト追加(p, loaded, other, headlessRunHost());
    EXPECT_TRUE(CurrentRoster() == loaded);
    EXPECT_EQ(optimiser(c).BestShiftCount(), 1);
    EXPECT_EQ(optimiser(other).BestShiftCount(), 2);
    EXPECT_EQ(optimiser().BestShiftCount(), 0) << "nothing published yet";
    ASSERT_NE(optimiser(c).BestShiftCells(1), nullptr);
    EXPECT_EQ(optimiser(c).BestShiftCells(1)->get(1, 1, -1), r.Time_Table(1, 1));

    // Published through the host as the run goes: the shown list follows.
    PublishingHost host;
    optimiser(c).ベストシフト追加(p, loaded, c, host);
    EXPECT_EQ(host.changes, 1);
    EXPECT_EQ(optimiser().BestShiftCount(), 2);
    EXPECT_EQ(shownBestShifts().BestShift_Table[1].get(1, 1, -1), r.Time_Table(1, 1));
    EXPECT_EQ(optimiser().BestShiftOkCount() + optimiser().BestShiftNgCount(), 2);
    EXPECT_EQ(optimiser().BestShiftValue(1).toDouble(), BestShiftField(1, 1).toDouble() + BestShiftField(1, 2).toDouble());
    EXPECT_EQ(optimiser().BestShiftMark(1), BestShiftField(1, 21));
    ASSERT_NE(optimiser().BestShiftCells(2), nullptr);
    EXPECT_EQ(*optimiser().BestShiftCells(2), loaded.Time_Table);
    EXPECT_EQ(optimiser().BestShiftCells(3), nullptr);
    EXPECT_GE(BestShiftList(), 1);

    // Another run that publishes replaces the list: its first candidates
    // are not the shown ones.
    optimiser(other).publishBestShifts(optimiser());
    EXPECT_EQ(optimiser().BestShiftCount(), 2);
    EXPECT_EQ(shownBestShifts().BestShift_Table[1], loaded.Time_Table);
    // A run that starts afresh and publishes empties it.
    optimiser(c).ベストシフト初期化();
    optimiser(c).publishBestShifts(optimiser());
    EXPECT_EQ(optimiser().BestShiftCount(), 0);
    setOptimiserMaker(nullptr);
}

}  // namespace
