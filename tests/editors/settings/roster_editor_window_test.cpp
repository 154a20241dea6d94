// The window frm名簿設定 on the ward sample, offscreen: it opens on the
// start tab with its grids laid out, an edit typed through the grid view is
// written when the row is left, a refused leave keeps the strip on its tab,
// and the close buttons close it. Keys typed faster than their events are
// handled never reach a closed cell editor, and a new row that cannot be
// written is dropped by ESC and asked about once by the close.
#include "editors/conditions/ward_sample.h"
#include "editors/settings/roster_editor_ui.h"
#include "support/qt_warnings.h"
#include "support/window_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>

namespace ros::test {
namespace {

class RosterWindow : public WardSampleFixture {
protected:
    // The roster grid's open cell editor, if any.
    static QLineEdit* openEditor(frm名簿設定& w)
    {
        for (QLineEdit* e : w.DataGrid_名簿->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) return e;
        return nullptr;
    }
    // Loaded on a tab (1 the roster, 2 the groups) and shown; false when
    // the load failed.
    static bool shownOn(frm名簿設定& w, int tab)
    {
        gDialog.StartTabNo = tab;
        if (!w.load()) return false;
        w.show();
        return true;
    }
    ScriptedUi ui;
};

TEST_F(RosterWindow, OpensOnTheStartTabAndClosesWithEitherButtonOrEscape)
{
    for (int button : {0, 1, 2}) {  // the two 閉じる, ESC
        gDialog.StartTabNo = 2;
        frm名簿設定 w;
        ASSERT_TRUE(w.load());
        w.show();
        QApplication::processEvents();
        EXPECT_EQ(w.windowTitle(), QStringLiteral("名簿設定"));
        EXPECT_EQ(w.TabStrip1->tabText(0), QStringLiteral("名簿設定　"));
        EXPECT_EQ(w.TabStrip1->currentIndex(), 1);
        EXPECT_EQ(w.DataGrid_グループ->model()->rowCount(), 4);  // three groups and the new-row line
        EXPECT_EQ(w.DataGrid_グループ->columnWidth(1), 1800 / 15);
        w.showTab(1);
        EXPECT_EQ(w.TabStrip1->currentIndex(), 0);
        EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("frMiddle"))->text(), QStringLiteral("全30件"));
        EXPECT_EQ(w.DataGrid_名簿->columnWidth(rostercol::氏名), 1800 / 15);
        if (button == 2) {
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&w, &esc);
        } else {
            w.findChild<QPushButton*>(QStringLiteral("cmdClose%1").arg(button))->click();
        }
        QApplication::processEvents();
        EXPECT_FALSE(w.isVisible());
        EXPECT_TRUE(w.editor().unloaded());
        EXPECT_EQ(gFlags.DataChanged, 0);
    }
}

// ESC in a grid that has the focus takes back what is typed first (an open
// editor, then the row not yet written); with nothing typed left it closes
// the window as 閉じる does. On either tab.
TEST_F(RosterWindow, EscapeInAGridCancelsTheTypingThenClosesTheWindow)
{
    for (int tab : {1, 2}) {
        SCOPED_TRACE(tab);
        frm名簿設定 w;
        ASSERT_TRUE(shownOn(w, tab));
        RosterGridView* grid = tab == 1 ? w.DataGrid_名簿 : w.DataGrid_グループ;
        RosterGridModel& g = tab == 1 ? w.editor().rosterGrid() : w.editor().groupGrid();
        const int col = tab == 1 ? static_cast<int>(rostercol::メモ) : static_cast<int>(groupcol::メモ);
        const QModelIndex cell = g.index(0, col);
        const QString stored = g.text(0, col);
        QApplication::setActiveWindow(&w);
        grid->setFocus();
        grid->setCurrentIndex(cell);
        ASSERT_TRUE(g.typeCell(0, col, QStringLiteral("typed")));  // pending, not written
        grid->edit(cell);
        QApplication::processEvents();
        const auto esc = [&] { PressEsc(&w); };
        const auto editorOpen = [&] {
            for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
                if (e->isVisible()) return true;
            return false;
        };
        ASSERT_TRUE(editorOpen());
        esc();  // the editor closes
        EXPECT_FALSE(editorOpen());
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(g.hasPending());
        esc();  // the row goes back
        EXPECT_TRUE(w.isVisible());
        EXPECT_FALSE(g.hasPending());
        EXPECT_EQ(g.text(0, col), stored);
        ASSERT_EQ(w.focusWidget(), grid);
        esc();  // as 閉じる
        EXPECT_FALSE(w.isVisible());
        EXPECT_TRUE(w.editor().unloaded());
    }
    EXPECT_EQ(ui.pending(), 0u);
}

TEST_F(RosterWindow, TypedRowIsWrittenWhenTheGridLeavesIt)
{
    gDialog.StartTabNo = 1;
    frm名簿設定 w;
    ASSERT_TRUE(w.load());
    w.show();
    QAbstractItemModel* m = w.DataGrid_名簿->model();
    const int row = 30;
    ASSERT_TRUE(m->setData(m->index(row, rostercol::ID), QStringLiteral("4001")));
    ASSERT_TRUE(m->setData(m->index(row, rostercol::氏名), QStringLiteral("新人 太郎")));
    w.DataGrid_名簿->setCurrentIndex(m->index(row, rostercol::氏名));
    w.DataGrid_名簿->setCurrentIndex(m->index(0, rostercol::氏名));  // leaves the row
    QApplication::processEvents();
    EXPECT_EQ(Cn().scalar(QStringLiteral("SELECT \"氏名\" FROM \"T_名簿\" WHERE \"ID\" = 4001")).toText(), QStringLiteral("新人 太郎"));
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("frMiddle"))->text(), QStringLiteral("全31件"));

    // A row the table refuses keeps the grid on it and the strip on its tab.
    ASSERT_TRUE(m->setData(m->index(31, rostercol::ID), QStringLiteral("4002")));
    ui.answerMsg(answer::Ok, QStringLiteral("氏名 は必須です。"));
    w.showTab(2);
    QApplication::processEvents();
    EXPECT_EQ(w.TabStrip1->currentIndex(), 0);
    EXPECT_EQ(w.editor().currentTab(), 1);
    EXPECT_EQ(ui.pending(), 0u);
    w.editor().rosterGrid().cancelEdit();
    w.findChild<QPushButton*>(QStringLiteral("cmdClose0"))->click();
    EXPECT_TRUE(w.editor().unloaded());
    EXPECT_EQ(gFlags.DataChanged, 1);
}

TEST_F(RosterWindow, RefusedCellReopensWithTheTypedTextUntilEscape)
{
    gDialog.StartTabNo = 1;
    frm名簿設定 w;
    ASSERT_TRUE(w.load());
    w.show();
    QAbstractItemModel* m = w.DataGrid_名簿->model();
    const QModelIndex cell = m->index(1, rostercol::ID);
    const QString stored = cell.data().toString();
    w.DataGrid_名簿->setCurrentIndex(cell);
    w.DataGrid_名簿->edit(cell);
    auto* editor = openEditor(w);
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("0"));
    ui.answerMsg(answer::Ok, QStringLiteral("１以上の整数を入力して下さい！"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(editor, &enter);
    QApplication::processEvents();
    EXPECT_EQ(ui.pending(), 0u);
    editor = openEditor(w);
    ASSERT_NE(editor, nullptr);  // open again on the refused cell
    EXPECT_EQ(editor->text(), QStringLiteral("0"));
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(editor, &esc);
    QApplication::processEvents();
    EXPECT_EQ(openEditor(w), nullptr);
    EXPECT_EQ(cell.data().toString(), stored);
    EXPECT_FALSE(w.editor().rosterGrid().hasRefusedCell());
}

// 除外 of the last member, then the new-row line: 1, Return, Down, round
// after round, the keys coming faster than the events they post (Down
// before the delegate's queued close of the editor, the deletes first as
// the wait's loop once sent them), and the message box of the new row's
// refusal running its own loop. No editor is touched once closed, the
// member's row is written, and ESC drops the new row.
TEST_F(RosterWindow, FastKeysInTheLastRowsNeverReachAClosedEditor)
{
    QtWarnings warnings;
    ui.atMsg = [](const MsgBoxRequest&) {  // the box's own loop
        QApplication::processEvents();
        QApplication::processEvents();
    };
    frm名簿設定 w;
    ASSERT_TRUE(shownOn(w, 1));
    RosterGridView* grid = w.DataGrid_名簿;
    RosterGridModel& g = w.editor().rosterGrid();
    const auto press = [](QWidget* to, Qt::Key key) {
        QKeyEvent k(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(to, &k);
    };
    const int last = g.dataRows() - 1, fresh = g.dataRows();
    const QString lastId = g.text(last, rostercol::ID);
    for (int round = 0; round < 4; ++round) {
        const int row = round == 0 ? last : fresh;
        const QModelIndex cell = g.index(row, rostercol::除外);
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        auto* editor = openEditor(w);
        ASSERT_NE(editor, nullptr) << round;
        editor->setText(QStringLiteral("1"));
        if (round > 0) ui.answerMsg(answer::Ok, QStringLiteral("[ID] の入力値を確認して下さい。"));
        press(editor, Qt::Key_Return);
        press(openEditor(w) ? openEditor(w) : static_cast<QWidget*>(grid), Qt::Key_Down);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        EXPECT_EQ(openEditor(w), nullptr) << round;
        EXPECT_EQ(grid->currentIndex().row(), fresh) << round;
    }
    EXPECT_EQ(ui.pending(), 0u);
    EXPECT_EQ(warnings.containing(QStringLiteral("does not belong")), QStringList());
    EXPECT_NE(Cn().scalar(QStringLiteral("SELECT \"除外\" FROM \"T_名簿\" WHERE \"ID\" = ?1"), {Value(lastId)}).toInt64(), 0);
    EXPECT_EQ(g.dataRows(), fresh);
    EXPECT_EQ(g.pendingRow(), fresh);
    EXPECT_EQ(g.headerData(fresh, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("●"));

    press(grid, Qt::Key_Escape);  // 入力取り消し
    EXPECT_FALSE(g.hasPending());
    EXPECT_EQ(g.text(fresh, rostercol::除外), QString());
    EXPECT_EQ(g.headerData(fresh, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("*"));
    w.findChild<QPushButton*>(QStringLiteral("cmdClose1"))->click();  // nothing left to ask about
    QApplication::processEvents();
    EXPECT_TRUE(w.editor().unloaded());
    EXPECT_EQ(Cn().scalar(QStringLiteral("SELECT COUNT(*) FROM \"T_名簿\"")).toInt64(), fresh);
}

// A value typed into the new-row line, then another row: the row is
// refused (no ID, no group name). ESC drops it (also in the group grid's
// colour column, which takes digits only); 閉じる and the close box ask
// once whether to drop it: キャンセル keeps the window on the row, OK
// closes it. Nothing is written.
TEST_F(RosterWindow, AnIncompleteNewRowGoesWithEscOrWithTheClosesOneQuestion)
{
    const QString ask = QStringLiteral("入力を取り消して閉じますか？");
    struct Tab {
        int tab;
        int col;
        const char* text;
        const char* refusal;
        const char* table;
        const char* key;
    };
    const Tab tabs[] = {{1, rostercol::氏名, "新人", "ID は必須です。", "T_名簿", "ID"},
                        {2, groupcol::色, "5", "グループ名は必須です。", "T_グループ", "グループNo"}};
    for (const Tab& t : tabs)
        for (const char* way : {"Esc", "閉じる", "close box"}) {
            SCOPED_TRACE(std::string(way) + " on tab " + std::to_string(t.tab));
            frm名簿設定 w;
            ASSERT_TRUE(shownOn(w, t.tab));
            RosterGridView* grid = t.tab == 1 ? w.DataGrid_名簿 : w.DataGrid_グループ;
            RosterGridModel& g = t.tab == 1 ? w.editor().rosterGrid() : w.editor().groupGrid();
            const int fresh = g.dataRows();
            const QString before = dump(QString::fromUtf8(t.table), QString::fromUtf8(t.key));
            grid->setFocus();
            ASSERT_TRUE(g.setData(g.index(fresh, t.col), QString::fromUtf8(t.text), Qt::EditRole));
            grid->setCurrentIndex(g.index(fresh, t.col));
            ui.answerMsg(answer::Ok, QString::fromUtf8(t.refusal));
            grid->setCurrentIndex(g.index(0, t.col));
            QApplication::processEvents();
            EXPECT_EQ(grid->currentIndex().row(), fresh);  // the grid stays on the row
            grid->setCurrentIndex(g.index(fresh, 0));
            grid->setCurrentIndex(g.index(fresh, t.col));  // the typed cell current again
            const size_t asked = ui.messages().size();
            const auto close = [&] {
                if (std::string_view(way) == "閉じる")
                    w.findChild<QPushButton*>(QStringLiteral("cmdClose1"))->click();
                else
                    PressCloseBox(&w);
                QApplication::processEvents();
            };
            if (std::string_view(way) == "Esc") {
                PressEsc(&w);
                EXPECT_FALSE(g.hasPending());
                close();  // nothing typed is left: no question
                EXPECT_EQ(ui.messages().size(), asked);
            } else {
                ui.answerMsg(answer::Cancel, ask);
                close();
                EXPECT_TRUE(w.isVisible());
                EXPECT_EQ(g.text(fresh, t.col), QString::fromUtf8(t.text));
                ui.answerMsg(answer::Ok, ask);
                close();
                ASSERT_EQ(ui.messages().size(), asked + 2);
                for (size_t i = asked; i < asked + 2; ++i) EXPECT_EQ(ui.messages()[i].title, QStringLiteral("確認"));
                EXPECT_TRUE(ui.messages().back().prompt.contains(QString::fromUtf8(t.refusal)));
            }
            EXPECT_FALSE(w.isVisible());
            EXPECT_TRUE(w.editor().unloaded());
            EXPECT_EQ(ui.pending(), 0u);
            EXPECT_EQ(dump(QString::fromUtf8(t.table), QString::fromUtf8(t.key)), before);
        }
}

TEST_F(RosterWindow, ShownModelessAndWaitedForUntilClosed)
{
    gDialog.StartTabNo = 2;
    bool seen = false;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("frm名簿設定") && w->isVisible()) {
                seen = static_cast<frm名簿設定*>(w)->editor().currentTab() == 2;
                w->findChild<QPushButton*>(QStringLiteral("cmdClose1"))->click();
            }
    });
    ShowRosterEditor();
    EXPECT_TRUE(seen);
}

TEST_F(RosterWindow, FailedOpenShowsTheErrorAndLoadsNoTab)
{
    gPaths.DbName = QStringLiteral("missing.mdb");
    frm名簿設定 w;
    ui.answerMsg(answer::Ok);
    EXPECT_FALSE(w.load());
    EXPECT_EQ(w.editor().currentTab(), 0);
    w.close();
    EXPECT_EQ(gFlags.DataChanged, 0);
}

}  // namespace
}  // namespace ros::test
