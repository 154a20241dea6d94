// One sweep over every door to the month with the database's reads failing
// part-way: every command of the command table (the names read from the
// table itself, so that a command added later is swept too), each settings
// editor closed after a change (its logic class driven as its window drives
// it, on a sound disk: what its own save writes and the change keys and
// flags it marks; then the frame's after-step, on the failing disk), the
// stored-period window's 読み込み and the re-adjustment window's open. Each
// runs on the ward with a roster made by シフト表作成 and not stored, with
// the reads failing after the first k, k over the whole command (over the
// after-step for an editor), every run from the same state. After each,
// the disk sound again: at most one box from the failure on, telling the
// failure as it is (no failed open with its SQL, no report or success box
// after a failure), no notice left up, and 閉じる's 保存確認 answered はい
// stores every member's roster under the member's own ID as a save just
// before the command, or just after it on a sound disk, stores it; or the
// save refuses in one box and stores it after the next 強制更新. Focused
// cases follow the sweep.
#include "app/commands.h"
#include "app/editor_frame.h"
#include "app/menu_tree.h"
#include "app/readjust.h"
#include "common/change_keys.h"
#include "common/main_busy.h"
#include "editors/conditions/impossible_shift_editor.h"
#include "editors/conditions/planned_days_off_editor.h"
#include "editors/conditions/reservation_editor.h"
#include "editors/conditions/shift_kind_editor.h"
#include "editors/conditions/shift_kind_table.h"
#include "editors/requirements/staffing_editor.h"
#include "editors/settings/operation_settings.h"
#include "editors/settings/roster_editor.h"
#include "editor_closes.h"
#include "failing_disk.h"
#include "fake_app_window.h"
#include "maintenance/save_question.h"
#include "maintenance/snapshots.h"
#include "maintenance/stored_periods.h"
#include "model/creation_conditions.h"
#include "model/month_load.h"
#include "model/shift_kinds.h"
#include "model/workbook/prev_period.h"
#include "model/workbook/roster_transfer.h"
#include "model/workbook/roster_workbook.h"
#include "sheet_runs/run_end_fixture.h"
#include "store/connections.h"
#include "support/build_paths.h"
#include "support/busy_machine.h"
#include "support/faulty_vfs.h"
#include "support/recording_ui.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace ros::test {
namespace {

// --- the doors

enum class DoorKind { Command, StoredPeriod, Readjust };

struct Door {
    std::string name;  // the test's name
    DoorKind kind = DoorKind::Command;
    QString command;  // the table's name
    int index = -1;   // the element of a control array
    friend void PrintTo(const Door& d, std::ostream* os) { *os << d.command.toStdString() << " (" << d.name << ")"; }
};

// The commands of the table that the sweep leaves out, each with why.
const std::map<QString, const char*>& NotSwept()
{
    static const std::map<QString, const char*> s = {
        {QStringLiteral("cmd閉じる"), "the exit itself: the sweep runs it after every command"},
        {QStringLiteral("mnuClose"), "the exit itself: the sweep runs it after every command"},
        {QStringLiteral("cmdH個人不可設定"), "a help page in the browser: nothing loaded, not headless"},
        {QStringLiteral("cmdH個人予約設定"), "a help page in the browser: nothing loaded, not headless"},
        {QStringLiteral("cmdH要員"), "a help page in the browser: nothing loaded, not headless"},
        {QStringLiteral("cmdH基本"), "a help page in the browser: nothing loaded, not headless"},
        {QStringLiteral("cmdH設定値変更"), "a help page in the browser: nothing loaded, not headless"},
        {QStringLiteral("mnuHelpDemo"), "a help page in the browser: nothing loaded, not headless"},
        {QStringLiteral("mnuHelpInf"), "a help page in the browser: nothing loaded, not headless"},
        {QStringLiteral("mnuHlpFaq"), "a help page in the browser: nothing loaded, not headless"},
    };
    return s;
}

// A test's name: the letters and digits of the command's name, the rest
// an underscore, and for a name with other characters a short hash of it.
std::string TestNameOf(const QString& command, int index)
{
    std::string n;
    bool other = false;
    for (const QChar c : command) {
        const bool plain = c.unicode() < 128 && std::isalnum(static_cast<unsigned char>(c.unicode()));
        if (plain) n += static_cast<char>(c.unicode());
        else if (!other || n.empty() || n.back() != '_') n += '_';
        other = other || !plain;
    }
    if (other) n += QStringLiteral("%1").arg(qHash(command) % 0x10000, 4, 16, QLatin1Char('0')).toStdString();
    if (index >= 0) n += "_" + std::to_string(index);
    return n;
}

// The element a command runs for: the first of its menu items (-1 for a
// plain item or a button).
int IndexOf(const QString& command)
{
    for (const MenuItemDef& d : MainMenuTree())
        if (d.name == command) return d.index;
    return -1;
}

// --- the editors, each closed after a change as its window closes it

// Called by an editor's close once its own save is done: the disk begins
// to fail from here.
std::function<void()> g_editorClosed;

void editorClosed()
{
    if (g_editorClosed) g_editorClosed();
}

// What 名簿設定 changes before it is closed.
enum class RosterChange { OrderNameAndExclusion, Order, Exclusion };
RosterChange g_rosterChange = RosterChange::OrderNameAndExclusion;

// 名簿設定: the first member moved last, the second renamed, the third
// excluded (or only the move, or only the exclusion); グループ設定: the
// first group renamed.
void closeRosterEditor()
{
    RosterEditor ed;
    ASSERT_TRUE(ed.Form_Load());
    if (ed.currentTab() == 1) {
        RosterGridModel& g = ed.rosterGrid();
        const RosterChange c = g_rosterChange;
        if (c != RosterChange::Exclusion) {
            ASSERT_TRUE(g.typeCell(0, rostercol::並び順, QStringLiteral("999999")));
        }
        if (c == RosterChange::OrderNameAndExclusion) {
            ASSERT_TRUE(g.typeCell(1, rostercol::氏名, QStringLiteral("改名 太郎")));
        }
        if (c != RosterChange::Order) {
            ASSERT_TRUE(g.typeCell(2, rostercol::除外, QStringLiteral("-1")));
        }
        ASSERT_TRUE(ed.rosterEnter());
    } else {
        ASSERT_TRUE(ed.groupGrid().typeCell(0, groupcol::グループ名, QStringLiteral("第一病棟")));
    }
    ASSERT_TRUE(ed.cmdClose_Click());
    editorClosed();
}

// 勤務種別, the grid editors and 要員設定, each closed after its change.
void closeShiftKindEditor()
{
    CloseShiftKindEditor();
    editorClosed();
}

template <class Editor>
void closeGridEditor(int row, int col, const QString& text)
{
    CloseGridEditor<Editor>(row, col, text);
    editorClosed();
}

void closeStaffingEditor()
{
    CloseStaffingEditor();
    editorClosed();
}

// 作成日設定: the period moved to February.
void closeOperationSettings()
{
    OperationSettings w;
    ASSERT_TRUE(w.open());
    ASSERT_TRUE(w.selectTab(1));
    ASSERT_TRUE(w.periodClick(QStringLiteral("作成月"), QStringLiteral("2")));
    ASSERT_TRUE(w.close());
    editorClosed();
}

void RegisterSweptEditors()
{
    RegisterEditor(QStringLiteral("frm名簿設定"), closeRosterEditor);
    RegisterEditor(QStringLiteral("frm勤務種別"), closeShiftKindEditor);
    RegisterEditor(QStringLiteral("frm不可勤務"),
                   [] { closeGridEditor<ImpossibleShiftEditor>(1, 4, ShiftAbbr(ShiftNoAt(1))); });
    RegisterEditor(QStringLiteral("frm予約勤務"), [] { closeGridEditor<ReservationEditor>(1, 9, ShiftAbbr(ShiftNoAt(2))); });
    RegisterEditor(QStringLiteral("frm要員設定"), closeStaffingEditor);
    RegisterEditor(QStringLiteral("frm予定休み"),
                   [] { closeGridEditor<PlannedDaysOffEditor>(1, pdcol::日数, QStringLiteral("12")); });
    RegisterEditor(QStringLiteral("frm動作設定"), closeOperationSettings);
}

bool IsSweptEditor(const QString& command)
{
    for (const EditorMenu& e : EditorMenus())
        if (e.control == command) return IsEditorRegistered(e.form);
    return false;
}

// The table as the program installs it, with the swept editors.
void InstallSweptCommands()
{
    ClearCommands();
    ClearEditors();
    RegisterSweptEditors();
    InstallMainCommands();
}

// Every door: the table's commands, then the two windows' loads.
std::vector<Door> Doors()
{
    InstallSweptCommands();
    const QStringList names = CommandNames();
    ClearCommands();
    ClearEditors();
    std::vector<Door> doors;
    std::set<std::string> taken;
    for (const QString& c : names) {
        if (NotSwept().count(c)) continue;
        Door d;
        d.command = c;
        d.index = IndexOf(c);
        d.name = TestNameOf(c, d.index);
        while (!taken.insert(d.name).second) d.name += "_";
        doors.push_back(d);
    }
    doors.push_back(Door{"StoredPeriodLoad", DoorKind::StoredPeriod, QStringLiteral("シフト表読込の読み込み"), -1});
    doors.push_back(Door{"ReadjustOpen", DoorKind::Readjust, QStringLiteral("スケジュール再調整"), -1});
    return doors;
}

// --- the surroundings

// Every row of T_勤務表: member, date, shift, day class, reserved.
QStringList AllStoredRows()
{
    QStringList rows;
    db::Recordset rs;
    rs.open(OpenedCn(),
            QStringLiteral("SELECT \"ID\", \"日付\", \"勤務No\", \"休平日\", \"予約\" FROM \"T_勤務表\" ORDER BY \"ID\", \"日付\""));
    for (; !rs.eof(); rs.moveNext())
        rows << QStringLiteral("%1 %2 %3 %4 %5")
                    .arg(rs.value(0).toText(), rs.value(1).toDateTime().date().toString(Qt::ISODate), rs.value(2).toText(),
                         rs.value(3).toText(), rs.value(4).toText());
    return rows;
}

// The first lines where two lists of rows differ, for a failure's message.
std::string FirstDifferences(const QStringList& got, const QStringList& want)
{
    QStringList out;
    const QSet<QString> g(got.begin(), got.end()), w(want.begin(), want.end());
    for (const QString& r : got)
        if (!w.contains(r) && out.size() < 6) out << QStringLiteral("+ ") + r;
    for (const QString& r : want)
        if (!g.contains(r) && out.size() < 12) out << QStringLiteral("- ") + r;
    return QStringLiteral("%1 rows, %2 expected\n").arg(got.size()).arg(want.size()).toStdString() +
           out.join(u'\n').toStdString();
}

// The ward with the planner's roster made by シフト表作成 and not stored,
// every run of a door from it, on a sound or a failing disk, and 閉じる's
// save afterwards.
class MonthOnAFailingDisk : public UnsavedWardRosterFixture {
public:
    const QStringList& before() const { return before_; }
    const QStringList& after() const { return after_; }

protected:
    void installCommands() override { InstallSweptCommands(); }
    void SetUp() override
    {
        UnsavedWardRosterFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        useSeries(-3);
        keepStart();
        // What a save before any command stores.
        restoreStart();
        before_ = savedOnExit(nullptr);
        ASSERT_FALSE(HasFailure());
    }
    void TearDown() override
    {
        g_editorClosed = nullptr;
        g_rosterChange = RosterChange::OrderNameAndExclusion;
        periods_.reset();
        ClearEditors();
        UnsavedWardRosterFixture::TearDown();
    }

    // Everything back as the sweep's start had it.
    void restoreStart()
    {
        UnsavedWardRosterFixture::restoreStart();
        periods_.reset();
    }

public:
    // Runs the door from the start with the reads failing after the first
    // `reads` (from the editor's close on for an editor; none: a sound run).
    DiskRun runDoor(const Door& door, std::optional<int> reads)
    {
        restoreStart();
        if (door.kind == DoorKind::StoredPeriod) {
            // The window opened on the newest stored month before the disk fails.
            periods_.emplace();
            EXPECT_EQ(periods_->期間リスト作成(12), QString());
            periods_->select(0);
        }
        // An editor's run: the disk fails from its close on.
        const bool editor = door.kind == DoorKind::Command && IsSweptEditor(door.command);
        if (editor) g_editorClosed = [this] { armDisk(); };
        const DiskRun r = runOnDisk(reads, !editor, [&] {
            switch (door.kind) {
            case DoorKind::Command: RunCommand(door.command, door.index); break;
            case DoorKind::StoredPeriod: periods_->cmd読み込み_Click(); break;
            case DoorKind::Readjust: {
                // As the roster sheet's context menu opens the window.
                ReadjustController window;
                RunGuarded(QStringLiteral("shift.xlsm"), [&] { window.load(); });
                break;
            }
            }
        });
        g_editorClosed = nullptr;
        return r;
    }

    // 閉じる's 保存確認 answered はい on a sound disk: what T_勤務表 then
    // holds. A save that refuses in one box titled 失敗 is followed by
    // 強制更新 and the question once more (refused set when so).
    QStringList savedOnExit(bool* refused)
    {
        if (refused) *refused = false;
        for (int attempt = 0;; ++attempt) {
            ExitSaveUi ui;
            int a = 0;
            {
                ScopedUi scope(&ui);
                a = シフト保存確認();
            }
            if (a == answer::Ok || a == answer::Yes) {
                if (a == answer::Yes) {
                    EXPECT_TRUE(ui.titles.contains(QStringLiteral("保存"))) << ui.prompts.join(u'\n').toStdString();
                    EXPECT_FALSE(gApp.ShiftUnsaved);
                }
                return AllStoredRows();
            }
            // Refused: 保存確認 and the one box that says why.
            EXPECT_EQ(ui.titles, QStringList({QStringLiteral("保存確認"), QStringLiteral("失敗")}))
                << ui.prompts.join(u'\n').toStdString();
            EXPECT_TRUE(gApp.ShiftUnsaved);
            if (refused) *refused = true;
            if (attempt > 0 || !refused) {
                ADD_FAILURE() << "the save refused after 強制更新:\n" << ui.prompts.join(u'\n').toStdString();
                return AllStoredRows();
            }
            EXPECT_TRUE(ui.prompts.value(1).contains(QStringLiteral("強制更新"))) << ui.prompts.value(1).toStdString();
            FailingDiskUi quiet;
            ScopedUi scope(&quiet);
            EXPECT_TRUE(RunCommand(QStringLiteral("mnul強制情報更新")));
            EXPECT_EQ(quiet.quiet.prompts, QStringList{QStringLiteral("強制更新完了")});
        }
    }

protected:
    // The door run on a sound disk: its reads, and what a save after it
    // stores (after_).
    DiskRun soundRun(const Door& door)
    {
        const DiskRun sound = runDoor(door, std::nullopt);
        EXPECT_EQ(sound.faults, 0);
        after_ = savedOnExit(nullptr);
        return sound;
    }

    FakeAppWindow app_;
    std::optional<StoredPeriodForm> periods_;
    QStringList before_, after_;
};

class DoorSweep : public MonthOnAFailingDisk, public ::testing::WithParamInterface<Door> {};

// The reads after which the disk fails, over the whole of a run that made
// `total`: each of the first (the opens), then ever wider apart (a load's
// steps come early), some evenly apart (the steps after the load), and the
// last few (what a command does once its work is done). About 15 runs a
// door; at full density (ROSTARIO_FULL_SWEEP=1, support/busy_machine.h)
// about 50, a sweep of minutes.
//
// The sweep is CTest's, which runs each test in a process of its own and
// many at once; a process that runs many tests one after the other (the
// whole binary, the shuffled runs of scripts/test-shuffled) sweeps at the
// first, middle and last reads only. ROSTARIO_SWEEP_EVERY_READ=1 fails the
// disk after every read, for a search (minutes a door).
std::vector<int> FailurePoints(int total)
{
    std::set<int> points;
    if (qEnvironmentVariableIsSet("ROSTARIO_SWEEP_EVERY_READ")) {
        for (int k = 0; k < total; ++k) points.insert(k);
        return std::vector<int>(points.begin(), points.end());
    }
    if (::testing::UnitTest::GetInstance()->test_to_run_count() > 1) {
        if (total > 0) points = {0, total / 2, total - 1};
        return std::vector<int>(points.begin(), points.end());
    }
    const bool full = FullSweep();
    const int kFirst = full ? 8 : 3, kWider = full ? 24 : 6, kEven = full ? 10 : 4, kLast = full ? 8 : 3;
    for (int k = 0; k < kFirst && k < total; ++k) points.insert(k);
    if (total > kFirst) {
        const double factor = std::pow(static_cast<double>(total) / kFirst, 1.0 / kWider);
        for (double k = kFirst; k < total; k *= factor) points.insert(static_cast<int>(k));
        for (int i = 1; i < kEven; ++i) points.insert(total * i / kEven);
    }
    for (int k = std::max(0, total - kLast); k < total; ++k) points.insert(k);
    return std::vector<int>(points.begin(), points.end());
}

// The boxes of a failure that tell it as something else, or not at all.
QString UntrueBox(const QStringList& prompts)
{
    for (const QString& p : prompts) {
        if (p.contains(QStringLiteral("SQL")) || p.contains(QStringLiteral("テーブル／クエリ")))
            return QStringLiteral("a failed open with its SQL: ") + p;
        if (p.contains(QStringLiteral("壊れています"))) return QStringLiteral("a file the disk could not read told as damaged: ") + p;
        // The cause as the disk gave it, and the database it hit.
        if (!p.contains(QStringLiteral("データベース")) || !p.contains(QStringLiteral("ディスクの読み書きに失敗しました")))
            return QStringLiteral("a box that does not tell the failure: ") + p;
    }
    return QString();
}

// Runs the door with the reads failing after each of `points` that fails
// a read under it: from the failure on at most one box, which tells it; no
// notice left up; and 閉じる's save, the disk sound again, stores what a save
// before the door or after it on a sound disk stores (after 強制更新 when
// it refuses). The runs that failed a read.
int SweepDoor(MonthOnAFailingDisk& f, const Door& door, int total, const std::vector<int>& points)
{
    int failed = 0;
    for (const int reads : points) {
        SCOPED_TRACE("the reads failing after the first " + std::to_string(reads) + " of " + std::to_string(total));
        const DiskRun r = f.runDoor(door, reads);
        EXPECT_FALSE(MainBusyNow()) << "the main window left busy";
        if (r.faults == 0) continue;
        ++failed;
        EXPECT_EQ(r.notices, QString()) << "a notice left up";
        bool refused = false;
        const QStringList saved = f.savedOnExit(&refused);
        EXPECT_LE(r.prompts.size(), 1) << "one box at most:\n" << r.prompts.join(u'\n').toStdString();
        const QString untrue = UntrueBox(r.prompts);
        EXPECT_TRUE(untrue.isEmpty()) << untrue.toStdString();
        EXPECT_TRUE(saved == f.before() || saved == f.after())
            << (refused ? "after 強制更新: " : "") << "against a save before: " << FirstDifferences(saved, f.before())
            << "\nagainst a save after a sound run: " << FirstDifferences(saved, f.after());
        if (::testing::Test::HasFailure()) break;  // the first failing read is enough
    }
    return failed;
}

TEST_P(DoorSweep, AFailingDiskLosesNothingAndTellsItOnce)
{
    const Door& door = GetParam();
    const DiskRun sound = soundRun(door);
    ASSERT_FALSE(HasFailure()) << "the sound run";
    const int failed = SweepDoor(*this, door, sound.reads, FailurePoints(sound.reads));
    EXPECT_TRUE(sound.reads == 0 || failed > 0) << "the disk failed under the command";
    RecordProperty("reads", sound.reads);
    RecordProperty("failed", failed);
}

INSTANTIATE_TEST_SUITE_P(EveryDoor, DoorSweep, ::testing::ValuesIn(Doors()),
                         [](const ::testing::TestParamInfo<Door>& i) { return i.param.name; });

// The sheet's members in their order, and each one's roster as the sheet
// shows it.
struct SheetRows {
    QList<qint64> ids;
    std::map<qint64, QString> rosters;
};
SheetRows RowsOfTheSheet()
{
    SheetRows rows;
    const Array2<Value> list = NamedRange(QStringLiteral("List_要員配置表")).values();
    const xl::Range t = NamedRange(QStringLiteral("Time_Table"));
    for (int i = 1; i <= gModel.Mem_Rows && i <= list.rowUpper(); ++i) {
        const qint64 id = list(i, 1).toInt64();
        QString roster;
        for (int d = 1; d <= gModel.Day_Cnt; ++d) roster += t.cell(i, d).text() + QLatin1Char(',');
        rows.ids << id;
        rows.rosters[id] = roster;
    }
    return rows;
}

// The members whose roster on the sheet is not the one `start` showed them
// with, one line each.
QStringList RostersMoved(const SheetRows& shown, const SheetRows& start)
{
    QStringList out;
    for (const auto& [id, roster] : shown.rosters) {
        const auto it = start.rosters.find(id);
        if (it == start.rosters.end() || it->second != roster) out << QStringLiteral("ID %1: %2").arg(id).arg(roster);
    }
    return out;
}

const Door kRosterEditor{"", DoorKind::Command, QStringLiteral("mnu名簿設定"), -1};
const Door kForcedRefresh{"", DoorKind::Command, QStringLiteral("mnul強制情報更新"), -1};
const Door kReadjustWindow{"", DoorKind::Readjust, QStringLiteral("スケジュール再調整"), -1};

// 名簿設定 closed after a change of the order or of 除外, the disk failing
// in the refresh after it: the sheet and the month stay as they were (no
// roster beside another member's ID), the next save stores what a save
// before stored; 強制更新 once the disk reads again shows the members as a
// sound refresh shows them, each roster moved with its member, and a save
// then stores what one after a sound refresh stores.
TEST_F(MonthOnAFailingDisk, TheMembersNewOrderIsAppliedWholeOrNotAtAll)
{
    for (const RosterChange change : {RosterChange::Order, RosterChange::Exclusion}) {
        SCOPED_TRACE(change == RosterChange::Order ? "the order" : "除外");
        g_rosterChange = change;
        restoreStart();
        const SheetRows start = RowsOfTheSheet();
        const DiskRun sound = soundRun(kRosterEditor);
        const SheetRows refreshed = RowsOfTheSheet();
        ASSERT_NE(refreshed.ids, start.ids) << "the change reaches the sheet";
        ASSERT_EQ(RostersMoved(refreshed, start), QStringList()) << "a sound refresh moves each roster with its member";
        int failed = 0;
        for (const int reads : FailurePoints(sound.reads)) {
            SCOPED_TRACE("the reads failing after the first " + std::to_string(reads));
            const DiskRun r = runDoor(kRosterEditor, reads);
            if (r.faults == 0) continue;
            ++failed;
            EXPECT_EQ(r.prompts.size(), 1) << r.prompts.join(u'\n').toStdString();
            EXPECT_EQ(RowsOfTheSheet().ids, start.ids);
            EXPECT_EQ(RostersMoved(RowsOfTheSheet(), start), QStringList());
            EXPECT_EQ(SheetMemberMismatch(), QString());
            EXPECT_EQ(savedOnExit(nullptr), before_);
            // 強制更新 on a sound disk applies what the refresh could not.
            {
                FailingDiskUi quiet;
                ScopedUi scope(&quiet);
                EXPECT_TRUE(RunCommand(QStringLiteral("mnul強制情報更新")));
                EXPECT_EQ(quiet.quiet.prompts, QStringList{QStringLiteral("強制更新完了")});
            }
            EXPECT_EQ(RowsOfTheSheet().ids, refreshed.ids);
            EXPECT_EQ(RostersMoved(RowsOfTheSheet(), start), QStringList());
            EXPECT_EQ(SaveShiftData(true, true), 0);
            EXPECT_EQ(AllStoredRows(), after_);
            if (HasFailure()) break;
        }
        EXPECT_GT(failed, 0);
    }
}

// 強制更新 on a failing disk: one box that tells it, never 強制更新完了,
// and the month left loaded as it was: the model's period and members, the
// sheet with its previous period and its 過去計 block.
TEST_F(MonthOnAFailingDisk, TheForcedRefreshOnAFailingDiskLeavesTheMonthLoaded)
{
    restoreStart();
    const QString sheet = Snapshot(*xlSheet, gModel.Mem_Rows);
    const auto pastTotals = [] {
        QStringList cells;
        const Array2<Value> past = NamedRange(QStringLiteral("過去計")).values();
        for (int r = 1; r <= past.rowUpper(); ++r)
            for (int c = 1; c <= past.colUpper(); ++c) cells << past(r, c).toText();
        return cells;
    };
    const QStringList past = pastTotals();
    const int members = gModel.Mem_Rows;
    const QDate first = gModel.基準開始日付;
    const DiskRun sound = soundRun(kForcedRefresh);
    int failed = 0;
    for (const int reads : FailurePoints(sound.reads)) {
        SCOPED_TRACE("the reads failing after the first " + std::to_string(reads));
        const DiskRun r = runDoor(kForcedRefresh, reads);
        if (r.faults == 0) continue;
        ++failed;
        EXPECT_EQ(r.prompts.size(), 1);
        EXPECT_TRUE(r.prompts.value(0).startsWith(QStringLiteral("強制更新中にデータベースを読み込めませんでした。")))
            << r.prompts.value(0).toStdString();
        EXPECT_FALSE(r.all.contains(QStringLiteral("強制更新完了")));
        EXPECT_EQ(gModel.Mem_Rows, members);
        EXPECT_EQ(gModel.基準開始日付, first);
        EXPECT_EQ(Snapshot(*xlSheet, gModel.Mem_Rows), sheet);
        EXPECT_EQ(pastTotals(), past);
        EXPECT_TRUE(gApp.ShiftUnsaved);
        if (HasFailure()) break;
    }
    EXPECT_GT(failed, 0);
}

// A read failing inside 個人予約条件読込 (here on its own, as the
// reservation editor's close calls it): the reservations are put back, and
// a save stores the 予約 marks a save before stored, never 0.
TEST_F(MonthOnAFailingDisk, AReservationsReadFailingPartWayLeavesTheirMarks)
{
    const auto readReservations = [] { RunGuarded(QStringLiteral("個人予約条件読込"), [] { 個人予約条件読込(1); }); };
    restoreStart();
    const Array2<qint32> reserved = gModel.Reserve_Table;
    const int total = runOnDisk(std::nullopt, true, readReservations).reads;
    ASSERT_GT(total, 0);
    // After each read at full density, by default the first three, the
    // last three and a spread (support/busy_machine.h).
    for (const long point : SweepRange(0, total - 1, 16, {}, 3)) {
        const int reads = static_cast<int>(point);
        SCOPED_TRACE("the reads failing after the first " + std::to_string(reads) + " of " + std::to_string(total));
        restoreStart();
        const DiskRun r = runOnDisk(reads, true, readReservations);
        ASSERT_GT(r.faults, 0);
        EXPECT_EQ(r.prompts.size(), 1);
        EXPECT_TRUE(gModel.Reserve_Table == reserved);
        EXPECT_EQ(savedOnExit(nullptr), before_);
        if (HasFailure()) break;
    }
}

// 作成例の読込 with the reads failing at every one of its last steps (the
// sample's newest stored month loaded, its name kept for the next start):
// as the sweep asks of every run.
TEST_F(MonthOnAFailingDisk, ASampleOpenedOnADiskFailingInItsLastStepsIsToldOnce)
{
    const Door sample{"", DoorKind::Command, QStringLiteral("mnu作成例の読込"), -1};
    const DiskRun sound = soundRun(sample);
    // Each of the last 80 at full density, by default the first five and
    // the last five of them and a spread (support/busy_machine.h).
    std::vector<int> points;
    for (int k = std::max(0, sound.reads - 80); k < sound.reads; ++k) points.push_back(k);
    EXPECT_GT(SweepDoor(*this, sample, sound.reads, SweepSample(points, 24, {}, 5)), 0);
}

// The re-adjustment window's first load failing: one box that tells it, and
// the window loads when it is opened next on a sound disk.
TEST_F(MonthOnAFailingDisk, TheReadjustWindowLoadsAgainAfterItsFirstLoadFailed)
{
    const DiskRun sound = soundRun(kReadjustWindow);
    ASSERT_TRUE(gCreation.ReadjustLoaded);
    const DiskRun r = runDoor(kReadjustWindow, sound.reads / 2);
    ASSERT_GT(r.faults, 0);
    EXPECT_EQ(r.prompts.size(), 1);
    EXPECT_FALSE(gCreation.ReadjustLoaded);
    ReadjustController again;
    again.load();
    EXPECT_TRUE(gCreation.ReadjustLoaded);
}

// The boxes of a door with 保存確認 answered キャンセル: the questions
// counted apart from the other boxes, which are answered as a quiet run's,
// but for 前期勤務更新's two confirmations (OK).
class CancelAtTheQuestionUi final : public Ui {
public:
    QuietRunUi quiet;
    int questions = 0;
    int msgBox(const MsgBoxRequest& r) override
    {
        if (r.title == QStringLiteral("保存確認")) {
            ++questions;
            return answer::Cancel;
        }
        if (r.title == QStringLiteral("更新確認") || r.title == QStringLiteral("再確認")) return answer::Ok;
        return quiet.msgBox(r);
    }
    QString inputBox(const InputBoxRequest& r, bool* cancelled) override { return quiet.inputBox(r, cancelled); }
    QString fileDialog(const FileDialogRequest& r) override { return quiet.fileDialog(r); }
    Value decide(const QString& dialog, const Value& request) override { return quiet.decide(dialog, request); }
};

// The unsaved roster on the sheet and the next month in the database (set
// outside the program): 強制更新, an editor's after-step (勤務種別設定
// closed after a change) and 前期勤務更新 (a cell of the previous period
// changed) would put that month on the sheet, and ask 保存確認 first. On a
// sound disk, and with the disk failing from the door on (from the
// editor's close on) for its first one, two or three reads and sound after
// them, or for good: the door never goes on as if the month were the
// sheet's. The question comes (answered キャンセル), or one box tells the
// failure; the sheet, the unsaved mark, the stored rows and the editor's
// change waiting for the sheet stay, and 強制更新 on a sound disk then asks.
TEST_F(MonthOnAFailingDisk, AReadThatFailsNeverSkipsTheQuestionBeforeAnotherMonth)
{
    const Door shiftKinds{"", DoorKind::Command, QStringLiteral("mnu勤務種別"), -1};
    const Door prevPeriod{"", DoorKind::Command, QStringLiteral("mnu前期データ更新"), -1};
    constexpr int kSound = 0, kForGood = -1;
    for (const Door& door : {kForcedRefresh, shiftKinds, prevPeriod})
        for (const int glitch : {kSound, 1, 2, 3, kForGood}) {
            SCOPED_TRACE(door.command.toStdString() + ", the reads failing " +
                         (glitch == kForGood ? std::string("for good") : "for the first " + std::to_string(glitch)));
            restoreStart();
            if (door.command == prevPeriod.command) {
                // The previous period's last day of the first member shows
                // another kind than is stored.
                const xl::Range cell = NamedRange(QStringLiteral("先月_結果")).cell(1, 31);
                const qint32 shown = ShiftNoOfAbbr(cell.text());
                cell.setValue(Value(ShiftAbbr(ShiftNoAt(shown == ShiftNoAt(1) ? 2 : 1))));
                ASSERT_NE(CheckLastMonthResult(), QString());
            }
            const QStringList stored = AllStoredRows();
            const QDate first = gModel.基準開始日付;
            const QString sheet = Snapshot(*xlSheet, gModel.Mem_Rows);
            {
                const QDate next = QDate(gModel.作成年, gModel.作成月, 1).addMonths(1);
                db::Connection cn;
                ASSERT_TRUE(cn.open(CurrentDbFile(), gPaths.Db_Password).ok());
                cn.execute(QStringLiteral("UPDATE \"T_PrimeData\" SET \"作成年\" = ?1, \"作成月\" = ?2, \"月日数\" = ?3"),
                           {Value(next.year()), Value(next.month()), Value(next.daysInMonth())});
            }
            CancelAtTheQuestionUi ui;
            int faults = 0;
            qsizetype from = 0;
            {
                ScopedUi answers(&ui);
                ScopedDiskFault disk(QString(), ScopedDiskFault::Mode::Free);
                CloseAllCn();
                const auto fail = [&] {
                    from = ui.quiet.prompts.size();
                    if (glitch == kSound) return;
                    disk.setReadsLeft(0);
                    disk.setMode(ScopedDiskFault::Mode::Unreadable);
                    if (glitch != kForGood)
                        disk.setOnRead([&] {
                            if (disk.faults() >= glitch) disk.setMode(ScopedDiskFault::Mode::Free);
                        });
                };
                if (IsSweptEditor(door.command)) g_editorClosed = fail;
                else fail();
                RunCommand(door.command, door.index);
                g_editorClosed = nullptr;
                disk.setOnRead(nullptr);
                disk.setMode(ScopedDiskFault::Mode::Free);
                faults = disk.faults();
            }
            if (glitch == kSound) {
                EXPECT_EQ(ui.questions, 1) << ui.quiet.prompts.join(u'\n').toStdString();
            } else {
                ASSERT_GT(faults, 0) << "the door met the failing disk";
            }
            const QStringList boxes = ui.quiet.prompts.mid(from);
            if (ui.questions == 0) {
                EXPECT_EQ(boxes.size(), 1) << "保存確認 or one box that tells the failure:\n" << boxes.join(u'\n').toStdString();
                const QString untrue = UntrueBox(boxes);
                EXPECT_TRUE(untrue.isEmpty()) << untrue.toStdString();
            } else {
                EXPECT_EQ(ui.questions, 1);
                EXPECT_EQ(boxes, QStringList()) << "nothing after キャンセル";
            }
            EXPECT_FALSE(boxes.contains(QStringLiteral("強制更新完了")));
            EXPECT_TRUE(Snapshot(*xlSheet, gModel.Mem_Rows) == sheet) << "the sheet as it was";
            EXPECT_EQ(ShownMonthOf(*xlBook).first, first);
            EXPECT_TRUE(gApp.ShiftUnsaved);
            if (door.command == shiftKinds.command) {
                EXPECT_TRUE(ChangesUnapplied()) << "the change waits for the sheet";
            } else {
                EXPECT_EQ(AllStoredRows(), stored);
            }
            // The disk sound: 強制更新 asks.
            CancelAtTheQuestionUi again;
            {
                ScopedUi answers(&again);
                RunCommand(kForcedRefresh.command);
            }
            EXPECT_EQ(again.questions, 1) << again.quiet.prompts.join(u'\n').toStdString();
            EXPECT_TRUE(Snapshot(*xlSheet, gModel.Mem_Rows) == sheet);
            EXPECT_TRUE(gApp.ShiftUnsaved);
            if (HasFailure()) return;
        }
}

}  // namespace
}  // namespace ros::test
