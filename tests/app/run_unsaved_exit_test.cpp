// A creation run never drops what the planner has not stored: on the clinic
// with its month stored, a cell typed over (or a best-shift candidate
// restored) or nothing changed, then シフト表作成 ended in one of its ways,
// then 閉じる. The exit asks 保存確認 exactly when the sheet holds what the
// database does not: a run that puts the roster from before back leaves
// the unsaved mark as it was, one that keeps a roster of its own marks it.
// So do the other paths that put a roster on the sheet: the optimiser
// stopped, the best-shift list's restore, and the restore command that
// fails once it has cleared the sheet.
#include "app/commands.h"
#include "app/shutdown.h"
#include "app/workbook_events.h"
#include "common/program_end.h"
#include "fake_app_window.h"
#include "model/month_load.h"
#include "optimise/best_shift_restore.h"
#include "optimise/best_shift_store.h"
#include "sheet_runs/loaded_optimiser.h"
#include "sheet_runs/run_end_fixture.h"
#include "store/settings.h"
#include "support/best_shift_candidate.h"
#include "support/faulty_vfs.h"

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace ros::test {
namespace {

enum class Edit { None, Typed, Restored };
enum class End {
    RefusedBeforeItBegan,
    StoppedInTryOne,
    StoppedRestoreNo,
    Finished,
    BestShiftKept,
    ScriptFails,
    // 停止 in the pause after a finished best-shift try, the restore
    // question answered いいえ or はい.
    StoppedInPauseRestoreNo,
    StoppedInPauseKept,
};

struct UnsavedCase {
    const char* name;
    Edit edit;
    End end;
};

void PrintTo(const UnsavedCase& c, std::ostream* os) { *os << c.name; }

// The run keeps a roster of its own (else the one from before is put back).
bool KeepsItsOwn(End e) { return e == End::Finished || e == End::BestShiftKept || e == End::StoppedInPauseKept; }

// A best-shift run stopped by the planner.
bool BestShiftStopped(End e)
{
    return e == End::StoppedInTryOne || e == End::StoppedRestoreNo || e == End::BestShiftKept ||
           e == End::StoppedInPauseRestoreNo || e == End::StoppedInPauseKept;
}

// The clinic with its month stored, the workbook's events bound (a typed
// cell marks the roster unsaved) and the exit's end recorded.
class UnsavedExitFixture : public RunEndFixture {
protected:
    UnsavedExitFixture() : endHandler_([this](int code) { exitCodes.push_back(code); }) {}
    QString sampleFile() const override { return BuildAppDir(u"/rezevu/クリニック_10名.mdb"); }
    void SetUp() override
    {
        RunEndFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        saveRosterOfARun();
        if (HasFatalFailure()) return;
        ASSERT_FALSE(OpenCn());
        ASSERT_EQ(sheetRoster(), StoredRoster()) << "the month stored as shown";
        BindWorkbookEvents();
    }
    void TearDown() override
    {
        shownBestShifts() = BestShiftStore{};
        UnbindWorkbookEvents();
        RunEndFixture::TearDown();
    }

    // The first unreserved day of member row 1 whose cell is not 日.
    static int dayToChange()
    {
        const xl::Range t = NamedRange(QStringLiteral("Time_Table"));
        for (int d = 1; d <= gModel.Day_Cnt; ++d)
            if (t.cell(1, d).text() != QStringLiteral("日") && gModel.Reserve_Flag.get(1, d, 0) == 0) return d;
        return 0;
    }

    // One candidate of an earlier best-shift run, the roster with 日 on day
    // d of member row 1.
    static void keepCandidate(int d)
    {
        Array2<qint32> cells = gModel.Time_Table;
        cells(1, d) = ShiftNoOfAbbr(QStringLiteral("日"));
        KeepOneBestShiftCandidate(cells);
    }

    void edit(Edit e)
    {
        const int d = dayToChange();
        ASSERT_GT(d, 0);
        if (e == Edit::Typed) {
            const xl::Range c = NamedRange(QStringLiteral("Time_Table")).cell(1, d);
            ASSERT_TRUE(xlSheet->userEdit(c.row(), c.column(), Value(QStringLiteral("日"))));
        } else if (e == Edit::Restored) {
            keepCandidate(d);
            Sub_mnuRestoreBestTimeTable();
        }
        if (e != Edit::None) {
            EXPECT_EQ(NamedRange(QStringLiteral("Time_Table")).cell(1, d).text(), QStringLiteral("日"));
            EXPECT_TRUE(gApp.ShiftUnsaved);
        }
    }

    // How the run ends, set up before it starts.
    void arrange(End e)
    {
        switch (e) {
        case End::RefusedBeforeItBegan:
            membersOverTheLimit();
            break;
        case End::StoppedInTryOne:
            bestShiftOn();
            stopAtTry(1);
            break;
        case End::StoppedRestoreNo:
        case End::BestShiftKept:
            bestShiftOn();
            stopAtTry(2);
            endUi_.restoreAnswer = e == End::BestShiftKept ? answer::Yes : answer::No;
            break;
        case End::StoppedInPauseRestoreNo:
        case End::StoppedInPauseKept:
            bestShiftOn();
            stopInThePause();
            endUi_.restoreAnswer = e == End::StoppedInPauseKept ? answer::Yes : answer::No;
            break;
        case End::Finished:
            break;
        case End::ScriptFails:
            failingScript();
            break;
        }
    }

    // 閉じる, the save question answered いいえ when it comes: whether it came,
    // checked against what the sheet and the database hold.
    bool exitAsked()
    {
        EXPECT_FALSE(OpenCn());
        const bool differs = sheetRoster() != StoredRoster();
        QuietRunUi exitUi;
        ScopedUi answers(&exitUi);
        EXPECT_TRUE(cmd閉じる_Click());
        EXPECT_EQ(exitCodes, std::vector<int>{0});
        const bool asked = exitUi.asked(QStringLiteral("保存確認"));
        EXPECT_EQ(asked, differs) << "asked exactly when the sheet holds what the database does not";
        return asked;
    }

    std::vector<int> exitCodes;
    ScopedEndProgramHandler endHandler_;
    FakeAppWindow app_;
};

class RunUnsavedExitTest : public UnsavedExitFixture, public ::testing::WithParamInterface<UnsavedCase> {};

TEST_P(RunUnsavedExitTest, TheExitAsksExactlyWhenTheSheetHoldsWhatTheDatabaseDoesNot)
{
    const UnsavedCase& k = GetParam();
    edit(k.edit);
    if (HasFatalFailure()) return;
    const QString shownBefore = sheetRoster();
    arrange(k.end);
    const int summariesBefore = endUi_.titled(QStringLiteral("作成完了"));

    cmd勤務表作成_Click();

    if (BestShiftStopped(k.end)) {
        EXPECT_TRUE(endUi_.asked(QStringLiteral("中止しますか？")));
        // No try's result is the run's: the candidates are offered, no
        // summary of a roster the sheet does not show.
        EXPECT_EQ(endUi_.titled(QStringLiteral("作成完了")), summariesBefore);
        EXPECT_NE(gRun.CreateResult, 1);
    }
    if (k.end == End::StoppedInPauseRestoreNo || k.end == End::StoppedInPauseKept) {
        EXPECT_TRUE(endUi_.asked(QStringLiteral("試行内で作成されたベストシフト表を復元しますか？")));
        EXPECT_EQ(pauseAfterStopMs_, 0) << "the pause ends at the stop";
    }
    if (KeepsItsOwn(k.end)) {
        EXPECT_NE(sheetRoster(), shownBefore) << "the run's own roster";
    } else {
        EXPECT_EQ(sheetRoster(), shownBefore) << "the roster from before";
    }
    EXPECT_EQ(exitAsked(), k.edit != Edit::None || KeepsItsOwn(k.end));
}

const UnsavedCase kUnsavedCases[] = {
    {"not edited, refused before it began", Edit::None, End::RefusedBeforeItBegan},
    {"not edited, stopped in try 1", Edit::None, End::StoppedInTryOne},
    {"not edited, stopped, restore answered No", Edit::None, End::StoppedRestoreNo},
    {"not edited, finished", Edit::None, End::Finished},
    {"not edited, best shift kept", Edit::None, End::BestShiftKept},
    {"not edited, judgement script fails", Edit::None, End::ScriptFails},
    {"typed, refused before it began", Edit::Typed, End::RefusedBeforeItBegan},
    {"typed, stopped in try 1", Edit::Typed, End::StoppedInTryOne},
    {"typed, stopped, restore answered No", Edit::Typed, End::StoppedRestoreNo},
    {"typed, finished", Edit::Typed, End::Finished},
    {"typed, best shift kept", Edit::Typed, End::BestShiftKept},
    {"typed, judgement script fails", Edit::Typed, End::ScriptFails},
    {"restored, refused before it began", Edit::Restored, End::RefusedBeforeItBegan},
    {"restored, stopped in try 1", Edit::Restored, End::StoppedInTryOne},
    {"restored, stopped, restore answered No", Edit::Restored, End::StoppedRestoreNo},
    {"restored, finished", Edit::Restored, End::Finished},
    {"restored, best shift kept", Edit::Restored, End::BestShiftKept},
    {"restored, judgement script fails", Edit::Restored, End::ScriptFails},
    {"not edited, stopped in the pause, restore answered No", Edit::None, End::StoppedInPauseRestoreNo},
    {"not edited, stopped in the pause, best shift kept", Edit::None, End::StoppedInPauseKept},
    {"typed, stopped in the pause, restore answered No", Edit::Typed, End::StoppedInPauseRestoreNo},
    {"typed, stopped in the pause, best shift kept", Edit::Typed, End::StoppedInPauseKept},
    {"restored, stopped in the pause, restore answered No", Edit::Restored, End::StoppedInPauseRestoreNo},
    {"restored, stopped in the pause, best shift kept", Edit::Restored, End::StoppedInPauseKept},
};

INSTANTIATE_TEST_SUITE_P(EditsAndEnds, RunUnsavedExitTest, ::testing::ValuesIn(kUnsavedCases),
                         CaseTestName<UnsavedCase>);

enum class Path { OptimiserStopped, ListRestore, RestoreFails };

struct PathCase {
    const char* name;
    Edit edit;
    Path path;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class OtherRosterPathsTest : public UnsavedExitFixture, public ::testing::WithParamInterface<PathCase> {};

TEST_P(OtherRosterPathsTest, TheExitAsksExactlyWhenTheSheetHoldsWhatTheDatabaseDoesNot)
{
    const PathCase& k = GetParam();
    edit(k.edit);
    if (HasFatalFailure()) return;
    const QString shownBefore = sheetRoster();
    const int d = dayToChange();
    switch (k.path) {
    case Path::OptimiserStopped:
        // 最適化 from the menu, 停止 answered はい as its first pass begins.
        notices_.trigger = QStringLiteral("最適化(勤務交換)中");
        notices_.action = [] { cmd停止_MouseUp(); };
        MenuRunOptimization(3, false);
        EXPECT_TRUE(endUi_.asked(QStringLiteral("中止しますか？")));
        EXPECT_EQ(sheetRoster(), shownBefore) << "stopped before its first exchange: the roster from before";
        break;
    case Path::ListRestore:
        // The list window's シフト復元 on a candidate with 日 on another day.
        keepCandidate(d + 1);
        ASSERT_TRUE(RestoreBestShiftCandidate(1));
        FinishRestoredRoster(QStringLiteral("成功"));
        EXPECT_NE(sheetRoster(), shownBefore);
        break;
    case Path::RestoreFails:
        // The restore command whose clear of the sheet clears and then
        // fails: the sheet shows the roster from before again.
        keepCandidate(d);
        clearThatFails();
        if (HasFatalFailure()) return;
        EXPECT_THROW(Sub_mnuRestoreBestTimeTable(), RosError);
        EXPECT_EQ(sheetRoster(), shownBefore);
        EXPECT_EQ(MispaintedCells(), QStringList());
        break;
    }
    // Only the list's restore puts a roster of its own on the sheet: the
    // question comes after it or after an edit, and only then.
    EXPECT_EQ(exitAsked(), k.edit != Edit::None || k.path == Path::ListRestore);
}

const PathCase kPathCases[] = {
    {"not edited, optimiser stopped", Edit::None, Path::OptimiserStopped},
    {"not edited, list restore", Edit::None, Path::ListRestore},
    {"not edited, restore fails", Edit::None, Path::RestoreFails},
    {"typed, optimiser stopped", Edit::Typed, Path::OptimiserStopped},
    {"typed, list restore", Edit::Typed, Path::ListRestore},
    {"typed, restore fails", Edit::Typed, Path::RestoreFails},
};

INSTANTIATE_TEST_SUITE_P(EditsAndPaths, OtherRosterPathsTest, ::testing::ValuesIn(kPathCases),
                         CaseTestName<PathCase>);

// 保存確認 answered はい and the save's own question OK; every other box
// kept.
class SaveAnsweredYesUi final : public Ui {
public:
    std::vector<MsgBoxRequest> told;
    int msgBox(const MsgBoxRequest& r) override
    {
        if (r.title == QStringLiteral("保存確認")) return answer::Yes;
        if (r.title == QStringLiteral("既存データあり") || r.title == QStringLiteral("確認")) return answer::Ok;
        told.push_back(r);
        return defaultAnswer(r.buttons);
    }
    QString inputBox(const InputBoxRequest& r, bool* cancelled) override
    {
        ADD_FAILURE() << "unexpected input box: " << r.prompt.toStdString();
        *cancelled = true;
        return QString();
    }
    QString fileDialog(const FileDialogRequest&) override { return QString(); }
    Value decide(const QString&, const Value&) override { return Value(); }
};

class SaveOnAFailingDiskTest : public UnsavedExitFixture {};

// The run's roster on the sheet, not stored, and the disk failing under
// the save, its reads or its writes: 閉じる → 保存確認 はい tells it in one
// box that names the file and the cause and no statement of the save, and
// says the roster is not stored; the program stays open with the roster
// on the sheet, unsaved, and the stored roster as it was. ファイル →
// シフト表保存 tells the same one box.
TEST_F(SaveOnAFailingDiskTest, TheSaveIsToldInOneBoxNamingTheFileAndTheProgramStaysOpen)
{
    cmd勤務表作成_Click();
    ASSERT_EQ(gRun.CreateResult, 1);
    ASSERT_TRUE(gApp.ShiftUnsaved);
    ASSERT_FALSE(OpenCn());
    const QString stored = StoredRoster();
    const QString shown = sheetRoster();
    ASSERT_NE(shown, stored);
    const QString file = QDir::toNativeSeparators(CurrentDbFile());
    InstallMainCommands();
    struct Case {
        const char* name;
        ScopedDiskFault::Mode mode;
        bool atExit;  // else from the menu
        const char* said;
    };
    const Case cases[] = {
        {"reads fail, at the exit", ScopedDiskFault::Mode::Unreadable, true,
         "シフト表の保存中にデータベースを読み込めませんでした。ディスクに障害があるおそれがあります。"},
        {"the disk full, at the exit", ScopedDiskFault::Mode::Full, true, "シフト表の保存中にデータベースに書き込めませんでした。"},
        {"reads fail, from the menu", ScopedDiskFault::Mode::Unreadable, false,
         "シフト表の保存中にデータベースを読み込めませんでした。ディスクに障害があるおそれがあります。"},
        {"the disk full, from the menu", ScopedDiskFault::Mode::Full, false, "シフト表の保存中にデータベースに書き込めませんでした。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveAnsweredYesUi ui;
        ScopedUi answers(&ui);
        {
            ScopedDiskFault disk(QString(), c.mode);
            CloseAllCn();  // the fault holds from the next open on
            if (c.atExit) {
                EXPECT_FALSE(cmd閉じる_Click()) << "the exit is abandoned";
            } else {
                EXPECT_TRUE(RunCommand(QStringLiteral("mnuシフト表保存")));
            }
            EXPECT_GT(disk.faults(), 0);
        }
        EXPECT_TRUE(exitCodes.empty());
        EXPECT_FALSE(app_.closed);
        ASSERT_EQ(ui.told.size(), 1u) << (ui.told.empty() ? std::string() : ui.told.front().prompt.toStdString());
        const QString box = ui.told.front().prompt;
        EXPECT_EQ(ui.told.front().title, QStringLiteral("失敗"));
        for (const QString& part : {QString::fromUtf8(c.said), QStringLiteral("ファイル: ") + file,
                                    QStringLiteral("シートのシフト表はデータベースに保存されていません。")})
            EXPECT_TRUE(box.contains(part)) << box.toStdString();
        for (const char* sql : {"SQL", "SELECT", "INSERT", "DELETE", "T_勤務表"})
            EXPECT_FALSE(box.contains(QString::fromUtf8(sql))) << box.toStdString();
        EXPECT_TRUE(gApp.ShiftUnsaved);
        EXPECT_EQ(sheetRoster(), shown);
        ASSERT_FALSE(OpenCn());
        EXPECT_EQ(StoredRoster(), stored);
    }
    ClearCommands();
}

// A month that is not loaded (a period of no days, no member rows) is no
// roster to store, nor one that a failed read left part-read (a load still
// under way when the save is asked for, or a sheet whose roster rows show
// other members than the loaded ones, as a refresh that failed part-way
// leaves them: the first rows or only the last), nor a month that is not
// the database's period (another year, or another month, of the same
// first day), nor one the sheet's own cells do not show: 閉じる → 保存確認 はい and ファイル → シフト表保存 say so in one box,
// store nothing, never say 保存完了 and keep the unsaved mark; the exit is
// abandoned and the stored roster stays as it was. The periods that differ
// are no failure: the box says the sheet stays as it is.
TEST_F(SaveOnAFailingDiskTest, AMonthThatIsNotLoadedIsNeverStoredAsTheRoster)
{
    cmd勤務表作成_Click();
    ASSERT_EQ(gRun.CreateResult, 1);
    ASSERT_TRUE(gApp.ShiftUnsaved);
    ASSERT_FALSE(OpenCn());
    const QString stored = StoredRoster();
    const qint64 storedRows = Cn().scalar(QStringLiteral("SELECT COUNT(*) FROM \"T_勤務表\"")).toInt64();
    InstallMainCommands();
    enum class Month { NoDays, NoMembers, LoadUnderWay, OtherMembersRows, LastRowOtherMember, OtherYear, OtherMonth, SheetOtherMonth };
    struct Case {
        const char* name;
        Month month;
        bool atExit;  // else from the menu
        const char* told;
    };
    const char* const notLoaded = "保存するシフト表がありません";
    const char* const partRead = "シフト表の読み込みが途中で失敗したため、保存できません。";
    const char* const otherPeriod = "シートにはそのまま残ります。";
    const Case cases[] = {
        {"no days, at the exit", Month::NoDays, true, notLoaded},
        {"no days, from the menu", Month::NoDays, false, notLoaded},
        {"no members, at the exit", Month::NoMembers, true, notLoaded},
        {"no members, from the menu", Month::NoMembers, false, notLoaded},
        {"a load under way, at the exit", Month::LoadUnderWay, true, partRead},
        {"a load under way, from the menu", Month::LoadUnderWay, false, partRead},
        {"rows of other members, at the exit", Month::OtherMembersRows, true, partRead},
        {"rows of other members, from the menu", Month::OtherMembersRows, false, partRead},
        {"the last row another member's, at the exit", Month::LastRowOtherMember, true, partRead},
        {"the database's period a year on, from the menu", Month::OtherYear, false, otherPeriod},
        {"the database's period a month on, at the exit", Month::OtherMonth, true, otherPeriod},
        {"the sheet's own month another, from the menu", Month::SheetOtherMonth, false, otherPeriod},
    };
    const QString prime = QStringLiteral("T_PrimeData");
    const Value storedYear = GetDt(prime, QStringLiteral("作成年"));
    const Value storedMonth = GetDt(prime, QStringLiteral("作成月"));
    const xl::Range list = NamedRange(QStringLiteral("List_要員配置表"));
    const Array2<Value> shownList = list.values();
    const xl::Range shownMonth = NamedRange(QStringLiteral("月"));
    const Value shownMonthValue = shownMonth.value();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RosterModel loaded = gModel;
        std::optional<MonthLoad> underWay;
        switch (c.month) {
        case Month::NoDays:
            gModel.Day_Cnt = 0;
            break;
        case Month::NoMembers:
            gModel.Mem_Cnt = gModel.Mem_Rows = 0;
            break;
        case Month::LoadUnderWay:
            underWay.emplace();  // the save asked for from a load's event loop
            break;
        case Month::OtherMembersRows: {
            // The first two members' rows exchanged on the sheet, names and
            // rosters, the loaded members as they were.
            Array2<Value> swapped = shownList;
            for (int col = 1; col <= swapped.colUpper(); ++col) std::swap(swapped(1, col), swapped(2, col));
            list.setValues(swapped);
            break;
        }
        case Month::LastRowOtherMember: {
            Array2<Value> last = shownList;
            last(gModel.Mem_Rows, 1) = shownList(1, 1);
            list.setValues(last);
            break;
        }
        case Month::OtherYear:
            PutDt(prime, QStringLiteral("作成年"), Value(storedYear.toInt64() + 1));
            break;
        case Month::OtherMonth:
            PutDt(prime, QStringLiteral("作成月"), Value(storedMonth.toInt64() % 12 + 1));
            break;
        case Month::SheetOtherMonth:
            // The database and the model on the loaded month, the sheet's
            // cells on the next (a part of the month read again since).
            shownMonth.setValue(Value(storedMonth.toInt64() % 12 + 1));
            break;
        }
        SaveAnsweredYesUi ui;
        {
            ScopedUi answers(&ui);
            if (c.atExit)
                EXPECT_FALSE(cmd閉じる_Click()) << "the exit is abandoned";
            else
                EXPECT_TRUE(RunCommand(QStringLiteral("mnuシフト表保存")));
        }
        if (underWay) underWay->done();
        underWay.reset();
        list.setValues(shownList);
        shownMonth.setValue(shownMonthValue);
        PutDt(prime, QStringLiteral("作成年"), storedYear);
        PutDt(prime, QStringLiteral("作成月"), storedMonth);
        EXPECT_TRUE(exitCodes.empty());
        EXPECT_FALSE(app_.closed);
        ASSERT_EQ(ui.told.size(), 1u) << ui.told.back().prompt.toStdString();
        EXPECT_EQ(ui.told.front().title, c.told == otherPeriod ? QStringLiteral("期間の不一致") : QStringLiteral("失敗"));
        for (const char* part : {c.told, "シートのシフト表はデータベースに保存されていません。"})
            EXPECT_TRUE(ui.told.front().prompt.contains(QString::fromUtf8(part))) << ui.told.front().prompt.toStdString();
        EXPECT_TRUE(gApp.ShiftUnsaved);
        gModel = loaded;
        ASSERT_FALSE(OpenCn());
        EXPECT_EQ(Cn().scalar(QStringLiteral("SELECT COUNT(*) FROM \"T_勤務表\"")).toInt64(), storedRows);
        EXPECT_EQ(StoredRoster(), stored);
    }
    ClearCommands();
}

}  // namespace
}  // namespace ros::test
