// Writes the databases the program ships beside itself into the program
// folder: the empty workplace Shift/App_Data/shift_db.mde (factory values)
// and the sample workplaces of rezevu/, from the readable sources in
// data/samples. A database that exists is never touched. With --variants,
// also the test workplaces of data/samples/variants into that folder
// (store/sample_variants.h); with --pristine, the program folder's
// databases again into that folder, in the same layout, for the tests: the
// program never opens them, and one older than the sources is made again.
//
//   rostario_dbgen --sources <data/samples> --app <program folder> [--variants <folder>] [--pristine <folder>]
#include "common/files.h"
#include "common/state.h"
#include "maintenance/snapshots.h"
#include "platform/os/error.h"
#include "store/password_file.h"
#include "store/sample_db.h"
#include "store/sample_variants.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>

#include <cstdio>

int main(int argc, char** argv)
{
    ros::RestrictNewFileAccess();  // the databases it writes are the workplace's
    QCoreApplication app(argc, argv);
    QString sources, appDir, variantsDir, pristineDir;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--sources")) sources = args[i + 1];
        else if (args[i] == QLatin1String("--app")) appDir = args[i + 1];
        else if (args[i] == QLatin1String("--variants")) variantsDir = args[i + 1];
        else if (args[i] == QLatin1String("--pristine")) pristineDir = args[i + 1];
    }
    if (sources.isEmpty() || appDir.isEmpty()) {
        std::fprintf(stderr, "usage: rostario_dbgen --sources <folder> --app <program folder>\n");
        return 2;
    }
    // the program folder: its Conf.txt (when there is one) names the password
    ros::gPaths.MyPath = QDir(appDir).absolutePath();
    try {
        const QDate next = QDate::currentDate().addMonths(1);
        const QStringList lines =
            ros::schema::generateDatabases(sources, appDir, ros::DefaultDbPassword(), next, ros::GetSnapshotTables());
        for (const auto& l : lines) std::printf("dbgen: %s\n", l.toUtf8().constData());
        if (!pristineDir.isEmpty())
            for (const auto& l : ros::schema::generateDatabases(sources, pristineDir, ros::DefaultDbPassword(), next,
                                                                ros::GetSnapshotTables(), /*remakeStale=*/true))
                std::printf("dbgen: pristine %s\n", l.toUtf8().constData());
        if (!variantsDir.isEmpty())
            for (const auto& l : ros::schema::generateVariants(sources, variantsDir, ros::DefaultDbPassword(), next,
                                                               ros::GetSnapshotTables()))
                std::printf("dbgen: %s\n", l.toUtf8().constData());
    } catch (const ros::RosError& e) {
        std::fprintf(stderr, "dbgen: %s\n", e.text().toUtf8().constData());
        return 1;
    }
    return 0;
}
