#include "db_fixture.h"
#include "store/schema_ops.h"
#include "platform/os/value_utils.h"
#include "platform/db/db_error.h"
#include "support/faulty_vfs.h"
#include "support/scripted_ui.h"

#include <sqlcipher/sqlite3.h>

#include <optional>
#include <utility>

using namespace ros;

namespace {

class SettingsTest : public test::DbFixture {};

TEST_F(SettingsTest, GetDtReturnsTheValueNullOrEmptyAndNeverRaises)
{
    test::ScriptedUi ui;
    EXPECT_EQ(GetDt(QStringLiteral("T_設定値"), QStringLiteral("基準開始日")), Value(21));
    EXPECT_EQ(GetDt(QStringLiteral("t_設定値"), QStringLiteral("作成日")), Value(QDate(2026, 4, 1)));
    const Value null = GetDt(QStringLiteral("T_設定値"), QStringLiteral("前回使用DB"));
    EXPECT_TRUE(null.isNull());
    EXPECT_EQ(NullToSpc(null), QString());
    // A missing column or an empty table: Empty, no message, and the next
    // read works, with and without the ignore-error flag.
    for (bool ignore : {false, true}) {
        EXPECT_TRUE(GetDt(QStringLiteral("T_設定値"), QStringLiteral("無い列"), ignore).isEmpty());
        EXPECT_TRUE(GetDt(QStringLiteral("T_空"), QStringLiteral("a"), ignore).isEmpty());
        EXPECT_EQ(GetDt(QStringLiteral("T_設定値"), QStringLiteral("ID")), Value(1));
    }
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(SettingsTest, GetDtOfAMissingTableShowsTheOpenErrorEveryTime)
{
    test::ScriptedUi ui;
    ui.answerMsg(answer::Ok, QStringLiteral("テーブル／クエリのオープンに失敗しました。"));
    ui.answerMsg(answer::Ok, QStringLiteral("T_無い"));
    EXPECT_TRUE(GetDt(QStringLiteral("T_無い"), QStringLiteral("a")).isEmpty());
    EXPECT_TRUE(gFlags.DbError);
    EXPECT_TRUE(GetDt(QStringLiteral("T_無い"), QStringLiteral("a")).isEmpty());
    ASSERT_EQ(ui.messages().size(), 2u);
    const MsgBoxRequest& m = ui.messages()[0];
    EXPECT_EQ(m.title, QStringLiteral("テーブル／クエリオープンエラー"));
    EXPECT_EQ(m.buttons, btn::OkOnly | btn::SystemModal);
    EXPECT_TRUE(m.prompt.startsWith(QStringLiteral("3001  "))) << m.prompt.toStdString();
    EXPECT_TRUE(m.prompt.endsWith(QStringLiteral("\n\nSQL = select * from \"T_無い\" limit 1"))) << m.prompt.toStdString();
    EXPECT_EQ(GetDt(QStringLiteral("T_設定値"), QStringLiteral("ID")), Value(1));
    EXPECT_FALSE(gFlags.DbError);
}

TEST_F(SettingsTest, AReadScopeAnswersFromOneReadAndSeesItsOwnWrites)
{
    test::ScriptedUi ui;
    const QString table = QStringLiteral("T_設定値");
    {
        SettingsReadScope outer;
        EXPECT_EQ(GetDt(table, QStringLiteral("基準開始日")), Value(21));
        // A write past PutDt is not seen inside the scope: the row was read.
        Cn().execute(QStringLiteral("UPDATE \"T_設定値\" SET \"基準開始日\" = 5"));
        EXPECT_EQ(GetDt(table, QStringLiteral("基準開始日")), Value(21));
        EXPECT_TRUE(GetDt(table, QStringLiteral("前回使用DB")).isNull());
        {
            SettingsReadScope inner;
            // PutDt drops the table's row: the next read sees both writes.
            PutDt(table, QStringLiteral("前回使用DB"), QStringLiteral("a.mde"));
            EXPECT_EQ(GetDt(table, QStringLiteral("前回使用DB")), Value("a.mde"));
            EXPECT_EQ(GetDt(table, QStringLiteral("基準開始日")), Value(5));
            Cn().execute(QStringLiteral("UPDATE \"T_設定値\" SET \"基準開始日\" = 6"));
        }
        // The inner scope's end keeps the outer one's rows.
        EXPECT_EQ(GetDt(table, QStringLiteral("基準開始日")), Value(5));
        // Missing columns, empty and missing tables answer as without it.
        EXPECT_TRUE(GetDt(table, QStringLiteral("無い列")).isEmpty());
        EXPECT_TRUE(GetDt(QStringLiteral("T_空"), QStringLiteral("a")).isEmpty());
        EXPECT_TRUE(ui.messages().empty());
        ui.answerMsg(answer::Ok, QStringLiteral("T_無い"));
        ui.answerMsg(answer::Ok, QStringLiteral("T_無い"));
        EXPECT_TRUE(GetDt(QStringLiteral("T_無い"), QStringLiteral("a")).isEmpty());
        EXPECT_TRUE(GetDt(QStringLiteral("T_無い"), QStringLiteral("a")).isEmpty());
        EXPECT_EQ(ui.messages().size(), 2u);
        EXPECT_TRUE(gFlags.DbError);
        EXPECT_EQ(GetDt(table, QStringLiteral("ID")), Value(1));
        EXPECT_FALSE(gFlags.DbError);
    }
    // Past the outermost scope every read is fresh.
    EXPECT_EQ(GetDt(table, QStringLiteral("基準開始日")), Value(6));
}

// The columns each statement prepared on the current database reads, as
// the engine tells its authorizer: which settings a read brings.
class ColumnsRead {
public:
    ColumnsRead()
    {
        EXPECT_FALSE(OpenCn());
        sqlite3_set_authorizer(Cn().handle(), &ColumnsRead::seen, this);
    }
    ~ColumnsRead() { sqlite3_set_authorizer(Cn().handle(), nullptr, nullptr); }
    ColumnsRead(const ColumnsRead&) = delete;
    ColumnsRead& operator=(const ColumnsRead&) = delete;
    // The columns read since the last call.
    QStringList take() { return std::exchange(columns_, {}); }
    int selects() const { return selects_; }

private:
    static int seen(void* self, int action, const char* table, const char* column, const char*, const char*)
    {
        auto* me = static_cast<ColumnsRead*>(self);
        if (action == SQLITE_READ && table && column && QString::fromUtf8(table) == QStringLiteral("T_基本"))
            me->columns_ << QString::fromUtf8(column);
        if (action == SQLITE_SELECT) ++me->selects_;
        return SQLITE_OK;
    }
    QStringList columns_;
    int selects_ = 0;
};

// A row with two long texts (a stored script of a megabyte each): a read
// or write of another setting never reads them, in a read scope neither;
// they are read when asked for, and every answer is the one of a read of
// the whole row.
TEST_F(SettingsTest, AReadOfOneSettingReadsThatColumnAlone)
{
    test::ScriptedUi ui;
    ASSERT_FALSE(OpenCn());
    const QString script = QStringLiteral("' a line of a long script\r\n").repeated(40'000);
    Cn().execute(QStringLiteral("CREATE TABLE \"T_基本\"(\"ID\" INTEGER, \"UserScriptVB\" LONGTEXT, \"使用\" INTEGER,"
                                " \"UserScriptJS\" LONGTEXT, \"名前\" TEXT(20));"
                                "CREATE INDEX \"i使用\" ON \"T_基本\"(\"使用\");"));
    Cn().execute(QStringLiteral("INSERT INTO \"T_基本\" VALUES (1, ?1, 5, ?1, 'あ'), (2, NULL, 1, NULL, 'い')"),
                 {Value(script)});
    const QString table = QStringLiteral("T_基本");
    ColumnsRead read;
    struct Case {
        const char* column;
        Value value;
        bool scripts;  // reads a long text
    };
    const Case cases[] = {
        {"使用", Value(5), false},  // the first row, not the one its index gives first
        {"名前", Value("あ"), false},
        {"無い列", Value(), false},
        {"UserScriptJS", Value(script), true},
    };
    for (bool scoped : {false, true}) {
        std::optional<SettingsReadScope> scope;
        if (scoped) scope.emplace();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.column) + (scoped ? " in a read scope" : ""));
            const Value v = GetDt(table, QString::fromUtf8(c.column), true);
            EXPECT_EQ(v.isEmpty(), c.value.isEmpty());
            if (!c.value.isEmpty()) {
                EXPECT_TRUE(v == c.value);
            }
            const QStringList columns = read.take();
            EXPECT_FALSE(columns.contains(QStringLiteral("UserScriptVB")));
            // (In the scope the statement of the script is the one prepared
            // before it: the engine asks its authorizer again for none.)
            if (!c.scripts || !scoped) {
                EXPECT_EQ(columns.contains(QStringLiteral("UserScriptJS")), c.scripts);
            }
        }
    }
    // The kept row of a scope still answers its short columns from one read.
    {
        SettingsReadScope scope;
        EXPECT_EQ(GetDt(table, QStringLiteral("使用")), Value(5));
        const int selects = read.selects();
        EXPECT_EQ(GetDt(table, QStringLiteral("名前")), Value("あ"));
        EXPECT_EQ(GetDt(table, QStringLiteral("ID")), Value(1));
        EXPECT_EQ(read.selects(), selects);
    }
    // A write of another setting reads no script and leaves both as stored.
    read.take();
    PutDt(table, QStringLiteral("使用"), Value(0));
    EXPECT_FALSE(read.take().contains(QStringLiteral("UserScriptVB")));
    EXPECT_EQ(peek(BaseDbFile(), QStringLiteral("SELECT \"使用\" FROM \"T_基本\" WHERE \"ID\" = 1")), Value(0));
    EXPECT_EQ(peek(BaseDbFile(), QStringLiteral("SELECT count(*) FROM \"T_基本\" WHERE \"UserScriptVB\" = \"UserScriptJS\""
                                                " AND length(\"UserScriptVB\") = %1").arg(script.size())),
              Value(1))
        << "the stored script is unchanged";
    PutDt(table, QStringLiteral("UserScriptVB"), Value(QStringLiteral("short")));
    EXPECT_EQ(GetDt(table, QStringLiteral("UserScriptVB")), Value("short"));
    EXPECT_TRUE(GetDt(table, QStringLiteral("UserScriptJS")) == Value(script));
    EXPECT_TRUE(ui.messages().empty());
}

// The engine reads a column of a row through the pages of every long
// value stored before it: a settings row whose stored script (a megabyte
// here) stands before the other settings is read through at every read of
// one of them. Put last, a read of another setting reads a few pages of
// the file (its header, the row's page), and rows, values and the script
// stay as they were.
TEST_F(SettingsTest, ASettingAfterAStoredScriptIsReadWithoutItsPages)
{
    test::ScriptedUi ui;
    const QString script = QStringLiteral("' a line of a long script\r\n").repeated(40'000);
    ASSERT_FALSE(OpenCn());
    Cn().execute(QStringLiteral("CREATE TABLE \"T_基本\"(\"ID\" INTEGER, \"UserScriptVB\" LONGTEXT, \"使用\" INTEGER,"
                                " \"メモ\" TEXT, \"名前\" TEXT(20))"));
    Cn().execute(QStringLiteral("INSERT INTO \"T_基本\" VALUES (1, ?1, 5, 'm', 'あ')"), {Value(script)});
    const QString table = QStringLiteral("T_基本");
    test::ScopedDiskFault disk(QStringLiteral("App_Data"), test::ScopedDiskFault::Mode::Free);
    int reads = 0;
    disk.setOnRead([&] { ++reads; });
    // The file's reads of one setting, from a connection opened afresh
    // (nothing of the row in its cache but the row's own page).
    const auto readsOf = [&](const char* column, const Value& expected) {
        CloseAllCn();
        EXPECT_FALSE(OpenCn());
        EXPECT_EQ(GetDt(table, QStringLiteral("ID")), Value(1));
        reads = 0;
        EXPECT_EQ(GetDt(table, QString::fromUtf8(column)), expected) << column;
        return reads;
    };
    EXPECT_GT(readsOf("使用", Value(5)), 200) << "the script's pages, read through";
    ASSERT_EQ(schema::KeepLongTextsLast(Cn(), table), 0);
    QStringList order;
    for (const db::ColumnInfo& c : Cn().columns(table)) order << c.name;
    EXPECT_EQ(order, (QStringList{QStringLiteral("ID"), QStringLiteral("使用"), QStringLiteral("名前"), QStringLiteral("UserScriptVB"),
                                  QStringLiteral("メモ")}));
    EXPECT_LE(readsOf("使用", Value(5)), 4);
    EXPECT_LE(readsOf("名前", Value("あ")), 4);
    EXPECT_TRUE(GetDt(table, QStringLiteral("UserScriptVB")) == Value(script));
    EXPECT_EQ(GetDt(table, QStringLiteral("メモ")), Value("m"));
    EXPECT_EQ(GetRecordCount(table), Value(1));
    // In place already: nothing is rebuilt.
    const Value before = Cn().scalar(QStringLiteral("PRAGMA schema_version"));
    EXPECT_EQ(schema::KeepLongTextsLast(Cn(), table), 0);
    EXPECT_EQ(Cn().scalar(QStringLiteral("PRAGMA schema_version")), before);
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(SettingsTest, PutDtWritesAndRaisesEveryFailureToTheCaller)
{
    PutDt(QStringLiteral("T_設定値"), QStringLiteral("前回使用DB"), QStringLiteral("rezevu/見本'1;.mde"));
    PutDt(QStringLiteral("T_設定値"), QStringLiteral("前回使用DB自動起動"), true);
    EXPECT_EQ(GetDt(QStringLiteral("T_設定値"), QStringLiteral("前回使用DB")), Value("rezevu/見本'1;.mde"));
    EXPECT_EQ(peek(BaseDbFile(), QStringLiteral("SELECT \"前回使用DB自動起動\" + 0 FROM \"T_設定値\"")), Value(-1));

    struct Case {
        const char* table;
        const char* column;
        Value value;
        long err;
        bool box;
    };
    const Case cases[] = {
        {"T_設定値", "無い列", Value(1), db::dberr::ItemNotFound, false},
        {"T_空", "a", Value(1), db::dberr::NoCurrentRecord, false},
        {"T_設定値", "メモ", Value(QStringLiteral("十一文字の長いメモです。")), db::dberr::FieldTooSmall, false},
        {"T_設定値", "基準開始日", Value(QStringLiteral("二十一")), db::dberr::TypeConversion, false},
        {"T_無い", "a", Value(1), db::dberr::ObjectClosed, true},
    };
    for (const Case& c : cases) {
        test::ScriptedUi ui;
        if (c.box) ui.answerMsg(answer::Ok, QStringLiteral("T_無い"));
        long got = 0;
        try {
            PutDt(QString::fromUtf8(c.table), QString::fromUtf8(c.column), c.value);
        } catch (const RosError& e) {
            got = e.number();
        }
        EXPECT_EQ(got, c.err) << c.table << "." << c.column;
    }
    // Nothing of the failed writes reached the file.
    EXPECT_EQ(GetDt(QStringLiteral("T_設定値"), QStringLiteral("メモ")), Value("あ"));
    EXPECT_EQ(GetDt(QStringLiteral("T_設定値"), QStringLiteral("基準開始日")), Value(21));
}

TEST_F(SettingsTest, PutDtRetriesALockedUpdateAndReportsTheLastFailure)
{
    Cn().setBusyTimeout(0);
    OpenCn();
    Cn().setBusyTimeout(0);
    db::Connection other;
    ASSERT_TRUE(other.open(BaseDbFile(), gPaths.Db_Password).ok());
    other.begin();
    other.execute(QStringLiteral("UPDATE \"T_名簿\" SET \"氏名\" = '他'"));

    // Released during the wait after the second failure (10 + 20 ms): the
    // third try succeeds.
    const qint64 t0 = clock_.msecs();
    clock_.at(t0 + 25, [&] { other.rollback(); });
    PutDt(QStringLiteral("T_設定値"), QStringLiteral("基準開始日"), 11);
    EXPECT_EQ(clock_.msecs() - t0, 30);
    EXPECT_EQ(peek(BaseDbFile(), QStringLiteral("SELECT \"基準開始日\" FROM \"T_設定値\"")), Value(11));

    // Held for good: five tries, 10 + 20 + 40 + 80 + 160 ms, then the
    // caller gets the engine's "locked".
    other.begin();
    other.execute(QStringLiteral("UPDATE \"T_名簿\" SET \"氏名\" = '他'"));
    const qint64 t1 = clock_.msecs();
    try {
        PutDt(QStringLiteral("T_設定値"), QStringLiteral("基準開始日"), 12);
        FAIL() << "no error";
    } catch (const RosError& e) {
        EXPECT_EQ(e.number(), db::dberr::Busy);
    }
    EXPECT_EQ(clock_.msecs() - t1, 310);
    other.rollback();
    EXPECT_EQ(GetDt(QStringLiteral("T_設定値"), QStringLiteral("基準開始日")), Value(11));
}

TEST_F(SettingsTest, ErrorBoxPolicy)
{
    enum Call { Rs_, RsSilent, Obj, ObjSilent };
    struct Case {
        const char* name;
        std::vector<Call> calls;
        int boxes;
    };
    const Case cases[] = {
        {"first failure of Rs shows one box, the second none", {Rs_, Rs_}, 1},
        {"silent then loud on Rs shows none", {RsSilent, Rs_}, 0},
        {"own recordset shows a box at every loud failure", {Obj, Obj}, 2},
        {"own recordset silent shows none", {ObjSilent, Obj}, 1},
        {"own recordset failures do not use up the Rs box", {Obj, Rs_, Rs_}, 2},
    };
    for (const Case& c : cases) {
        resetState();
        test::ScriptedUi ui;
        ui.allowAnyMsg();
        gPaths.DbPath = gPaths.BaseDbPath;
        gPaths.DbName = gPaths.DbNameOrg;
        gPaths.Db_Password = QStringLiteral("pw");
        db::Recordset own;
        for (Call k : c.calls) {
            const QString sql = QStringLiteral("select * from \"T_無い\"");
            const int r = k == Rs_        ? OpenRs(sql)
                          : k == RsSilent ? OpenRs(sql, false, QString(), false, true)
                          : k == Obj      ? OpenRsObj(own, sql)
                                          : OpenRsObj(own, sql, false, QString(), false, true);
            EXPECT_EQ(r, -1) << c.name;
        }
        EXPECT_EQ(static_cast<int>(ui.messages().size()), c.boxes) << c.name;
        for (const MsgBoxRequest& m : ui.messages()) EXPECT_EQ(m.title, QStringLiteral("テーブル／クエリオープンエラー"));
    }
}

// A failing file: GetDt and PutDt raise the file's fault, with no box of
// the open and its SQL, not the closed recordset it was left with (GetDt
// does not read on as empty); so do the keyed calls, which look their table
// up first (PutDtWhere, which stores a window's size, tells its caller
// only). While a hold lives (a creation run), they
// raise nothing and show no box: the first fault is kept,
// the flags are set as the box would have set them, and a failure that is
// no fault of the file is shown as always. A failure of the shared
// recordset held in a run is its first in the process all the same.
TEST_F(SettingsTest, AHoldKeepsTheFirstFaultOfTheFileInPlaceOfItsBoxes)
{
    const QString table = QStringLiteral("T_設定値");
    const long ioError = err::Database + 10;
    auto putDtError = [&] {
        try {
            PutDt(table, QStringLiteral("基準開始日"), 3);
        } catch (const RosError& e) {
            return e.number();
        }
        return 0L;
    };
    {
        test::ScopedDiskFault disk(QStringLiteral("App_Data"), test::ScopedDiskFault::Mode::Unreadable);
        closeAll();
        {
            test::ScriptedUi ui;
            try {
                GetDt(table, QStringLiteral("ID"));
                ADD_FAILURE() << "GetDt read on";
            } catch (const RosError& e) {
                EXPECT_EQ(e.number(), ioError);
            }
            EXPECT_EQ(putDtError(), ioError);
            db::Recordset own;
            EXPECT_EQ(OpenRsObj(own, QStringLiteral("select * from \"T_名簿\""), false, QString(), false, true), -1)
                << "a silent open leaves the fault to its caller";
            EXPECT_FALSE(PutDtWhere(QStringLiteral("T_名簿"), QStringLiteral("職員番号"), 1, QStringLiteral("コード"),
                                    QStringLiteral("Z")));
            try {
                GetDtWhere(QStringLiteral("T_名簿"), QStringLiteral("職員番号"), 1, QStringLiteral("氏名"));
                ADD_FAILURE() << "GetDtWhere read on";
            } catch (const RosError& e) {
                EXPECT_EQ(e.number(), ioError);
            }
            EXPECT_TRUE(ui.messages().empty());
            EXPECT_FALSE(gFlags.OpenFailedOnce);
        }
        test::ScriptedUi ui;
        {
            FileFaultHold hold;
            {
                FileFaultHold inner;  // the outermost keeps
                EXPECT_EQ(putDtError(), ioError);
            }
            ASSERT_NE(HeldFileFault(), nullptr);
            EXPECT_EQ(HeldFileFault()->number(), ioError);
            // PutDt opens its table to write, but what failed was a read.
            EXPECT_EQ(HeldFileFault()->access(), FileAccess::Read);
            EXPECT_TRUE(GetDt(table, QStringLiteral("ID")).isEmpty());
            EXPECT_TRUE(gFlags.DbError);
            EXPECT_EQ(OpenRs(QStringLiteral("select * from \"T_名簿\"")), -1);
            EXPECT_TRUE(gFlags.DbError);
            EXPECT_TRUE(gFlags.OpenFailedOnce);
            EXPECT_TRUE(HoldFileFault(RosError(db::dberr::DiskFull, QStringLiteral("後の障害"))));
            EXPECT_EQ(HeldFileFault()->number(), ioError) << "the first fault stays";
            EXPECT_THROW(RaiseHeldFileFault(), RosError);
        }
        EXPECT_EQ(HeldFileFault(), nullptr);
        RaiseHeldFileFault();  // nothing held: nothing raised
        EXPECT_TRUE(ui.messages().empty());
        closeAll();
    }
    // A sound file: a missing table is shown in a hold as always, and
    // the shared recordset's box was used up by the held failure.
    test::ScriptedUi ui;
    ui.answerMsg(answer::Ok, QStringLiteral("T_無い"));
    {
        FileFaultHold hold;
        EXPECT_TRUE(GetDt(QStringLiteral("T_無い"), QStringLiteral("a")).isEmpty());
        EXPECT_EQ(HeldFileFault(), nullptr);
    }
    EXPECT_EQ(OpenRs(QStringLiteral("select * from \"T_無い\"")), -1);
    EXPECT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(GetDt(table, QStringLiteral("ID")), Value(1));
}

// A write that the disk refuses is tried again: when the tries after it
// fail otherwise (the disk failing to read as well), the error that reaches
// the caller, and the fault held, is the first try's, the full disk of the
// write, not what the later tries met.
TEST_F(SettingsTest, ARetriedWriteTellsTheFirstTrysFaultNotALaterOnes)
{
    const QString table = QStringLiteral("T_設定値");
    test::ScriptedUi ui;
    test::ScopedDiskFault disk(QStringLiteral("App_Data"), test::ScopedDiskFault::Mode::Free);
    closeAll();
    EXPECT_EQ(GetDt(table, QStringLiteral("基準開始日")), Value(21));
    disk.setMode(test::ScopedDiskFault::Mode::Full);
    // After the first try, in the wait before the second.
    clock_.at(clock_.msecs() + 1, [&disk] { disk.setMode(test::ScopedDiskFault::Mode::Unreadable); });
    {
        FileFaultHold hold;
        try {
            PutDt(table, QStringLiteral("基準開始日"), 3);
            ADD_FAILURE() << "the write went through";
        } catch (const RosError& e) {
            EXPECT_EQ(e.number(), db::dberr::DiskFull) << e.text().toStdString();
            EXPECT_EQ(e.access(), FileAccess::Write);
        }
        ASSERT_NE(HeldFileFault(), nullptr);
        EXPECT_EQ(HeldFileFault()->number(), db::dberr::DiskFull);
    }
    EXPECT_GT(disk.faults(), 1) << "the tries after the first met the disk too";
    disk.setMode(test::ScopedDiskFault::Mode::Free);
    closeAll();
    EXPECT_EQ(GetDt(table, QStringLiteral("基準開始日")), Value(21));
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(SettingsTest, OpeningAnOpenRecordsetClosesItFirst)
{
    db::Recordset own;
    ASSERT_EQ(OpenRsObj(own, QStringLiteral("select * from \"T_名簿\"")), 0);
    EXPECT_EQ(own.recordCount(), 4);
    ASSERT_EQ(OpenRsObj(own, QStringLiteral("select * from \"T_名簿\" where \"職員番号\" = ?"), {Value(1)}), 0);
    EXPECT_EQ(own.recordCount(), 2);
    ASSERT_EQ(OpenRs(QStringLiteral("select * from \"T_設定値\"")), 0);
    ASSERT_EQ(OpenRs(QStringLiteral("delete from \"T_空\"")), 0);  // a statement without rows
    EXPECT_FALSE(Rs().isOpen());
}

TEST_F(SettingsTest, AFailedConnectionIsShownWithTheConnectionsOwnError)
{
    test::ScriptedUi ui;
    ui.answerMsg(answer::Ok, QStringLiteral("パスワード"));
    gPaths.Db_Password = QStringLiteral("違う");
    EXPECT_EQ(OpenRs(QStringLiteral("select * from \"T_設定値\"")), -1);
    EXPECT_TRUE(gFlags.DbError);
    EXPECT_TRUE(ui.messages()[0].prompt.startsWith(QStringLiteral("3026  ")));
}

TEST_F(SettingsTest, KeyedCallsCheckTheTableAndBindTheKey)
{
    test::ScriptedUi ui;
    EXPECT_EQ(GetDtWhere(QStringLiteral("T_名簿"), QStringLiteral("職員番号"), 2, QStringLiteral("氏名")), Value("乙"));
    EXPECT_EQ(GetDtWhere(QStringLiteral("T_名簿"), QStringLiteral("コード"), QStringLiteral("C"), QStringLiteral("氏名")),
              Value("丙"));
    // A key with quotes is a value, never SQL.
    EXPECT_TRUE(GetDtWhere(QStringLiteral("T_名簿"), QStringLiteral("コード"), QStringLiteral("x' OR '1'='1"),
                           QStringLiteral("氏名"))
                    .isEmpty());
    EXPECT_EQ(LookupWhere(QStringLiteral("T_名簿"), QStringLiteral("コード"), QStringLiteral("A"), QStringLiteral("氏名")),
              Value("甲"));
    EXPECT_EQ(LookupWhere(QStringLiteral("T_名簿"), QStringLiteral("職員番号"), QStringLiteral("3"), QStringLiteral("氏名")),
              Value("丙"));  // compared as values: the text "3" equals 3
    EXPECT_TRUE(ui.messages().empty());

    // A table name that is not in the catalogue runs nothing; the box of
    // the shared recordset is shown once.
    ui.answerMsg(answer::Ok, QStringLiteral("見つかりません"));
    const QString evil = QStringLiteral("T_名簿; DROP TABLE \"T_名簿\"; --");
    EXPECT_TRUE(GetDtWhere(evil, QStringLiteral("職員番号"), 1, QStringLiteral("氏名")).isEmpty());
    EXPECT_FALSE(PutDtWhere(evil, QStringLiteral("職員番号"), 1, QStringLiteral("氏名"), QStringLiteral("x")));
    EXPECT_TRUE(LookupWhere(evil, QStringLiteral("職員番号"), 1, QStringLiteral("氏名")).isEmpty());
    EXPECT_TRUE(GetRecordCount(evil).isEmpty());
    EXPECT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(GetRecordCount(QStringLiteral("T_名簿")), Value(4));
}

TEST_F(SettingsTest, PutDtWhereChangesOnlyTheFirstRowMet)
{
    EXPECT_TRUE(PutDtWhere(QStringLiteral("T_名簿"), QStringLiteral("職員番号"), 1, QStringLiteral("コード"), QStringLiteral("Z")));
    EXPECT_EQ(peek(BaseDbFile(), QStringLiteral("SELECT group_concat(\"コード\", ',') FROM \"T_名簿\" WHERE \"職員番号\" = 1")),
              Value("Z,A2"));
    EXPECT_FALSE(PutDtWhere(QStringLiteral("T_名簿"), QStringLiteral("職員番号"), 99, QStringLiteral("コード"), QStringLiteral("Z")));
    // A value the column cannot hold is not written, and the caller hears of it.
    EXPECT_FALSE(PutDtWhere(QStringLiteral("T_名簿"), QStringLiteral("職員番号"), 2, QStringLiteral("コード"),
                            QStringLiteral("とても長いコードの値です")));
    EXPECT_TRUE(peek(BaseDbFile(), QStringLiteral("SELECT \"コード\" FROM \"T_名簿\" WHERE \"職員番号\" = 2")).isNull());
}

TEST_F(SettingsTest, ReadTableToArrayShapes)
{
    test::ScriptedUi ui;
    Array2<Value> a;
    EXPECT_EQ(ReadTableToArray(a, QStringLiteral("T_名簿")), 4);
    EXPECT_EQ(a.rowUpper(), 4);
    EXPECT_EQ(a.colUpper(), 3);
    EXPECT_EQ(a(0, 0), Value(4));
    EXPECT_EQ(a(1, 0), Value(1));  // in the order of the first column
    EXPECT_EQ(a(4, 1), Value("丙"));
    EXPECT_EQ(a(3, 2), Value(QString()));  // Null stored as an empty text
    EXPECT_TRUE(a(1, 3).isEmpty());

    EXPECT_EQ(ReadTableToArray(a, QStringLiteral("SeLeCt \"氏名\" FROM \"T_名簿\" WHERE \"職員番号\" > ? ORDER BY \"職員番号\" DESC")
                                      .replace(QLatin1Char('?'), QLatin1Char('1'))),
              2);
    EXPECT_EQ(a(1, 0), Value("丙"));

    EXPECT_EQ(ReadTableToArray(a, QStringLiteral("T_空")), 0);
    EXPECT_EQ(a.rowUpper(), 0);
    EXPECT_EQ(a.colUpper(), 1);
    EXPECT_EQ(a(0, 0), Value(0));

    ui.answerMsg(answer::Ok, QStringLiteral("T_無い"));
    a.redim(1, 1, Value(7));
    EXPECT_EQ(ReadTableToArray(a, QStringLiteral("T_無い")), 0);
    EXPECT_EQ(a(1, 1), Value(7));  // unchanged
}

TEST_F(SettingsTest, RetryWrappersCountAndWaitOnTheClock)
{
    // AddNew on a read-only recordset fails every time: 10 tries, 10 ms apart.
    ASSERT_EQ(OpenRs(QStringLiteral("select * from \"T_名簿\""), true), 0);
    qint64 t = clock_.msecs();
    EXPECT_EQ(AddNewRetry(Rs()), -1);
    EXPECT_EQ(clock_.msecs() - t, 100);
    ASSERT_EQ(OpenRs(QStringLiteral("select * from \"T_名簿\"")), 0);
    EXPECT_EQ(AddNewRetry(Rs()), 0);
    Rs().cancelUpdate();

    // MoveNext past the end fails; a stop request ends the waits.
    Rs().moveLast();
    Rs().moveNext();
    t = clock_.msecs();
    clock_.at(t + 35, [] { gFlags.StopFlag = true; });
    EXPECT_EQ(MoveNextRetry(), -1);
    EXPECT_LE(clock_.msecs() - t, 80);
    gFlags.StopFlag = false;

    // Execute: ten tries about a second apart.
    OpenCn();
    t = clock_.msecs();
    EXPECT_EQ(ExecuteWithRetry(Cn(), QStringLiteral("DELETE FROM \"無い\"")), -1);
    EXPECT_EQ(clock_.msecs() - t, 10000);
    EXPECT_EQ(ExecuteWithRetry(Cn(), QStringLiteral("DELETE FROM \"T_空\" WHERE \"a\" = ?"), {Value(1)}), 0);

    // A read-only recordset's forward-only open reports no count.
    ASSERT_EQ(OpenRs(QStringLiteral("select * from \"T_名簿\""), true, QString(), true), 0);
    EXPECT_EQ(Rs().recordCount(), -1);
    CloseRs();
    EXPECT_EQ(UpdateRs(), -1);  // a closed recordset: reported, never raised
}

}  // namespace
