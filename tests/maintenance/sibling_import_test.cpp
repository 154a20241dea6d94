// The import from カレンドラ into a copy of the empty workplace: the test
// file 集計.mdb (tests/data/access/集計.json) lands in every table as the
// mapping says; every failure and refusal leaves the database as it was.
#include "maintenance/sibling_import.h"
#include "support/build_paths.h"

#include "common/files.h"
#include "common/notices.h"
#include "maintenance/backup.h"
#include "model/ward_refresh.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "store/connections.h"
#include "store/db_release.h"
#include "support/faulty_vfs.h"
#include "support/sync_fault.h"

#include <QDir>
#include <QFile>
#include <QLockFile>

#include <cstdio>
#include <functional>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace ros::test {
namespace {

QString EmptyWorkplaceFile() { return BuildAppDir(u"/Shift/App_Data/shift_db.mde"); }
QString Written(const QString& name)
{
    return QDir(BuildBinaryDir()).filePath(QStringLiteral("tests/data/access/") + name + QStringLiteral(".mdb"));
}

// Every table of a database file, row by row, read through a connection of
// its own (the program's connections are left alone).
QString DumpFile(const QString& file)
{
    db::Connection cn;
    const db::OpenResult r = cn.open(file, gPaths.Db_Password, db::OpenMode::ReadOnly);
    if (!r.ok()) return QStringLiteral("not opened: ") + r.message;
    QString out;
    QStringList tables = cn.tables();
    tables.sort();
    for (const QString& t : tables) {
        db::Recordset rs;
        rs.open(cn, QStringLiteral("SELECT * FROM ") + db::quoteIdent(t) + QStringLiteral(" ORDER BY rowid"));
        out += t + u'\n';
        for (int r2 = 0; r2 < rs.rows(); ++r2) {
            for (int c = 0; c < rs.fieldCount(); ++c) out += rs.cell(r2, c).debugText() + u'|';
            out += u'\n';
        }
    }
    return out;
}

// A user who answers the import's dialogs (the folder, OK to every box)
// and, whenever a box is shown, runs a check (the database file as it is
// on the disk at that moment).
class WatchingUi final : public Ui {
public:
    explicit WatchingUi(QString folder) : folder_(std::move(folder)), scope_(this) {}
    int msgBox(const MsgBoxRequest& r) override
    {
        boxes.push_back(r);
        if (atBox) atBox(r);
        return answer::Ok;
    }
    QString inputBox(const InputBoxRequest&, bool* cancelled) override
    {
        *cancelled = true;
        return QString();
    }
    QString fileDialog(const FileDialogRequest&) override { return std::exchange(folder_, QString()); }
    Value decide(const QString&, const Value&) override { return Value(); }

    std::vector<MsgBoxRequest> boxes;
    std::function<void(const MsgBoxRequest&)> atBox;

private:
    QString folder_;
    ScopedUi scope_;
};

// The notices as shown ("" when closed).
class NoticeRecorder final : public NoticeWindows {
public:
    NoticeRecorder() { setNoticeWindows(this); }
    ~NoticeRecorder() override { setNoticeWindows(nullptr); }
    void show(NoticeForm, const QString& msg, qint32, qint32, int, int) override
    {
        if (shown.empty() || shown.back() != msg) shown.push_back(msg);
        loaded = true;
    }
    void unload(NoticeForm) override
    {
        if (loaded) shown.push_back(QString());
        loaded = false;
    }
    bool isLoaded(NoticeForm) const override { return loaded; }
    QRect geometryTwips(NoticeForm) const override { return QRect(0, 0, 4000, 600); }
    void moveTo(NoticeForm, int, int) override {}
    QSize screenTwips() const override { return QSize(19200, 10800); }
    void setBootProgress(const QString&) override {}

    QStringList shown;
    bool loaded = false;
};

class SiblingImportTest : public WardRefreshFixture {
protected:
    void SetUp() override
    {
        WardRefreshFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(QFile::exists(EmptyWorkplaceFile()));
        QDir().mkpath(path(QStringLiteral("base")));
        ASSERT_TRUE(QFile::copy(EmptyWorkplaceFile(), path(QStringLiteral("base/shift_db.mde"))));
        QFile::setPermissions(path(QStringLiteral("base/shift_db.mde")), QFile::ReadOwner | QFile::WriteOwner);
        CloseAllCn();
        gPaths.DbPath = path(QStringLiteral("base"));
        gPaths.DbName = QStringLiteral("shift_db.mde");
        QString file = CurrentDbFile();
        ASSERT_FALSE(OpenCn(file));
        startUp();
        強制情報更新(true);
    }
    // A folder holding the written test file (or bytes) as 集計.mdb.
    QString folderWith(const QString& variant, const QByteArray& bytes = {})
    {
        const QString folder = path(QStringLiteral("src_") + variant);
        QDir().mkpath(folder);
        const QString target = QDir(folder).filePath(QStringLiteral("集計.mdb"));
        QFile::remove(target);
        if (bytes.isEmpty()) {
            EXPECT_TRUE(QFile::copy(Written(variant), target)) << Written(variant).toStdString();
        } else {
            QFile f(target);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        return folder;
    }
    // Every table of the database, row by row.
    QString dump()
    {
        EXPECT_FALSE(OpenCn());
        QString out;
        QStringList tables = Cn().tables();
        tables.sort();
        for (const QString& t : tables) {
            db::Recordset rs;
            rs.open(Cn(), QStringLiteral("SELECT * FROM ") + db::quoteIdent(t) + QStringLiteral(" ORDER BY rowid"));
            out += t + u'\n';
            for (int r = 0; r < rs.rows(); ++r) {
                for (int c = 0; c < rs.fieldCount(); ++c) out += rs.cell(r, c).debugText() + u'|';
                out += u'\n';
            }
        }
        return out;
    }
    Value one(const QString& sql)
    {
        EXPECT_FALSE(OpenCn());
        return Cn().scalar(sql);
    }
    QString safety() const { return CurrentDbFile() + QStringLiteral("_tmp"); }
};

TEST_F(SiblingImportTest, TheWholeSourceLandsAsTheMappingSays)
{
    ScriptedUi ui;
    ui.allowAnyMsg();
    ui.answerFile(folderWith(QStringLiteral("集計")));
    ui.answerMsg(answer::Ok, QStringLiteral("カレンドラからデータをインポートします"));
    window_.calls.clear();
    ASSERT_TRUE(ImportData()) << lastImportFailure().toStdString();
    EXPECT_TRUE(window_.calls.contains(QStringLiteral("InitMenu")));
    EXPECT_FALSE(QFile::exists(safety()));
    ASSERT_FALSE(ui.messages().empty());
    EXPECT_EQ(ui.messages().back().title, QStringLiteral("インポート完了"));

    // Groups: the colour index 3 becomes the colour code 12.
    EXPECT_EQ(one(QStringLiteral("SELECT \"色\" FROM \"T_グループ\" WHERE \"グループNo\" = 1")).toInt64(), 12);
    // Members: 20, the group from position 9.
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM \"T_名簿\"")).toInt64(), 20);
    EXPECT_EQ(one(QStringLiteral("SELECT \"グループNo\" FROM \"T_名簿\" WHERE \"ID\" = 220")).toInt64(), 3);
    EXPECT_EQ(one(QStringLiteral("SELECT \"フリガナ\" FROM \"T_名簿\" WHERE \"ID\" = 201")).toText(), QStringLiteral("カナ1"));
    // Kinds: every kind a working kind; times of day kept as times.
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM \"T_勤務種別表\" WHERE \"区分\" = 1")).toInt64(), 6);
    EXPECT_EQ(one(QStringLiteral("SELECT \"開始時刻\" FROM \"T_勤務種別表\" WHERE \"No\" = 1")).toDateTime().time(), QTime(8, 30));
    EXPECT_EQ(one(QStringLiteral("SELECT \"休憩2開始\" FROM \"T_勤務種別表\" WHERE \"No\" = 4")).toDateTime().time(), QTime(2, 0));
    // Patterns: (5, 2, 1, 3, -, -, -) and (7, 2, 2).
    EXPECT_EQ(one(QStringLiteral("SELECT \"cnt\" || ',' || \"d1\" || ',' || \"d2\" || ',' || ifnull(\"d3\", '-') || ',' || "
                                 "ifnull(\"d4\", '-') || ',' || ifnull(\"d5\", '-') FROM \"T_KinsiPattern\" WHERE \"No\" = 5"))
                  .toText(),
              QStringLiteral("2,1,4,-,-,-"));
    EXPECT_EQ(one(QStringLiteral("SELECT \"d1\" || ',' || \"d2\" FROM \"T_HissuPattern\" WHERE \"No\" = 7")).toText(), QStringLiteral("2,2"));
    // Stored month: position 0 of the source never imported.
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM \"T_勤務表\"")).toInt64(), 620);
    EXPECT_EQ(one(QStringLiteral("SELECT min(\"ID\") || '-' || max(\"ID\") FROM \"T_勤務表\"")).toText(), QStringLiteral("201-220"));
    EXPECT_EQ(one(QStringLiteral("SELECT min(\"日付\") FROM \"T_勤務表\"")).toDateTime().date(), QDate(2026, 12, 1));
    // Minimum staff: the first rows in kind order, the rest 0.
    EXPECT_EQ(one(QStringLiteral("SELECT \"平日人数\" || ',' || \"休日人数\" FROM \"T_休平日要人数\" WHERE \"勤務種別\" = 1")).toText(),
              QStringLiteral("4,2"));
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM \"T_休平日要人数\" WHERE \"勤務種別\" > 6 AND "
                                 "(ifnull(\"平日人数\", 0) <> 0 OR ifnull(\"休日人数\", 0) <> 0)"))
                  .toInt64(),
              0);
    // Settings: rest colour Null -> 15, the weekday fixing off, the period.
    EXPECT_EQ(one(QStringLiteral("SELECT \"休み色\" FROM \"T_基本設定\"")).toInt64(), 15);
    EXPECT_EQ(one(QStringLiteral("SELECT \"不可予約_曜日固定\" FROM \"T_PrimeData\"")).toInt64(), 0);
    EXPECT_EQ(one(QStringLiteral("SELECT \"作成年\" || '/' || \"作成月\" FROM \"T_PrimeData\"")).toText(), QStringLiteral("2027/1"));
    // No copy of any month: the workplace's data before the import, the
    // month it was on among them, were replaced whole, as the question said.
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE \"name\" GLOB '[0-9][0-9][0-9][0-9][0-9][0-9]_*'")).toInt64(), 0);
    EXPECT_EQ(one(QStringLiteral("SELECT \"固定休\" FROM \"T_休日\"")).toText(), QStringLiteral("0000011"));
    // Requirements, combinations, impossible and reserved shifts.
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM \"T_Work_要員\"")).toInt64(), 124);
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM \"T_Work_組み合せ条件_Sub\"")).toInt64(), 5);
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM \"T_Work_不可\"")).toInt64(), 3);
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM \"T_Work_予約\"")).toInt64(), 3);
    // The model shows the imported workplace.
    EXPECT_EQ(gModel.Mem_Rows, 20);
}

// The imported database is open to whom the database was, as a copy of it
// (a backup, a restored one) is: its mode less the creation mask, so that
// it never loses its group's access nor keeps that of other users.
TEST_F(SiblingImportTest, TheDatabaseKeepsTheModeACopyOfItWouldHave)
{
    const unsigned atStart = RestrictNewFileAccess();
    struct Back {
        unsigned mask;
        ~Back() { SetFileCreationMask(mask); }
    } back{atStart};
    auto modeOf = [](const QString& p) {
        struct stat st = {};
        EXPECT_EQ(::stat(QFile::encodeName(p).constData(), &st), 0) << p.toStdString();
        return st.st_mode & 0777;
    };
    const struct {
        const char* what;
        unsigned mask;
        unsigned before;
        unsigned after;
    } cases[] = {
        {"a usual login's mask with the program's own", 027, 0640, 0640},
        {"a group that writes too", 007, 0660, 0660},
        {"an older version's database readable by all", 027, 0644, 0640},
        {"one closed to the group stays so", 027, 0600, 0600},
    };
    const QString copy = path(QStringLiteral("copy.mde"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetFileCreationMask(c.mask);
        ASSERT_EQ(::chmod(QFile::encodeName(CurrentDbFile()).constData(), c.before), 0);
        QFile::remove(copy);
        ASSERT_EQ(MyFileCopy(CurrentDbFile(), copy, false), QString());
        ScriptedUi ui;
        ui.allowAnyMsg();
        ui.answerFile(folderWith(QStringLiteral("集計")));
        ui.answerMsg(answer::Ok, QStringLiteral("カレンドラからデータをインポートします"));
        ASSERT_TRUE(ImportData()) << lastImportFailure().toStdString();
        EXPECT_EQ(modeOf(CurrentDbFile()), c.after) << std::oct << modeOf(CurrentDbFile());
        EXPECT_EQ(modeOf(copy), c.after) << std::oct << modeOf(copy);
    }
}

TEST_F(SiblingImportTest, EveryFailedStepPutsTheDatabaseBackAsItWas)
{
    QFile good(Written(QStringLiteral("集計")));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    QByteArray damaged = good.readAll();
    // The stored month's first data page claims fewer rows than its table.
    bool patched = false;
    for (qsizetype p = 4096; p + 4096 <= damaged.size() && !patched; p += 4096)
        if (damaged[p] == 0x01 && static_cast<unsigned char>(damaged[p + 12]) > 100) {
            damaged[p + 12] = 3;
            patched = true;
        }
    ASSERT_TRUE(patched);
    // The first box names the cause: data the source does not hold (a
    // table, a settings row, a value), or what else stopped the step.
    const struct {
        const char* variant;
        QByteArray bytes;
        const char* title;
        const char* says;
    } cases[] = {
        {"集計_グループ無し", {}, "データ不足 rc=1", "T_グループ"},
        {"集計_基本設定無し", {}, "データ不足 rc=-2", "T_基本設定 に行がありません"},
        {"集計_固定休Null", {}, "データ不足 rc=1", "値がありません（Null）"},
        {"集計_要人数過多", {}, "インポートエラー rc=1", "取り込み先の行が足りません"},
        {"集計_パターン32", {}, "インポートエラー rc=1", "マスクにできません"},
        {"damaged", damaged, "インポートエラー rc=1", "T_勤務表"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variant);
        const QString before = dump();
        ScriptedUi ui;
        ui.allowAnyMsg();
        ui.answerFile(folderWith(QString::fromUtf8(c.variant), c.bytes));
        ui.answerMsg(answer::Ok, QStringLiteral("カレンドラからデータをインポートします"));
        EXPECT_FALSE(ImportData());
        EXPECT_EQ(dump(), before);
        EXPECT_FALSE(QFile::exists(safety()));
        QStringList titles;
        for (const MsgBoxRequest& m : ui.messages()) titles << m.title;
        ASSERT_GE(titles.size(), 4);
        EXPECT_EQ(titles[titles.size() - 4], QString::fromUtf8(c.title));
        EXPECT_TRUE(ui.messages()[ui.messages().size() - 4].prompt.contains(QString::fromUtf8(c.says)))
            << ui.messages()[ui.messages().size() - 4].prompt.toStdString();
        EXPECT_EQ(titles[titles.size() - 3], QStringLiteral("インポート失敗"));
        EXPECT_TRUE(ui.messages().back().prompt.contains(QStringLiteral("復元完了！")));
    }
}

TEST_F(SiblingImportTest, RefusalsAndCancelsChangeNothing)
{
    const QString before = dump();
    {  // cancel at the folder dialog
        ScriptedUi ui;
        ui.answerFile(QString());
        EXPECT_FALSE(ImportData());
    }
    {  // a folder without 集計.mdb, then cancel at "フォルダ相違"
        ScriptedUi ui;
        QDir().mkpath(path(QStringLiteral("nothing")));
        ui.answerFile(path(QStringLiteral("nothing")));
        ui.answerMsg(answer::Cancel, QStringLiteral("ファイルがありません"));
        EXPECT_FALSE(ImportData());
    }
    {  // cancel at the confirmation
        ScriptedUi ui;
        ui.answerFile(folderWith(QStringLiteral("集計")));
        ui.answerMsg(answer::Cancel, QStringLiteral("カレンドラからデータをインポートします"));
        EXPECT_FALSE(ImportData());
    }
    {  // random bytes: refused before the confirmation
        ScriptedUi ui;
        QByteArray noise(5000, '\0');
        for (qsizetype i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 131 + 7) % 253);
        ui.answerFile(folderWith(QStringLiteral("noise"), noise));
        ui.answerMsg(answer::Ok, QStringLiteral("読み取れません"));
        EXPECT_FALSE(ImportData());
    }
    {  // a leftover safety copy: refused, both files untouched
        QFile leftover(safety());
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
        leftover.write("old");
        leftover.close();
        ScriptedUi ui;
        ui.answerFile(folderWith(QStringLiteral("集計")));
        ui.answerMsg(answer::Ok, QStringLiteral("退避ファイルが残っています"));
        EXPECT_FALSE(ImportData());
        QFile check(safety());
        ASSERT_TRUE(check.open(QIODevice::ReadOnly));
        EXPECT_EQ(check.readAll(), QByteArray("old"));
        QFile::remove(safety());
    }
    EXPECT_EQ(dump(), before);
}

// The import's boxes and notices, in order, on its normal path and on its
// failure paths, as the user has always seen them; at every box the
// database file on the disk is still the one before the import (the last
// box of a successful import comes after the new one is in place), the
// import holds the database's in-use lock, so a second program starting
// meanwhile is refused, and no file of the import stays beside it.
TEST_F(SiblingImportTest, BoxesAndNoticesStayWhileTheDatabaseOnTheDiskChangesOnlyAtTheEnd)
{
    const QString tt = TiTle();
    const struct {
        const char* variant;
        bool ok;
        QStringList titles;
        QStringList notices;
    } cases[] = {
        {"集計",
         true,
         {tt, QStringLiteral("インポート完了")},
         {QStringLiteral("初期化中・・・・"), QStringLiteral("各種設定値読込中・・・・"), QStringLiteral("グループ読込中・・・・"),
          QStringLiteral("名簿読込中・・・・"), QStringLiteral("予定休み数読込中・・・・"), QStringLiteral("勤務種別読込中・・・・"),
          QStringLiteral("連続不可勤務読込中・・・・"), QStringLiteral("連続パターン読込中・・・・"), QStringLiteral("勤務表読込中・・・・"),
          QStringLiteral("必要最少人数読込中・・・・"), QStringLiteral("要員設定読込中・・・・"),
          QStringLiteral("組み合わせ禁止必須読込中・・・・"), QStringLiteral("不可勤務読込中・・・・"), QStringLiteral("予約勤務読込中・・・・"),
          QStringLiteral("情報更新中・・・・"), QString()}},
        {"集計_グループ無し",
         false,
         {tt, QStringLiteral("データ不足 rc=1"), QStringLiteral("インポート失敗"), tt, tt},
         {QStringLiteral("初期化中・・・・"), QStringLiteral("各種設定値読込中・・・・"), QStringLiteral("グループ読込中・・・・"), QString(),
          QStringLiteral("データベースを復元中・・・・"), QString()}},
        {"集計_基本設定無し",
         false,
         {tt, QStringLiteral("データ不足 rc=-2"), QStringLiteral("インポート失敗"), tt, tt},
         {QStringLiteral("初期化中・・・・"), QStringLiteral("各種設定値読込中・・・・"), QString(), QStringLiteral("データベースを復元中・・・・"),
          QString()}},
    };
    const QString database = CurrentDbFile();
    ASSERT_FALSE(ChkUsingDb(database));  // as the start-up leaves it
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variant);
        const QString before = DumpFile(database);
        WatchingUi ui(folderWith(QString::fromUtf8(c.variant)));
        NoticeRecorder notices;
        int checked = 0;
        ui.atBox = [&](const MsgBoxRequest& r) {
            // No database held back once the import has finished: a cut-off
            // while its box shows keeps the import.
            EXPECT_FALSE(QFileInfo::exists(ImportPreviousFile(database))) << r.prompt.toStdString();
            if (r.title == QStringLiteral("インポート完了")) return;
            EXPECT_EQ(DumpFile(database), before) << r.prompt.toStdString();
            QLockFile second(DbLockPath(database));
            EXPECT_FALSE(second.tryLock(0)) << r.prompt.toStdString();
            ++checked;
        };
        EXPECT_EQ(ImportData(), c.ok) << lastImportFailure().toStdString();
        QStringList titles;
        for (const MsgBoxRequest& m : ui.boxes) titles << m.title;
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(checked, static_cast<int>(c.titles.size()) - (c.ok ? 1 : 0));
        EXPECT_EQ(notices.shown, c.notices);
        ASSERT_FALSE(ui.boxes.empty());
        if (c.ok) {
            EXPECT_EQ(ui.boxes.back().prompt, QStringLiteral("データのインポートを完了しました！"));
            EXPECT_NE(DumpFile(database), before);
        } else {
            EXPECT_TRUE(ui.boxes[1].prompt.startsWith(QStringLiteral("必要な情報が保存されていません。\r\n\r\nカレンドラ Ver6.80 以降で\r\n"
                                                                      "勤務データを保存しておく必要があります。")));
            EXPECT_EQ(ui.boxes[2].prompt, QStringLiteral("データのインポートに失敗しました！"));
            EXPECT_EQ(ui.boxes[3].prompt, QStringLiteral("元のデータベースを復元します。"));
            EXPECT_EQ(ui.boxes[4].prompt, QStringLiteral("復元完了！"));
            EXPECT_EQ(DumpFile(database), before);
        }
        const QStringList left = QDir(gPaths.DbPath).entryList({QStringLiteral("shift_db.mde*")}, QDir::Files);
        EXPECT_EQ(left, (QStringList{QStringLiteral("shift_db.mde"), QStringLiteral("shift_db.mde.lock")}));
    }
    ReleaseAllDbLocks();
}

// Bad sources and a full disk: a clear box each, the workplace as it was
// and nothing of the import left beside it.
TEST_F(SiblingImportTest, BadSourcesAndAFullDiskLeaveTheWorkplaceAsItWas)
{
    QFile good(Written(QStringLiteral("集計")));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray whole = good.readAll();
    QByteArray garbled = whole;
    for (qsizetype i = 4096; i < garbled.size(); i += 97) garbled[i] = static_cast<char>(garbled[i] ^ 0x3c);
    // Encrypted: the header as Access writes it, every page after it scrambled.
    QByteArray encrypted = whole;
    for (qsizetype i = 2048; i < encrypted.size(); ++i) encrypted[i] = static_cast<char>(encrypted[i] ^ (0x5a + i % 13));
    const QString outside = path(QStringLiteral("outside/集計.mdb"));
    QDir().mkpath(path(QStringLiteral("outside")));
    ASSERT_TRUE(QFile::copy(Written(QStringLiteral("集計")), outside));
    enum class Where { Source, Directory, Link, FullDisk };
    const struct {
        const char* name;
        Where where;
        QByteArray bytes;
        const char* box;  // the title of the box that says why
    } cases[] = {
        {"truncated", Where::Source, whole.left(whole.size() / 3), nullptr},
        {"garbled", Where::Source, garbled, nullptr},
        {"encrypted", Where::Source, encrypted, nullptr},
        {"a directory named 集計.mdb", Where::Directory, {}, "フォルダ相違"},
        {"a link to a file outside", Where::Link, {}, "インポート不可"},
        {"a disk that fills", Where::FullDisk, {}, "インポートエラー rc=1"},
    };
    const QString database = CurrentDbFile();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = DumpFile(database);
        QString folder = path(QStringLiteral("bad_") + QString::number(static_cast<int>(&c - cases)));
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        const QString target = QDir(folder).filePath(QStringLiteral("集計.mdb"));
        switch (c.where) {
        case Where::Source: {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
            break;
        }
        case Where::Directory: QDir().mkpath(target); break;
        case Where::Link: ASSERT_TRUE(QFile::link(outside, target)); break;
        case Where::FullDisk: ASSERT_TRUE(QFile::copy(Written(QStringLiteral("集計")), target)); break;
        }
        WatchingUi ui(folder);
        std::unique_ptr<ScopedDiskFault> full;
        if (c.where == Where::FullDisk) {
            // Room for the working copy, not for the import into it.
            full = std::make_unique<ScopedDiskFault>(QStringLiteral(".import.part"), ScopedDiskFault::Mode::Little);
            full->setBytesLeft(QFileInfo(database).size() + 64 * 1024);
        }
        // A directory named like the source makes the folder dialog come
        // again: the second time it is cancelled.
        EXPECT_FALSE(ImportData());
        full.reset();
        QStringList titles;
        for (const MsgBoxRequest& m : ui.boxes) titles << m.title;
        ASSERT_FALSE(titles.isEmpty());
        if (c.box) {
            EXPECT_TRUE(titles.contains(QString::fromUtf8(c.box))) << titles.join(u',').toStdString();
            // The full disk is told as such.
            bool named = c.where != Where::FullDisk;
            for (const MsgBoxRequest& m : ui.boxes) named = named || m.prompt.contains(QStringLiteral("ディスクがいっぱいです"));
            EXPECT_TRUE(named);
        } else {
            // Refused before the question, or failed and put back.
            const bool refused = titles.front() == QStringLiteral("インポート不可");
            const bool putBack = titles.size() >= 2 &&
                                 (titles[1].startsWith(QStringLiteral("データ不足")) || titles[1].startsWith(QStringLiteral("インポートエラー"))) &&
                                 ui.boxes.back().prompt == QStringLiteral("復元完了！");
            EXPECT_TRUE(refused || putBack) << titles.join(u',').toStdString();
        }
        EXPECT_EQ(DumpFile(database), before);
        const QStringList left = QDir(gPaths.DbPath).entryList({QStringLiteral("shift_db.mde*")}, QDir::Files);
        EXPECT_EQ(left, QStringList{QStringLiteral("shift_db.mde")});
    }
    // The file outside was read at most, never changed.
    QFile o(outside);
    ASSERT_TRUE(o.open(QIODevice::ReadOnly));
    EXPECT_EQ(o.readAll(), whole);
}

// What a cut-off restore or import leaves beside the database is removed,
// known names only, each with a log line: by itself, and before an import.
// (The database an import held back is put back or kept: below.)
TEST_F(SiblingImportTest, LeftoversOfCutOffRestoresAndImportsAreRemovedByNameOnly)
{
    const QString database = CurrentDbFile();
    const QStringList ours = {RestoreStagingFile(database), RestoreStagingFile(database) + QStringLiteral("-journal"),
                              database + QStringLiteral(".restore"), ImportWorkingFile(database),
                              ImportWorkingFile(database) + QStringLiteral("-journal"),
                              ImportPreviousFile(database) + QStringLiteral(".part")};
    const QStringList others = {database + QStringLiteral(".keep"), database + QStringLiteral("_20260101"),
                                QDir(gPaths.DbPath).filePath(QStringLiteral("other.mde.restore.part"))};
    const auto plant = [&] {
        for (const QString& f : ours + others) {
            QFile file(f);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("left");
        }
    };
    const struct {
        const char* name;
        std::function<void()> run;
    } cases[] = {
        {"by itself", [&] { EXPECT_EQ(RemoveInterruptedLeftovers(database).size(), ours.size()); }},
        {"before an import",
         [&] {
             WatchingUi ui(folderWith(QStringLiteral("集計")));
             EXPECT_TRUE(ImportData());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plant();
        QFile::remove(QDir(gPaths.MyPath).filePath(QStringLiteral("log/log.txt")));
        c.run();
        for (const QString& f : ours) EXPECT_FALSE(QFile::exists(f)) << f.toStdString();
        for (const QString& f : others) EXPECT_TRUE(QFile::exists(f)) << f.toStdString();
        QFile log(QDir(gPaths.MyPath).filePath(QStringLiteral("log/log.txt")));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        for (const QString& f : ours) EXPECT_TRUE(text.contains(QDir::toNativeSeparators(f))) << f.toStdString();
        for (const QString& f : others) QFile::remove(f);
    }
}

// The refresh after the import's database has taken the name fails (the
// disk fills under its journal): the database from before is back under
// the name before the first box shows, and nothing of the import stays.
TEST_F(SiblingImportTest, AFailureAfterTheSwapPutsTheDatabaseBackBeforeAnyBox)
{
    const QString database = CurrentDbFile();
    const QString before = DumpFile(database);
    WatchingUi ui(folderWith(QStringLiteral("集計")));
    std::unique_ptr<ScopedDiskFault> full;
    int checked = 0;
    ui.atBox = [&](const MsgBoxRequest& r) {
        if (r.prompt.startsWith(QStringLiteral("カレンドラからデータをインポートします"))) {
            // Only the database's own journal: the import's working copy
            // is written freely, the refresh of the swapped-in one is not.
            full = std::make_unique<ScopedDiskFault>(QStringLiteral("shift_db.mde-journal"));
            return;
        }
        full.reset();
        EXPECT_EQ(DumpFile(database), before) << r.prompt.toStdString();
        EXPECT_FALSE(QFileInfo::exists(ImportPreviousFile(database))) << r.prompt.toStdString();
        ++checked;
    };
    EXPECT_FALSE(ImportData());
    full.reset();
    EXPECT_TRUE(lastImportFailure().startsWith(QStringLiteral("手順 15"))) << lastImportFailure().toStdString();
    EXPECT_GE(checked, 4);
    EXPECT_EQ(ui.boxes.back().prompt, QStringLiteral("復元完了！"));
    EXPECT_EQ(DumpFile(database), before);
    const QStringList left = QDir(gPaths.DbPath).entryList({QStringLiteral("shift_db.mde*")}, QDir::Files);
    EXPECT_EQ(left, QStringList{QStringLiteral("shift_db.mde")});
}

// The database an import held back when it was cut off: a whole one goes
// back under the name (also when the cut came between the second name and
// the swap, both names then being one file); a file that cannot be put
// back (no sound database under the key, or a folder) may be the only copy
// from before the import: it is kept, logged and named in a message, and a
// new import is refused while it is there.
TEST_F(SiblingImportTest, AHeldBackDatabaseIsPutBackOnlyWhenItIsWhole)
{
    const QString database = CurrentDbFile();
    const QString previous = ImportPreviousFile(database);
    const QString before = DumpFile(database);
    CloseAllCn();
    const QByteArray link = QFile::encodeName(database);
    const struct {
        const char* name;
        std::function<void()> plant;
        bool told;
    } cases[] = {
        {"a whole copy, the import in place",
         [&] {
             ASSERT_TRUE(QFile::copy(database, previous));
             db::Connection cn;
             ASSERT_TRUE(cn.open(database, gPaths.Db_Password).ok());
             cn.execute(QStringLiteral("DELETE FROM \"T_名簿\""));
         },
         true},
        {"a second name of the database itself",
         [&] { ASSERT_EQ(::link(link.constData(), QFile::encodeName(previous).constData()), 0); }, true},
        {"damaged", [&] {
             QFile f(previous);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(QByteArray(4096, 'x'));
         }, false},
        {"under another key", [&] {
             ASSERT_TRUE(QFile::copy(database, previous));
             db::Connection cn;
             ASSERT_TRUE(cn.open(previous, gPaths.Db_Password).ok());
             cn.rekey(QStringLiteral("another"));
         }, false},
        {"a folder", [&] { ASSERT_TRUE(QDir().mkpath(previous)); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.plant();
        ScriptedUi ui;
        ui.answerMsg(answer::Ok, c.told ? QStringLiteral("インポート前のデータベースに戻しました") : QStringLiteral("インポート前のデータベースを戻せませんでした"));
        QFile::remove(QDir(gPaths.MyPath).filePath(QStringLiteral("log/log.txt")));
        EXPECT_EQ(RemoveInterruptedLeftovers(database), c.told ? QStringList{previous} : QStringList());
        EXPECT_EQ(ui.pending(), 0u);
        EXPECT_EQ(DumpFile(database), before);
        EXPECT_EQ(QFileInfo::exists(previous), !c.told);
        if (c.told) continue;
        EXPECT_TRUE(ui.messages().back().prompt.contains(QDir::toNativeSeparators(previous)));
        QFile log(QDir(gPaths.MyPath).filePath(QStringLiteral("log/log.txt")));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("戻せないため残します")));
        // An import now would replace the only copy: refused.
        {
            WatchingUi importUi(folderWith(QStringLiteral("集計")));
            EXPECT_FALSE(ImportData());
            EXPECT_TRUE(importUi.boxes.back().prompt.contains(QStringLiteral("前回のインポートの前のデータベースが残っています")));
        }
        EXPECT_TRUE(QFileInfo::exists(previous));
        EXPECT_EQ(DumpFile(database), before);
        QDir(previous).removeRecursively();
        QFile::remove(previous);
    }
}

// A disk that fails one sync of the import with an input/output error,
// each sync in turn. Before the swap has lasted, the import fails and the
// database is as it was. After it, the import stays done: the planner is
// told which file or folder could not be synced, and even when the power
// cut that such a failure risks brings the held-back database's name back,
// the next start removes it rather than put it back over the import.
TEST_F(SiblingImportTest, AFinishedImportIsNeverUndoneAndAFailedSyncIsSaid)
{
    const QString database = CurrentDbFile();
    const QString previous = ImportPreviousFile(database);
    const QString source = folderWith(QStringLiteral("集計"));
    CloseAllCn();
    const QString original = path(QStringLiteral("original.mde"));
    ASSERT_TRUE(QFile::copy(database, original));
    int failedBefore = 0, doneAnyway = 0;
    int k = 1;
    for (; k <= 20; ++k) {
        SCOPED_TRACE("sync " + std::to_string(k));
        CloseAllCn();
        const QString current = DumpFile(database);
        ScriptedUi ui;
        ui.allowAnyMsg();
        ui.answerFile(source);
        ui.answerMsg(answer::Ok, QStringLiteral("カレンドラからデータをインポートします"));
        bool imported = false, hit = false;
        {
            ScopedSyncFault fault(k);
            imported = ImportData();
            hit = fault.hit();
        }
        CloseAllCn();
        const QString now = DumpFile(database);
        if (!hit) {
            ASSERT_TRUE(imported) << lastImportFailure().toStdString();
            break;
        }
        if (!imported) {
            ++failedBefore;
            EXPECT_EQ(now, current);
            EXPECT_TRUE(lastImportFailure().contains(QStringLiteral("デバイス I/O エラーです。"))) << lastImportFailure().toStdString();
            std::printf("EIO at import sync %d: %s\n", k, lastImportFailure().toUtf8().constData());
            EXPECT_FALSE(QFileInfo::exists(previous));
            continue;
        }
        ++doneAnyway;
        QString said;
        for (const MsgBoxRequest& r : ui.messages())
            if (r.prompt.startsWith(QStringLiteral("データのインポートは完了しましたが"))) said = r.prompt;
        std::printf("EIO at import sync %d: %s\n", k, QString(said).replace(QStringLiteral("\r\n"), QStringLiteral(" / ")).toUtf8().constData());
        EXPECT_TRUE(said.contains(QStringLiteral("57 デバイス I/O エラーです。 ") + QDir::toNativeSeparators(gPaths.DbPath)))
            << said.toStdString();
        // The power cut that a failed sync of the removal risks: the
        // held-back name back (the mark of completion, synced before, there).
        if (QFileInfo::exists(ImportDoneFile(database)) && !QFileInfo::exists(previous)) {
            ASSERT_TRUE(QFile::copy(original, previous));
        }
        ScriptedUi next;
        RemoveInterruptedLeftovers(database);
        EXPECT_EQ(next.messages().size(), 0u);  // nothing put back, nothing to tell
        EXPECT_EQ(DumpFile(database), now);
        QStringList left = QDir(gPaths.DbPath).entryList({QStringLiteral("shift_db.mde.*")}, QDir::Files | QDir::Hidden);
        left.removeAll(QStringLiteral("shift_db.mde.lock"));
        EXPECT_EQ(left, QStringList());
    }
    // The working copy, its second name and the swap before; the mark (its
    // file and folder), the removal of the held-back name and of the mark
    // after.
    EXPECT_EQ(failedBefore, 3);
    EXPECT_EQ(doneAnyway, 4);
    EXPECT_LE(k, 20);
}

}  // namespace
}  // namespace ros::test
