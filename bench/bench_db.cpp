// Speed of the database layer: GetDt of one setting read 10,000 times, and
// a recordset of 20,000 rows opened and walked (every field of every row
// read). Prints the figures; run by hand: build/bench/bench_db.
#include "common/state.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "store/connections.h"
#include "store/recordset_access.h"
#include "store/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace ros;

// Builds a throwaway database in a temporary folder, then times three things on it in turn:
// opening the shared connection, repeated single-setting reads, and a full recordset walk. The
// paths and password in gPaths must be set first, since CurrentDbFile() is used to create the file
// and OpenCn() is called with no arguments. Filling the tables happens before the timer starts, so
// it is in none of the figures.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    gPaths.MyPath = tmp.path();
    gPaths.DbPath = tmp.path();
    gPaths.DbName = QStringLiteral("shift_db.mde");
    gPaths.Db_Password = QStringLiteral("ZA460735");
    {
        // This connection lives only in this block, so it is gone before OpenCn() is timed.
        db::Connection cn;
        if (!cn.open(CurrentDbFile(), gPaths.Db_Password, db::OpenMode::CreateIfMissing).ok()) return 1;
        cn.execute(QStringLiteral(
            "CREATE TABLE \"T_設定値\"(\"ID\" INTEGER, \"基準開始日\" INTEGER, \"名称\" TEXT(50), \"作成日\" DATE,"
            " \"確保優先\" INTEGER, \"前回使用DB\" TEXT(255), \"前回使用DB自動起動\" YESNO);"
            "INSERT INTO \"T_設定値\" VALUES (1, 21, '本院', '2026-04-01', 2, 'x.mde', 0);"
            "CREATE TABLE \"T_勤務\"(\"職員番号\" INTEGER, \"日付\" DATE, \"勤務\" TEXT(10), \"確定\" YESNO,"
            " \"点数\" DOUBLE, \"備考\" TEXT(50));"));
        db::Transaction t(cn);
        // Member numbers run 0 to 149 and dates from 1 April to 1 May 2026; no field is left null.
        for (int i = 0; i < 20000; ++i)
            cn.execute(QStringLiteral("INSERT INTO \"T_勤務\" VALUES (?, ?, ?, ?, ?, ?)"),
                       {Value(i % 150), Value(QDate(2026, 4, 1).addDays(i % 31)), Value(QStringLiteral("日勤")),
                        Value(i % 2 == 0), Value(i * 0.5), Value(QStringLiteral("備考%1").arg(i))});
        t.commit();
    }

    QElapsedTimer timer;
    timer.start();
    OpenCn();
    const qint64 openMs = timer.elapsed();

    timer.restart();
    qint64 sum = 0;
    // The stored value is 21, so a correct run gives a sum of 210000, printed later as the check.
    for (int i = 0; i < 10000; ++i) sum += GetDt(QStringLiteral("T_設定値"), QStringLiteral("基準開始日")).toInt64();
    const qint64 getDtNs = timer.nsecsElapsed();

    timer.restart();
    int rows = 0;
    qint64 cells = 0;
    if (OpenRs(QStringLiteral("select * from \"T_勤務\""), false) != 0) return 1;
    // The timer is not restarted here, so walkNs below includes the opening time.
    const qint64 openRsNs = timer.nsecsElapsed();
    db::Recordset& rs = Rs();
    const int fields = rs.fieldCount();
    while (!rs.eof()) {
        // With 20,000 rows of 6 filled fields, cells should reach 120000.
        for (int f = 0; f < fields; ++f)
            if (!rs.value(f).isNull()) ++cells;
        ++rows;
        rs.moveNext();
    }
    const qint64 walkNs = timer.nsecsElapsed();
    CloseRs();

    std::printf("connection open (key derivation included): %lld ms\n", static_cast<long long>(openMs));
    // Dividing by 1e4 calls and then 1e3 gives microseconds: 50,000,000 ns prints as 50.0 ms
    // total, 5.0 us each.
    std::printf("GetDt x 10000: %.1f ms total, %.1f us each (check %lld)\n", static_cast<double>(getDtNs) / 1e6, static_cast<double>(getDtNs) / 1e4 / 1e3,
                static_cast<long long>(sum));
    std::printf("recordset of %d rows x %d fields: open %.1f ms, open + walk %.1f ms (%lld values)\n", rows, fields,
                static_cast<double>(openRsNs) / 1e6, static_cast<double>(walkNs) / 1e6, static_cast<long long>(cells));
    // Closed before tmp goes out of scope and removes the folder holding the database.
    CloseAllCn();
    return 0;
}
