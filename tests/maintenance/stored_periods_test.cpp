// Stored periods on a copy of the ward sample: the list (newest first,
// counts, saved conditions, months without rows passed over, the start
// day), "全期間表示", the delete of a period with its snapshot, and the load
// of a period back into the workbook, also without the window at start.
#include "common/backup_settings.h"
#include "maintenance/backup_manager.h"
#include "maintenance/snapshots.h"
#include "maintenance/stored_periods.h"
#include "model/lookups.h"
#include "model/shift_kinds.h"
#include "model/ward_refresh.h"
#include "model/workbook/roster_colouring.h"
#include "store/settings.h"
#include "support/workplace_fixture.h"

using namespace ros;
using namespace ros::test;

namespace {

class StoredPeriodsTest : public WardRefreshFixture {
protected:
    void SetUp() override
    {
        WardRefreshFixture::SetUp();
        // The tests' own months lie after the sample's period.
        sql(QStringLiteral("DELETE FROM \"T_勤務表\" WHERE \"日付\" >= '2027-02-01'"));
    }
    // Rows from..to for the first `members` members of the roster order;
    // shift (member + day) % 5 + 1.
    void storeRows(const QDate& from, const QDate& to, int members)
    {
        ASSERT_FALSE(OpenCn());
        db::Recordset ids;
        ids.open(Cn(), QStringLiteral("SELECT \"ID\" FROM \"T_名簿\" ORDER BY \"並び順\", \"ID\" LIMIT ?1"), {Value(members)});
        db::Transaction tx(Cn());
        for (int m = 0; !ids.eof(); ids.moveNext(), ++m)
            for (QDate d = from; d <= to; d = d.addDays(1))
                Cn().execute(QStringLiteral("INSERT INTO \"T_勤務表\" (\"ID\", \"日付\", \"勤務No\", \"休平日\", \"予約\") "
                                            "VALUES (?1, ?2, ?3, 0, 0)"),
                             {ids.value(0), Value(d), Value((m + d.day()) % 5 + 1)});
        tx.commit();
    }
    void snapshot(int year, int month)
    {
        ASSERT_EQ(CopySnapshotTables(GetSnapshotTables(), QString(), SnapshotPrefix(year, month)), 0);
    }
    void period(int year, int month, int startDay)
    {
        PutDt(QStringLiteral("T_PrimeData"), QStringLiteral("作成年"), Value(year));
        PutDt(QStringLiteral("T_PrimeData"), QStringLiteral("作成月"), Value(month));
        PutDt(QStringLiteral("T_PrimeData"), QStringLiteral("基準開始日"), Value(startDay));
        PutDt(QStringLiteral("T_PrimeData"), QStringLiteral("作成開始日"), Value(startDay));
        ReadPrimeData();
    }
    Value scalar(const QString& text, const db::Params& p = {})
    {
        EXPECT_FALSE(OpenCn());
        return Cn().scalar(text, p);
    }
    bool hasTable(const QString& name)
    {
        EXPECT_FALSE(OpenCn());
        return Cn().hasTable(name);
    }
    // The row of the list that starts on `start`, or -1.
    static int rowOf(const StoredPeriodForm& f, const QDate& start)
    {
        for (size_t i = 0; i < f.rows().size(); ++i)
            if (f.rows()[i].start == start) return static_cast<int>(i);
        return -1;
    }
};

TEST_F(StoredPeriodsTest, ListIsNewestFirstPassesOverEmptyMonthsAndSelectsTheCurrentPeriod)
{
    storeRows(QDate(2027, 3, 1), QDate(2027, 3, 31), 30);
    storeRows(QDate(2027, 5, 1), QDate(2027, 5, 31), 5);
    snapshot(2027, 5);
    period(2027, 3, 1);

    StoredPeriodForm f;
    f.Form_Load();
    ASSERT_GE(f.rows().size(), 2u);
    const StoredPeriodRow& may = f.rows()[0];
    EXPECT_EQ(may.texts[0], QStringLiteral("  1"));
    EXPECT_EQ(may.texts[1], QStringLiteral("2027/05/01"));
    EXPECT_EQ(may.texts[2], QStringLiteral("2027/05/31"));
    EXPECT_EQ(may.texts[3], QStringLiteral("155"));
    EXPECT_EQ(may.texts[4], QStringLiteral("○"));
    // April holds nothing and is passed over; March is still listed.
    const StoredPeriodRow& march = f.rows()[1];
    EXPECT_EQ(march.start, QDate(2027, 3, 1));
    EXPECT_EQ(march.end, QDate(2027, 3, 31));
    EXPECT_EQ(march.count, 930);
    EXPECT_EQ(march.texts[0], QStringLiteral("  2"));
    EXPECT_EQ(march.texts[4], QStringLiteral("-"));
    EXPECT_EQ(f.selected(), 1);
    EXPECT_EQ(f.dispAllCaption(), QStringLiteral("全期間表示"));

    // Start day 16, newest date 15 May: 16 April to 15 May first (May's
    // copy, which would list its period from 16 May, dropped).
    sql(QStringLiteral("DELETE FROM \"T_勤務表\" WHERE \"日付\" > '2027-05-15'"));
    ASSERT_EQ(DropSnapshotTables(GetSnapshotTables(), SnapshotPrefix(2027, 5)), 0);
    period(2027, 4, 16);
    f.Form_Load();
    ASSERT_FALSE(f.rows().empty());
    EXPECT_EQ(f.rows()[0].start, QDate(2027, 4, 16));
    EXPECT_EQ(f.rows()[0].end, QDate(2027, 5, 15));
    EXPECT_EQ(f.rows()[0].count, 75);
    EXPECT_EQ(f.selected(), 0);
}

TEST_F(StoredPeriodsTest, AllPeriodsShowsItsProgressAndReachesOlderMonths)
{
    // One row in each of seven months and one twenty months back.
    for (int k = 0; k < 7; ++k) storeRows(QDate(2028, 12 - k, 1), QDate(2028, 12 - k, 1), 1);
    storeRows(QDate(2027, 4, 10), QDate(2027, 4, 10), 1);
    period(2028, 12, 1);
    StoredPeriodForm f;
    QStringList captions;
    f.changed = [&] { captions << f.dispAllCaption(); };
    f.Form_Load();
    EXPECT_EQ(rowOf(f, QDate(2027, 4, 1)), -1);  // beyond the 12 months
    ASSERT_GE(f.rows().size(), 7u);
    EXPECT_EQ(f.rows()[6].texts[0], QStringLiteral("  7"));
    EXPECT_TRUE(captions.contains(QStringLiteral("3/12")));

    captions.clear();
    f.cmdDispAll_Click();
    EXPECT_TRUE(captions.contains(QStringLiteral("1/240")));
    EXPECT_TRUE(captions.contains(QStringLiteral("240/240")));
    EXPECT_EQ(f.dispAllCaption(), QStringLiteral("全期間表示"));
    EXPECT_TRUE(f.dispAllEnabled());
    EXPECT_GE(rowOf(f, QDate(2027, 4, 1)), 7);
}

TEST_F(StoredPeriodsTest, DeleteRemovesRowsAndSnapshotTogether)
{
    startUp();
    強制情報更新(true);
    storeRows(QDate(2027, 5, 1), QDate(2027, 5, 31), 5);
    snapshot(2027, 5);
    StoredPeriodForm f;
    f.Form_Load();
    f.select(rowOf(f, QDate(2027, 5, 1)));
    ASSERT_GE(f.selected(), 0);

    ui_.allowAnyMsg(false);
    ui_.answerMsg(answer::Cancel, QStringLiteral("削除確認"));
    f.cmd削除_Click();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM \"T_勤務表\" WHERE \"日付\" >= '2027-05-01'")).toInt64(), 155);

    ui_.answerMsg(answer::Ok, QStringLiteral("2027/05/01～2027/05/31の勤務データを削除します。"));
    ui_.answerMsg(answer::Ok, QStringLiteral("削除完了"));
    gFlags.DataChanged = 0;
    f.cmd削除_Click();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM \"T_勤務表\" WHERE \"日付\" >= '2027-05-01'")).toInt64(), 0);
    EXPECT_FALSE(hasTable(QStringLiteral("202705_T_PrimeData")));
    EXPECT_FALSE(hasTable(QStringLiteral("202705_T_名簿")));
    EXPECT_EQ(gFlags.DataChanged, 1);
    EXPECT_EQ(rowOf(f, QDate(2027, 5, 1)), -1);
}

// The sheet's roster as abbreviations, member row by day.
QStringList sheetRoster(int members, int days)
{
    QStringList out;
    const xl::Range t = xlBook->name(QStringLiteral("Time_Table"));
    for (int r = 1; r <= members; ++r) {
        QString line;
        for (int d = 1; d <= days; ++d) line += t.cell(r, d).text() + u',';
        out << line;
    }
    return out;
}

TEST_F(StoredPeriodsTest, LoadBringsBackConditionsAndRosterOfTheSavedMonth)
{
    startUp();
    強制情報更新(true);
    const int members = gModel.Mem_Rows;
    const int days = gModel.Day_Cnt;
    ASSERT_EQ(members, 30);
    {
        const xl::Range table = named("Time_Table");
        for (int r = 1; r <= members; ++r)
            for (int d = 1; d <= days; ++d) table.cell(r, d).setValue(Value(ShiftAbbrOrRest(ShiftNoAt((r * 3 + d) % 6))));
    }
    PutDt(QStringLiteral("T_設定値"), QStringLiteral("最新シフト自動読込"), Value(false));
    ASSERT_EQ(SaveShiftData(true, true), 0);
    const QStringList saved = sheetRoster(members, days);
    const qint32 firstId = MemberIdOf(1);
    const QString firstName = MemberNameOf(1);
    const Value required = scalar(QStringLiteral("SELECT \"平日人数\" FROM \"T_休平日要人数\" WHERE \"勤務種別\" = 1"));

    // The workplace moved on to February since, and changed a member's
    // name, a requirement and the sheet there.
    period(2027, 2, 1);
    sql(QStringLiteral("UPDATE \"T_名簿\" SET \"氏名\" = '改名' WHERE \"ID\" = ?1"), {Value(firstId)});
    sql(QStringLiteral("UPDATE \"T_休平日要人数\" SET \"平日人数\" = 99 WHERE \"勤務種別\" = 1"));
    ReadPrimeData();
    強制情報更新(false);
    named("Time_Table").clearContents();
    gApp.ShiftUnsaved = true;  // as the planner's clear marks it

    StoredPeriodForm f;
    QStringList captions;
    f.changed = [&] { captions << f.caption(); };
    f.Form_Load();
    f.select(rowOf(f, QDate(2027, 1, 1)));
    ASSERT_GE(f.selected(), 0);
    EXPECT_EQ(f.rows()[static_cast<size_t>(f.selected())].texts[4], QStringLiteral("○"));
    // The cleared roster is asked for, every cell empty though it be: いいえ.
    ui_.answerMsg(answer::No, QStringLiteral("保存しますか"));
    ASSERT_TRUE(f.cmd読み込み_Click());
    EXPECT_TRUE(captions.contains(QStringLiteral("2027年1月のシフト表を読み込み中・・")));
    EXPECT_FALSE(ShownInABox(ui_, QStringLiteral("保存データなし")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"氏名\" FROM \"T_名簿\" WHERE \"ID\" = ?1"), {Value(firstId)}).toText(), firstName);
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"平日人数\" FROM \"T_休平日要人数\" WHERE \"勤務種別\" = 1")), required);
    EXPECT_EQ(MemberNameOf(1), firstName);
    EXPECT_EQ(named("List_要員配置表").cell(1, 2).text(), firstName);
    EXPECT_EQ(sheetRoster(members, days), saved);
    // February's conditions were kept as its copy first.
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"氏名\" FROM \"202702_T_名簿\" WHERE \"ID\" = ?1"), {Value(firstId)}).toText(),
              QStringLiteral("改名"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"平日人数\" FROM \"202702_T_休平日要人数\" WHERE \"勤務種別\" = 1")).toInt64(), 99);
    // The roster in memory follows the sheet (reserved cells keep their
    // reservation there).
    for (int r = 1; r <= members; ++r)
        for (int d = 1; d <= days; ++d)
            if (gModel.Reserve_Flag(r, d) == 0) {
                ASSERT_EQ(ShiftAbbrOrRest(gModel.Time_Table(r, d)), named("Time_Table").cell(r, d).text()) << r << "," << d;
            }
    EXPECT_TRUE(xlApp->enableEvents());
    EXPECT_TRUE(f.buttonsEnabled() == false);  // the window is to be unloaded
}

TEST_F(StoredPeriodsTest, AMonthWithoutConditionsKeepsTheCurrentOnesAndSkipsRemovedMembers)
{
    startUp();
    強制情報更新(true);
    storeRows(QDate(2027, 4, 1), QDate(2027, 4, 30), 30);
    // A member removed since the month was stored.
    const qint32 removed = MemberIdOf(2);
    sql(QStringLiteral("DELETE FROM \"T_名簿\" WHERE \"ID\" = ?1"), {Value(removed)});
    StoredPeriodForm f;
    f.Form_Load();
    f.select(rowOf(f, QDate(2027, 4, 1)));
    ASSERT_GE(f.selected(), 0);
    EXPECT_EQ(f.rows()[static_cast<size_t>(f.selected())].texts[4], QStringLiteral("-"));
    ui_.allowAnyMsg(false);
    ui_.answerMsg(answer::Ok, QStringLiteral("2027年04月の条件データは保存されていません。"));
    ui_.allowAnyMsg(true);
    ASSERT_TRUE(f.cmd読み込み_Click());
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"作成年\" FROM \"T_PrimeData\"")).toInt64(), 2027);
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"作成月\" FROM \"T_PrimeData\"")).toInt64(), 4);
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"月日数\" FROM \"T_PrimeData\"")).toInt64(), 30);
    EXPECT_EQ(gModel.Day_Cnt, 30);
    EXPECT_EQ(gModel.Mem_Rows, 29);
    EXPECT_EQ(MemberIndexOfId(removed), -1);
    // Every remaining member's April as stored.
    for (int r = 1; r <= gModel.Mem_Rows; ++r) {
        const qint32 id = MemberIdOf(r);
        for (int d = 1; d <= 30; ++d) {
            const Value no = scalar(QStringLiteral("SELECT \"勤務No\" FROM \"T_勤務表\" WHERE \"ID\" = ?1 AND \"日付\" = ?2"),
                                    {Value(id), Value(QDate(2027, 4, d))});
            ASSERT_EQ(named("Time_Table").cell(r, d).text(), ShiftAbbr(static_cast<qint32>(no.toInt64()))) << r << "," << d;
        }
    }
}

// A stored month without its copy is entered with the live tables as its
// conditions, and only once they are kept as the copy of the month the
// database leaves, with what was committed there (夜 renamed N): with a
// table of that copy missing, nothing is loaded (one box), the database
// stays on January and no copy is kept.
TEST_F(StoredPeriodsTest, AMonthWithoutItsCopyIsEnteredOnlyWithTheCopyOfTheMonthLeft)
{
    startUp();
    強制情報更新(true);
    storeRows(QDate(2027, 4, 1), QDate(2027, 4, 30), 30);
    sql(QStringLiteral("UPDATE \"T_勤務種別表\" SET \"略称\" = 'N' WHERE \"略称\" = '夜'"));
    const QString copy = SnapshotPrefix(2027, 1) + QStringLiteral("T_勤務種別表");
    for (const bool keepable : {false, true}) {
        SCOPED_TRACE(keepable ? "kept" : "not kept");
        sql(QStringLiteral("DROP TABLE IF EXISTS \"%1\"").arg(copy));
        if (!keepable) sql(QStringLiteral("ALTER TABLE \"T_曜日別条件\" RENAME TO \"曜日別条件_away\""));
        else sql(QStringLiteral("ALTER TABLE \"曜日別条件_away\" RENAME TO \"T_曜日別条件\""));
        ScriptedUi ui;
        ui.allowAnyMsg();
        StoredPeriodForm f;
        f.Form_Load();
        f.select(rowOf(f, QDate(2027, 4, 1)));
        ASSERT_GE(f.selected(), 0);
        EXPECT_EQ(f.cmd読み込み_Click(), keepable);
        EXPECT_EQ(scalar(QStringLiteral("SELECT \"作成月\" FROM \"T_PrimeData\"")).toInt64(), keepable ? 4 : 1);
        EXPECT_EQ(gModel.作成月, keepable ? 4 : 1);
        EXPECT_EQ(hasTable(copy), keepable);
        if (keepable) {
            EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE \"略称\" = 'N'").arg(copy)).toInt64(), 1);
            EXPECT_EQ(scalar(QStringLiteral("SELECT \"作成月\" FROM \"202701_T_PrimeData\"")).toInt64(), 1);
        }
        EXPECT_EQ(ShownInABox(ui, QStringLiteral("保存データなし")), keepable);
        EXPECT_EQ(ShownInABox(ui, QStringLiteral("2027年1月の条件データを保存できないため、2027年4月を読み込みませんでした。")), !keepable);
    }
}

TEST_F(StoredPeriodsTest, NoRowsAtAllSaysSoAndChangesNothing)
{
    sql(QStringLiteral("DELETE FROM \"T_勤務表\""));
    ASSERT_FALSE(OpenCn());
    DropTablesLike(QStringLiteral("######_T_*"));  // no month's conditions either
    StoredPeriodForm f;
    ui_.allowAnyMsg(false);
    ui_.answerMsg(answer::Ok, QStringLiteral("データがありません！"));
    f.Form_Load();
    EXPECT_TRUE(f.rows().empty());
    EXPECT_FALSE(f.cmd読み込み_Click());  // an empty list: nothing at all
    EXPECT_TRUE(f.buttonsEnabled());
}

TEST_F(StoredPeriodsTest, StartUpLoadTakesTheNewestMonthAndLeavesTheOptionOn)
{
    startUp();
    強制情報更新(true);
    // The snapshot of May holds the option off.
    PutDt(QStringLiteral("T_設定値"), QStringLiteral("最新シフト自動読込"), Value(false));
    storeRows(QDate(2027, 5, 1), QDate(2027, 5, 31), 30);
    snapshot(2027, 5);
    sql(QStringLiteral("UPDATE \"202705_T_PrimeData\" SET \"作成年\" = 2027, \"作成月\" = 5, \"月日数\" = 31"));
    PutDt(QStringLiteral("T_設定値"), QStringLiteral("最新シフト自動読込"), Value(true));
    ASSERT_TRUE(LoadLatestStoredPeriod());
    EXPECT_EQ(gModel.作成年, 2027);
    EXPECT_EQ(gModel.作成月, 5);
    EXPECT_TRUE(GetDt(QStringLiteral("T_設定値"), QStringLiteral("最新シフト自動読込")).toBool());
    EXPECT_EQ(named("Time_Table").cell(1, 1).text(), ShiftAbbr((0 + 1) % 5 + 1));
}

// The workplace's own conditions are kept as its month's copy before the
// start puts another month over them; where they cannot be (a table of
// the copy missing), the start stays on the workplace's month, with a line
// in the log and no box, and nothing of the stored month is put over them.
TEST_F(StoredPeriodsTest, StartUpLoadKeepsTheWorkplacesConditionsFirstOrLoadsNothing)
{
    startUp();
    強制情報更新(true);
    storeRows(QDate(2027, 5, 1), QDate(2027, 5, 31), 30);
    snapshot(2027, 5);
    sql(QStringLiteral("UPDATE \"202705_T_PrimeData\" SET \"作成年\" = 2027, \"作成月\" = 5, \"月日数\" = 31"));
    sql(QStringLiteral("UPDATE \"202705_T_名簿\" SET \"氏名\" = 'May'"));
    const QString copy = SnapshotPrefix(2027, 1) + QStringLiteral("T_PrimeData");
    sql(QStringLiteral("DROP TABLE IF EXISTS \"%1\"").arg(copy));
    for (const bool keepable : {false, true}) {
        SCOPED_TRACE(keepable ? "kept" : "not kept");
        if (!keepable) sql(QStringLiteral("ALTER TABLE \"T_曜日別条件\" RENAME TO \"曜日別条件_away\""));
        else sql(QStringLiteral("ALTER TABLE \"曜日別条件_away\" RENAME TO \"T_曜日別条件\""));
        EXPECT_EQ(LoadLatestStoredPeriod(), keepable);
        EXPECT_EQ(hasTable(copy), keepable);
        EXPECT_EQ(gModel.作成月, keepable ? 5 : 1);
        EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM \"T_名簿\" WHERE \"氏名\" = 'May'")).toInt64(), keepable ? 30 : 0);
        if (keepable) {
            EXPECT_EQ(scalar(QStringLiteral("SELECT \"作成月\" FROM \"%1\"").arg(copy)).toInt64(), 1);
        } else {
            EXPECT_TRUE(LogText(QStringLiteral("log.txt")).contains(QStringLiteral("2027年1月の条件データを保存できないため、2027年5月を読み込みませんでした")))
                << LogText(QStringLiteral("log.txt")).toStdString();
        }
    }
}

}  // namespace

namespace {

// A restore on the ward sample with its workbook: the base database holds
// the copy again and the roster sheet is cleared and rebuilt from it.
TEST_F(StoredPeriodsTest, RestoreClearsAndRefreshesTheRosterSheet)
{
    gPaths.SharePath = path(QStringLiteral("Shift"));
    gPaths.BaseDbPath = gPaths.DbPath;
    gPaths.DbNameOrg = gPaths.DbName;
    QDir().mkpath(BackupFolder());
    startUp();
    強制情報更新(true);
    const qint32 firstId = MemberIdOf(1);
    const QString firstName = MemberNameOf(1);

    BackupManager m;
    m.LoadBackupSetting();
    ui_.allowAnyMsg(false);
    ui_.answerMsg(answer::Ok, QStringLiteral("手動バックアップ完了！"));
    ASSERT_TRUE(m.cmdSave_Click());
    const QString copy = m.selected();

    sql(QStringLiteral("UPDATE \"T_名簿\" SET \"氏名\" = '改名' WHERE \"ID\" = ?1"), {Value(firstId)});
    ReadPrimeData();
    強制情報更新(false);
    named("Time_Table").cell(1, 1).setValue(Value(ShiftAbbr(1)));
    ASSERT_EQ(named("List_要員配置表").cell(1, 2).text(), QStringLiteral("改名"));

    ASSERT_TRUE(m.Select(copy));
    ui_.allowAnyMsg(true);
    ui_.answerMsg(answer::Ok, QStringLiteral("バックアップファイルの復元"));
    ASSERT_TRUE(m.cmd復元_Click());
    EXPECT_TRUE(ShownInABox(ui_, QStringLiteral("復元完了！")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"氏名\" FROM \"T_名簿\" WHERE \"ID\" = ?1"), {Value(firstId)}).toText(), firstName);
    EXPECT_EQ(named("List_要員配置表").cell(1, 2).text(), firstName);
    EXPECT_TRUE(named("Time_Table").cell(1, 1).text().isEmpty());
    EXPECT_TRUE(m.files().contains(m.newBackupName() + QStringLiteral("_x.mde")));
}

}  // namespace

namespace {

// An error half-way through the load: shown as "number description", the
// workbook's switches and the window's buttons come back, the notice goes,
// and the live conditions are the current month's (May's names, period
// and holiday list never left in them).
TEST_F(StoredPeriodsTest, AnErrorInsideTheLoadIsShownAndEverythingIsPutBack)
{
    startUp();
    強制情報更新(true);
    storeRows(QDate(2027, 5, 1), QDate(2027, 5, 31), 30);
    snapshot(2027, 5);
    sql(QStringLiteral("UPDATE \"202705_T_名簿\" SET \"氏名\" = '五月'"));
    sql(QStringLiteral("UPDATE \"202705_T_PrimeData\" SET \"作成年\" = 2027, \"作成月\" = 5, \"月日数\" = 31"));
    const auto live = [&] {
        return scalar(QStringLiteral("SELECT group_concat(\"氏名\") FROM \"T_名簿\"")).toText() + u' ' +
               scalar(QStringLiteral("SELECT \"作成年\" || '/' || \"作成月\" FROM \"T_PrimeData\"")).toText() + u' ' +
               scalar(QStringLiteral("SELECT group_concat(\"d\") FROM \"T_休日リスト\"")).toText();
    };
    const QString before = live();
    StoredPeriodForm f;
    f.Form_Load();
    f.select(rowOf(f, QDate(2027, 5, 1)));
    xlBook->removeName(QStringLiteral("休日調査"));
    EXPECT_FALSE(f.cmd読み込み_Click());
    bool reported = false;
    for (const MsgBoxRequest& r : ui_.messages()) reported = reported || r.prompt.startsWith(QStringLiteral("1004 "));
    EXPECT_TRUE(reported) << (ui_.messages().empty() ? std::string() : ui_.messages().back().prompt.toStdString());
    EXPECT_TRUE(f.buttonsEnabled());
    EXPECT_EQ(f.caption(), QStringLiteral("既存シフト読込"));
    EXPECT_TRUE(xlApp->enableEvents());
    EXPECT_TRUE(xlApp->screenUpdating());
    EXPECT_EQ(xlApp->calculation(), xl::calc::Automatic);
    EXPECT_TRUE(LogText(QStringLiteral("log.txt")).contains(QStringLiteral("シフト表読込: 1004")));
    EXPECT_EQ(live(), before);
}

}  // namespace

namespace {

// The ward sample as shipped: October to December 2026 stored with their
// conditions, and December shown as January's previous period.
TEST_F(WardRefreshFixture, TheWardSampleShipsThreeStoredMonthsWithTheirConditions)
{
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("初期値使用"), Value(-1));  // the previous period shown
    startUp();
    強制情報更新(true);
    StoredPeriodForm f;
    f.Form_Load();
    ASSERT_EQ(f.rows().size(), 3u);
    const int counts[] = {930, 900, 930};
    for (int k = 0; k < 3; ++k) {
        const StoredPeriodRow& r = f.rows()[static_cast<size_t>(k)];
        EXPECT_EQ(r.start, QDate(2026, 12 - k, 1));
        EXPECT_EQ(r.count, counts[k]);
        EXPECT_EQ(r.texts[4], QStringLiteral("○"));
    }
    // No row selected matches January: the newest is taken.
    EXPECT_EQ(f.selected(), 0);
    ASSERT_FALSE(OpenCn());
    // Each stored month's copy is of its own month; the sample's own month,
    // which the generator left to store the others and no planner held,
    // has none.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(Cn().scalar(QStringLiteral("SELECT \"作成月\" FROM \"%1T_PrimeData\"").arg(SnapshotPrefix(2026, 12 - k))).toInt64(),
                  12 - k);
    EXPECT_FALSE(Cn().hasTable(SnapshotPrefix(2027, 1) + QStringLiteral("T_PrimeData")));
    // The previous-period block of January holds December as stored.
    const xl::Range prev = named("先月_結果");
    ASSERT_FALSE(OpenCn());
    const qint32 id = MemberIdOf(1);
    for (int day = 1; day <= 31; ++day) {
        const Value no = Cn().scalar(QStringLiteral("SELECT \"勤務No\" FROM \"T_勤務表\" WHERE \"ID\" = ?1 AND \"日付\" = ?2"),
                                     {Value(id), Value(QDate(2026, 12, day))});
        EXPECT_EQ(prev.cell(1, day).text(), ShiftAbbrOrRest(static_cast<qint32>(no.toInt64()))) << day;
    }
}

}  // namespace

namespace {

// A delete that cannot be written (another reader holds the file) leaves
// the rows and the snapshot both in place.
TEST_F(StoredPeriodsTest, ADeleteThatCannotBeWrittenKeepsRowsAndSnapshot)
{
    storeRows(QDate(2027, 5, 1), QDate(2027, 5, 31), 5);
    snapshot(2027, 5);
    StoredPeriodForm f;
    f.Form_Load();
    f.select(rowOf(f, QDate(2027, 5, 1)));
    ASSERT_GE(f.selected(), 0);
    db::Connection reader;
    ASSERT_TRUE(reader.open(CurrentDbFile(), gPaths.Db_Password).ok());
    reader.begin();
    reader.scalar(QStringLiteral("SELECT COUNT(*) FROM \"T_勤務表\""));
    ui_.allowAnyMsg(false);
    ui_.answerMsg(answer::Ok, QStringLiteral("削除確認"));
    EXPECT_THROW(f.cmd削除_Click(), RosError);
    reader.rollback();
    reader.close();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM \"T_勤務表\" WHERE \"日付\" >= '2027-05-01'")).toInt64(), 155);
    EXPECT_TRUE(hasTable(QStringLiteral("202705_T_PrimeData")));
    EXPECT_TRUE(hasTable(QStringLiteral("202705_T_名簿")));
    EXPECT_EQ(gFlags.DataChanged, 0);
}

}  // namespace

namespace {

// A snapshot table damaged by hand (a member table with its ID alone): the
// load goes on or reports, and the stored rows stay whole.
// A stored month whose copy lacks a table is loaded with the current
// conditions, and the box says which table and that they are used: never
// that nothing is stored. The copy is put whole again from them only when
// the month is left, after that box.
TEST_F(StoredPeriodsTest, ACopyThatLacksATableIsToldByTheLoadsBoxAndKeptOverOnlyAfterIt)
{
    startUp();
    強制情報更新(true);
    storeRows(QDate(2027, 5, 1), QDate(2027, 5, 31), 30);
    snapshot(2027, 5);
    sql(QStringLiteral("UPDATE \"202705_T_勤務種別表\" SET \"略称\" = 'M' WHERE \"略称\" = '夜'"));
    sql(QStringLiteral("DROP TABLE \"202705_T_グループ\""));
    sql(QStringLiteral("UPDATE \"T_勤務種別表\" SET \"略称\" = 'N' WHERE \"略称\" = '夜'"));
    ScriptedUi ui;
    ui.allowAnyMsg();
    StoredPeriodForm f;
    f.Form_Load();
    f.select(rowOf(f, QDate(2027, 5, 1)));
    ASSERT_TRUE(f.cmd読み込み_Click());
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"作成月\" FROM \"T_PrimeData\"")).toInt64(), 5);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM \"T_勤務種別表\" WHERE \"略称\" = 'N'")).toInt64(), 1) << "the current conditions";
    bool told = false;
    for (const MsgBoxRequest& m : ui.messages()) {
        EXPECT_FALSE(m.prompt.contains(QStringLiteral("保存されていません"))) << m.prompt.toStdString();
        told = told || (m.title == DamagedCopyTitle() && m.prompt.contains(QStringLiteral("2027年5月")) &&
                        m.prompt.contains(QStringLiteral("T_グループ")) && m.prompt.contains(QStringLiteral("現在の条件データを使います")));
    }
    EXPECT_TRUE(told);
    EXPECT_FALSE(hasTable(QStringLiteral("202705_T_グループ"))) << "nothing of the copy replaced on the way in";
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM \"202705_T_勤務種別表\" WHERE \"略称\" = 'M'")).toInt64(), 1);
    // Left for January: May's copy is the conditions the box said it would keep.
    StoredPeriodForm back;
    back.Form_Load();
    back.select(rowOf(back, QDate(2027, 1, 1)));
    ASSERT_TRUE(back.cmd読み込み_Click());
    EXPECT_TRUE(hasTable(QStringLiteral("202705_T_グループ")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM \"202705_T_勤務種別表\" WHERE \"略称\" = 'N'")).toInt64(), 1);
}

TEST_F(StoredPeriodsTest, ADamagedSnapshotTableNeverCostsTheStoredRows)
{
    startUp();
    強制情報更新(true);
    storeRows(QDate(2027, 5, 1), QDate(2027, 5, 31), 30);
    snapshot(2027, 5);
    sql(QStringLiteral("DROP TABLE \"202705_T_名簿\""));
    sql(QStringLiteral("CREATE TABLE \"202705_T_名簿\" (\"ID\" INTEGER)"));
    sql(QStringLiteral("INSERT INTO \"202705_T_名簿\" VALUES (1001), (NULL)"));
    StoredPeriodForm f;
    f.Form_Load();
    f.select(rowOf(f, QDate(2027, 5, 1)));
    f.cmd読み込み_Click();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM \"T_勤務表\" WHERE \"日付\" >= '2027-05-01'")).toInt64(), 930);
    EXPECT_TRUE(xlApp->enableEvents());
    EXPECT_TRUE(xlApp->screenUpdating());
}

}  // namespace
