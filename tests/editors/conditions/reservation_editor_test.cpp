// The reservation window's logic on the ward sample: the stored
// reservations in their kinds' colours, frame marks, the overlap check,
// Delete, the paste of a whole table and what saving writes (all or
// nothing; other members' rows and other days kept).
#include "common/change_keys.h"
#include "common/state.h"
#include "editors/conditions/grid_frame.h"
#include "editors/conditions/reservation_editor.h"
#include "common/colour_codes.h"
#include "common/shift_colours.h"
#include "model/lookups.h"
#include "model/shift_kinds.h"
#include "platform/os/value_utils.h"
#include "platform/db/recordset.h"
#include "platform/ui/tab_text.h"
#include "ward_sample.h"

namespace ros::test {
namespace {

class Reservations : public WardSampleFixture {
protected:
    // The kinds' colours come from the loaded model, as the program installs it.
    void SetUp() override
    {
        WardSampleFixture::SetUp();
        InstallShiftColours();
    }
    void TearDown() override
    {
        SetShiftColourSource(nullptr);
        WardSampleFixture::TearDown();
    }
    QString rowsOf(qint32 id)
    {
        db::Recordset rs;
        rs.open(Cn(), QStringLiteral("SELECT \"日付\", \"勤務\" FROM \"T_Work_予約\" WHERE \"ID\" = ?1 ORDER BY \"日付\""), {Value(id)});
        QStringList out;
        for (int i = 0; i < rs.rows(); ++i) out << rs.cell(i, 0).toText() + QLatin1Char(':') + rs.cell(i, 1).toText();
        return out.join(QLatin1Char(' '));
    }
    void saveOk(ReservationEditor& e)
    {
        ScriptedUi ui;
        ui.allowAnyMsg();
        ASSERT_TRUE(e.cmd閉じる_Click(0));
    }
    ReservationEditor ed;
};

TEST_F(Reservations, WardReservationsInTheirKindsColours)
{
    ed.load();
    const GridData& g = ed.grid;
    ASSERT_EQ(g.Cols(), 32);
    struct Cell {
        qint32 id;
        int day;
        qint32 no;
    };
    const Cell cells[] = {{1001, 4, 2}, {1002, 15, 4}, {2003, 14, 8}, {2005, 20, 7}, {2006, 21, 7}, {2001, 8, 6},
                          {2002, 9, 6}, {2003, 22, 6}, {2010, 29, 6}, {3001, 12, 6}, {3002, 25, 6}};
    int shown = 0;
    for (int r = 1; r < g.Rows(); ++r)
        for (int c = 1; c < g.Cols(); ++c) shown += g.TextMatrix(r, c).isEmpty() ? 0 : 1;
    EXPECT_EQ(shown, 11);
    for (const Cell& x : cells) {
        const int m = MemberIndexOfId(x.id);
        EXPECT_EQ(g.TextMatrix(m, x.day), ShiftAbbr(x.no)) << x.id;
        EXPECT_EQ(g.backColour(m, x.day), qMax<qint32>(1, ColorCodeToRgb(ShiftColorCode(x.no)))) << x.id;
    }
    EXPECT_EQ(ed.overlapText, QString());
    EXPECT_EQ(gFlags.SubDataChanged, 0);
}

TEST_F(Reservations, BorderColourDrawsFramesAndAddsItsKey)
{
    ed.load();
    EXPECT_EQ(ed.grid.cellMark(MemberIndexOfId(1001), 4).markColour, 0);
    ed.setBorder(QStringLiteral("12"));
    EXPECT_EQ(ed.grid.cellMark(MemberIndexOfId(1001), 4).markColour, ColorCodeToRgb(12));
    EXPECT_EQ(ed.grid.cellMark(MemberIndexOfId(1001), 5).markColour, 0);
    EXPECT_TRUE(ChangedItems().contains(QStringLiteral("予約罫線")));
    EXPECT_EQ(gFlags.SubDataChanged, 3);
    saveOk(ed);
    EXPECT_EQ(NullToZero(Cn().scalar(QStringLiteral("SELECT \"予約罫線色\" FROM \"T_基本設定\""))), 12);
}

// A border colour beyond a Long, typed or pasted, is refused with a box
// that names the field and the text; the colour and what is stored stay.
// One within a Long is taken as the runtime reads it.
TEST_F(Reservations, BorderColourBeyondALongIsRefusedAndChangesNothing)
{
    ed.load();
    ASSERT_TRUE(ed.setBorder(QStringLiteral("12")));
    gFlags.SubDataChanged = 0;
    const struct {
        const char* text;
        int code;  // 0: refused
    } cases[] = {
        {"&HFFFFFFFFFFFFFFFFFFFF", 0}, {"&H100000000", 0},   {"&O40000000000", 0}, {"1e400", 0},
        {"99999999999", 0},            {"-2147483649", 0},   {"&HFFFF", -1},       {"&H10000", 65536},
        {"&HFFFFFFFF", -1},            {"&O17", 15},         {"2147483647", 2147483647}, {"7", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString before = ed.borderText;
        ScriptedUi ui;
        if (c.code == 0) ui.answerMsg(answer::Ok, QStringLiteral("予約罫線色"));
        EXPECT_EQ(ed.setBorder(QString::fromUtf8(c.text)), c.code != 0);
        EXPECT_EQ(ui.pending(), 0u);
        if (c.code == 0) {
            ASSERT_EQ(ui.messages().size(), 1u);
            EXPECT_TRUE(ui.messages()[0].prompt.contains(QString::fromUtf8(c.text).left(20)));
            EXPECT_EQ(ed.borderText, before);
        } else {
            EXPECT_EQ(ed.borderCode(), c.code);
        }
    }
    ASSERT_TRUE(ed.setBorder(QStringLiteral("12")));
    {
        ScriptedUi ui;
        ui.answerMsg(answer::Ok, QStringLiteral("予約罫線色"));
        EXPECT_FALSE(ed.setBorder(QStringLiteral("&HFFFFFFFFFFFFFFFFFFFF")));
    }
    EXPECT_EQ(ed.grid.cellMark(MemberIndexOfId(1001), 4).markColour, ColorCodeToRgb(12));
    saveOk(ed);
    EXPECT_EQ(NullToZero(Cn().scalar(QStringLiteral("SELECT \"予約罫線色\" FROM \"T_基本設定\""))), 12);
}

TEST_F(Reservations, UndecidedIsStoredRestIsNotAndOthersAreKept)
{
    Cn().execute(QStringLiteral("INSERT INTO \"T_Work_予約\" (\"ID\", \"日付\", \"勤務\") VALUES (999, 3, 1)"));
    ScriptedUi ui;
    ed.load();  // rows of an ID in no roster row: not told here, kept by the save
    const int m = MemberIndexOfId(1001);
    ed.grid.setTextMatrix(m, 6, QStringLiteral("??"));
    ed.grid.setTextMatrix(m, 7, ShiftAbbrOrRest(0));
    ed.grid.setTextMatrix(m, 8, QStringLiteral("*"));
    ui.allowAnyMsg();
    ASSERT_TRUE(ed.cmd閉じる_Click(0));
    EXPECT_EQ(rowsOf(1001), QStringLiteral("4:2 6:200 8:999"));
    EXPECT_EQ(rowsOf(999), QStringLiteral("3:1"));
    EXPECT_EQ(rowsOf(3002), QStringLiteral("25:6"));
    EXPECT_TRUE(ChangedItems().contains(QStringLiteral("予約設定")));
    EXPECT_EQ(gModel.Reserve_Table(m, 6), 200);  // loaded into the model at once
    ReservationEditor again;
    again.load();
    EXPECT_EQ(again.grid.TextMatrix(m, 6), QStringLiteral("??"));
}

TEST_F(Reservations, ANightReservationOnANightMaskOverlaps)
{
    Cn().execute(QStringLiteral("INSERT INTO \"T_Work_予約\" (\"ID\", \"日付\", \"勤務\") VALUES (3001, 3, 4)"));
    ed.load();
    EXPECT_EQ(ed.overlapText, QStringLiteral("不可勤務と 1 個の重複有り！"));
    EXPECT_EQ(ed.grid.backColour(MemberIndexOfId(3001), 3), ColorCodeToRgb(12));
    // The rest reservation of 3001 on day 12 never counts.
    ScriptedUi ui;
    ui.answerMsg(answer::Cancel, QStringLiteral("データ重複"));
    EXPECT_FALSE(ed.cmd閉じる_Click(0));
}

TEST_F(Reservations, DeleteEmptiesMarkedCellsAndTheBlock)
{
    ed.load();
    GridData& g = ed.grid;
    for (int c = 1; c <= 5; ++c) g.setTextMatrix(1, c, QStringLiteral("日"));
    for (int c : {1, 2, 3}) {
        g.setBackColour(1, c, kMarkBack);
        g.setForeColour(1, c, kMarkFore);
    }
    g.setRow(1);
    g.setCol(4);
    g.setColSel(5);
    ed.keyDown(Qt::Key_Delete, false);
    for (int c = 1; c <= 5; ++c) EXPECT_EQ(g.TextMatrix(1, c), QString()) << c;
    EXPECT_EQ(gFlags.DataChanged, -1);
    EXPECT_EQ(gFlags.SubDataChanged, 3);
}

TEST_F(Reservations, PastedTablesAreCheckedBeforeAnythingIsWritten)
{
    ed.load();
    const qint32 id1 = MemberIdOf(1);
    const QString abbr = ShiftAbbr(1);
    struct Case {
        const char* name;
        QString text;
        QString errors;  // "" when accepted
    };
    const QString id = QString::number(id1);
    const QString id3 = QStringLiteral("%1").arg(id1, 6, 10, QLatin1Char('0'));
    const Case cases[] = {
        {"HeaderLine", QStringLiteral("ID\t1\t2\n") + id + QLatin1Char('\t') + abbr, QStringLiteral("ID\t１列目はID(数値)が必須です！\r\n")},
        {"UnknownId", QStringLiteral("99999\t") + abbr, QStringLiteral("99999\tIDが存在しません！\r\n")},
        {"TwoBadTexts", id + QStringLiteral("\tXX\t") + abbr + QStringLiteral("\tYY"), id + QStringLiteral("\t\tXX\tYY\r\n")},
        {"LinesAfterAnEmptyFirstCellIgnored", id + QLatin1Char('\t') + abbr + QStringLiteral("\n\t\nbad\tZZ"), QString()},
        {"LeadingZerosNameTheSameMember", id3 + QLatin1Char('\t') + abbr + QStringLiteral("\r\n") + id + QStringLiteral("\t\t") + abbr,
         QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseReservationPaste(c.text).errors, c.errors);
    }

    // No line after the grid's 151 is read, whatever follows them (one
    // more line tells that the table was longer): a table of 20,000 lines
    // costs what 151 cost.
    QString tall;
    for (int i = 0; i < 20'000; ++i) tall += id + QLatin1Char('\t') + abbr + QStringLiteral("\r\n");
    const qint64 read = TabTextLinesRead();
    EXPECT_EQ(ParseReservationPaste(tall).lines.size(), 151u);
    EXPECT_LE(TabTextLinesRead() - read, 152) << "lines read";

    // An accepted table replaces the grid; the first line of an ID wins.
    ScriptedUi ui;
    ui.answerMsg(answer::Ok, QStringLiteral("予約入力"));
    ASSERT_TRUE(ed.pasteTable(id3 + QLatin1Char('\t') + abbr + QStringLiteral("\r\n") + id + QStringLiteral("\t\t") + abbr));
    EXPECT_EQ(ed.grid.TextMatrix(1, 1), abbr);
    EXPECT_EQ(ed.grid.TextMatrix(1, 2), QString());
    EXPECT_EQ(ed.grid.TextMatrix(MemberIndexOfId(1002), 15), QString());
    EXPECT_EQ(gFlags.DataChanged, -1);

    // A refused table shows the list and changes nothing.
    const QString before = GridSnapshot({&ed.grid});
    ui.answerMsg(answer::Ok, QStringLiteral("データエラー"));
    EXPECT_FALSE(ed.pasteTable(QStringLiteral("ID\tx")));
    EXPECT_EQ(GridSnapshot({&ed.grid}), before);
    ui.answerMsg(answer::Ok, QStringLiteral("テキストデータがありません"));
    EXPECT_FALSE(ed.pasteTable(QString()));
}

TEST_F(Reservations, WeekdayFixedSaveShiftsDaysAndKeepsOtherDays)
{
    // January 2027 starts on a Friday (weekday 6).
    Cn().execute(QStringLiteral("UPDATE \"T_PrimeData\" SET \"不可予約_曜日固定\" = 1"));
    Cn().execute(QStringLiteral("INSERT INTO \"T_Work_予約\" (\"ID\", \"日付\", \"勤務\") VALUES (1001, 40, 1)"));
    ed.load();
    const int m = MemberIndexOfId(1001);
    EXPECT_EQ(ed.grid.TextMatrix(m, 4), ShiftAbbr(2));  // not shifted until a weekday-fixed save
    saveOk(ed);
    // Day 4 stored as 4 + 6 - 1 = 9; the rows outside 6..36 stay.
    EXPECT_EQ(rowsOf(1001), QStringLiteral("4:2 9:2 40:1"));
    EXPECT_EQ(NullToZero(Cn().scalar(QStringLiteral("SELECT \"条件開始曜日_予約\" FROM \"T_PrimeData\""))), 6);
    ReservationEditor again;
    again.load();
    EXPECT_EQ(again.grid.TextMatrix(m, 4), ShiftAbbr(2));
    Cn().execute(QStringLiteral("UPDATE \"T_PrimeData\" SET \"不可予約_曜日固定\" = 0"));
    ReservationEditor normal;
    normal.load();
    saveOk(normal);
    // A normal save reads 日付 as days and drops what lies outside.
    EXPECT_EQ(rowsOf(1001), QStringLiteral("4:2 9:2"));
}

TEST_F(Reservations, AForcedErrorHalfWayLeavesTheTable)
{
    ed.load();
    const QString before = dump(QStringLiteral("T_Work_予約"), QStringLiteral("rowid"));
    ed.grid.setTextMatrix(1, 1, ShiftAbbr(1));
    Cn().execute(QStringLiteral("CREATE TRIGGER fail_yoyaku BEFORE INSERT ON \"T_Work_予約\" WHEN NEW.\"ID\" = 3002 "
                                "BEGIN SELECT RAISE(ABORT, 'forced'); END"));
    ScriptedUi ui;
    ui.answerMsg(answer::Ok, QStringLiteral("forced"));
    EXPECT_FALSE(ed.cmd閉じる_Click(0));
    EXPECT_EQ(dump(QStringLiteral("T_Work_予約"), QStringLiteral("rowid")), before);
}

}  // namespace
}  // namespace ros::test
