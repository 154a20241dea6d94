// However a creation run of シフト表作成 ends (finished, stopped with the
// restore question answered either way, refused before it began, a
// judgement script that fails, a step that throws: in the fill, in the
// load once the sheet is cleared, in the problem's build, in the
// publishing of the best-shift candidates), the roster sheet shows the
// roster the run keeps, letters, colours and tallies together, as the
// forced refresh would paint it, and the main window's title is as it was:
// no try's colours under the letters put back, no progress caption left
// by a tick of the caption timer. A roster put back keeps the unsaved mark
// it had; a roster of the run's own is marked unsaved. An exception is
// told once.
#include "sheet_runs/run_end_fixture.h"
#include "maintenance/save_question.h"
#include "support/busy_machine.h"
#include "support/faulty_vfs.h"
#include "support/scripted_ui.h"

#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

using namespace ros;
using namespace ros::test;

namespace {

enum class Ending {
    Finished,
    StoppedInTheFill,
    RefusedBeforeItBegan,
    ScriptFails,
    StepThrows,
    BestShiftStopped,
    BestShiftStoppedInThePause,
    LoadThrows,
    ProblemThrows,
    CandidatesThrow,
};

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
    // The roster is marked unsaved before the run (an edit not stored).
    bool unsavedBefore = false;
    // The start of the one box that tells the exception that ended the run.
    const char* told = nullptr;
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
        setCreationStepCheck(nullptr);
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
        case Ending::RefusedBeforeItBegan:
            membersOverTheLimit();
            break;
        case Ending::ScriptFails:
            failingScript();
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
        case Ending::BestShiftStoppedInThePause:
            stopInThePause();
            endUi_.restoreAnswer = k.restoreAnswer;
            break;
        case Ending::LoadThrows:
            clearThatFails();
            break;
        case Ending::ProblemThrows:
            setCreationStepCheck([](const char* step) {
                if (std::string_view(step) == "problem") throw std::bad_alloc();
            });
            break;
        case Ending::CandidatesThrow:
            stopAtTry(2);
            setCreationStepCheck([](const char* step) {
                if (std::string_view(step) == "candidates") throw RosError(7, QStringLiteral("メモリが不足しています。"));
            });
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
    if (HasFatalFailure()) return;
    gApp.ShiftUnsaved = k.unsavedBefore;
    const int summariesBefore = endUi_.titled(QStringLiteral("作成完了"));

    cmd勤務表作成_Click();

    EXPECT_FALSE(gCreation.running);
    EXPECT_EQ(gApp.ShiftUnsaved, k.putBack ? k.unsavedBefore : true) << "the mark as before, or the run's roster marked";
    if (k.told) {
        EXPECT_EQ(endUi_.toldStartingWith(QString::fromUtf8(k.told)), 1) << "the exception told once";
        EXPECT_TRUE(host_.sawProgress || !k.bestShift) << "the run's caption was shown";
    }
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
    if (k.ending == Ending::BestShiftStopped || k.ending == Ending::BestShiftStoppedInThePause) {
        EXPECT_TRUE(host_.sawProgress) << "the run's caption was shown";
        EXPECT_TRUE(endUi_.asked(QStringLiteral("試行内で作成されたベストシフト表を復元しますか？")));
        EXPECT_EQ(endUi_.titled(QStringLiteral("作成完了")), summariesBefore) << "no try's result is the run's";
    }
}

const EndCase kEndCases[] = {
    {"finished", Ending::Finished, false, false, answer::No, false},
    {"stopped in the fill", Ending::StoppedInTheFill, false, true, answer::No, true},
    {"refused before it began", Ending::RefusedBeforeItBegan, true, true, answer::No, true},
    {"judgement script fails", Ending::ScriptFails, true, true, answer::No, true},
    {"a step throws", Ending::StepThrows, true, true, answer::No, true, false, true, "9 インデックスが有効範囲にありません。"},
    {"best shift stopped, kept none, empty month", Ending::BestShiftStopped, true, false, answer::No, true},
    {"best shift stopped, kept none, saved month", Ending::BestShiftStopped, true, true, answer::No, true},
    {"best shift stopped, kept the best", Ending::BestShiftStopped, true, false, answer::Yes, false},
    {"clinic, best shift stopped, kept none, empty month", Ending::BestShiftStopped, true, false, answer::No, true, true},
    {"clinic, best shift stopped, kept none, saved month", Ending::BestShiftStopped, true, true, answer::No, true, true},
    {"stopped in the pause after a try, kept none, saved month", Ending::BestShiftStoppedInThePause, true, true, answer::No,
     true},
    {"stopped in the pause after a try, kept none, unsaved edit", Ending::BestShiftStoppedInThePause, true, true, answer::No,
     true, false, true},
    {"stopped in the pause after a try, kept the best", Ending::BestShiftStoppedInThePause, true, true, answer::Yes, false},
    {"clinic, stopped in the pause after a try, kept none, saved month", Ending::BestShiftStoppedInThePause, true, true,
     answer::No, true, true},
    {"the load throws once the sheet is cleared", Ending::LoadThrows, true, true, answer::No, true, false, true,
     "1004 アプリケーション定義またはオブジェクト定義のエラーです。"},
    {"the problem's build throws", Ending::ProblemThrows, true, true, answer::No, true, false, true, "7 メモリが不足しています。"},
    {"the problem's build throws, not marked", Ending::ProblemThrows, false, true, answer::No, true, true, false,
     "7 メモリが不足しています。"},
    {"publishing the candidates throws", Ending::CandidatesThrow, true, true, answer::No, true, false, true,
     "7 メモリが不足しています。"},
};

INSTANTIATE_TEST_SUITE_P(EveryEnd, RunEndSheetTest, ::testing::ValuesIn(kEndCases),
                         CaseTestName<EndCase>);

// The disk fills once the best-shift run has asked its restore question:
// the closing steps cannot store the random series, and the one box that
// tells it says what the sheet shows. With the best candidate restored that
// is a roster the run made, not stored, though the sheet was unsaved before
// the run too; with none restored the roster from before is back.
class RunEndFaultTest : public RunEndFixture {
protected:
    // シフト表作成 with the disk failing in `mode` from the moment the run
    // shows 「準備中・・・・・」 as it loads the month; keyRowsGone: the
    // next-day table emptied before, so that the load writes its key rows
    // back. The one box that told the fault (empty: none, or more).
    QString runFailingInTheLoad(ScopedDiskFault::Mode mode, bool keyRowsGone)
    {
        if (keyRowsGone) OpenedCn().execute(QStringLiteral("DELETE FROM \"T_翌日不可勤務\""));
        std::optional<ScopedDiskFault> disk;
        notices_.trigger = QStringLiteral("準備中");
        notices_.action = [&disk, mode] {
            disk.emplace(QString(), mode);
            CloseAllCn();  // the fault holds from the next open on
        };
        const int toldBefore = endUi_.toldStartingWith(QStringLiteral("シフト表作成"));

        cmd勤務表作成_Click();

        EXPECT_TRUE(disk.has_value()) << "the load began";
        if (disk) {
            EXPECT_GT(disk->faults(), 0);
        }
        disk.reset();
        const int told = endUi_.toldStartingWith(QStringLiteral("シフト表作成")) - toldBefore;
        EXPECT_EQ(told, 1) << "one box for the fault";
        return told == 1 ? endUi_.lastStartingWith(QStringLiteral("シフト表作成")) : QString();
    }
};

// The disk fails while the run loads the month, its reads or (the key rows
// written back) its writes: the load ends there, the fault is told in one
// box, and the program idles with no notice left on the screen.
TEST_F(RunEndFaultTest, AFaultWhileTheRunLoadsTheMonthLeavesNoNoticeBehind)
{
    for (const bool writes : {false, true}) {
        SCOPED_TRACE(writes ? "writes fail" : "reads fail");
        const QString box = runFailingInTheLoad(writes ? ScopedDiskFault::Mode::Full : ScopedDiskFault::Mode::Unreadable, writes);
        EXPECT_TRUE(box.contains(QStringLiteral("シフト表は作成前のままです。"))) << box.toStdString();
        EXPECT_EQ(notices_.up(NoticeForm::Splash2), QString());
        EXPECT_EQ(notices_.up(NoticeForm::Splash), QString());
    }
}

// The box tells what the failing call did, a read of the file or a write,
// also of a fault raised below the table layer (the load's write of the
// key rows), and words each cause one way.
TEST_F(RunEndFaultTest, TheBoxTellsAFailedReadAsAReadAndAFailedWriteAsAWrite)
{
    struct Case {
        const char* name;
        ScopedDiskFault::Mode mode;
        bool keyRowsGone;
        const char* said;
        const char* error;  // the cause in the error's words, once in the box
    };
    const Case cases[] = {
        {"reads fail in the load", ScopedDiskFault::Mode::Unreadable, false, "シフト表作成中にデータベースを読み込めませんでした。",
         "3010 ディスクの読み書きに失敗しました"},
        {"the key rows' write fails on a full disk", ScopedDiskFault::Mode::Full, true,
         "シフト表作成中にデータベースに書き込めませんでした。", "3013 ディスクがいっぱいです"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString box = runFailingInTheLoad(c.mode, c.keyRowsGone);
        EXPECT_TRUE(box.startsWith(QString::fromUtf8(c.said))) << box.toStdString();
        EXPECT_EQ(box.count(QString::fromUtf8(c.error).mid(5)), 1) << box.toStdString();
        EXPECT_TRUE(box.contains(QString::fromUtf8(c.error))) << box.toStdString();
        EXPECT_FALSE(box.contains(QStringLiteral("ディスクの空きが足りません"))) << box.toStdString();
    }
}

// A first run's roster on the sheet, stored or not; a second run with the
// database's reads failing from each read on in turn (a sample of them by
// default), from the click on, until the run gets past its load. After each,
// the disk sound again, the one box says that the roster is as before the
// run, and that it is not stored only when it is not; the sheet shows the
// roster, its colours, the period's header and the previous period as
// before, and 閉じる's question 保存確認 comes when the roster is not stored and,
// answered はい, stores the month the sheet shows, every member and day with
// its day class and reservation, as the save would have before the failed
// run. A load that the fault ended half-way has left no half-read model (a
// period of no days, no members) for the save to store as the month, nor a
// workbook without the period, whose roster would count no cells and so not
// be asked for; and what the earlier run left is not taken for this one's.
TEST_F(RunEndFaultTest, AfterAFaultAtAnyReadFromTheClickTheBoxAndTheExitTellTheMonthAsItIs)
{
    // The series counted up between tries: the load marks the menu item.
    PutDt(QStringLiteral("T_プログラム設定値"), QStringLiteral("乱数CountUp"), Value(true));
    for (const bool stored : {false, true}) {
        SCOPED_TRACE(stored ? "the roster stored" : "the roster not stored");
        QString shown;
        QDate first, last;
        QStringList month;
        const auto unstore = [&] {
            OpenedCn().execute(QStringLiteral("DELETE FROM \"T_勤務表\" WHERE \"日付\" >= ?1 AND \"日付\" <= ?2"),
                               {Value(first), Value(last)});
            gApp.ShiftUnsaved = true;
        };
        // The first run's roster on the sheet, stored or not (made again
        // the same before the sweep goes back from its end).
        const auto firstRun = [&] {
            useSeries(-1);
            cmd勤務表作成_Click();
            ASSERT_EQ(gRun.CreateResult, 1);
            ASSERT_TRUE(gApp.ShiftUnsaved);
            ASSERT_TRUE(mainWindow().IsMenuChecked(QStringLiteral("mnuDebugRndChange")));
            const QString sheet = Snapshot(*xlSheet, gModel.Mem_Rows);
            if (!shown.isEmpty()) {
                EXPECT_EQ(sheet, shown) << "the first run made again";
            }
            shown = sheet;
            first = gModel.基準開始日付;
            last = gModel.終了日付;
            ASSERT_EQ(SaveShiftData(true, true), 0);
            month = StoredRows(first, last);
            ASSERT_EQ(month.size(), gModel.Mem_Rows * gModel.Day_Cnt);
            if (!stored) unstore();
            useSeries(-3);  // the failing runs would make another roster
        };
        firstRun();
        if (HasFatalFailure()) return;

        // Each read at full density; by default each of the first 16, then
        // every 8th, and those just before the run got past its load
        // (support/busy_machine.h). A run that got past it ends the sweep.
        const int reads = SweepUntilTheEnd(16, 8, [&](int k) {
            SCOPED_TRACE("the reads failing after the first " + std::to_string(k));
            const int toldBefore = endUi_.toldStartingWith(QStringLiteral("シフト表作成"));
            bool failed = false;
            {
                ScopedDiskFault disk(QString(), ScopedDiskFault::Mode::Unreadable);
                disk.setReadsLeft(k);
                CloseAllCn();  // the fault holds from the next open on

                cmd勤務表作成_Click();

                failed = disk.faults() > 0;
                // The disk sound again, also under the connections the run opened.
                disk.setMode(ScopedDiskFault::Mode::Free);
            }
            if (!failed) {
                EXPECT_TRUE(LastRunPublished());
                return false;
            }
            EXPECT_EQ(endUi_.toldStartingWith(QStringLiteral("シフト表作成")) - toldBefore, 1) << "one box for the fault";
            const QString box = endUi_.lastStartingWith(QStringLiteral("シフト表作成"));
            if (box.startsWith(QStringLiteral("シフト表作成の終了処理で"))) {
                // Past the load: the sheet shows the run's own roster.
                EXPECT_TRUE(LastRunPublished());
                EXPECT_NE(Snapshot(*xlSheet, gModel.Mem_Rows), shown);
                EXPECT_TRUE(box.contains(QStringLiteral("シートのシフト表はデータベースに保存されていません。"))) << box.toStdString();
                return false;
            }
            EXPECT_TRUE(box.startsWith(QStringLiteral("シフト表作成中に"))) << box.toStdString();
            EXPECT_TRUE(box.contains(QStringLiteral("シフト表は作成前のままです。"))) << box.toStdString();
            EXPECT_EQ(box.contains(QStringLiteral("保存されていません")), !stored) << box.toStdString();
            EXPECT_EQ(gApp.ShiftUnsaved, !stored);
            EXPECT_EQ(Snapshot(*xlSheet, gModel.Mem_Rows), shown);
            EXPECT_TRUE(mainWindow().IsMenuChecked(QStringLiteral("mnuDebugRndChange")));
            {
                ScriptedUi exit;
                if (!stored)
                    exit.answerMsg(answer::Yes, QStringLiteral("保存確認"))
                        .answerMsg(answer::Ok, QStringLiteral("追加します"))
                        .answerMsg(answer::Ok, QStringLiteral("保存完了"));

                EXPECT_EQ(シフト保存確認(), stored ? answer::Ok : answer::Yes);

                EXPECT_EQ(exit.pending(), 0u) << "asked, saved and told";
                exit.dropPending();
            }
            EXPECT_EQ(StoredRows(first, last), month);
            EXPECT_FALSE(gApp.ShiftUnsaved);
            if (!stored) unstore();
            return true;
        }, firstRun);
        EXPECT_GT(reads, 100) << "the load's reads were reached";
        if (HasFailure()) break;
    }
}

TEST_F(RunEndFaultTest, AFileFaultAfterTheRestoreQuestionSaysWhatTheSheetShows)
{
    saveRosterOfARun();
    if (HasFatalFailure()) return;
    bestShiftOn();
    for (const int restore : {answer::Yes, answer::No}) {
        SCOPED_TRACE(restore == answer::Yes ? "the best restored" : "none restored");
        const QString memoryBefore = memoryRoster();
        stopAtTry(2);
        std::optional<ScopedDiskFault> disk;
        endUi_.restoreAnswer = restore;
        endUi_.onRestore = [&] {
            disk.emplace(QString(), ScopedDiskFault::Mode::Full);
            CloseAllCn();  // the fault holds from the next open on
        };
        gApp.ShiftUnsaved = true;  // an edit not stored before the run
        const int toldBefore = endUi_.toldStartingWith(QStringLiteral("シフト表作成"));

        cmd勤務表作成_Click();

        ASSERT_TRUE(disk.has_value()) << "the restore question was asked";
        EXPECT_GT(disk->faults(), 0);
        disk.reset();
        endUi_.onRestore = nullptr;
        EXPECT_TRUE(gApp.ShiftUnsaved);
        EXPECT_EQ(memoryRoster() == memoryBefore, restore == answer::No);
        EXPECT_EQ(endUi_.toldStartingWith(QStringLiteral("シフト表作成")) - toldBefore, 1) << "one box for the fault";
        const QString box = endUi_.lastStartingWith(QStringLiteral("シフト表作成"));
        EXPECT_TRUE(box.contains(QStringLiteral("データベースに書き込めませんでした。"))) << box.toStdString();
        EXPECT_EQ(box.count(QStringLiteral("ディスクがいっぱいです")), 1) << "a full disk worded once\n" << box.toStdString();
        EXPECT_FALSE(box.contains(QStringLiteral("ディスクの空きが足りません"))) << box.toStdString();
        EXPECT_TRUE(box.contains(QStringLiteral("シートのシフト表はデータベースに保存されていません。"))) << box.toStdString();
        EXPECT_EQ(box.contains(QStringLiteral("シフト表は作成前のままです。")), restore == answer::No) << box.toStdString();
    }
}

}  // namespace
