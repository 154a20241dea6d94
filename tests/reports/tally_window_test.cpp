// The tally window on the ward sample's stored months: the tabs with the
// figures of two members counted by hand (佐藤 美和 1001, 小林 さくら 2005),
// sorting, copying, the column widths and the settings it keeps, the
// all-shift-data grid's edits and the ways it ends cleanly.
#include "reports/tally_window_ui.h"

#include "model/prime_loader.h"
#include "model/ward_refresh.h"
#include "reports/tally_lists.h"
#include "store/recordset_model.h"
#include "store/settings.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTimer>
#include <QTableView>
#include <QTreeWidget>

#include <algorithm>

using namespace ros;
using namespace ros::test;

namespace {

class TallyWindowTest : public WardRefreshFixture {
protected:
    void SetUp() override
    {
        WardRefreshFixture::SetUp();
        period(2026, 10, 1);
        勤務種別読込();
    }
    static void period(int y, int m, int d)
    {
        gModel.作成年 = y;
        gModel.作成月 = m;
        gModel.基準開始日 = d;
    }
    static void storeTab(int tab) { PutDt(QStringLiteral("T_設定値"), QStringLiteral("集計表Tab"), Value(tab)); }
    // Open the window as the command does, up to its first load.
    static void open(frm集計& w)
    {
        w.Form_Load();
        w.Timer_Bigin_Timer();
    }
    static void select(frm集計& w, int index) { w.TabStrip1->setCurrentIndex(index); }
    // The list's item of a member, its texts by heading.
    static QString listCell(QTreeWidget* l, const QString& id, const QString& heading)
    {
        int col = -1;
        for (int c = 0; c < l->columnCount(); ++c)
            if (l->headerItem()->text(c) == heading) col = c;
        for (int i = 0; i < l->topLevelItemCount(); ++i)
            if (l->topLevelItem(i)->text(1).trimmed() == id) return col < 0 ? QStringLiteral("<none>") : l->topLevelItem(i)->text(col).trimmed();
        return QStringLiteral("<no row>");
    }
    static void setQuarter(frm集計& w, int tab)
    {
        w.DTP[tab][1]->setDate(QDate(2026, 12, 31));  // runs the tab's refresh
    }
    static QString storedWidths() { return NullToSpc(GetDt(QStringLiteral("T_設定値"), QStringLiteral("集計表列幅"))); }
};

TEST_F(TallyWindowTest, EveryTabShowsTheHandCountedFigures)
{
    frm集計 w;
    open(w);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("集計表"));
    EXPECT_EQ(w.tabNo(), 1);  // first opening: 日別要員 at 11500 x 10000 twips
    EXPECT_EQ(w.width(), 11500 / gApp.TwipsPerPixelX);
    EXPECT_EQ(w.height(), 10000 / gApp.TwipsPerPixelY);
    ASSERT_NE(w.grid(0)->model(), nullptr);
    EXPECT_EQ(w.DTP[0][0]->date(), QDate(2026, 10, 1));
    const qint64 workingOct1 = Cn().scalar(QStringLiteral("SELECT COUNT(*) FROM \"T_勤務表\" WHERE \"勤務No\" > 0 AND date(\"日付\") = '2026-10-01'")).toInt64();
    EXPECT_EQ(w.grid(0)->model()->rowCount(), workingOct1);

    // per member: 1001 in October, 31 rows
    select(w, 1);
    EXPECT_EQ(w.cmb個人別->currentText().section(QLatin1Char(' '), 0, 0), QStringLiteral("1001"));
    ASSERT_NE(w.grid(1)->model(), nullptr);
    EXPECT_EQ(w.grid(1)->model()->rowCount(), 31);
    EXPECT_EQ(w.grid(1)->model()->columnCount(), 7);

    struct Case {
        int tab;
        bool quarter;
        const char* id;
        const char* heading;
        const char* expected;
    } cases[] = {
        {2, false, "1001", "合計", "18"},   {2, false, "2005", " 2:日", "4"},  {2, true, "1001", "合計", "57"},
        {3, false, "1001", "合計", "139.5"}, {3, true, "2005", "合計", "403"},  {4, false, "1001", " 0 : 休み", "9"},
        {4, true, "2005", "合計", "92"},    {7, false, "1001", "7:土", "3"},   {7, false, "1001", "3:火", ""},
        {5, false, "1001", "3:火", "4"},    {5, true, "2005", "5:木", "13"},
    };
    for (const Case& c : cases) {
        select(w, c.tab);
        if (c.quarter) setQuarter(w, c.tab);
        else w.DTP[c.tab][1]->setDate(QDate(2026, 10, 31));
        EXPECT_EQ(listCell(w.list(c.tab), QString::fromUtf8(c.id), QString::fromUtf8(c.heading)), QString::fromUtf8(c.expected))
            << c.tab << " " << c.id << " " << c.heading;
    }
    // 勤務日数 lists the members by descending ID; 30 stored members
    select(w, 2);
    EXPECT_EQ(w.list(2)->topLevelItemCount(), 30);
    EXPECT_EQ(w.list(2)->topLevelItem(0)->text(1), QStringLiteral("3006"));
    EXPECT_EQ(w.list(2)->headerItem()->text(0), QStringLiteral("No"));

    // 種別曜日: "*", "-" and a kind over the quarter
    select(w, 5);
    ASSERT_EQ(w.cmb勤務->itemText(0), QStringLiteral("*"));
    ASSERT_EQ(w.cmb勤務->itemText(1), QStringLiteral("-"));
    EXPECT_EQ(w.cmb勤務->count(), 2 + 8);
    setQuarter(w, 5);
    EXPECT_EQ(listCell(w.list(5), "1001", "4:水"), "12");
    w.cmb勤務->setCurrentIndex(1);
    w.cmb勤務_Click();
    EXPECT_EQ(listCell(w.list(5), "2005", "1:日"), "5");
    w.cmb勤務->setCurrentIndex(w.cmb勤務->findText(QStringLiteral("夜")));
    w.cmb勤務_Click();
    EXPECT_EQ(listCell(w.list(5), "2005", "1:日"), "3");
    EXPECT_EQ(listCell(w.list(5), "1001", "1:日"), "");  // no night on a Sunday: empty

    // all shift rows of one member over the quarter
    select(w, 8);
    EXPECT_EQ(w.cmb氏名->itemText(0), QStringLiteral("*"));
    setQuarter(w, 8);
    w.cmb氏名->setCurrentIndex(w.cmb氏名->findText(QStringLiteral("2005"), Qt::MatchStartsWith));
    w.cmb氏名_Click();
    ASSERT_NE(w.grid(8)->model(), nullptr);
    const qint64 rest = Cn().scalar(QStringLiteral("SELECT COUNT(*) FROM \"T_勤務種別表\" WHERE \"No\" = 0")).toInt64();
    EXPECT_EQ(w.grid(8)->model()->columnCount(), 25);
    EXPECT_EQ(w.grid(8)->model()->rowCount() - 1, rest > 0 ? 92 : 92 - 24);  // and the new-row line
    EXPECT_EQ(w.grid(8)->columnWidth(0), 1200 / gApp.TwipsPerPixelX);
    EXPECT_EQ(w.grid(8)->columnWidth(3), 800 / gApp.TwipsPerPixelX);
    // another member: the widths the columns have now are kept
    w.grid(8)->setColumnWidth(3, 33);
    w.cmb氏名->setCurrentIndex(0);
    w.cmb氏名_Click();
    EXPECT_EQ(w.grid(8)->columnWidth(3), 33);
    EXPECT_GT(w.grid(8)->model()->rowCount(), 92);
    w.close();
}

TEST_F(TallyWindowTest, ListsSortByValueAndEverySecondClickDescends)
{
    storeTab(4);  // 勤務時間クロス集計
    frm集計 w;
    open(w);
    QTreeWidget* l = w.list(3);
    ASSERT_EQ(l->topLevelItemCount(), 30);
    auto column = [&](int c) {
        QList<double> v;
        for (int i = 0; i < l->topLevelItemCount(); ++i) v << l->topLevelItem(i)->text(c).trimmed().toDouble();
        return v;
    };
    const int total = 3;  // No, ID, 氏名, 合計
    w.LstV_ColumnClick(3, total);
    QList<double> up = column(total);
    EXPECT_TRUE(std::is_sorted(up.begin(), up.end()));
    w.LstV_ColumnClick(3, 1);  // another column: the order flips all the same
    QList<double> ids = column(1);
    EXPECT_TRUE(std::is_sorted(ids.rbegin(), ids.rend()));

    // the copy holds the present order, "No" with its blanks, tabs and CR LF
    ui_.allowAnyMsg(false);
    ui_.answerMsg(answer::Ok, QStringLiteral("コピー完了"));
    w.cmdCopy_Click(3);
    const QString text = QGuiApplication::clipboard()->text();
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 31);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("No\tID\t氏名\t合計\t")));
    EXPECT_TRUE(lines[1].startsWith(l->topLevelItem(0)->text(0) + QLatin1Char('\t') + QStringLiteral("3006\t")));
    EXPECT_TRUE(lines[1].endsWith(QLatin1Char('\t')));
    EXPECT_EQ(ui_.pending(), 0u);

    // a grid tab copies its rows under the field names
    select(w, 0);
    ui_.answerMsg(answer::Ok, QStringLiteral("クリップボードにコピーしました"));
    w.cmdCopy_Click(0);
    const QStringList grid = QGuiApplication::clipboard()->text().split(QStringLiteral("\r\n"));
    EXPECT_TRUE(grid[0].startsWith(QStringLiteral("日付\t")));
    EXPECT_EQ(grid.size() - 2, w.grid(0)->model()->rowCount());
}

TEST_F(TallyWindowTest, GridHeadingsSortAscendingThenDescending)
{
    frm集計 w;
    open(w);  // 日別要員 of 1 October
    auto* m = w.grid(0)->model();
    ASSERT_NE(m, nullptr);
    int idCol = -1;
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == QStringLiteral("ID")) idCol = c;
    ASSERT_GE(idCol, 0);
    auto ids = [&] {
        QList<qint64> v;
        auto* g = w.grid(0)->model();
        for (int r = 0; r < g->rowCount(); ++r) v << g->data(g->index(r, idCol)).toLongLong();
        return v;
    };
    const qsizetype rows = ids().size();
    w.DataGrid_HeadClick(0, idCol);
    QList<qint64> up = ids();
    EXPECT_EQ(up.size(), rows);
    EXPECT_TRUE(std::is_sorted(up.begin(), up.end()));
    w.DataGrid_HeadClick(0, idCol);
    QList<qint64> down = ids();
    EXPECT_TRUE(std::is_sorted(down.rbegin(), down.rend()));
    EXPECT_NE(up, down);
    // the copy still holds the rows of the last date change, in the view's order
    ui_.answerMsg(answer::Ok);
    w.cmdCopy_Click(0);
    EXPECT_EQ(QGuiApplication::clipboard()->text().count(QStringLiteral("\r\n")), rows + 1);
}

TEST_F(TallyWindowTest, StoredTabIsKeptWithinTheNineTabs)
{
    for (auto [stored, expected] : {std::pair{0, 1}, std::pair{12, 9}, std::pair{6, 6}}) {
        storeTab(stored);
        frm集計 w;
        w.Form_Load();
        EXPECT_EQ(w.tabNo(), expected) << stored;
        EXPECT_EQ(w.TabStrip1->currentIndex(), expected - 1);
        w.close();
        EXPECT_EQ(GetDt(QStringLiteral("T_設定値"), QStringLiteral("集計表Tab")).toInt64(), expected);
    }
}

TEST_F(TallyWindowTest, PeriodPickersCarryTheDateArithmetic)
{
    storeTab(3);
    for (auto [year, last] : {std::pair{2027, QDate(2027, 3, 2)}, std::pair{2028, QDate(2028, 3, 1)}}) {
        period(year, 1, 31);
        frm集計 w;
        open(w);
        EXPECT_EQ(w.DTP[2][0]->date(), QDate(year, 1, 31));
        EXPECT_EQ(w.DTP[2][1]->date(), last);
        // no stored rows there: no columns, no items
        EXPECT_EQ(w.list(2)->topLevelItemCount(), 0);
        EXPECT_EQ(w.list(2)->columnCount(), 0);
        w.close();
    }
}

TEST_F(TallyWindowTest, SizeAndWidthsAreSavedAndApplied)
{
    frm集計 w;
    open(w);
    const QSize screen = w.screen()->geometry().size();
    w.resize(screen.width() + 300, 500);
    w.grid(0)->setColumnWidth(0, 70);
    w.close();
    const int tpp = gApp.TwipsPerPixelX;
    EXPECT_EQ(NullToSpc(GetDt(QStringLiteral("T_設定値"), QStringLiteral("集計表幅高"))),
              QStringLiteral("%1,%2").arg(screen.width() * tpp).arg(500 * gApp.TwipsPerPixelY));
    const QStringList lines = storedWidths().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 10);
    EXPECT_TRUE(lines[0].startsWith(QString::number(70 * tpp) + QLatin1Char(',')));
    EXPECT_EQ(lines[0].count(QLatin1Char(',')), w.grid(0)->model() ? w.grid(0)->model()->columnCount() : 9);
    EXPECT_TRUE(lines[2].isEmpty());  // never shown: nothing stored

    // a stored first entry, the rest fitted
    QStringList widths(9);
    widths[0] = QStringLiteral("1500,");
    WriteTallySettings(1, QStringLiteral("0,0"), widths);
    frm集計 again;
    open(again);
    EXPECT_EQ(again.grid(0)->columnWidth(0), 1500 / tpp);
    EXPECT_GT(again.grid(0)->columnWidth(1), 10);
    again.close();
}

TEST_F(TallyWindowTest, GridFitLooksAtTheFirst21RowsOnly)
{
    // 日別要員 on 8 December (23 at work): the member in the last row gets a long name
    period(2026, 12, 8);
    frm集計 probe;
    open(probe);
    auto* m = probe.grid(0)->model();
    ASSERT_GE(m->rowCount(), 21);
    int nameCol = -1;
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == QStringLiteral("氏名")) nameCol = c;
    int idCol = -1;
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == QStringLiteral("ID")) idCol = c;
    ASSERT_GE(nameCol, 0);
    ASSERT_GE(idCol, 0);
    const int rows = m->rowCount();
    const QString lateId = m->data(m->index(rows - 1, idCol)).toString();
    const QString firstId = m->data(m->index(0, idCol)).toString();
    const int fitted = probe.grid(0)->columnWidth(nameCol);
    probe.close();
    ASSERT_GT(rows, 21);

    const QString longName = QString(40, QChar(0x540D));
    Cn().execute(QStringLiteral("UPDATE \"T_名簿\" SET \"氏名\" = ?1 WHERE \"ID\" = ?2"), {Value(longName), Value(lateId.toLongLong())});
    PutDt(QStringLiteral("T_設定値"), QStringLiteral("集計表列幅"), Value(""));
    {
        frm集計 w;
        open(w);
        EXPECT_EQ(w.grid(0)->columnWidth(nameCol), fitted);  // row beyond 21: no wider
        w.close();
    }
    Cn().execute(QStringLiteral("UPDATE \"T_名簿\" SET \"氏名\" = ?1 WHERE \"ID\" = ?2"), {Value(longName), Value(firstId.toLongLong())});
    PutDt(QStringLiteral("T_設定値"), QStringLiteral("集計表列幅"), Value(""));
    frm集計 w;
    open(w);
    EXPECT_GT(w.grid(0)->columnWidth(nameCol), fitted + 100);
    w.close();
}

TEST_F(TallyWindowTest, CloseIsRefusedDuringATabSwitch)
{
    frm集計 w;
    open(w);
    w.show();
    w.TabStrip1->setEnabled(false);  // as while a switch runs
    w.cmdClose_Click(0);
    EXPECT_TRUE(w.isVisible());
    w.TabStrip1->setEnabled(true);
    w.cmdClose_Click(1);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(TallyWindowTest, AllShiftDataEditsPersistAndDeleteAsksFirst)
{
    storeTab(9);
    frm集計 w;
    open(w);
    w.cmb氏名->setCurrentIndex(w.cmb氏名->findText(QStringLiteral("1001"), Qt::MatchStartsWith));
    w.cmb氏名_Click();
    QAbstractItemModel* m = w.grid(8)->model();
    ASSERT_NE(m, nullptr);
    const int before = m->rowCount();
    int noCol = -1, dateCol = -1;
    for (int c = 0; c < m->columnCount(); ++c) {
        const QString h = m->headerData(c, Qt::Horizontal).toString();
        if (h == QStringLiteral("勤務No")) noCol = c;
        if (h == QStringLiteral("日付")) dateCol = c;
    }
    ASSERT_GE(noCol, 0);
    const QString day = QStringLiteral("2026-10-01");  // the rows come by date; 1001 works that night
    ASSERT_TRUE(m->data(m->index(0, dateCol)).toString().contains(QStringLiteral("10")));
    ASSERT_TRUE(m->setData(m->index(0, noCol), 3, Qt::EditRole));
    EXPECT_TRUE(w.DataGrid_全勤務データ_KeyDown(13));
    EXPECT_EQ(Cn().scalar(QStringLiteral("SELECT \"勤務No\" FROM \"T_勤務表\" WHERE \"ID\" = 1001 AND date(\"日付\") = ?1"), {Value(day)}).toInt64(), 3);

    // Delete on a selected row asks; Cancel keeps it, OK removes it
    w.grid(8)->selectionModel()->select(m->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ui_.allowAnyMsg(false);
    ui_.answerMsg(answer::Cancel, QStringLiteral("レコード削除"));
    EXPECT_FALSE(w.DataGrid_全勤務データ_KeyDown(46));
    EXPECT_EQ(m->rowCount(), before);
    const auto countOn = [&] {
        return Cn().scalar(QStringLiteral("SELECT COUNT(*) FROM \"T_勤務表\" WHERE \"ID\" = 1001 AND date(\"日付\") = ?1"), {Value(day)}).toInt64();
    };
    EXPECT_EQ(countOn(), 1);
    ui_.answerMsg(answer::Ok, QStringLiteral("よろしいですか"));
    EXPECT_FALSE(w.DataGrid_全勤務データ_KeyDown(46));
    EXPECT_EQ(countOn(), 0);
    EXPECT_EQ(ui_.pending(), 0u);
    w.close();
}

TEST_F(TallyWindowTest, BadChoicesLeaveTabsEmptyAndAFailedOpenClosesCleanly)
{
    storeTab(2);
    frm集計 w;
    open(w);
    w.cmb個人別->addItem(QStringLiteral("0 誰"));
    w.cmb個人別->setCurrentIndex(w.cmb個人別->count() - 1);
    w.cmb個人別_Click();
    EXPECT_EQ(w.grid(1)->model(), nullptr);
    // stored rows of a member who left the roster: listed without a name
    Cn().execute(QStringLiteral("DELETE FROM \"T_名簿\" WHERE \"ID\" = 2005"));
    select(w, 2);
    EXPECT_EQ(listCell(w.list(2), "2005", "合計"), "18");
    EXPECT_EQ(listCell(w.list(2), "2005", "氏名"), "");
    // a 10,000-character name is listed and fitted whole
    const QString huge(10000, QChar(0x3042));
    Cn().execute(QStringLiteral("UPDATE \"T_名簿\" SET \"氏名\" = ?1 WHERE \"ID\" = 1001"), {Value(huge)});
    select(w, 3);  // a list without stored widths: fitted to its content
    EXPECT_EQ(listCell(w.list(3), "1001", "氏名"), huge);
    EXPECT_GT(w.list(3)->columnWidth(2), 1000);
    select(w, 0);
    w.close();
    EXPECT_EQ(ReadTallySettings().tab, 1);

    // a database that cannot be opened: the message, then the window closes itself
    gPaths.Db_Password = QStringLiteral("wrong");
    ui_.allowAnyMsg(false);
    ui_.answerMsg(answer::Ok);
    frm集計 bad;
    bad.Form_Load();
    EXPECT_TRUE(bad.Timer_Unload->isActive());
    bad.close();
    EXPECT_EQ(ui_.pending(), 0u);
}

}  // namespace
