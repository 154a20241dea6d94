// A change of 名簿設定 (the members' order) whose refresh a failing disk
// ended is kept until a refresh applies it whole. On the ward with a roster
// made by シフト表作成 and not stored, the members' order is reversed as the
// editor stores it and the disk fails at points spread over the refresh of
// its close: one box says the change is not on the sheet yet and names
// 強制更新; the sheet and the unsaved mark are as before. With the disk sound
// again, a command that reads the roster from the sheet refuses rather than
// read a row as another member's, 強制更新 puts the new order on the sheet
// with each roster moving with its member, and the exit stores every
// member's roster under that member's ID.
#include "app/commands.h"
#include "app/editor_frame.h"
#include "fake_app_window.h"
#include "maintenance/save_question.h"
#include "model/workbook/roster_transfer.h"
#include "sheet_runs/run_end_fixture.h"
#include "store/connections.h"
#include "support/build_paths.h"
#include "support/faulty_vfs.h"

#include <QDir>
#include <QFile>

#include <map>
#include <optional>
#include <string>

namespace ros::test {
namespace {

const QString kSample = QStringLiteral("クリニック_10名.mdb");

// The sample chooser answered with the sample, the rest as a quiet run's
// windows answer.
class SampleUi final : public Ui {
public:
    QuietRunUi quiet;
    int msgBox(const MsgBoxRequest& r) override { return quiet.msgBox(r); }
    QString inputBox(const InputBoxRequest& r, bool* cancelled) override { return quiet.inputBox(r, cancelled); }
    QString fileDialog(const FileDialogRequest& r) override { return quiet.fileDialog(r); }
    Value decide(const QString& dialog, const Value& request) override
    {
        return dialog == QStringLiteral("frm作成例") ? Value(kSample) : quiet.decide(dialog, request);
    }
};

// Each member's roster as the sheet shows it, by the ID its row shows.
std::map<qint64, QString> SheetRostersById()
{
    std::map<qint64, QString> out;
    const Array2<Value> list = NamedRange(QStringLiteral("List_要員配置表")).values();
    const QStringList rows = sheetRoster().split(QLatin1Char('\n'));
    for (int m = 1; m <= gModel.Mem_Rows; ++m) out[list(m, 1).toInt64()] = rows.value(m - 1);
    return out;
}

// Each member's stored roster of the period, by ID.
std::map<qint64, QString> StoredRostersById()
{
    std::map<std::pair<qint64, int>, QString> cells;
    db::Recordset rs;
    rs.open(Cn(), QStringLiteral("SELECT \"ID\", \"日付\", \"勤務No\" FROM \"T_勤務表\" WHERE \"日付\" >= ?1 AND \"日付\" <= ?2"),
            {Value(DateOfDay(1)), Value(DateOfDay(gModel.Day_Cnt))});
    for (; !rs.eof(); rs.moveNext()) {
        QString text = ShiftAbbr(static_cast<qint32>(rs.value(2).toInt64()));
        if (text == gSettings.休み記号) text.clear();
        cells[{rs.value(0).toInt64(), static_cast<int>(DateOfDay(1).daysTo(rs.value(1).toDateTime().date())) + 1}] = text;
    }
    std::map<qint64, QString> out;
    for (const auto& [key, text] : cells) out[key.first] += text + QLatin1Char(',');
    return out;
}

class UnappliedChangesTest : public RunEndFixture {
protected:
    void SetUp() override
    {
        RunEndFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        gPaths.BaseDbPath = gPaths.DbPath;
        gPaths.DbNameOrg = gPaths.DbName;
        guard_ = SetSlotGuardHooks({});
        InstallSlotGuard();
        ClearCommands();
        ClearEditors();
        // 名簿設定 as it closes after the order was changed: the members
        // stored in the reverse order, the change marked; then the disk
        // fails after the given reads.
        RegisterEditor(QStringLiteral("frm名簿設定"), [this] {
            OpenedCn().execute(QStringLiteral("UPDATE \"T_名簿\" SET \"並び順\" = 1000 - COALESCE(\"並び順\", 0)"));
            ChangeFlagAdd(QStringLiteral("名簿データ"));
            gFlags.DataChanged = 1;
            disk_.emplace(QString(), ScopedDiskFault::Mode::Unreadable);
            disk_->setReadsLeft(reads_);
            CloseAllCn();
        });
        // An editor opened and closed without a change.
        RegisterEditor(QStringLiteral("frm不可勤務"), [] {});
        InstallMainCommands();
        // A sample beside the ward, for a switch.
        QDir().mkpath(path(QStringLiteral("rezevu")));
        ASSERT_TRUE(QFile::copy(BuildAppDir(u"/rezevu/") + kSample, path(QStringLiteral("rezevu/")) + kSample));
        ASSERT_TRUE(RunCommand(QStringLiteral("cmd勤務表作成")));
        ASSERT_EQ(gRun.CreateResult, 1);
        ASSERT_TRUE(gApp.ShiftUnsaved);
        useSeries(-3);
    }
    void TearDown() override
    {
        disk_.reset();
        ClearCommands();
        ClearEditors();
        SetSlotGuardHooks(guard_);
        RunEndFixture::TearDown();
    }
    // The disk sound again.
    void soundDisk()
    {
        if (disk_) disk_->setMode(ScopedDiskFault::Mode::Free);
        disk_.reset();
    }

    FakeAppWindow app_;
    SlotGuardHooks guard_;
    std::optional<ScopedDiskFault> disk_;
    int reads_ = 0;
};

TEST_F(UnappliedChangesTest, ACommandBetweenRefusesAndTheForcedRefreshMovesEachRosterWithItsMember)
{
    const std::map<qint64, QString> rosters = SheetRostersById();
    const QString shown = Snapshot(*xlSheet, gModel.Mem_Rows);
    const qint64 firstId = MemberIdOf(1), lastId = MemberIdOf(gModel.Mem_Rows);
    for (const int reads : {0, 60, 180}) {
        SCOPED_TRACE("the reads failing after the first " + std::to_string(reads));
        reads_ = reads;
        QuietRunUi boxes;
        {
            ScopedUi answers(&boxes);
            RunCommand(QStringLiteral("mnu名簿設定"));
        }
        ASSERT_TRUE(disk_ && disk_->faults() > 0) << "the refresh met the failing disk";
        soundDisk();
        ASSERT_EQ(boxes.prompts.size(), 1) << boxes.prompts.join(u'\n').toStdString();
        const QString box = boxes.prompts.front();
        EXPECT_TRUE(box.contains(QStringLiteral("データベースを読み込めませんでした。"))) << box.toStdString();
        EXPECT_TRUE(box.contains(QStringLiteral("強制更新"))) << box.toStdString();
        EXPECT_FALSE(box.contains(QStringLiteral("SQL"))) << box.toStdString();
        EXPECT_EQ(Snapshot(*xlSheet, gModel.Mem_Rows), shown);
        EXPECT_EQ(MemberIdOf(1), firstId);
        EXPECT_TRUE(gApp.ShiftUnsaved);
        EXPECT_TRUE(ChangesUnapplied());
        // Undone for the next round: the order as the sheet has it.
        OpenedCn().execute(QStringLiteral("UPDATE \"T_名簿\" SET \"並び順\" = 1000 - COALESCE(\"並び順\", 0)"));
    }

    // The order changed once more, and the refresh failing again; then, the
    // disk sound, a command that reads the roster from the sheet.
    reads_ = 0;
    RunCommand(QStringLiteral("mnu名簿設定"));
    soundDisk();
    {
        QuietRunUi boxes;
        ScopedUi answers(&boxes);
        RunCommand(QStringLiteral("mnuDayAdj"));
        ASSERT_EQ(boxes.prompts.size(), 1) << boxes.prompts.join(u'\n').toStdString();
        EXPECT_TRUE(boxes.prompts.front().contains(QStringLiteral("強制更新"))) << boxes.prompts.front().toStdString();
    }
    EXPECT_EQ(Snapshot(*xlSheet, gModel.Mem_Rows), shown);
    EXPECT_EQ(SheetRostersById(), rosters);

    // 強制更新 applies the change whole.
    {
        QuietRunUi boxes;
        ScopedUi answers(&boxes);
        RunCommand(QStringLiteral("mnul強制情報更新"));
        EXPECT_EQ(boxes.prompts, QStringList{QStringLiteral("強制更新完了")});
    }
    EXPECT_FALSE(ChangesUnapplied());
    EXPECT_EQ(MemberIdOf(1), lastId) << "the new order";
    EXPECT_EQ(NamedRange(QStringLiteral("List_要員配置表")).cell(1, 1).value().toInt64(), lastId);
    EXPECT_EQ(SheetRostersById(), rosters);
    EXPECT_TRUE(gApp.ShiftUnsaved);

    // The exit stores every member's roster under that member's ID.
    ScriptedUi exit;
    exit.answerMsg(answer::Yes, QStringLiteral("保存確認"))
        .answerMsg(answer::Ok, QStringLiteral("期間内"))
        .answerMsg(answer::Ok, QStringLiteral("保存完了"));
    EXPECT_EQ(シフト保存確認(), answer::Yes);
    exit.dropPending();
    ASSERT_FALSE(OpenCn());
    EXPECT_EQ(StoredRostersById(), rosters);
}

// What a failed refresh kept is applied by the next editor's after-step,
// also of an editor closed without a change: the new order on the sheet,
// each roster with its member.
TEST_F(UnappliedChangesTest, TheNextEditorsAfterStepAppliesWhatAFailedRefreshKept)
{
    const std::map<qint64, QString> rosters = SheetRostersById();
    const qint64 lastId = MemberIdOf(gModel.Mem_Rows);
    reads_ = 0;
    RunCommand(QStringLiteral("mnu名簿設定"));
    soundDisk();
    ASSERT_TRUE(ChangesUnapplied());
    QuietRunUi boxes;
    {
        ScopedUi answers(&boxes);
        EXPECT_TRUE(RunCommand(QStringLiteral("mnu不可勤務")));
    }
    EXPECT_EQ(boxes.prompts, QStringList()) << boxes.prompts.join(u'\n').toStdString();
    EXPECT_FALSE(ChangesUnapplied());
    EXPECT_EQ(MemberIdOf(1), lastId) << "the new order";
    EXPECT_EQ(NamedRange(QStringLiteral("List_要員配置表")).cell(1, 1).value().toInt64(), lastId);
    EXPECT_EQ(SheetRostersById(), rosters);
    EXPECT_EQ(SheetMemberMismatch(), QString());
}

// A switch to another database (作成例の読込) that a failing disk ends after
// it has set the kept changes aside gives them back: the month before is
// on the sheet, and 強制更新 then applies them whole.
TEST_F(UnappliedChangesTest, AFailedSwitchOfTheDatabaseKeepsWhatAFailedRefreshKept)
{
    const std::map<qint64, QString> rosters = SheetRostersById();
    const qint64 lastId = MemberIdOf(gModel.Mem_Rows);
    const QString ward = CurrentDbFile();
    reads_ = 0;
    RunCommand(QStringLiteral("mnu名簿設定"));
    soundDisk();
    ASSERT_TRUE(ChangesUnapplied());
    int failedInTheLoad = 0;
    for (const int reads : {20, 40, 80, 160, 320, 640, 1280}) {
        SCOPED_TRACE("the sample's reads failing after the first " + std::to_string(reads));
        SampleUi ui;
        {
            ScopedUi answers(&ui);
            ScopedDiskFault disk(QStringLiteral("rezevu"), ScopedDiskFault::Mode::Unreadable);
            disk.setReadsLeft(reads);
            CloseAllCn();
            RunCommand(QStringLiteral("mnu作成例の読込"));
            disk.setMode(ScopedDiskFault::Mode::Free);
            CloseAllCn();
        }
        if (CurrentDbFile() != ward) break;  // the switch went through
        EXPECT_TRUE(ChangesUnapplied()) << ui.quiet.prompts.join(u'\n').toStdString();
        if (ui.quiet.prompts.join(u'\n').contains(QStringLiteral("作成例の読込中にデータベースを読み込めませんでした"))) ++failedInTheLoad;
        if (HasFailure()) break;
    }
    EXPECT_GT(failedInTheLoad, 0) << "no switch failed in its load";
    if (CurrentDbFile() != ward) return;
    QuietRunUi boxes;
    {
        ScopedUi answers(&boxes);
        RunCommand(QStringLiteral("mnul強制情報更新"));
    }
    EXPECT_EQ(boxes.prompts, QStringList{QStringLiteral("強制更新完了")});
    EXPECT_EQ(MemberIdOf(1), lastId) << "the new order";
    EXPECT_EQ(SheetRostersById(), rosters);
}

}  // namespace
}  // namespace ros::test
