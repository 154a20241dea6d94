// Speed of reading Access files: the 10,000-row table of the written test
// file large.mdb read through the helper program, five times; the median.
// The last line is one JSON object: rows, runs, median_ms, min_ms.
//
//   bench_access [--file FILE --table NAME] [--runs N]
#include "platform/db/access_reader.h"
#include "support/build_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString file = QDir(BuildBinaryDir()).filePath(QStringLiteral("tests/data/access/large.mdb"));
    QString table = QStringLiteral("T_勤務表");
    int runs = 5;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--file")) file = args[i + 1];
        else if (args[i] == QLatin1String("--table")) table = args[i + 1];
        else if (args[i] == QLatin1String("--runs")) runs = std::max(1, args[i + 1].toInt());
    }
    ros::db::AccessReader reader;
    std::vector<double> ms;
    size_t rows = 0;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        ros::db::AccessTable out;
        QString error;
        if (!reader.table(file, table, out, &error)) {
            std::fprintf(stderr, "bench_access: %s\n", qPrintable(error));
            return 1;
        }
        ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        rows = out.rows.size();
        std::printf("run %d: %zu rows in %.1f ms\n", r + 1, rows, ms.back());
    }
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    std::printf("{\"rows\": %zu, \"runs\": %d, \"median_ms\": %.1f, \"min_ms\": %.1f}\n", rows, runs,
                sorted[sorted.size() / 2], sorted.front());
    return 0;
}
