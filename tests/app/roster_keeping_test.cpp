// Every door that changes the member list, the period or a kind, on the
// ward with a roster on the sheet, saved or not: afterwards each roster
// cell is where its member, date and kind put it, checked by member ID,
// date and kind, not by row and text.
//
// - Member doors (名簿設定, the maintenance window's table editor, 初期化 and
//   インポート of T_名簿, a change made outside the program and 強制更新: the
//   order reversed, two members excluded):
//   the sheet lists the database's members in its order (as a start
//   shows them) and every member's cells are those he had; a member who
//   left takes his with him. The exit's save then stores them under
//   their own IDs.
// - Kind doors (勤務種別: a kind renamed, a kind deleted; 保守: an imported
//   kinds table without 有, the kinds table initialised): every cell keeps
//   its kind under the new abbreviation; a deleted kind's cells are emptied
//   and told in one box. A reservation of a kind that is gone, on the
//   creation's first day of a stored cell that shows another kind, leaves
//   the stored kind there. No door marks the roster unsaved: what it was
//   before the door it stays (the stored rows keep the deleted kind until
//   the planner stores the month).
// - The reservations imported (保守 → T_Work_予約): the stored roster holds
//   another kind where the new reservation lies (the last member's, on the
//   last day): the sheet keeps the stored kind, framed dashed, one notice
//   lists it, and the roster is not unsaved.
// - Doors that put another month or another database's data on the sheet
//   (作成日・動作設定, the month changed in the file and 強制更新, a backup at
//   February restored, 全てインポート, 全て初期化):
//   the sheet equals a start on the database as it is then (the ward loads
//   its month's stored roster at start, an empty roster with its
//   reservations when the month is not stored), and no box tells a
//   failure; a change of month leaves January stored as it was.
// - Another database opened (as 作成例の読込 opens one) with 保存確認 answered
//   いいえ: the sheet equals a start on that database.
// 保存確認 is answered はい wherever it is asked (いいえ at the switch), and
// asked once at most: first, before anything is written, where the door
// replaces what the sheet shows (the month's list ending its edit while
// the first box is up hands the month in again). Where the save cannot
// store the roster (the month changed in the file: the periods differ), it
// says so and the sheet stays until the planner gives it up with いいえ.
//
// Each door with the roster unsaved, saved, and saved then edited (one
// cell given another kind and, where the door asks nothing, one typed with
// a text that names no kind, which no save stores): the edit stays unsaved
// through the doors that keep the month, the text as typed. Nothing shows
// outside the loaded members and days, as in a new workbook: in the rows
// below the last member of a shorter list no member, no roster and no
// previous period (its days and 前日), text or colour.
#include "app/editor_frame.h"
#include "app/fake_app_window.h"
#include "app/maintenance_doors.h"
#include "common/backup_settings.h"
#include "common/roster_replace.h"
#include "editors/conditions/shift_kind_editor.h"
#include "editors/conditions/shift_kind_table.h"
#include "editors/settings/operation_settings.h"
#include "editors/settings/roster_editor.h"
#include "maintenance/backup_manager.h"
#include "maintenance/maintenance_window_ui.h"
#include "maintenance/save_question.h"
#include "maintenance/snapshots.h"
#include "model/workbook/database_switch.h"
#include "model/ward_refresh.h"
#include "model/workbook/roster_transfer.h"
#include "platform/os/value_date.h"
#include "store/recordset_model.h"
#include "store/table_viewer_ui.h"
#include "support/recording_ui.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTableWidget>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

#include <ostream>
#include <string>
#include <tuple>

namespace ros::test::roster_keeping {
namespace {

enum class Door {
    RosterEditor,   // 名簿設定: the first member moved last
    TableEditor,    // 保守 → T_名簿 in the table editor: the first member excluded
    InitMembers,    // 保守 → 初期化 of T_名簿: every member gone
    ImportMembers,  // 保守 → インポート of T_名簿 from a copy in reverse order
    Outside,        // the order reversed in the file by another program, then 強制更新
    OutsideFewer,   // the first two members excluded in the file by another program, then 強制更新
    KindRename,     // 勤務種別: 夜 renamed N
    KindDelete,     // 勤務種別: 半, the last kind, deleted
    Period,         // 作成日・動作設定: 月 1 → 2
    OutsidePeriod,  // the month changed in the file by another program, then 強制更新
    OutsideStartDay,  // the period's first day moved within the month in the file by another program, then 強制更新
    Restore,        // バックアップと復元: a copy at February restored
    ImportAll,      // 保守 → 全てインポート from a copy in reverse member order
    InitAll,        // 保守 → 全て初期化
    ImportReserved,  // 保守 → インポート of T_Work_予約 from a copy with one more reservation
    ImportKinds,     // 保守 → インポート of T_勤務種別表 from a copy without 有, which reservations use
    InitKinds,       // 保守 → 初期化 of T_勤務種別表: every kind gone
    Switch,          // another database (a copy of the ward) opened, 保存確認 いいえ
};

struct DoorCase {
    const char* name;
    Door door;
    friend void PrintTo(const DoorCase& c, std::ostream* os) { *os << c.name; }
};
const DoorCase kDoors[] = {
    {"roster_editor", Door::RosterEditor}, {"table_editor", Door::TableEditor},
    {"init_members", Door::InitMembers},   {"import_members", Door::ImportMembers},
    {"outside", Door::Outside},            {"outside_fewer", Door::OutsideFewer},
    {"kind_rename", Door::KindRename},
    {"kind_delete", Door::KindDelete},     {"period", Door::Period},
    {"outside_period", Door::OutsidePeriod},
    {"outside_start_day", Door::OutsideStartDay},
    {"restore", Door::Restore},            {"import_all", Door::ImportAll},
    {"init_all", Door::InitAll},           {"import_reserved", Door::ImportReserved},
    {"import_kinds", Door::ImportKinds},   {"init_kinds", Door::InitKinds},
    {"switch", Door::Switch},
};

// The doors after which the sheet is what a start shows.
bool asAtStart(Door d)
{
    return d == Door::Period || d == Door::OutsidePeriod || d == Door::OutsideStartDay || d == Door::Restore || d == Door::ImportAll ||
           d == Door::InitAll || d == Door::Switch;
}

// The doors that ask 保存確認 where the roster is unsaved.
bool asks(Door d)
{
    return asAtStart(d) || d == Door::InitMembers || d == Door::ImportMembers || d == Door::ImportReserved ||
           d == Door::ImportKinds || d == Door::InitKinds;
}

// The roster before the door.
enum class State {
    Unsaved,      // made and not stored
    Saved,        // stored
    SavedEdited,  // stored, then edited on the sheet
};

using Param = std::tuple<DoorCase, State>;

std::string ParamName(const ::testing::TestParamInfo<Param>& i)
{
    const char* const states[] = {"_unsaved", "_saved", "_saved_edited"};
    return std::string(std::get<0>(i.param).name) + states[static_cast<int>(std::get<1>(i.param))];
}

const QString kCopy = QStringLiteral("shift_db_20270101_0900.mde");

// The planner: はい to 保存確認 (or the answer given), OK or はい to every
// other box, the prepared file in a file dialog; the boxes' titles.
class PlannerUi final : public RecordingUi {
public:
    // Runs while the box is up (as a list's edit ends under it).
    std::function<void()> whileAsked;
    int saveAnswer = answer::Yes;

protected:
    int reply(const MsgBoxRequest& r) override
    {
        if (whileAsked) std::exchange(whileAsked, nullptr)();
        if (r.title == QStringLiteral("保存確認")) return saveAnswer;
        return FirstOffered(r, {answer::Yes, answer::Ok});
    }
};

class RosterKeeping : public WardRefreshFixture, public ::testing::WithParamInterface<Param> {
protected:
    void SetUp() override
    {
        WardRefreshFixture::SetUp();
        if (HasFatalFailure()) return;
        gPaths.BaseDbPath = gPaths.DbPath;
        gPaths.DbNameOrg = gPaths.DbName;
        gPaths.SharePath = path(QStringLiteral("share"));
        QDir().mkpath(path(QStringLiteral("share/BackUp")));
        SetReplacingRosterQuestion(SaveQuestionBeforeReplacing);
        QDir(tmp_.path()).mkpath(QStringLiteral("log"));
        startUp();
        強制情報更新(false);
        ASSERT_EQ(gModel.作成月, 1);
        ASSERT_EQ(gModel.Mem_Rows, 30);
        fillRoster();
        const State state = std::get<1>(GetParam());
        if (state != State::Unsaved) {
            ASSERT_EQ(SaveShiftData(true, true), 0);
            ASSERT_FALSE(gApp.ShiftUnsaved);
        }
        if (state == State::SavedEdited) editAfterSave(!asks(std::get<0>(GetParam()).door));
        january_ = {gModel.基準開始日付, gModel.基準開始日付.addDays(gModel.Day_Cnt - 1)};
        before_ = SheetCellsById();
        ASSERT_EQ(before_.size(), 30 * 31);
    }
    void TearDown() override
    {
        SetReplacingRosterQuestion({});
        WardRefreshFixture::TearDown();
    }

    // A roster of every kind and the rest on the cells no reservation
    // holds, read back: unsaved work on the sheet.
    void fillRoster()
    {
        const xl::Range table = named("Time_Table");
        for (int r = 1; r <= gModel.Mem_Rows; ++r) {
            const qint64 id = cellInt(gModel.Member_Table(r, mcol::ID));
            for (int d = 1; d <= gModel.Day_Cnt; ++d)
                if (gModel.Reserve_Flag(r, d) == 0)
                    table.cell(r, d).setValue(Value(ShiftAbbrOrRest(ShiftNoAt(static_cast<int>((id + d) % (gModel.Type_Cnt + 1))))));
        }
        int from = 1, to = gModel.Day_Cnt;
        ReadTimeTable(from, to, false, true);
        gApp.ShiftUnsaved = true;
    }
    // After the save, one cell given another kind and, with typeNoKind, one
    // typed with a text that names no kind, as the planner types them.
    void editAfterSave(bool typeNoKind)
    {
        const xl::Range table = named("Time_Table");
        const auto freeDay = [](int r, int d) {
            while (gModel.Reserve_Flag(r, d) != 0) ++d;
            return d;
        };
        const auto key = [](int r, int d) {
            return std::pair{cellInt(gModel.Member_Table(r, mcol::ID)), gModel.基準開始日付.addDays(d - 1)};
        };
        const int d = freeDay(3, 3);
        const qint32 was = ShiftNoOfAbbr(table.cell(3, d).text());
        table.cell(3, d).setValue(Value(ShiftAbbr(ShiftNoAt(ShiftPosOf(was) % gModel.Type_Cnt + 1))));
        edited_ = key(3, d);
        if (typeNoKind) {
            const int t = freeDay(5, 6);
            table.cell(5, t).setValue(Value(QStringLiteral("zz")));
            typed_ = key(5, t);
        }
        gApp.ShiftUnsaved = true;
    }
    // The sheet's cell of a member and date (a row of the list shown).
    static xl::Range sheetCell(const std::pair<qint64, QDate>& at)
    {
        const Array2<Value> list = NamedRange(QStringLiteral("List_要員配置表")).values();
        for (int r = 1; r <= gModel.Mem_Rows; ++r)
            if (cellInt(list(r, 1)) == at.first)
                return NamedRange(QStringLiteral("Time_Table")).cell(r, static_cast<int>(gModel.基準開始日付.daysTo(at.second)) + 1);
        ADD_FAILURE() << "no row of " << at.first;
        return NamedRange(QStringLiteral("Time_Table")).cell(1, 1);
    }
    // What the sheet shows (texts and colours) outside the loaded members
    // and days: the roster's rows below the last member and its days beyond
    // the period, the previous period's days and 前日 below the last member.
    static QString beyond()
    {
        using namespace ros::book;
        QString out;
        QTextStream t(&out);
        const int below = rFirstMember + gModel.Mem_Rows;
        // The row right below shares its top edge with the last member's
        // cells: a frame there is the bottom of a framed cell above.
        for (int c = cFirstDay; c <= cLastDay; ++c) {
            const xl::Range cell = xlSheet->cells(below, c);
            const bool framedAbove = xlSheet->cells(below - 1, c).format().edges[xl::Bottom].weight == xl::weight::Thick;
            if (!cell.text().isEmpty() || cell.format().fill != xl::kNone || !framedAbove)
                DumpCells(t, *xlSheet, below, c, below, c, true);
        }
        DumpCells(t, *xlSheet, below + 1, cFirstDay, rLastMember, cLastDay, true);
        DumpCells(t, *xlSheet, rFirstMember, cFirstDay + gModel.Day_Cnt, below - 1, cLastDay, true);
        DumpCells(t, *xlSheet, below, cFirstPrev, rLastMember, cPrevLast, true);
        return out;
    }
    // The sheet's member IDs, row by row.
    static QList<qint64> sheetMembers()
    {
        QList<qint64> out;
        const Array2<Value> list = NamedRange(QStringLiteral("List_要員配置表")).values();
        for (int r = 1; r <= gModel.Mem_Rows; ++r) out << cellInt(list(r, 1));
        return out;
    }
    // The database's active members in the order a start lists them.
    QList<qint64> databaseMembers()
    {
        QList<qint64> out;
        db::Recordset rs;
        rs.open(OpenedCn(), QStringLiteral("SELECT \"ID\" FROM \"T_名簿\" WHERE COALESCE(\"除外\", 0) = 0 "
                                           "ORDER BY COALESCE(\"並び順\", 9999999), \"ID\""));
        for (; !rs.eof(); rs.moveNext()) out << rs.value(0).toInt64();
        return out;
    }
    // The sheet as a start on the database shows it: a new workbook, the
    // full refresh, and the month's stored roster where the month is
    // stored (the ward loads it at start; its reservations are stored as
    // the cells show them).
    CellsById freshStart()
    {
        ReleaseXlApps();
        startUp();
        強制情報更新(true);
        CellsById out = SheetCellsById();
        const CellsById month = StoredCellsById(gModel.基準開始日付, gModel.基準開始日付.addDays(gModel.Day_Cnt - 1));
        for (auto it = out.begin(); it != out.end(); ++it)
            if (month.contains(it.key())) it.value() = month.value(it.key());
        return out;
    }
    // A copy of the ward as it stands, at February 2027 when asked, in
    // reverse member order when asked, with a statement run on it.
    QString copyOfWard(const QString& file, bool february, bool reversed, const QString& change = QString())
    {
        QStringList changes;
        if (february) changes << QStringLiteral("UPDATE \"T_PrimeData\" SET \"作成月\" = 2, \"月日数\" = 28");
        if (reversed) changes << QStringLiteral("UPDATE \"T_名簿\" SET \"並び順\" = 100000 - \"ID\"");
        if (!change.isEmpty()) changes << change;
        return ChangedCopyOfDb(file, changes);
    }

    void open(Door door, PlannerUi& planner)
    {
        const qint64 first = cellInt(gModel.Member_Table(1, mcol::ID));
        switch (door) {
        case Door::RosterEditor:
            RunEditorFrame(
                [] {
                    RosterEditor ed;
                    ASSERT_TRUE(ed.Form_Load());
                    ASSERT_TRUE(ed.rosterGrid().typeCell(0, rostercol::並び順, QStringLiteral("999999")));
                    ASSERT_TRUE(ed.rosterEnter());
                    ASSERT_TRUE(ed.cmdClose_Click());
                },
                1);
            break;
        case Door::TableEditor:
            RunEditorFrame(
                [first] {
                    frmTable t(frmTable::Source::Table, QStringLiteral("T_名簿"));
                    ASSERT_TRUE(t.opened());
                    t.chkAllowEdit()->setChecked(true);
                    RecordsetModel* m = t.model();
                    int idCol = -1, outCol = -1;
                    for (int c = 0; c < m->columnCount(); ++c) {
                        const QString h = m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
                        if (h == QStringLiteral("ID")) idCol = c;
                        if (h == QStringLiteral("除外")) outCol = c;
                    }
                    ASSERT_GE(idCol, 0);
                    ASSERT_GE(outCol, 0);
                    for (int r = 0; r < m->rowCount(); ++r)
                        if (m->data(m->index(r, idCol), Qt::DisplayRole).toLongLong() == first) {
                            ASSERT_TRUE(m->setData(m->index(r, outCol), QStringLiteral("-1"), Qt::EditRole));
                        }
                    // What the window marks when the table editor reports a change.
                    gFlags.DataChanged = 1;
                },
                2, true);
            break;
        case Door::InitMembers:
        case Door::InitKinds:
            RunEditorFrame(
                [door] {
                    frm保守 w(2);
                    const QString table = door == Door::InitMembers ? QStringLiteral("T_名簿") : QStringLiteral("T_勤務種別表");
                    w.flx_TableList_DblClick(MaintenanceTableRow(w, table), 5);
                    w.cmdCLose_Click();
                },
                2, true);
            break;
        case Door::ImportMembers:
            planner.file = copyOfWard(path(QStringLiteral("reversed.mde")), false, true);
            ASSERT_FALSE(OpenCn());
            RunEditorFrame(
                [] {
                    frm保守 w(2);
                    w.flx_TableList_DblClick(MaintenanceTableRow(w, QStringLiteral("T_名簿")), 6);
                    w.cmdCLose_Click();
                },
                2, true);
            break;
        case Door::Outside:
            sql(QStringLiteral("UPDATE \"T_名簿\" SET \"並び順\" = 100000 - \"ID\""));
            mnul強制情報更新_Click();
            break;
        case Door::OutsideFewer:
            sql(QStringLiteral("UPDATE \"T_名簿\" SET \"除外\" = -1 WHERE \"ID\" IN (?1, ?2)"),
                {Value(first), Value(cellInt(gModel.Member_Table(2, mcol::ID)))});
            mnul強制情報更新_Click();
            break;
        case Door::KindRename:
        case Door::KindDelete:
            RunEditorFrame([door] {
                ShiftKindEditor ed;
                ed.load();
                if (door == Door::KindRename) {
                    for (int r = 1; r <= 8; ++r)
                        if (ed.kinds.TextMatrix(r, kcol::略称) == QStringLiteral("夜")) ed.kinds.setTextMatrix(r, kcol::略称, QStringLiteral("N"));
                } else {
                    ASSERT_EQ(ed.kinds.TextMatrix(8, kcol::略称), QStringLiteral("半"));
                    for (int c = 0; c < kcol::Count; ++c) ed.kinds.setTextMatrix(8, c, QString());
                }
                ed.setDirty(1);
                ASSERT_TRUE(ed.cmd保存_Click());
                ASSERT_TRUE(ed.cmd閉じる_Click());
            });
            break;
        case Door::Period:
            RunEditorFrame(
                [&planner] {
                    OperationSettings s;
                    ASSERT_TRUE(s.open());
                    ASSERT_TRUE(s.selectTab(1));
                    // The list's edit ends as the first box takes the focus,
                    // and hands the month in again.
                    planner.whileAsked = [&s] { s.periodClick(QStringLiteral("作成月"), QStringLiteral("2")); };
                    ASSERT_TRUE(s.periodClick(QStringLiteral("作成月"), QStringLiteral("2")));
                    ASSERT_TRUE(s.close());
                },
                0);
            break;
        case Door::OutsidePeriod:
            sql(QStringLiteral("UPDATE \"T_PrimeData\" SET \"作成月\" = 2, \"月日数\" = 28"));
            mnul強制情報更新_Click();
            break;
        case Door::OutsideStartDay:
            // January still, from the 15th on: another period than the sheet's.
            ASSERT_EQ(gModel.基準開始日, 1);
            sql(QStringLiteral("UPDATE \"T_PrimeData\" SET \"基準開始日\" = 15"));
            mnul強制情報更新_Click();
            break;
        case Door::Restore: {
            copyOfWard(QDir(BackupFolder()).filePath(kCopy), true, false);
            ASSERT_FALSE(OpenCn());
            BackupManager backups(BackupFolder(), QStringLiteral("shift_db"));
            backups.ListBackupFiles();
            ASSERT_TRUE(backups.Select(kCopy));
            ASSERT_TRUE(backups.cmd復元_Click());
            break;
        }
        case Door::ImportAll:
            planner.file = copyOfWard(path(QStringLiteral("other.mde")), false, true);
            ASSERT_FALSE(OpenCn());
            RunEditorFrame(
                [] {
                    frm保守 w(2);
                    w.cmd全てインポート_Click();
                    w.cmdCLose_Click();
                },
                2, true);
            break;
        case Door::InitAll:
            RunEditorFrame(
                [] {
                    frm保守 w(2);
                    w.cmd全て初期化_Click();
                    w.cmdCLose_Click();
                },
                2, true);
            break;
        case Door::ImportReserved:
        case Door::ImportKinds: {
            const QString table = door == Door::ImportReserved ? QStringLiteral("T_Work_予約") : QStringLiteral("T_勤務種別表");
            const QString change = door == Door::ImportReserved
                ? QStringLiteral("INSERT INTO \"T_Work_予約\" (\"ID\", \"日付\", \"勤務\") VALUES (%1, %2, %3)")
                      .arg(reserved_.first.first)
                      .arg(january_.first.daysTo(reserved_.first.second) + 1)
                      .arg(reserved_.second)
                : QStringLiteral("DELETE FROM \"T_勤務種別表\" WHERE \"No\" = 7");
            planner.file = copyOfWard(path(QStringLiteral("tables.mde")), false, false, change);
            ASSERT_FALSE(OpenCn());
            RunEditorFrame(
                [table] {
                    frm保守 w(2);
                    w.flx_TableList_DblClick(MaintenanceTableRow(w, table), 6);
                    w.cmdCLose_Click();
                },
                2, true);
            break;
        }
        case Door::Switch:
            copyOfWard(path(QStringLiteral("other.mde")), false, false);
            ASSERT_FALSE(OpenCn());
            planner.saveAnswer = answer::No;
            // As 作成例の読込 opens a sample.
            ASSERT_TRUE(SaveQuestionBeforeReplacing());
            ASSERT_TRUE(ReopenDatabase(tmp_.path(), QStringLiteral("other.mde")));
            break;
        }
    }

    FakeAppWindow app_;
    std::pair<QDate, QDate> january_;
    CellsById before_;
    // The cells edited after the save (the kind, the text of no kind).
    std::optional<std::pair<qint64, QDate>> edited_, typed_;
    // The reservation the import adds: the last member on the last day no
    // reservation holds, another kind than the cell holds.
    std::pair<std::pair<qint64, QDate>, qint32> reserved_;
    // A reservation of 有, the kind the kinds' import takes away, on the
    // creation's first day of a cell that shows another kind.
    std::optional<std::pair<qint64, QDate>> goneReserved_;
};

TEST_P(RosterKeeping, EveryCellStaysWithItsMemberDateAndKind)
{
    const Door door = std::get<0>(GetParam()).door;
    const State state = std::get<1>(GetParam());
    const bool unsaved = state != State::Saved;
    const QList<qint64> shownBefore = sheetMembers();
    {
        const int last = gModel.Mem_Rows;
        int d = gModel.Day_Cnt;
        while (gModel.Reserve_Flag(last, d) != 0) --d;
        const std::pair<qint64, QDate> at{cellInt(gModel.Member_Table(last, mcol::ID)), january_.first.addDays(d - 1)};
        reserved_ = {at, before_.value(at) % 8 + 1};
    }
    if (door == Door::ImportKinds) {
        int day = gModel.作成開始日 - gModel.基準開始日 + 1;
        if (day < 1) day += gModel.Day_Cnt;
        for (int r = 1; r <= gModel.Mem_Rows && !goneReserved_; ++r) {
            const std::pair<qint64, QDate> at{cellInt(gModel.Member_Table(r, mcol::ID)), january_.first.addDays(day - 1)};
            if (gModel.Reserve_Flag(r, day) != 0 || before_.value(at) == 7 || before_.value(at) == 0) continue;
            goneReserved_ = at;
            sql(QStringLiteral("INSERT INTO \"T_Work_予約\" (\"ID\", \"日付\", \"勤務\") VALUES (?1, ?2, 7)"),
                {Value(at.first), Value(day)});
        }
        ASSERT_TRUE(goneReserved_);
    }
    PlannerUi planner;
    {
        ScopedUi answers(&planner);
        open(door, planner);
    }
    ASSERT_FALSE(HasFatalFailure());
    const std::string told = planner.titles.join(u',').toStdString();
    EXPECT_EQ(planner.count(QStringLiteral("失敗")), 0) << planner.prompts.join(u'\n').toStdString();
    // No member below the last: the rows a shorter list leaves are empty,
    // and nothing shows beyond the members and days (as in a new workbook).
    {
        const Array2<Value> list = NamedRange(QStringLiteral("List_要員配置表")).values();
        for (int r = gModel.Mem_Rows + 1; r <= list.rowUpper(); ++r) {
            EXPECT_EQ(ListedMemberId(list(r, 1)), 0) << "row " << r;
            const QString name = cellText(list(r, 2));
            EXPECT_TRUE(name.isEmpty() || name == gSettings.休み記号) << "row " << r << " " << name.toStdString();
        }
        EXPECT_EQ(beyond(), QString()) << beyond().toStdString();
    }
    if ((door == Door::OutsidePeriod || door == Door::OutsideStartDay) && unsaved) {
        // The save cannot store January under the file's other period
        // (February, or January from the 15th): it says so, and the sheet
        // stays as it was, unsaved.
        EXPECT_EQ(planner.titles, QStringList({QStringLiteral("保存確認"), QStringLiteral("期間の不一致")})) << told;
        EXPECT_TRUE(planner.prompts.value(1).contains(QStringLiteral("シートにはそのまま残ります"))) << told;
        EXPECT_EQ(SheetCellsById(), before_);
        EXPECT_TRUE(gApp.ShiftUnsaved);
        // いいえ gives it up: the file's period as a start shows it.
        PlannerUi dropping;
        dropping.saveAnswer = answer::No;
        {
            ScopedUi answers(&dropping);
            mnul強制情報更新_Click();
        }
        EXPECT_EQ(dropping.titles, QStringList({QStringLiteral("保存確認"), TiTle()}));
        EXPECT_FALSE(gApp.ShiftUnsaved);
        const CellsById after = SheetCellsById();
        EXPECT_NE(gModel.基準開始日付, january_.first);
        EXPECT_EQ(after, freshStart());
        return;
    }
    EXPECT_EQ(planner.count(QStringLiteral("保存確認")), unsaved && asks(door) ? 1 : 0) << told;
    if (unsaved && asks(door)) {
        EXPECT_EQ(planner.titles.value(0), QStringLiteral("保存確認")) << told;
    }
    const CellsById after = SheetCellsById();
    const QList<qint64> members = databaseMembers();
    EXPECT_EQ(sheetMembers(), members);

    if (asAtStart(door)) {
        if (door == Door::Period) {
            EXPECT_EQ(planner.count(QStringLiteral("日付変更時のご注意")), 1) << told;
        }
        EXPECT_FALSE(gApp.ShiftUnsaved);
        // January as the planner had it, stored (はい, or saved before),
        // unless the whole database was replaced or initialised.
        if (door == Door::Period) {
            EXPECT_EQ(StoredCellsById(january_.first, january_.second), before_);
        }
        // The sheet equals a start on the database as it is now.
        const QDate first = gModel.基準開始日付;
        if (door != Door::ImportAll && door != Door::Switch) {
            EXPECT_NE(first, january_.first);
        }
        const CellsById fresh = freshStart();
        EXPECT_EQ(gModel.基準開始日付, first);
        EXPECT_EQ(after, fresh);
        return;
    }

    // The cells each member had, on his row, with his kinds; a member who
    // left took his.
    CellsById expected;
    for (auto it = before_.cbegin(); it != before_.cend(); ++it) {
        if (!members.contains(it.key().first)) continue;
        qint32 no = it.value();
        if (door == Door::KindDelete && no == 8) no = 0;
        if (door == Door::ImportKinds && no == 7) no = 0;
        if (door == Door::InitKinds) no = 0;
        expected.insert(it.key(), no);
    }
    EXPECT_EQ(after, expected);
    if (typed_ && members.contains(typed_->first)) {
        EXPECT_EQ(sheetCell(*typed_).text(), QStringLiteral("zz"));
    }
    // An edit that no door asked about stays unsaved; nothing else is.
    EXPECT_EQ(gApp.ShiftUnsaved, unsaved && !asks(door));
    if (door == Door::ImportReserved) {
        // The reservation stays off the stored cell: framed dashed, told
        // once with the cell's stored kind and the reserved one.
        const xl::Range cell = sheetCell(reserved_.first);
        EXPECT_EQ(cell.format().edges[xl::Top].style, xl::line::Dash);
        EXPECT_EQ(planner.count(QStringLiteral("予約と異なる勤務")), 1) << told;
        const QString notice = planner.prompts.value(planner.titles.indexOf(QStringLiteral("予約と異なる勤務")));
        const qint32 stored = before_.value(reserved_.first);
        EXPECT_TRUE(notice.contains(QStringLiteral("%1 → %2").arg(stored == 0 ? QStringLiteral("休み") : ShiftAbbr(stored),
                                                                   ShiftAbbr(reserved_.second))))
            << notice.toStdString();
        PlannerUi again;
        {
            ScopedUi answers(&again);
            mnul強制情報更新_Click();
        }
        EXPECT_EQ(again.count(QStringLiteral("予約と異なる勤務")), 0) << again.titles.join(u',').toStdString();
        EXPECT_EQ(SheetCellsById(), after);
    }
    const bool moves = door == Door::RosterEditor || door == Door::TableEditor || door == Door::ImportMembers ||
                       door == Door::Outside || door == Door::OutsideFewer;
    if (moves) {
        EXPECT_NE(members, shownBefore.mid(0, members.size())) << "nothing moved";
    }
    if (door == Door::KindRename) {
        EXPECT_EQ(ShiftAbbr(4), QStringLiteral("N"));
        EXPECT_EQ(std::count(after.cbegin(), after.cend(), 4), std::count(before_.cbegin(), before_.cend(), 4));
    }
    if (door == Door::KindDelete || door == Door::ImportKinds || door == Door::InitKinds) {
        EXPECT_EQ(planner.count(QStringLiteral("勤務種別の削除")), 1) << told;
        // Told once: a refresh after it shows the same cells and says
        // nothing again.
        PlannerUi again;
        {
            ScopedUi answers(&again);
            mnul強制情報更新_Click();
        }
        EXPECT_EQ(again.count(QStringLiteral("勤務種別の削除")), 0) << again.titles.join(u',').toStdString();
        EXPECT_EQ(SheetCellsById(), after);
    }
    if (door == Door::ImportKinds) {
        // Every cell of 有 counted once, the reserved ones among them; the
        // stored cell the reservation of 有 lies on keeps its own kind.
        const auto n = std::count(before_.cbegin(), before_.cend(), 7);
        EXPECT_TRUE(planner.prompts.join(u'\n').contains(QStringLiteral("有（No 7）: %1 セル").arg(n))) << planner.prompts.join(u'\n').toStdString();
    }
    // The exit's save: each member's cells stored under his own ID.
    if (gModel.Mem_Rows > 0) {
        // The text of no kind put right first: no save stores it.
        if (typed_ && members.contains(typed_->first)) {
            sheetCell(*typed_).setValue(Value(QString()));
            expected[*typed_] = 0;
        }
        ScriptedUi exit;
        exit.allowAnyMsg();
        ASSERT_EQ(SaveShiftData(true, true), 0);
        EXPECT_EQ(StoredCellsById(january_.first, january_.second), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryDoor, RosterKeeping,
                         ::testing::Combine(::testing::ValuesIn(kDoors),
                                            ::testing::Values(State::Unsaved, State::Saved, State::SavedEdited)),
                         ParamName);

}  // namespace
}  // namespace ros::test::roster_keeping
