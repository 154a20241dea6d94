// A load of the month that a failing disk ends leaves the month as it was.
// On the ward with a roster made by シフト表作成 and not stored, each
// command that loads the month runs with the database's reads failing after
// the first k of them, k over the whole load; then, the disk sound again,
// the sheet shows the roster as before, the database holds the condition
// tables and the holiday list as before (a stored month's never left
// live), and 閉じる's question 保存確認,
// answered はい, stores the month the sheet shows: every member and day with
// its day class and reservation, as a save before the command would have.
// A load that failed is told in one box (the command, read or write, the
// error with the file, the roster as before and not stored) and nothing
// else: no box of a failed open with its SQL, no box of the command's own
// success. However the command ends, no notice stays on the screen.
#include "app/commands.h"
#include "failing_disk.h"
#include "fake_app_window.h"
#include "maintenance/save_question.h"
#include "maintenance/stored_periods.h"
#include "sheet_runs/run_end_fixture.h"
#include "store/connections.h"
#include "support/build_paths.h"
#include "support/busy_machine.h"
#include "support/faulty_vfs.h"

#include <QDir>
#include <QFile>

#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace ros::test {
namespace {

struct LoadCase {
    const char* name;
    // The command's name in the command table; empty: the stored-period
    // window's 読み込み on the newest stored month.
    const char* command;
    // How its box of a failed load begins, and what it says of the roster.
    const char* told;
    const char* asBefore;
    friend void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }
};

const char* const kAsBefore = "シフト表は実行前のままです。";
const LoadCase kLoadCases[] = {
    {"creation", "cmd勤務表作成", "シフト表作成中に", "シフト表は作成前のままです。"},
    {"work_days", "mnuDayAdj", "勤務日数調整中に", kAsBefore},
    {"work_hours", "mnuTimeAdj", "勤務時間調整中に", kAsBefore},
    {"priority", "mnu優先割当", "勤務優先割当調整中に", kAsBefore},
    {"minimum_count_repair", "mnuDebugMinKinmuModefy", "勤務回数下限調整中に", kAsBefore},
    {"single_day_exchange", "mnuErase1dayWork", "単日勤務除去中に", kAsBefore},
    {"consecutive_days_off", "mnuAdjDayOffCnt", "連続休み日数調整中に", kAsBefore},
    {"stored_period", "", "シフト表読込中に", kAsBefore},
    {"database_switched", "mnu作成例の読込", "作成例の読込中に", kAsBefore},
};

class FailedLoadTest : public UnsavedWardRosterFixture, public ::testing::WithParamInterface<LoadCase> {
protected:
    void SetUp() override
    {
        UnsavedWardRosterFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        first_ = gModel.基準開始日付;
        last_ = gModel.終了日付;
        shown_ = Snapshot(*xlSheet, gModel.Mem_Rows);
        // The month as a save stores it, then unstored again.
        ASSERT_EQ(SaveShiftData(true, true), 0);
        month_ = StoredRows(first_, last_);
        ASSERT_EQ(month_.size(), gModel.Mem_Rows * gModel.Day_Cnt);
        unstore();
        useSeries(-3);
    }
    void unstore()
    {
        OpenedCn().execute(QStringLiteral("DELETE FROM \"T_勤務表\" WHERE \"日付\" >= ?1 AND \"日付\" <= ?2"),
                           {Value(first_), Value(last_)});
        gApp.ShiftUnsaved = true;
    }
    // The stored-period window opened on the newest stored month (before
    // the disk fails), for the row that loads it.
    void prepare(const LoadCase& c)
    {
        if (*c.command) return;
        periods_.emplace();
        ASSERT_EQ(periods_->期間リスト作成(12), QString());
        periods_->select(0);
    }
    void runCommand(const LoadCase& c)
    {
        if (*c.command)
            RunCommand(QString::fromUtf8(c.command));
        else
            periods_->cmd読み込み_Click();
    }
    // 閉じる's question answered はい and the save's boxes OK: true when
    // it asked, saved and told.
    static bool exitSaves()
    {
        ScriptedUi exit;
        exit.answerMsg(answer::Yes, QStringLiteral("保存確認"))
            .answerMsg(answer::Ok, QStringLiteral("期間内"))
            .answerMsg(answer::Ok, QStringLiteral("保存完了"));
        const bool saved = シフト保存確認() == answer::Yes && exit.pending() == 0u;
        exit.dropPending();
        return saved;
    }

    FakeAppWindow app_;
    std::optional<StoredPeriodForm> periods_;
    QDate first_, last_;
    QString shown_;
    QStringList month_;
};

// The reads that pass before the disk fails, over the whole load: each of
// the first ones, then more apart as the load goes on (each of the first 40
// at full density, else of the first 20: support/busy_machine.h).
int NextReads(int reads) { return reads + 1 + reads / SweepStride(40, 20); }

TEST_P(FailedLoadTest, TheMonthIsKeptAndTheExitStoresWhatTheSheetShows)
{
    const LoadCase& c = GetParam();
    const QString told = QString::fromUtf8(c.told);
    const QString database = gPaths.DbName;
    const QString conditions = ConditionTablesText();
    int failedLoads = 0;
    for (int reads = 0;; reads = NextReads(reads)) {
        SCOPED_TRACE("the reads failing after the first " + std::to_string(reads));
        prepare(c);
        ASSERT_FALSE(HasFatalFailure());
        FailingDiskUi boxes;
        bool faulted = false;
        {
            ScopedUi answers(&boxes);
            ScopedDiskFault disk(QString(), ScopedDiskFault::Mode::Unreadable);
            disk.setReadsLeft(reads);
            CloseAllCn();  // the fault holds from the next open on

            runCommand(c);

            faulted = disk.faults() > 0;
            disk.setMode(ScopedDiskFault::Mode::Free);
        }
        // However the command ended, none of its notices stays on the screen.
        for (const NoticeForm f : {NoticeForm::Splash, NoticeForm::Splash2, NoticeForm::Boot})
            EXPECT_EQ(notices_.up(f), QString()) << "a notice left on the screen";
        int toldBoxes = 0;
        for (const QString& p : boxes.quiet.prompts) toldBoxes += p.startsWith(told) && p.contains(QString::fromUtf8(c.asBefore));
        if (toldBoxes == 0) {
            // The fault came before the load (the sample's open check) or
            // after it, or not at all: what the sheet shows is what the
            // exit stores, as long as the workplace is the same.
            if (gPaths.DbName == database && gApp.ShiftUnsaved) {
                EXPECT_TRUE(exitSaves());
                EXPECT_EQ(StoredRoster(), sheetRoster());
                unstore();
            }
            if (failedLoads > 0 || !faulted || gPaths.DbName != database || HasFailure()) break;
            continue;
        }
        // The load failed: one box says so, and the month is as it was, its
        // conditions in the database too.
        ++failedLoads;
        EXPECT_EQ(ConditionTablesText(), conditions);
        ASSERT_TRUE(faulted);
        EXPECT_EQ(boxes.quiet.prompts.size(), 1) << "one box and nothing else:\n" << boxes.quiet.prompts.join(u'\n').toStdString();
        const QString box = boxes.quiet.prompts.value(0);
        EXPECT_TRUE(box.startsWith(told + QStringLiteral("データベースを読み込めませんでした。"))) << box.toStdString();
        EXPECT_TRUE(box.contains(QStringLiteral("シートのシフト表はデータベースに保存されていません。"))) << box.toStdString();
        EXPECT_FALSE(box.contains(QStringLiteral("SQL"))) << box.toStdString();
        EXPECT_EQ(gPaths.DbName, database);
        EXPECT_EQ(gModel.基準開始日付, first_);
        EXPECT_EQ(Snapshot(*xlSheet, gModel.Mem_Rows), shown_);
        EXPECT_TRUE(gApp.ShiftUnsaved);
        EXPECT_TRUE(exitSaves());
        EXPECT_EQ(StoredRows(first_, last_), month_);
        EXPECT_FALSE(gApp.ShiftUnsaved);
        unstore();
        if (HasFailure()) break;  // the first read that loses the month is enough
    }
    EXPECT_GT(failedLoads, 20) << "the load's reads were reached";
}

INSTANTIATE_TEST_SUITE_P(EveryLoad, FailedLoadTest, ::testing::ValuesIn(kLoadCases), CaseTestName<LoadCase>);

}  // namespace
}  // namespace ros::test
