// The bound grids' view never touches a cell editor once it is closed:
// keys typed faster than the events they post are delivered (Return, then
// Down before the delegate's queued close has run), the deletes sent ahead
// of the queue, and a message box's loop inside the model's write, which
// runs the queued close while the view still commits the editor. Qt's own
// view then read a deleted editor (or told "called with an editor that
// does not belong to this view").
#include "common/bound_grid_view_ui.h"
#include "platform/ui/ui.h"
#include "support/fixture.h"
#include "support/qt_warnings.h"
#include "support/scripted_ui.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

namespace ros::test {
namespace {

// A column of texts; "x" is refused with a message box, as a bound
// grid's model refuses a value the database will not take.
class CheckedColumn : public QAbstractTableModel {
public:
    QStringList cells{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    int writes = 0;
    // The editor under commit, and whether it outlived the refusal's box
    // (the view's commit goes on with it after the write returns).
    QPointer<QWidget> committing;
    bool outlivedTheBox = false;
    int rowCount(const QModelIndex& p = QModelIndex()) const override { return p.isValid() ? 0 : static_cast<int>(cells.size()); }
    int columnCount(const QModelIndex& p = QModelIndex()) const override { return p.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex& i, int role) const override
    {
        return role == Qt::DisplayRole || role == Qt::EditRole ? QVariant(cells.at(i.row())) : QVariant();
    }
    Qt::ItemFlags flags(const QModelIndex& i) const override { return QAbstractTableModel::flags(i) | Qt::ItemIsEditable; }
    bool setData(const QModelIndex& i, const QVariant& v, int role) override
    {
        if (role != Qt::EditRole) return false;
        if (v.toString() == QStringLiteral("x")) {
            MsgBox(QStringLiteral("数字を入力して下さい"), btn::OkOnly);
            outlivedTheBox = !committing.isNull();
            return false;
        }
        cells[i.row()] = v.toString();
        ++writes;
        emit dataChanged(i, i);
        return true;
    }
};

class BoundGridViewTest : public StateFixture {
protected:
    BoundGridViewTest()
    {
        view.setModel(&model);
        view.show();
        QApplication::processEvents();
    }
    // Opens the editor of a row and types text into it.
    QLineEdit* typeInto(int row, const QString& text)
    {
        const QModelIndex at = model.index(row, 0);
        view.setCurrentIndex(at);
        view.edit(at);
        auto* e = qobject_cast<QLineEdit*>(view.openEditor());
        if (e) e->setText(text);
        return e;
    }
    static void press(QWidget* to, Qt::Key key)
    {
        QKeyEvent k(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(to, &k);
    }
    QStringList notBelonging() const { return warnings.containing(QStringLiteral("does not belong")); }

    QtWarnings warnings;
    CheckedColumn model;
    BoundGridView view;
    ScriptedUi ui;
};

TEST_F(BoundGridViewTest, ReturnThenDownBeforeTheQueuedCloseWritesOnceAndClosesOnce)
{
    for (const bool deletesFirst : {false, true}) {
        QLineEdit* e = typeInto(0, QStringLiteral("7"));
        ASSERT_NE(e, nullptr);
        press(e, Qt::Key_Return);  // the delegate's close is queued
        press(e, Qt::Key_Down);    // the view commits and closes the editor itself
        EXPECT_EQ(view.currentIndex().row(), 1);
        EXPECT_EQ(view.openEditor(), nullptr);
        // The old wait loop sent the deletes ahead of the queued close.
        if (deletesFirst) QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        EXPECT_EQ(model.cells.at(0), QStringLiteral("7"));
        EXPECT_EQ(model.writes, 1) << deletesFirst;
        EXPECT_EQ(notBelonging(), QStringList()) << deletesFirst;
        model.writes = 0;
    }
}

// The message box of a refused value runs its own loop inside the view's
// commit of the editor: the delegate's queued close runs there, and the
// deletes its loop sends. The editor outlives the commit and is closed
// once, after it.
TEST_F(BoundGridViewTest, AQueuedCloseInsideTheRefusalsBoxWaitsForTheCommit)
{
    ui.atMsg = [](const MsgBoxRequest&) {
        QApplication::processEvents();
        QApplication::processEvents();
    };
    QLineEdit* e = typeInto(1, QStringLiteral("x"));
    ASSERT_NE(e, nullptr);
    model.committing = e;
    ui.answerMsg(answer::Ok, QStringLiteral("数字を入力して下さい"));
    press(e, Qt::Key_Return);
    press(e, Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_EQ(ui.pending(), 0u);
    EXPECT_TRUE(model.outlivedTheBox);
    EXPECT_EQ(view.currentIndex().row(), 2);
    EXPECT_EQ(view.openEditor(), nullptr);
    EXPECT_EQ(model.cells.at(1), QStringLiteral("2"));  // refused, kept as stored
    EXPECT_EQ(model.writes, 0);
    EXPECT_EQ(notBelonging(), QStringList());

    // The grid edits on as before.
    e = typeInto(2, QStringLiteral("9"));
    ASSERT_NE(e, nullptr);
    press(e, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(model.cells.at(2), QStringLiteral("9"));
    EXPECT_EQ(view.openEditor(), nullptr);
    EXPECT_EQ(notBelonging(), QStringList());
}

}  // namespace
}  // namespace ros::test
