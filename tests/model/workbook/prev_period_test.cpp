// Edge cases of the colouring and previous-period routines on the ward
// sample after a full refresh.
#include "model/workbook/workbook_display.h"
#include "common/colour_codes.h"
#include "model/workbook/prev_period.h"
#include "model/workbook/roster_colouring.h"
#include "model/shift_kinds.h"
#include "model/problem.h"
#include "model/workbook/roster_transfer.h"
#include "model/count_limits.h"
#include "model/day_counting.h"
#include "model/workbook/sheet_appearance.h"
#include "model/workbook/speed_mode.h"
#include "model/ward_refresh.h"
#include "model/workbook/workbook_refresh.h"
#include "platform/os/error.h"

#include <functional>

using namespace ros;
using namespace ros::test;

namespace {

class PrevPeriodTest : public WardRefreshFixture {
protected:
    void refreshLeapMarch()
    {
        leapMarch();
        storeFebruary();
        startUp();
        強制情報更新(true);
    }
};

TEST_F(PrevPeriodTest, AbbreviationsRestAndErrAndTheShorterPreviousPeriod)
{
    refreshLeapMarch();
    Array2<qint32> src(1, 3);
    src(1, 1) = 1;
    src(1, 2) = 0;
    src(1, 3) = -1;
    const xl::Range t = named("Time_Table").resize(1, 3);
    WriteAbbrArray(src, t);
    EXPECT_EQ(t.cell(1, 1).text(), ShiftAbbr(1));
    EXPECT_EQ(t.cell(1, 2).text(), gSettings.休み記号);
    EXPECT_EQ(t.cell(1, 3).text(), QStringLiteral("Err"));
    // A period starting on 1 March 2027: 28 days of February, right-aligned.
    gModel.作成年 = 2027;
    EXPECT_EQ(PrevPeriodDays(), 28);
    gModel.Time_Table_Prev(1, 1) = 5;   // the day before the period
    gModel.Time_Table_Prev(1, 28) = 3;  // the first day of February
    const Array2<qint32> b = PrevPeriodBlock(1, 28);
    EXPECT_EQ(b(1, 31), 5);
    EXPECT_EQ(b(1, 4), 3);
    EXPECT_EQ(b(1, 1) + b(1, 2) + b(1, 3), 0);
}

TEST_F(PrevPeriodTest, ReservationFramesFollowTheColourSettingAndClearingFromAColumn)
{
    refreshLeapMarch();
    const xl::Range t = named("Time_Table");
    auto thickCells = [&] {
        int n = 0;
        for (int r = 1; r <= gModel.Mem_Rows; ++r)
            for (int d = 1; d <= gModel.Day_Cnt; ++d) n += t.cell(r, d).format().edges[xl::Top].weight == xl::weight::Thick;
        return n;
    };
    EXPECT_GT(thickCells(), 0);
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("予約罫線色"), Value(0));
    予約勤務強調表示();
    EXPECT_EQ(thickCells(), 0);
    EXPECT_EQ(t.cell(1, 1).format().edges[xl::Left].color, kRosterGridColour);
    // From the last column only.
    const xl::Range block = t.resize(2, 3);
    block.setFill(xl::rgb(9, 9, 9));
    EXPECT_EQ(ClearRangeFromColumn(block, 3), 0);
    EXPECT_EQ(block.cell(1, 2).format().fill, xl::rgb(9, 9, 9));
    EXPECT_EQ(block.cell(1, 3).format().fill, xl::kNone);
    EXPECT_EQ(block.cell(2, 3).format().fontColor, xl::kAutomatic);
}

TEST_F(PrevPeriodTest, EditedPreviousPeriodCellIsReportedMembersWhoLeftAreNot)
{
    refreshLeapMarch();
    EXPECT_EQ(CheckLastMonthResult(), QString());
    const xl::Range prev = named("先月_結果");
    // Member row 1, 29 February (column 31) was stored as 29 % 7 = 1.
    prev.cell(1, 31).setValue(Value(ShiftAbbr(4)));
    const QString id = QString::number(cellInt(gModel.Member_Table(1, mcol::ID)));
    EXPECT_EQ(CheckLastMonthResult(),
              id + QStringLiteral("：2028/02/29 ") + ShiftAbbr(1) + QStringLiteral(" > ") + ShiftAbbr(4) + QStringLiteral("\r\n"));
    // The member leaves the member table: no line.
    gModel.Member_Table(1, mcol::ID) = Value(-5);
    EXPECT_EQ(CheckLastMonthResult(), QString());
}

TEST_F(PrevPeriodTest, JanuaryShowsDecemberAndAMissingMarkIsReported)
{
    PutDt(QStringLiteral("T_PrimeData"), QStringLiteral("作成年"), Value(2027));
    PutDt(QStringLiteral("T_PrimeData"), QStringLiteral("作成月"), Value(1));
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("初期値使用"), Value(-1));
    startUp();
    強制情報更新(true);
    EXPECT_EQ(named("先月_月").value().toInt64(), 12);
    EXPECT_TRUE(sheet().shapeRequired(QStringLiteral("rec更新")).fillVisible);
    SetRecUpdateMark(false);
    EXPECT_FALSE(sheet().shapeRequired(QStringLiteral("rec更新")).fillVisible);
    // A workbook without the mark: the box, and the protection as before.
    auto& shapes = sheet().shapes();
    shapes.erase(std::remove_if(shapes.begin(), shapes.end(),
                                [](const xl::Shape& s) { return s.name == QStringLiteral("rec更新"); }),
                 shapes.end());
    sheet().protect();
    ScriptedUi ui;
    ui.answerMsg(answer::Ok, QStringLiteral("前期更新無効"));
    SetRecUpdateMark(true);
    EXPECT_TRUE(sheet().protectContents());
    EXPECT_EQ(ui.pending(), 0u);
}

// The ward as shipped uses the stored months: December stands beside
// January with its dates and month, the past totals are filled, and the
// headings say so; with both switches off the headings name them instead
// of a bare "月".
TEST_F(PrevPeriodTest, TheShippedWardShowsDecemberAndSwitchedOffBlocksSaySo)
{
    using namespace book;
    startUp();
    ASSERT_TRUE(gFlags.Sw_初期値使用);
    ASSERT_TRUE(gSettings.Sw_過去累計使用);
    強制情報更新(true);
    EXPECT_EQ(named("先月_月").value().toInt64(), 12);
    EXPECT_EQ(sheet().cells(rHoliday, cFirstPrev).text(), QStringLiteral("前期勤務"));
    EXPECT_EQ(sheet().cells(rDate, cFirstPrev + 1).text(), QStringLiteral("月"));
    EXPECT_EQ(sheet().cells(rDate, cFirstPast).text(), QStringLiteral("過去計"));
    EXPECT_EQ(named("先月_日").cell(1, 31).value().toDateTime().date(), QDate(2026, 12, 31));
    EXPECT_EQ(named("先月_日").cell(1, 1).value().toDateTime().date(), QDate(2026, 12, 1));
    const xl::Range prev = named("先月_結果");
    const xl::Range past = named("過去計");
    int shown = 0, work = 0;
    for (int m = 1; m <= gModel.Mem_Rows; ++m) {
        for (int c = 1; c <= 31; ++c) shown += !prev.cell(m, c).text().isEmpty();
        work += past.cell(m, 32).value().toReal() > 0;
    }
    // every stored December work day of the members, rest days left empty
    ASSERT_FALSE(OpenCn());
    const qint64 stored = Cn().scalar(QStringLiteral("SELECT count(*) FROM \"T_勤務表\" WHERE \"日付\" >= '2026-12-01'"
                                                     " AND \"日付\" <= '2026-12-31' AND \"勤務No\" > 0"))
                              .toInt64();
    EXPECT_GT(stored, 30 * 15);
    EXPECT_EQ(shown, stored);
    EXPECT_EQ(work, 30);  // everyone has past work days
    EXPECT_EQ(CheckLastMonthResult(), QString());
}

TEST_F(PrevPeriodTest, BlocksSwitchedOffSaySoWithoutABareMonthLabel)
{
    using namespace book;
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("初期値使用"), Value(0));
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("過去累計使用"), Value(0));
    startUp();
    強制情報更新(true);
    EXPECT_EQ(sheet().cells(rHoliday, cFirstPrev).text(), QStringLiteral("前期勤務 (初期値使用 オフ)"));
    EXPECT_EQ(named("先月_月").text(), QString());
    EXPECT_EQ(sheet().cells(rDate, cFirstPrev + 1).text(), QString());
    EXPECT_EQ(sheet().cells(rDate, cFirstPast).text(), QStringLiteral("過去計 (過去累計使用 オフ)"));
    EXPECT_TRUE(named("先月_結果").cell(1, 31).text().isEmpty());
}

// December holds rows of a member who has since left the roster: they are
// neither shown, counted nor reported, and the members' rows are as before.
TEST_F(PrevPeriodTest, AStoredMemberWhoLeftTheRosterIsLeftOut)
{
    for (int d = 1; d <= 31; ++d)
        sql(QStringLiteral("INSERT INTO \"T_勤務表\" (\"ID\", \"日付\", \"勤務No\", \"休平日\", \"予約\") VALUES (?1, ?2, 4, 0, 0)"),
            {Value(987654), Value(QStringLiteral("2026-12-%1").arg(d, 2, 10, QLatin1Char('0')))});
    startUp();
    ASSERT_NO_THROW(強制情報更新(true));
    ASSERT_EQ(gModel.Mem_Rows, 30);
    EXPECT_EQ(CheckLastMonthResult(), QString());
    const xl::Range prev = named("先月_結果");
    const xl::Range past = named("過去計");
    for (int c = 1; c <= 31; ++c) EXPECT_TRUE(prev.cell(31, c).text().isEmpty()) << c;
    for (int c = 1; c <= 34; ++c) EXPECT_TRUE(past.cell(31, c).text().isEmpty()) << c;
    for (int m = 1; m <= 30; ++m) {
        int shown = 0;
        for (int c = 1; c <= 31; ++c) shown += !prev.cell(m, c).text().isEmpty();
        EXPECT_GT(shown, 10) << m;
    }
}

// A block the workbook lacks raises half-way through each routine; the
// speed mode, the display and the protection the routine switched are put
// back all the same (a leftover speed mode freezes the sheet's window).
// With the past counts in use, every read of the roster adds the period's
// holiday work to the past months' and leaves the past holiday work by kind
// (the objective's holiday term) alone.
TEST_F(PrevPeriodTest, PastHolidayWorkSurvivesEveryReadOfTheRoster)
{
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("過去累計使用"), Value(-1));
    PutDt(QStringLiteral("T_設定値"), QStringLiteral("過去参照スパン"), Value(3));
    startUp();
    強制情報更新(false);
    ASSERT_TRUE(gSettings.Sw_過去累計使用);
    const std::vector<float> past = gModel.Member_HolPastDays;
    const Array2<float> pastKinds = gModel.Member_HolPast;
    float pastTotal = 0, kindTotal = 0;
    for (int m = 1; m <= gModel.Mem_Rows; ++m) {
        pastTotal += PastHolidayWork(gModel, m);
        for (int k = 0; k <= 31; ++k) kindTotal += pastKinds.get(m, k, 0.0f);
    }
    ASSERT_GT(pastTotal, 0.0f) << "the ward's stored months hold holiday work";
    ASSERT_GT(kindTotal, 0.0f);

    // Work on every holiday of the period for the first two members.
    const qint32 work = ShiftNoAt(1);
    const xl::Range t = named("Time_Table");
    int holidays = 0;
    for (int d = 1; d <= gModel.Day_Cnt; ++d)
        if (gModel.Holiday_Flag[static_cast<size_t>(d)] > 0) {
            ++holidays;
            for (int r = 1; r <= 2; ++r) t.cell(r, d).setValue(Value(ShiftAbbr(work)));
        }
    ASSERT_GT(holidays, 0);
    // The period's own holiday work, counted without the past.
    auto periodOnly = [] {
        Problem p = LoadedProblem();
        p.Member_HolPastDays.clear();
        Roster r = CurrentRoster();
        RecountStatistics(p, r);
        return r.Member_Sum_K;
    };
    const struct {
        const char* name;
        std::function<void()> read;
    } reads[] = {
        {"read", [] { int f = 1, l = gModel.Day_Cnt; ReadTimeTable(f, l); }},
        {"read resetting the tallies", [] { int f = 1, l = gModel.Day_Cnt; ReadTimeTable(f, l, false, true); }},
        {"recount", [] { RecountStatistics(); }},
        {"previous period, then read", [] {
             過去結果読込(true);
             int f = 1, l = gModel.Day_Cnt;
             ReadTimeTable(f, l);
         }},
        {"refresh, then read", [] {
             強制情報更新(false);
             int f = 1, l = gModel.Day_Cnt;
             ReadTimeTable(f, l);
         }},
    };
    int recounts = 0;
    for (const auto& c : reads) {
        SCOPED_TRACE(c.name);
        c.read();
        const std::vector<float> own = periodOnly();
        for (int m = 1; m <= gModel.Mem_Rows; ++m) {
            const size_t i = static_cast<size_t>(m);
            EXPECT_EQ(gModel.Member_Sum_K[i], past[i] + own[i]) << m;
            for (int k = 0; k <= 31; ++k) ASSERT_EQ(gModel.Member_HolPast.get(m, k), pastKinds.get(m, k)) << m << " " << k;
        }
        // One member's exchange recount (on tallies of the re-defined
        // shape) starts from the past too.
        const float before = gModel.Member_Sum_K[1];
        if (RecountMemberTallies(CurrentProblem(), CurrentRoster(), 1)) {
            ++recounts;
            EXPECT_EQ(gModel.Member_Sum_K[1], before);
        }
    }

    EXPECT_GE(recounts, 1);

    // Without the past counts the tallies hold the period alone.
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("過去累計使用"), Value(0));
    強制情報更新(false);
    int f = 1, l = gModel.Day_Cnt;
    ReadTimeTable(f, l);
    EXPECT_FALSE(gSettings.Sw_過去累計使用);
    EXPECT_EQ(gModel.Member_Sum_K, periodOnly());
    for (int m = 1; m <= gModel.Mem_Rows; ++m) EXPECT_EQ(PastHolidayWork(gModel, m), 0.0f);
}

TEST_F(PrevPeriodTest, ARoutineStoppedByAMissingBlockLeavesTheSheetIdle)
{
    refreshLeapMarch();
    gFlags.Sw_初期値使用 = true;
    struct Case {
        const char* routine;
        const char* missing;
        std::function<void()> run;
        bool protects;  // the routine unprotects the sheet and protects it again
    };
    const Case cases[] = {
        {"勤務色設定", "先月_末日", [] { 勤務色設定(); }, true},
        {"名簿更新", "List_要員配置表", [] { 名簿更新(); }, true},
        {"過去結果読込", "先月_日", [] { 過去結果読込(false); }, true},
        {"強制情報更新_後処理", "Member_Cnt", [] { 強制情報更新_後処理(); }, false},
        {"WriteTimeTableCells", "Time_Table", [] { WriteTimeTableCells(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.routine);
        const QString name = QString::fromUtf8(c.missing);
        const xl::Range kept = xlBook->name(name);
        Cal(true, true, true);
        SheetProtect(xlSheet, true);
        xlBook->removeName(name);
        try {
            c.run();
            ADD_FAILURE() << "no error";
        } catch (const RosError& e) {
            EXPECT_EQ(e.number(), 1004);
        }
        xlBook->addName(name, kept);
        EXPECT_FALSE(ExcelSpeedActive());
        EXPECT_TRUE(xlApp->screenUpdating());
        EXPECT_EQ(xlApp->calculation(), xl::calc::Automatic);
        if (c.protects) {
            EXPECT_TRUE(sheet().protectContents());
        }
    }
}

}  // namespace
