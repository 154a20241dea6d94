// A workplace in a temporary folder: the shared folder Shift with the base
// database App_Data/shift_db.mde (keyed with "pw") holding small settings
// tables, and the process paths pointing at it.
#pragma once

#include "common/state.h"
#include "platform/db/connection.h"
#include "store/base_settings.h"
#include "store/connections.h"
#include "store/db_release.h"
#include "common/logs.h"
#include "store/recordset_access.h"
#include "store/settings.h"
#include "support/fixture.h"

#include <QDir>

namespace ros::test {

inline const char* kSettingsSchema =
    "CREATE TABLE \"T_設定値\"(\"ID\" INTEGER, \"前回使用DB\" TEXT(255), \"前回使用DB自動起動\" YESNO,"
    " \"基準開始日\" INTEGER, \"メモ\" TEXT(10), \"作成日\" DATE);"
    "INSERT INTO \"T_設定値\" VALUES (1, NULL, 0, 21, 'あ', '2026-04-01');"
    "CREATE TABLE \"T_空\"(\"a\" INTEGER);"
    "CREATE TABLE \"T_名簿\"(\"職員番号\" INTEGER, \"氏名\" TEXT(20), \"コード\" TEXT(10));"
    "INSERT INTO \"T_名簿\" VALUES (3, '丙', 'C'), (1, '甲', 'A'), (2, '乙', NULL), (1, '甲二', 'A2');";

class DbFixture : public StateFixture {
protected:
    DbFixture()
    {
        ResetLogState();
        closeAll();
        gPaths.SharePath = path(QStringLiteral("Shift"));
        gPaths.BaseDbPath = QDir(gPaths.SharePath).filePath(QStringLiteral("App_Data"));
        QDir().mkpath(gPaths.BaseDbPath);
        gPaths.DbNameOrg = QStringLiteral("shift_db.mde");
        gPaths.DbPath = gPaths.BaseDbPath;
        gPaths.DbName = gPaths.DbNameOrg;
        gPaths.Db_Password = QStringLiteral("pw");
        makeDb(BaseDbFile(), QString::fromUtf8(kSettingsSchema));
    }
    ~DbFixture() override
    {
        closeAll();
        ReleaseAllDbLocks();
    }
    static void closeAll()
    {
        Rs().close();
        RsSettings().close();
        RsBase().close();
        CloseAllCn();
    }
    static void makeDb(const QString& file, const QString& sql)
    {
        QFile::remove(file);
        db::Connection cn;
        const db::OpenResult r = cn.open(file, gPaths.Db_Password, db::OpenMode::CreateIfMissing);
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        cn.execute(sql);
    }
    // A value straight from a file, on a connection of the test's own.
    static Value peek(const QString& file, const QString& sql)
    {
        db::Connection cn;
        EXPECT_TRUE(cn.open(file, gPaths.Db_Password).ok());
        return cn.scalar(sql);
    }
};

}  // namespace ros::test
