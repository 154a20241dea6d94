// The database window in place of the database program: the tables and
// stored queries of the ward sample, a table opened read-only and then
// edited after "編集可", on the program's keyed connection.
#include "common/change_keys.h"
#include "support/build_paths.h"
#include "store/recordset_model.h"
#include "common/state.h"
#include "store/table_viewer_ui.h"
#include "model/db_window.h"
#include "model/db_window_ui.h"
#include "platform/db/connection.h"
#include "store/connections.h"
#include "store/password_file.h"
#include "store/recordset_access.h"
#include "store/settings.h"
#include "support/fixture.h"
#include "support/scripted_ui.h"
#include "support/utf8_text.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QMouseEvent>
#include <QTableView>
#include <QTreeWidget>

namespace ros::test {
namespace {

// Works on a copy of the sample in the fixture's own directory, so edits made by one test reach
// neither the sample nor the other tests.
class DbWindowTest : public StateFixture {
protected:
    void SetUp() override
    {
        const QString sample = BuildAppDir(u"/rezevu/病棟_30名.mdb");
        // The build writes the sample; without it the test fails, never skips.
        ASSERT_TRUE(QFile::exists(sample)) << "no ward sample: " << sample.toStdString();
        gPaths.DbPath = tmp_.path();
        gPaths.DbName = S("病棟_30名.mdb");
        gPaths.Db_Password = DefaultDbPassword();
        ASSERT_TRUE(QFile::copy(sample, CurrentDbFile()));
        // QFile::copy carries the permissions over, so a copy of a read-only sample could not be
        // edited without this.
        QFile::setPermissions(CurrentDbFile(), QFile::ReadOwner | QFile::WriteOwner);
        // The tests check which change keys are set, so they must start with none.
        ChangeFlagsClear();
    }
    void TearDown() override
    {
        // The recordset reads through a connection, so it is closed before the connections are.
        Rs().close();
        CloseAllCn();
        ChangeFlagsClear();
    }
    // Reads through a connection of its own, so the answer comes from the database file and not
    // from a recordset or model the program still holds. Callers close the program's connections
    // first.
    Value peek(const QString& sql)
    {
        db::Connection cn;
        EXPECT_TRUE(cn.open(CurrentDbFile(), gPaths.Db_Password).ok());
        return cn.scalar(sql);
    }
    static QStringList children(QTreeWidgetItem* parent)
    {
        QStringList out;
        for (int i = 0; i < parent->childCount(); ++i) out << parent->child(i)->text(0);
        return out;
    }
};

TEST_F(DbWindowTest, ListsTheWardSampleAndEditsATableOnlyAfterEditAllowed)
{
    QString path;
    // OpenCn answers true on failure, hence the inverted check.
    ASSERT_FALSE(OpenCn(path));
    // Taken from the database itself, so the number of queries listed in the window is compared
    // with the real one and not with a fixed number.
    const QStringList views = Cn().views();
    frmDbWindow w;
    EXPECT_EQ(w.windowTitle(), S("データベース - 病棟_30名.mdb"));
    ASSERT_EQ(w.lstObjects->topLevelItemCount(), 2);
    const QStringList tables = children(w.lstObjects->topLevelItem(0));
    for (const char* t : {"T_名簿", "T_設定値", "T_PrimeData", "T_勤務種別表", "T_グループ"})
        EXPECT_TRUE(tables.contains(S(t))) << t;
    // SQLite keeps internal tables under this prefix, and they must not be offered for editing.
    EXPECT_FALSE(tables.join(u',').contains(S("sqlite_")));
    EXPECT_EQ(children(w.lstObjects->topLevelItem(1)).size(), views.size());
    // A name that is not a listed object gives no viewer, even when it begins with a real table's
    // name. The same table still opens below.
    EXPECT_EQ(w.OpenObject(S("T_名簿\"; DROP TABLE \"T_名簿")), nullptr);

    frmTable* viewer = w.OpenObject(S("T_名簿"));
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(viewer->opened());
    EXPECT_TRUE(viewer->isVisible());
    RecordsetModel* m = viewer->model();
    // Columns are found by their header, so the test does not depend on their order in the table.
    int nameCol = -1;
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == S("氏名")) nameCol = c;
    ASSERT_GE(nameCol, 0);
    ASSERT_GT(m->rowCount(), 0);
    // Both ways are checked: the flag keeps the view from starting an editor, and setData must
    // refuse a direct call as well.
    EXPECT_FALSE(m->flags(m->index(0, nameCol)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m->setData(m->index(0, nameCol), S("書き換え"), Qt::EditRole));

    viewer->chkAllowEdit()->setChecked(true);
    ASSERT_TRUE(m->flags(m->index(0, nameCol)) & Qt::ItemIsEditable);
    const int idCol = [&] {
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == S("ID")) return c;
        return -1;
    }();
    ASSERT_GE(idCol, 0);
    // Read before the edit, so that the same row can be found again in the file afterwards.
    const QString id = m->data(m->index(0, idCol), Qt::DisplayRole).toString();
    // A click into the grid, then the edit.
    QWidget* vp = viewer->DataGrid_Table()->viewport();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), vp->mapToGlobal(QPointF(5, 5)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // sendEvent delivers the press at once, so the grid has handled it before the edit on the next
    // line.
    QApplication::sendEvent(vp, &press);
    EXPECT_TRUE(m->setData(m->index(0, nameCol), S("看護 花子"), Qt::EditRole));
    viewer->close();
    EXPECT_TRUE(w.changed());
    // The edit has to be in the file by now: closing both leaves peek nothing but the stored row
    // to read.
    Rs().close();
    CloseAllCn();
    EXPECT_EQ(peek(S("SELECT \"氏名\" FROM \"T_名簿\" WHERE \"ID\" = ?1").replace(S("?1"), id)).toText(), S("看護 花子"));
}

TEST_F(DbWindowTest, CommandShowsTheWindowAndMarksEveryKeyAfterAnEdit)
{
    ScriptedUi ui;
    // Two answers are queued, one for each call below: the first window reports no edit, the
    // second reports one. Only the second call may mark the change keys and set DataChanged.
    ui.answerDecision(S("frmDbWindow"), Value(false)).answerDecision(S("frmDbWindow"), Value(true));
    EXPECT_EQ(OpenDbInAccess(-1, true, false), QString());
    EXPECT_TRUE(ChangedItems().isEmpty());
    EXPECT_FALSE(gFlags.DataChanged);
    EXPECT_EQ(OpenDbInAccess(), QString());
    // The window can edit any listed table, so an edit marks the full set of keys and not only
    // those of one table.
    EXPECT_EQ(ChangedItems(), AllChangeKeys());
    EXPECT_TRUE(gFlags.DataChanged);
    CloseAllCn();
    EXPECT_EQ(peek(S("SELECT \"初期画面\" FROM \"T_プログラム設定値\"")).toText(), S("-1"));
}

TEST_F(DbWindowTest, ADatabaseThatCannotBeOpenedIsReportedAndNothingShown)
{
    // An existing file with a wrong password and a file that does not exist must end the same way:
    // one message and the returned error text.
    for (const char* name : {"病棟_30名.mdb", "gone.mdb"}) {
        gPaths.DbName = S(name);
        gPaths.Db_Password = S("not-the-key");
        ScriptedUi ui;
        ui.answerMsg(answer::Ok, S("エラー発生！"));
        EXPECT_EQ(OpenDbInAccess(), S("起動エラー")) << name;
        EXPECT_TRUE(ui.messages().back().buttons & btn::SystemModal);
        // No decision was asked for, which shows that the window was never opened.
        EXPECT_TRUE(ui.decisions().empty());
    }
}

}  // namespace
}  // namespace ros::test
