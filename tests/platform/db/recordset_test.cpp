#include "db_test_util.h"
#include "platform/db/db_error.h"
#include "platform/db/recordset.h"
#include "support/fixture.h"

using namespace ros;
using namespace ros::db;

namespace {

class RecordsetTest : public ros::test::StateFixture {
protected:
    void SetUp() override
    {
        ros::test::makeDb(file(), QStringLiteral("pw"),
                          QStringLiteral("CREATE TABLE \"T_名簿\"(\"ID\" INTEGER, \"氏名\" TEXT(10), \"夜勤可\" YESNO,"
                                         " \"入職日\" DATE, \"開始\" TIME, \"更新日時\" DATETIME, \"点数\" DOUBLE,"
                                         " \"メモ\" MEMO DEFAULT 'なし');"
                                         "CREATE TABLE \"T_グループ\"(\"GID\" INTEGER, \"グループ名\" TEXT(20));"
                                         "INSERT INTO \"T_グループ\" VALUES (1, '看護'), (2, '介護');"
                                         "CREATE TABLE \"T_所属\"(\"ID\" INTEGER, \"GID\" INTEGER, \"順\" INTEGER);"
                                         "CREATE VIEW \"Q_所属\" AS SELECT s.rowid AS ros_rowid, s.\"ID\", s.\"順\", g.\"グループ名\""
                                         " FROM \"T_所属\" s JOIN \"T_グループ\" g ON g.\"GID\" = s.\"GID\";"
                                         "CREATE VIEW \"Q_所属_名\" AS SELECT s.\"ID\", g.\"グループ名\""
                                         " FROM \"T_所属\" s JOIN \"T_グループ\" g ON g.\"GID\" = s.\"GID\";"));
        ASSERT_TRUE(cn.open(file(), QStringLiteral("pw")).ok());
    }
    QString file() const { return path(QStringLiteral("db.mde")); }
    Connection cn;
};

TEST_F(RecordsetTest, JapaneseNamesRoundTripThroughAddNewUpdateAndReopen)
{
    Recordset rs;
    rs.open(cn, QStringLiteral("select * from T_名簿"), {}, LockType::Optimistic);
    EXPECT_TRUE(rs.bof());
    EXPECT_TRUE(rs.eof());
    EXPECT_EQ(rs.recordCount(), 0);
    ASSERT_TRUE(rs.isUpdatable()) << rs.readOnlyReason().toStdString();
    EXPECT_EQ(rs.baseTable(), QStringLiteral("T_名簿"));
    EXPECT_EQ(rs.fieldCount(), 8);  // the rowid is not a field

    const QDateTime hired(QDate(2025, 4, 1), QTime(0, 0));
    const QDateTime stamp(QDate(2026, 3, 31), QTime(23, 59, 58));
    rs.addNew();
    rs.setValue(QStringLiteral("Id"), 7);
    rs.setValue(QStringLiteral("氏名"), QStringLiteral("山'ハナ';--"));
    rs.setValue(QStringLiteral("夜勤可"), true);
    rs.setValue(QStringLiteral("入職日"), QStringLiteral("2025-04-01"));
    rs.setValue(QStringLiteral("開始"), Value::timeOfDay(QTime(8, 30)));
    rs.setValue(QStringLiteral("更新日時"), stamp);
    rs.setValue(QStringLiteral("点数"), 2.5);
    rs.update();
    EXPECT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.value(QStringLiteral("メモ")), Value("なし"));  // the default, read back

    Recordset again;
    again.open(cn, QStringLiteral("SELECT * FROM \"T_名簿\""));
    ASSERT_EQ(again.recordCount(), 1);
    EXPECT_EQ(again.value(QStringLiteral("ID")), Value(7));
    EXPECT_EQ(again.value(QStringLiteral("id")), Value(7));
    EXPECT_EQ(again.value(0), Value(7));
    EXPECT_EQ(again.value(QStringLiteral("氏名")), Value("山'ハナ';--"));
    EXPECT_EQ(again.value(QStringLiteral("夜勤可")), Value(true));
    EXPECT_EQ(again.value(QStringLiteral("入職日")), Value(hired));
    EXPECT_EQ(again.value(QStringLiteral("開始")), Value::timeOfDay(QTime(8, 30)));
    EXPECT_EQ(again.value(QStringLiteral("更新日時")), Value(stamp));
    EXPECT_EQ(again.value(QStringLiteral("点数")), Value(2.5));
    EXPECT_EQ(again.field(3).type, FieldType::Date);
    EXPECT_EQ(again.field(1).maxLength, 10);

    // The stored forms, as another reader of the file sees them.
    EXPECT_EQ(cn.scalar(QStringLiteral("SELECT \"入職日\" || '|' || \"開始\" || '|' || \"更新日時\" || '|' || \"夜勤可\" FROM \"T_名簿\"")),
              Value("2025-04-01|08:30:00|2026-03-31 23:59:58|-1"));
}

TEST_F(RecordsetTest, YesNoReadsNonZeroAsTrueAndNullApartFromEmpty)
{
    cn.execute(QStringLiteral("INSERT INTO \"T_名簿\"(\"ID\", \"夜勤可\") VALUES (1, -1), (2, 1), (3, 0), (4, NULL)"));
    Recordset rs;
    rs.open(cn, QStringLiteral("SELECT \"ID\", \"夜勤可\", \"氏名\" FROM \"T_名簿\" ORDER BY \"ID\""));
    const Value want[] = {Value(true), Value(true), Value(false), Value::null()};
    for (const Value& w : want) {
        ASSERT_FALSE(rs.eof());
        EXPECT_EQ(rs.value(1), w) << rs.value(0).debugText().toStdString();
        EXPECT_TRUE(rs.value(2).isNull());
        EXPECT_FALSE(rs.value(2).isEmpty());
        rs.moveNext();
    }
    EXPECT_TRUE(rs.eof());
}

TEST_F(RecordsetTest, MovesCountsAndTheCurrentRow)
{
    for (int i = 1; i <= 3; ++i) cn.execute(QStringLiteral("INSERT INTO \"T_名簿\"(\"ID\") VALUES (?)"), {Value(i)});
    Recordset rs;
    rs.open(cn, QStringLiteral("SELECT * FROM \"T_名簿\" ORDER BY \"ID\""), {}, LockType::Optimistic);
    EXPECT_EQ(rs.recordCount(), 3);
    EXPECT_FALSE(rs.bof());
    rs.moveLast();
    EXPECT_EQ(rs.value(QStringLiteral("ID")), Value(3));
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
    EXPECT_THROW(rs.moveNext(), RosError);
    EXPECT_THROW(rs.value(0), RosError);
    rs.moveFirst();
    rs.movePrevious();
    EXPECT_TRUE(rs.bof());
    rs.moveFirst();
    rs.moveNext();
    // Delete the middle row: it stays current (and unreadable) until a move.
    rs.deleteCurrent();
    EXPECT_EQ(rs.recordCount(), 2);
    try {
        rs.value(0);
        FAIL();
    } catch (const RosError& e) {
        EXPECT_EQ(e.number(), dberr::NoCurrentRecord);
    }
    rs.moveNext();
    EXPECT_EQ(rs.value(QStringLiteral("ID")), Value(3));
    rs.movePrevious();
    EXPECT_EQ(rs.value(QStringLiteral("ID")), Value(1));
    EXPECT_EQ(cn.scalar(QStringLiteral("SELECT group_concat(\"ID\") FROM \"T_名簿\"")), Value("1,3"));

    Recordset fwd;
    fwd.open(cn, QStringLiteral("SELECT * FROM \"T_名簿\""), {}, LockType::ReadOnly, CursorType::ForwardOnly);
    EXPECT_EQ(fwd.recordCount(), -1);
    try {
        fwd.value(QStringLiteral("無い列"));
        FAIL();
    } catch (const RosError& e) {
        EXPECT_EQ(e.number(), dberr::ItemNotFound);
    }
}

TEST_F(RecordsetTest, EditsAreWrittenByRowidAndAMoveWritesAPendingEdit)
{
    cn.execute(QStringLiteral("INSERT INTO \"T_名簿\"(\"ID\", \"氏名\") VALUES (1, '甲'), (1, '乙')"));
    Recordset rs;
    rs.open(cn, QStringLiteral("SELECT \"氏名\" FROM \"T_名簿\" WHERE \"ID\" = ?"), {Value(1)}, LockType::Optimistic);
    ASSERT_TRUE(rs.isUpdatable());
    rs.moveLast();
    rs.setValue(0, QStringLiteral("丙"));
    EXPECT_EQ(rs.value(0), Value("丙"));
    EXPECT_EQ(rs.editMode(), EditMode::Edit);
    rs.moveFirst();  // writes the edit
    EXPECT_EQ(rs.editMode(), EditMode::None);
    EXPECT_EQ(cn.scalar(QStringLiteral("SELECT group_concat(\"氏名\") FROM \"T_名簿\"")), Value("甲,丙"));
    // An edit that is cancelled writes nothing.
    rs.setValue(0, QStringLiteral("丁"));
    rs.cancelUpdate();
    EXPECT_EQ(rs.value(0), Value("甲"));
    // A row deleted behind the recordset's back is reported on update.
    cn.execute(QStringLiteral("DELETE FROM \"T_名簿\" WHERE \"氏名\" = '甲'"));
    rs.setValue(0, QStringLiteral("戊"));
    try {
        rs.update();
        FAIL();
    } catch (const RosError& e) {
        EXPECT_EQ(e.number(), dberr::RecordDeleted);
    }
}

TEST_F(RecordsetTest, ValuesAreCheckedAgainstTheFieldOnAssignment)
{
    Recordset rs;
    rs.open(cn, QStringLiteral("SELECT * FROM \"T_名簿\""), {}, LockType::Optimistic);
    rs.addNew();
    struct Case {
        const char* field;
        Value v;
        long err;  // 0 = accepted
    };
    const Case cases[] = {
        {"氏名", Value(QStringLiteral("一二三四五六七八九十")), 0},  // ten full-width characters fit TEXT(10)
        {"氏名", Value(QStringLiteral("一二三四五六七八九十一")), dberr::FieldTooSmall},
        {"ID", Value(QStringLiteral("12")), 0},
        {"ID", Value(QStringLiteral("十二")), dberr::TypeConversion},
        {"入職日", Value(QStringLiteral("2026-13-01")), dberr::TypeConversion},
        {"入職日", Value(QStringLiteral("2026/04/01")), 0},
        {"夜勤可", Value(QStringLiteral("はい")), dberr::TypeConversion},
        {"夜勤可", Value(1), 0},
        {"点数", Value(), 0},  // Empty stores Null
    };
    for (const Case& c : cases) {
        long got = 0;
        try {
            rs.setValue(QString::fromUtf8(c.field), c.v);
        } catch (const RosError& e) {
            got = e.number();
        }
        EXPECT_EQ(got, c.err) << c.field << " " << c.v.debugText().toStdString();
    }
    rs.update();
    EXPECT_EQ(rs.value(QStringLiteral("ID")), Value(12));
    EXPECT_EQ(rs.value(QStringLiteral("夜勤可")), Value(true));
    EXPECT_EQ(rs.value(QStringLiteral("入職日")), Value(QDate(2026, 4, 1)));
    EXPECT_TRUE(rs.value(QStringLiteral("点数")).isNull());
}

// A refused value may be a whole pasted clipboard: the message quotes its
// first 120 characters on one line, never the value whole.
TEST_F(RecordsetTest, ATypeErrorQuotesTheStartOfTheValue)
{
    Recordset rs;
    rs.open(cn, QStringLiteral("SELECT * FROM \"T_名簿\""), {}, LockType::Optimistic);
    rs.addNew();
    const QString line = QStringLiteral("十二\t");
    const QString pasted = line.repeated((1 << 20) / 3) + QStringLiteral("\r\n");
    for (const QString& value : {pasted, QStringLiteral("十二")}) {
        try {
            rs.setValue(QStringLiteral("ID"), Value(value));
            ADD_FAILURE() << "taken";
        } catch (const RosError& e) {
            EXPECT_EQ(e.number(), dberr::TypeConversion);
            const QString quoted = value.size() > 120 ? line.repeated(40).replace(QLatin1Char('\t'), QChar(0x2409)) + QChar(0x2026) : value;
            EXPECT_EQ(e.description(),
                      QStringLiteral("データ型変換エラーです。フィールド 'ID' に値 Text(\"%1\") を格納できません。").arg(quoted));
            EXPECT_FALSE(e.description().contains(QLatin1Char('\n')));
        }
    }
    rs.cancelUpdate();
}

TEST_F(RecordsetTest, AViewWithTheRowidAliasWritesItsBaseTable)
{
    cn.execute(QStringLiteral("INSERT INTO \"T_所属\" VALUES (10, 1, 1), (11, 2, 2)"));
    Recordset rs;
    rs.open(cn, QStringLiteral("SELECT * FROM \"Q_所属\" ORDER BY \"ID\""), {}, LockType::Optimistic);
    ASSERT_TRUE(rs.isUpdatable()) << rs.readOnlyReason().toStdString();
    EXPECT_EQ(rs.baseTable(), QStringLiteral("T_所属"));
    EXPECT_EQ(rs.fieldCount(), 3);
    EXPECT_FALSE(rs.hasField(QLatin1String(kRowIdAlias)));
    EXPECT_EQ(rs.value(QStringLiteral("グループ名")), Value("看護"));
    rs.moveNext();
    rs.setValue(QStringLiteral("順"), 5);
    rs.update();
    EXPECT_EQ(cn.scalar(QStringLiteral("SELECT \"順\" FROM \"T_所属\" WHERE \"ID\" = 11")), Value(5));
    // The joined table's field is not written through the view.
    try {
        rs.setValue(QStringLiteral("グループ名"), QStringLiteral("事務"));
        FAIL();
    } catch (const RosError& e) {
        EXPECT_EQ(e.number(), dberr::NotUpdatable);
    }
    // A join that selects the alias itself writes the same way.
    Recordset join;
    join.open(cn,
              QStringLiteral("SELECT s.rowid AS ros_rowid, s.\"順\", g.\"グループ名\" FROM \"T_所属\" s"
                             " JOIN \"T_グループ\" g ON g.\"GID\" = s.\"GID\" WHERE g.\"グループ名\" = ?"),
              {Value("看護")}, LockType::Optimistic);
    ASSERT_TRUE(join.isUpdatable());
    join.deleteCurrent();
    EXPECT_EQ(cn.scalar(QStringLiteral("SELECT count(*) FROM \"T_所属\"")), Value(1));
}

TEST_F(RecordsetTest, RecordsetsWithoutABaseRowAreReadOnlyAndSaySo)
{
    cn.execute(QStringLiteral("INSERT INTO \"T_所属\" VALUES (10, 1, 1)"));
    const QString readOnly[] = {
        QStringLiteral("SELECT * FROM \"Q_所属_名\""),
        QStringLiteral("SELECT s.\"ID\", g.\"グループ名\" FROM \"T_所属\" s JOIN \"T_グループ\" g ON g.\"GID\" = s.\"GID\""),
        QStringLiteral("SELECT \"GID\", count(*) AS n FROM \"T_所属\" GROUP BY \"GID\""),
        QStringLiteral("SELECT count(*) FROM \"T_所属\""),
        QStringLiteral("SELECT DISTINCT \"GID\" FROM \"T_所属\""),
        QStringLiteral("SELECT \"ID\" FROM \"T_所属\" UNION SELECT \"GID\" FROM \"T_グループ\""),
    };
    for (const QString& sql : readOnly) {
        Recordset rs;
        rs.open(cn, sql, {}, LockType::Optimistic);
        EXPECT_FALSE(rs.isUpdatable()) << sql.toStdString();
        EXPECT_FALSE(rs.readOnlyReason().isEmpty());
        try {
            rs.setValue(0, 1);
            ADD_FAILURE() << "written: " << sql.toStdString();
        } catch (const RosError& e) {
            EXPECT_EQ(e.number(), dberr::NotUpdatable);
            EXPECT_TRUE(e.description().contains(QLatin1String(kRowIdAlias)) || sql.contains(QLatin1String("count")) ||
                        sql.contains(QLatin1String("DISTINCT")) || sql.contains(QLatin1String("UNION")));
        }
        EXPECT_THROW(rs.addNew(), RosError);
    }
    // A read-only open of a table refuses edits too.
    Recordset rs;
    rs.open(cn, QStringLiteral("SELECT * FROM \"T_所属\""));
    EXPECT_FALSE(rs.isUpdatable());
    EXPECT_THROW(rs.setValue(0, 1), RosError);
    EXPECT_EQ(cn.scalar(QStringLiteral("SELECT \"ID\" FROM \"T_所属\"")), Value(10));
}

TEST_F(RecordsetTest, ActionStatementsRunAndLeaveTheRecordsetClosed)
{
    Recordset rs;
    rs.open(cn, QStringLiteral("INSERT INTO \"T_グループ\" VALUES (?, ?)"), {Value(3), Value("事務")});
    EXPECT_FALSE(rs.isOpen());
    EXPECT_THROW(rs.recordCount(), RosError);
    EXPECT_EQ(cn.scalar(QStringLiteral("SELECT \"グループ名\" FROM \"T_グループ\" WHERE \"GID\" = 3")), Value("事務"));
    // A bad statement reaches the caller with the engine's number.
    try {
        rs.open(cn, QStringLiteral("SELECT * FROM \"無いテーブル\""));
        FAIL();
    } catch (const RosError& e) {
        EXPECT_EQ(e.number(), err::Database + 1);
        EXPECT_TRUE(e.description().contains(QStringLiteral("無いテーブル")));
    }
}

TEST_F(RecordsetTest, ClosingTheConnectionLeavesARecordsetReadableButUnwritable)
{
    cn.execute(QStringLiteral("INSERT INTO \"T_グループ\" VALUES (9, '夜')"));
    Recordset rs;
    rs.open(cn, QStringLiteral("SELECT * FROM \"T_グループ\" WHERE \"GID\" = 9"), {}, LockType::Optimistic);
    cn.close();
    EXPECT_EQ(rs.value(1), Value("夜"));
    rs.setValue(1, QStringLiteral("朝"));
    try {
        rs.update();
        FAIL();
    } catch (const RosError& e) {
        EXPECT_EQ(e.number(), dberr::NoConnection);
    }
}

}  // namespace

// A statement opened again is run again: it sees every row written since,
// by this connection or another, and its bound values are its own.
TEST_F(RecordsetTest, AStatementOpenedAgainSeesRowsWrittenSinceAndItsOwnValues)
{
    const QString sql = QStringLiteral("SELECT \"ID\", \"氏名\" FROM \"T_名簿\" WHERE \"ID\" >= ? ORDER BY \"ID\"");
    Recordset rs;
    rs.open(cn, sql, {Value(1)});
    EXPECT_EQ(rs.recordCount(), 0);

    cn.execute(QStringLiteral("INSERT INTO \"T_名簿\"(\"ID\", \"氏名\") VALUES (1, '一'), (2, '二')"));
    Connection other;
    ASSERT_TRUE(other.open(file(), QStringLiteral("pw")).ok());
    other.execute(QStringLiteral("INSERT INTO \"T_名簿\"(\"ID\", \"氏名\") VALUES (3, '三')"));

    struct Case {
        int from;
        std::vector<int> ids;
    };
    for (const Case& c : {Case{1, {1, 2, 3}}, Case{3, {3}}, Case{2, {2, 3}}, Case{9, {}}}) {
        SCOPED_TRACE(c.from);
        rs.open(cn, sql, {Value(c.from)});
        std::vector<int> ids;
        for (; !rs.eof(); rs.moveNext()) ids.push_back(static_cast<int>(rs.value(0).toInt64()));
        EXPECT_EQ(ids, c.ids);
    }
    // A wrong number of values is refused as on the first open.
    EXPECT_THROW(rs.open(cn, sql, {}), RosError);
    rs.open(cn, sql, {Value(2)});
    EXPECT_EQ(rs.recordCount(), 2);
}

// Two recordsets open on the same text at once each hold their own rows,
// and writes through one are seen by the next open of the other.
TEST_F(RecordsetTest, TwoRecordsetsOnTheSameStatementAtOnce)
{
    cn.execute(QStringLiteral("INSERT INTO \"T_名簿\"(\"ID\", \"氏名\") VALUES (1, '一'), (2, '二')"));
    const QString sql = QStringLiteral("SELECT * FROM \"T_名簿\" ORDER BY \"ID\"");
    Recordset a, b;
    a.open(cn, sql);
    b.open(cn, sql, {}, LockType::Optimistic);
    ASSERT_TRUE(b.isUpdatable()) << b.readOnlyReason().toStdString();
    b.moveLast();
    b.setValue(QStringLiteral("氏名"), QStringLiteral("弐"));
    b.update();
    b.addNew();
    b.setValue(QStringLiteral("ID"), 3);
    b.update();
    EXPECT_EQ(a.recordCount(), 2);
    EXPECT_EQ(a.cell(1, 1), Value("二"));
    EXPECT_FALSE(a.isUpdatable());

    a.open(cn, sql);
    EXPECT_EQ(a.recordCount(), 3);
    EXPECT_EQ(a.cell(1, 1), Value("弐"));
    // The same text opened for writing after a read-only open writes too.
    a.open(cn, sql, {}, LockType::Optimistic);
    ASSERT_TRUE(a.isUpdatable());
    a.deleteCurrent();
    b.open(cn, sql);
    EXPECT_EQ(b.recordCount(), 2);
}

// After the schema changes, a statement opened again reads the columns the
// table has now, with their declared kinds; a dropped table fails as a
// fresh statement fails; none of this keeps the schema from changing.
TEST_F(RecordsetTest, AStatementOpenedAgainFollowsSchemaChanges)
{
    cn.execute(QStringLiteral("INSERT INTO \"T_グループ\" VALUES (3, '事務')"));
    const QString sql = QStringLiteral("SELECT * FROM \"T_グループ\" ORDER BY \"GID\"");
    Recordset rs;
    rs.open(cn, sql);
    ASSERT_EQ(rs.fieldCount(), 2);

    cn.execute(QStringLiteral("ALTER TABLE \"T_グループ\" ADD COLUMN \"開設日\" DATE"));
    cn.execute(QStringLiteral("UPDATE \"T_グループ\" SET \"開設日\" = '2024-04-01' WHERE \"GID\" = 1"));
    rs.open(cn, sql, {}, LockType::Optimistic);
    ASSERT_EQ(rs.fieldCount(), 3);
    EXPECT_EQ(rs.field(2).name, QStringLiteral("開設日"));
    EXPECT_EQ(rs.field(2).type, FieldType::Date);
    EXPECT_EQ(rs.value(QStringLiteral("開設日")), Value(QDateTime(QDate(2024, 4, 1), QTime(0, 0))));
    rs.setValue(QStringLiteral("開設日"), QStringLiteral("2025-01-02"));
    rs.update();

    // The same names with other declared kinds and lengths: a rebuilt table.
    cn.execute(QStringLiteral("CREATE TABLE \"T_新\"(\"GID\" TEXT(3), \"グループ名\" YESNO, \"開設日\" TEXT(10));"
                              "INSERT INTO \"T_新\" SELECT \"GID\", -1, \"開設日\" FROM \"T_グループ\";"
                              "DROP TABLE \"T_グループ\"; ALTER TABLE \"T_新\" RENAME TO \"T_グループ\";"));
    rs.open(cn, sql);
    ASSERT_EQ(rs.fieldCount(), 3);
    EXPECT_EQ(rs.field(0).type, FieldType::Text);
    EXPECT_EQ(rs.field(0).maxLength, 3);
    EXPECT_EQ(rs.field(1).type, FieldType::YesNo);
    EXPECT_EQ(rs.field(2).type, FieldType::Text);
    EXPECT_EQ(rs.value(0), Value("1"));
    EXPECT_EQ(rs.value(1), Value(true));
    EXPECT_EQ(rs.value(2), Value("2025-01-02"));

    cn.execute(QStringLiteral("DROP TABLE \"T_グループ\""));
    QString fresh;
    try {
        Recordset never;
        never.open(cn, QStringLiteral("SELECT * FROM \"T_グループ\" ORDER BY \"GID\" "));
    } catch (const RosError& e) {
        fresh = QString::number(e.number()) + e.description();
    }
    ASSERT_FALSE(fresh.isEmpty());
    try {
        rs.open(cn, sql);
        ADD_FAILURE() << "a dropped table was read";
    } catch (const RosError& e) {
        EXPECT_EQ(QString::number(e.number()) + e.description(), fresh);
    }
    EXPECT_FALSE(rs.isOpen());

    cn.execute(QStringLiteral("CREATE TABLE \"T_グループ\"(\"GID\" INTEGER); INSERT INTO \"T_グループ\" VALUES (5)"));
    rs.open(cn, sql);
    ASSERT_EQ(rs.fieldCount(), 1);
    EXPECT_EQ(rs.value(0), Value(5));
    // Statements kept between opens hold nothing that stops the file being
    // compacted, or the connection being closed and opened again.
    EXPECT_NO_THROW(cn.execute(QStringLiteral("VACUUM")));
    cn.close();
    EXPECT_THROW(rs.open(cn, sql), RosError);
    ASSERT_TRUE(cn.open(file(), QStringLiteral("pw")).ok());
    rs.open(cn, sql);
    EXPECT_EQ(rs.value(0), Value(5));
}

// A name finds its field without regard to case, the first of the fields
// that differ only in case first, however the caller spells it.
TEST_F(RecordsetTest, FieldNamesAreFoundWithoutRegardToCaseFirstFieldFirst)
{
    cn.execute(QStringLiteral("INSERT INTO \"T_所属\" VALUES (7, 8, 9)"));
    Recordset rs;
    for (int round = 0; round < 2; ++round) {  // as prepared, and as kept
        rs.open(cn, QStringLiteral("SELECT \"GID\" AS gid, \"ID\", \"順\" AS \"Id\", \"ID\" AS \"GID\" FROM \"T_所属\""));
        ASSERT_EQ(rs.fieldCount(), 4);
        for (const char* name : {"gid", "GID", "Gid"}) EXPECT_EQ(rs.fieldIndex(QString::fromLatin1(name)), 0) << name;
        for (const char* name : {"ID", "Id", "id"}) EXPECT_EQ(rs.fieldIndex(QString::fromLatin1(name)), 1) << name;
        EXPECT_EQ(rs.value(QStringLiteral("Id")), Value(7));
        EXPECT_THROW(rs.value(QStringLiteral("順")), RosError);
        EXPECT_EQ(rs.fieldIndex(QStringLiteral("順")), -1);
    }
}
