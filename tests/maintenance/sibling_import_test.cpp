// The import from カレンドラ into a copy of the empty workplace: the test
// file 集計.mdb (tests/data/access/集計.json) lands in every table as the
// mapping says; every failure and refusal leaves the database as it was.
#include "maintenance/sibling_import.h"

#include "model/ward_refresh.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "store/connections.h"

#include <QDir>
#include <QFile>

namespace ros::test {
namespace {

QString EmptyWorkplaceFile() { return QStringLiteral(ROSTARIO_APP_DIR "/Shift/App_Data/shift_db.mde"); }
QString Written(const QString& name)
{
    return QDir(QStringLiteral(ROSTARIO_BINARY_DIR)).filePath(QStringLiteral("tests/data/access/") + name + QStringLiteral(".mdb"));
}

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
    EXPECT_EQ(one(QStringLiteral("SELECT \"固定休\" FROM \"T_休日\"")).toText(), QStringLiteral("0000011"));
    // Requirements, combinations, impossible and reserved shifts.
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM \"T_Work_要員\"")).toInt64(), 124);
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM \"T_Work_組み合せ条件_Sub\"")).toInt64(), 5);
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM \"T_Work_不可\"")).toInt64(), 3);
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM \"T_Work_予約\"")).toInt64(), 3);
    // The model shows the imported workplace.
    EXPECT_EQ(gModel.Mem_Rows, 20);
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
    const struct {
        const char* variant;
        QByteArray bytes;
        int code;
    } cases[] = {
        {"集計_グループ無し", {}, 1}, {"集計_基本設定無し", {}, -2}, {"集計_固定休Null", {}, 1},
        {"集計_要人数過多", {}, 1},  {"集計_パターン32", {}, 1},   {"damaged", damaged, 1},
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
        EXPECT_EQ(titles[titles.size() - 4], QStringLiteral("データ不足 rc=%1").arg(c.code));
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

}  // namespace
}  // namespace ros::test
