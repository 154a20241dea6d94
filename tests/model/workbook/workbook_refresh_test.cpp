// The full and light refresh of the roster sheet on the ward sample: the
// sheet's headers, roster and previous period checked cell by cell, the
// first members' rows against a golden slice of values and colours, the previous
// period of a leap-year March, the row re-ordering when a member is
// inserted, and the light refresh driven by the change keys.
#include "model/workbook/workbook_display.h"
#include "support/build_paths.h"
#include "common/colour_codes.h"
#include "model/groups.h"
#include "model/lookups.h"
#include "model/workbook/prev_period.h"
#include "model/workbook/roster_colouring.h"
#include "model/workbook/roster_keeping.h"
#include "model/shift_kinds.h"
#include "model/ward_refresh.h"
#include "support/golden.h"
#include "support/workplace_fixture.h"

#include <QTextStream>

using namespace ros;
using namespace ros::test;
using namespace ros::book;

namespace {

QString GoldenPath() { return BuildSourceDir(u"/tests/data/ward_refresh_first_members.txt"); }

// The weekday of d as the sheet writes it.
QString WeekdayChar(const QDate& d) { return QString(QStringLiteral("月火水木金土日")[d.dayOfWeek() - 1]); }

class WorkbookRefreshTest : public WardRefreshFixture {};

TEST_F(WorkbookRefreshTest, FullRefreshOfTheWardSampleShowsHeadersRosterAndPreviousPeriod)
{
    leapMarch();
    storeFebruary();
    startUp();
    強制情報更新(true);
    // A roster on the sheet, read back by the refresh of a database switch
    // or a restore: every kind and the rest in turn.
    {
        const xl::Range table = named("Time_Table");
        for (int r = 1; r <= gModel.Mem_Rows; ++r)
            for (int d = 1; d <= gModel.Day_Cnt; ++d)
                table.cell(r, d).setValue(Value(ShiftAbbrOrRest(ShiftNoAt((r + d) % (gModel.Type_Cnt + 1)))));
    }
    強制情報更新(false);
    const RosterModel& m = gModel;
    ASSERT_EQ(m.Mem_Rows, 30);
    ASSERT_EQ(m.Day_Cnt, 31);
    // Member list in group colours.
    const xl::Range list = named("List_要員配置表");
    for (int i = 1; i <= m.Mem_Rows; ++i) {
        EXPECT_EQ(list.cell(i, 2).text(), MemberNameOf(i));
        const int g = GroupColorCode(GroupNoOfIndex(i));
        EXPECT_EQ(list.cell(i, 1).format().fill, ColorCodeToRgb(g)) << i;
        EXPECT_EQ(list.cell(i, 2).format().fontColor, ColorCodeToRgb(TextColorNoOf(g))) << i;
    }
    // The previous period: 29 days of February right-aligned.
    const xl::Range days = named("先月_日");
    EXPECT_TRUE(days.cell(1, 1).value().isEmpty() || days.cell(1, 1).text().isEmpty());
    EXPECT_TRUE(days.cell(1, 2).text().isEmpty());
    for (int c = 3; c <= 31; ++c) {
        const QDate d = days.cell(1, c).value().toDateTime().date();
        EXPECT_EQ(d, QDate(2028, 2, c - 2)) << c;
    }
    EXPECT_EQ(named("先月_月").value().toInt64(), 2);
    const xl::Range prev = named("先月_結果");
    for (int c = 3; c <= 31; ++c) {
        const qint32 no = (c - 2) % 7;
        EXPECT_EQ(prev.cell(1, c).text(), ShiftAbbrOrRest(no)) << c;
        const int code = no == 0 ? gSettings.休み色 : ShiftColorCode(no);
        EXPECT_EQ(prev.cell(1, c).format().fill, ColorCodeToRgb(code)) << c;
    }
    // Roster cells in their kind's colours; reserved cells framed.
    const xl::Range table = named("Time_Table");
    int reserved = 0;
    for (int r = 1; r <= m.Mem_Rows; ++r)
        for (int d = 1; d <= m.Day_Cnt; ++d) {
            const xl::Range cell = table.cell(r, d);
            const qint32 no = ShiftNoOfAbbr(cell.text());
            ASSERT_GE(no, 0) << r << "," << d << " " << cell.text().toStdString();
            EXPECT_EQ(no, m.Time_Table(r, d));
            if (m.Reserve_Flag(r, d) == 0) {
                EXPECT_EQ(no, ShiftNoAt((r + d) % (m.Type_Cnt + 1)));
            }
            const int code = no == 0 ? gSettings.休み色 : ShiftColorCode(no);
            EXPECT_EQ(cell.format().fill, ColorCodeToRgb(code));
            EXPECT_EQ(cell.format().fontColor, ColorCodeToRgb(TextColorNoOf(code)));
            const xl::Border top = cell.format().edges[xl::Top];
            if (m.Reserve_Flag(r, d) != 0) {
                ++reserved;
                EXPECT_EQ(top.weight, xl::weight::Thick);
                EXPECT_EQ(top.color, ColorCodeToRgb(3));
            }
        }
    EXPECT_GT(reserved, 5);
    // Trace lines of a start-up refresh.
    const QString boot = LogText(QStringLiteral("log_boot.txt"));
    EXPECT_TRUE(boot.contains(QStringLiteral(" 強制情報更新:Start ----------"))) << boot.toStdString();
    EXPECT_TRUE(boot.contains(QStringLiteral(" 強制情報更新: Call 名簿更新")));
    EXPECT_TRUE(boot.contains(QStringLiteral(" 強制情報更新:End ----------")));
    EXPECT_TRUE(window_.calls.contains(QStringLiteral("SetMenuCaption mnu月間休数 月間休み日数")));

    // The header rows: day and weekday of March 2028; the previous period's
    // 29 days of February right-aligned in its 31 columns, with weekdays.
    for (int c = book::cFirstDay; c <= book::cLastDay; ++c) {
        const QDate d(2028, 3, c - book::cFirstDay + 1);
        EXPECT_EQ(sheet().cells(book::rDate, c).text(), QString::number(d.day())) << c;
        EXPECT_EQ(sheet().cells(book::rWeekday, c).text(), WeekdayChar(d)) << c;
    }
    for (int c = book::cFirstPrev; c <= book::cLastPrev; ++c) {
        const int day = c - book::cFirstPrev - 1;
        const QString want = day >= 1 ? QString::number(day) : QString();
        EXPECT_EQ(sheet().cells(book::rWeekday, c).text(), want) << c;
        EXPECT_EQ(sheet().cells(book::rRokuyo, c).text(), day >= 1 ? WeekdayChar(QDate(2028, 2, day)) : QString()) << c;
    }
    // The previous period of every member: the stored February of the
    // first five, in the kinds' colours like the roster.
    for (int r = 1; r <= m.Mem_Rows; ++r)
        for (int c = 3; c <= 31; ++c) {
            const xl::Range cell = prev.cell(r, c);
            const qint32 no = ShiftNoOfAbbr(cell.text());
            ASSERT_GE(no, 0) << r << "," << c << " " << cell.text().toStdString();
            if (r <= 5) {
                EXPECT_EQ(no, (c - 2 + r - 1) % 7) << r << "," << c;
            }
            const int code = no == 0 ? gSettings.休み色 : ShiftColorCode(no);
            EXPECT_EQ(cell.format().fill, ColorCodeToRgb(code)) << r << "," << c;
            EXPECT_EQ(cell.format().fontColor, ColorCodeToRgb(TextColorNoOf(code))) << r << "," << c;
        }
    // The first two members' rows whole, for a person to read.
    ExpectGolden(GoldenPath(), MemberRowsSnapshot(sheet(), 1, 2));
}

TEST_F(WorkbookRefreshTest, MemberInsertedAtTheTopMovesEveryRosterRowDown)
{
    startUp();
    強制情報更新(true);
    const int members = gModel.Mem_Rows;
    const xl::Range table = named("Time_Table");
    // A roster on the sheet: row r holds kind ((r + d) % 5) + 1.
    for (int r = 1; r <= members; ++r)
        for (int d = 1; d <= gModel.Day_Cnt; ++d) table.cell(r, d).setValue(Value(ShiftAbbr((r + d) % 5 + 1)));
    const Array2<Value> before = table.values();
    sql(QStringLiteral("INSERT INTO \"T_名簿\" (\"ID\", \"除外\", \"並び順\", \"氏名\", \"グループNo\") "
                       "VALUES (999999, 0, -1, '新人 一郎', 1)"));
    ChangeFlagAdd(QStringLiteral("名簿データ"));
    強制情報更新(false);
    ASSERT_EQ(gModel.Mem_Rows, members + 1);
    EXPECT_EQ(named("List_要員配置表").cell(1, 1).value().toInt64(), 999999);
    const Array2<Value> after = table.values();
    // Each row one down; a reservation the refresh writes takes its cell.
    for (int d = 1; d <= gModel.Day_Cnt; ++d) {
        EXPECT_EQ(after(1, d).toText(), gSettings.休み記号) << d;
        for (int r = 1; r <= members; ++r) {
            const qint32 reserved = gModel.Reserve_Table(r + 1, d);
            const QString expected = reserved > 0 ? ShiftAbbr(reserved) : before(r, d).toText();
            EXPECT_EQ(after(r + 1, d).toText(), expected) << r << "," << d;
        }
    }
    // Memory and colours follow the moved rows.
    for (int r = 1; r <= members + 1; ++r) {
        const qint32 no = ShiftNoOfAbbr(after(r, 1).toText());
        EXPECT_EQ(gModel.Time_Table(r, 1), no) << r;
        EXPECT_EQ(table.cell(r, 1).format().fill, ColorCodeToRgb(no == 0 ? gSettings.休み色 : ShiftColorCode(no))) << r;
    }
}

// The put-back onto a shorter member list and a shorter period (two
// members excluded, January to February): the cells of the rows below the
// last member and of the days beyond the period show nothing, text or
// colour, whatever the sheet showed there; the members' days are theirs.
TEST_F(WorkbookRefreshTest, ThePutBackLeavesNothingBelowTheMembersNorBeyondThePeriod)
{
    startUp();
    強制情報更新(true);
    ASSERT_EQ(gModel.Mem_Rows, 30);
    ASSERT_EQ(gModel.Day_Cnt, 31);
    const xl::Range table = named("Time_Table");
    const QString kind = ShiftAbbr(ShiftNoAt(1));
    Array2<Value> all(table.rowCount(), table.columnCount());
    for (int r = 1; r <= all.rowUpper(); ++r)
        for (int d = 1; d <= all.colUpper(); ++d) all(r, d) = Value(kind);
    table.setValues(all);
    table.setFill(xl::rgb(1, 2, 3));
    gApp.ShiftUnsaved = true;
    const KeptRoster shown = KeptRoster::take();
    sql(QStringLiteral("UPDATE \"T_PrimeData\" SET \"作成月\" = 2, \"月日数\" = 28"));
    sql(QStringLiteral("UPDATE \"T_名簿\" SET \"除外\" = -1 WHERE \"ID\" IN (?1, ?2)"), {Value(MemberIdOf(1)), Value(MemberIdOf(2))});
    ReadPrimeData();
    ASSERT_EQ(gModel.Mem_Rows, 28);
    ASSERT_EQ(gModel.Day_Cnt, 28);
    shown.putBack();
    QString left;
    QTextStream t(&left);
    DumpCells(t, sheet(), rFirstMember + 28, cFirstDay, rLastMember, cLastDay, true);
    DumpCells(t, sheet(), rFirstMember, cFirstDay + 28, rFirstMember + 27, cLastDay, true);
    EXPECT_EQ(left, QString()) << left.toStdString();
    EXPECT_EQ(table.cell(28, 28).text(), gSettings.休み記号) << "February is another month: nothing of January kept";
}

// The roster's writer from memory: a cell memory gives a kind shows the
// kind, whatever was typed there; one memory gives rest keeps a text of no
// kind as typed (a number typed stays a number), and shows the rest symbol
// where it showed a kind, nothing, or a mark the program writes itself (a
// run's "-", "Err" of a kind that is gone).
TEST_F(WorkbookRefreshTest, TheRosterWriterKeepsTypedTextsWhereMemoryHoldsRest)
{
    startUp();
    強制情報更新(true);
    const xl::Range t = named("Time_Table").resize(1, 7);
    const qint32 kind = ShiftNoAt(1);
    const Value typed[] = {Value(QStringLiteral("zz")), Value(QStringLiteral("zz")), Value(1e9),   Value(ShiftAbbr(kind)),
                           Value(QString()),            Value(QStringLiteral("-")),  Value(QStringLiteral("Err"))};
    Array2<Value> cells(1, 7);
    for (int d = 1; d <= 7; ++d) cells(1, d) = typed[d - 1];
    t.setValues(cells);
    Array2<qint32> memory(1, 7);
    memory(1, 2) = kind;
    WriteRosterAbbrs(memory, t);
    const Array2<Value> shown = t.values();
    EXPECT_EQ(shown(1, 1).toText(), QStringLiteral("zz"));
    EXPECT_EQ(shown(1, 2).toText(), ShiftAbbr(kind));
    EXPECT_EQ(shown(1, 3), Value(1e9));
    for (int d = 4; d <= 7; ++d) EXPECT_EQ(cellText(shown(1, d)), gSettings.休み記号) << d;
}

TEST_F(WorkbookRefreshTest, LightRefreshWithOnlyTextColourRewritesColoursAndLeavesThePreviousPeriod)
{
    leapMarch();
    storeFebruary();
    startUp();
    強制情報更新(true);
    const xl::Range table = named("Time_Table");
    const xl::Range prev = named("先月_結果");
    const xl::Range days = named("先月_日");
    // Spoil the colours, and mark the previous-period blocks.
    table.setFill(xl::rgb(1, 2, 3));
    days.cell(1, 3).setValue(Value(QStringLiteral("marker")));
    const QString prevText = prev.cell(2, 10).text();
    sql(QStringLiteral("DELETE FROM \"T_勤務表\""));  // a reload would empty the block
    ChangeFlagsClear();
    ChangeFlagAdd(QStringLiteral("文字色"));
    window_.calls.clear();
    強制情報更新_後処理();
    EXPECT_NE(table.cell(1, 1).format().fill, xl::rgb(1, 2, 3));
    EXPECT_EQ(days.cell(1, 3).text(), QStringLiteral("marker"));
    EXPECT_EQ(prev.cell(2, 10).text(), prevText);
    EXPECT_TRUE(window_.calls.contains(QStringLiteral("InitMenu")));
    // No key marked: colours are not rewritten.
    ChangeFlagsClear();
    table.setFill(xl::rgb(1, 2, 3));
    強制情報更新_後処理();
    EXPECT_EQ(table.cell(1, 1).format().fill, xl::rgb(1, 2, 3));
}

TEST_F(WorkbookRefreshTest, WorkDaysCaptionAndRestoreWritesRestForNegatives)
{
    startUp();
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("予定休み日数区分"), Value(1));
    強制情報更新(true);
    EXPECT_EQ(window_.calls.filter(QStringLiteral("mnu月間休数")).last(), QStringLiteral("SetMenuCaption mnu月間休数 月間勤務日数"));
    gModel.Time_Table(1, 1) = 2;
    SaveShiftArrays();
    gModel.Time_Table(1, 1) = -1;
    gModel.Time_Table(1, 2) = -1;
    RestoreShiftArrays();
    EXPECT_EQ(gModel.Time_Table(1, 1), 2);
    gModel.Time_Table(1, 2) = -1;
    WriteTimeTableCells();
    EXPECT_EQ(named("Time_Table").cell(1, 1).text(), ShiftAbbr(2));
    EXPECT_EQ(named("Time_Table").cell(1, 2).text(), gSettings.休み記号);
}

}  // namespace
