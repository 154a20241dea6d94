// The sheet host's roster writes during a run: held back while they come
// faster than the planner can see them, always written when the sheet can
// be seen and when the hold ends, so that the sheet ends equal to the
// roster the run last showed.
#include "sheet_runs/host.h"

#include "common/state.h"
#include "model/model_state.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/workbook/roster_colouring.h"
#include "model/workbook/roster_workbook.h"
#include "model/workbook/workbook_bridge.h"
#include "model/workbook/workbook_handles.h"
#include "model/run_context.h"
#include "platform/ui/ui.h"
#include "store/db_release.h"
#include "support/fixture.h"
#include "support/scripted_ui.h"

#include <gtest/gtest.h>

#include <string>

namespace ros {
namespace {

// Two members, five days. Cells are written as abbreviations; the display
// codes need no shift kind: 0 the rest symbol "休", 100 "-", 200 "??",
// 999 "*".
class RosterWritesTest : public test::StateFixture {
protected:
    RosterWritesTest()
    {
        gSettings.休み記号 = QStringLiteral("休");
        OpenRosterWorkbook();
        p.Mem_Rows = p.Mem_Cnt = 2;
        p.Day_Cnt = 5;
        r.Time_Table.redim(2, 6);
    }
    ~RosterWritesTest() override
    {
        host.holdRosterWrites(false);
        SetCloseDbWorkbookHook(nullptr);
        ReleaseXlApps();
    }
    // Member m's days 1..5 on the sheet: '.' empty, 'R' rest, '-', '?' and '*'.
    static std::string sheetRow(int m)
    {
        std::string out;
        for (int d = 1; d <= 5; ++d) {
            const QString t = NamedRange(QStringLiteral("Time_Table")).cell(m, d).text();
            out += t.isEmpty() ? '.' : t == QStringLiteral("休") ? 'R' : t == QStringLiteral("-") ? '-' : t == QStringLiteral("??") ? '?' : t == QStringLiteral("*") ? '*' : 'x';
        }
        return out;
    }
    void put(int m, int d, qint32 v) { r.Time_Table(m, d) = v; }
    SheetRunHost host;
    Problem p;
    Roster r;
};

TEST_F(RosterWritesTest, WithoutAHoldEveryWriteReachesTheSheet)
{
    put(1, 1, 999);
    host.showRoster(p, r, 1, 1);
    put(1, 2, 200);
    host.showRoster(p, r, 2, 2);
    EXPECT_EQ(sheetRow(1), "*?...");
    EXPECT_EQ(sheetRow(2), "RR...");
}

TEST_F(RosterWritesTest, AHeldRunWritesAtMostEveryQuarterSecondAndNeverLosesTheLast)
{
    host.holdRosterWrites(true);
    put(1, 1, 999);
    host.showRoster(p, r, 1, 1);
    EXPECT_EQ(sheetRow(1), "*....") << "the run's first write goes through";
    put(1, 2, 200);
    host.showRoster(p, r, 2, 2);
    put(2, 3, 100);
    host.showRoster(p, r, 3, 3);
    EXPECT_EQ(sheetRow(1), "*....") << "kept: the last write was just now";
    EXPECT_EQ(sheetRow(2), "R....");
    // A day shown again before its write: the newer cells count.
    put(1, 2, 999);
    host.showRoster(p, r, 2, 2);

    clock_.advance(SheetRunHost::kRosterWriteMs);
    put(2, 5, 200);
    host.showRoster(p, r, 5, 5);
    EXPECT_EQ(sheetRow(1), "**RRR") << "due again: every day kept so far, from the roster as shown last";
    EXPECT_EQ(sheetRow(2), "RR-R?");

    // Within the quarter second again; the sheet is then seen at the end of
    // the pass (speed mode off), at a question and at a wait, and when the
    // hold ends: each writes what was kept.
    const auto keptThen = [&](const char* what, auto&& seen) {
        put(1, 4, 100);
        host.showRoster(p, r, 4, 4);
        EXPECT_EQ(sheetRow(1), "**RRR") << what << ": kept";
        seen();
        EXPECT_EQ(sheetRow(1), "**R-R") << what;
        put(1, 4, 0);
        host.showRoster(p, r, 4, 4);
        seen();
        EXPECT_EQ(sheetRow(1), "**RRR") << what;
    };
    clock_.advance(SheetRunHost::kRosterWriteMs);
    host.showRoster(p, r, 1, 5);
    keptThen("the end of a pass", [&] { host.setSpeedMode(false); });
    test::ScriptedUi ui;
    ui.answerMsg(answer::Ok, QStringLiteral("続行")).answerMsg(answer::Ok, QStringLiteral("続行"));
    keptThen("a question", [&] { host.ask(QStringLiteral("続行しますか？"), btn::OkOnly, QString()); });
    EXPECT_EQ(ui.pending(), 0u);
    keptThen("the hold's end", [&] {
        host.holdRosterWrites(false);
        host.holdRosterWrites(true);
    });
}

TEST_F(RosterWritesTest, AWaitWritesWhatIsKeptOnceDue)
{
    host.holdRosterWrites(true);
    host.showRoster(p, r, 1, 5);
    put(2, 2, 999);
    host.showRoster(p, r, 2, 2);
    RunContext c;
    host.wait(c, 0);
    EXPECT_EQ(sheetRow(2), "RRRRR") << "not yet due";
    clock_.advance(SheetRunHost::kRosterWriteMs);
    host.wait(c, 0);
    EXPECT_EQ(sheetRow(2), "R*RRR");
}

}  // namespace
}  // namespace ros
