// What the sheet shows of a stored month is what is stored, until the
// planner types or a run changes it. On each sample with January saved as
// the planner saves it and a wish reserved afterwards over a stored cell
// (another kind than stored there), every refresh a planner meets (強制更新,
// each editor's close, each door of 作成日・動作設定, シフト表読込 of the
// month) answered with every box's default:
// - leaves the roster unsaved only when the planner typed on the sheet
//   first (and the door did not store it after 保存確認);
// - shows the stored kind on the wished cell, framed dashed, and lists the
//   wish in one notice, once whatever refreshes follow;
// - and 閉じる and a start afterwards leave the stored roster byte for byte
//   as it was (the typed roster stored where 保存確認 stored it).
#include "app/commands.h"
#include "app/editor_frame.h"
#include "app/main_form_ui.h"
#include "app/peers.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "app/workbook_events.h"
#include "common/program_end.h"
#include "editors/conditions/impossible_shift_editor.h"
#include "editors/conditions/planned_days_off_editor.h"
#include "editors/conditions/reservation_editor.h"
#include "editors/settings/operation_settings.h"
#include "editors/settings/roster_editor.h"
#include "maintenance/stored_periods.h"
#include "model/lookups.h"
#include "model/model_state.h"
#include "model/shift_kinds.h"
#include "model/workbook/workbook_bridge.h"
#include "model/workbook/workbook_handles.h"
#include "platform/db/recordset.h"
#include "store/connections.h"
#include "store/db_release.h"
#include "store/password_file.h"
#include "support/build_paths.h"
#include "support/fixture.h"
#include "support/recording_ui.h"
#include "editor_closes.h"
#include "program_folder.h"

#include <QFile>

#include <functional>
#include <ostream>
#include <string>
#include <tuple>

namespace ros::test::stored_month_refresh {
namespace {

enum class Door {
    Forced,          // オプション → 強制更新
    MemberOrder,     // 名簿設定: the first member moved last
    MemberAdded,     // 名簿設定: a member added
    KindRenamed,     // 勤務種別: the first kind renamed
    Impossible,      // 不可勤務: an impossible shift for the first member on day 4
    Wish,            // 予約勤務: the wish itself made in its editor
    Staffing,        // 要員設定: the first kind's need on days 1 and 2
    PlannedDaysOff,  // 予定休み: the first member's planned days off
    Summary,         // 作成日・動作設定: 概要 typed
    CreationDay,     // 作成日・動作設定: 作成開始日 5
    BaseDay,         // 作成日・動作設定: 基準作成開始日 1 → 2 → 1
    BaseDayOnly,     // 作成日・動作設定: 基準作成開始日 1 → 2
    MonthAndBack,    // 作成日・動作設定: 月 1 → 2 → 1
    YearAndBack,     // 作成日・動作設定: 年 2027 → 2028 → 2027
    StoredLoad,      // シフト表読込: January
};

struct DoorCase {
    const char* name;
    Door door;
    // The door replaces what the sheet shows (保存確認 where it is unsaved).
    bool asks;
    // The door leaves January from its first day on the sheet.
    bool january;
    friend void PrintTo(const DoorCase& c, std::ostream* os) { *os << c.name; }
};
const DoorCase kDoors[] = {
    {"forced", Door::Forced, false, true},
    {"member_order", Door::MemberOrder, false, true},
    {"member_added", Door::MemberAdded, false, true},
    {"kind_renamed", Door::KindRenamed, false, true},
    {"impossible", Door::Impossible, false, true},
    {"wish", Door::Wish, false, true},
    {"staffing", Door::Staffing, false, true},
    {"planned_days_off", Door::PlannedDaysOff, false, true},
    {"summary", Door::Summary, false, true},
    {"creation_day", Door::CreationDay, false, true},
    {"base_day_and_back", Door::BaseDay, true, true},
    {"base_day", Door::BaseDayOnly, true, false},
    {"month_and_back", Door::MonthAndBack, true, true},
    {"year_and_back", Door::YearAndBack, true, true},
    {"stored_load", Door::StoredLoad, true, true},
};

struct Sample {
    const char* name;
    const char* shipped;
    friend void PrintTo(const Sample& s, std::ostream* os) { *os << s.name; }
};
const Sample kWard{"ward", "病棟_30名.mdb"}, kClinic{"clinic", "クリニック_10名.mdb"};
// The clinic through the doors the found cases took it through.
const DoorCase kClinicDoors[] = {
    {"forced", Door::Forced, false, true},
    {"member_added", Door::MemberAdded, false, true},
    {"wish", Door::Wish, false, true},
    {"base_day_and_back", Door::BaseDay, true, true},
    {"base_day", Door::BaseDayOnly, true, false},
};

using Param = std::tuple<Sample, DoorCase, bool>;

std::string ParamName(const ::testing::TestParamInfo<Param>& i)
{
    return std::string(std::get<0>(i.param).name) + "_" + std::get<1>(i.param).name + (std::get<2>(i.param) ? "_typed" : "");
}

const QString kNotice = QStringLiteral("予約と異なる勤務");

// Every box answered with its default button, each one recorded.
class DefaultsUi final : public RecordingUi {};

void inSettings(const std::function<void(OperationSettings&)>& steps)
{
    RunEditorFrame(
        [&] {
            OperationSettings w;
            ASSERT_TRUE(w.open());
            ASSERT_TRUE(w.selectTab(1));
            steps(w);
            ASSERT_TRUE(w.close());
        },
        0, false);
}

class StoredMonthRefresh : public StateFixture, public ::testing::WithParamInterface<Param> {
protected:
    StoredMonthRefresh() : endHandler_([this](int code) { exitCodes.push_back(code); })
    {
        setMainWindow(&form);
        setAppWindow(&form);
    }
    ~StoredMonthRefresh() override
    {
        release();
        setMainWindow(nullptr);
        setAppWindow(nullptr);
        ClearCommands();
    }
    struct Commands {
        Commands() { InstallMainCommands(); }
    };
    void release()
    {
        form.closeRosterWindow();
        UnbindWorkbookEvents();
        ReleaseXlApps();
        CloseAllCn();
        ReleaseAllDbLocks();
    }
    QString sampleFile() const { return path(QStringLiteral("rezevu/sample.mde")); }

    // The sample on January 2027 (its own month) started with its auto-load
    // on, a roster typed on every cell no reservation holds and saved.
    void startSaved()
    {
        makeProgramFolder(tmp_.path(), false);
        QDir().mkpath(path(QStringLiteral("rezevu")));
        ASSERT_TRUE(QFile::copy(BuildAppDir(u"/rezevu/") + QString::fromUtf8(std::get<0>(GetParam()).shipped), sampleFile()));
        QFile::setPermissions(sampleFile(), QFile::ReadOwner | QFile::WriteOwner);
        {
            db::Connection cn;
            ASSERT_TRUE(cn.open(sampleFile(), DefaultDbPassword()).ok());
            cn.execute(QStringLiteral("UPDATE \"T_設定値\" SET \"最新シフト自動読込\" = -1"));
        }
        start();
        if (HasFatalFailure()) return;
        ASSERT_EQ(gModel.作成年, 2027);
        ASSERT_EQ(gModel.作成月, 1);
        const xl::Range table = NamedRange(QStringLiteral("Time_Table"));
        for (int r = 1; r <= gModel.Mem_Rows; ++r)
            for (int d = 1; d <= gModel.Day_Cnt; ++d)
                if (gModel.Reserve_Flag(r, d) == 0)
                    table.cell(r, d).setValue(Value(ShiftAbbrOrRest(ShiftNoAt((r + d) % (gModel.Type_Cnt + 1)))));
        gApp.ShiftUnsaved = true;
        DefaultsUi ui;
        ScopedUi answers(&ui);
        ASSERT_EQ(AppSaveShiftData(true, true), 0);
        ASSERT_FALSE(gApp.ShiftUnsaved);
    }
    void start()
    {
        gStart = StartupState();
        DefaultsUi ui;
        ScopedUi answers(&ui);
        ASSERT_EQ(RunStartup(QStringLiteral("sample.mde")), StartupOutcome::Idle);
        ASSERT_TRUE(xlSheet);
    }

    // Every stored row of the file, every column, sorted.
    QStringList storedRows()
    {
        EXPECT_FALSE(OpenCn());
        db::Recordset rs;
        rs.open(Cn(), QStringLiteral("SELECT * FROM \"T_勤務表\""));
        QStringList rows;
        for (; !rs.eof(); rs.moveNext()) {
            QStringList cells;
            for (int c = 0; c < rs.fieldCount(); ++c) cells << rs.value(c).toText();
            rows << cells.join(u'|');
        }
        rows.sort();
        return rows;
    }

    // The wish: a member and a day of January from the creation's first day
    // on that no reservation holds, a work kind other than the stored one.
    void chooseWish()
    {
        const RosterModel& m = gModel;
        for (int r = 2; r <= m.Mem_Rows && wishKind_ == 0; ++r)
            for (int d = std::max(m.StartIdx, 20); d <= m.Day_Cnt && wishKind_ == 0; ++d) {
                if (m.Reserve_Flag(r, d) != 0) continue;
                const qint32 stored = m.Time_Table(r, d);
                for (int t = 1; t <= m.Type_Cnt && wishKind_ == 0; ++t)
                    if (ShiftNoAt(t) != stored && !IsRestShift(ShiftNoAt(t))) {
                        wishRow_ = r;
                        wishDay_ = d;
                        wishId_ = MemberIdOf(r);
                        wishStored_ = stored;
                        wishKind_ = ShiftNoAt(t);
                    }
            }
        ASSERT_NE(wishKind_, 0);
    }
    void wishInTheFile()
    {
        EXPECT_FALSE(OpenCn());
        Cn().execute(QStringLiteral("INSERT INTO \"T_Work_予約\" (\"ID\", \"日付\", \"勤務\") VALUES (?1, ?2, ?3)"),
                     {Value(wishId_), Value(wishDay_), Value(wishKind_)});
    }
    // The sheet's cell of the wished member and date.
    xl::Range wishCell() const
    {
        const Array2<Value> list = NamedRange(QStringLiteral("List_要員配置表")).values();
        int row = 1;
        for (int r = 1; r <= gModel.Mem_Rows; ++r)
            if (cellInt(list(r, 1)) == wishId_) row = r;
        return NamedRange(QStringLiteral("Time_Table")).cell(row, wishDay_);
    }

    void open(Door door)
    {
        const QString kind = ShiftAbbr(wishKind_);
        switch (door) {
        case Door::Forced:
            mnul強制情報更新_Click();
            break;
        case Door::MemberOrder:
        case Door::MemberAdded:
            RunEditorFrame(
                [door] {
                    RosterEditor ed;
                    ASSERT_TRUE(ed.Form_Load());
                    RosterGridModel& g = ed.rosterGrid();
                    if (door == Door::MemberOrder) {
                        ASSERT_TRUE(g.typeCell(0, rostercol::並び順, QStringLiteral("999999")));
                    } else {
                        const int row = g.dataRows();
                        ASSERT_TRUE(g.typeCell(row, rostercol::ID, QStringLiteral("4020")));
                        ASSERT_TRUE(g.typeCell(row, rostercol::氏名, QStringLiteral("新人")));
                    }
                    ASSERT_TRUE(ed.rosterEnter());
                    ASSERT_TRUE(ed.cmdClose_Click());
                },
                1);
            break;
        case Door::KindRenamed:
            RunEditorFrame(CloseShiftKindEditor);
            break;
        case Door::Impossible:
            RunEditorFrame([] { CloseGridEditor<ImpossibleShiftEditor>(1, 4, ShiftAbbr(ShiftNoAt(1))); });
            break;
        case Door::Wish:
            RunEditorFrame([&] { CloseGridEditor<ReservationEditor>(wishRow_, wishDay_, kind); });
            break;
        case Door::Staffing:
            RunEditorFrame(CloseStaffingEditor);
            break;
        case Door::PlannedDaysOff:
            RunEditorFrame([] { CloseGridEditor<PlannedDaysOffEditor>(1, pdcol::日数, QStringLiteral("12")); });
            break;
        case Door::Summary:
            inSettings([](OperationSettings& w) { ASSERT_TRUE(w.dateTabEdit(QStringLiteral("概要"), Value(QStringLiteral("夜勤二人")))); });
            break;
        case Door::CreationDay:
            inSettings([](OperationSettings& w) { ASSERT_TRUE(w.dateTabEdit(QStringLiteral("作成開始日"), Value(5))); });
            break;
        case Door::BaseDay:
            inSettings([](OperationSettings& w) { ASSERT_TRUE(w.periodClick(QStringLiteral("基準開始日"), QStringLiteral("2"))); });
            inSettings([](OperationSettings& w) { ASSERT_TRUE(w.periodClick(QStringLiteral("基準開始日"), QStringLiteral("1"))); });
            break;
        case Door::BaseDayOnly:
            inSettings([](OperationSettings& w) { ASSERT_TRUE(w.periodClick(QStringLiteral("基準開始日"), QStringLiteral("2"))); });
            break;
        case Door::MonthAndBack:
            inSettings([](OperationSettings& w) {
                ASSERT_TRUE(w.periodClick(QStringLiteral("作成月"), QStringLiteral("2")));
                ASSERT_TRUE(w.periodClick(QStringLiteral("作成月"), QStringLiteral("1")));
            });
            break;
        case Door::YearAndBack:
            inSettings([](OperationSettings& w) {
                ASSERT_TRUE(w.periodClick(QStringLiteral("作成年"), QStringLiteral("2028")));
                ASSERT_TRUE(w.periodClick(QStringLiteral("作成年"), QStringLiteral("2027")));
            });
            break;
        case Door::StoredLoad: {
            StoredPeriodForm f;
            f.Form_Load();
            int row = -1;
            for (size_t i = 0; i < f.rows().size(); ++i)
                if (f.rows()[i].start == QDate(2027, 1, 1)) row = static_cast<int>(i);
            ASSERT_GE(row, 0);
            f.select(row);
            ASSERT_TRUE(f.cmd読み込み_Click());
            break;
        }
        }
    }

    std::vector<int> exitCodes;
    ScopedEndProgramHandler endHandler_;
    Commands commands_;
    frm勤務管理 form;
    int wishRow_ = 0, wishDay_ = 0;
    qint64 wishId_ = 0;
    qint32 wishStored_ = 0, wishKind_ = 0;
};

TEST_P(StoredMonthRefresh, ShowsTheStoredMonthUntilThePlannerTypes)
{
    const DoorCase door = std::get<1>(GetParam());
    const bool typed = std::get<2>(GetParam());
    startSaved();
    if (HasFatalFailure()) return;
    chooseWish();
    if (HasFatalFailure()) return;
    if (door.door != Door::Wish) wishInTheFile();
    const QStringList before = storedRows();
    // The planner's own edit: another kind on a cell of the third member
    // that no reservation holds.
    int typedDay = 5;
    while (gModel.Reserve_Flag(3, typedDay) != 0) ++typedDay;
    const qint64 typedId = MemberIdOf(3);
    const qint32 typedKind = gModel.Time_Table(3, typedDay) == ShiftNoAt(1) ? ShiftNoAt(2) : ShiftNoAt(1);
    if (typed) {
        NamedRange(QStringLiteral("Time_Table")).cell(3, typedDay).setValue(Value(ShiftAbbr(typedKind)));
        gApp.ShiftUnsaved = true;
    }

    DefaultsUi ui;
    {
        ScopedUi answers(&ui);
        open(door.door);
    }
    ASSERT_FALSE(HasFatalFailure());
    const std::string told = ui.titles.join(u',').toStdString();
    EXPECT_EQ(ui.count(QStringLiteral("失敗")), 0) << ui.prompts.join(u'\n').toStdString();
    EXPECT_EQ(ui.count(QStringLiteral("保存確認")), typed && door.asks ? 1 : 0) << told;
    // Unsaved only by the planner's hand, and then only until a door stored
    // it (保存確認's default はい).
    EXPECT_EQ(gApp.ShiftUnsaved, typed && !door.asks) << told;
    if (door.january) {
        EXPECT_EQ(gModel.基準開始日付, QDate(2027, 1, 1));
        // The wish is on the stored cell as stored, framed dashed, told in one
        // notice with the member, the date and both kinds.
        const xl::Range cell = wishCell();
        EXPECT_EQ(cell.text(), ShiftAbbrOrRest(wishStored_));
        EXPECT_EQ(cell.format().edges[xl::Top].style, xl::line::Dash);
        // (基準作成開始日 1 → 2 shows other cells against their reservations
        // first, told in a notice of their own.)
        ASSERT_EQ(ui.count(kNotice), door.door == Door::BaseDay ? ui.count(kNotice) : 1) << told;
        ASSERT_GE(ui.count(kNotice), 1) << told;
        const QString notice = ui.prompts.value(ui.titles.lastIndexOf(kNotice));
        EXPECT_TRUE(notice.contains(QString::number(wishId_))) << notice.toStdString();
        EXPECT_TRUE(notice.contains(QStringLiteral("1/%1").arg(wishDay_))) << notice.toStdString();
        EXPECT_TRUE(notice.contains(QStringLiteral(" → ") + ShiftAbbr(wishKind_))) << notice.toStdString();
        // Once: the refresh after it says nothing of the same cell.
        DefaultsUi again;
        {
            ScopedUi answers(&again);
            mnul強制情報更新_Click();
        }
        EXPECT_EQ(again.count(kNotice), 0) << again.titles.join(u',').toStdString();
        EXPECT_EQ(wishCell().text(), ShiftAbbrOrRest(wishStored_));
        EXPECT_EQ(gApp.ShiftUnsaved, typed && !door.asks);
    }

    // 閉じる with every default, then a start: the stored roster as it
    // was, or with the planner's edit where a door or the exit stored it.
    DefaultsUi exit;
    {
        ScopedUi answers(&exit);
        EXPECT_TRUE(cmd閉じる_Click());
    }
    EXPECT_EQ(exit.count(QStringLiteral("保存確認")), typed && !door.asks ? 1 : 0) << exit.titles.join(u',').toStdString();
    release();
    start();
    if (HasFatalFailure()) return;
    const QStringList after = storedRows();
    if (!typed) {
        EXPECT_EQ(after, before);
    } else {
        EXPECT_NE(after, before);
        // (A member added is stored with the month.)
        EXPECT_EQ(after.size(), before.size() + (door.door == Door::MemberAdded ? gModel.Day_Cnt : 0));
        EXPECT_EQ(OpenedCn()
                      .scalar(QStringLiteral("SELECT \"勤務No\" FROM \"T_勤務表\" WHERE \"ID\" = ?1 AND \"日付\" = ?2"),
                              {Value(typedId), Value(QDate(2027, 1, typedDay))})
                      .toInt64(),
                  typedKind);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryRefresh, StoredMonthRefresh,
                         ::testing::Combine(::testing::Values(kWard), ::testing::ValuesIn(kDoors), ::testing::Bool()),
                         ParamName);
INSTANTIATE_TEST_SUITE_P(Clinic, StoredMonthRefresh,
                         ::testing::Combine(::testing::Values(kClinic), ::testing::ValuesIn(kClinicDoors), ::testing::Bool()),
                         ParamName);

}  // namespace
}  // namespace ros::test::stored_month_refresh
