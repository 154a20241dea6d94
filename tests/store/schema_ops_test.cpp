#include "support/fixture.h"

#include "platform/db/connection.h"
#include "store/defaults.h"
#include "store/schema.h"
#include "store/schema_ops.h"

#include <gtest/gtest.h>

namespace ros {
namespace {

using namespace ros::schema;

class SchemaOpsTest : public test::StateFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(cn.open(path(QStringLiteral("o.mde")), QStringLiteral("pw"), db::OpenMode::CreateIfMissing).ok());
        cn.execute(QStringLiteral("CREATE TABLE T_a (No int NOT NULL, 名前 text(10), メモ text(20), PRIMARY KEY (No))"));
        cn.execute(QStringLiteral("CREATE INDEX ix_a ON T_a (名前)"));
        cn.execute(QStringLiteral("INSERT INTO T_a VALUES (1, 'い', 'm1'), (2, 'ろ', NULL), (3, 'は', 'm3')"));
    }
    qint64 rows(const QString& t) { return cn.scalar(QStringLiteral("SELECT count(*) FROM ") + db::quoteIdent(t)).toInt64(); }
    QString type(const QString& t, const QString& c)
    {
        for (const auto& x : cn.columns(t))
            if (x.name == c) return x.declType;
        return {};
    }
    db::Connection cn;
};

TEST_F(SchemaOpsTest, CreateAndAddReadTheCatalogue)
{
    EXPECT_EQ(CreateTable(cn, QStringLiteral("T_b (x int, y LONGTEXT)")), 0);
    EXPECT_EQ(CreateTable(cn, QStringLiteral("t_B (x int)")), 1);
    EXPECT_EQ(CreateTable(cn, QStringLiteral("T_曜日別条件")), 0);  // a schema table: its columns and key
    EXPECT_TRUE(hasPrimaryKey(cn, QStringLiteral("T_曜日別条件")));
    EXPECT_EQ(CreateTable(cn, QStringLiteral("T_知らない")), -1);
    // a statement the engine cannot parse is a failure, never "exists"
    EXPECT_EQ(CreateTable(cn, QStringLiteral("T_c (x int,,)")), -1);
    EXPECT_FALSE(lastSchemaError().isEmpty());

    EXPECT_EQ(AddField(cn, QStringLiteral("T_b"), QStringLiteral("z   text(5)"), QStringLiteral("z"), Value("abc")), 0);
    EXPECT_EQ(AddField(cn, QStringLiteral("T_b"), QStringLiteral("Z int"), QStringLiteral("Z"), Value(9)), 1);
    EXPECT_EQ(AddField(cn, QStringLiteral("T_b"), QStringLiteral("w"), QString(), Value()), -1);
    EXPECT_EQ(AddField(cn, QStringLiteral("T_none"), QStringLiteral("w int"), QString(), Value()), -1);
    EXPECT_EQ(AddField(cn, QStringLiteral("T_b"), QStringLiteral("w int bogus((")), -1);
    EXPECT_FALSE(FieldExists(cn, QStringLiteral("T_b"), QStringLiteral("w")));
    // a value that does not fit: the column is not added either
    EXPECT_EQ(AddField(cn, QStringLiteral("T_a"), QStringLiteral("v text(2)"), QStringLiteral("v"), Value("long")), -1);
    EXPECT_FALSE(FieldExists(cn, QStringLiteral("T_a"), QStringLiteral("v")));
    EXPECT_EQ(AddField(cn, QStringLiteral("T_a"), QStringLiteral("v text(2)"), QStringLiteral("v"), Value("ok")), 0);
    EXPECT_EQ(cn.scalar(QStringLiteral("SELECT count(*) FROM T_a WHERE v = 'ok'")), Value(3));
    EXPECT_TRUE(FieldExists(cn, QStringLiteral("t_a"), QStringLiteral("V")));
    EXPECT_TRUE(TableExists(cn, QStringLiteral("t_A")));
    EXPECT_FALSE(TableExists(cn, QStringLiteral("T_none")));
}

TEST_F(SchemaOpsTest, RebuildsKeepRowsTypesAndOtherColumns)
{
    EXPECT_EQ(AlterColumn(cn, QStringLiteral("T_a"), QStringLiteral("メモ"), QStringLiteral("text(200)")), 0);
    EXPECT_EQ(type(QStringLiteral("T_a"), QStringLiteral("メモ")), QStringLiteral("text(200)"));
    EXPECT_EQ(type(QStringLiteral("T_a"), QStringLiteral("名前")), QStringLiteral("text(10)"));
    EXPECT_TRUE(hasPrimaryKey(cn, QStringLiteral("T_a")));
    EXPECT_EQ(cn.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'ix_a'")), Value(1));
    EXPECT_EQ(rows(QStringLiteral("T_a")), 3);
    EXPECT_EQ(AlterColumn(cn, QStringLiteral("T_a"), QStringLiteral("ない"), QStringLiteral("int")), -1);

    EXPECT_EQ(DropPrimaryKey(cn, QStringLiteral("T_a")), 0);
    EXPECT_FALSE(hasPrimaryKey(cn, QStringLiteral("T_a")));
    EXPECT_FALSE(hasIndexes(cn, QStringLiteral("T_a")));
    EXPECT_EQ(DropPrimaryKey(cn, QStringLiteral("T_a")), 0);  // nothing to remove
    EXPECT_EQ(rows(QStringLiteral("T_a")), 3);

    cn.execute(QStringLiteral("INSERT INTO T_a VALUES (3, 'に', NULL)"));
    EXPECT_EQ(AddPrimaryKey(cn, QStringLiteral("T_a"), QStringLiteral("no")), -1);  // duplicate key
    EXPECT_TRUE(lastSchemaError().contains(QStringLiteral("T_a")));
    EXPECT_EQ(rows(QStringLiteral("T_a")), 4);
    EXPECT_FALSE(hasPrimaryKey(cn, QStringLiteral("T_a")));
    EXPECT_FALSE(TableExists(cn, QStringLiteral("T_a_tmp000")));
    cn.execute(QStringLiteral("DELETE FROM T_a WHERE 名前 = 'に'"));
    EXPECT_EQ(AddPrimaryKey(cn, QStringLiteral("T_a"), QStringLiteral("No")), 0);
    EXPECT_TRUE(hasPrimaryKey(cn, QStringLiteral("T_a")));
    EXPECT_EQ(RebuildViaTemp(cn, QStringLiteral("T_a")), 0);
    EXPECT_FALSE(hasPrimaryKey(cn, QStringLiteral("T_a")));
    EXPECT_EQ(cn.scalar(QStringLiteral("SELECT メモ FROM T_a WHERE No = 3")), Value("m3"));

    // a leftover copy of an earlier failure is never overwritten
    cn.execute(QStringLiteral("CREATE TABLE T_a_tmp000 (keep int)"));
    EXPECT_EQ(RebuildViaTemp(cn, QStringLiteral("T_a")), 0);
    EXPECT_TRUE(TableExists(cn, QStringLiteral("T_a_tmp000")));
}

TEST_F(SchemaOpsTest, CopyAndDrop)
{
    EXPECT_EQ(CopyTable(cn, QStringLiteral("T_none"), QStringLiteral("T_a")), -1);
    EXPECT_EQ(rows(QStringLiteral("T_a")), 3);
    EXPECT_EQ(CopyTable(cn, QStringLiteral("T_a"), QStringLiteral("202404_T_a")), 0);
    EXPECT_EQ(type(QStringLiteral("202404_T_a"), QStringLiteral("名前")), QStringLiteral("text(10)"));
    EXPECT_EQ(rows(QStringLiteral("202404_T_a")), 3);
    cn.execute(QStringLiteral("DELETE FROM T_a WHERE No = 1"));
    EXPECT_EQ(CopyTable(cn, QStringLiteral("T_a"), QStringLiteral("202404_T_a")), 0);  // replaced
    EXPECT_EQ(rows(QStringLiteral("202404_T_a")), 2);
    EXPECT_EQ(DropTable(cn, QStringLiteral("202404_t_a")), 0);
    EXPECT_FALSE(TableExists(cn, QStringLiteral("202404_T_a")));
    EXPECT_EQ(DropTable(cn, QStringLiteral("202404_T_a")), 0);

    // a copy of a stored query declares the query's column types
    for (const auto& t : tables())
        if (t.name == QLatin1String("T_PrimeData")) cn.execute(createTableSql(t));
    cn.execute(QStringLiteral("INSERT INTO T_PrimeData (作成年, 作成月, 作成開始日, 月日数) VALUES (2024, 2, 16, 29)"));
    const ViewDef* v = findView(QStringLiteral("q_休日_exl"));
    ASSERT_NE(v, nullptr);
    cn.execute(QStringLiteral("CREATE VIEW %1 AS %2").arg(db::quoteIdent(v->name), v->sql));
    EXPECT_EQ(CopyTable(cn, QStringLiteral("Q_休日_exl"), QStringLiteral("T_休日リスト")), 0);
    EXPECT_EQ(rows(QStringLiteral("T_休日リスト")), 29);
    EXPECT_EQ(type(QStringLiteral("T_休日リスト"), QStringLiteral("d")), QStringLiteral("date"));
    EXPECT_EQ(type(QStringLiteral("T_休日リスト"), QStringLiteral("休日")), QStringLiteral("int"));
    EXPECT_EQ(cn.scalar(QStringLiteral("SELECT d || ' ' || w FROM T_休日リスト WHERE 日 = 1")), Value("2024-02-16 6"));
    EXPECT_EQ(cn.scalar(QStringLiteral("SELECT d FROM T_休日リスト WHERE 日 = 29")), Value(QDate(2024, 3, 15)));

    // Further columns after the source's, empty; the same copy again takes
    // the rows in place (the schema unchanged), any other remakes it.
    const auto version = [&] { return cn.scalar(QStringLiteral("PRAGMA schema_version")).toInt64(); };
    const QStringList extra{QStringLiteral("\"祝日名\" text(20)")};
    EXPECT_EQ(CopyTableAdding(cn, QStringLiteral("Q_休日_exl"), QStringLiteral("T_休日リスト"), extra), 0);
    EXPECT_EQ(type(QStringLiteral("T_休日リスト"), QStringLiteral("祝日名")), QStringLiteral("text(20)"));
    cn.execute(QStringLiteral("UPDATE T_休日リスト SET 祝日名 = 'x'"));
    const qint64 made = version();
    EXPECT_EQ(CopyTableAdding(cn, QStringLiteral("Q_休日_exl"), QStringLiteral("T_休日リスト"), extra), 0);
    EXPECT_EQ(version(), made);
    EXPECT_EQ(rows(QStringLiteral("T_休日リスト")), 29);
    EXPECT_EQ(cn.scalar(QStringLiteral("SELECT count(*) FROM T_休日リスト WHERE 祝日名 IS NULL")), Value(29));
    EXPECT_EQ(CopyTable(cn, QStringLiteral("Q_休日_exl"), QStringLiteral("T_休日リスト")), 0);
    EXPECT_NE(version(), made);
    EXPECT_EQ(type(QStringLiteral("T_休日リスト"), QStringLiteral("祝日名")), QString());
}

// A copy with a key: made with it where the rows allow, copied without it
// where they repeat a value, and copied quietly without it where the
// source has no such column (no failure left to read).
TEST_F(SchemaOpsTest, CopyWithKey)
{
    const auto keyed = [&](const QString& table) { return hasPrimaryKey(cn, table); };
    cn.execute(QStringLiteral("CREATE TABLE T_b (No int, 名前 text(10)); INSERT INTO T_b VALUES (1, 'い'), (2, 'ろ')"));
    EXPECT_EQ(CopyTableWithKey(cn, QStringLiteral("T_b"), QStringLiteral("202404_T_b"), QStringLiteral("no")), 0);
    EXPECT_TRUE(keyed(QStringLiteral("202404_T_b")));
    cn.execute(QStringLiteral("INSERT INTO T_b VALUES (1, 'は')"));
    EXPECT_EQ(CopyTableWithKey(cn, QStringLiteral("T_b"), QStringLiteral("202404_T_b"), QStringLiteral("No")), 1);
    EXPECT_FALSE(keyed(QStringLiteral("202404_T_b")));
    EXPECT_EQ(rows(QStringLiteral("202404_T_b")), 3);
    EXPECT_EQ(CopyTableWithKey(cn, QStringLiteral("T_b"), QStringLiteral("202405_T_b"), QStringLiteral("none")), 1);
    EXPECT_EQ(rows(QStringLiteral("202405_T_b")), 3);
    EXPECT_TRUE(lastSchemaError().isEmpty()) << lastSchemaError().toStdString();
    EXPECT_EQ(CopyTableWithKey(cn, QStringLiteral("T_none"), QStringLiteral("202405_T_b"), QStringLiteral("No")), -1);
    EXPECT_EQ(rows(QStringLiteral("202405_T_b")), 3);
}

}  // namespace
}  // namespace ros
