// The backup manager and the stored-period window filled from the ward
// sample, written to <build>/screenshots/backup_window.png and
// stored_period_window.png.
#include "maintenance/backup_window_ui.h"
#include "maintenance/snapshots.h"
#include "maintenance/stored_period_window_ui.h"
#include "common/backup_settings.h"
#include "model/ward_refresh.h"
#include "pictures/picture_path.h"

#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QTreeWidget>

namespace ros::test {
namespace {

// Each test first puts data in place, then builds a real window, shows it and saves a grab of it
// as a PNG. One test writes a month of shifts into the database through the shared helper; the
// other creates backup files on disk and stores settings. In both, the data comes before the
// window.
class StoredPeriodPictures : public WardRefreshFixture {
protected:
    void storeMonth(int year, int month, bool withSnapshot)
    {
        ASSERT_FALSE(OpenCn());
        db::Recordset ids;
        ids.open(Cn(), QStringLiteral("SELECT \"ID\" FROM \"T_名簿\" ORDER BY \"並び順\", \"ID\""));
        db::Transaction tx(Cn());
        const QDate first(year, month, 1);
        // Members count from 0 in display order and the day loop stops when the month changes, so
        // any month length works. The shift number cycles through 1 to 5: member 0 gets 2 on day
        // 1, 5 on day 4 and 1 on day 5.
        for (int m = 0; !ids.eof(); ids.moveNext(), ++m)
            for (QDate d = first; d.month() == month; d = d.addDays(1))
                Cn().execute(QStringLiteral("INSERT INTO \"T_勤務表\" (\"ID\", \"日付\", \"勤務No\", \"休平日\", \"予約\") "
                                            "VALUES (?1, ?2, ?3, 0, 0)"),
                             {ids.value(0), Value(d), Value((m + d.day()) % 5 + 1)});
        tx.commit();
        // The copy comes after the commit, and only a result of 0 passes.
        if (withSnapshot) {
            ASSERT_EQ(CopySnapshotTables(GetSnapshotTables(), QString(), SnapshotPrefix(year, month)), 0);
        }
    }
};

TEST_F(StoredPeriodPictures, StoredPeriodWindow)
{
    // The three months the sample ships with, and January saved.
    storeMonth(2027, 1, true);
    ReadPrimeData();
    frm既存シフト読込 w;
    w.show();
    // A list with fewer rows stops the test before a picture is saved.
    ASSERT_GE(w.ListV->topLevelItemCount(), 4);
    ASSERT_TRUE(w.grab().toImage().save(PicturePath(QStringLiteral("stored_period_window.png"))));
}

TEST_F(StoredPeriodPictures, BackupWindow)
{
    gPaths.SharePath = path(QStringLiteral("Shift"));
    gPaths.BaseDbPath = gPaths.DbPath;
    gPaths.DbNameOrg = gPaths.DbName;
    QDir().mkpath(BackupFolder());
    for (const char* n : {"shift_db_20261201_0905.mde", "shift_db_20261215_1800-12月確定.mde", "shift_db_20270105_0830.mde",
                          "shift_db_20270108_0830_x.mde", "bk_shift_db_20261101_0800.mde"}) {
        // Opening for writing is enough to create each file, left empty; the names alone differ.
        QFile f(QDir(BackupFolder()).filePath(QString::fromUtf8(n)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    WriteBackupSettings(4, 7);
    frmバックアップ w;
    w.show();
    // Rows count from 0, so this selects the third entry before the grab.
    w.lstBackup->setCurrentRow(2);
    ASSERT_TRUE(w.grab().toImage().save(PicturePath(QStringLiteral("backup_window.png"))));
}

}  // namespace
}  // namespace ros::test
