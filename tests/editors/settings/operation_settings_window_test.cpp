// The operation-settings window on the ward sample with its roster
// workbook, offscreen: driven as the web-site generator drives it, and
// inside the editor frame, whose after-step refreshes the roster sheet by
// what the window hands back.
#include "app/editor_frame.h"
#include "common/change_keys.h"
#include "editors/conditions/grid_frame.h"
#include "editors/conditions/impossible_shift_editor.h"
#include "editors/settings/operation_settings_ui.h"
#include "model/lookups.h"
#include "model/shift_kinds.h"
#include "platform/db/recordset.h"
#include "platform/os/value_utils.h"
#include "model/ward_refresh.h"
#include "store/connections.h"
#include "support/qt_warnings.h"
#include "support/window_keys.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QToolButton>
#include <QTableView>
#include <QTableWidget>

#include <array>

namespace ros::test {
namespace {

class OpSettingsWindow : public WardRefreshFixture {
protected:
    // Font colour of the day header of day d of the period.
    xl::Color dayColour(int d) { return sheet().cells(book::rDate, book::cFirstDay + d - 1).format().fontColor; }
};

TEST_F(OpSettingsWindow, GeneratorSelectsEveryTabAndClosesWithoutAQuestion)
{
    startUp();
    ScriptedUi strict;
    frm動作設定 w;
    ASSERT_TRUE(w.loaded());
    w.show();
    for (int k = 1; k <= 7; ++k) {
        ASSERT_TRUE(w.selectTab(k)) << k;
        EXPECT_TRUE(w.page(k)->isVisible()) << k;
    }
    // A close other than the buttons' own is refused.
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    w.cmdClose_Click(0);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(strict.messages().size(), 0u);
    EXPECT_EQ(gFlags.DataChanged, 0);
    EXPECT_EQ(gFlags.SubDataChanged, 0);
    EXPECT_EQ(gFlags.PeriodChanged, 0);
}

// Esc and the close box do what 閉じる does: the tab shown is saved and
// the window closes, without a question; Esc also from a list that takes no
// other key (作成期間, whose value comes from its items only).
TEST_F(OpSettingsWindow, EscAndTheCloseBoxCloseAs閉じるDoes)
{
    startUp();
    ScriptedUi strict;
    const struct {
        const char* how;
        int tab;
    } cases[] = {{"Esc", 1}, {"close box", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        frm動作設定 w;
        ASSERT_TRUE(w.loaded());
        w.show();
        QApplication::processEvents();
        ASSERT_TRUE(w.selectTab(c.tab));
        if (std::string(c.how) == "Esc") {
            auto* period = w.findChild<QComboBox*>(QStringLiteral("cmb作成期間"));
            ASSERT_NE(period, nullptr);
            const int chosen = period->currentIndex();
            period->setFocus();
            PressEsc(&w);
            EXPECT_EQ(period->currentIndex(), chosen);
        } else {
            PressCloseBox(&w);
        }
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("動作設定タブNo")).toInt64(), c.tab);
    }
    EXPECT_TRUE(strict.messages().empty());
}

// Esc in the wait-time grid of カスタマイズ leaves the window as from its
// other places, whichever column is current: the columns that refuse every
// other key with 「[時間]以外は編集不可！」 and 時間 itself.
TEST_F(OpSettingsWindow, EscInTheWaitTimeGridClosesAs閉じるDoes)
{
    startUp();
    ScriptedUi strict;
    for (const bool onTime : {false, true}) {
        SCOPED_TRACE(onTime ? "時間" : "another column");
        frm動作設定 w;
        ASSERT_TRUE(w.loaded());
        w.show();
        QApplication::processEvents();
        ASSERT_TRUE(w.selectTab(7));
        auto* grid = w.findChild<QTableView*>(QStringLiteral("DataGrid_動作_間"));
        ASSERT_NE(grid, nullptr);
        ASSERT_GT(grid->model()->rowCount(), 0);
        int column = -1;
        for (int c = 0; c < grid->model()->columnCount() && column < 0; ++c) {
            const bool time = grid->model()->headerData(c, Qt::Horizontal).toString() == QStringLiteral("時間");
            if (time == onTime) column = c;
        }
        ASSERT_GE(column, 0);
        grid->setCurrentIndex(grid->model()->index(0, column));
        grid->setFocus();
        ASSERT_EQ(w.focusWidget(), grid);
        PressEsc(&w);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("動作設定タブNo")).toInt64(), 7);
    }
    EXPECT_FALSE(ShownInABox(strict, QStringLiteral("編集不可")));
    EXPECT_TRUE(strict.messages().empty());
}

// The two display lists hold bare numbers: a box beside each says what the
// codes mean, two lines of two entries, every entry drawn whole.
TEST_F(OpSettingsWindow, TheCodesOfTheTwoDisplayListsAreExplainedBesideThem)
{
    startUp();
    ScriptedUi strict;
    frm動作設定 w;
    ASSERT_TRUE(w.loaded());
    w.show();
    ASSERT_TRUE(w.selectTab(3));
    QApplication::processEvents();
    struct Case {
        const char* list;
        const char* box;
        std::array<const char*, 4> entries;
    } cases[] = {
        {"cmb進行状況表示", "fr進行状況表示説明", {"0:画面中央", "1:右上隅", "2:右下隅", "3:左下隅"}},
        {"cmb経過表示", "fr経過表示説明", {"0:最終結果のみ", "1:文字表示のみ", "2:文字と計算結果のみ", "3:全て表示（途中の色表示）"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        auto* list = w.findChild<QComboBox*>(QString::fromUtf8(c.list));
        auto* box = w.findChild<QFrame*>(QString::fromUtf8(c.box));
        ASSERT_NE(list, nullptr);
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isVisible());
        // Beside the list: to its right, on its line.
        const QRect l(list->mapTo(&w, QPoint()), list->size());
        const QRect b(box->mapTo(&w, QPoint()), box->size());
        EXPECT_GT(b.left(), l.right());
        EXPECT_LE(b.top(), l.top());
        EXPECT_GE(b.bottom(), l.bottom());
        const auto labels = box->findChildren<QLabel*>();
        ASSERT_EQ(labels.size(), 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(labels[i]->text(), QString::fromUtf8(c.entries[static_cast<size_t>(i)]));
            EXPECT_GE(labels[i]->width(), labels[i]->sizeHint().width()) << i;
        }
        EXPECT_EQ(labels[0]->y(), labels[1]->y());
        EXPECT_LT(labels[0]->x(), labels[1]->x());
        EXPECT_EQ(labels[2]->y(), labels[3]->y());
        EXPECT_GT(labels[2]->y(), labels[0]->y());
        EXPECT_EQ(labels[0]->x(), labels[2]->x());
    }
    w.cmdClose_Click(0);
    EXPECT_EQ(strict.messages().size(), 0u);
}

// The window opens 760 pixels wide where no size is stored, on a screen of
// 1600 x 1000 as on a smaller one (a sixth of the screen is less): every
// tab fits that width without a horizontal scroll, and the widest entry of
// 書式・動作設定, the fourth code of 経過表示, is drawn whole.
TEST_F(OpSettingsWindow, EveryTabFitsTheWindowAsItOpensWithoutAHorizontalScroll)
{
    startUp();
    ScriptedUi strict;
    SaveFormSize(5, 0, 0);
    frm動作設定 w;
    ASSERT_TRUE(w.loaded());
    w.show();
    QApplication::processEvents();
    EXPECT_EQ(w.width(), 760);
    for (int k = 1; k <= OperationSettings::kTabCount; ++k) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(w.selectTab(k));
        QApplication::processEvents();
        auto* scroll = qobject_cast<QScrollArea*>(w.page(k)->parentWidget()->parentWidget());
        ASSERT_NE(scroll, nullptr);
        EXPECT_LE(w.page(k)->minimumSizeHint().width(), scroll->viewport()->width());
        EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
    }
    ASSERT_TRUE(w.selectTab(3));
    QApplication::processEvents();
    QLabel* widest = nullptr;
    for (QLabel* l : w.page(3)->findChildren<QLabel*>())
        if (l->text() == QStringLiteral("3:全て表示（途中の色表示）")) widest = l;
    ASSERT_NE(widest, nullptr);
    QWidget* viewport = w.page(3)->parentWidget();
    const QRect drawn(widest->mapTo(viewport, QPoint()), widest->size());
    EXPECT_TRUE(viewport->rect().contains(drawn));
    EXPECT_GE(widest->width(), widest->sizeHint().width());
    w.cmdClose_Click(0);
    EXPECT_EQ(strict.messages().size(), 0u);
}

TEST_F(OpSettingsWindow, NoEditsGiveNoRefresh)
{
    startUp();
    RunEditorFrame([] {
        frm動作設定 w;
        w.selectTab(3);
        w.cmdClose_Click(1);
    });
    EXPECT_EQ(LastRefreshKind(), 0);
}

TEST_F(OpSettingsWindow, FebruaryChosenInTheWindowIsOnTheSheetAfterClosing)
{
    startUp();
    RunEditorFrame([] {
        frm動作設定 w;
        ASSERT_TRUE(w.selectTab(1));
        auto* month = w.findChild<QComboBox*>(QStringLiteral("cmb月"));
        ASSERT_NE(month, nullptr);
        month->setCurrentIndex(month->findText(QStringLiteral("2")));
        emit month->activated(month->currentIndex());
        EXPECT_EQ(gFlags.PeriodChanged, kPeriodAnotherMonth);
        EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("txt月日数"))->text(), QStringLiteral("28"));
        w.cmdClose_Click(0);
    });
    EXPECT_EQ(LastRefreshKind(), 2);
    EXPECT_EQ(gModel.作成月, 2);
    EXPECT_EQ(gModel.Day_Cnt, 28);
    EXPECT_EQ(named("月").value().toInt64(), 2);
    EXPECT_EQ(named("年").value().toInt64(), 2027);
    EXPECT_TRUE(sheet().cells(book::rDate, book::cFirstDay + 28).text().isEmpty());
    // 11 and 23 February in the national holidays' colour, unlike a weekday.
    EXPECT_EQ(dayColour(11), dayColour(23));
    EXPECT_NE(dayColour(11), dayColour(10));
}

TEST_F(OpSettingsWindow, NewRestColourAsksOnlyTheLightRefresh)
{
    startUp();
    ui_.answerDecision(QStringLiteral("frmColorPalette"), Value(9));
    RunEditorFrame([] {
        frm動作設定 w;
        ASSERT_TRUE(w.selectTab(2));
        ASSERT_TRUE(w.core().pickRestColour());
        w.cmdClose_Click(0);
    });
    EXPECT_EQ(LastRefreshKind(), 1);
    EXPECT_EQ(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("休み色")).toInt64(), 9);
}

// The impossible-shift editor opens in the input method the display tab
// shows: the ward's stored 略称入力 first, then フラグ入力 chosen there, in
// which the nights the sample forbids open without the mixed-shift warning.
TEST_F(OpSettingsWindow, TheImpossibleShiftEditorOpensInTheMethodTheSettingsShow)
{
    startUp();
    const QString stored = NullToSpc(GetDt(QStringLiteral("T_設定値"), QStringLiteral("不可勤務入力方法")));
    QString shown;
    RunEditorFrame([&] {
        frm動作設定 w;
        ASSERT_TRUE(w.selectTab(3));
        auto* method = w.findChild<QComboBox*>(QStringLiteral("cmb不可勤務入力方法"));
        ASSERT_NE(method, nullptr);
        shown = method->currentText();
        method->setCurrentText(QStringLiteral("フラグ入力"));
        w.cmdClose_Click(0);
    });
    EXPECT_EQ(shown, stored);
    EXPECT_EQ(NullToSpc(GetDt(QStringLiteral("T_設定値"), QStringLiteral("不可勤務入力方法"))), QStringLiteral("フラグ入力"));
    ScriptedUi strict;  // no warning on opening
    ImpossibleShiftEditor e;
    e.load();
    EXPECT_EQ(e.method, fmethod::フラグ入力);
    EXPECT_EQ(e.grid.TextMatrix(MemberIndexOfId(2015), ImpossibleShiftEditor::kFirstDayCol), QString::number(ShiftBit(4) | ShiftBit(5)));
    EXPECT_EQ(strict.messages().size(), 0u);
}

// Both automatic adjustments stored on: the boxes show one of them ticked,
// and closing leaves the database as the boxes show it.
TEST_F(OpSettingsWindow, TheAdjustmentBoxesAndTheDatabaseAgree)
{
    startUp();
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("勤務日数調整"), -1);
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("勤務時間調整"), -1);
    bool days = false, hours = false;
    RunEditorFrame([&] {
        frm動作設定 w;
        ASSERT_TRUE(w.selectTab(2));
        days = w.findChild<QCheckBox*>(QStringLiteral("chk勤務日数自動調整"))->isChecked();
        hours = w.findChild<QCheckBox*>(QStringLiteral("chk勤務時間自動調整"))->isChecked();
        w.cmdClose_Click(0);
    });
    EXPECT_TRUE(days);
    EXPECT_FALSE(hours);
    EXPECT_EQ(NullToZero(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("勤務日数調整"))) != 0, days);
    EXPECT_EQ(NullToZero(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("勤務時間調整"))) != 0, hours);
}

TEST_F(OpSettingsWindow, FixedWednesdayIsInTheHolidayColourAfterClosing)
{
    startUp();
    RunEditorFrame([] {
        frm動作設定 w;
        ASSERT_TRUE(w.selectTab(4));
        auto* wed = w.findChild<QCheckBox*>(QStringLiteral("chk曜日3"));
        ASSERT_NE(wed, nullptr);
        wed->setChecked(true);
        w.cmdClose_Click(0);
    });
    // 6 January 2027 is a Wednesday, 2 January a Saturday (fixed day off).
    for (int d : {6, 13, 20, 27}) EXPECT_EQ(dayColour(d), dayColour(2)) << d;
    EXPECT_NE(dayColour(7), dayColour(6));
}

}  // namespace
}  // namespace ros::test

namespace ros::test {
namespace {

// A highlight formula the store or the reader refuses (too long for its
// field, nested too deep, a 120 KB sum) is applied nowhere: one box, the
// sheet's highlight and T_基本設定 as they were, also after the tab is
// saved; it never reaches the store, not even for a moment (a formula
// stored unread would be put on the sheet at the next start, were the
// program to end before the store is put back). One that both take is
// stored and on the sheet.
TEST_F(OpSettingsWindow, RefusedHighlightIsAppliedNowhereAndAnAcceptedOneIsStoredAndShown)
{
    startUp();
    ScriptedUi strict;
    OperationSettings w;
    ASSERT_TRUE(w.open());
    ASSERT_TRUE(w.selectTab(7));
    const QString base = QStringLiteral("T_基本設定");
    const auto stored = [&] {
        return QStringList{NullToSpc(GetDt(base, QStringLiteral("Excel_Highlight_Formula1"))),
                           GetDt(base, QStringLiteral("Excel_Highlight_Font")).toText(),
                           GetDt(base, QStringLiteral("Excel_Highlight_Interior")).toText()};
    };
    const auto onSheet = [&] {
        QStringList out;
        for (const xl::FormatCondition& c : sheet().formatConditions())
            out << c.appliesTo.address() + QLatin1Char(' ') + c.formulaText + QLatin1Char(' ') +
                       QString::number(c.fill ? qint64(*c.fill) : -1);
        return out;
    };

    // Accepted: stored, and on the sheet.
    const QString accepted = QStringLiteral("=AND(行列ハイライト,ROW()=(行番号+9))");
    w.formula = accepted;
    w.fontCode = 3;
    w.interiorCode = 5;
    ASSERT_TRUE(w.applyHighlight());
    const QStringList storedBefore = stored(), sheetBefore = onSheet();
    EXPECT_EQ(storedBefore, (QStringList{accepted, QStringLiteral("3"), QStringLiteral("5")}));
    ASSERT_EQ(sheetBefore.size(), 1);
    EXPECT_TRUE(sheetBefore[0].contains(accepted));
    EXPECT_TRUE(w.changed[7]);
    w.changed[7] = false;

    // Every highlight formula written to the store, as it is written.
    OpenedCn().execute(QStringLiteral("CREATE TABLE \"highlight_written\" (\"f\" TEXT)"));
    OpenedCn().execute(QStringLiteral("CREATE TRIGGER \"highlight_write\" AFTER UPDATE OF \"Excel_Highlight_Formula1\" ON \"T_基本設定\" "
                                      "BEGIN INSERT INTO \"highlight_written\" VALUES (new.\"Excel_Highlight_Formula1\"); END"));
    const auto written = [] {
        QStringList out;
        db::Recordset rs;
        rs.open(OpenedCn(), QStringLiteral("SELECT \"f\" FROM \"highlight_written\""));
        for (; !rs.eof(); rs.moveNext()) out << rs.value(0).toText().left(40);
        return out;
    };
    const auto repeat = [](const QString& part, int n) {
        QString s;
        for (int i = 0; i < n; ++i) s += part;
        return s;
    };
    const struct {
        const char* what;
        QString formula;
        const char* why;
    } refused[] = {
        {"161 characters, readable", QStringLiteral("=AND(行列ハイライト") + repeat(QStringLiteral(",TRUE"), 28) + QStringLiteral(",ROW()>0)"),
         "100 文字まで"},
        {"a 60,000-term sum", QStringLiteral("=1") + repeat(QStringLiteral("+1"), 59999), "100 文字まで"},
        {"98 signs in 100 characters", QStringLiteral("=") + repeat(QStringLiteral("-"), 98) + QStringLiteral("1"), "入れ子が深すぎます"},
        {"unreadable", QStringLiteral("=AND(行列ハイライト,"), "読めません"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        w.formula = c.formula;
        w.fontCode = 1;
        w.interiorCode = 7;
        strict.answerMsg(answer::Ok, QStringLiteral("条件付き書式記述エラー"));
        EXPECT_FALSE(w.applyHighlight());
        EXPECT_EQ(strict.pending(), 0u);
        ASSERT_FALSE(strict.messages().empty());
        EXPECT_TRUE(strict.messages().back().prompt.contains(QString::fromUtf8(c.why))) << strict.messages().back().prompt.toStdString();
        EXPECT_TRUE(strict.messages().back().prompt.contains(QStringLiteral("行列ハイライトの書式は変わっていません")));
        EXPECT_LT(strict.messages().back().prompt.size(), 600);
        EXPECT_EQ(stored(), storedBefore);
        EXPECT_EQ(onSheet(), sheetBefore);
        EXPECT_FALSE(w.changed[7]);
        EXPECT_EQ(written(), QStringList()) << "the refused formula was written to the store";
    }
    OpenedCn().execute(QStringLiteral("DROP TRIGGER \"highlight_write\""));
    OpenedCn().execute(QStringLiteral("DROP TABLE \"highlight_written\""));
    // Neither the tab's save nor the window's close writes what was refused.
    ASSERT_TRUE(w.selectTab(1));
    EXPECT_EQ(stored(), storedBefore);
    ASSERT_TRUE(w.selectTab(7));
    ASSERT_TRUE(w.close());
    EXPECT_EQ(stored(), storedBefore);
    EXPECT_EQ(onSheet(), sheetBefore);
    EXPECT_EQ(strict.pending(), 0u);
}

TEST_F(OpSettingsWindow, HighlightOkAppliesAndStoresOrRefusesAndStoresNothing)
{
    startUp();
    ScriptedUi strict;
    OperationSettings w;
    ASSERT_TRUE(w.open());
    ASSERT_TRUE(w.selectTab(7));
    const QString formula = w.formula;
    ASSERT_TRUE(formula.startsWith(QStringLiteral("=AND(行列ハイライト")));

    // A formula the workbook cannot read: its error, nothing stored.
    w.formula = QStringLiteral("=AND(行列ハイライト,");
    w.fontCode = 3;
    strict.answerMsg(answer::Ok, QStringLiteral("条件付き書式記述エラー"));
    EXPECT_FALSE(w.applyHighlight());
    EXPECT_EQ(NullToSpc(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("Excel_Highlight_Formula1"))), formula);
    EXPECT_EQ(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("Excel_Highlight_Font")).toInt64(), 15);
    EXPECT_FALSE(w.changed[7]);

    w.formula = formula;
    w.interiorCode = 5;
    const bool wasProtected = sheet().isProtected();
    ASSERT_TRUE(w.applyHighlight());
    EXPECT_EQ(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("Excel_Highlight_Font")).toInt64(), 3);
    EXPECT_EQ(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("Excel_Highlight_Interior")).toInt64(), 5);
    EXPECT_EQ(NullToSpc(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("Excel_Highlight_Formula1"))), formula);
    ASSERT_FALSE(sheet().formatConditions().empty());
    EXPECT_EQ(sheet().formatConditions().back().formulaText, formula);
    EXPECT_EQ(sheet().isProtected(), wasProtected);
    EXPECT_TRUE(w.changed[7]);
    ASSERT_TRUE(w.close());
    // The bound row did not write the old values back.
    EXPECT_EQ(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("Excel_Highlight_Font")).toInt64(), 3);
    EXPECT_EQ(strict.pending(), 0u);
}

}  // namespace
}  // namespace ros::test

namespace ros::test {
namespace {

TEST_F(OpSettingsWindow, StoredShiftGridRefusesAValueWithTheEscapeNote)
{
    startUp();
    sql(QStringLiteral("INSERT INTO \"T_勤務表\" (\"ID\", \"日付\", \"勤務No\") VALUES (1001, '2027-01-05', 2)"));
    ScriptedUi strict;
    frm動作設定 w;
    ASSERT_TRUE(w.selectTab(6));
    auto* grid = w.findChild<QTableView*>(QStringLiteral("DataGrid_全勤務データ"));
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->model()->rowCount(), 1);
    const int col = w.core().allRs.fieldIndex(QStringLiteral("勤務No"));
    strict.answerMsg(answer::Ok);  // the database's refusal
    strict.answerMsg(answer::Ok, QStringLiteral("「ESC」キー"));
    EXPECT_FALSE(grid->model()->setData(grid->model()->index(0, col), QStringLiteral("夜"), Qt::EditRole));
    EXPECT_FALSE(w.core().changed[6]);
    ASSERT_TRUE(grid->model()->setData(grid->model()->index(0, col), 4, Qt::EditRole));
    EXPECT_TRUE(w.core().changed[6]);
    EXPECT_TRUE(ChangedItems().contains(QStringLiteral("過去データ")));
    EXPECT_EQ(Cn().scalar(QStringLiteral("SELECT \"勤務No\" FROM \"T_勤務表\" WHERE \"ID\" = 1001")).toInt64(), 4);
    w.cmdClose_Click(0);
    EXPECT_EQ(gFlags.DataChanged, 1);
    EXPECT_EQ(strict.pending(), 0u);
}

// Return, then Down before the delegate's queued close has run, on a value
// the table refuses: the refusal's boxes run their own loops inside the
// grid's commit, where the queued close arrives. The editor is closed once,
// after the commit, and never reached again.
TEST_F(OpSettingsWindow, StoredShiftGridTypedFastNeverReachesAClosedEditor)
{
    startUp();
    for (const char* day : {"2027-01-05", "2027-01-06"})
        sql(QStringLiteral("INSERT INTO \"T_勤務表\" (\"ID\", \"日付\", \"勤務No\") VALUES (1001, '%1', 2)").arg(QString::fromUtf8(day)));
    QtWarnings warnings;
    ScriptedUi strict;
    strict.atMsg = [](const MsgBoxRequest&) {  // the box's own loop
        QApplication::processEvents();
        QApplication::processEvents();
    };
    frm動作設定 w;
    ASSERT_TRUE(w.selectTab(6));
    w.show();
    auto* grid = w.findChild<QTableView*>(QStringLiteral("DataGrid_全勤務データ"));
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->model()->rowCount(), 2);
    const QModelIndex cell = grid->model()->index(0, w.core().allRs.fieldIndex(QStringLiteral("勤務No")));
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    QLineEdit* editor = nullptr;
    for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible()) editor = e;
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("夜"));
    strict.answerMsg(answer::Ok);  // the database's refusal
    strict.answerMsg(answer::Ok, QStringLiteral("「ESC」キー"));
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Down}) {
        QKeyEvent k(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(editor, &k);
    }
    QApplication::processEvents();
    EXPECT_EQ(strict.pending(), 0u);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>()) EXPECT_FALSE(e->isVisible());
    EXPECT_EQ(warnings.containing(QStringLiteral("does not belong")), QStringList());
    EXPECT_EQ(Cn().scalar(QStringLiteral("SELECT COUNT(*) FROM \"T_勤務表\" WHERE \"ID\" = 1001 AND \"勤務No\" = 2 "
                                         "AND substr(\"日付\", 1, 10) IN ('2027-01-05', '2027-01-06')")).toInt64(), 2);
    w.cmdClose_Click(0);
}

}  // namespace
}  // namespace ros::test

namespace ros::test {
namespace {

TEST_F(OpSettingsWindow, TypedMonthOutsideTheListIsRefusedAndTheTabStripSwitches)
{
    startUp();
    ScriptedUi strict;
    frm動作設定 w;
    w.show();
    auto* strip = w.findChild<QTabBar*>(QStringLiteral("TabStrip1"));
    ASSERT_NE(strip, nullptr);
    strip->setCurrentIndex(0);
    ASSERT_EQ(w.core().currentTab(), 1);
    auto* month = w.findChild<QComboBox*>(QStringLiteral("cmb月"));
    strict.answerMsg(answer::Ok, QStringLiteral("入力に誤りがあります！"));
    month->lineEdit()->setText(QStringLiteral("13"));
    emit month->lineEdit()->editingFinished();
    EXPECT_EQ(strict.messages().back().title, QStringLiteral("cmb月"));
    EXPECT_EQ(gFlags.PeriodChanged, 0);
    EXPECT_EQ(month->count(), 12);  // the typed text is no new item
    strict.answerMsg(answer::Ok, QStringLiteral("日付変更時のご注意"));
    month->lineEdit()->setText(QStringLiteral("3"));
    emit month->lineEdit()->editingFinished();
    EXPECT_EQ(gFlags.PeriodChanged, kPeriodAnotherMonth);
    strip->setCurrentIndex(3);
    EXPECT_EQ(w.core().currentTab(), 4);
    EXPECT_EQ(GetDt(QStringLiteral("T_PrimeData"), QStringLiteral("作成月")).toInt64(), 3);
    w.cmdClose_Click(1);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("動作設定タブNo")).toInt64(), 4);
    EXPECT_EQ(strict.pending(), 0u);
}

}  // namespace
}  // namespace ros::test

namespace ros::test {
namespace {

TEST_F(OpSettingsWindow, AWeightBeingTypedIsCheckedBeforeTheTabIsLeft)
{
    startUp();
    ScriptedUi strict;
    frm動作設定 w;
    w.show();
    w.activateWindow();
    ASSERT_TRUE(w.selectTab(2));
    auto* weight = w.findChild<QComboBox*>(QStringLiteral("cmb最適化荷重0"));
    ASSERT_NE(weight, nullptr);
    w.findChild<QToolButton*>(QStringLiteral("lbl開閉メニュー0"))->click();  // the section opens
    ASSERT_TRUE(weight->isVisible());
    weight->lineEdit()->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(weight->lineEdit()->hasFocus());
    weight->lineEdit()->setText(QStringLiteral("10000"));
    strict.answerMsg(answer::Ok, QStringLiteral("9999以下の値を入力してください。"));
    EXPECT_FALSE(w.selectTab(3));
    EXPECT_EQ(w.core().currentTab(), 2);
    weight->lineEdit()->setText(QStringLiteral("0050"));
    ASSERT_TRUE(w.selectTab(3));
    EXPECT_EQ(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("荷重_総勤務日数_今期")).toInt64(), 50);
    w.cmdClose_Click(0);
    EXPECT_EQ(strict.pending(), 0u);
}

}  // namespace
}  // namespace ros::test

namespace ros::test {
namespace {

TEST_F(OpSettingsWindow, MinimumStaffTypedInTheGridIsStoredOrPutBack)
{
    startUp();
    ScriptedUi strict;
    frm動作設定 w;
    ASSERT_TRUE(w.selectTab(4));
    auto* grid = w.findChild<QTableWidget*>(QStringLiteral("DataGrid_休平日要人数"));
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->rowCount(), 8);
    grid->item(0, 3)->setText(QStringLiteral("4"));
    EXPECT_EQ(Cn().scalar(QStringLiteral("SELECT \"平日人数\" FROM \"T_休平日要人数\" WHERE \"勤務種別\" = 1 ORDER BY rowid DESC")).toInt64(), 4);
    strict.answerMsg(answer::Ok, QStringLiteral("整数"));
    grid->item(0, 4)->setText(QStringLiteral("1.5"));
    EXPECT_EQ(grid->item(0, 4)->text(), QStringLiteral("2"));
    EXPECT_EQ(Cn().scalar(QStringLiteral("SELECT \"休日人数\" FROM \"T_休平日要人数\" WHERE \"勤務種別\" = 1 ORDER BY rowid DESC")).toInt64(), 2);
    w.cmdClose_Click(0);
    EXPECT_EQ(gFlags.DataChanged, 1);
    EXPECT_EQ(strict.pending(), 0u);
}

}  // namespace
}  // namespace ros::test
