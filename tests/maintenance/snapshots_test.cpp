#include "maintenance/snapshots.h"
#include "common/state.h"
#include "platform/db/connection.h"
#include "store/connections.h"
#include "store/db_release.h"
#include "common/logs.h"
#include "store/recordset_access.h"
#include "store/schema.h"
#include "store/schema_ops.h"
#include "store/settings.h"
#include "model/stored_rosters.h"
#include "store/upgrade.h"
#include "platform/db/recordset.h"
#include "model/model_state.h"

#include "support/faulty_vfs.h"
#include "support/workplace_fixture.h"
#include "support/scripted_ui.h"

#include <QDir>
#include <QFile>

#include <memory>

using namespace ros;

class SnapshotTest : public test::WorkplaceFixture {
protected:
    SnapshotTest()
    {
        ResetLogState();
        members({{1, "甲"}, {2, "乙"}});
        period(2024, 4);
    }
    // The period loaded and the one the database holds (whose conditions
    // the live tables are).
    void period(int year, int month)
    {
        SetPeriod(year, month, 16, 16);
        cn().execute(QStringLiteral("UPDATE \"T_PrimeData\" SET \"作成年\" = ?1, \"作成月\" = ?2, \"基準開始日\" = 16"), {year, month});
    }
    ~SnapshotTest() override
    {
        Rs().close();
        RsSettings().close();
    }
    void members(const std::vector<std::pair<int, const char*>>& rows)
    {
        cn().execute(QStringLiteral("DELETE FROM \"T_名簿\""));
        for (const auto& r : rows)
            cn().execute(QStringLiteral("INSERT INTO \"T_名簿\" (\"ID\", \"氏名\") VALUES (?1, ?2)"),
                         {r.first, QString::fromUtf8(r.second)});
    }
    QString names(const QString& table)
    {
        return cn().scalar(QStringLiteral("SELECT group_concat(\"氏名\", ',') FROM (SELECT \"氏名\" FROM %1 ORDER BY \"ID\")")
                               .arg(db::quoteIdent(table)))
            .toText();
    }
    QStringList tablesWith(const QString& prefix)
    {
        QStringList l;
        for (const QString& t : cn().tables())
            if (t.startsWith(prefix)) l << t;
        l.sort();
        return l;
    }
};

TEST_F(SnapshotTest, TheListHasEveryConditionTableOfTheSchemaAndNoOther)
{
    const QStringList list = GetSnapshotTables();
    EXPECT_EQ(list.size(), 18);
    EXPECT_EQ(list.first(), QStringLiteral("T_PrimeData,no"));
    EXPECT_TRUE(list.contains(QStringLiteral("T_休平日要人数")));
    for (const QString& e : list) {
        EXPECT_NE(e.section(u',', 0, 0), QStringLiteral("T_Work"));
        EXPECT_TRUE(cn().hasTable(e.section(u',', 0, 0))) << e.toStdString();
    }
}

TEST_F(SnapshotTest, TheExitSnapshotCopiesEveryTableSilentlyAndASecondSaveReplacesIt)
{
    test::ScriptedUi ui;  // nothing may be asked
    EXPECT_EQ(SaveShiftData(true, false), 0);
    EXPECT_EQ(tablesWith(QStringLiteral("202404_")).size(), 18);
    EXPECT_EQ(names(QStringLiteral("202404_T_名簿")), QStringLiteral("甲,乙"));
    EXPECT_FALSE(schema::hasPrimaryKey(cn(), QStringLiteral("202404_T_名簿")));

    members({{1, "甲"}, {3, "丙"}});
    EXPECT_EQ(SaveShiftData(true, false), 0);
    EXPECT_EQ(tablesWith(QStringLiteral("202404_")).size(), 18);
    EXPECT_EQ(names(QStringLiteral("202404_T_名簿")), QStringLiteral("甲,丙"));

    // The copy is of the month the database holds, whatever month is
    // loaded (an editor's change of the period whose refresh failed leaves
    // the month before loaded): the live tables are that month's.
    cn().execute(QStringLiteral("UPDATE \"T_PrimeData\" SET \"作成月\" = 5"));
    members({{4, "丁"}});
    EXPECT_EQ(SaveShiftData(true, false), 0);
    EXPECT_EQ(names(QStringLiteral("202405_T_名簿")), QStringLiteral("丁"));
    EXPECT_EQ(names(QStringLiteral("202404_T_名簿")), QStringLiteral("甲,丙"));
    EXPECT_TRUE(ui.messages().empty());
}

// A copy already there takes the live rows in place of its own; one of
// another shape (an older release's, with fewer columns, or one with a
// key) is made again whole, with every column of the live table and no key.
TEST_F(SnapshotTest, ACopyOfAnotherShapeIsMadeAgainWhole)
{
    ASSERT_EQ(SaveShiftData(true, false), 0);
    const auto columns = [&](const QString& table) {
        QStringList names;
        for (const db::ColumnInfo& c : cn().columns(table)) names << c.name + u' ' + c.declType;
        return names;
    };
    const QStringList live = columns(QStringLiteral("T_名簿"));
    const QStringList copied = columns(QStringLiteral("202404_T_名簿"));
    for (const char* shape : {"CREATE TABLE \"202404_T_名簿\" (\"ID\" INTEGER, \"氏名\" TEXT)",
                              "CREATE TABLE \"202404_T_名簿\" AS SELECT * FROM \"T_名簿\" WHERE 0",
                              "CREATE TABLE \"202404_T_名簿\" (\"ID\" INTEGER PRIMARY KEY, \"氏名\" TEXT)"}) {
        SCOPED_TRACE(shape);
        exec(QStringLiteral("DROP TABLE \"202404_T_名簿\""));
        exec(QString::fromUtf8(shape));
        members({{1, "甲"}, {3, "丙"}});
        ASSERT_EQ(SaveShiftData(true, false), 0);
        EXPECT_EQ(names(QStringLiteral("202404_T_名簿")), QStringLiteral("甲,丙"));
        EXPECT_EQ(columns(QStringLiteral("202404_T_名簿")).size(), live.size());
        EXPECT_EQ(columns(QStringLiteral("202404_T_名簿")), copied);
        EXPECT_FALSE(schema::hasPrimaryKey(cn(), QStringLiteral("202404_T_名簿")));
    }
}

TEST_F(SnapshotTest, ATableThatCannotBeCopiedFailsTheWholeSnapshot)
{
    ASSERT_EQ(SaveShiftData(true, false), 0);
    members({{9, "新"}});
    cn().execute(QStringLiteral("DROP TABLE \"T_グループ\""));  // position 12 of the list
    {
        test::ScriptedUi ui;
        ui.answerMsg(answer::Ok, QStringLiteral("T_グループ"));
        EXPECT_EQ(SaveShiftData(false, false), -1);
    }
    // The earlier snapshot is whole and unchanged, also the tables before
    // the failing one.
    EXPECT_EQ(tablesWith(QStringLiteral("202404_")).size(), 18);
    EXPECT_EQ(names(QStringLiteral("202404_T_名簿")), QStringLiteral("甲,乙"));
    // Silent: no box, a log line.
    test::ScriptedUi ui;
    period(2024, 5);
    EXPECT_EQ(SaveShiftData(true, false), -1);
    EXPECT_TRUE(tablesWith(QStringLiteral("202405_")).isEmpty());
}

TEST_F(SnapshotTest, RestorePutsTheTablesAndTheirKeysBackOrNothing)
{
    ASSERT_EQ(SaveShiftData(true, false), 0);
    members({{5, "戊"}});
    QString why;
    EXPECT_EQ(RestoreSnapshotTables(GetSnapshotTables(), QStringLiteral("202404_"), QString(), &why), 0) << why.toStdString();
    EXPECT_EQ(names(QStringLiteral("T_名簿")), QStringLiteral("甲,乙"));
    EXPECT_TRUE(schema::hasPrimaryKey(cn(), QStringLiteral("T_名簿")));
    EXPECT_TRUE(schema::hasPrimaryKey(cn(), QStringLiteral("T_グループ")));
    EXPECT_FALSE(schema::hasPrimaryKey(cn(), QStringLiteral("T_休平日要人数")));
    EXPECT_FALSE(schema::hasPrimaryKey(cn(), QStringLiteral("T_Work_要員")));

    // A month whose copy of a table is missing: -1, and no live table is
    // touched, also those before it in the list.
    members({{5, "戊"}});
    cn().execute(QStringLiteral("DROP TABLE \"202404_T_設定値\""));
    EXPECT_EQ(RestoreSnapshotTables(GetSnapshotTables(), QStringLiteral("202404_"), QString(), &why), -1);
    EXPECT_TRUE(why.contains(QStringLiteral("T_設定値"))) << why.toStdString();
    EXPECT_EQ(names(QStringLiteral("T_名簿")), QStringLiteral("戊"));
}

// A month's copy kept by an earlier release has the columns of its
// settings row in their old order, a stored script before the other
// settings: restored, the live row has its long texts last again, every
// value kept.
TEST_F(SnapshotTest, ACopyOfAnEarlierOrderIsRestoredWithTheLongTextsLast)
{
    const QString script = QStringLiteral("' a long script\r\n").repeated(2000);
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptVB"), Value(script));
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("連続勤務日数上限"), Value(6));
    ASSERT_EQ(SaveShiftData(true, false), 0);
    // The copy made again with the script first.
    QStringList defs, names;
    for (const db::ColumnInfo& c : cn().columns(QStringLiteral("T_基本設定"))) {
        const QString d = db::quoteIdent(c.name) + u' ' + c.declType, n = db::quoteIdent(c.name);
        if (c.name == QStringLiteral("UserScriptVB")) {
            defs.prepend(d);
            names.prepend(n);
        } else {
            defs << d;
            names << n;
        }
    }
    const QString copy = QStringLiteral("\"202404_T_基本設定\"");
    cn().execute(QStringLiteral("DROP TABLE ") + copy);
    cn().execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(copy, defs.join(u',')));
    cn().execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM \"T_基本設定\"").arg(copy, names.join(u',')));
    PutDt(QStringLiteral("T_基本設定"), QStringLiteral("連続勤務日数上限"), Value(9));
    QString why;
    ASSERT_EQ(RestoreSnapshotTables(GetSnapshotTables(), QStringLiteral("202404_"), QString(), &why), 0) << why.toStdString();
    bool seenLong = false, inOrder = true;
    for (const db::ColumnInfo& c : cn().columns(QStringLiteral("T_基本設定"))) {
        if (db::isLongTextType(c.declType)) seenLong = true;
        else if (seenLong) inOrder = false;
    }
    EXPECT_TRUE(inOrder);
    EXPECT_TRUE(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("UserScriptVB")) == Value(script));
    EXPECT_EQ(GetDt(QStringLiteral("T_基本設定"), QStringLiteral("連続勤務日数上限")), Value(6));
}

// A restored table is what a copy and the key's rebuild after it make:
// the same statement in the schema, the same rows in the same order, the
// key where the rows allow it (a month whose member IDs repeat, or whose
// group numbers hold an empty one, keeps its rows without it).
TEST_F(SnapshotTest, ARestoredTableIsTheCopyAndTheKeysRebuildOfIt)
{
    ASSERT_EQ(SaveShiftData(true, false), 0);
    exec(QStringLiteral("INSERT INTO \"202404_T_名簿\" (\"ID\", \"氏名\") VALUES (1, '重複')"));
    exec(QStringLiteral("INSERT INTO \"202404_T_グループ\" (\"グループNo\") VALUES (NULL)"));
    QString why;
    ASSERT_EQ(RestoreSnapshotTables(GetSnapshotTables(), QStringLiteral("202404_"), QString(), &why), 0) << why.toStdString();
    const auto made = [&](const QString& table) {
        const QString sql = scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?1"), {table}).toText();
        db::Recordset rs;
        rs.open(cn(), QStringLiteral("SELECT rowid, * FROM %1 ORDER BY rowid").arg(db::quoteIdent(table)));
        QStringList rows;
        for (; !rs.eof(); rs.moveNext()) {
            QStringList cells;
            for (int i = 0; i < rs.fieldCount(); ++i) cells << rs.value(i).debugText();
            rows << cells.join(u'|');
        }
        return QString(sql).replace(db::quoteIdent(table), QStringLiteral("t")) + u'\n' + rows.join(u'\n');
    };
    int keyed = 0;
    for (const QString& entry : GetSnapshotTables()) {
        const QString table = entry.section(u',', 0, 0), key = entry.section(u',', 1, 1);
        if (key.isEmpty()) continue;
        SCOPED_TRACE(table.toStdString());
        const QString rebuilt = QStringLiteral("rebuilt_") + table;
        ASSERT_EQ(schema::CopyTable(cn(), QStringLiteral("202404_") + table, rebuilt), 0);
        bool keyless = false;
        for (const char* t : schema::kKeylessWorkTables) keyless = keyless || table == QString::fromUtf8(t);
        if (!keyless) keyed += schema::AddPrimaryKeyUnlessRepeated(cn(), rebuilt, key) == 0 ? 1 : 0;
        EXPECT_EQ(made(table), made(rebuilt));
    }
    EXPECT_GT(keyed, 5);
    // The same copy restored again takes its rows in place: every table as
    // it was, and the schema unchanged.
    QStringList before;
    for (const QString& entry : GetSnapshotTables()) before << made(entry.section(u',', 0, 0));
    const Value schemaVersion = scalar(QStringLiteral("PRAGMA schema_version"));
    ASSERT_EQ(RestoreSnapshotTables(GetSnapshotTables(), QStringLiteral("202404_"), QString(), &why), 0) << why.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA schema_version")), schemaVersion);
    QStringList after;
    for (const QString& entry : GetSnapshotTables()) after << made(entry.section(u',', 0, 0));
    EXPECT_EQ(after, before);
    EXPECT_FALSE(schema::hasPrimaryKey(cn(), QStringLiteral("T_名簿")));
    EXPECT_FALSE(schema::hasPrimaryKey(cn(), QStringLiteral("T_グループ")));
    EXPECT_TRUE(schema::hasPrimaryKey(cn(), QStringLiteral("T_勤務種別表")));
}

// The period's rule tables and planned days off, with rows of their own.
class KeyedWorkTablesTest : public SnapshotTest {
protected:
    KeyedWorkTablesTest()
    {
        exec(QStringLiteral("DELETE FROM \"T_Work_組み合せ条件\"; DELETE FROM \"T_Work_組み合せ条件_Group\";"
                            " DELETE FROM \"T_Work_予定休み数\";"));
        exec(QStringLiteral("INSERT INTO \"T_Work_組み合せ条件\" (\"No\", \"勤務\", \"人数\", \"条件No\", \"努力\")"
                            " VALUES (1, 4, 2, '', 0), (6, 2, 1, '平', 1)"));
        exec(QStringLiteral("INSERT INTO \"T_Work_組み合せ条件_Group\" (\"No\", \"勤務\", \"人数\", \"グループ\", \"条件No\", \"努力\")"
                            " VALUES (1, 2, 1, 2, 'A', 0), (26, 3, 2, 1, '', 1)"));
        exec(QStringLiteral("INSERT INTO \"T_Work_予定休み数\" (\"Id\", \"予定休み数\", \"許容日数\") VALUES (1, 9, '1'), (2, 8.5, '')"));
    }
    struct Keyed {
        const char* table;
        const char* key;
    };
    static constexpr Keyed kKeyed[] = {
        {"T_Work_組み合せ条件", "No"}, {"T_Work_組み合せ条件_Group", "No"}, {"T_Work_予定休み数", "Id"}};
    // Every row of the table, in the order of the key column.
    QString rows(const QString& table, const char* key)
    {
        db::Recordset rs;
        rs.open(cn(), QStringLiteral("SELECT * FROM %1 ORDER BY %2, rowid").arg(db::quoteIdent(table), db::quoteIdent(QString::fromUtf8(key))));
        QStringList out;
        for (; !rs.eof(); rs.moveNext()) {
            QStringList cells;
            for (int i = 0; i < rs.fieldCount(); ++i) cells << rs.value(i).toText();
            out << cells.join(u',');
        }
        return out.join(u'/');
    }
    QString allRows()
    {
        QString out;
        for (const Keyed& k : kKeyed) out += rows(QString::fromUtf8(k.table), k.key) + u'|';
        return out;
    }
    bool keyed(const char* table, const char* column)
    {
        const auto cols = cn().columns(QString::fromUtf8(table));
        for (const auto& c : cols)
            if (c.primaryKey) return c.name == QString::fromUtf8(column);
        return false;
    }
};

TEST_F(KeyedWorkTablesTest, ARestoreKeepsTheKeysOfTheRuleTablesAndThePlannedDaysOff)
{
    test::ScriptedUi ui;  // nothing may be asked
    ASSERT_EQ(SaveShiftData(true, false), 0);
    const QString saved = allRows();
    exec(QStringLiteral("DELETE FROM \"T_Work_組み合せ条件\"; DELETE FROM \"T_Work_予定休み数\" WHERE \"Id\" = 2;"));
    QString why;
    ASSERT_EQ(RestoreSnapshotTables(GetSnapshotTables(), QStringLiteral("202404_"), QString(), &why), 0) << why.toStdString();
    EXPECT_EQ(allRows(), saved);
    for (const Keyed& k : kKeyed) EXPECT_TRUE(keyed(k.table, k.key)) << k.table;
    // The four that the upgrade at start keeps without a key.
    for (const char* t : {"T_Work_要員", "T_Work_不可", "T_Work_予約", "T_Work_組み合せ条件_Sub"})
        EXPECT_FALSE(schema::hasPrimaryKey(cn(), QString::fromUtf8(t))) << t;

    // A month saved from a table whose rows repeat a number: restored with
    // every row and without the key, which it would break; the others keyed.
    exec(QStringLiteral("INSERT INTO \"202404_T_Work_組み合せ条件_Group\" (\"No\", \"勤務\", \"人数\", \"グループ\")"
                        " VALUES (26, 5, 1, 3), (NULL, 1, 1, 1)"));
    ASSERT_EQ(RestoreSnapshotTables(GetSnapshotTables(), QStringLiteral("202404_"), QString(), &why), 0) << why.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM \"T_Work_組み合せ条件_Group\"")).toInt64(), 4);
    EXPECT_FALSE(schema::hasPrimaryKey(cn(), QStringLiteral("T_Work_組み合せ条件_Group")));
    EXPECT_TRUE(keyed("T_Work_組み合せ条件", "No"));
    EXPECT_TRUE(keyed("T_Work_予定休み数", "Id"));
    EXPECT_TRUE(test::LogText(QStringLiteral("log.txt"))
                    .contains(QStringLiteral("T_Work_組み合せ条件_Group の No に重複または空欄があるため（（空欄）、26）")))
        << test::LogText(QStringLiteral("log.txt")).toStdString();
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(KeyedWorkTablesTest, AWorkplaceRestoredWithoutTheKeysGetsThemBackAtItsNextStart)
{
    // What a restore of an earlier release left: the three tables copied
    // back from the month's snapshot without their keys.
    ASSERT_EQ(SaveShiftData(true, false), 0);
    for (const Keyed& k : kKeyed)
        ASSERT_EQ(schema::CopyTable(cn(), QStringLiteral("202404_") + QString::fromUtf8(k.table), QString::fromUtf8(k.table)), 0);
    for (const Keyed& k : kKeyed) ASSERT_FALSE(schema::hasPrimaryKey(cn(), QString::fromUtf8(k.table))) << k.table;
    const QString before = allRows();

    test::ScriptedUi ui;  // the start says nothing about it
    ASSERT_EQ(AddTableField(), 0);
    ASSERT_FALSE(OpenCn());
    for (const Keyed& k : kKeyed) EXPECT_TRUE(keyed(k.table, k.key)) << k.table;
    EXPECT_EQ(allRows(), before);

    // Rows that repeat a number (a member planned twice) keep the table as
    // it is: every row stays, without the key, at this start and the next;
    // the log names the numbers. The other tables are keyed as before.
    ASSERT_EQ(schema::CopyTable(cn(), QStringLiteral("202404_T_Work_予定休み数"), QStringLiteral("T_Work_予定休み数")), 0);
    exec(QStringLiteral("INSERT INTO \"T_Work_予定休み数\" (\"Id\", \"予定休み数\") VALUES (2, 10)"));
    const QString repeated = allRows();
    for (int start = 0; start < 2; ++start) {
        ASSERT_EQ(AddTableField(), 0);
        ASSERT_FALSE(OpenCn());
        EXPECT_EQ(allRows(), repeated);
        EXPECT_FALSE(schema::hasPrimaryKey(cn(), QStringLiteral("T_Work_予定休み数")));
        EXPECT_TRUE(keyed("T_Work_組み合せ条件", "No"));
        EXPECT_TRUE(keyed("T_Work_組み合せ条件_Group", "No"));
    }
    EXPECT_TRUE(test::LogText(QStringLiteral("log.txt")).contains(QStringLiteral("T_Work_予定休み数 の Id に重複または空欄があるため（2）")))
        << test::LogText(QStringLiteral("log.txt")).toStdString();
    // Once the rows are mended, the next start keys the table.
    exec(QStringLiteral("DELETE FROM \"T_Work_予定休み数\" WHERE \"Id\" = 2 AND \"予定休み数\" = 10"));
    ASSERT_EQ(AddTableField(), 0);
    ASSERT_FALSE(OpenCn());
    EXPECT_TRUE(keyed("T_Work_予定休み数", "Id"));
    EXPECT_EQ(allRows(), before);
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(SnapshotTest, DropOnePeriodOrByPattern)
{
    ASSERT_EQ(SaveShiftData(true, false), 0);
    period(2024, 5);
    ASSERT_EQ(SaveShiftData(true, false), 0);
    EXPECT_EQ(DropSnapshotTables(GetSnapshotTables(), QStringLiteral("202404_")), 0);
    EXPECT_TRUE(tablesWith(QStringLiteral("202404_")).isEmpty());
    EXPECT_EQ(tablesWith(QStringLiteral("202405_")).size(), 18);
    // Dropping again: missing tables count as dropped.
    EXPECT_EQ(DropSnapshotTables(GetSnapshotTables(), QStringLiteral("202404_")), 0);

    cn().execute(QStringLiteral("CREATE TABLE \"20244_T_名簿\"(a); CREATE TABLE \"202404_Q_1\"(a);"));
    EXPECT_EQ(DropTablesLike(QStringLiteral("######_T_*")), 18);
    EXPECT_TRUE(tablesWith(QStringLiteral("202405_")).isEmpty());
    EXPECT_TRUE(cn().hasTable(QStringLiteral("20244_T_名簿")));
    EXPECT_TRUE(cn().hasTable(QStringLiteral("202404_Q_1")));
    EXPECT_TRUE(cn().hasTable(QStringLiteral("T_名簿")));
}

// The one change of the month the database holds: with KeepCopy the live
// tables are kept as the copy of the month left, with the month entered,
// or nothing changes (the keep failing: a table missing, a full disk; the
// month's write failing after the keep); with NoCopy nothing is kept.
TEST_F(SnapshotTest, TheMonthChangesOnlyTogetherWithTheCopyOfTheMonthItLeaves)
{
    ASSERT_EQ(SaveShiftData(true, false), 0);  // April's copy: 甲,乙
    members({{1, "甲"}, {3, "丙"}});           // committed since
    const auto heldMonth = [&] { return scalar(QStringLiteral("SELECT \"作成月\" FROM \"T_PrimeData\"")).toInt64(); };
    enum class Fault { None, TableMissing, DiskFull, WriteFails };
    const struct Case {
        const char* name;
        LeftMonth left;
        Fault fault;
    } cases[] = {
        {"kept", LeftMonth::KeepCopy, Fault::None},
        {"a table of the copy missing", LeftMonth::KeepCopy, Fault::TableMissing},
        {"a full disk", LeftMonth::KeepCopy, Fault::DiskFull},
        {"the month's write failing after the keep", LeftMonth::KeepCopy, Fault::WriteFails},
        {"nothing to keep", LeftMonth::NoCopy, Fault::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cn().execute(QStringLiteral("UPDATE \"T_PrimeData\" SET \"作成月\" = 4"));
        exec(QStringLiteral("DELETE FROM \"202404_T_名簿\"; INSERT INTO \"202404_T_名簿\" (\"ID\", \"氏名\") VALUES (1, '甲'), (2, '乙')"));
        if (c.fault == Fault::TableMissing) exec(QStringLiteral("ALTER TABLE \"T_曜日別条件\" RENAME TO \"away\""));
        std::unique_ptr<test::ScopedDiskFault> full;
        if (c.fault == Fault::DiskFull) {
            CloseAllCn();
            full = std::make_unique<test::ScopedDiskFault>(QString(), test::ScopedDiskFault::Mode::Full);
        }
        QString why;
        int result = 0;
        QString raised;
        db::FileFault fault = db::FileFault::None;
        try {
            result = ChangeDatabaseMonth(OpenedCn(), c.left,
                                         [&] {
                                             exec(QStringLiteral("UPDATE \"T_PrimeData\" SET \"作成月\" = 5"));
                                             if (c.fault == Fault::WriteFails) throw RosError(err::Database, QStringLiteral("書けません"));
                                         },
                                         &why);
        } catch (const RosError& e) {
            raised = e.text();
            fault = FileFaultOf(e);
        }
        if (full) CloseAllCn();  // nothing left open through the failing layer
        full.reset();
        if (c.fault == Fault::TableMissing) exec(QStringLiteral("ALTER TABLE \"away\" RENAME TO \"T_曜日別条件\""));
        ASSERT_FALSE(OpenCn());
        const bool changed = c.fault == Fault::None;
        EXPECT_EQ(heldMonth(), changed ? 5 : 4);
        EXPECT_EQ(names(QStringLiteral("202404_T_名簿")),
                  changed && c.left == LeftMonth::KeepCopy ? QStringLiteral("甲,丙") : QStringLiteral("甲,乙"));
        EXPECT_TRUE(tablesWith(QStringLiteral("202405_")).isEmpty()) << "no copy of the month entered";
        switch (c.fault) {
        case Fault::None: EXPECT_EQ(result, 0); EXPECT_EQ(raised, QString()); break;
        case Fault::TableMissing:
            EXPECT_EQ(result, -1);
            EXPECT_TRUE(why.contains(QStringLiteral("T_曜日別条件"))) << why.toStdString();
            break;
        case Fault::DiskFull: EXPECT_EQ(fault, db::FileFault::Full) << raised.toStdString(); break;
        case Fault::WriteFails: EXPECT_TRUE(raised.endsWith(QStringLiteral("書けません"))) << raised.toStdString(); break;
        }
    }
}

// The one entry into a month: a whole copy restored, a copy that lacks a
// table told and not used, no copy the current conditions carried; the
// month left keeps a copy only when it holds something of its own (a copy
// already, a commit made while it was shown, a stored roster), at a
// change of the month and at the exit alike.
TEST_F(SnapshotTest, AMonthIsEnteredWithItsWholeCopyAndLeftWithACopyOnlyOfWhatIsItsOwn)
{
    ASSERT_EQ(SaveShiftData(true, false), 0);  // April's copy: 甲,乙
    enum class Copy { Whole, LacksATable, None };
    enum class Then { Nothing, Commit, StoreRoster };
    const struct Case {
        const char* name;
        Copy copy;
        Then then;
        bool byExit;  // left by the exit's keep, not by going back to April
        MonthEntry::Conditions conditions;
        const char* live;   // T_名簿 on entering May
        bool mayKept;       // a copy of May after it was left
    } cases[] = {
        {"a whole copy", Copy::Whole, Then::Nothing, false, MonthEntry::Conditions::Own, "甲,丁", true},
        {"a copy that lacks a table", Copy::LacksATable, Then::Nothing, false, MonthEntry::Conditions::Carried, "甲,乙", true},
        {"no copy, glanced at", Copy::None, Then::Nothing, false, MonthEntry::Conditions::Carried, "甲,乙", false},
        {"no copy, glanced at, the exit", Copy::None, Then::Nothing, true, MonthEntry::Conditions::Carried, "甲,乙", false},
        {"no copy, a commit", Copy::None, Then::Commit, false, MonthEntry::Conditions::Carried, "甲,乙", true},
        {"no copy, a commit, the exit", Copy::None, Then::Commit, true, MonthEntry::Conditions::Carried, "甲,乙", true},
        {"no copy, a stored roster", Copy::None, Then::StoreRoster, false, MonthEntry::Conditions::Carried, "甲,乙", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("UPDATE \"T_PrimeData\" SET \"作成年\" = 2024, \"作成月\" = 4"));
        members({{1, "甲"}, {2, "乙"}});
        exec(QStringLiteral("DELETE FROM \"T_勤務表\""));
        ASSERT_EQ(DropSnapshotTables(GetSnapshotTables(), QStringLiteral("202405_")), 0);
        if (c.copy != Copy::None) {
            members({{1, "甲"}, {4, "丁"}});
            ASSERT_EQ(CopySnapshotTables(GetSnapshotTables(), QString(), QStringLiteral("202405_")), 0);
            members({{1, "甲"}, {2, "乙"}});
            if (c.copy == Copy::LacksATable) exec(QStringLiteral("DROP TABLE \"202405_T_グループ\""));
        }
        MonthEntry entry;
        int carried = 0;
        QString why;
        ASSERT_EQ(EnterDatabaseMonth(OpenedCn(), 2024, 5,
                                     [&] {
                                         ++carried;
                                         exec(QStringLiteral("UPDATE \"T_PrimeData\" SET \"作成月\" = 5"));
                                     },
                                     &entry, &why),
                  0)
            << why.toStdString();
        EXPECT_EQ(entry.conditions, c.conditions);
        EXPECT_EQ(carried, c.conditions == MonthEntry::Conditions::Carried ? 1 : 0);
        EXPECT_EQ(entry.damaged.contains(QStringLiteral("T_グループ")), c.copy == Copy::LacksATable) << entry.damaged.toStdString();
        EXPECT_EQ(scalar(QStringLiteral("SELECT \"作成月\" FROM \"T_PrimeData\"")).toInt64(), 5);
        EXPECT_EQ(names(QStringLiteral("T_名簿")), QString::fromUtf8(c.live));
        if (c.then == Then::Commit) members({{1, "甲"}, {3, "丙"}});
        if (c.then == Then::StoreRoster)
            exec(QStringLiteral("INSERT INTO \"T_勤務表\" (\"ID\", \"日付\", \"勤務No\") VALUES (1, ?1, 1)"), {Value(QDate(2024, 5, 20))});
        if (c.byExit) {
            ASSERT_EQ(SaveShiftData(true, false), 0);
        } else {
            ASSERT_EQ(EnterDatabaseMonth(OpenedCn(), 2024, 4, nullptr, &entry, &why), 0) << why.toStdString();
            EXPECT_EQ(entry.conditions, MonthEntry::Conditions::Own);
            EXPECT_EQ(names(QStringLiteral("T_名簿")), QStringLiteral("甲,乙")) << "April as it was kept";
        }
        EXPECT_EQ(tablesWith(QStringLiteral("202405_")).size(), c.mayKept ? 18 : 0);
    }
    // The month held is not left: nothing kept, nothing restored.
    exec(QStringLiteral("UPDATE \"T_PrimeData\" SET \"作成年\" = 2024, \"作成月\" = 4"));
    members({{1, "甲"}, {5, "戊"}});
    MonthEntry entry;
    int carried = 0;
    ASSERT_EQ(EnterDatabaseMonth(OpenedCn(), 2024, 4, [&] { ++carried; }, &entry), 0);
    EXPECT_EQ(entry.conditions, MonthEntry::Conditions::Held);
    EXPECT_EQ(carried, 1);
    EXPECT_EQ(names(QStringLiteral("T_名簿")), QStringLiteral("甲,戊"));
    EXPECT_EQ(names(QStringLiteral("202404_T_名簿")), QStringLiteral("甲,乙"));
}

TEST(SnapshotNames, WildcardsAndPrefixes)
{
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    };
    const Case cases[] = {
        {"202404_T_名簿", "######_T_*", true},  {"20244_T_名簿", "######_T_*", false},
        {"T_名簿", "######_T_*", false},         {"202404_Q_1", "######_T_*", false},
        {"202404_t_名簿", "######_T_*", false},  // case matters
        {"ab", "a?", true},                      {"a.b", "a.b", true},
        {"axb", "a.b", false},                   {"a(b", "a(*", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LikeMatch(QString::fromUtf8(c.name), QString::fromUtf8(c.pattern)), c.match) << c.name << " " << c.pattern;
    EXPECT_EQ(SnapshotPrefix(2024, 4), QStringLiteral("202404_"));
    QString why;
    EXPECT_EQ(CopySnapshotTables(GetSnapshotTables(), QString(), QStringLiteral("x\"; DROP TABLE t; --"), &why), -1);
    EXPECT_EQ(DropSnapshotTables(GetSnapshotTables(), QString(), &why), -1);  // never the live tables
    EXPECT_EQ(CopySnapshotTables({QStringLiteral("T_勤務表")}, QString(), QStringLiteral("202404_"), &why), -1);
}

class RosterSaveTest : public SnapshotTest {
protected:
    RosterSaveTest()
    {
        exec(QStringLiteral("INSERT INTO \"T_勤務種別表\" (\"No\", \"勤務名\", \"略称\", \"区分\", \"勤務時間\") VALUES"
                            " (1, '日勤', '日', 1, 8), (2, '公休', '公', 0, 0)"));
        作業配列初期化();
        RosterModel& m = gModel;
        m.Member_Table.redim(lim::MemberRows, lim::MemberCols);
        m.Member_Table(1, mcol::ID) = Value(1);
        m.Member_Table(2, mcol::ID) = Value(2);
        m.Mem_Cnt = m.Mem_Rows = 2;
        setShift(1);
        gApp.ShiftUnsaved = true;
    }
    static void setShift(int no)
    {
        for (int i = 1; i <= 2; ++i)
            for (int d = 1; d <= gModel.Day_Cnt; ++d) gModel.Time_Table(i, d) = no;
    }
    qint64 stored(int no)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM \"T_勤務表\" WHERE \"勤務No\" = ?1 AND \"日付\" BETWEEN "
                                     "'2024-04-16' AND '2024-05-15'"),
                      {no})
            .toInt64();
    }
};

TEST_F(RosterSaveTest, SavesTheRowsOfThePeriodAndItsSnapshotAfterTheQuestion)
{
    ASSERT_EQ(gModel.Day_Cnt, 30);
    {
        test::ScriptedUi ui;
        ui.answerMsg(answer::Cancel, QStringLiteral("2024/04/16～2024/05/15 の期間内のデータをデータベースに追加します。"));
        EXPECT_EQ(SaveShiftData(false, true), 2);
        EXPECT_EQ(stored(1), 0);
        EXPECT_TRUE(tablesWith(QStringLiteral("202404_")).isEmpty());
    }
    test::ScriptedUi ui;
    ui.answerMsg(answer::Ok, QStringLiteral("確認"));
    ui.answerMsg(answer::Ok, QStringLiteral("保存完了！"));
    EXPECT_EQ(SaveShiftData(false, true), 0);
    EXPECT_EQ(stored(1), 60);
    EXPECT_EQ(tablesWith(QStringLiteral("202404_")).size(), 18);
    EXPECT_FALSE(gApp.ShiftUnsaved);
    EXPECT_EQ(ui.pending(), 0u);
}

TEST_F(RosterSaveTest, StoredRowsAreReplacedAfterTheQuestionOrSilently)
{
    test::ScriptedUi ui;
    ASSERT_EQ(SaveShiftData(true, true), 0);  // silent: no question, no closing message
    setShift(2);
    ui.answerMsg(answer::Cancel, QStringLiteral("既存データあり"));
    EXPECT_EQ(SaveShiftData(false, true), 2);
    EXPECT_EQ(stored(1), 60);
    EXPECT_EQ(SaveShiftData(true, true), 0);
    EXPECT_EQ(stored(1), 0);
    EXPECT_EQ(stored(2), 60);
    EXPECT_EQ(ui.pending(), 0u);
}

TEST_F(RosterSaveTest, AFailedSnapshotTakesTheRosterRowsBackToo)
{
    ASSERT_EQ(SaveShiftData(true, true), 0);
    gApp.ShiftUnsaved = true;
    setShift(2);
    members({{1, "甲"}, {7, "新"}});
    exec(QStringLiteral("DROP TABLE \"T_曜日別条件\""));  // the last table of the list
    test::ScriptedUi ui;
    ui.answerMsg(answer::Ok, QStringLiteral("既存データあり"));
    ui.answerMsg(answer::Ok, QStringLiteral("T_曜日別条件"));
    EXPECT_EQ(SaveShiftData(false, true), -1);
    EXPECT_EQ(stored(1), 60);  // the period as it was stored
    EXPECT_EQ(stored(2), 0);
    EXPECT_EQ(names(QStringLiteral("202404_T_名簿")), QStringLiteral("甲,乙"));
    EXPECT_TRUE(gApp.ShiftUnsaved);
    EXPECT_EQ(ui.pending(), 0u);
}

TEST_F(RosterSaveTest, AFailedAppendTakesNoSnapshot)
{
    exec(QStringLiteral("CREATE TRIGGER boom BEFORE INSERT ON \"T_勤務表\" WHEN NEW.\"ID\" = 2"
                        " BEGIN SELECT RAISE(ABORT, 'disk trouble'); END"));
    test::ScriptedUi ui;
    ui.answerMsg(answer::Ok, QStringLiteral("disk trouble"));
    ui.answerMsg(answer::Ok, QStringLiteral("データの追加に失敗しました！"));
    EXPECT_EQ(SaveShiftData(true, true), -1);
    EXPECT_EQ(stored(1), 0);
    EXPECT_TRUE(tablesWith(QStringLiteral("202404_")).isEmpty());
    EXPECT_TRUE(gApp.ShiftUnsaved);
    EXPECT_EQ(ui.pending(), 0u);
}

// A save whose commit fails (the disk full at the last write of the save,
// which the commit makes): nothing stored, no snapshot, and the roster on
// the sheet still marked unsaved, so that the exit asks for it again.
TEST_F(RosterSaveTest, ACommitThatFailsKeepsTheUnsavedMark)
{
    const QString file = CurrentDbFile();
    CloseAllCn();
    QByteArray before;
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        before = f.readAll();
    }
    // The bytes a sound save writes.
    constexpr std::int64_t kRoom = std::int64_t(1) << 32;
    std::int64_t written = 0;
    {
        test::ScopedDiskFault disk(QString(), test::ScopedDiskFault::Mode::Little);
        disk.setBytesLeft(kRoom);
        ASSERT_EQ(SaveShiftData(true, true), 0);
        written = kRoom - disk.bytesLeft();
        CloseAllCn();
    }
    ASSERT_FALSE(gApp.ShiftUnsaved);
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(before), before.size());
    }
    gApp.ShiftUnsaved = true;
    {
        test::ScopedDiskFault disk(QString(), test::ScopedDiskFault::Mode::Little);
        disk.setBytesLeft(written - 1);
        QString failure;
        EXPECT_EQ(SaveShiftData(true, true, &failure), -1);
        EXPECT_GT(disk.faults(), 0);
        EXPECT_TRUE(failure.contains(QStringLiteral("データベースに書き込めませんでした"))) << failure.toStdString();
        CloseAllCn();
    }
    EXPECT_TRUE(gApp.ShiftUnsaved);
    ASSERT_FALSE(OpenCn());
    EXPECT_EQ(stored(1), 0);
    EXPECT_TRUE(tablesWith(QStringLiteral("202404_")).isEmpty());
}
