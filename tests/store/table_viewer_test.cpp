#include "store/recordset_model.h"
#include "common/state.h"
#include "store/table_viewer_ui.h"
#include "store/db_fixture.h"
#include "support/scripted_ui.h"

#include <QCheckBox>
#include <QTableView>

namespace ros::test {
namespace {

class TableViewerTest : public DbFixture {};

TEST_F(TableViewerTest, ReadOnlyUntilEditAllowedThenEditsReachTheDatabase)
{
    frmTable w(frmTable::Source::Table, QStringLiteral("T_名簿"));
    ASSERT_TRUE(w.opened());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("テーブル編集(T_名簿)"));
    RecordsetModel* m = w.model();
    EXPECT_EQ(m->rowCount(), 4);
    EXPECT_EQ(m->columnCount(), 3);
    EXPECT_EQ(m->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("氏名"));
    EXPECT_EQ(m->data(m->index(2, 2), Qt::DisplayRole).toString(), QString());  // Null
    EXPECT_FALSE(m->flags(m->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(m->setData(m->index(0, 1), QStringLiteral("x"), Qt::EditRole));
    EXPECT_EQ(w.DataGrid_Table()->palette().color(QPalette::Base), QColor(0xE0, 0xE0, 0xE0));

    w.chkAllowEdit()->setChecked(true);
    EXPECT_TRUE(m->flags(m->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_EQ(m->rowCount(), 5);  // the new-record row
    EXPECT_TRUE(m->setData(m->index(0, 1), QStringLiteral("丙丙"), Qt::EditRole));
    EXPECT_TRUE(m->setData(m->index(4, 1), QStringLiteral("丁"), Qt::EditRole));
    EXPECT_EQ(m->rowCount(), 6);
    EXPECT_TRUE(m->deleteRow(1));
    EXPECT_EQ(peek(BaseDbFile(), QStringLiteral("SELECT \"氏名\" FROM \"T_名簿\" WHERE \"職員番号\" = 3")).toText(),
              QStringLiteral("丙丙"));
    EXPECT_EQ(peek(BaseDbFile(), QStringLiteral("SELECT COUNT(*) FROM \"T_名簿\" WHERE \"氏名\" = '丁'")).toInt64(), 1);
    EXPECT_EQ(peek(BaseDbFile(), QStringLiteral("SELECT COUNT(*) FROM \"T_名簿\" WHERE \"氏名\" = '甲'")).toInt64(), 0);

    // A value the column cannot take is refused with a message; nothing changes.
    ScriptedUi ui;
    ui.answerMsg(answer::Ok);
    EXPECT_FALSE(m->setData(m->index(0, 0), QStringLiteral("abc"), Qt::EditRole));
}

// A megabyte pasted into a number column is refused with a box that quotes
// its first 120 characters on one line.
TEST_F(TableViewerTest, APasteANumberColumnCannotHoldIsQuotedShort)
{
    frmTable w(frmTable::Source::Table, QStringLiteral("T_名簿"));
    ASSERT_TRUE(w.opened());
    w.chkAllowEdit()->setChecked(true);
    RecordsetModel* m = w.model();
    const QString pasted = QStringLiteral("12\t並び順\n").repeated((1 << 20) / 7);
    ScriptedUi ui;
    ui.answerMsg(answer::Ok, QStringLiteral("データ型変換エラーです。"));
    EXPECT_FALSE(m->setData(m->index(0, 0), pasted, Qt::EditRole));
    ASSERT_EQ(ui.messages().size(), 1u);
    const QString prompt = ui.messages().front().prompt;
    EXPECT_LT(prompt.size(), 200) << prompt.toStdString();
    EXPECT_FALSE(prompt.contains(QLatin1Char('\n'))) << prompt.toStdString();
    EXPECT_TRUE(prompt.contains(QStringLiteral("12\u2409並び順\u240A12"))) << prompt.toStdString();
}

TEST_F(TableViewerTest, OnlyTablesOfTheCatalogueAreOpened)
{
    ScriptedUi ui;
    ui.answerMsg(answer::Ok, QStringLiteral("はありません"));
    frmTable w(frmTable::Source::Table, QStringLiteral("T_名簿\"; DROP TABLE \"T_名簿"));
    EXPECT_FALSE(w.opened());
    EXPECT_EQ(w.model()->rowCount(), 0);
    EXPECT_EQ(peek(BaseDbFile(), QStringLiteral("SELECT COUNT(*) FROM \"T_名簿\"")).toInt64(), 4);

    frmTable q(frmTable::Source::Query, QStringLiteral("SELECT \"氏名\" FROM \"T_名簿\" WHERE \"職員番号\" = 1"));
    EXPECT_TRUE(q.opened());
    EXPECT_EQ(q.model()->rowCount(), 2);
}

}  // namespace
}  // namespace ros::test
