// The best-shift list, the run warnings list and the swap partner dialog
// on the ward sample, with the analysis commands they open recorded: the
// candidate chosen at opening, links, blocks, sorting, restore, copy, the
// forms; the marked lines of a summary; an exchange and its undo on the
// roster, the sheet and the tallies.
#include "common/main_busy.h"
#include "common/state.h"
#include "common/stop_wait.h"
#include "engine/run_entries.h"
#include "engine/shift_reports.h"
#include "engine/warnings.h"
#include "model/day_counting.h"
#include "model/lookups.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/run_context.h"
#include "model/shift_kinds.h"
#include "model/ward_refresh.h"
#include "model/workbook/roster_colouring.h"
#include "optimise/analysis_links.h"
#include "optimise/best_shift_list_ui.h"
#include "optimise/best_shift_restore.h"
#include "optimise/best_shift_store.h"
#include "optimise/optimise_windows_ui.h"
#include "optimise/optimiser.h"
#include "optimise/result_lists_ui.h"
#include "sheet_runs/loaded_creation.h"
#include "sheet_runs/loaded_optimiser.h"
#include "sheet_runs/loaded_reports.h"
#include "support/program_held.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTreeWidget>

using namespace ros;
using namespace ros::test;

namespace {

TEST(BestShiftFigureText, CutAfterTheThirdDecimal)
{
    const struct {
        const char* stored;
        const char* shown;
    } cases[] = {{"1.23456", "1.234"}, {"1.9999", "1.999"}, {"2", "2.000"}, {"0.29", "0.290"},
                 {"1e-05", "0.000"}, {"-1.2345", "-1.234"}, {"abc", "abc"}};
    for (const auto& c : cases) EXPECT_EQ(BestShiftFigureText(QString::fromUtf8(c.stored)), QString::fromUtf8(c.shown));
}

void release(QWidget* w)
{
    QMouseEvent e(QEvent::MouseButtonRelease, QPointF(1, 1), w->mapToGlobal(QPointF(1, 1)), Qt::LeftButton,
                  Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

class WardListsTest : public WardRefreshFixture {
protected:
    void SetUp() override
    {
        WardRefreshFixture::SetUp();
        if (HasFatalFailure()) return;
        startUp();
        強制情報更新(false);
        shownBestShifts() = BestShiftStore{};
        setAnalysisCommandRunner([this](const QString& m) { opened << m; });
    }
    void TearDown() override
    {
        UnloadBestShiftList();
        setAnalysisCommandRunner(nullptr);
        setOptimiserMaker(nullptr);
        shownBestShifts() = BestShiftStore{};
        gFlags.DebugMode = false;
        WardRefreshFixture::TearDown();
    }
    // A candidate with the given key and warnings; its figures are k + 0.5
    // in block 今期 and k + 0.25 in block 累計, its cells the roster's with
    // member 1's day 1 set to k.
    void candidate(const char* key, const char* warnings)
    {
        BestShiftStore& st = shownBestShifts();
        const int k = ++st.BestShift_Cnt;
        BestShiftFields f{};
        f[0] = f[80] = QString::fromUtf8(key);
        for (int i : {3, 4, 5, 7, 8, 20}) f[static_cast<size_t>(i)] = QString::number(k + 0.5);
        for (int i : {83, 84, 85, 87, 88, 100}) f[static_cast<size_t>(i)] = QString::number(k + 0.25);
        for (int t = 1; t <= gModel.Type_Cnt; ++t) {
            f[static_cast<size_t>(30 + ShiftNoAt(t))] = QString::number(t + 0.5);
            f[static_cast<size_t>(110 + ShiftNoAt(t))] = QString::number(t + 0.25);
        }
        const QString w = QString::fromUtf8(warnings);
        if (!w.isEmpty()) {
            f[21] = QStringLiteral("?");
            f[22] = w;
            ++st.BestShift_NgCnt;
        } else {
            ++st.BestShift_OkCnt;
        }
        f[23] = QString::number(-k);
        st.BestShift_List.push_back(f);
        Array2<qint32> cells = gModel.Time_Table;
        cells(1, 1) = ShiftNoAt(k % gModel.Type_Cnt + 1);
        st.BestShift_Table.push_back(cells);
    }
    // Best-shift mode for a run of シフト表作成 with the optimiser and its
    // windows installed; with quick, no optimiser pass in the run's passes.
    void bestShiftRun(bool quick)
    {
        QDir(tmp_.path()).mkpath(QStringLiteral("log"));
        InstallOptimiser();
        InstallOptimiserWindows();
        PutDt(QStringLiteral("T_基本設定"), QStringLiteral("ベストシフト"), Value(1));
        gSettings.ベストシフト = 1;
        if (!quick) return;
        PutDt(QStringLiteral("T_基本設定"), QStringLiteral("最適化回数"), Value(0));
        PutDt(QStringLiteral("T_基本設定"), QStringLiteral("最適化休み回数"), Value(0));
    }
    frmベストシフトリスト* open(bool analysis = false)
    {
        ShowBestShiftList(shownBestShifts(), analysis);
        return bestShiftListWindow();
    }
    QStringList column(const QTreeWidget* l, int c) const
    {
        QStringList out;
        for (int r = 0; r < l->topLevelItemCount(); ++r) out << l->topLevelItem(r)->text(c);
        return out;
    }
    bool shown(const QString& text) const
    {
        for (const MsgBoxRequest& r : ui_.messages())
            if (r.prompt.contains(text) || r.title.contains(text)) return true;
        return false;
    }
    QStringList opened;
};

TEST_F(WardListsTest, OpensOnTheBestCleanCandidateWithTheTableOfColumns)
{
    PutDt(QStringLiteral("T_設定値"), QStringLiteral("個別勤務分散区分"), Value(0));
    candidate("1", "要員確保状況");
    candidate("2", "");
    candidate("3", "禁止パターン");
    frmベストシフトリスト* w = open();
    ASSERT_NE(w, nullptr);
    QTreeWidget* l = w->lstBestShiftList;
    EXPECT_EQ(l->columnCount(), 21 + gModel.Type_Cnt);
    EXPECT_EQ(l->indexOfTopLevelItem(l->currentItem()), 1);
    EXPECT_EQ(w->lblStatus->text(), QStringLiteral("SelNo = 2"));
    EXPECT_TRUE(w->alert.empty());
    EXPECT_EQ(column(l, 0), QStringList({"1", "2", "3"}));
    EXPECT_EQ(column(l, 1), QStringList({"?", "", "?"}));
    EXPECT_EQ(column(l, w->columnOf(QStringLiteral("単勤分散"))), QStringList({"1.500", "2.500", "3.500"}));
    EXPECT_EQ(l->headerItem()->text(18), QStringLiteral("1:") + ShiftAbbr(ShiftNoAt(1)));
    EXPECT_EQ(l->topLevelItem(0)->text(18), QStringLiteral("1.500"));
    EXPECT_EQ(l->columnWidth(0), 500 / 15);
    EXPECT_EQ(l->palette().color(QPalette::Base), QColor(255, 255, 224));
    for (const char* debugOnly : {"乱数初期値", "Sort"}) EXPECT_TRUE(l->isColumnHidden(w->columnOf(QString::fromUtf8(debugOnly))));
    EXPECT_TRUE(l->isColumnHidden(w->columnOf(QStringLiteral("休日出勤曜日"))));
    gFlags.DebugMode = true;
    w = open();
    EXPECT_EQ(l = w->lstBestShiftList, w->lstBestShiftList);
    EXPECT_FALSE(l->isColumnHidden(w->columnOf(QStringLiteral("乱数初期値"))));
    EXPECT_EQ(l->columnWidth(w->columnOf(QStringLiteral("乱数初期値"))), 40);
    EXPECT_EQ(column(l, w->columnOf(QStringLiteral("乱数初期値"))), QStringList({"-1", "-2", "-3"}));
}

TEST_F(WardListsTest, WarningsBecomeLinksThatOpenTheirReports)
{
    candidate("5", "要員確保状況 / 禁止パターン");
    frmベストシフトリスト* w = open();
    ASSERT_EQ(w->alert.size(), 2u);
    EXPECT_EQ(w->alert[0]->text(), QStringLiteral("要員確保状況"));
    EXPECT_EQ(w->alert[1]->text(), QStringLiteral("禁止パターン"));
    EXPECT_EQ(w->alert[1]->y(), w->alert[0]->y());
    EXPECT_EQ(w->alert[1]->x(), w->alert[0]->x() + w->alert[0]->width() + 5);
    {
        // Inside a command that holds the program a link opens nothing.
        const CommandHold held(QStringLiteral("警告一覧"));
        release(w->alert[1]);
        EXPECT_TRUE(opened.isEmpty());
    }
    release(w->alert[1]);
    EXPECT_EQ(opened, QStringList({"mnuChkKinsiPattern"}));
    // The work-day deviation is shown by the list itself; an unknown label opens nothing.
    w->alert_Click(QStringLiteral("休み数過不足"));
    EXPECT_TRUE(shown(QStringLiteral("休み数調査")));
    w->alert_Click(QStringLiteral("何か"));
    EXPECT_EQ(opened.size(), 1);
    // A list without the detail column cannot lay out links.
    w->lstBestShiftList->headerItem()->setText(w->columnOf(QStringLiteral("？詳細")), QStringLiteral("x"));
    w->DspAlertLink(0);
    EXPECT_TRUE(shown(QStringLiteral("データ不正")));
}

TEST_F(WardListsTest, TheBlockIsStoredPaintedAndKeptForTheNextOpening)
{
    PutDt(QStringLiteral("T_設定値"), QStringLiteral("個別勤務分散区分"), Value(0));
    candidate("1", "連続勤務上限");
    frmベストシフトリスト* w = open();
    QTreeWidget* l = w->lstBestShiftList;
    EXPECT_TRUE(w->OptVar[0]->isChecked());
    EXPECT_EQ(l->palette().color(QPalette::Base), QColor(255, 255, 224));
    EXPECT_EQ(l->topLevelItem(0)->text(1), QStringLiteral("?"));
    EXPECT_EQ(l->topLevelItem(0)->text(w->columnOf(QStringLiteral("個別勤務日数"))), QStringLiteral("1.500"));
    w->OptVar[1]->click();
    EXPECT_EQ(GetDt(QStringLiteral("T_設定値"), QStringLiteral("個別勤務分散区分")).toInt64(), 1);
    EXPECT_EQ(l->palette().color(QPalette::Base), QColor(240, 255, 255));
    EXPECT_EQ(l->topLevelItem(0)->text(1), QString());
    EXPECT_EQ(l->topLevelItem(0)->text(w->columnOf(QStringLiteral("個別勤務日数"))), QStringLiteral("1.250"));
    EXPECT_EQ(l->topLevelItem(0)->text(w->columnOf(QStringLiteral("休日出勤日数"))), QStringLiteral("1.250"));
    EXPECT_EQ(l->topLevelItem(0)->text(18), QStringLiteral("1.250"));
    w = open();
    EXPECT_TRUE(w->OptVar[1]->isChecked());
}

TEST_F(WardListsTest, SortByTextKeysAndRestoreTheCandidateOfTheNoColumn)
{
    InstallOptimiser();
    candidate("3", "");
    candidate("1", "回数下限_Grp");
    candidate("2", "");
    frmベストシフトリスト* w = open();
    QTreeWidget* l = w->lstBestShiftList;
    const int score = w->columnOf(QStringLiteral("Score"));
    w->ColumnClick(score);
    EXPECT_EQ(column(l, 0), QStringList({"2", "3", "1"}));
    EXPECT_EQ(column(l, w->columnOf(QStringLiteral("Sort"))), QStringList({"0000000001", "0000000002", "0000000003"}));
    w->ColumnClick(score);
    EXPECT_EQ(column(l, 0), QStringList({"1", "3", "2"}));
    w->ColumnClick(0);
    EXPECT_EQ(column(l, 0), QStringList({"1", "2", "3"}));
    w->ColumnClick(score);

    // Row 1 now holds candidate 2; inside a command that holds the
    // program its 復元 restores nothing.
    l->setCurrentItem(l->topLevelItem(0));
    {
        const Array2<qint32> before = gModel.Time_Table;
        const CommandHold held(QStringLiteral("警告一覧"));
        w->cmdRestore_Click();
        EXPECT_EQ(gModel.Time_Table, before);
    }
    w->cmdRestore_Click();
    EXPECT_EQ(gModel.Time_Table, shownBestShifts().BestShift_Table[2]);
    ASSERT_EQ(w->alert.size(), 1u);
    EXPECT_EQ(w->alert[0]->text(), QStringLiteral("回数下限_Grp"));
    EXPECT_EQ(NamedRange(QStringLiteral("Time_Table")).cell(1, 1).text(), ShiftAbbr(gModel.Time_Table(1, 1)));

    // Without a selected row nothing is restored.
    l->clearSelection();
    l->setCurrentItem(nullptr);
    gModel.Time_Table(1, 1) = 0;
    w->cmdRestore_Click();
    EXPECT_EQ(gModel.Time_Table(1, 1), 0);
}

// The list's restore, its links and its block are commands of the
// planner's. Inside a run or a held command they do nothing (the option
// shown stays the one the list shows). While one works it holds the
// program under the list's name to its end: a click the planner made
// meanwhile (posted, delivered by the restore's or the report's pump) runs
// nothing inside it, another シフト復元 among them, and the window stays.
TEST_F(WardListsTest, ItsRestoreLinksAndBlockHoldTheProgramWhileTheyWork)
{
    InstallOptimiser();
    PutDt(QStringLiteral("T_設定値"), QStringLiteral("個別勤務分散区分"), Value(0));
    candidate("1", "禁止パターン");
    candidate("2", "");
    frmベストシフトリスト* w = open();
    w->show();
    w->lstBestShiftList->setCurrentItem(w->lstBestShiftList->topLevelItem(0));

    QStringList heldAs;   // the hold at each step of the work
    QStringList started;  // the planner's clicks delivered inside, and whether they might start
    int restores = 0;
    const auto clickInside = [&] {
        heldAs << HeldRunName();
        QMetaObject::invokeMethod(
            w, [&] { started << (PlannerMayStart() ? QStringLiteral("started") : QStringLiteral("refused")); },
            Qt::QueuedConnection);
        QMetaObject::invokeMethod(w->cmdRestore, &QPushButton::click, Qt::QueuedConnection);
        w->close();
        DoEvents();
        EXPECT_TRUE(w->isVisible()) << "closed while its command works";
    };
    setBestShiftRestore({[&](int n) {
                             ++restores;
                             clickInside();
                             return RestoreBestShiftNo(n);
                         },
                         &作成後処理});
    setAnalysisCommandRunner([&](const QString& m) {
        opened << m;
        clickInside();
    });
    const Array2<qint32> before = gModel.Time_Table;
    for (bool run : {true, false}) {
        const ProgramHeldBy held(run);
        w->cmdRestore->click();
        w->alert_Click(QStringLiteral("禁止パターン"));
        w->OptVar[1]->click();
        EXPECT_TRUE(w->OptVar[0]->isChecked());
    }
    EXPECT_EQ(restores, 0);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(GetDt(QStringLiteral("T_設定値"), QStringLiteral("個別勤務分散区分")).toInt64(), 0);
    EXPECT_TRUE(gModel.Time_Table == before);

    w->cmdRestore->click();
    EXPECT_EQ(restores, 1) << "シフト復元 clicked again inside its own command restored";
    EXPECT_EQ(gModel.Time_Table, shownBestShifts().BestShift_Table[1]);
    ASSERT_EQ(w->alert.size(), 1u);
    release(w->alert[0]);
    EXPECT_EQ(opened, QStringList({"mnuChkKinsiPattern"}));
    EXPECT_EQ(heldAs, QStringList({"ベストシフト復元", "ベストシフト一覧"}));
    EXPECT_EQ(started, QStringList({"refused", "refused"}));
    EXPECT_EQ(restores, 1);
    EXPECT_FALSE(ProgramHeld());
    w->OptVar[1]->click();
    EXPECT_EQ(GetDt(QStringLiteral("T_設定値"), QStringLiteral("個別勤務分散区分")).toInt64(), 1);
    setBestShiftRestore({&RestoreBestShiftNo, &作成後処理});
}

TEST_F(WardListsTest, CopyFormsClosingAndASmallWindow)
{
    candidate("1", "");
    candidate("2", "必須パターン");
    gDialog.DialogParam = QStringLiteral("はい");  // left by an earlier question
    frmベストシフトリスト* w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("ベストシフト一覧"));
    EXPECT_FALSE(w->cmdRestore->isHidden());
    const QStringList lines = w->VisibleText().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 4);  // headers, two rows, the empty end
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("No\t?\tScore\t単勤総数\t")));
    EXPECT_FALSE(lines[0].contains(QStringLiteral("Sort")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("必須パターン\t")));
    w->resize(10, 10);
    QApplication::processEvents();
    w->close();
    EXPECT_EQ(bestShiftListWindow(), nullptr);
    EXPECT_TRUE(gDialog.DialogParam.isEmpty());
    const QString widths = GetDt(QStringLiteral("T_設定値"), QStringLiteral("ベストシフト列幅")).toText();
    EXPECT_TRUE(widths.startsWith(QStringLiteral("495,345,990,"))) << widths.toStdString();
    EXPECT_EQ(widths.count(QLatin1Char(',')), 21 + gModel.Type_Cnt);

    w = open(true);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("シフト表解析"));
    EXPECT_EQ(w->lblHeading->text(), QStringLiteral("シフト表解析"));
    EXPECT_TRUE(w->cmdRestore->isHidden());
}

TEST_F(WardListsTest, TheRestoreCommandShowsTheListAndANewRunUnloadsIt)
{
    InstallOptimiser();
    InstallOptimiserWindows();
    candidate("2", "");
    candidate("1", "");
    Sub_mnuRestoreBestTimeTable();
    frmベストシフトリスト* w = bestShiftListWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->lblStatus->text(), QStringLiteral("SelNo = 2"));
    EXPECT_EQ(gModel.Time_Table, shownBestShifts().BestShift_Table[2]);
    UnloadWorkForms();
    EXPECT_EQ(bestShiftListWindow(), nullptr);
    setResultLists(nullptr);
    setBestShiftListOpener(nullptr);
}

// ---- the run warnings list ----

QStringList summaryLines(std::initializer_list<int> marked)
{
    const char* const names[] = {"要員確保状況", "勤務回数下限", "回数下限_Grp", "連続勤務上限", "連続休み上限",
                                 "連続勤務禁止パターン", "連続勤務必須パターン", "メンバー組み合わせ必須", "フレックス割当"};
    QString text;
    for (int n = 1; n <= 9; ++n)
        text += (std::find(marked.begin(), marked.end(), n) != marked.end() ? QStringLiteral("▲") : QString()) +
                QLatin1Char('\t') + QString::fromUtf8(names[n - 1]) + QStringLiteral("\r\n");
    return text.split(QStringLiteral("\r\n"));
}

TEST_F(WardListsTest, MarkedLinesOpenTheirReportsAndOthersSaySo)
{
    InstallOptimiserWindows();
    resultLists().ShowListResult(WarningDescription(2), summaryLines({1, 6}));
    frmリスト結果* w = resultListWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("作成結果リスト"));
    EXPECT_TRUE(w->txtDesc->toPlainText().startsWith(QStringLiteral("２ 個の警告発生！")));
    ASSERT_EQ(w->lstResult->count(), 10);
    EXPECT_EQ(w->lstResult->item(9)->text(), QString());
    w->lstResult_Click(5);
    w->lstResult_Click(0);
    EXPECT_EQ(opened, QStringList({"mnuChkKinsiPattern", "mnuChkYoin"}));
    const size_t before = ui_.messages().size();
    w->lstResult_Click(1);
    w->lstResult_Click(9);
    ASSERT_EQ(ui_.messages().size(), before + 2);
    EXPECT_EQ(ui_.messages().back().prompt, QStringLiteral("警告はありません！"));
    // A marked line with a name of no report opens nothing.
    w->lstResult->item(2)->setText(QStringLiteral("▲\t不明"));
    w->lstResult_Click(2);
    EXPECT_EQ(opened.size(), 2);
    EXPECT_EQ(ui_.messages().size(), before + 2);

    // A clean summary fills the same window again.
    resultLists().ShowListResult(WarningDescription(0), summaryLines({}));
    EXPECT_EQ(resultListWindow(), w);
    EXPECT_EQ(w->txtDesc->toPlainText(), QStringLiteral("警告は発生していません。"));
    for (int r = 0; r < w->lstResult->count(); ++r) w->lstResult_Click(r);
    EXPECT_EQ(ui_.messages().size(), before + 2 + 10);
    EXPECT_EQ(opened.size(), 2);
    w->resize(5, 5);
    w->close();
    setResultLists(nullptr);
}

// A marked line of the run warnings list is a command of the planner's:
// nothing inside a run or a held command; while its report works the
// program is held under the list's name.
TEST_F(WardListsTest, AMarkedLineOpensNothingInsideAnotherCommandAndHoldsTheProgram)
{
    InstallOptimiserWindows();
    resultLists().ShowListResult(WarningDescription(1), summaryLines({1}));
    frmリスト結果* w = resultListWindow();
    ASSERT_NE(w, nullptr);
    QStringList heldAs;
    setAnalysisCommandRunner([&](const QString& m) {
        opened << m;
        heldAs << HeldRunName();
    });
    int marked = -1;
    for (int r = 0; r < w->lstResult->count(); ++r)
        if (w->lstResult->item(r)->text().startsWith(QStringLiteral("▲"))) marked = r;
    ASSERT_GE(marked, 0);
    for (bool run : {true, false}) {
        const ProgramHeldBy held(run);
        w->lstResult_Click(marked);
    }
    EXPECT_TRUE(opened.isEmpty());
    w->lstResult_Click(marked);
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(heldAs, QStringList({"作成結果リスト"}));
    w->close();
    setResultLists(nullptr);
}

// ---- the swap partner dialog ----

class WardSwapTest : public WardListsTest {
protected:
    // The survey's lines for member row m, refused exchanges included.
    QStringList lines(int m)
    {
        RunScope scope;
        return ExchangeListLines(CurrentProblem(), CurrentRoster(), scope.ctx(), m, false, true);
    }
    // The first line in which m rests and the partner works, allowed or refused.
    static int lineOf(const QStringList& l, bool refused)
    {
        for (int r = 0; r < l.size(); ++r) {
            const QStringList f = l[r].split(QLatin1Char('\t'));
            if (f.size() < 9 || !f[1].startsWith(QStringLiteral("0:")) || f[4].startsWith(QStringLiteral("0:"))) continue;
            if (f[2] == (refused ? QStringLiteral("<…>") : QStringLiteral("<==>"))) return r;
        }
        return -1;
    }
    QString sheetText(int m, int d) { return NamedRange(QStringLiteral("Time_Table")).cell(m, d).text(); }
};

TEST_F(WardSwapTest, ExchangeAndUndoRestoreCellsSheetAndTallies)
{
    // Member 2001's first exchange of a rest for a partner's work shift
    // (the dialog does not check again: a refused one is carried out too).
    const int m = std::max(1, MemberIndexOfId(2001));
    const QStringList items = lines(m);
    int row = lineOf(items, false);
    const bool refused = row < 0;
    if (refused) row = lineOf(items, true);
    ASSERT_GE(row, 0) << "no rest-for-work exchange of member row " << m;
    frmリストボックス_交換 dlg;
    dlg.Form_Load();
    dlg.Fill(QString::number(m) + QStringLiteral(":2001 x"), items, true);
    EXPECT_EQ(dlg.width(), 650);
    EXPECT_FALSE(dlg.cmdOk[0]->isEnabled());
    EXPECT_FALSE(dlg.cmdOk[1]->isEnabled());
    dlg.lstItem_Click(row);
    ASSERT_TRUE(dlg.cmdOk[0]->isEnabled());
    const int i = dlg.i, d = dlg.d;
    EXPECT_EQ(dlg.m, m);
    const Roster before = CurrentRoster();
    const QString sheetM = sheetText(m, d), sheetI = sheetText(i, d);
    EXPECT_EQ(dlg.lblPromptBottom->palette().color(QPalette::WindowText), QColor(refused ? Qt::red : Qt::blue));
    EXPECT_TRUE(dlg.lblPromptBottom->text().endsWith(QStringLiteral("   交換しますか？")));

    ui_.allowAnyMsg(false);
    ui_.answerMsg(answer::Ok, QStringLiteral("下記で交換しますか？"));
    dlg.cmdOk_Click(0);
    EXPECT_EQ(gModel.Time_Table(m, d), before.Time_Table(i, d));
    EXPECT_EQ(gModel.Time_Table(i, d), before.Time_Table(m, d));
    EXPECT_EQ(sheetText(m, d), sheetI);
    EXPECT_EQ(sheetText(i, d), sheetM);
    EXPECT_FALSE(dlg.frList->isEnabled());
    EXPECT_TRUE(dlg.cmdOk[1]->isEnabled());
    EXPECT_TRUE(dlg.lblPromptBottom->text().endsWith(QStringLiteral("   元に戻しますか？")));

    // The list ignores clicks until the undo.
    const QString chosen = dlg.selected;
    dlg.lstItem_Click(row == 0 ? 1 : 0);
    EXPECT_EQ(dlg.selected, chosen);

    ui_.answerMsg(answer::Cancel, QStringLiteral("元に戻しますか？"));
    dlg.cmdOk_Click(1);
    EXPECT_EQ(gModel.Time_Table(m, d), before.Time_Table(i, d));
    ui_.answerMsg(answer::Ok, QStringLiteral("元に戻しますか？"));
    dlg.cmdOk_Click(1);
    EXPECT_TRUE(CurrentRoster() == before);
    EXPECT_EQ(sheetText(m, d), sheetM);
    EXPECT_EQ(sheetText(i, d), sheetI);
    EXPECT_TRUE(dlg.frList->isEnabled());
    EXPECT_TRUE(dlg.cmdOk[0]->isEnabled());
    EXPECT_FALSE(dlg.cmdOk[1]->isEnabled());
    EXPECT_EQ(ui_.pending(), 0u);
}

TEST_F(WardSwapTest, RefusedPromptIsRedBlackRedAndAnEmptySurveyIsDisabled)
{
    const int m = 1;
    const QStringList items = lines(m);
    const int row = lineOf(items, true);
    ASSERT_GE(row, 0) << "no refused exchange of member row 1";
    frmリストボックス_交換 dlg;
    dlg.Fill(QStringLiteral("1:x y"), items, true);
    const auto colour = [&] { return dlg.lblPromptBottom->palette().color(QPalette::WindowText); };
    dlg.lstItem_Click(row);
    EXPECT_EQ(colour(), QColor(Qt::red));
    dlg.cmdOk_Click(0);  // confirmed by the default answer
    EXPECT_EQ(colour(), QColor(Qt::black));
    dlg.cmdOk_Click(1);
    EXPECT_EQ(colour(), QColor(Qt::red));

    frmリストボックス_交換 empty;
    empty.Fill(QStringLiteral("1:x y"), {QString(), QStringLiteral("交換可能な勤務は有りません！\t")}, false);
    EXPECT_FALSE(empty.frList->isEnabled());
    EXPECT_EQ(empty.width(), 450);
    EXPECT_EQ(empty.lstItem->item(1)->text(), QStringLiteral("交換可能な勤務は有りません！\t"));
    empty.lstItem_Click(1);
    EXPECT_FALSE(empty.cmdOk[0]->isEnabled());
    EXPECT_FALSE(empty.cmdOk[1]->isEnabled());
    // The dialog stays on the screen when opened at its edge.
    QScreen* s = QGuiApplication::primaryScreen();
    ASSERT_NE(s, nullptr);
    empty.PlaceAt(s->availableGeometry().bottomRight());
    EXPECT_LE(empty.frameGeometry().right(), s->availableGeometry().right());
    EXPECT_LE(empty.frameGeometry().bottom(), s->availableGeometry().bottom());
}

}  // namespace

namespace {

TEST_F(WardSwapTest, TheSurveyFillsTheDialogThroughTheHook)
{
    InstallOptimiserWindows();
    QStringList seen;
    setExchangeDialogRunner([&](frmリストボックス_交換& d) {
        seen << d.lblPromptTop->text() << QString::number(d.lstItem->count()) << QString::number(d.frList->isEnabled())
             << QString::number(d.width());
    });
    ui_.answerInput(QStringLiteral("2001 *"));
    ui_.answerInput(QString(), true);
    交換可能勤務一覧();
    ASSERT_EQ(seen.size(), 4);
    EXPECT_EQ(seen[0], QString::number(MemberIndexOfId(2001)) + QStringLiteral(":2001 ") + MemberNameOf(MemberIndexOfId(2001)));
    EXPECT_GT(seen[1].toInt(), 2);
    EXPECT_EQ(seen[2], QStringLiteral("1"));
    EXPECT_EQ(seen[3], QStringLiteral("650"));
    EXPECT_EQ(ui_.pending(), 0u);
    setExchangeDialogRunner(nullptr);
    setResultLists(nullptr);
}

}  // namespace

namespace {

// Stops the run once the second candidate is stored (the store enables
// the restore item at every append).
class StopAtSecondCandidate final : public MainWindowServices {
public:
    void InitMenu(int) override {}
    void SetCustomMenu() override {}
    void SetCreationPriorityMark(int) override {}
    void SetMenuChecked(const QString&, bool) override {}
    void SetMenuCaption(const QString&, const QString&) override {}
    void SetMenuEnabled(const QString& m, bool e) override
    {
        if (m == QStringLiteral("mnuRestoreBestTimeTable") && e && shownBestShifts().BestShift_Cnt == 2) gFlags.StopFlag = true;
    }
    void SetBusyCover(bool) override {}
    void SetTransparency(int) override {}
};

TEST_F(WardListsTest, ABestShiftRunStoresItsTriesAndRestoresTheBestWithTheList)
{
    bestShiftRun(true);
    PutDt(QStringLiteral("T_プログラム設定値"), QStringLiteral("乱数系列"), Value(-1));
    gRun.乱数系列 = -1;
    for (int i = 0; i < 2; ++i) ui_.answerDecision(QStringLiteral("frm分析結果"), Value(0));
    StopAtSecondCandidate stopper;
    setMainWindow(&stopper);
    cmd勤務表作成_Click();
    setMainWindow(&window_);
    const BestShiftStore& st = shownBestShifts();
    ASSERT_EQ(st.BestShift_Cnt, 2);
    EXPECT_EQ(st.BestShift_OkCnt + st.BestShift_NgCnt, 2);
    int work = 0;  // the stored roster is a created one
    for (int m = 1; m <= gModel.Mem_Rows; ++m)
        for (int d = 1; d <= gModel.Day_Cnt; ++d) work += st.BestShift_Table[2](m, d) > 0 && !IsRestShift(st.BestShift_Table[2](m, d));
    EXPECT_GT(work, gModel.Mem_Rows * 10);
    EXPECT_TRUE(shown(QStringLiteral("試行内で作成されたベストシフト表を復元しますか？")));
    // Answered Yes: the best candidate is on the sheet and the list shows it.
    std::vector<std::pair<QString, QString>> keys;
    for (int k = 1; k <= 2; ++k) keys.emplace_back(BestShiftField(k, 0), BestShiftField(k, 21));
    const int best = BestShiftChoice(keys);
    EXPECT_EQ(gModel.Time_Table, st.BestShift_Table[static_cast<size_t>(best)]);
    frmベストシフトリスト* w = bestShiftListWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->lblStatus->text(), QStringLiteral("SelNo = ") + QString::number(best));
    setResultLists(nullptr);
    setBestShiftListOpener(nullptr);
}

// The analysis of a later pass stops a best-shift run that has a
// candidate: its box says why, then the candidates are offered (the roster
// is not said to stay as before: the planner restores one or not).
TEST_F(WardListsTest, AnAnalysisStopInALaterPassSaysWhyBeforeTheCandidatesAreOffered)
{
    bestShiftRun(true);
    ui_.answerDecision(QStringLiteral("frm分析結果"), Value(0));
    ui_.answerDecision(QStringLiteral("frm分析結果"), Value(1));
    cmd勤務表作成_Click();
    EXPECT_EQ(gRun.BestTryNo, 2);
    EXPECT_EQ(shownBestShifts().BestShift_Cnt, 1);
    int why = -1, offered = -1;
    for (int i = 0; i < static_cast<int>(ui_.messages().size()); ++i) {
        const MsgBoxRequest& m = ui_.messages()[static_cast<size_t>(i)];
        if (m.title == QStringLiteral("作成中止")) {
            EXPECT_EQ(why, -1) << "one box";
            why = i;
            EXPECT_EQ(m.prompt, QStringLiteral("分析結果で「中止」が選ばれたため、シフト表の作成を中止しました。"));
        }
        if (m.prompt.contains(QStringLiteral("試行内で作成されたベストシフト表を復元しますか？"))) offered = i;
    }
    EXPECT_GE(why, 0);
    EXPECT_GT(offered, why);
    setResultLists(nullptr);
    setBestShiftListOpener(nullptr);
}

// A failed attempt is a pass without a candidate: the stop that the
// pre-run analysis asks for stores no blank roster and offers nothing to
// restore; its box says why and that the roster is as before.
TEST_F(WardListsTest, AFailedAttemptInBestShiftModeStoresNothing)
{
    bestShiftRun(false);
    ui_.answerDecision(QStringLiteral("frm分析結果"), Value(1));  // stop
    cmd勤務表作成_Click();
    EXPECT_EQ(gRun.BestTryNo, 1);
    const BestShiftStore& st = shownBestShifts();
    EXPECT_EQ(st.BestShift_Cnt, 0);
    EXPECT_EQ(st.BestShift_OkCnt + st.BestShift_NgCnt, 0);
    EXPECT_FALSE(shown(QStringLiteral("試行内で作成されたベストシフト表を復元しますか？")));
    EXPECT_TRUE(shown(QStringLiteral("分析結果で「中止」が選ばれたため、シフト表の作成を中止しました。\r\nシフト表は作成前のままです。")));
    EXPECT_TRUE(window_.calls.filter(QStringLiteral("SetMenuEnabled mnuRestoreBestTimeTable 1")).isEmpty() &&
                window_.calls.filter(QStringLiteral("SetMenuEnabled mnuRestoreBestTimeTable true")).isEmpty());
    EXPECT_NE(gRun.CreateResult, 1);
    setResultLists(nullptr);
    setBestShiftListOpener(nullptr);
}

}  // namespace
