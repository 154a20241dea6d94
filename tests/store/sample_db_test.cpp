// The shipped databases: made from the sources of data/samples, keyed with
// the default password, never overwritten, and the ward sample holding a
// month that can be staffed.
#include "support/fixture.h"
#include "support/build_paths.h"
#include "support/busy_machine.h"

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/os/error.h"
#include "store/defaults.h"
#include "store/sample_db.h"
#include "store/sample_variants.h"
#include "store/schema.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace ros {
namespace {

using namespace ros::schema;

const char* kDefaultPassword = "ZA460735";

QString sourcesDir() { return BuildSourceDir(u"/data/samples"); }

// What the sqlcipher command-line tool answers to sql on file with key.
QString viaSqlcipher(const QString& file, const QString& key, const QString& sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlcipher"), {file});
    if (!p.waitForStarted(test::kHangMs)) return QStringLiteral("<no sqlcipher>");
    // files are written in the version 3 format, which version 4 reads with the compatibility setting
    p.write(QStringLiteral("PRAGMA key = '%1';\nPRAGMA cipher_compatibility = 3;\n%2\n").arg(key, sql).toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(test::kHangMs);
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}

class SampleDbTest : public test::StateFixture {
protected:
    static void SetUpTestSuite()
    {
        app_ = new QTemporaryDir;
        lines_ = generateDatabases(sourcesDir(), app_->path(), QString::fromLatin1(kDefaultPassword), QDate(2027, 3, 15));
    }
    static void TearDownTestSuite()
    {
        delete app_;
        app_ = nullptr;
    }
    static QString file(const char* rel) { return QDir(app_->path()).filePath(QString::fromUtf8(rel)); }
    db::Connection& open(const char* rel)
    {
        const auto r = cn.open(file(rel), QString::fromLatin1(kDefaultPassword), db::OpenMode::ReadOnly);
        EXPECT_TRUE(r.ok()) << rel << ": " << r.message.toStdString();
        return cn;
    }
    qint64 n(const QString& sql, const db::Params& p = {}) { return cn.scalar(sql, p).toInt64(); }

    static QTemporaryDir* app_;
    static QStringList lines_;
    db::Connection cn;
};
QTemporaryDir* SampleDbTest::app_ = nullptr;
QStringList SampleDbTest::lines_;

TEST_F(SampleDbTest, ThreeDatabasesAreMadeAndNeverOverwritten)
{
    ASSERT_EQ(lines_.size(), 3) << lines_.join(QLatin1Char('\n')).toStdString();
    for (const char* rel : {"Shift/App_Data/shift_db.mde", "rezevu/クリニック_10名.mdb", "rezevu/病棟_30名.mdb"})
        EXPECT_TRUE(QFileInfo::exists(file(rel))) << rel;
    EXPECT_FALSE(QFileInfo::exists(file("rezevu/病棟_30名.mdb.part")));

    // a second run keeps every file as it is, also one the user changed
    {
        db::Connection w;
        ASSERT_TRUE(w.open(file("rezevu/病棟_30名.mdb"), QString::fromLatin1(kDefaultPassword)).ok());
        w.execute(QStringLiteral("UPDATE T_PrimeData SET 概要 = '利用者の変更'"));
    }
    const QStringList again = generateDatabases(sourcesDir(), app_->path(), QString::fromLatin1(kDefaultPassword), QDate(2027, 3, 15));
    for (const auto& l : again) EXPECT_TRUE(l.startsWith(QStringLiteral("既存のため変更なし"))) << l.toStdString();
    open("rezevu/病棟_30名.mdb");
    EXPECT_EQ(cn.scalar(QStringLiteral("SELECT 概要 FROM T_PrimeData")), Value("利用者の変更"));
}

TEST_F(SampleDbTest, EachOpensWithTheDefaultPasswordInTheSqlcipherTool)
{
    if (QStandardPaths::findExecutable(QStringLiteral("sqlcipher")).isEmpty()) GTEST_SKIP() << "sqlcipher tool not installed";
    for (const char* rel : {"Shift/App_Data/shift_db.mde", "rezevu/クリニック_10名.mdb", "rezevu/病棟_30名.mdb"}) {
        const QString out = viaSqlcipher(file(rel), QString::fromLatin1(kDefaultPassword),
                                         QStringLiteral("SELECT count(*) FROM T_ColorPalette;"));
        EXPECT_TRUE(out.endsWith(QStringLiteral("46"))) << rel << ": " << out.toStdString();
        const QString wrong = viaSqlcipher(file(rel), QStringLiteral("wrong"), QStringLiteral("SELECT count(*) FROM T_ColorPalette;"));
        EXPECT_FALSE(wrong.endsWith(QStringLiteral("46"))) << rel;
    }
}

TEST_F(SampleDbTest, TheEmptyWorkplaceHasFactoryValuesAndTheWaitRows)
{
    open("Shift/App_Data/shift_db.mde");
    EXPECT_EQ(n(QStringLiteral("SELECT count(*) FROM T_名簿")), 0);
    EXPECT_EQ(getSetting(cn, QStringLiteral("T_設定値"), QStringLiteral("試行回数")), Value(10));
    EXPECT_EQ(getSetting(cn, QStringLiteral("T_基本設定"), QStringLiteral("確保優先")), Value(2));
    EXPECT_EQ(getSetting(cn, QStringLiteral("T_PrimeData"), QStringLiteral("作成月")), Value(3));
    EXPECT_EQ(getSetting(cn, QStringLiteral("T_PrimeData"), QStringLiteral("月日数")), Value(31));
    EXPECT_EQ(n(QStringLiteral("SELECT count(*) FROM T_休日リスト")), 31);
    for (const char* name : {"自動開始", "休みが少な過ぎる", "確保成功", "連続休み数超過！再挑戦！"}) {
        const int ms = getActionInterval(cn, QString::fromUtf8(name));
        EXPECT_GE(ms, 1000) << name;
        EXPECT_LE(ms, 10000) << name;
    }
}

TEST_F(SampleDbTest, TheWardSampleHoldsAStaffableMonth)
{
    open("rezevu/病棟_30名.mdb");
    EXPECT_FALSE(getSetting(cn, QStringLiteral("T_PrimeData"), QStringLiteral("説明")).toText().isEmpty());
    EXPECT_EQ(n(QStringLiteral("SELECT count(*) FROM T_名簿")), 30);
    EXPECT_EQ(n(QStringLiteral("SELECT count(*) FROM T_グループ")), 3);
    EXPECT_EQ(n(QStringLiteral("SELECT count(DISTINCT グループNo) FROM T_名簿")), 3);
    EXPECT_EQ(n(QStringLiteral("SELECT count(*) FROM T_勤務種別表")), 8);
    for (const char* k : {"早番", "日勤", "遅番", "夜勤", "明け", "公休", "有給"})
        EXPECT_EQ(n(QStringLiteral("SELECT count(*) FROM T_勤務種別表 WHERE 勤務名 = ?1"), {k}), 1) << k;
    EXPECT_EQ(n(QStringLiteral("SELECT count(*) FROM T_勤務種別表 WHERE 区分 = 0.5")), 1);
    EXPECT_EQ(n(QStringLiteral("SELECT count(*) FROM T_HissuPattern")), 2);
    EXPECT_GE(n(QStringLiteral("SELECT count(*) FROM T_DayBefore_Table WHERE No = 3 AND 値 = 1")), 1);  // no 早番 after 遅番
    EXPECT_EQ(n(QStringLiteral("SELECT count(*) FROM T_Work_組み合せ条件 WHERE No <= 5 AND 人数 > 0")), 1);
    EXPECT_EQ(n(QStringLiteral("SELECT count(*) FROM T_Work_組み合せ条件 WHERE No > 5 AND 人数 > 0")), 1);
    EXPECT_GT(n(QStringLiteral("SELECT count(*) FROM T_Work_予約")), 5);
    EXPECT_GT(n(QStringLiteral("SELECT count(*) FROM T_Work_予約 WHERE 勤務 IN (6, 7)")), 3);  // requested days off
    EXPECT_EQ(n(QStringLiteral("SELECT count(*) FROM T_Work_予定休み数")), 30);

    // The month can be staffed: the required person-days fit into the
    // work days the members have and take nearly all of them (at most one
    // a day left over, so that no day is staffed beyond its need), every
    // day has enough members not on a requested day off, and the nights
    // fit the night-capable members.
    const int days = static_cast<int>(getSetting(cn, QStringLiteral("T_PrimeData"), QStringLiteral("月日数")).toInt64());
    EXPECT_EQ(n(QStringLiteral("SELECT count(*) FROM T_休日リスト")), days);
    const qint64 required = n(QStringLiteral("SELECT sum(人数) FROM T_Work_要員"));
    const double available = cn.scalar(QStringLiteral("SELECT sum(?1 - 予定休み数) FROM T_Work_予定休み数"), {days}).toReal();
    EXPECT_GT(required, 0);
    EXPECT_LE(required, available);
    EXPECT_LE(available - static_cast<double>(required), days);
    for (int d = 1; d <= days; ++d) {
        const qint64 need = n(QStringLiteral("SELECT COALESCE(sum(人数), 0) FROM T_Work_要員 WHERE 日 = ?1"), {d});
        const qint64 off = n(QStringLiteral("SELECT count(*) FROM T_Work_予約 r JOIN T_勤務種別表 k ON k.No = r.勤務"
                                            " WHERE r.日付 = ?1 AND k.区分 = 0"), {d});
        EXPECT_LE(need, 30 - off) << "day " << d;
    }
    const int night = 4;
    const qint64 nightMask = 1 << (night - 1);
    const qint64 noNight = n(QStringLiteral("SELECT count(DISTINCT ID) FROM T_Work_不可 WHERE (勤務 & ?1) <> 0"), {nightMask});
    EXPECT_GT(noNight, 0);
    const qint64 nights = n(QStringLiteral("SELECT sum(人数) FROM T_Work_要員 WHERE No = ?1"), {night});
    const qint64 cap = n(QStringLiteral("SELECT 回数上限 FROM T_勤務種別表 WHERE No = ?1"), {night});
    EXPECT_LE(nights, (30 - noNight) * cap);
}

// The samples show the program at its best: the automatic work-day
// adjustment and the rest exchanges on, the ward using its stored months
// (the previous period and the past totals), and the impossible shifts,
// which hold several kinds a day, entered as flags so that the editor
// opens without the mixed-kinds warning.
TEST_F(SampleDbTest, TheSamplesUseTheirAdjustmentsAndTheWardItsStoredMonths)
{
    const struct {
        const char* file;
        bool storedMonths;
    } samples[] = {{"rezevu/病棟_30名.mdb", true}, {"rezevu/クリニック_10名.mdb", false}};
    for (const auto& c : samples) {
        open(c.file);
        auto basic = [&](const char* col) { return getSetting(cn, QStringLiteral("T_基本設定"), QString::fromUtf8(col)); };
        EXPECT_NE(basic("勤務日数調整").toInt64(), 0) << c.file;
        EXPECT_GT(basic("最適化休み回数").toInt64(), 0) << c.file;
        EXPECT_EQ(basic("初期値使用").toInt64() != 0, c.storedMonths) << c.file;
        EXPECT_EQ(basic("過去累計使用").toInt64() != 0, c.storedMonths) << c.file;
        EXPECT_EQ(getSetting(cn, QStringLiteral("T_設定値"), QStringLiteral("不可勤務入力方法")).toText(), QStringLiteral("フラグ入力"))
            << c.file;
        // cells of several kinds exist: in abbreviation input they would warn
        EXPECT_GT(n(QStringLiteral("SELECT count(*) FROM T_Work_不可 WHERE (勤務 & (勤務 - 1)) <> 0")), 0) << c.file;
        // a month saved is shown again at the next start
        EXPECT_NE(getSetting(cn, QStringLiteral("T_設定値"), QStringLiteral("最新シフト自動読込")).toInt64(), 0) << c.file;
        cn.close();
    }
}

// The clinic is closed on Sundays and holidays as a closed clinic sets it:
// nothing required, and every work kind impossible for every member.
TEST_F(SampleDbTest, TheClinicsClosedDaysAreImpossibleForEveryone)
{
    open("rezevu/クリニック_10名.mdb");
    const qint64 members = n(QStringLiteral("SELECT count(*) FROM T_名簿"));
    const qint64 work = n(QStringLiteral("SELECT sum(1 << (No - 1)) FROM T_勤務種別表 WHERE 区分 > 0"));
    for (int d : {1, 3, 10, 11, 17, 24, 31}) {
        EXPECT_EQ(n(QStringLiteral("SELECT COALESCE(sum(人数), 0) FROM T_Work_要員 WHERE 日 = ?1"), {d}), 0) << d;
        EXPECT_EQ(n(QStringLiteral("SELECT count(DISTINCT ID) FROM T_Work_不可 WHERE 日付 = ?1 AND (勤務 & ?2) = ?2"), {d, work}),
                  members)
            << d;
    }
    // open days stay open
    EXPECT_EQ(n(QStringLiteral("SELECT count(*) FROM T_Work_不可 WHERE 日付 = 4 AND (勤務 & ?1) = ?1"), {work}), 0);
}

TEST_F(SampleDbTest, BadSourcesAreRefusedAndLeaveNoFile)
{
    QTemporaryDir src, app;
    QFile::copy(QDir(sourcesDir()).filePath(QStringLiteral("delivered.json")), QDir(src.path()).filePath(QStringLiteral("delivered.json")));
    auto write = [&](const char* text) {
        QFile f(QDir(src.path()).filePath(QStringLiteral("bad.json")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    write(R"({"file": "rezevu/bad.mdb", "rows": {"T_存在しない": [{"a": 1}]}})");
    EXPECT_THROW(generateDatabases(src.path(), app.path(), QStringLiteral("k"), QDate(2027, 1, 1)), RosError);
    EXPECT_FALSE(QFileInfo::exists(QDir(app.path()).filePath(QStringLiteral("rezevu/bad.mdb"))));
    EXPECT_FALSE(QFileInfo::exists(QDir(app.path()).filePath(QStringLiteral("rezevu/bad.mdb.part"))));
    write(R"({"file": "../outside.mdb"})");
    EXPECT_THROW(generateDatabases(src.path(), app.path(), QStringLiteral("k"), QDate(2027, 1, 1)), RosError);
    write(R"({"file": "rezevu/bad.mdb", "rows": {"T_名簿": [{"ID": 1, "氏名": "長すぎる名前長すぎる名前長すぎる名前長すぎる名前長すぎる名前長すぎる名前長すぎる名前長すぎる名前長すぎる名前長すぎる名前長すぎる名前長すぎる名前長すぎる名前長すぎる名前長すぎる名前長すぎる名前長すぎる名前長すぎる名前長すぎる名前長すぎる名前長すぎる名前長すぎる名前長すぎる名前長すぎる名前長すぎる名前長すぎる名前長すぎる名前長すぎる名前長すぎる名前長すぎる名前長すぎる名前長すぎる名前長すぎる名前長すぎる名前長すぎる名前長すぎる名前長すぎる名前長すぎる名前長すぎる名前長すぎる名前長すぎる名前長すぎる名前長すぎる名前長すぎる名前長すぎる名前長すぎる名前長すぎる名前長すぎる名前長すぎる名前"}]}})");
    EXPECT_THROW(generateDatabases(src.path(), app.path(), QStringLiteral("k"), QDate(2027, 1, 1)), RosError);
    EXPECT_FALSE(QFileInfo::exists(QDir(app.path()).filePath(QStringLiteral("rezevu/bad.mdb"))));
}

// A test workplace is kept while its sources are not newer, changes and
// all, and made again from them once one is (the variant itself or a
// source of the samples' folder).
TEST_F(SampleDbTest, AVariantOlderThanItsSourcesIsMadeAgain)
{
    QTemporaryDir src, out;
    const QDir from(sourcesDir());
    const QDir to(src.path());
    ASSERT_TRUE(to.mkpath(QStringLiteral("variants")));
    for (const QFileInfo& f : from.entryInfoList({QStringLiteral("*.json"), QStringLiteral("*.csv")}, QDir::Files))
        ASSERT_TRUE(QFile::copy(f.filePath(), to.filePath(f.fileName())));
    const QString variant = to.filePath(QStringLiteral("variants/ward_weekly.json"));
    ASSERT_TRUE(QFile::copy(from.filePath(QStringLiteral("variants/ward_weekly.json")), variant));
    // Every source an hour old, so the first file is newer than all of them.
    const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
    for (const QFileInfo& f : to.entryInfoList(QDir::Files) + QDir(to.filePath(QStringLiteral("variants"))).entryInfoList(QDir::Files)) {
        QFile file(f.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.setFileTime(hourAgo, QFileDevice::FileModificationTime)) << f.filePath().toStdString();
    }
    const QString pw = QString::fromLatin1(kDefaultPassword);
    const QString made = QDir(out.path()).filePath(QStringLiteral("病棟_30名_週5日.mdb"));
    const auto summary = [&](db::Connection& c) { return c.scalar(QStringLiteral("SELECT 概要 FROM T_PrimeData")); };

    EXPECT_EQ(generateVariants(src.path(), out.path(), pw, QDate(2027, 3, 15)), QStringList{QStringLiteral("作成: 病棟_30名_週5日.mdb")});
    {
        db::Connection w;
        ASSERT_TRUE(w.open(made, pw).ok());
        w.execute(QStringLiteral("UPDATE T_PrimeData SET 概要 = '変更'"));
    }
    EXPECT_EQ(generateVariants(src.path(), out.path(), pw, QDate(2027, 3, 15)),
              QStringList{QStringLiteral("既存のため変更なし: 病棟_30名_週5日.mdb")});
    {
        db::Connection r;
        ASSERT_TRUE(r.open(made, pw, db::OpenMode::ReadOnly).ok());
        EXPECT_EQ(summary(r), Value("変更"));
    }

    // The variant's source, then the sample it varies, newer than the file:
    // made again from them.
    const auto touch = [](const QString& file, const QDateTime& when) {
        QFile f(file);
        return f.open(QIODevice::ReadWrite) && f.setFileTime(when, QFileDevice::FileModificationTime);
    };
    for (const QString& source : {variant, to.filePath(QStringLiteral("ward.json"))}) {
        ASSERT_TRUE(touch(source, QFileInfo(made).lastModified().addSecs(10)));
        EXPECT_EQ(generateVariants(src.path(), out.path(), pw, QDate(2027, 3, 15)),
                  QStringList{QStringLiteral("更新: 病棟_30名_週5日.mdb")})
            << source.toStdString();
        db::Connection r;
        ASSERT_TRUE(r.open(made, pw, db::OpenMode::ReadOnly).ok());
        EXPECT_EQ(summary(r), Value("病棟 30名 二交代 週5日"));
        r.close();
        ASSERT_TRUE(touch(source, hourAgo));
        EXPECT_EQ(generateVariants(src.path(), out.path(), pw, QDate(2027, 3, 15)),
                  QStringList{QStringLiteral("既存のため変更なし: 病棟_30名_週5日.mdb")});
    }
    EXPECT_FALSE(QFileInfo::exists(made + QStringLiteral(".part")));
}

// The build's pristine copies (for the tests) are made again from sources
// newer than they are, a change in them and all; the program folder's own
// databases are the workplace's and stay as they are whatever the sources.
TEST_F(SampleDbTest, OnlyThePristineCopiesAreMadeAgainFromNewerSources)
{
    QTemporaryDir src, out;
    const QDir to(src.path());
    const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
    const auto touch = [](const QString& file, const QDateTime& when) {
        QFile f(file);
        return f.open(QIODevice::ReadWrite) && f.setFileTime(when, QFileDevice::FileModificationTime);
    };
    for (const QFileInfo& f : QDir(sourcesDir()).entryInfoList({QStringLiteral("*.json"), QStringLiteral("*.csv")}, QDir::Files)) {
        ASSERT_TRUE(QFile::copy(f.filePath(), to.filePath(f.fileName())));
        ASSERT_TRUE(touch(to.filePath(f.fileName()), hourAgo));
    }
    const QString pw = QString::fromLatin1(kDefaultPassword);
    const QString ward = QDir(out.path()).filePath(QStringLiteral("rezevu/病棟_30名.mdb"));
    const auto summary = [&] {
        db::Connection r;
        EXPECT_TRUE(r.open(ward, pw, db::OpenMode::ReadOnly).ok());
        return r.scalar(QStringLiteral("SELECT 概要 FROM T_PrimeData")).toText();
    };
    const auto lines = [&](bool pristine) {
        return generateDatabases(src.path(), out.path(), pw, QDate(2027, 3, 15), {}, pristine);
    };
    const auto all = [](const QString& how) {
        return QStringList{how + QStringLiteral("Shift/App_Data/shift_db.mde"), how + QStringLiteral("rezevu/クリニック_10名.mdb"),
                           how + QStringLiteral("rezevu/病棟_30名.mdb")};
    };
    EXPECT_EQ(lines(true), all(QStringLiteral("作成: ")));
    {
        db::Connection w;
        ASSERT_TRUE(w.open(ward, pw).ok());
        w.execute(QStringLiteral("UPDATE T_PrimeData SET 概要 = '変更'"));
    }
    // The databases half an hour old, newer than every source.
    for (const QString& f : all(QString())) ASSERT_TRUE(touch(QDir(out.path()).filePath(f), hourAgo.addSecs(1800)));
    for (const bool pristine : {false, true}) EXPECT_EQ(lines(pristine), all(QStringLiteral("既存のため変更なし: "))) << pristine;
    EXPECT_EQ(summary(), QStringLiteral("変更"));

    ASSERT_TRUE(touch(to.filePath(QStringLiteral("ward.json")), hourAgo.addSecs(2700)));
    EXPECT_EQ(lines(false), all(QStringLiteral("既存のため変更なし: ")));
    EXPECT_EQ(summary(), QStringLiteral("変更"));
    EXPECT_EQ(lines(true), all(QStringLiteral("更新: ")));
    EXPECT_NE(summary(), QStringLiteral("変更"));
    EXPECT_EQ(lines(true), all(QStringLiteral("既存のため変更なし: ")));
}

// The generated workplaces of the build (variants gen_*.json, written by
// bench/make_workplaces.py) hold what their names promise: their own members
// only (none of the ward's, whose combination rules and reservations would
// otherwise reach them), the load, nights that fit the night-capable
// members, the weekly limit, and each one's hard part.
TEST_F(SampleDbTest, TheGeneratedWorkplacesHoldWhatTheirNamesPromise)
{
    const struct {
        const char* file;
        int members, year, month, weekly, base;
        double loadFrom, loadTo;
        double reservationsEach;  // per member, 0: none
        int busyStoredMembers;    // members at weekly - 1 work days in the stored part of the first week
        const char* lowerLine;    // a line of 個人条件_勤務回数下限
    } cases[] = {
        {"生成_病棟_150名_週4日_前週繁忙.mdb", 150, 2027, 4, 4, 0, 0.90, 0.95, 0, 50, nullptr},
        {"生成_病棟_140名_負荷96.mdb", 140, 2027, 3, 5, 1, 0.95, 0.97, 0, 0, nullptr},
        {"生成_病棟_45名_週5日_予約多.mdb", 45, 2027, 6, 5, 0, 0.90, 0.97, 3, 0, nullptr},
        {"生成_病棟_90名_余裕僅少.mdb", 90, 2027, 8, 4, 0, 0.96, 0.99, 0, 0, nullptr},
        {"生成_病棟_60名_回数下限全員.mdb", 60, 2027, 9, 5, 0, 0.88, 0.95, 0, 0, "日\t*\t4"},
        {"生成系列_病棟_30名.mdb", 30, 2027, 1, 4, 0, 0.90, 0.96, 0, 0, nullptr},
        {"生成系列_病棟_150名.mdb", 150, 2027, 1, 4, 0, 0.90, 0.96, 0, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString f = BuildAppDir(u"/../workplaces/") + QString::fromUtf8(c.file);
        ASSERT_TRUE(QFileInfo::exists(f)) << "(made by the build's generator)";
        ASSERT_TRUE(cn.open(f, QString::fromLatin1(kDefaultPassword), db::OpenMode::ReadOnly).ok());
        auto setting = [&](const char* table, const char* col) {
            return getSetting(cn, QString::fromUtf8(table), QString::fromUtf8(col));
        };
        EXPECT_EQ(setting("T_PrimeData", "作成年").toInt64(), c.year);
        EXPECT_EQ(setting("T_PrimeData", "作成月").toInt64(), c.month);
        const int days = static_cast<int>(setting("T_PrimeData", "月日数").toInt64());
        EXPECT_EQ(days, QDate(c.year, c.month, 1).daysInMonth());
        EXPECT_EQ(setting("T_基本設定", "週間勤務日数上限").toInt64(), c.weekly);
        EXPECT_EQ(setting("T_基本設定", "基点曜日").toInt64(), c.base);
        EXPECT_NE(setting("T_設定値", "自動再挑戦").toInt64(), 0);

        EXPECT_EQ(n(QStringLiteral("SELECT count(*) FROM T_名簿 WHERE 除外 = 0")), c.members);
        EXPECT_EQ(n(QStringLiteral("SELECT count(*) FROM T_名簿 WHERE 除外 = 0 AND ID < 10000")), 0);
        EXPECT_EQ(n(QStringLiteral("SELECT count(*) FROM T_名簿 m JOIN T_Work_予定休み数 p ON p.Id = m.ID "
                                   "WHERE m.除外 = 0")),
                  c.members);

        const double required = cn.scalar(QStringLiteral("SELECT sum(r.人数 * k.区分) FROM T_Work_要員 r "
                                                         "JOIN T_勤務種別表 k ON k.No = r.No WHERE k.区分 > 0 AND r.日 <= ?1"),
                                          {days})
                                    .toReal();
        const double planned = cn.scalar(QStringLiteral("SELECT sum(?1 - p.予定休み数) FROM T_名簿 m "
                                                        "JOIN T_Work_予定休み数 p ON p.Id = m.ID WHERE m.除外 = 0"),
                                         {days})
                                   .toReal();
        ASSERT_GT(planned, 0);
        EXPECT_GE(required / planned, c.loadFrom);
        EXPECT_LE(required / planned, c.loadTo);
        for (int d = 1; d <= days; ++d)
            EXPECT_LT(n(QStringLiteral("SELECT COALESCE(sum(人数), 0) FROM T_Work_要員 WHERE 日 = ?1"), {d}), c.members)
                << "day " << d;

        // nights fit the members who may work them, within the kind's cap
        const qint64 nightMask = 1 << 3;
        const qint64 noNight = n(QStringLiteral("SELECT count(DISTINCT w.ID) FROM T_Work_不可 w JOIN T_名簿 m ON m.ID = w.ID "
                                                "WHERE m.除外 = 0 AND (w.勤務 & ?1) <> 0"),
                                 {nightMask});
        const qint64 nights = n(QStringLiteral("SELECT sum(人数) FROM T_Work_要員 WHERE No = 4 AND 日 <= ?1"), {days});
        const qint64 cap = n(QStringLiteral("SELECT 回数上限 FROM T_勤務種別表 WHERE No = 4"));
        EXPECT_GT(nights, 0);
        EXPECT_LE(nights, (c.members - noNight) * cap);

        const double reserved = static_cast<double>(n(QStringLiteral(
            "SELECT count(*) FROM T_Work_予約 r JOIN T_名簿 m ON m.ID = r.ID WHERE m.除外 = 0")));
        if (c.reservationsEach > 0) {
            EXPECT_GE(reserved / c.members, c.reservationsEach - 0.5);
            EXPECT_LE(reserved / c.members, c.reservationsEach + 0.5);
        } else {
            EXPECT_EQ(reserved, 0);
        }

        if (c.busyStoredMembers > 0) {
            // the stored days of the week that holds the period's first
            // day, before that day: many members already near the limit
            const QDate first(c.year, c.month, 1);
            const int back = (first.dayOfWeek() % 7 - c.base + 7) % 7;  // days of that week before the 1st
            ASSERT_GT(back, 0);
            const QString from = first.addDays(-back).toString(Qt::ISODate);
            const QString to = first.addDays(-1).toString(Qt::ISODate);
            const qint64 busy = n(QStringLiteral(
                "SELECT count(*) FROM (SELECT t.ID FROM T_勤務表 t JOIN T_名簿 m ON m.ID = t.ID "
                "JOIN T_勤務種別表 k ON k.No = t.勤務No WHERE m.除外 = 0 AND k.区分 > 0 AND t.日付 BETWEEN ?1 AND ?2 "
                "GROUP BY t.ID HAVING count(*) = ?3)"),
                {from, to, c.weekly - 1});
            EXPECT_GE(busy, c.busyStoredMembers);
            EXPECT_EQ(n(QStringLiteral("SELECT count(*) FROM (SELECT t.ID FROM T_勤務表 t JOIN T_勤務種別表 k ON k.No = t.勤務No "
                                       "WHERE k.区分 > 0 AND t.日付 BETWEEN ?1 AND ?2 GROUP BY t.ID HAVING count(*) > ?3)"),
                        {from, to, c.weekly}),
                      0);
            EXPECT_NE(setting("T_基本設定", "初期値使用").toInt64(), 0);
        }
        const QString lower = setting("T_基本設定", "個人条件_勤務回数下限").toText();
        if (c.lowerLine)
            EXPECT_TRUE(lower.split(QStringLiteral("\r\n")).contains(QString::fromUtf8(c.lowerLine))) << lower.toStdString();
        else
            EXPECT_TRUE(lower.isEmpty());
        cn.close();
    }
}

// The shipped databases as the tests take them: the build's pristine copies
// in the program folder's layout (the program folder's own are the
// program's to change once it has run there).
TEST_F(SampleDbTest, TheBuildMakesTheThreeShippedDatabases)
{
    for (const char* rel : {"/Shift/App_Data/shift_db.mde", "/rezevu/クリニック_10名.mdb", "/rezevu/病棟_30名.mdb"}) {
        const QString f = BuildAppDir(QString::fromUtf8(rel));
        EXPECT_TRUE(f.startsWith(BuildPristineDir())) << f.toStdString();
        ASSERT_TRUE(QFileInfo::exists(f)) << rel << " (made by the build's generator)";
        db::Connection c;
        EXPECT_TRUE(c.open(f, QString::fromLatin1(kDefaultPassword), db::OpenMode::ReadOnly).ok()) << rel;
    }
}

}  // namespace
}  // namespace ros
