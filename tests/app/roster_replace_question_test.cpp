// Every command that puts another month or another workplace on the roster
// sheet asks 保存確認 first when the sheet holds a roster that is not
// stored: on the ward, with a roster made by シフト表作成 and not stored,
// each command runs with 保存確認 answered キャンセル (the command ends at
// once: the sheet, the period, the database as they were, the roster still
// unsaved), はい (the month is stored as the sheet showed it before the
// command goes on) or いいえ (the command goes on). After はい or いいえ the
// exit asks nothing: what the sheet shows is the database's. After いいえ
// and a キャンセル of the command's own question it still asks.
#include "app/analysis_commands.h"
#include "app/commands.h"
#include "app/database_commands.h"
#include "app/editor_frame.h"
#include "common/backup_settings.h"
#include "editors/settings/operation_settings.h"
#include "fake_app_window.h"
#include "maintenance/backup_manager.h"
#include "maintenance/maintenance_commands.h"
#include "maintenance/maintenance_window_ui.h"
#include "maintenance/save_question.h"
#include "maintenance/sibling_import.h"
#include "maintenance/stored_periods.h"
#include "maintenance/table_maintenance.h"
#include "sheet_runs/run_end_fixture.h"
#include "store/connections.h"
#include "support/build_paths.h"
#include "support/recording_ui.h"

#include <QDir>
#include <QFile>

#include <optional>
#include <ostream>
#include <string>
#include <tuple>

namespace ros::test {
namespace {

const QString kClinicSample = QStringLiteral("クリニック_10名.mdb");
const QString kCopy = QStringLiteral("shift_db_20261201_0900.mde");

enum class ReplaceDoor {
    Period,           // 作成日・動作設定: the month 1 → 2
    StoredMonth,      // シフト表読込: the newest stored month
    Sample,           // ファイル → 作成例の読込: the clinic
    DefaultDatabase,  // ファイル → 既定のデータベース
    NewDatabase,      // ファイル → 新規作成（初期化）
    Restore,          // バックアップと復元: a copy restored
    SiblingImport,    // ファイル → カレンドラからインポート
    InitAll,          // 保守: 全て初期化
    ImportAll,        // 保守: 全てインポート from another database
    SharedFolder,     // 保守: another shared folder's database
};

struct ReplaceDoorCase {
    const char* name;
    ReplaceDoor door;
    friend void PrintTo(const ReplaceDoorCase& c, std::ostream* os) { *os << c.name; }
};
const ReplaceDoorCase kDoors[] = {
    {"period", ReplaceDoor::Period},
    {"stored_month", ReplaceDoor::StoredMonth},
    {"sample", ReplaceDoor::Sample},
    {"default_database", ReplaceDoor::DefaultDatabase},
    {"new_database", ReplaceDoor::NewDatabase},
    {"restore", ReplaceDoor::Restore},
    {"sibling_import", ReplaceDoor::SiblingImport},
    {"init_all", ReplaceDoor::InitAll},
    {"import_all", ReplaceDoor::ImportAll},
    {"shared_folder", ReplaceDoor::SharedFolder},
};

using Param = std::tuple<ReplaceDoorCase, int>;

std::string ParamName(const ::testing::TestParamInfo<Param>& i)
{
    const int a = std::get<1>(i.param);
    return std::string(std::get<0>(i.param).name) + (a == answer::Cancel ? "_cancel" : a == answer::Yes ? "_yes" : "_no");
}

// The planner: 保存確認 as the test says, OK (or はい) to every other box
// (or キャンセル to the first after 保存確認 that offers it),
// the clinic in the sample chooser, the prepared file or folder in the
// first file dialog; what the database held when the save said 保存完了.
class PlannerUi final : public RecordingUi {
public:
    int save = answer::Cancel;
    // After 保存確認, キャンセル to the first question that offers it.
    bool cancelLater = false;
    QString cancelledBox;  // that question
    std::function<void()> atSaved;
    QString fileDialog(const FileDialogRequest&) override { return std::exchange(file, QString()); }
    Value decide(const QString& dialog, const Value&) override
    {
        return dialog == QStringLiteral("frm作成例") ? Value(kClinicSample) : Value();
    }

protected:
    int reply(const MsgBoxRequest& r) override
    {
        if (r.title == QStringLiteral("保存確認")) return save;
        if (r.prompt.startsWith(QStringLiteral("保存完了")) && atSaved) atSaved();
        if (cancelLater && cancelledBox.isEmpty() && titles.contains(QStringLiteral("保存確認")) &&
            answersOf(r.buttons & 0x0F).contains(answer::Cancel)) {
            cancelledBox = r.title + u'|' + r.prompt;
            return answer::Cancel;
        }
        return FirstOffered(r, {answer::Ok, answer::Yes});
    }
};

class RosterReplaceQuestion : public RunEndFixture, public ::testing::WithParamInterface<Param> {
protected:
    void SetUp() override
    {
        RunEndFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ward_ = CurrentDbFile();
        QDir().mkpath(path(QStringLiteral("rezevu")));
        ASSERT_TRUE(QFile::copy(BuildAppDir(u"/rezevu/") + kClinicSample, path(QStringLiteral("rezevu/")) + kClinicSample));
        gPaths.BaseDbPath = gPaths.DbPath;
        gPaths.DbNameOrg = gPaths.DbName;
        gPaths.SharePath = path(QStringLiteral("share"));
        QDir().mkpath(path(QStringLiteral("share/BackUp")));
        // The ward as it was before the run: a backup copy to restore.
        CloseAllCn();
        ASSERT_TRUE(QFile::copy(ward_, path(QStringLiteral("share/BackUp/")) + kCopy));
        guard_ = SetSlotGuardHooks({});
        InstallSlotGuard();
        SetFullResetEntry([] { return 全て初期化(true); });
        SetImportEntry([] { ImportData(); });
        RegisterEditor(QStringLiteral("frm動作設定"), [] {
            OperationSettings s;
            ASSERT_TRUE(s.open());
            ASSERT_TRUE(s.selectTab(1));
            s.periodClick(QStringLiteral("作成月"), QStringLiteral("2"));
            ASSERT_TRUE(s.close());
        });
        ClearCommands();
        InstallMainCommands();
        // The planner's roster: made, 作成完了, not stored.
        ASSERT_TRUE(RunCommand(QStringLiteral("cmd勤務表作成")));
        ASSERT_EQ(gRun.CreateResult, 1);
        first_ = gModel.基準開始日付;
        last_ = gModel.終了日付;
        // The month as a save stores it, then unstored again.
        ASSERT_EQ(SaveShiftData(true, true), 0);
        month_ = StoredRows(first_, last_);
        ASSERT_EQ(month_.size(), gModel.Mem_Rows * gModel.Day_Cnt);
        OpenedCn().execute(QStringLiteral("DELETE FROM \"T_勤務表\" WHERE \"日付\" >= ?1 AND \"日付\" <= ?2"),
                           {Value(first_), Value(last_)});
        gApp.ShiftUnsaved = true;
        useSeries(-3);
    }
    void TearDown() override
    {
        ClearCommands();
        ClearEditors();
        SetFullResetEntry({});
        SetImportEntry({});
        SetSlotGuardHooks(guard_);
        RunEndFixture::TearDown();
    }

    // What the door needs before it opens: its files, its window's state.
    void prepare(ReplaceDoor door, PlannerUi& planner)
    {
        switch (door) {
        case ReplaceDoor::StoredMonth:
            periods_.emplace();
            ASSERT_EQ(periods_->期間リスト作成(12), QString());
            periods_->select(0);
            break;
        case ReplaceDoor::DefaultDatabase: {
            // The ward is a workplace of its own; the default database is
            // the clinic.
            QDir().mkpath(path(QStringLiteral("base")));
            ASSERT_TRUE(QFile::copy(BuildAppDir(u"/rezevu/") + kClinicSample, path(QStringLiteral("base/shift_db.mde"))));
            gPaths.BaseDbPath = path(QStringLiteral("base"));
            gPaths.DbNameOrg = QStringLiteral("shift_db.mde");
            break;
        }
        case ReplaceDoor::Restore:
            backups_.emplace(BackupFolder(), QStringLiteral("shift_db"));
            backups_->ListBackupFiles();
            ASSERT_TRUE(backups_->Select(kCopy));
            break;
        case ReplaceDoor::SiblingImport: {
            const QString folder = path(QStringLiteral("kalendra"));
            QDir().mkpath(folder);
            ASSERT_TRUE(QFile::copy(QDir(BuildBinaryDir()).filePath(QStringLiteral("tests/data/access/集計.mdb")),
                                    QDir(folder).filePath(QStringLiteral("集計.mdb"))));
            planner.file = folder;
            break;
        }
        case ReplaceDoor::InitAll:
        case ReplaceDoor::ImportAll: {
            const bool import = door == ReplaceDoor::ImportAll;
            if (import) {
                planner.file = path(QStringLiteral("other.mde"));
                ASSERT_TRUE(QFile::copy(BuildAppDir(u"/rezevu/") + kClinicSample, planner.file));
            }
            RegisterEditor(QStringLiteral("frm保守"), [import] {
                frm保守 w(2);
                if (import)
                    w.cmd全てインポート_Click();
                else
                    w.cmd全て初期化_Click();
            });
            ClearCommands();
            InstallMainCommands();
            break;
        }
        case ReplaceDoor::SharedFolder: {
            const QString folder = path(QStringLiteral("other_share"));
            QDir(folder).mkpath(QStringLiteral("App_Data"));
            ASSERT_TRUE(QFile::copy(BuildAppDir(u"/rezevu/") + kClinicSample, QDir(folder).filePath(QStringLiteral("App_Data/shift_db.mde"))));
            planner.file = folder;
            break;
        }
        default:
            break;
        }
    }
    void open(ReplaceDoor door)
    {
        switch (door) {
        case ReplaceDoor::Period: RunCommand(QStringLiteral("cmd作成日設定")); break;
        case ReplaceDoor::StoredMonth: periods_->cmd読み込み_Click(); break;
        case ReplaceDoor::Sample: RunCommand(QStringLiteral("mnu作成例の読込")); break;
        case ReplaceDoor::DefaultDatabase: RunCommand(QStringLiteral("mnu既定のデータベース")); break;
        case ReplaceDoor::NewDatabase: RunCommand(QStringLiteral("mnu新規作成")); break;
        case ReplaceDoor::Restore: backups_->cmd復元_Click(); break;
        case ReplaceDoor::SiblingImport: RunCommand(QStringLiteral("mnuImportData")); break;
        case ReplaceDoor::InitAll:
        case ReplaceDoor::ImportAll: RunCommand(QStringLiteral("mnu保守タブ"), 2); break;
        case ReplaceDoor::SharedFolder: ChooseSharedFolder(); break;
        }
    }

    // The database in use with its tables, period, members and stored
    // months (the planner's January left out: a save adds it), and the
    // roster sheet.
    QString state()
    {
        QString out = CurrentDbFile() + QStringLiteral("\n%1/%2/%3\n").arg(gModel.作成年).arg(gModel.作成月).arg(gModel.基準開始日);
        db::Connection& cn = OpenedCn();
        // (the snapshot of January's conditions a save takes left out)
        const QString january = SnapshotPrefix(first_.year(), first_.month());
        for (const QString& t : cn.tables())
            if (!t.startsWith(january)) out += t + u',';
        const std::pair<const char*, db::Params> tables[] = {
            {"SELECT * FROM \"T_PrimeData\"", {}},
            {"SELECT * FROM \"T_名簿\" ORDER BY rowid", {}},
            {"SELECT * FROM \"T_勤務表\" WHERE \"日付\" < ?1 OR \"日付\" > ?2 ORDER BY rowid", {Value(first_), Value(last_)}},
        };
        for (const auto& [sql, params] : tables) {
            db::Recordset rs;
            rs.open(cn, QString::fromUtf8(sql), params);
            for (int r = 0; r < rs.rows(); ++r) {
                for (int c = 0; c < rs.fieldCount(); ++c) out += rs.cell(r, c).debugText() + u'|';
                out += u'\n';
            }
        }
        return out + Snapshot(*xlSheet, gModel.Mem_Rows);
    }
    // The exit's question: none, the sheet holding nothing unsaved.
    static void exitAsksNothing()
    {
        ScriptedUi exit;
        EXPECT_EQ(シフト保存確認(), answer::Ok);
        EXPECT_TRUE(exit.messages().empty());
    }

    FakeAppWindow app_;
    SlotGuardHooks guard_;
    QString ward_;
    QDate first_, last_;
    QStringList month_;
    std::optional<StoredPeriodForm> periods_;
    std::optional<BackupManager> backups_;
};

TEST_P(RosterReplaceQuestion, TheUnsavedRosterIsAskedAboutFirst)
{
    const ReplaceDoor door = std::get<0>(GetParam()).door;
    const int save = std::get<1>(GetParam());
    PlannerUi planner;
    planner.save = save;
    prepare(door, planner);
    ASSERT_FALSE(HasFatalFailure());
    const QString before = state();
    // What the database held when the save had stored the month.
    std::optional<QStringList> saved;
    QString savedIn;
    planner.atSaved = [&] {
        saved = StoredRows(first_, last_);
        savedIn = CurrentDbFile();
    };
    {
        ScopedUi answers(&planner);
        open(door);
    }
    ASSERT_FALSE(planner.titles.isEmpty()) << "nothing asked";
    EXPECT_EQ(planner.titles.front(), QStringLiteral("保存確認")) << planner.titles.join(u',').toStdString();
    if (save == answer::Cancel) {
        // The command ended there, with nothing changed.
        EXPECT_EQ(planner.titles.size(), 1) << planner.titles.join(u',').toStdString();
        EXPECT_EQ(state(), before);
        EXPECT_TRUE(gApp.ShiftUnsaved);
        return;
    }
    if (save == answer::Yes) {
        // Stored first, as the sheet showed it, in the ward's January.
        ASSERT_TRUE(saved.has_value()) << planner.prompts.join(u'\n').toStdString();
        EXPECT_EQ(*saved, month_);
        EXPECT_EQ(savedIn, ward_);
    }
    // The command went on, and the sheet holds nothing unsaved.
    EXPECT_NE(state(), before) << planner.titles.join(u',').toStdString() << "\n" << planner.prompts.join(u'\n').toStdString();
    exitAsksNothing();
}

INSTANTIATE_TEST_SUITE_P(EveryDoor, RosterReplaceQuestion,
                         ::testing::Combine(::testing::ValuesIn(kDoors),
                                            ::testing::Values(answer::Cancel, answer::Yes, answer::No)),
                         ParamName);

// The doors that ask a question of their own after 保存確認.
const ReplaceDoorCase kDoorsAskingLater[] = {
    {"default_database", ReplaceDoor::DefaultDatabase}, {"new_database", ReplaceDoor::NewDatabase},
    {"restore", ReplaceDoor::Restore},                   {"sibling_import", ReplaceDoor::SiblingImport},
    {"init_all", ReplaceDoor::InitAll},                   {"import_all", ReplaceDoor::ImportAll},
    {"shared_folder", ReplaceDoor::SharedFolder},
};

class RosterReplaceLaterCancel : public RosterReplaceQuestion {};

// 保存確認 answered いいえ, then the command's own question answered
// キャンセル: the command ends there with nothing changed, and the roster is
// still marked unsaved: the exit asks for it.
TEST_P(RosterReplaceLaterCancel, NoThenALaterCancelKeepsTheRosterUnsaved)
{
    const ReplaceDoor door = std::get<0>(GetParam()).door;
    PlannerUi planner;
    planner.save = answer::No;
    planner.cancelLater = true;
    prepare(door, planner);
    ASSERT_FALSE(HasFatalFailure());
    const QString before = state();
    {
        ScopedUi answers(&planner);
        open(door);
    }
    ASSERT_FALSE(planner.titles.isEmpty()) << "nothing asked";
    EXPECT_EQ(planner.titles.front(), QStringLiteral("保存確認")) << planner.titles.join(u',').toStdString();
    ASSERT_FALSE(planner.cancelledBox.isEmpty()) << "no question after 保存確認: " << planner.titles.join(u',').toStdString();
    EXPECT_EQ(state(), before);
    EXPECT_TRUE(gApp.ShiftUnsaved);
}

INSTANTIATE_TEST_SUITE_P(DoorsAskingLater, RosterReplaceLaterCancel,
                         ::testing::Combine(::testing::ValuesIn(kDoorsAskingLater), ::testing::Values(answer::No)),
                         ParamName);

}  // namespace
}  // namespace ros::test
