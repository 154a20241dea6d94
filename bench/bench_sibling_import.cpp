// Speed of the import from カレンドラ: the written test file 集計_150名.mdb
// (150 members, twelve months of stored shifts) imported into a copy of the
// empty workplace, step by step as the import runs them (without its
// dialogs and the workbook refresh). The last line is one JSON object:
// members, stored_rows, seconds.
//
//   bench_sibling_import [--file FILE]
#include "bench_workplace.h"
#include "support/build_paths.h"
#include "common/state.h"
#include "maintenance/sibling_import.h"
#include "maintenance/table_maintenance.h"
#include "store/connections.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString binary = BuildBinaryDir();
    QString source = QDir(binary).filePath(QStringLiteral("tests/data/access/集計_150名.mdb"));
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2)
        if (args[i] == QLatin1String("--file")) source = args[i + 1];
    QTemporaryDir dir;
    ros::gPaths.MyPath = dir.path();
    if (!ros::bench::OpenWorkplaceCopy(BuildAppDir(u"/Shift/App_Data/shift_db.mde"), dir.path(),
                                       QStringLiteral("shift_db.mde")))
        return 1;

    using Step = int (*)(const QString&);
    const struct {
        const char* name;
        Step run;
    } steps[] = {
        {"設定値", ros::Import設定値},         {"グループ", ros::Importグループ},     {"名簿", ros::Import名簿},
        {"予定休み数", ros::Import予定休み数}, {"勤務種別", ros::Import勤務種別},     {"翌日", ros::ImportDayBeforeTable},
        {"パターン", ros::ImportPatterns},     {"勤務表", ros::Import勤務表},         {"休平日要人数", ros::Import休平日要人数},
        {"要員", ros::Import要員},             {"組み合せ", ros::Import組み合せ条件}, {"不可", ros::Import不可},
        {"予約", ros::Import予約},
    };
    QElapsedTimer all;
    all.start();
    QElapsedTimer t;
    t.start();
    if (ros::全て初期化(true) != 0) return 1;
    std::printf("初期化: %.3f s\n", static_cast<double>(t.nsecsElapsed()) / 1e9);
    for (const auto& s : steps) {
        t.restart();
        if (s.run(source) != 0) {
            std::fprintf(stderr, "bench_sibling_import: %s\n", qPrintable(ros::lastImportFailure()));
            return 1;
        }
        std::printf("%s: %.3f s\n", s.name, static_cast<double>(t.nsecsElapsed()) / 1e9);
    }
    const double seconds = static_cast<double>(all.nsecsElapsed()) / 1e9;
    if (ros::OpenCn()) return 1;
    const qint64 members = ros::Cn().scalar(QStringLiteral("SELECT count(*) FROM \"T_名簿\"")).toInt64();
    const qint64 rows = ros::Cn().scalar(QStringLiteral("SELECT count(*) FROM \"T_勤務表\"")).toInt64();
    ros::CloseAllCn();
    std::printf("{\"members\": %lld, \"stored_rows\": %lld, \"seconds\": %.3f}\n", static_cast<long long>(members),
                static_cast<long long>(rows), seconds);
    return 0;
}
