// The window frm名簿設定 on the ward sample, offscreen: it opens on the
// start tab with its grids laid out, an edit typed through the grid view is
// written when the row is left, a refused leave keeps the strip on its tab,
// and the close buttons close it.
#include "editors/conditions/ward_sample.h"
#include "editors/settings/roster_editor_ui.h"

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
