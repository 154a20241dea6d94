// The creation run of シフト表作成 on a copy of the ward sample (January
// 2027, random series -1), answered through the UI seam on the fake clock:
// the finished roster, its repeatability, the stop paths and a requirement
// nobody can meet.
#include "support/quiet_run.h"
#include "common/notices.h"
#include "common/state.h"
#include "model/day_counting.h"
#include "engine/run_entries.h"
#include "engine/run_progress.h"
#include "sheet_runs/progress.h"
#include "model/comb_rules.h"
#include "model/lookups.h"
#include "model/workbook/roster_colouring.h"
#include "model/workbook/roster_transfer.h"
#include "model/roster_utils.h"
#include "model/shift_kinds.h"
#include "model/judge_script.h"
#include "model/ward_refresh.h"
#include "platform/db/recordset.h"
#include "common/logs.h"
#include "script/judge_engine.h"
#include "sheet_runs/loaded_creation.h"
#include "sheet_runs/run_controls.h"
#include "support/roster_quality.h"

#include <QDir>

#include <algorithm>
#include <functional>
#include <vector>

using namespace ros;
using namespace ros::test;

namespace {

// Answers every question through a function (No to Yes/No questions and
// the default button otherwise, unless the test says more) and records it.
class RunUi final : public Ui {
public:
    std::function<int(const MsgBoxRequest&)> answerFn;
    std::vector<MsgBoxRequest> asked;
    std::vector<QString> decided;
    int msgBox(const MsgBoxRequest& r) override
    {
        asked.push_back(r);
        if (answerFn) {
            const int a = answerFn(r);
            if (a >= 0) return a;
        }
        const int set = r.buttons & 7;
        return set == btn::YesNo || set == btn::YesNoCancel ? answer::No : defaultAnswer(r.buttons);
    }
    QString inputBox(const InputBoxRequest&, bool* cancelled) override
    {
        *cancelled = true;
        return QString();
    }
    QString fileDialog(const FileDialogRequest&) override { return QString(); }
    std::function<void(const QString&)> onDecide;
    // The answer of the demand analysis (empty: its countdown decides).
    Value analysisAnswer;
    Value decide(const QString& dialog, const Value&) override
    {
        decided.push_back(dialog);
        if (onDecide) onDecide(dialog);
        return dialog == QStringLiteral("frm分析結果") ? analysisAnswer : Value();
    }
    bool askedTitle(const QString& title) const
    {
        for (const auto& r : asked)
            if (r.title == title) return true;
        return false;
    }
    bool askedText(const QString& text) const
    {
        for (const auto& r : asked)
            if (r.prompt.contains(text)) return true;
        return false;
    }
};

// A processing view that lets a test act while the run shows progress.
class HookView final : public ProcessingView {
public:
    std::function<void(const QString&)> onTrial;
    QStringList trials;
    void showWindow() override {}
    void hideWindow() override {}
    void unloadWindow() override {}
    void setTrialText(const QString& t) override
    {
        trials << t;
        if (onTrial) onTrial(t);
    }
    void setBar(int, int) override {}
    QStringList notes;
    void setNote(const QString& t, bool) override { notes << t; }
    void setRemaining(const QString&) override {}
    void setStopEnabled(bool) override {}
};

// Notices seen by the test; one text can trigger an action.
class HookNotices final : public NoticeWindows {
public:
    QString trigger;
    std::function<void()> action;
    QStringList shown;
    void show(NoticeForm, const QString& msg, qint32, qint32, int, int) override
    {
        shown << msg;
        if (!trigger.isEmpty() && msg.startsWith(trigger) && action) {
            auto a = action;
            action = nullptr;
            a();
        }
    }
    void unload(NoticeForm) override {}
    bool isLoaded(NoticeForm) const override { return false; }
    QRect geometryTwips(NoticeForm) const override { return QRect(0, 0, 3000, 600); }
    void moveTo(NoticeForm, int, int) override {}
    QSize screenTwips() const override { return QSize(28800, 16200); }
    void setBootProgress(const QString&) override {}
};

class WardCreationTest : public WardRefreshFixture {
protected:
    void SetUp() override
    {
        WardRefreshFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        startWard();
        windows_ = std::make_unique<RunWindowsInstalled>(&ui2_, &view_, &notices_);
    }
    void TearDown() override
    {
        windows_.reset();
        WardRefreshFixture::TearDown();
    }
    // Every table of the database, row by row.
    static QString dumpDb()
    {
        EXPECT_FALSE(OpenCn());
        QString out;
        db::Recordset tables;
        tables.open(Cn(), QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
        QStringList names;
        for (; !tables.eof(); tables.moveNext()) names << tables.value(0).toText();
        for (const QString& t : names) {
            db::Recordset rs;
            rs.open(Cn(), QStringLiteral("SELECT * FROM \"%1\"").arg(t));
            out += t + QLatin1Char('\n');
            for (; !rs.eof(); rs.moveNext()) {
                for (int c = 0; c < rs.fieldCount(); ++c) out += rs.value(c).toText() + QLatin1Char('\t');
                out += QLatin1Char('\n');
            }
        }
        return out;
    }
    static qint32 storedSeries()
    {
        return static_cast<qint32>(cellInt(GetDt(QStringLiteral("T_プログラム設定値"), QStringLiteral("乱数系列"))));
    }
    // The state of the main window and the sheet after any run.
    void expectIdle()
    {
        EXPECT_TRUE(gApp.ProcStatus.isEmpty());
        EXPECT_FALSE(gFlags.StopFlag);
        EXPECT_FALSE(gCreation.running);
        EXPECT_TRUE(window_.calls.contains(QStringLiteral("SetBusyCover false")) ||
                    window_.calls.contains(QStringLiteral("SetBusyCover 0")));
        EXPECT_TRUE(xlSheet->protectContents());
        EXPECT_NE(xlSheet->enableSelection(), xl::selection::NoSelection);
        EXPECT_FALSE(processingPanel().loaded());
        EXPECT_EQ(storedSeries(), -1);
    }
    std::unique_ptr<RunWindowsInstalled> windows_;
    RunUi ui2_;
    HookView view_;
    HookNotices notices_;
};

TEST_F(WardCreationTest, FullRosterThatKeepsTheRules)
{
    cmd勤務表作成_Click();
    expectIdle();
    const RosterModel& md = gModel;
    ASSERT_EQ(md.Mem_Rows, 30);
    ASSERT_EQ(md.Day_Cnt, 31);
    EXPECT_EQ(gRun.CreateResult, 1);
    EXPECT_TRUE(gRun.StaffSecured);
    EXPECT_TRUE(gApp.ShiftUnsaved);
    EXPECT_TRUE(ui2_.askedTitle(QStringLiteral("作成完了")));
    // The analysis window was asked and started the run by its countdown.
    ASSERT_FALSE(ui2_.decided.empty());
    EXPECT_EQ(ui2_.decided.front(), QStringLiteral("frm分析結果"));

    // Sheet, memory and the read-back agree.
    const QString memory = memoryRoster();
    EXPECT_EQ(sheetRoster(), memory);
    int from = 1, to = md.Day_Cnt;
    ReadTimeTable(from, to);
    EXPECT_EQ(memoryRoster(), memory);

    const bench::Quality q = bench::MeasureQuality();
    EXPECT_EQ(q.shortfall, 0);
    EXPECT_EQ(q.hardViolations, 0);
    // the ward as shipped adjusts the work days: every member on plan
    EXPECT_EQ(q.membersOffPlan, 0) << bench::QualityReport().toStdString();
    const qint32 night = ShiftNoOfName(QStringLiteral("夜勤"));
    for (int m = 1; m <= md.Mem_Rows; ++m) {
        int nights = 0, run = 0, longest = 0;
        for (int d = 1; d <= md.Day_Cnt; ++d) {
            const qint32 s = md.Time_Table(m, d);
            if (s == night) ++nights;
            run = IsRestShift(s) ? 0 : run + 1;
            longest = std::max(longest, run);
            const qint32 r = md.Reserve_Flag.get(m, d, 0);
            if (r > 0 && r < 100) {
                EXPECT_EQ(s, r) << "reservation of row " << m << " day " << d;
            }
        }
        EXPECT_LE(nights, 5) << m;
        EXPECT_LE(longest, 5) << m;
        // work days from the plan up to the plan and its tolerance
        EXPECT_EQ(WorkDayDeviation(m), 0.0f) << m;
    }
    for (int d = 1; d <= md.Day_Cnt; ++d) {
        QString detail;
        EXPECT_EQ(必須メンバー判定(d, detail), -1) << d << detail.toStdString();
        EXPECT_EQ(メンバー組合せ判定(0, d), 0) << d;
    }
}

// More active members than the roster sheet's rows: the run is refused with
// the limit and the number active, before anything changes.
TEST_F(WardCreationTest, TooManyActiveMembersRefuseTheRunAndChangeNothing)
{
    // A made roster first, so that an unchanged roster shows.
    cmd勤務表作成_Click();
    ASSERT_EQ(gRun.CreateResult, 1);
    int next = 5001, now = 30;
    for (const int active : {151, 300}) {
        SCOPED_TRACE(active);
        {
            db::Transaction tx(Cn());
            for (; now < active; ++now)
                Cn().execute(QStringLiteral("INSERT INTO \"T_名簿\" (\"ID\", \"除外\", \"氏名\", \"グループNo\") VALUES (?1, 0, 'x', 2)"),
                             {Value(next++)});
            tx.commit();
        }
        const QString db = dumpDb(), memory = memoryRoster(), sheet = sheetRoster();
        ui2_.asked.clear();
        gRun.CreateResult = 1;
        cmd勤務表作成_Click();
        const QString limit = QStringLiteral("シフト対象のメンバーは 150 人までです（シフト対象: %1 人）").arg(active);
        EXPECT_TRUE(ui2_.askedText(limit));
        EXPECT_EQ(ui2_.asked.size(), 1u);
        EXPECT_TRUE(ui2_.decided.size() == 1u) << "no analysis, no run";
        EXPECT_EQ(dumpDb(), db);
        EXPECT_EQ(memoryRoster(), memory);
        EXPECT_EQ(sheetRoster(), sheet);
        EXPECT_FALSE(gCreation.running);
    }
}

// Without a shift kind or without an active member the run is refused
// with what is missing, before anything changes.
TEST_F(WardCreationTest, NoKindsOrNoMembersRefuseTheRunSayingWhatIsMissing)
{
    cmd勤務表作成_Click();
    ASSERT_EQ(gRun.CreateResult, 1);
    const struct {
        const char* name;
        QStringList statements;
        const char* said;
    } cases[] = {
        {"no kinds", {QStringLiteral("DELETE FROM \"T_勤務種別表\"")}, "勤務種別が登録されていないため"},
        {"no active member", {QStringLiteral("UPDATE \"T_名簿\" SET \"除外\" = 1")}, "シフト対象のメンバーが登録されていないため"},
        {"neither",
         {QStringLiteral("DELETE FROM \"T_勤務種別表\""), QStringLiteral("DELETE FROM \"T_名簿\"")},
         "勤務種別とシフト対象のメンバーが登録されていないため"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(OpenCn());
        for (const char* t : {"T_勤務種別表", "T_名簿"})
            Cn().execute(QStringLiteral("CREATE TABLE \"keep_%1\" AS SELECT * FROM \"%1\"").arg(QString::fromUtf8(t)));
        for (const QString& sql : c.statements) Cn().execute(sql);
        const QString db = dumpDb(), memory = memoryRoster(), sheet = sheetRoster();
        ui2_.asked.clear();
        gRun.CreateResult = 1;
        cmd勤務表作成_Click();
        EXPECT_TRUE(ui2_.askedText(QString::fromUtf8(c.said)));
        EXPECT_EQ(ui2_.asked.size(), 1u);
        EXPECT_EQ(dumpDb(), db);
        EXPECT_EQ(memoryRoster(), memory);
        EXPECT_EQ(sheetRoster(), sheet);
        EXPECT_FALSE(gCreation.running);
        ASSERT_FALSE(OpenCn());
        for (const char* t : {"T_勤務種別表", "T_名簿"}) {
            const QString table = QString::fromUtf8(t);
            Cn().execute(QStringLiteral("DELETE FROM \"%1\"").arg(table));
            Cn().execute(QStringLiteral("INSERT INTO \"%1\" SELECT * FROM \"keep_%1\"").arg(table));
            Cn().execute(QStringLiteral("DROP TABLE \"keep_%1\"").arg(table));
        }
    }
}

// A new nurse and her preceptor (2004 and 2018) both on 夜勤 every
// Thursday: a required combination of two listing the two, with the
// ward's chain 夜勤 → 明け → 公休, then with 2018 reserved on 夜勤 on three
// of the Thursdays, then with 遅番 → 夜勤 before the chain and the ward's
// other combinations removed. Every run is complete, keeps every required
// chain and has the two on 夜勤 each Thursday.
TEST_F(WardCreationTest, AFullTeamOnThursdayNightsKeepsEveryChain)
{
    sql(QStringLiteral("INSERT INTO \"T_Work_組み合せ条件\" (\"No\", \"勤務\", \"人数\", \"条件No\", \"努力\") VALUES (7, 4, 2, 'A', 0)"));
    sql(QStringLiteral("INSERT INTO \"T_Work_組み合せ条件_Sub\" (\"No\", \"Id\") VALUES (7, 2004), (7, 2018)"));
    sql(QStringLiteral("UPDATE \"T_曜日別条件\" SET \"木曜\" = 1 WHERE \"No\" = 1"));
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("曜日別条件使用_必須"), Value(-1));
    struct Case {
        const char* name;
        std::vector<qint32> series;
        const char* more;  // statements before the runs, ';' apart
    };
    const Case cases[] = {
        {"夜勤 → 明け → 公休", {-2}, ""},
        {"2018 reserved on three Thursdays", {-5, -7},
         "INSERT INTO \"T_Work_予約\" (\"ID\", \"日付\", \"勤務\") VALUES (2018, 7, 4), (2018, 14, 4), (2018, 28, 4)"},
        {"遅番 → 夜勤 → 明け → 公休", {-1},
         "DELETE FROM \"T_Work_予約\" WHERE \"ID\" = 2018;"
         "DELETE FROM \"T_Work_組み合せ条件\" WHERE \"No\" IN (1, 6);"
         "DELETE FROM \"T_Work_組み合せ条件_Sub\" WHERE \"No\" IN (1, 6);"
         "INSERT INTO \"T_HissuPattern\" (\"No\", \"d1\", \"d2\") VALUES (3, 4, 8)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& statement : QString::fromUtf8(c.more).split(QLatin1Char(';'), Qt::SkipEmptyParts)) sql(statement);
        for (const qint32 series : c.series) {
            SCOPED_TRACE(series);
            PutDt(QStringLiteral("T_プログラム設定値"), QStringLiteral("乱数系列"), Value(series));
            gRun.乱数系列 = series;
            cmd勤務表作成_Click();
            EXPECT_EQ(gRun.CreateResult, 1);
            const bench::Quality q = bench::MeasureQuality();
            EXPECT_EQ(q.shortfall, 0);
            EXPECT_EQ(q.hardViolations, 0) << bench::QualityReport().toStdString();
            const qint32 night = ShiftNoOfName(QStringLiteral("夜勤"));
            for (const qint32 id : {2004, 2018})
                for (const int d : {7, 14, 21, 28}) EXPECT_EQ(gModel.Time_Table(MemberIndexOfId(id), d), night) << id << " " << d;
        }
    }
}

TEST_F(WardCreationTest, DayCountAdjustmentMeetsEveryPlan)
{
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("勤務日数調整"), Value(-1));
    cmd勤務表作成_Click();
    expectIdle();
    EXPECT_EQ(gRun.CreateResult, 1);
    QString text;
    EXPECT_EQ(WorkDayDeviationReport(text), 0) << text.toStdString();
    const bench::Quality q = bench::MeasureQuality();
    EXPECT_EQ(q.shortfall, 0);
    EXPECT_EQ(q.membersOffPlan, 0);
    EXPECT_EQ(q.hardViolations, 0) << bench::QualityReport().toStdString();
}

// The restore question of a best-shift run comes while the run's speed
// mode holds the roster window's drawing: the roster is drawn for the
// question and the speed mode is as it was afterwards.
TEST_F(WardCreationTest, TheRestoreQuestionIsAskedWithTheRosterDrawn)
{
    for (const bool before : {false, true}) {
        xlApp->setScreenUpdating(before);
        bool drawn = false;
        ui2_.answerFn = [&](const MsgBoxRequest&) {
            drawn = xlApp->screenUpdating();
            return answer::Yes;
        };
        EXPECT_EQ(AskWithRosterDrawn(QStringLiteral("試行内で作成されたベストシフト表を復元しますか？"), btn::YesNo,
                                     QStringLiteral("最優秀シフト表")),
                  answer::Yes);
        EXPECT_TRUE(drawn) << before;
        EXPECT_EQ(xlApp->screenUpdating(), before);
    }
    ui2_.answerFn = nullptr;
}

TEST_F(WardCreationTest, SameSeriesSameRosterAndLogs)
{
    cmd勤務表作成_Click();
    const QString first = memoryRoster();
    const QString warning = ReadLogText(QStringLiteral("log_warning.txt"));
    const QString result = ReadLogText(QStringLiteral("log_result.txt"));
    clock_.advance(123457);  // another time of day must not matter
    cmd勤務表作成_Click();
    EXPECT_EQ(memoryRoster(), first);
    EXPECT_EQ(ReadLogText(QStringLiteral("log_warning.txt")), warning);
    EXPECT_EQ(ReadLogText(QStringLiteral("log_result.txt")), result);
    EXPECT_EQ(storedSeries(), -1);
}

// Stops: the run ends within one poll, the database is as it was, nothing
// is unsaved and the main window is idle.
class WardStopTest : public WardCreationTest {
protected:
    void SetUp() override
    {
        WardCreationTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        memoryBefore_ = memoryRoster();
        sheetBefore_ = sheetRoster();
    }
    // A refused run publishes nothing: the model and the sheet are as
    // before it.
    void expectStoppedCleanly(const QString& before)
    {
        EXPECT_EQ(memoryRoster(), memoryBefore_);
        EXPECT_EQ(sheetRoster(), sheetBefore_);
        expectIdle();
        EXPECT_FALSE(gApp.ShiftUnsaved);
        EXPECT_NE(gRun.CreateResult, 1);
        EXPECT_FALSE(ui2_.askedTitle(QStringLiteral("作成完了")));
        EXPECT_EQ(dumpDb(), before);
    }
    int yesToStop(const MsgBoxRequest& r)
    {
        return r.prompt == QStringLiteral("中止しますか？") ? answer::Yes : -1;
    }
    // The boxes of a run that ended without a roster of its own, saying so.
    QStringList stoppedSaid() const
    {
        QStringList said;
        for (const MsgBoxRequest& r : ui2_.asked)
            if (r.title == QStringLiteral("作成中止")) said << r.prompt;
        return said;
    }
    // One such box, with the text and what became of the roster.
    void expectOneStoppedBox(const QString& text)
    {
        const QStringList said = stoppedSaid();
        ASSERT_EQ(said.size(), 1) << said.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(said[0].contains(text)) << said[0].toStdString();
        EXPECT_TRUE(said[0].contains(QStringLiteral("シフト表は作成前のままです。"))) << said[0].toStdString();
    }
    QString memoryBefore_, sheetBefore_;
};

// The demand analysis stops the run: no attempt, nothing published, and one
// box that stays until answered says why, with the figures, whether the
// countdown decided (a demand over 100 %, the weekly limit's too, nobody
// available) or the planner chose 中止.
TEST_F(WardStopTest, AnAnalysisThatStopsTheRunSaysWhyInOneBox)
{
    const QString off = QStringLiteral("UPDATE \"T_Work_予定休み数\" SET \"予定休み数\" = ");
    const QString weekly = QStringLiteral("UPDATE \"T_基本設定\" SET \"基点曜日\" = ?1, \"週間勤務日数上限\" = ?2");
    const Value baseDay = GetDt(QStringLiteral("T_基本設定"), QStringLiteral("基点曜日"));
    const Value weekLimit = GetDt(QStringLiteral("T_基本設定"), QStringLiteral("週間勤務日数上限"));
    const struct {
        const char* name;
        std::function<void()> change, undo;
        Value answer;  // the window's (empty: its countdown decides)
        const char* said;
        bool goOnHint;
    } cases[] = {
        {"中止 chosen at 94.8 %", [] {}, [] {}, Value(1), "分析結果で「中止」が選ばれたため、シフト表の作成を中止しました。", false},
        {"a demand over 100 % (567 of 478: three planned days off more each)",
         [&] { sql(off + QStringLiteral("\"予定休み数\" + 3")); }, [&] { sql(off + QStringLiteral("\"予定休み数\" - 3")); },
         Value(),
         "要求率が100%を超えているため、シフト表の作成を中止しました。\r\n（要求人員総数 567、動員可能人日 478 (+30 許容日数計)、"
         "要求率 118.6% (111.6%)）",
         true},
        {"the weekly limit's demand over 100 %", [&] { sql(weekly, {Value(1), Value(4)}); },
         [&] { sql(weekly, {baseDay, weekLimit}); }, Value(),
         "週間勤務日数上限からの要求率が100%を超えているため、シフト表の作成を中止しました。\r\n（要求人員総数 567、"
         "週間勤務日数上限からの動員可能人日 531、要求率 106.7%）",
         true},
        {"nobody available", [&] { sql(off + QStringLiteral("31")); }, [] {}, Value(),
         "要求率が100%を超えているため、シフト表の作成を中止しました。\r\n（要求人員総数 567、動員可能人日 0 (+30 許容日数計)、"
         "要求率 ∞% (1890.0%)）",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        const QString before = dumpDb();
        ui2_.asked.clear();
        view_.trials.clear();
        ui2_.analysisAnswer = c.answer;
        cmd勤務表作成_Click();
        EXPECT_TRUE(view_.trials.isEmpty()) << "no try";
        expectStoppedCleanly(before);
        EXPECT_FALSE(LastRunPublished());
        expectOneStoppedBox(QString::fromUtf8(c.said));
        EXPECT_EQ(stoppedSaid().value(0).contains(QStringLiteral("「やってくれ」を押して下さい。")), c.goOnHint);
        EXPECT_TRUE(ReadLogText(QStringLiteral("log.txt")).contains(QStringLiteral("シフト表作成: ") + QString::fromUtf8(c.said).left(20)));
        c.undo();
    }
}

// Members the load cannot read (their table is gone): the open tells its
// error, and the run, which has nothing to make, says so in one box; no
// roster of its own (the load's cleared one) is published or marked
// unsaved, and the database is as it was.
TEST_F(WardStopTest, MembersThatCannotBeReadEndTheRunWithAWord)
{
    sql(QStringLiteral("ALTER TABLE \"T_Work_予定休み数\" RENAME TO \"x_予定休み数\""));
    const QString before = dumpDb();
    cmd勤務表作成_Click();
    EXPECT_TRUE(ui2_.askedText(QStringLiteral("no such table: T_Work_予定休み数")));
    expectOneStoppedBox(QStringLiteral("シフト対象のメンバーを読み込めなかったため、シフト表を作成できませんでした。"));
    EXPECT_FALSE(LastRunPublished());
    EXPECT_FALSE(gApp.ShiftUnsaved);
    EXPECT_TRUE(view_.trials.isEmpty()) << "no try";
    EXPECT_FALSE(ui2_.askedTitle(QStringLiteral("作成完了")));
    EXPECT_EQ(dumpDb(), before);
    expectIdle();
}

// A stop with the model and the sheet holding a roster already: both keep
// it.
TEST_F(WardStopTest, AStopKeepsTheRosterShownBefore)
{
    cmd勤務表作成_Click();
    ASSERT_EQ(gRun.CreateResult, 1);
    memoryBefore_ = memoryRoster();
    sheetBefore_ = sheetRoster();
    ASSERT_EQ(memoryBefore_, sheetBefore_);
    gApp.ShiftUnsaved = false;
    const QString before = dumpDb();
    ui2_.asked.clear();
    ui2_.answerFn = [this](const MsgBoxRequest& r) { return yesToStop(r); };
    int fills = 0;
    view_.onTrial = [&](const QString& t) {
        if (t.contains(QLatin1Char('/')) && ++fills == 10) processingPanel().stopButton();
    };
    cmd勤務表作成_Click();
    EXPECT_EQ(fills, 10);
    expectStoppedCleanly(before);
    expectOneStoppedBox(QStringLiteral("シフト表ができる前に作成を中止しました。"));
}

TEST_F(WardStopTest, StopInTheProcessingWindowDuringTheFill)
{
    const QString before = dumpDb();
    ui2_.answerFn = [this](const MsgBoxRequest& r) { return yesToStop(r); };
    int fills = 0;
    view_.onTrial = [&](const QString& t) {
        if (t.contains(QLatin1Char('/')) && ++fills == 10) processingPanel().stopButton();
    };
    cmd勤務表作成_Click();
    EXPECT_EQ(fills, 10);  // no try after the stop
    EXPECT_TRUE(ui2_.askedTitle(QStringLiteral("中止の確認")));
    expectStoppedCleanly(before);
    expectOneStoppedBox(QStringLiteral("シフト表ができる前に作成を中止しました。"));
}

TEST_F(WardStopTest, StopDuringTheCountdown)
{
    // a countdown needs a failed cycle
    toleranceFromThirdCycle();
    const QString before = dumpDb();
    const QString memoryAtStart = memoryRoster();
    ui2_.answerFn = [this](const MsgBoxRequest& r) { return yesToStop(r); };
    int ticks = 0;
    view_.onTrial = [&](const QString& t) {
        if (!t.contains(QLatin1Char('/')) && ++ticks == 3) cmd停止_MouseUp();
    };
    cmd勤務表作成_Click();
    EXPECT_EQ(ticks, 3);
    EXPECT_TRUE(ui2_.askedTitle(QStringLiteral("中止")));
    // The countdown follows a failed cycle; on the ward's seeded series the
    // cycle failed on a day, so the stop shows it as the furthest cycle,
    // saying so, with the sheet as memory and nothing stored.
    EXPECT_NE(memoryRoster(), memoryAtStart);
    EXPECT_TRUE(ui2_.askedText(QStringLiteral("最も先まで進んだ1回目の試行")));
    EXPECT_EQ(sheetRoster(), memoryRoster());
    EXPECT_EQ(dumpDb(), before);
    expectIdle();
}

// 停止 in the day-count repair of the run's first complete pass: the run
// does not throw the pass away; it is finished (the repairs and the
// optimiser) and shown, and the planner can save it.
TEST_F(WardStopTest, StopOnTheStopButtonInTheDayCountRepair)
{
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("勤務日数調整"), Value(-1));
    PutDt(QStringLiteral("T_設定値"), QStringLiteral("経過表示"), Value(1));
    ui2_.answerFn = [this](const MsgBoxRequest& r) { return yesToStop(r); };
    bool stopped = false;
    notices_.trigger = QStringLiteral("勤務日数調整中");
    notices_.action = [&] {
        stopped = true;
        cmd停止_MouseUp();
    };
    cmd勤務表作成_Click();
    ASSERT_TRUE(stopped);
    EXPECT_TRUE(window_.calls.contains(QStringLiteral("SetMenuEnabled cmd停止 false")) ||
                window_.calls.contains(QStringLiteral("SetMenuEnabled cmd停止 0")));
    EXPECT_EQ(gRun.CreateResult, 1);
    EXPECT_TRUE(gApp.ShiftUnsaved);
    EXPECT_TRUE(view_.notes.contains(QStringLiteral("1回目の試行で完成したシフト表を仕上げ中")));
    EXPECT_TRUE(ui2_.askedTitle(QStringLiteral("作成完了")));
    EXPECT_EQ(sheetRoster(), memoryRoster());
    EXPECT_EQ(bench::MeasureQuality().shortfall, 0);
    expectIdle();
}

TEST_F(WardStopTest, TimeLimitOnTheClock)
{
    PutDt(QStringLiteral("T_設定値"), QStringLiteral("作成時間上限"), Value(1));
    const QString before = dumpDb();
    // Each try display moves the clock on by 2.5 s.
    int fills = 0;
    view_.onTrial = [&](const QString& t) {
        if (t.contains(QLatin1Char('/'))) {
            ++fills;
            clock_.advance(2500);
        }
    };
    cmd勤務表作成_Click();
    EXPECT_TRUE(ui2_.askedText(QStringLiteral("制限時間の1分が過ぎました！")));
    EXPECT_LE(fills, 25);
    expectStoppedCleanly(before);
    expectOneStoppedBox(QStringLiteral("シフト表ができる前に作成を中止しました。"));
}

TEST_F(WardStopTest, AStepThatThrows)
{
    const QString before = dumpDb();
    int fills = 0;
    view_.onTrial = [&](const QString& t) {
        if (t.contains(QLatin1Char('/')) && ++fills == 10) throw RosError(9, QStringLiteral("インデックスが有効範囲にありません。"));
    };
    cmd勤務表作成_Click();
    EXPECT_TRUE(ui2_.askedText(QStringLiteral("9 インデックスが有効範囲にありません。")));
    expectStoppedCleanly(before);
    EXPECT_TRUE(stoppedSaid().isEmpty()) << "the error's box says it";
}

// Settings at their edges: the run ends idle, inside the arrays, with the
// database as it was.
TEST_F(WardStopTest, SettingsAtTheirEdges)
{
    const struct {
        const char* name;
        std::function<void()> setUp;
    } cases[] = {
        {"試行回数 0", [] { PutDt(QStringLiteral("T_設定値"), QStringLiteral("試行回数"), Value(0)); }},
        {"試行回数 empty", [] { PutDt(QStringLiteral("T_設定値"), QStringLiteral("試行回数"), Value::null()); }},
        {"均等化試行回数 -1", [] { PutDt(QStringLiteral("T_基本設定"), QStringLiteral("均等化試行回数"), Value(-1)); }},
        {"no 確保成功 wait", [this] { sql(QStringLiteral("DELETE FROM \"T_動作_間\" WHERE \"間名\" = '確保成功'")); }},
        {"28 days", [] {
             PutDt(QStringLiteral("T_PrimeData"), QStringLiteral("作成月"), Value(2));
             強制情報更新(false);
         }},
    };
    // A day that no try fills makes the run retry until its limit.
    PutDt(QStringLiteral("T_設定値"), QStringLiteral("作成時間上限"), Value(1));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.setUp();
        const QString before = dumpDb();
        ui2_.asked.clear();
        cmd勤務表作成_Click();
        expectIdle();
        EXPECT_EQ(dumpDb(), before);
    }
    EXPECT_EQ(gModel.Day_Cnt, 28);
}

// Rest runs over the limit after the repair: with automatic retry the
// notice starts a new pass (until the time limit), without it a warning
// box lets the pass succeed.
TEST_F(WardStopTest, RestRunsOverTheLimit)
{
    // Every member on plan (the rest-run test follows only then), and no
    // rest of more than a day; the rest exchanges, which would shorten the
    // runs, and the stored months are left out.
    withoutSampleAdjustments();
    withoutForbiddenSequence();
    // A work day more for everyone, so that the month has room to spare
    // (the sample's days off take exactly what its staffing needs).
    sql(QStringLiteral("UPDATE \"T_Work_予定休み数\" SET \"予定休み数\" = \"予定休み数\" - 1"));
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("勤務日数調整"), Value(-1));
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("連続休み日数上限"), Value(1));
    PutDt(QStringLiteral("T_設定値"), QStringLiteral("作成時間上限"), Value(1));
    PutDt(QStringLiteral("T_設定値"), QStringLiteral("自動再挑戦"), Value(-1));
    cmd勤務表作成_Click();
    EXPECT_GE(gRun.BestTryNo, 2);
    EXPECT_TRUE(std::count(ui2_.decided.begin(), ui2_.decided.end(), QStringLiteral("frmMsgWait")) >= 1);
    // Either the limit ended a later pass, and the run ends as a success
    // only when it put an earlier complete pass back and says so, or a
    // later pass came out within the rules before the limit.
    const bool restored = ui2_.askedText(QStringLiteral("回目の試行で完成したシフト表"));
    const bool done = ui2_.askedTitle(QStringLiteral("作成完了"));
    if (restored) {
        EXPECT_TRUE(done);
    }
    EXPECT_EQ(gApp.ShiftUnsaved, LastRunPublished()) << "a roster the run shows is not the stored one";
    expectIdle();

    PutDt(QStringLiteral("T_設定値"), QStringLiteral("自動再挑戦"), Value(0));
    ui2_.asked.clear();
    cmd勤務表作成_Click();
    EXPECT_EQ(gRun.BestTryNo, 1);
    EXPECT_TRUE(ui2_.askedText(QStringLiteral("連続休み日数超過が発生しました。")));
    EXPECT_EQ(gRun.CreateResult, 1);
    EXPECT_TRUE(gApp.ShiftUnsaved);
    expectIdle();
}

// With automatic retry, every pass that made a complete roster and was
// retried (rest runs over the limit) is a candidate; a stop or the time
// limit in a later pass puts the best of them back, on the sheet too, and
// the result message says so.
class WardRetryTest : public WardStopTest {
protected:
    void SetUp() override
    {
        WardStopTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The passes must fail on the rest runs, as in the test above.
        withoutSampleAdjustments();
        withoutForbiddenSequence();
        PutDt(QStringLiteral("T_基本設定"), QStringLiteral("勤務日数調整"), Value(-1));
        PutDt(QStringLiteral("T_基本設定"), QStringLiteral("連続休み日数上限"), Value(1));
        PutDt(QStringLiteral("T_設定値"), QStringLiteral("自動再挑戦"), Value(-1));
        // The roster each retry notice leaves behind (on the sheet: the
        // model waits for the end of the run).
        ui2_.onDecide = [this](const QString& dialog) {
            if (dialog == QStringLiteral("frmMsgWait")) retried << sheetRoster();
        };
    }
    // The first pass is put back and finished (the repairs and the
    // optimiser) with the processing window showing it, then published.
    void expectFirstPassRestored()
    {
        ASSERT_EQ(retried.size(), 1) << "one complete pass before the end";
        EXPECT_EQ(gRun.BestTryNo, 2);
        EXPECT_EQ(gRun.CreateResult, 1);
        EXPECT_TRUE(gApp.ShiftUnsaved);
        EXPECT_TRUE(view_.notes.contains(QStringLiteral("1回目の試行で完成したシフト表を仕上げ中")));
        const QString published = memoryRoster();
        EXPECT_EQ(sheetRoster(), published);
        int from = 1, to = gModel.Day_Cnt;
        ReadTimeTable(from, to);
        EXPECT_EQ(memoryRoster(), published) << "it survives a read of the sheet";
        ASSERT_TRUE(ui2_.askedTitle(QStringLiteral("作成完了")));
        EXPECT_TRUE(ui2_.askedText(QStringLiteral("作成が途中で終了したため、1回目の試行で完成したシフト表")));
        const bench::Quality q = bench::MeasureQuality();
        EXPECT_EQ(q.shortfall, 0);
        expectIdle();
    }
    QStringList retried;
};

TEST_F(WardRetryTest, AStopInALaterPassRestoresTheBestCompletePass)
{
    ui2_.answerFn = [this](const MsgBoxRequest& r) { return yesToStop(r); };
    int fills = 0;
    view_.onTrial = [&](const QString& t) {
        if (!retried.isEmpty() && t.contains(QLatin1Char('/')) && ++fills == 10) processingPanel().stopButton();
    };
    cmd勤務表作成_Click();
    EXPECT_EQ(fills, 10);
    expectFirstPassRestored();
}

TEST_F(WardRetryTest, TheTimeLimitInALaterPassRestoresTheBestCompletePass)
{
    PutDt(QStringLiteral("T_設定値"), QStringLiteral("作成時間上限"), Value(5));
    bool late = false;
    view_.onTrial = [&](const QString& t) {
        if (!retried.isEmpty() && t.contains(QLatin1Char('/')) && !late) {
            late = true;
            clock_.advance(5 * 60 * 1000);
        }
    };
    cmd勤務表作成_Click();
    EXPECT_TRUE(ui2_.askedText(QStringLiteral("制限時間の5分が過ぎました！")));
    expectFirstPassRestored();
}

// The logs a restored pass leaves are its own: the warning log as that
// pass left it (with what its finishing adds), never the last cycle's.
TEST_F(WardRetryTest, TheRestoredPassLeavesItsOwnLogs)
{
    ui2_.answerFn = [this](const MsgBoxRequest& r) { return yesToStop(r); };
    QString firstPassWarnings;
    bool kept = false;
    ui2_.onDecide = [&](const QString& dialog) {
        if (dialog != QStringLiteral("frmMsgWait")) return;
        retried << sheetRoster();
        if (!kept) firstPassWarnings = ReadLogText(QStringLiteral("log_warning.txt"));
        kept = true;
    };
    int fills = 0;
    bool marked = false;
    view_.onTrial = [&](const QString& t) {
        if (retried.isEmpty() || !t.contains(QLatin1Char('/'))) return;
        // A line that only the later pass wrote.
        if (!marked) LogWarning(1, QStringLiteral(" 後の試行だけの行"));
        marked = true;
        if (++fills == 10) processingPanel().stopButton();
    };
    cmd勤務表作成_Click();
    expectFirstPassRestored();
    const QString after = ReadLogText(QStringLiteral("log_warning.txt"));
    EXPECT_TRUE(after.startsWith(firstPassWarnings)) << after.toStdString();
    EXPECT_FALSE(after.contains(QStringLiteral("後の試行だけの行"))) << after.toStdString();
}

// The time limit in the first pass's day-count repair, before any pass
// was kept: the pass is finished and shown, not the roster from before.
TEST_F(WardRetryTest, TheTimeLimitInTheFirstPassesRepairShowsItFinished)
{
    PutDt(QStringLiteral("T_設定値"), QStringLiteral("作成時間上限"), Value(5));
    notices_.trigger = QStringLiteral("★★ 確保成功 ★★");
    notices_.action = [this] { clock_.advance(5 * 60 * 1000); };
    cmd勤務表作成_Click();
    EXPECT_TRUE(ui2_.askedText(QStringLiteral("制限時間の5分が過ぎました！")));
    EXPECT_EQ(gRun.BestTryNo, 1);
    EXPECT_EQ(gRun.CreateResult, 1);
    EXPECT_TRUE(gApp.ShiftUnsaved);
    EXPECT_TRUE(view_.notes.contains(QStringLiteral("1回目の試行で完成したシフト表を仕上げ中")));
    EXPECT_EQ(sheetRoster(), memoryRoster());
    EXPECT_TRUE(ui2_.askedTitle(QStringLiteral("作成完了")));
    EXPECT_EQ(bench::MeasureQuality().shortfall, 0);
    expectIdle();
}

// A run without a complete pass has nothing to put back.
TEST_F(WardRetryTest, NothingIsRestoredWithoutACompletePass)
{
    ui2_.answerFn = [this](const MsgBoxRequest& r) { return yesToStop(r); };
    int fills = 0;
    view_.onTrial = [&](const QString& t) {
        if (t.contains(QLatin1Char('/')) && ++fills == 10) processingPanel().stopButton();
    };
    const QString before = dumpDb();
    cmd勤務表作成_Click();
    EXPECT_TRUE(retried.isEmpty());
    EXPECT_FALSE(ui2_.askedText(QStringLiteral("回目の試行で完成したシフト表")));
    expectStoppedCleanly(before);
}

// The stored series is put back whole on every exit, an error included.
TEST_F(WardStopTest, SeriesBeyondSixteenBitsIsPutBackAfterAnError)
{
    PutDt(QStringLiteral("T_プログラム設定値"), QStringLiteral("乱数系列"), Value(-70000));
    view_.onTrial = [](const QString&) { throw RosError(5, QStringLiteral("プロシージャの呼び出し、または引数が不正です。")); };
    cmd勤務表作成_Click();
    EXPECT_EQ(storedSeries(), -70000);
    EXPECT_EQ(gRun.乱数系列, -70000);
    EXPECT_TRUE(gApp.ProcStatus.isEmpty());
}

// A kind that everyone is barred from on one day.
class WardImpossibleTest : public WardCreationTest {
protected:
    // A kind on day 5, stored as the database stores impossible shifts.
    void barEveryoneFromDayShift(const QString& kind = QStringLiteral("日勤"))
    {
        const qint32 no = ShiftNoOfName(kind);
        ASSERT_GT(no, 0);
        const qint32 mask = IsFlagNoBase() ? ShiftBit(no) : ShiftBit(ShiftPosOf(no));
        sql(QStringLiteral("DELETE FROM \"T_Work_不可\" WHERE \"日付\" = 5"));
        sql(QStringLiteral("INSERT INTO \"T_Work_不可\" (\"ID\", \"日付\", \"勤務\") SELECT \"ID\", 5, ?1 FROM \"T_名簿\" WHERE \"除外\" = 0"),
            {Value(mask)});
    }
};

TEST_F(WardImpossibleTest, WithoutRetryOnePassAndTheErrorQuestion)
{
    PutDt(QStringLiteral("T_設定値"), QStringLiteral("自動再挑戦"), Value(0));
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("確保条件緩和"), Value(0));
    barEveryoneFromDayShift(QStringLiteral("遅番"));
    cmd勤務表作成_Click();
    EXPECT_EQ(gRun.BestTryNo, 1);
    EXPECT_NE(gRun.CreateResult, 1);
    EXPECT_TRUE(gApp.ShiftUnsaved) << "the failed roster shown is not the stored one: the exit asks";
    EXPECT_TRUE(ui2_.askedTitle(QStringLiteral("確保エラー")));
    const QString report = ReadLogText(QStringLiteral("log_result.txt"));
    // The report names the day and kind nobody fits and why each member was
    // refused.
    EXPECT_TRUE(report.contains(QStringLiteral("月日=01/05,勤務=3(遅番),適合無し"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("→不可:個人不可条件と一致"))) << report.toStdString();
    expectIdle();
}

TEST_F(WardImpossibleTest, WithRetryCyclesUntilTheLimit)
{
    PutDt(QStringLiteral("T_設定値"), QStringLiteral("自動再挑戦"), Value(-1));
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("確保条件緩和"), Value(0));
    PutDt(QStringLiteral("T_設定値"), QStringLiteral("作成時間上限"), Value(1));
    barEveryoneFromDayShift();
    cmd勤務表作成_Click();
    // Each cycle waits 5 s of countdown (and 2 s of notice): the limit of
    // a minute ends the run after some cycles.
    const QStringList& t = view_.trials;
    EXPECT_TRUE(t.contains(QStringLiteral("2  1/") + QString::number(gSettings.試行回数))) << t.join(' ').toStdString();
    EXPECT_GE(gRun.RetryNo, 3);
    EXPECT_TRUE(ui2_.askedText(QStringLiteral("制限時間の1分が過ぎました！")));
    // No cycle got past day 5: the furthest one is shown, days 1 to 4
    // staffed, and the failure box says so first.
    EXPECT_TRUE(ui2_.askedText(QStringLiteral("完成した試行がないまま作成が終了したため、最も先まで進んだ")));
    EXPECT_TRUE(ui2_.askedText(QStringLiteral("1月5日で確保失敗")));
    EXPECT_TRUE(ui2_.askedTitle(QStringLiteral("確保エラー")));
    EXPECT_EQ(sheetRoster(), memoryRoster());
    for (int d = 1; d <= 4; ++d)
        for (int k = 1; k <= gModel.Type_Cnt; ++k)
            EXPECT_GE(CountShiftOnDay(ShiftNoAt(k), d), gModel.Require_Table(k, d)) << "day " << d << " kind " << k;
    // After the day no work but what a reservation or a chain begun before
    // it holds.
    for (int m = 1; m <= gModel.Mem_Rows; ++m)
        for (int d = 7; d <= gModel.Day_Cnt; ++d)
            if (gModel.Reserve_Flag.get(m, d, 0) == 0 && gModel.Reserve_Flag.get(m, d - 1, 0) == 0 &&
                gModel.Reserve_Flag.get(m, d - 2, 0) == 0) {
                EXPECT_TRUE(IsRestShift(gModel.Time_Table(m, d))) << m << " day " << d;
            }
    EXPECT_NE(gRun.CreateResult, 1);
    EXPECT_TRUE(gApp.ShiftUnsaved) << "the failed roster shown is not the stored one: the exit asks";
    expectIdle();
}

// A judgement script that fails on the first cell it judges: after the
// script's own box the run ends with the message that the creation was
// abandoned, naming the member and the day; the roster is as before. One
// that refuses every cell: no day is ever staffed, the run retries until
// its limit and shows its furthest cycle with the failure box.
class WardScriptRunTest : public WardStopTest {
protected:
    void SetUp() override
    {
        WardStopTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        InstallJudgeScript();
    }
    void TearDown() override
    {
        ReleaseScriptCtl();
        SetJudgeScript(nullptr);
        WardStopTest::TearDown();
    }
    void useScript(const char* body)
    {
        PutDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptUse"), Value(1));
        PutDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptLang"), Value(QStringLiteral("VBScript")));
        PutDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptVB"),
              Value(QStringLiteral("Function JudgeKinmu()\n") + QString::fromUtf8(body) + QStringLiteral("\nEnd Function")));
    }
};

TEST_F(WardScriptRunTest, AScriptThatFailsOnTheFirstCellAbandonsTheRun)
{
    useScript("  JudgeKinmu = 1 / 0");
    const QString before = dumpDb();
    cmd勤務表作成_Click();
    ASSERT_TRUE(ui2_.askedTitle(QStringLiteral("スクリプト実行結果")));
    ASSERT_TRUE(ui2_.askedTitle(QStringLiteral("作成中止")));
    size_t scriptBox = 0, abandoned = 0;
    for (size_t i = 0; i < ui2_.asked.size(); ++i) {
        if (ui2_.asked[i].title == QStringLiteral("スクリプト実行結果") && scriptBox == 0) scriptBox = i + 1;
        if (ui2_.asked[i].title == QStringLiteral("作成中止")) abandoned = i + 1;
    }
    EXPECT_LT(scriptBox, abandoned) << "the script's own box comes first";
    const QString text = ui2_.asked[abandoned - 1].prompt;
    EXPECT_TRUE(text.startsWith(QStringLiteral("判定スクリプトがエラーになったため、シフト表の作成を中止しました（"))) << text.toStdString();
    bool named = false;
    for (int m = 1; m <= gModel.Mem_Rows && !named; ++m)
        named = text.contains(cellText(gModel.Member_Table(m, mcol::氏名)) + QStringLiteral("（ID ") + QString::number(MemberIdOf(m)) +
                              QStringLiteral("）の"));
    EXPECT_TRUE(named) << text.toStdString();
    // The first cell judged is the 明 that 1002's reserved 夜 of the 15th
    // lays at the run's start.
    EXPECT_TRUE(text.contains(QStringLiteral("1月16日「明」"))) << text.toStdString();
    EXPECT_FALSE(ui2_.askedTitle(QStringLiteral("確保エラー")));
    expectStoppedCleanly(before);
}

// A script that fails only when asked about a 明 between its 夜 and its 公,
// which only the question about a required chain puts on trial together:
// the run ends as on the first cell, once, with nothing changed.
TEST_F(WardScriptRunTest, AScriptThatFailsInsideARequiredChainsQuestionAbandonsTheRun)
{
    useScript("  JudgeKinmu = 0\n"
              "  If 勤務番号() = 5 Then\n"
              "    If 前日勤務(1) = 4 And 翌日勤務(1) = 6 Then JudgeKinmu = 1 / 0\n"
              "  End If");
    const QString before = dumpDb();
    cmd勤務表作成_Click();
    int reports = 0, abandoned = 0;
    for (const auto& asked : ui2_.asked) {
        if (asked.title == QStringLiteral("スクリプト実行結果")) ++reports;
        if (asked.title == QStringLiteral("作成中止")) ++abandoned;
    }
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(abandoned, 1);
    EXPECT_FALSE(ui2_.askedTitle(QStringLiteral("確保エラー")));
    expectStoppedCleanly(before);
}

TEST_F(WardScriptRunTest, AScriptThatRefusesEveryCellEndsWithTheFailureBox)
{
    useScript("  JudgeKinmu = -1");
    PutDt(QStringLiteral("T_設定値"), QStringLiteral("自動再挑戦"), Value(-1));
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("確保条件緩和"), Value(0));
    PutDt(QStringLiteral("T_設定値"), QStringLiteral("作成時間上限"), Value(1));
    const QString before = dumpDb();
    cmd勤務表作成_Click();
    EXPECT_FALSE(ui2_.askedTitle(QStringLiteral("スクリプト実行結果")));
    EXPECT_FALSE(ui2_.askedTitle(QStringLiteral("作成中止")));
    EXPECT_TRUE(ui2_.askedText(QStringLiteral("1月1日で確保失敗")));
    EXPECT_TRUE(ui2_.askedTitle(QStringLiteral("確保エラー")));
    EXPECT_EQ(sheetRoster(), memoryRoster());
    for (int m = 1; m <= gModel.Mem_Rows; ++m)
        for (int d = 3; d <= gModel.Day_Cnt; ++d)
            if (gModel.Reserve_Flag.get(m, d, 0) == 0 && gModel.Reserve_Flag.get(m, d - 1, 0) == 0 &&
                gModel.Reserve_Flag.get(m, d - 2, 0) == 0) {
                EXPECT_TRUE(IsRestShift(gModel.Time_Table(m, d))) << m << " day " << d;
            }
    EXPECT_TRUE(gApp.ShiftUnsaved) << "the failed roster shown is not the stored one: the exit asks";
    expectIdle();
    EXPECT_EQ(dumpDb(), before) << "nothing stored changes";
}

}  // namespace

