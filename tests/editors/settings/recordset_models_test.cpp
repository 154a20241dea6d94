// The item models over a recordset (RecordsetModel: the grids of
// 作成日・動作設定, 集計表 and the table viewer; RosterGridModel: 名簿設定's)
// read nothing past what their recordset holds. A row the recordset no
// longer has (closed, or opened anew elsewhere on fewer rows, and not
// reloaded) shows nothing and takes no edit; once the recordset has ended
// (a member of a window, gone before the window's views, which its hiding
// still asks), the model answers as an empty table.
#include "editors/settings/roster_editor_grid.h"
#include "store/db_fixture.h"
#include "store/recordset_model.h"

#include <functional>
#include <memory>

namespace ros::test {
namespace {

struct ModelKind {
    const char* name;
    std::function<std::unique_ptr<QAbstractItemModel>(db::Connection& cn, db::Recordset& rs)> make;
};

const ModelKind kModels[] = {
    {"RecordsetModel",
     [](db::Connection&, db::Recordset& rs) {
         auto m = std::make_unique<RecordsetModel>(rs);
         m->setEditable(true);
         return std::unique_ptr<QAbstractItemModel>(std::move(m));
     }},
    {"RosterGridModel",
     [](db::Connection& cn, db::Recordset& rs) {
         auto m = std::make_unique<RosterGridModel>(cn, rs);
         m->setEditable(true);
         return std::unique_ptr<QAbstractItemModel>(std::move(m));
     }},
};

class ModelsOverARecordset : public DbFixture {};

TEST_F(ModelsOverARecordset, ReadNothingPastWhatTheRecordsetHolds)
{
    db::Connection cn;
    ASSERT_TRUE(cn.open(BaseDbFile(), gPaths.Db_Password).ok());
    const QString all = QStringLiteral("SELECT * FROM \"T_名簿\"");
    for (const ModelKind& k : kModels) {
        SCOPED_TRACE(k.name);
        auto rs = std::make_unique<db::Recordset>();
        rs->open(cn, all, {}, db::LockType::Optimistic);
        const std::unique_ptr<QAbstractItemModel> m = k.make(cn, *rs);
        ASSERT_EQ(m->rowCount(), 5) << "four rows and the new-row line";
        ASSERT_EQ(m->columnCount(), 3);
        EXPECT_EQ(m->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("氏名"));
        const QModelIndex first = m->index(0, 1), last = m->index(3, 1);
        EXPECT_EQ(m->data(last, Qt::DisplayRole).toString(), QStringLiteral("甲二"));

        // Opened anew elsewhere on one row, not reloaded: the rows past it
        // show nothing and take no edit.
        rs->open(cn, all + QStringLiteral(" WHERE \"職員番号\" = 3"), {}, db::LockType::Optimistic);
        EXPECT_EQ(m->data(first, Qt::DisplayRole).toString(), QStringLiteral("丙"));
        EXPECT_EQ(m->data(last, Qt::DisplayRole).toString(), QString());
        if (auto* r = dynamic_cast<RecordsetModel*>(m.get())) {
            EXPECT_FALSE(r->setData(last, QStringLiteral("丁"), Qt::EditRole));
            EXPECT_FALSE(r->deleteRow(3));
        }
        // Closed: nothing.
        rs->close();
        EXPECT_EQ(m->data(first, Qt::DisplayRole).toString(), QString());
        EXPECT_EQ(m->columnCount(), 0);

        // Ended: an empty table, whatever index a view still holds.
        rs->open(cn, all, {}, db::LockType::Optimistic);
        rs.reset();
        EXPECT_EQ(m->rowCount(), 0);
        EXPECT_EQ(m->columnCount(), 0);
        EXPECT_FALSE(m->headerData(1, Qt::Horizontal, Qt::DisplayRole).isValid());
        EXPECT_FALSE(m->headerData(1, Qt::Vertical, Qt::DisplayRole).isValid());
        EXPECT_EQ(m->data(last, Qt::DisplayRole).toString(), QString());
        EXPECT_FALSE(m->flags(first) & Qt::ItemIsEditable);
        EXPECT_FALSE(m->setData(first, QStringLiteral("丁"), Qt::EditRole));
        if (auto* r = dynamic_cast<RecordsetModel*>(m.get())) {
            EXPECT_FALSE(r->deleteRow(0));
        }
    }
    EXPECT_EQ(peek(BaseDbFile(), QStringLiteral("SELECT group_concat(\"氏名\") FROM \"T_名簿\"")).toText(),
              QStringLiteral("丙,甲,乙,甲二"))
        << "nothing written";
}

}  // namespace
}  // namespace ros::test
