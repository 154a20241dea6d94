// The roster and group editor inside the editor frame on the ward sample:
// what it changes reaches the roster sheet through the full refresh (a new
// member, a group's colour, a member taken off the shifts).
#include "app/editor_frame.h"
#include "app/fake_app_window.h"
#include "common/colour_codes.h"
#include "editors/settings/roster_editor.h"
#include "model/lookups.h"
#include "model/ward_refresh.h"
#include "model/workbook/roster_layout.h"

#include <gtest/gtest.h>

namespace ros::test {
namespace {

using namespace ros::book;

// Each test starts from a sheet that a full refresh has already filled, so a difference seen after
// runEditor comes from the edit and the refresh that followed it.
class RosterEditorRefresh : public WardRefreshFixture {
protected:
    void SetUp() override
    {
        WardRefreshFixture::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked here before the start-up goes on.
        if (HasFatalFailure()) return;
        startUp();
        強制情報更新(true);
        gApp.ProcStatus.clear();
    }
    // Runs the editor inside the frame on the given tab; edit drives it.
    void runEditor(int tab, const std::function<void(RosterEditor&)>& edit)
    {
        // The editor lives only inside the callback and is closed there, so it is gone when the
        // frame carries on after it. A failed ASSERT in the callback leaves only the callback; the
        // test itself runs on to its own checks.
        RunEditorFrame(
            [&] {
                RosterEditor ed;
                ASSERT_TRUE(ed.Form_Load());
                edit(ed);
                ASSERT_TRUE(ed.cmdClose_Click());
            },
            tab);
    }
    // The sheet's shown member rows: ID → the name cell's fill.
    QMap<qint32, xl::Color> nameColours()
    {
        QMap<qint32, xl::Color> out;
        for (int r = rFirstMember; r <= rLastMember; ++r) {
            const QString id = sheet().cells(r, cId).text();
            // The first empty or hidden row ends the list, so a member below such a gap would be
            // missing from the map and its size.
            if (id.isEmpty() || sheet().isRowHidden(r)) break;
            out.insert(id.toInt(), sheet().cells(r, cName).format().fill);
        }
        return out;
    }
    QList<qint32> groupMembers(int group)
    {
        QList<qint32> out;
        db::Recordset rs;
        if (!Cn().isOpen()) OpenCn();
        // No order is asked for, so first() on the result is just some member of the group, enough
        // where the whole group shares one colour.
        rs.open(Cn(), QStringLiteral("SELECT \"ID\" FROM \"T_名簿\" WHERE \"グループNo\" = ?1"), {Value(group)});
        for (; !rs.eof(); rs.moveNext()) out << qint32(rs.value(0).toInt64());
        return out;
    }
    FakeAppWindow app;
};

TEST_F(RosterEditorRefresh, NewMemberAppearsInHisGroupsColour)
{
    // Read before the edit, so the list cannot hold 4001 and the comparison at the end is with a
    // member who was there already.
    const QList<qint32> group2 = groupMembers(2);
    ASSERT_FALSE(group2.isEmpty());
    ASSERT_EQ(nameColours().size(), 30);
    runEditor(1, [](RosterEditor& ed) {
        RosterGridModel& g = ed.rosterGrid();
        // Rows count from 0, so dataRows() is the index just past the last filled row, where
        // typing adds a member.
        const int row = g.dataRows();
        ASSERT_TRUE(g.typeCell(row, rostercol::ID, QStringLiteral("4001")));
        ASSERT_TRUE(g.typeCell(row, rostercol::氏名, QStringLiteral("新人 太郎")));
        ASSERT_TRUE(g.typeCell(row, rostercol::グループNo, QStringLiteral("2")));
        ASSERT_TRUE(g.typeCell(row, rostercol::予定休み数, QStringLiteral("10")));
    });
    EXPECT_EQ(LastRefreshKind(), 2);
    EXPECT_EQ(gModel.Mem_Rows, 31);
    const auto colours = nameColours();
    ASSERT_EQ(colours.size(), 31);
    // value() returns a default colour for a missing ID, so presence is checked first.
    ASSERT_TRUE(colours.contains(4001));
    EXPECT_EQ(colours.value(4001), colours.value(group2.first()));
}

TEST_F(RosterEditorRefresh, GroupColourAndExclusionReachTheSheet)
{
    const QList<qint32> group2 = groupMembers(2);
    ASSERT_FALSE(group2.isEmpty());
    const xl::Color before = nameColours().value(group2.first());
    runEditor(2, [](RosterEditor& ed) {
        RosterGridModel& g = ed.groupGrid();
        for (int r = 0; r < g.dataRows(); ++r)
            if (g.text(r, groupcol::No) == QStringLiteral("2")) {
                ASSERT_TRUE(g.typeCell(r, groupcol::色, QStringLiteral("11")));
            }
    });
    EXPECT_EQ(LastRefreshKind(), 2);
    auto colours = nameColours();
    // Had the group worn colour 11 from the start, the loop below would pass without any change.
    EXPECT_NE(colours.value(group2.first()), before);
    for (qint32 id : group2) EXPECT_EQ(colours.value(id), ColorCodeToRgb(11)) << id;

    // Shown before the exclusion; otherwise the absence checked at the end would prove nothing.
    ASSERT_TRUE(colours.contains(3006));
    runEditor(1, [](RosterEditor& ed) {
        RosterGridModel& g = ed.rosterGrid();
        for (int r = 0; r < g.dataRows(); ++r)
            if (g.text(r, rostercol::ID) == QStringLiteral("3006")) {
                ASSERT_TRUE(g.typeCell(r, rostercol::除外, QStringLiteral("1")));
            }
    });
    if (!Cn().isOpen()) OpenCn();
    EXPECT_EQ(LastRefreshKind(), 2);
    // One of the 30 members is excluded, which leaves 29.
    EXPECT_EQ(gModel.Mem_Rows, 29);
    colours = nameColours();
    EXPECT_FALSE(colours.contains(3006));
    EXPECT_EQ(colours.size(), 29);
}

}  // namespace
}  // namespace ros::test
