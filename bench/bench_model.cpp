// Speed of the roster model's loads: ReadPrimeData + 要員設定読込 on the
// ward sample, the three past tallies over 12 stored months of 30 members,
// and the shift-kind look-ups the rule checks call in their loops.
//
// build/bench/bench_model [ward database file]
// Without an argument the ward sample as the build ships it is used when it
// is there (the file whose 説明 names a ward), else a ward made in a
// temporary folder.
#include "common/state.h"
#include "model/groups.h"
#include "model/lookups.h"
#include "model/model_state.h"
#include "model/prime_loader.h"
#include "model/requirements_loader.h"
#include "model/shift_kinds.h"
#include "platform/db/connection.h"
#include "platform/os/clock.h"
#include "store/connections.h"
#include "model/stored_rosters.h"
#include "store/upgrade.h"
#include "support/build_paths.h"
#include "support/ward_data.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace ros;

namespace {

// Times three stages one after another in a single process, all working on a file ward.mdb inside
// a temporary folder, either a copy of a sample or a newly made ward. The stages share gModel and
// the open connection, so their order matters. The tally stage replaces the members with 30
// made-up ones and stores a year of months, and ReadPrimeData runs again before the look-ups are
// timed.
const char* kDefaultPassword = "ZA460735";

// Returns the first match, or an empty string when no file qualifies, which main takes as the
// signal to make a ward itself.
QString findWardSample()
{
    const QDir dir(BuildAppDir(u"/rezevu"));  // the build's pristine copies
    for (const QString& f : dir.entryList(QDir::Files)) {
        db::Connection cn;
        // Opened read-only so the search leaves the build's copies as they are; a file that will
        // not open is passed over.
        if (!cn.open(dir.filePath(f), QString::fromLatin1(kDefaultPassword), db::OpenMode::ReadOnly).ok()) continue;
        // A file may open and still lack this table or column; the RosError is swallowed so that
        // the search goes on with the next file.
        try {
            const QString about = cn.scalar(QStringLiteral("SELECT \"説明\" FROM \"T_PrimeData\"")).toText();
            if (about.contains(QStringLiteral("病棟"))) return dir.filePath(f);
        } catch (const RosError&) {
        }
    }
    return QString();
}

// Mean over n calls without a warm-up, so the first call's extra cost is in the figure. n must be
// above zero. Example: 50 calls in 100,000,000 ns are 100 ms, which gives 2 ms per call.
template <class Fn>
double perCallMs(int n, Fn fn)
{
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < n; ++i) fn();
    return static_cast<double>(t.nsecsElapsed()) / 1e6 / n;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    gPaths.MyPath = tmp.path();
    gPaths.Db_Password = QString::fromLatin1(kDefaultPassword);

    QString source = argc > 1 ? QString::fromLocal8Bit(argv[1]) : findWardSample();
    const QString work = QDir(tmp.path()).filePath(QStringLiteral("ward.mdb"));
    if (!source.isEmpty()) {
        QFile::copy(source, work);
        std::printf("ward database: %s\n", qPrintable(source));
    } else {
        // This connection goes out of scope at the end of the branch, before OpenCn opens the same
        // file.
        db::Connection cn;
        cn.open(work, gPaths.Db_Password, db::OpenMode::CreateIfMissing);
        schema::createWorkplace(cn);
        schema::factoryReset(cn);
        test::fillWard(cn);
        std::printf("ward database: made in a temporary folder (no sample found)\n");
    }
    gPaths.DbPath = tmp.path();
    gPaths.DbName = QStringLiteral("ward.mdb");
    QString path = work;
    // OpenCn gives a non-zero result on failure.
    if (OpenCn(path)) {
        std::printf("cannot open %s\n", qPrintable(work));
        return 1;
    }

    const int loads = 50;
    const double load = perCallMs(loads, [] {
        ReadPrimeData();
        作業配列初期化();
        要員設定読込();
    });
    std::printf("ReadPrimeData + 要員設定読込: %.2f ms per load (%d loads; %d kinds, %d members)\n", load, loads,
                gModel.Type_Cnt, gModel.Mem_Cnt);

    // 12 stored months of 30 members before a period starting 1 January 2028.
    {
        RosterModel& m = gModel;
        m.Member_Table.redim(lim::MemberRows, lim::MemberCols);
        // IDs 5001 to 5030; rows count from 1.
        for (int i = 1; i <= 30; ++i) m.Member_Table(i, mcol::ID) = Value(5000 + i);
        m.Mem_Cnt = m.Mem_Rows = 30;
        for (int month = 1; month <= 12; ++month) {
            // The period is set first because Day_Cnt, read by the loops below, follows from it.
            SetPeriod(2027, month, 1, 1);
            // Shift numbers run from 0 to 8. The day term moves in steps of 3 modulo 9, so a
            // member sees just three values: member 1 gets 1, 4, 7, 1 and so on.
            作業配列初期化();
            for (int i = 1; i <= 30; ++i)
                for (int d = 1; d <= m.Day_Cnt; ++d) m.Time_Table(i, d) = (i * 7 + d * 3) % 9;
            // Days 7, 14, 21 and 28 get flag 2. The others are written as 0 so that no flag from
            // the month before remains.
            for (int d = 1; d <= m.Day_Cnt; ++d) m.Holiday_Flag[static_cast<size_t>(d)] = d % 7 == 0 ? 2 : 0;
            SaveShiftTable();
        }
        SetPeriod(2028, 1, 1, 1);
        gSettings.過去参照スパン = 12;
    }
    const int tallies = 50;
    qint64 days = 0;
    const double past = perCallMs(tallies, [&] {
        days = 過去勤務集計(gModel.Member_Sum_Past);
        // Both result arrays are made anew in each run, so their allocation is part of the
        // measured time.
        std::vector<float> hol(lim::MemberRows + 1, 0.0f);
        過去休日勤務集計(hol);
        Array2<float> kinds(lim::MemberRows, lim::DayCols, 0.0f);
        過去休日勤務種別集計(kinds);
    });
    // The row count is worked out, not read back: 2027 has 365 days, so 30 members give 10,950
    // rows.
    std::printf("past tallies (3 queries, %lld days, 30 members, %d stored rows): %.2f ms per run\n",
                static_cast<long long>(days), 30 * 365, past);

    // The look-ups of the rule checks.
    ReadPrimeData();
    // Volatile, so the compiler must keep the additions and cannot drop the look-ups as unused.
    volatile qint64 sink = 0;
    const int calls = 2000000;
    const double lookups = perCallMs(1, [&] {
        for (int i = 0; i < calls; ++i) {
            const qint32 no = i % 10;
            sink = sink + ShiftPosOf(no) + (IsRestShift(no) ? 1 : 0);
        }
    });
    // The whole loop was timed as one call, so lookups is its total in ms. Example: 40 ms * 1e6 /
    // 2,000,000 calls = 20 ns.
    std::printf("ShiftPosOf + IsRestShift: %.1f ns per pair\n", lookups * 1e6 / calls);
    const int groupCalls = 200000;
    const double groups = perCallMs(1, [&] {
        for (int i = 0; i < groupCalls; ++i) sink = sink + (IsMemberInGroup(MemberIdOf(1 + i % gModel.Mem_Cnt), 1 + i % 3) ? 1 : 0);
    });
    std::printf("IsMemberInGroup: %.0f ns per call (%d members)\n", groups * 1e6 / groupCalls, gModel.Mem_Cnt);
    // Closed before tmp is destroyed, which removes the folder with the database in it.
    CloseAllCn();
    return 0;
}
