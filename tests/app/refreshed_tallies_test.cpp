// The roster sheet's tallies after a door that changes the kinds, the
// period or the member list, on the ward with a roster on the sheet (the
// kinds' editor, 作成日・動作設定, the file changed outside and 強制更新, the
// maintenance window's import and 初期化 of T_勤務種別表): the per-member counts,
// the past totals (過去計), the per-day counts and their headings are
// those a start on the database as it then stands shows for the same
// roster cells, hidden columns and rows included.
//
// - kinds reordered (夜 above 遅): each past total under its own kind;
// - a kind added: its count column and day row shown and counted;
// - a kind deleted: nothing of it left in any tally;
// - January → February: nothing of January's days 29–31 left;
// - two members fewer: nothing left in the rows below the last member.
#include "app/editor_frame.h"
#include "app/fake_app_window.h"
#include "app/maintenance_doors.h"
#include "editors/conditions/shift_kind_editor.h"
#include "editors/conditions/shift_kind_table.h"
#include "editors/settings/operation_settings.h"
#include "maintenance/maintenance_window_ui.h"
#include "model/ward_refresh.h"
#include "support/recording_ui.h"

#include <ostream>

namespace ros::test::refreshed_tallies {
namespace {

using namespace ros::book;

enum class Change { Reorder, Add, Delete, Month, Members };
enum class Door {
    Editor,   // the editor of the kinds or of the period, closed
    Outside,  // the file changed by another program, then 強制更新
    Import,   // 保守 → インポート of T_勤務種別表 from a changed copy
    Init,     // 保守 → 初期化 of T_勤務種別表
};

struct Case {
    const char* name;
    Change change;
    Door door;
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};
const Case kCases[] = {
    {"reorder_editor", Change::Reorder, Door::Editor},   {"reorder_outside", Change::Reorder, Door::Outside},
    {"reorder_import", Change::Reorder, Door::Import},   {"add_editor", Change::Add, Door::Editor},
    {"add_import", Change::Add, Door::Import},           {"delete_editor", Change::Delete, Door::Editor},
    {"delete_outside", Change::Delete, Door::Outside},   {"delete_init", Change::Delete, Door::Init},
    {"month_editor", Change::Month, Door::Editor},       {"month_outside", Change::Month, Door::Outside},
    {"members_outside", Change::Members, Door::Outside},
};

std::string CaseName(const ::testing::TestParamInfo<Case>& i) { return i.param.name; }

// はい to 保存確認, OK or はい to every other box, the prepared file in a
// file dialog.
class PlannerUi final : public RecordingUi {
protected:
    int reply(const MsgBoxRequest& r) override { return FirstOffered(r, {answer::Yes, answer::Ok}); }
};

// The statements that make the change in a file.
QStringList ChangeSql(Change c)
{
    switch (c) {
    case Change::Reorder:
        // 夜 takes 遅's place, 遅 moves down one.
        return {QStringLiteral("UPDATE \"T_勤務種別表\" SET \"並び順\" = \"並び順\" + 100 WHERE \"略称\" = '遅'"),
                QStringLiteral("UPDATE \"T_勤務種別表\" SET \"並び順\" = (SELECT \"並び順\" - 100 FROM \"T_勤務種別表\" "
                               "WHERE \"略称\" = '遅') WHERE \"略称\" = '夜'"),
                QStringLiteral("UPDATE \"T_勤務種別表\" SET \"並び順\" = \"並び順\" - 99 WHERE \"略称\" = '遅'")};
    case Change::Add:
        return {QStringLiteral("INSERT INTO \"T_勤務種別表\" (\"No\", \"勤務名\", \"略称\", \"区分\", \"勤務時間\", \"色\", \"並び順\") "
                               "VALUES (9, '追加', '追', 1, 8, 11, 9)")};
    case Change::Delete:
        return {QStringLiteral("DELETE FROM \"T_勤務種別表\" WHERE \"略称\" = '半'")};
    case Change::Month:
        return {QStringLiteral("UPDATE \"T_PrimeData\" SET \"作成月\" = 2, \"月日数\" = 28")};
    case Change::Members:
        // Two members off the shifts.
        return {QStringLiteral("UPDATE \"T_名簿\" SET \"除外\" = -1 WHERE \"ID\" IN (SELECT \"ID\" FROM \"T_名簿\" "
                               "ORDER BY \"並び順\", \"ID\" LIMIT 2)")};
    }
    return {};
}

class RefreshedTallies : public WardRefreshFixture, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        WardRefreshFixture::SetUp();
        if (HasFatalFailure()) return;
        startWard();
        ASSERT_EQ(gModel.作成月, 1);
        ASSERT_EQ(gModel.Day_Cnt, 31);
        ASSERT_EQ(gModel.Type_Cnt, 8);
        // Each kind counted on every day and by every member.
        kindsInTurn(true);
    }

    void kindEditor(Change c)
    {
        ShiftKindEditor ed;
        ed.load();
        const auto rowOf = [&ed](const char* abbr) {
            for (int r = 1; r <= kKindRows; ++r)
                if (ed.kinds.TextMatrix(r, kcol::略称) == QString::fromUtf8(abbr)) return r;
            return 0;
        };
        switch (c) {
        case Change::Reorder: {
            const int night = rowOf("夜"), late = rowOf("遅");
            ASSERT_GT(night, late);
            for (int r = night; r > late; --r) {
                ed.kinds.setRow(r);
                ed.kinds.setRowSel(r);
                ASSERT_TRUE(ed.reorder(false));
            }
            ASSERT_EQ(rowOf("夜"), late);
            break;
        }
        case Change::Add:
            ASSERT_TRUE(ed.kinds.TextMatrix(9, kcol::略称).isEmpty());
            ed.kinds.setTextMatrix(9, kcol::勤務名, QStringLiteral("追加"));
            ed.kinds.setTextMatrix(9, kcol::略称, QStringLiteral("追"));
            ed.kinds.setTextMatrix(9, kcol::勤務時間, QStringLiteral("8"));
            ed.kinds.setTextMatrix(9, kcol::色, QStringLiteral("11"));
            ed.setDirty(1);
            break;
        case Change::Delete:
            ASSERT_EQ(ed.kinds.TextMatrix(8, kcol::略称), QStringLiteral("半"));
            for (int col = 0; col < kcol::Count; ++col) ed.kinds.setTextMatrix(8, col, QString());
            ed.setDirty(1);
            break;
        case Change::Month:
        case Change::Members:
            break;
        }
        ASSERT_TRUE(ed.cmd保存_Click());
        ASSERT_TRUE(ed.cmd閉じる_Click());
    }

    void open(const Case& c, PlannerUi& planner)
    {
        switch (c.door) {
        case Door::Editor:
            if (c.change == Change::Month) {
                RunEditorFrame(
                    [] {
                        OperationSettings s;
                        ASSERT_TRUE(s.open());
                        ASSERT_TRUE(s.selectTab(1));
                        ASSERT_TRUE(s.periodClick(QStringLiteral("作成月"), QStringLiteral("2")));
                        ASSERT_TRUE(s.close());
                    },
                    0);
            } else {
                RunEditorFrame([this, &c] { kindEditor(c.change); });
            }
            break;
        case Door::Outside:
            for (const QString& s : ChangeSql(c.change)) sql(s);
            mnul強制情報更新_Click();
            break;
        case Door::Import:
        case Door::Init:
            if (c.door == Door::Import)
                planner.file = ChangedCopyOfDb(path(QStringLiteral("changed.mde")), ChangeSql(c.change));
            ASSERT_FALSE(OpenCn());
            RunEditorFrame(
                [&c] {
                    frm保守 w(2);
                    const int column = c.door == Door::Import ? 6 : 5;
                    w.flx_TableList_DblClick(MaintenanceTableRow(w, QStringLiteral("T_勤務種別表")), column);
                    w.cmdCLose_Click();
                },
                2, true);
            break;
        }
    }

    // The tallies of the roster sheet, hidden cells included: the
    // per-member counts and past totals with their headings, the per-day
    // counts with their labels, and which of their columns and rows show.
    static QString tallies(xl::Worksheet& s)
    {
        s.calculate();
        QString out;
        QTextStream t(&out);
        t << "member counts\n";
        DumpCells(t, s, rWeekday, cFirstKindSum, rLastMember, cHolidayWork, true);
        t << "past totals\n";
        DumpCells(t, s, rDate, cFirstPast, rLastMember, cLastPast, true);
        t << "day counts\n";
        DumpCells(t, s, rDayHead, cId, rLastUsed, cLastDay, true);
        t << "hidden columns";
        for (int c = cFirstDay; c <= cLastPast; ++c)
            if (s.isColumnHidden(c)) t << ' ' << c;
        t << "\nhidden rows";
        for (int r = rFirstMember; r <= rLastUsed; ++r)
            if (s.isRowHidden(r)) t << ' ' << r;
        t << '\n';
        return out;
    }
    // The roster cells of the present members and days.
    static Array2<Value> roster()
    {
        return NamedRange(QStringLiteral("Time_Table")).resize(gModel.Mem_Rows, gModel.Day_Cnt).values();
    }
    // The tallies a start on the database as it stands shows with the
    // same roster cells on its sheet.
    QString freshStart(const Array2<Value>& cells)
    {
        ReleaseXlApps();
        startUp();
        強制情報更新(true);
        NamedRange(QStringLiteral("Time_Table")).resize(gModel.Mem_Rows, gModel.Day_Cnt).setValues(cells);
        return tallies(sheet());
    }

    FakeAppWindow app_;
};

// The lines of one text not in the other: "- " the refreshed sheet's, "+ "
// the fresh start's, each under the block it belongs to.
std::string Difference(const QString& refreshed, const QString& fresh)
{
    const QStringList a = refreshed.split(u'\n'), b = fresh.split(u'\n');
    QString out, block;
    const auto side = [&](const QStringList& from, const QStringList& other, const char* mark) {
        for (const QString& line : from) {
            if (!line.startsWith(u'R')) block = line;
            else if (!other.contains(line)) out += QStringLiteral("%1 [%2] %3\n").arg(QString::fromUtf8(mark), block, line);
        }
    };
    side(a, b, "-");
    side(b, a, "+");
    for (const QString& line : a)
        if (line.startsWith(QStringLiteral("hidden")) && !b.contains(line)) out += QStringLiteral("- ") + line + u'\n';
    for (const QString& line : b)
        if (line.startsWith(QStringLiteral("hidden")) && !a.contains(line)) out += QStringLiteral("+ ") + line + u'\n';
    return out.toStdString();
}

TEST_P(RefreshedTallies, AreAStartsTallies)
{
    const Case c = GetParam();
    PlannerUi planner;
    {
        ScopedUi answers(&planner);
        open(c, planner);
    }
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(planner.count(QStringLiteral("失敗")), 0) << planner.prompts.join(u'\n').toStdString();
    // The door did what the case says.
    const QString abbrs = [] {
        QStringList a;
        for (int k = 1; k <= gModel.Type_Cnt; ++k) a << ShiftAbbr(ShiftNoAt(k));
        return a.join(QString());
    }();
    switch (c.change) {
    case Change::Reorder:
        EXPECT_LT(abbrs.indexOf(QStringLiteral("夜")), abbrs.indexOf(QStringLiteral("遅"))) << abbrs.toStdString();
        break;
    case Change::Add:
        EXPECT_TRUE(abbrs.contains(QStringLiteral("追"))) << abbrs.toStdString();
        break;
    case Change::Delete:
        EXPECT_FALSE(abbrs.contains(QStringLiteral("半"))) << abbrs.toStdString();
        break;
    case Change::Month:
        EXPECT_EQ(gModel.作成月, 2);
        break;
    case Change::Members:
        EXPECT_EQ(gModel.Mem_Rows, 28);
        break;
    }
    const QString refreshed = tallies(sheet());
    // The ward's past totals are there to be compared.
    const Array2<Value> past = named("過去計").values();
    bool pastShown = false;
    for (int r = 1; r <= past.rowUpper(); ++r)
        for (int col = 1; col <= past.colUpper(); ++col) pastShown = pastShown || !past(r, col).isEmpty();
    EXPECT_TRUE(pastShown);
    const QString fresh = freshStart(roster());
    const std::string difference = Difference(refreshed, fresh);
    EXPECT_TRUE(difference.empty()) << difference;
}

INSTANTIATE_TEST_SUITE_P(EveryChange, RefreshedTallies, ::testing::ValuesIn(kCases), CaseName);

}  // namespace
}  // namespace ros::test::refreshed_tallies
