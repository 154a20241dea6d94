// The staffing window on the ward sample, offscreen: the tab switch with
// its deferred set-up and the script tab's slot, the not-built notice, the
// two splitters held within their limits and restored, the unload of the
// site generator, and the grid a refused save points to. The open and
// close paths it shares with the other member × day windows are tested in
// grid_windows_test.cpp.
#include "common/flex_grid_ui.h"
#include "support/build_paths.h"
#include "common/lunar.h"
#include "common/state.h"
#include "editors/conditions/ward_sample.h"
#include "editors/requirements/script_tab_slot_ui.h"
#include "editors/requirements/min_count_rules.h"
#include "editors/requirements/staffing_editor_ui.h"
#include "model/shift_kinds.h"
#include "platform/db/recordset.h"
#include "store/settings.h"

#include <QApplication>
#include <QPaintEvent>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QSplitter>
#include <QTabBar>
#include <QWidget>

namespace ros::test {
namespace {

// A script tab that counts what the window asks of it.
struct Calls {
    int init = 0, list = 0, save = 0, start = 0, stop = 0;
    bool busyAtInit = false;
};

class FakeScriptTab : public ScriptTabSlot {
public:
    FakeScriptTab(const ScriptTabHost& host, Calls& calls) : host_(host), calls_(calls), widget_(new QLabel(QStringLiteral("script"), host.page)) {}
    QWidget* widget() override { return widget_; }
    void スクリプトタブ初期化() override
    {
        ++calls_.init;
        calls_.busyAtInit = host_.busy && *host_.busy;
        host_.markChanged();
    }
    void 関数一覧設定() override { ++calls_.list; }
    void スクリプト保存() override
    {
        ++calls_.save;
        PutDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptUse"), Value(1));
    }
    void startTimerScroll() override { ++calls_.start; }
    void stopTimerScroll() override { ++calls_.stop; }
    int firstVisibleLine() const override { return 0; }
    void scrollLines(int) override {}

private:
    ScriptTabHost host_;
    Calls& calls_;
    QWidget* widget_;
};

class StaffingWindow : public WardSampleFixture {
protected:
    void SetUp() override
    {
        WardSampleFixture::SetUp();
        QDir().mkpath(gPaths.MyPath + QStringLiteral("/parts"));
        QFile::copy(BuildAppDir(u"/parts/lunar-solar-calendar.txt"),
                    gPaths.MyPath + QStringLiteral("/parts/lunar-solar-calendar.txt"));
        resetLunarCalendar();
        ui.allowAnyMsg();
    }
    void TearDown() override
    {
        SetScriptTabFactory({});
        WardSampleFixture::TearDown();
    }
    void installFake()
    {
        SetScriptTabFactory([this](const ScriptTabHost& host) { return std::make_unique<FakeScriptTab>(host, calls); });
    }
    Calls calls;
    ScriptedUi ui;
};

TEST_F(StaffingWindow, WithoutAScriptTabThePageSaysSoAndSaveSkipsIt)
{
    frm要員設定 w;
    EXPECT_EQ(w.scriptTab(), nullptr);
    w.selectTab(4);
    auto* notice = w.tabPage(3)->findChild<QLabel*>(QStringLiteral("lblScriptNotBuilt"));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(), ScriptTabNotBuiltText());
    EXPECT_EQ(gFlags.DataChanged, 0);
    w.cmd閉じる_Click(0);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(gFlags.DataChanged, 1);
    EXPECT_EQ(NullToZero(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("要員設定タブNo"))), 4);
}

TEST_F(StaffingWindow, TheScriptTabIsSetUpOnceListedAtEveryVisitAndSavedWithTheWindow)
{
    installFake();
    frm要員設定 w;
    ASSERT_NE(w.scriptTab(), nullptr);
    EXPECT_EQ(calls.init, 0);
    w.selectTab(4);
    w.selectTab(2);
    w.selectTab(4);
    EXPECT_EQ(calls.init, 1);
    EXPECT_EQ(calls.list, 2);
    EXPECT_EQ(calls.stop, 1);  // leaving the tab stops the line-number timer
    EXPECT_EQ(gFlags.DataChanged, -1);  // set up after the load: the mark stays
    w.cmd閉じる_Click(0);
    EXPECT_EQ(calls.save, 1);
    EXPECT_EQ(NullToZero(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptUse"))), 1);
}

TEST_F(StaffingWindow, StartingOnTheScriptTabSetsItUpInsideTheLoad)
{
    installFake();
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("要員設定タブNo"), Value(4));
    frm要員設定 w;
    EXPECT_EQ(calls.init, 1);
    EXPECT_TRUE(calls.busyAtInit);
    EXPECT_EQ(w.tabStrip()->currentIndex(), 3);
    EXPECT_EQ(gFlags.DataChanged, 0);
    // A save without having opened the script tab does not write it.
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("要員設定タブNo"), Value(1));
    calls = Calls{};
    frm要員設定 other;
    other.cmd閉じる_Click(0);
    EXPECT_EQ(calls.save, 0);
}

TEST_F(StaffingWindow, SplittersAreHeldWithinTheirLimitsAndRestored)
{
    int stored = 0;
    {
        frm要員設定 w;
        w.resize(1200, 900);
        w.show();
        QApplication::processEvents();
        const int h = w.splitter()->height();
        EXPECT_EQ(w.dropSplitter(1), h / 5);
        EXPECT_EQ(w.dropSplitter(h), h * 4 / 5);
        const int mid = w.dropSplitter(h / 2);
        EXPECT_EQ(mid, h / 2);
        stored = NullToZero(GetDt(QStringLiteral("T_設定値"), QStringLiteral("要員設定_Splitter")));
        EXPECT_GT(stored, 0);
        w.unloadSavingSize();
    }
    frm要員設定 again;
    again.show();
    QApplication::processEvents();
    const int h = again.splitter()->height();
    const int top = again.splitter()->sizes().value(0);
    // The stored position (or its limit in a window of another size).
    EXPECT_GE(top, h / 5 - 2);
    EXPECT_LE(top, h * 4 / 5 + 2);
    EXPECT_EQ(NullToZero(GetDt(QStringLiteral("T_設定値"), QStringLiteral("要員設定_Splitter"))), stored);
}

// What the site generator relies on: tabs selected by number with their
// set-up done on return, separate widgets to grab, an unload that stores
// nothing but the window size.
TEST_F(StaffingWindow, TheSiteGeneratorsPathStoresOnlyTheSize)
{
    const QString before = dump(QStringLiteral("T_Work_要員"), QStringLiteral("rowid")) + dump(QStringLiteral("T_Work_組み合せ条件"));
    frm要員設定 w;
    w.resize(1000, 700);
    w.show();
    QApplication::processEvents();
    for (int tab = 1; tab <= 5; ++tab) {
        w.selectTab(tab);
        EXPECT_TRUE(w.tabPage(tab - 1)->isVisible()) << tab;
        EXPECT_TRUE(w.editor().tabInitialised(tab - 1)) << tab;
    }
    EXPECT_EQ(w.minCountGrid()->data().Rows(), 3);
    EXPECT_EQ(w.flexGrid(0)->data().Cols(), gModel.Day_Cnt + 1);
    EXPECT_FALSE(w.dailyGrid()->grab().isNull());
    w.editor().dailyKeyDown(Qt::Key_7, false);
    w.unloadSavingSize();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(dump(QStringLiteral("T_Work_要員"), QStringLiteral("rowid")) + dump(QStringLiteral("T_Work_組み合せ条件")), before);
    db::Recordset rs;
    rs.open(Cn(), QStringLiteral("SELECT * FROM \"T_書式_画面\" WHERE \"No\" = 4"));
    ASSERT_EQ(rs.rows(), 1);
}

TEST_F(StaffingWindow, TickingAMemberCountsItAndMarksTheWindow)
{
    frm要員設定 w;
    w.show();
    const auto trees = w.tabPage(0)->findChildren<QTreeWidget*>();
    ASSERT_EQ(trees.size(), 5);
    QTreeWidget* list = trees[1];  // person row 1
    ASSERT_EQ(list->topLevelItemCount(), gModel.Mem_Cnt);
    list->topLevelItem(2)->setCheckState(0, Qt::Checked);
    list->topLevelItem(4)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(w.editor().person[1].tickedLabel, QStringLiteral("2"));
    EXPECT_TRUE(w.editor().person[1].members[2].ticked);
    EXPECT_EQ(gFlags.DataChanged, -1);
    // Sorting by the tick column brings the ticked members together.
    list->header()->sectionClicked(0);
    list->header()->sectionClicked(0);
    EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(list->topLevelItem(1)->checkState(0), Qt::Checked);
}

// A save refused for a cell of the minimum-count grid or for a flexible
// grid leaves that grid with the keyboard focus (a grid marks its current
// cell only then), the faulty cell current and scrolled into view; a later
// refusal of another tab's field takes the focus there instead.
TEST_F(StaffingWindow, ARefusedSaveGivesTheGridTheFocusWithTheFaultyCellInView)
{
    const QString abbr = ShiftAbbr(ShiftNoAt(2));
    qint32 rest = 0;
    for (int p = 1; p <= gModel.Type_Cnt; ++p)
        if (IsRestShift(ShiftNoAt(p))) rest = ShiftNoAt(p);
    ASSERT_GT(rest, 0);
    constexpr int kFaultRow = 35;
    struct Case {
        const char* what;
        int grid;  // 0..2 a flexible grid, 3 the minimum-count grid
        int col;   // the faulty cell's column in the minimum-count grid
        const char* message;
    } cases[] = {
        {"an empty count", 3, 3, "「勤務回数下限設定」に、未入力データがあります！\r\n35 行目"},
        {"an empty group", 3, 2, "「勤務回数下限設定」に、未入力データがあります！\r\n35 行目"},
        {"an unknown abbreviation", 3, 1, "「勤務回数下限設定」の 35 行目に、保存出来ないデータがあります！"},
        {"a rest kind in a flexible grid", 1, 0, "フレックス要員のデータに保存出来ないデータがあります。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frm要員設定 w;
        w.resize(1000, 700);
        w.show();
        QApplication::setActiveWindow(&w);
        w.selectTab(5);
        QApplication::processEvents();
        // Forty full rules, the one of row 35 faulty when the case says so.
        GridData& m = w.minCountGrid()->data();
        if (c.grid == 3) {
            FillMinimumCountRules(m, abbr, kFaultRow, c.col, c.col == 1 ? QStringLiteral("ＸＹ") : QString());
        } else {
            FillMinimumCountRules(m, abbr);
            w.flexGrid(c.grid)->data().setTextMatrix(2, 4, QString::number(rest));
        }
        m.setTopRow(1);
        w.dailyGrid()->setFocus();
        w.cmd閉じる_Click(0);
        ASSERT_TRUE(w.isVisible());
        ASSERT_FALSE(ui.messages().empty());
        EXPECT_TRUE(ui.messages().back().prompt.startsWith(QString::fromUtf8(c.message))) << ui.messages().back().prompt.toStdString();
        QApplication::processEvents();
        EXPECT_EQ(w.tabStrip()->currentIndex(), 4);
        FlexGrid* g = c.grid == 3 ? w.minCountGrid() : w.flexGrid(c.grid);
        EXPECT_EQ(QApplication::focusWidget(), g);
        if (c.grid == 3) {
            EXPECT_EQ(m.Row(), kFaultRow);
            EXPECT_EQ(m.Col(), c.col);
            const QRect cell = g->cellRect(kFaultRow, c.col);
            EXPECT_FALSE(cell.isEmpty());
            EXPECT_TRUE(g->viewport()->rect().contains(cell));
        }
        w.unloadSavingSize();
    }

    // The minimum-count grid refused, then a person rule asking more than
    // its ticked members: the focus goes to that rule, not to the grid.
    frm要員設定 w;
    w.resize(1000, 700);
    w.show();
    QApplication::setActiveWindow(&w);
    w.selectTab(5);
    GridData& m = w.minCountGrid()->data();
    m.setTextMatrix(1, 1, abbr);
    m.setTextMatrix(1, 2, QStringLiteral("1"));
    w.cmd閉じる_Click(0);
    EXPECT_EQ(QApplication::focusWidget(), w.minCountGrid());
    m.setTextMatrix(1, 3, QStringLiteral("2"));
    w.editor().setPersonShift(1, ShiftNameOfNo(ShiftNoAt(2)));
    w.editor().setPersonCount(1, QStringLiteral("4"));
    w.refresh();
    w.cmd閉じる_Click(0);
    EXPECT_TRUE(ui.messages().back().prompt.startsWith(QStringLiteral("メンバー組み合わせ")));
    QApplication::processEvents();
    EXPECT_EQ(w.tabStrip()->currentIndex(), 0);
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(w.tabPage(0)->isAncestorOf(focused)) << focused->objectName().toStdString();
    w.unloadSavingSize();
}

// The paints of a grid's viewport that cover one cell: those that draw its
// current-cell mark (the grid has the focus, the cell is current) and the
// others.
class CellPaints : public QObject {
public:
    CellPaints(FlexGrid* g, int row, int col) : g_(g), row_(row), col_(col) { g->viewport()->installEventFilter(this); }
    ~CellPaints() override { g_->viewport()->removeEventFilter(this); }
    int marked = 0, unmarked = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        const QRect cell = g_->cellRect(row_, col_);
        if (e->type() != QEvent::Paint || cell.isEmpty() || !static_cast<QPaintEvent*>(e)->region().intersects(cell)) return false;
        ++(g_->hasFocus() && g_->data().Row() == row_ && g_->data().Col() == col_ ? marked : unmarked);
        return false;
    }

private:
    FlexGrid* g_;
    int row_, col_;
};

// The refusal's box holds the activation until it is closed: the grid takes the focus only when its window is
// active again, and the empty cell is marked then, before any key; when the
// grid loses the focus the mark goes.
TEST_F(StaffingWindow, TheRefusedEmptyCellIsMarkedAsSoonAsTheWindowIsActiveAgain)
{
    constexpr int kFaultRow = 35, kFaultCol = 3;
    frm要員設定 w;
    ShowMinimumCountRules(w, kFaultRow, kFaultCol);
    w.dailyGrid()->setFocus();
    BoxInFront box(w);
    ui.answerMsg(answer::Ok, QStringLiteral("未入力データがあります"));
    w.cmd閉じる_Click(0);
    EXPECT_EQ(ui.pending(), 0u);
    QApplication::processEvents();  // what the refusal changed is painted, the window still inactive

    FlexGrid* g = w.minCountGrid();
    CellPaints paints(g, kFaultRow, kFaultCol);
    box.close();
    EXPECT_EQ(QApplication::focusWidget(), g);
    EXPECT_EQ(g->data().Row(), kFaultRow);
    EXPECT_EQ(g->data().Col(), kFaultCol);
    EXPECT_GT(paints.marked, 0) << "the mark is drawn without a key";

    paints.unmarked = 0;
    w.dailyGrid()->setFocus();
    QApplication::processEvents();
    EXPECT_GT(paints.unmarked, 0) << "the mark is taken away with the focus";
    w.unloadSavingSize();
}

}  // namespace
}  // namespace ros::test
