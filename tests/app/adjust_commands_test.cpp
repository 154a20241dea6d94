// The adjustment, mode and repair commands on the ward roster after a run:
// the work-day adjustment brings members below plan up and says so (and a
// stop ends it silently), the work-hour adjustment runs whatever its
// setting says, best-shift mode and the ranking key are stored with their
// marks, and the repairs of "作成後の個別調整" end with their messages.
#include "sheet_runs/repairs.h"
#include "ward_run.h"
#include "app/analysis_commands.h"
#include "common/notices.h"
#include "engine/count_minimum.h"
#include "engine/flex_staff.h"
#include "engine/priority_assign.h"
#include "engine/run_host.h"
#include "sheet_runs/host.h"
#include "engine/work_day_adjust.h"
#include "model/day_counting.h"
#include "model/lookups.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/run_context.h"
#include "model/shift_kinds.h"
#include "model/workbook/model_load.h"
#include "model/workbook/roster_colouring.h"
#include "model/workbook/roster_transfer.h"
#include "support/utf8_text.h"

#include <QDir>
#include <QStringList>

#include <functional>

namespace ros::test {
namespace {

// Notices that ask to stop when the given text is shown.
class StoppingNotices final : public NoticeWindows {
public:
    explicit StoppingNotices(QString trigger) : trigger_(std::move(trigger)) {}
    void show(NoticeForm, const QString& msg, qint32, qint32, int, int) override
    {
        if (msg.contains(trigger_)) gFlags.StopFlag = true;
    }
    void unload(NoticeForm) override {}
    bool isLoaded(NoticeForm) const override { return false; }
    QRect geometryTwips(NoticeForm) const override { return {}; }
    void moveTo(NoticeForm, int, int) override {}
    QSize screenTwips() const override { return {28800, 16200}; }
    void setBootProgress(const QString&) override {}

private:
    QString trigger_;
};

class AdjustCommandsTest : public WardRunFixture {
protected:
    void SetUp() override
    {
        WardRunFixture::SetUp();
        if (HasFatalFailure()) return;
        makeRosterByRun();
        if (HasFatalFailure()) return;
        ui_.allowAnyMsg(false);
    }
    void TearDown() override
    {
        setNoticeWindows(nullptr);
        WardRefreshFixture::TearDown();
    }
    // Empty the first n work cells of member row m on the sheet.
    void dropWorkDays(int m, int n)
    {
        const xl::Range t = NamedRange(S("Time_Table"));
        for (int d = 1; d <= gModel.Day_Cnt && n > 0; ++d) {
            const qint32 s = gModel.Time_Table(m, d);
            if (s <= 0 || IsRestShift(s) || gModel.Reserve_Table(m, d) != 0) continue;
            t.cell(m, d).setValue(Value());
            --n;
        }
    }
    void reread()
    {
        int from = 1, to = gModel.Day_Cnt;
        ReadTimeTable(from, to, false, true);
    }
    float workDays(int m)
    {
        float n = 0;
        for (int d = 1; d <= gModel.Day_Cnt; ++d) n += ShiftDayValue(gModel.Time_Table(m, d));
        return n;
    }
};

TEST_F(AdjustCommandsTest, WorkDayAdjustmentBringsMembersUpOrStopsSilently)
{
    reread();
    const float planned2 = workDays(2), planned5 = workDays(5);
    dropWorkDays(2, 2);
    dropWorkDays(5, 3);
    // A stop asked while it prepares: no message, CreateResult untouched.
    gRun.CreateResult = -1;
    StoppingNotices stop(S("自動調整準備中"));
    setNoticeWindows(&stop);
    Sub_mnuDayAdj();
    EXPECT_FALSE(gFlags.StopFlag);
    EXPECT_EQ(gRun.CreateResult, -1);
    setNoticeWindows(nullptr);
    reread();
    EXPECT_LT(workDays(5), planned5);

    const bool daySwitch = gSettings.Sw_勤務日数調整;
    ui_.answerMsg(answer::Ok, S("自動調整完了"));
    Sub_mnuDayAdj();
    EXPECT_EQ(ui_.pending(), 0u);
    EXPECT_EQ(ui_.messages().back().buttons, btn::OkOnly | btn::SystemModal);
    EXPECT_EQ(gRun.CreateResult, 1);
    EXPECT_TRUE(gRun.StaffSecured);
    EXPECT_EQ(gSettings.Sw_勤務日数調整, daySwitch);
    reread();
    EXPECT_GE(workDays(2), planned2);
    EXPECT_GE(workDays(5), planned5);
    EXPECT_FLOAT_EQ(RemainingWorkDays(2), 0.0f);
    EXPECT_FLOAT_EQ(RemainingWorkDays(5), 0.0f);
}

TEST_F(AdjustCommandsTest, WorkHourAdjustmentRunsAlsoWithItsSettingOff)
{
    PutDt(S("T_基本設定"), S("勤務時間調整"), Value(false));
    reread();
    dropWorkDays(3, 3);
    reread();
    const float before = gModel.Member_Hours.empty() ? 0.0f : gModel.Member_Hours[3];
    sql(S("UPDATE \"T_名簿\" SET \"予定総勤務時間\" = ?1 WHERE \"ID\" = ?2"),
        {Value(qint64(before) + 16), Value(MemberIdOf(3))});
    ui_.answerMsg(answer::Ok, S("自動調整完了"));
    Sub_mnuTimeAdj();
    EXPECT_EQ(ui_.pending(), 0u);
    EXPECT_FALSE(gSettings.Sw_勤務時間調整) << "the setting is given back";
    reread();
    EXPECT_GT(gModel.Member_Hours[3], before);
}

TEST_F(AdjustCommandsTest, BestShiftModeRankingKeyAndTheSingleDayTotals)
{
    FakeMainWindow& w = window_;
    ui_.answerMsg(answer::Ok, S("制限時間を全て使って"));
    Sub_mnuBestShift();
    const MsgBoxRequest& box = ui_.messages().back();
    EXPECT_EQ(box.title, S("ベストシフト作成"));
    EXPECT_EQ(box.width, 450);
    EXPECT_EQ(box.height, 220);
    EXPECT_TRUE(w.IsMenuChecked(S("mnuBestShift")));
    EXPECT_EQ(GetDt(S("T_基本設定"), S("ベストシフト"), true).toInt64(), 1);
    const size_t shown = ui_.messages().size();
    Sub_mnuBestShift();  // off: stored, no box
    EXPECT_EQ(ui_.messages().size(), shown);
    EXPECT_EQ(GetDt(S("T_基本設定"), S("ベストシフト"), true).toInt64(), 0);

    Sub_mnuPri(1);
    EXPECT_EQ(GetDt(S("T_基本設定"), S("優先項目"), true).toInt64(), 1);
    EXPECT_TRUE(w.IsMenuChecked(S("mnuPri(1)")));
    EXPECT_FALSE(w.IsMenuChecked(S("mnuPri(0)")));
    EXPECT_EQ(w.calls.filter(S("SetMenuCaption mnuPriority")).last(), S("SetMenuCaption mnuPriority 確保方法　(単勤 最少化)"));

    ui_.answerMsg(answer::Ok, S("単勤"));
    Sub_mnu単勤単休総数();
    EXPECT_EQ(ui_.messages().back().title, S("単勤単休総数"));
    EXPECT_EQ(ui_.pending(), 0u);
}

TEST_F(AdjustCommandsTest, RepairMenusEndWithTheirMessages)
{
    ui_.answerMsg(answer::Ok, S("均等化完了"));
    mnuAdjOveroff_Click();

    // A group minimum nobody can reach: the repair gives up.
    PutDt(S("T_基本設定"), S("個人条件_勤務回数下限"),
          Value(ShiftAbbr(ShiftNoOfName(S("夜勤"))) + S("\t") + QString::number(GroupNoOfIndex(1)) + S("\t40")));
    PutDt(S("T_基本設定"), S("勤務下限Grp試行回数"), Value(1));
    ui_.allowAnyMsg(true);
    window_.calls.clear();
    mnuDebugMinKinmuModefyGrp_Click();
    ui_.allowAnyMsg(false);
    EXPECT_EQ(ui_.messages().back().prompt, S("処理完了 - 不成功"));
    EXPECT_EQ(window_.calls.filter(S("SetBusyCover")).join(S(",")), S("SetBusyCover 1,SetBusyCover 0"))
        << "the window is idle again";
    EXPECT_EQ(window_.calls.filter(S("SetMenuEnabled munFile")).last(), S("SetMenuEnabled munFile 1"));

    // Nothing short: only "不足無し", the sheet untouched.
    const QString sheetBefore = Snapshot(sheet(), gModel.Mem_Rows);
    ui_.answerMsg(answer::Ok, S("不足無し"));
    mnuFlexYoin_Click();
    EXPECT_EQ(Snapshot(sheet(), gModel.Mem_Rows), sheetBefore);

    ui_.answerMsg(answer::Ok, S("優先割当完了"));
    mnu優先割当_Click();
    EXPECT_EQ(ui_.pending(), 0u);
}

// Each repair of "作成後の個別調整" leaves its result on the sheet: what it
// made in memory is what the sheet shows, and a read of the sheet gives it
// back. The ward roster gets conditions after its run that the repairs
// have to work on.
TEST_F(AdjustCommandsTest, EachRepairLeavesItsResultOnTheSheet)
{
    giveRepairsWork();

    const struct {
        const char* name;
        std::function<void()> run;
    } repairs[] = {
        {"フレックス要員割当調整", [] { mnuFlexYoin_Click(); }},
        {"勤務優先割当調整", [] { mnu優先割当_Click(); }},
        {"勤務回数下限調整", [] { mnuDebugMinKinmuModefy_Click(); }},
        {"勤務回数下限調整(Grp)", [] { mnuDebugMinKinmuModefyGrp_Click(); }},
        {"勤務日数調整", [this] {
             dropWorkDays(2, 2);
             Sub_mnuDayAdj();
         }},
        {"勤務時間調整", [] { Sub_mnuTimeAdj(); }},
    };
    ui_.allowAnyMsg(true);
    int changed = 0;
    for (const auto& r : repairs) {
        SCOPED_TRACE(r.name);
        reread();
        const QString before = memoryRoster();
        const bool flexShortBefore = r.name == std::string("フレックス要員割当調整") && !フレックス割当チェック().isEmpty();
        gApp.ShiftUnsaved = false;
        r.run();
        const QString made = memoryRoster();
        changed += made != before ? 1 : 0;
        // A repair that changed the roster leaves it to be saved (the exit
        // asks); one that changed nothing does not.
        EXPECT_EQ(gApp.ShiftUnsaved, made != before);
        EXPECT_EQ(sheetRoster(), made);
        const QString said = ui_.messages().empty() ? QString() : ui_.messages().back().prompt;
        reread();
        EXPECT_EQ(memoryRoster(), made) << "a read of the sheet gives the repair back";
        if (flexShortBefore && said == S("不足無し")) {
            EXPECT_NE(made, before);
            EXPECT_EQ(フレックス割当チェック(), QString()) << "nothing short on the sheet either";
        }
    }
    EXPECT_GE(changed, 4) << "the repairs had work to do";
    ui_.allowAnyMsg(false);
}

// A flexible-staff condition one person short on one day, where only the
// members who work that day have a planned work day left: the one-day
// repair can place the missing person only after its exchanges have freed
// one of them, and those exchanges reach the sheet with the placement, also
// when the repair ends at once with nothing short.
TEST_F(AdjustCommandsTest, TheFlexibleStaffRepairsExchangesReachTheSheet)
{
    reread();
    const int d = 12;
    const qint32 day = ShiftNoOfName(S("日勤"));
    int onDay = 0;
    for (int m = 1; m <= gModel.Mem_Rows; ++m) {
        onDay += gModel.Time_Table(m, d) == day ? 1 : 0;
        sql(S("DELETE FROM \"T_Work_予定休み数\" WHERE \"Id\" = ?1"), {Value(MemberIdOf(m))});
        sql(S("INSERT INTO \"T_Work_予定休み数\" (\"Id\", \"予定休み数\", \"許容日数\") VALUES (?1, ?2, 0)"),
            {Value(MemberIdOf(m)), Value(gModel.Day_Cnt - CountWorkDays(m) - (gModel.Time_Table(m, d) > 0 ? 1 : 0))});
    }
    QStringList lines;
    for (int i = 0; i <= 7; ++i) {
        QStringList fields;
        for (int c = 1; c <= 31; ++c)
            fields << (c != d ? QString() : i == 0 ? QString::number(onDay + 1) : i == 1 ? QString::number(day) : QString());
        lines << fields.join(QLatin1Char('\t'));
    }
    PutDt(S("T_基本設定"), S("個人条件_フレックス要員_0"), Value(lines.join(S("\r\n"))));
    PutDt(S("T_基本設定"), S("フレックス試行回数"), Value(1));
    const QString before = memoryRoster();
    ui_.answerMsg(answer::Ok, S("不足無し"));
    mnuFlexYoin_Click();
    EXPECT_EQ(ui_.pending(), 0u);
    const QString made = memoryRoster();
    int cells = 0;
    for (qsizetype i = 0; i < made.size() && i < before.size(); ++i) cells += made[i] != before[i] ? 1 : 0;
    EXPECT_GT(cells, 2) << "exchanges besides the placement";
    EXPECT_EQ(sheetRoster(), made);
    reread();
    EXPECT_EQ(memoryRoster(), made);
    EXPECT_EQ(フレックス割当チェック(), QString()) << "the day is staffed on the sheet too";
}

// フレックス試行回数 0 or empty: the repair tries nothing and says so.
TEST_F(AdjustCommandsTest, NoFlexibleStaffTriesSaysNothingWasTried)
{
    QStringList lines;
    for (int i = 0; i <= 7; ++i) {
        QStringList fields;
        for (int d = 1; d <= 31; ++d) fields << (i == 0 ? S("30") : i == 1 ? QString::number(ShiftNoOfName(S("日勤"))) : QString());
        lines << fields.join(QLatin1Char('\t'));
    }
    PutDt(S("T_基本設定"), S("個人条件_フレックス要員_0"), Value(lines.join(S("\r\n"))));
    for (const Value& tries : {Value(0), Value::null()}) {
        SCOPED_TRACE(tries.debugText().toStdString());
        PutDt(S("T_基本設定"), S("フレックス試行回数"), tries);
        reread();
        const QString before = memoryRoster();
        QStringList notices;
        class Recording final : public NoticeWindows {
        public:
            QStringList* seen = nullptr;
            void show(NoticeForm, const QString& msg, qint32, qint32, int, int) override { *seen << msg; }
            void unload(NoticeForm) override {}
            bool isLoaded(NoticeForm) const override { return false; }
            QRect geometryTwips(NoticeForm) const override { return {}; }
            void moveTo(NoticeForm, int, int) override {}
            QSize screenTwips() const override { return {28800, 16200}; }
            void setBootProgress(const QString&) override {}
        } recording;
        recording.seen = &notices;
        setNoticeWindows(&recording);
        ui_.allowAnyMsg(true);
        mnuFlexYoin_Click();
        ui_.allowAnyMsg(false);
        setNoticeWindows(nullptr);
        EXPECT_FALSE(notices.contains(S("調整成功 (^o^)")));
        EXPECT_TRUE(notices.contains(S("フレックス試行回数が0のため、調整していません"))) << notices.join(S("|")).toStdString();
        EXPECT_NE(ui_.messages().back().prompt, S("不足無し"));
        EXPECT_EQ(memoryRoster(), before);
        EXPECT_EQ(sheetRoster(), before) << "the roster is on the sheet again after nothing was tried";
    }
}

// The repairs on a copy of the roster: the model and the sheet stay as they
// were while each runs, and only Publish brings its result into the model.
TEST_F(AdjustCommandsTest, RepairsOnACopiedRosterLeaveTheModelAloneUntilPublished)
{
    giveRepairsWork(12, 8);
    using Run = std::function<void(const Problem&, Roster&, RunContext&, RunHost&)>;
    const struct {
        const char* name;
        Run run;
    } repairs[] = {
        {"フレックス要員", [](const Problem& p, Roster& r, RunContext& c, RunHost& h) { フレックス要員調整(p, r, c, h); }},
        {"優先割当", [](const Problem& p, Roster& r, RunContext& c, RunHost& h) { 優先割当調整(p, r, c, h); }},
        {"勤務回数下限", [](const Problem& p, Roster& r, RunContext& c, RunHost& h) { 勤務回数下限調整(p, r, c, h, false); }},
        {"勤務回数下限Grp", [](const Problem& p, Roster& r, RunContext& c, RunHost& h) { 勤務回数下限Grp調整(p, r, c, h, false); }},
        {"勤務日数平準化", [](const Problem& p, Roster& r, RunContext& c, RunHost&) { 勤務日数平準化(p, r, c); }},
    };
    ui_.allowAnyMsg(true);
    int changed = 0;
    for (const auto& repair : repairs) {
        SCOPED_TRACE(repair.name);
        ReloadConditions();
        reread();
        const QString model = memoryRoster();
        const QString shown = sheetRoster();
        const Problem p = BuildProblem();
        Roster r = CurrentRoster();
        RunContext c = RunContextFromGlobals();
        RunHost& host = headlessRunHost();
        c.host = &host;
        repair.run(p, r, c, host);
        EXPECT_EQ(memoryRoster(), model) << "the model is not the run's roster";
        EXPECT_EQ(sheetRoster(), shown);
        Publish(r);
        changed += memoryRoster() != model ? 1 : 0;
    }
    ui_.allowAnyMsg(false);
    EXPECT_GE(changed, 3) << "the repairs had work to do";
}

// The repair drivers are the same for the creation run and the menus, and
// each honours a stop requested before it starts: no try is made.
TEST_F(AdjustCommandsTest, TheRepairDriversMakeNoTryAfterAStop)
{
    giveRepairsWork(12, 8);
    using Run = std::function<void(const Problem&, Roster&, RunContext&, RunHost&)>;
    const struct {
        const char* name;
        Run run;
    } drivers[] = {
        {"フレックス要員", [](const Problem& p, Roster& r, RunContext& c, RunHost& h) { フレックス要員調整(p, r, c, h); }},
        {"優先割当", [](const Problem& p, Roster& r, RunContext& c, RunHost& h) { 優先割当調整(p, r, c, h); }},
        {"勤務回数下限Grp", [](const Problem& p, Roster& r, RunContext& c, RunHost& h) { 勤務回数下限Grp調整(p, r, c, h, false); }},
    };
    ui_.allowAnyMsg(true);
    ReloadConditions();
    reread();
    const Problem p = BuildProblem();
    int worked = 0;
    for (const auto& driver : drivers) {
        SCOPED_TRACE(driver.name);
        for (const bool stopped : {true, false}) {
            Roster r = CurrentRoster();
            RunContext c = RunContextFromGlobals();
            RunHost& host = headlessRunHost();
            c.host = &host;
            c.StopFlag = stopped;
            driver.run(p, r, c, host);
            if (stopped)
                EXPECT_TRUE(r == CurrentRoster()) << "a try was made after the stop";
            else
                worked += r == CurrentRoster() ? 0 : 1;
        }
    }
    EXPECT_GE(worked, 2) << "the drivers had work to do";
    ui_.allowAnyMsg(false);
}

// A repair from the menu that the host stops at its first poll publishes
// nothing it did not keep: the model and the sheet are as before.
TEST_F(AdjustCommandsTest, AMenuRepairStoppedAtItsFirstPollLeavesModelAndSheetAlone)
{
    giveRepairsWork(12, 8);
    class StoppingHost final : public SheetRunHost {
    public:
        int polls = 0;
        void poll(RunContext& c) override
        {
            ++polls;
            c.StopFlag = true;
        }
    } stopping;
    const struct {
        const char* name;
        void (*run)();
    } commands[] = {
        {"フレックス要員割当調整", mnuFlexYoin_Click},
        {"勤務回数下限調整(Grp)", mnuDebugMinKinmuModefyGrp_Click},
    };
    ui_.allowAnyMsg(true);
    for (const auto& command : commands) {
        SCOPED_TRACE(command.name);
        reread();
        const QString model = memoryRoster();
        const QString shown = sheetRoster();
        stopping.polls = 0;
        gApp.ShiftUnsaved = false;
        setRunHost(&stopping);
        command.run();
        setRunHost(nullptr);
        EXPECT_GT(stopping.polls, 0) << "the run reached a poll";
        EXPECT_EQ(memoryRoster(), model);
        EXPECT_FALSE(gApp.ShiftUnsaved) << "nothing changed, nothing to save";
        EXPECT_EQ(sheetRoster(), shown);
        gFlags.StopFlag = false;
    }
    ui_.allowAnyMsg(false);
}

}  // namespace
}  // namespace ros::test
