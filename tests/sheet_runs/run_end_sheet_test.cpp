// However a creation run of シフト表作成 ends (finished, stopped with the
// restore question answered either way, refused before it began, a
// judgement script that fails, a step that throws), the roster sheet shows
// the roster the run keeps, letters, colours and tallies together, as the
// forced refresh would paint it, and the main window's title is as it was:
// no try's colours under the letters put back, no progress caption left
// by a tick of the caption timer.
#include "script/judge_engine.h"
#include "sheet_runs/run_end_fixture.h"

#include "model/judge_script.h"
#include "platform/db/connection.h"

#include <cctype>
#include <ostream>
#include <string>

using namespace ros;
using namespace ros::test;

namespace {

enum class Ending { Finished, StoppedInTheFill, RefusedBeforeItBegan, ScriptFails, StepThrows, BestShiftStopped };

struct EndCase {
    const char* name;
    Ending ending;
    bool bestShift;
    // The month holds a stored roster (else it is empty).
    bool savedMonth;
    // The answer to "試行内で作成されたベストシフト表を復元しますか？".
    int restoreAnswer;
    // The run keeps the roster from before it.
    bool putBack;
    // On the clinic sample (else the ward).
    bool clinic = false;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class RunEndSheetTest : public RunEndFixture, public ::testing::WithParamInterface<EndCase> {
protected:
    QString sampleFile() const override
    {
        return GetParam().clinic ? BuildAppDir(u"/rezevu/クリニック_10名.mdb") : RunEndFixture::sampleFile();
    }
    void TearDown() override
    {
        if (GetParam().ending == Ending::ScriptFails) {
            ReleaseScriptCtl();
            SetJudgeScript(nullptr);
        }
        RunEndFixture::TearDown();
    }
    // What ends the run, set up before it starts.
    void arrange(const EndCase& k)
    {
        switch (k.ending) {
        case Ending::Finished:
            break;
        case Ending::StoppedInTheFill:
            view_.onFill = [](int n) {
                if (n == 10) cmd停止_MouseUp();
            };
            break;
        case Ending::RefusedBeforeItBegan: {
            // More active members than the sheet's rows.
            db::Transaction tx(Cn());
            for (int id = 5001; id <= 5121; ++id)
                Cn().execute(QStringLiteral("INSERT INTO \"T_名簿\" (\"ID\", \"除外\", \"氏名\", \"グループNo\") VALUES (?1, 0, 'x', 2)"),
                             {Value(id)});
            tx.commit();
            break;
        }
        case Ending::ScriptFails:
            InstallJudgeScript();
            PutDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptUse"), Value(1));
            PutDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptLang"), Value(QStringLiteral("VBScript")));
            PutDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptVB"),
                  Value(QStringLiteral("Function JudgeKinmu()\n  JudgeKinmu = 1 / 0\nEnd Function")));
            break;
        case Ending::StepThrows:
            view_.onFill = [](int n) {
                if (n == 10) throw RosError(9, QStringLiteral("インデックスが有効範囲にありません。"));
            };
            break;
        case Ending::BestShiftStopped:
            stopAtTry(2);
            endUi_.restoreAnswer = k.restoreAnswer;
            break;
        }
    }
};

TEST_P(RunEndSheetTest, TheSheetShowsTheRosterKeptAndTheTitleIsAsBefore)
{
    const EndCase& k = GetParam();
    if (k.savedMonth) {
        saveRosterOfARun();
        if (HasFatalFailure()) return;
    }
    ASSERT_EQ(MispaintedCells(), QStringList()) << "painted before the run";
    const QString memoryBefore = memoryRoster(), paintedBefore = PaintedBlock();
    if (k.bestShift) bestShiftOn();
    arrange(k);

    cmd勤務表作成_Click();

    EXPECT_FALSE(gCreation.running);
    EXPECT_EQ(MispaintedCells(), QStringList());
    EXPECT_EQ(StaleTallies(), QStringList());
    if (k.putBack) {
        EXPECT_EQ(memoryRoster(), memoryBefore);
        EXPECT_EQ(PaintedBlock(), paintedBefore) << "letters and colours as before the run";
    } else {
        EXPECT_EQ(sheetRoster(), memoryRoster());
        EXPECT_NE(memoryRoster(), memoryBefore);
    }
    // The title, whatever the timer's ticks came upon.
    EXPECT_FALSE(host_.timer);
    EXPECT_EQ(host_.title, TitleHost::initial());
    Timer_Caption_Timer();  // a tick that was on its way when the timer stopped
    EXPECT_EQ(host_.title, TitleHost::initial());
    if (k.ending == Ending::BestShiftStopped) {
        EXPECT_TRUE(host_.sawProgress) << "the run's caption was shown";
        EXPECT_TRUE(endUi_.asked(QStringLiteral("試行内で作成されたベストシフト表を復元しますか？")));
    }
}

const EndCase kEndCases[] = {
    {"finished", Ending::Finished, false, false, answer::No, false},
    {"stopped in the fill", Ending::StoppedInTheFill, false, true, answer::No, true},
    {"refused before it began", Ending::RefusedBeforeItBegan, true, true, answer::No, true},
    {"judgement script fails", Ending::ScriptFails, true, true, answer::No, true},
    {"a step throws", Ending::StepThrows, true, true, answer::No, true},
    {"best shift stopped, kept none, empty month", Ending::BestShiftStopped, true, false, answer::No, true},
    {"best shift stopped, kept none, saved month", Ending::BestShiftStopped, true, true, answer::No, true},
    {"best shift stopped, kept the best", Ending::BestShiftStopped, true, false, answer::Yes, false},
    {"clinic, best shift stopped, kept none, empty month", Ending::BestShiftStopped, true, false, answer::No, true, true},
    {"clinic, best shift stopped, kept none, saved month", Ending::BestShiftStopped, true, true, answer::No, true, true},
};

INSTANTIATE_TEST_SUITE_P(EveryEnd, RunEndSheetTest, ::testing::ValuesIn(kEndCases),
                         [](const ::testing::TestParamInfo<EndCase>& i) {
                             std::string n;
                             for (const char* p = i.param.name; *p; ++p)
                                 n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return n;
                         });

}  // namespace
