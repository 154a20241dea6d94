// Writes the Access (Jet4) test files from their readable sources: each
// <name>.json of the source folder becomes <name>.mdb in the output folder,
// rewritten only when the source is newer.
//
//   rostario_mdbgen --sources <tests/data/access> --out <folder>
#include "tools/mdbgen/jet4_writer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

// Sources are handled one after another and the first failure ends the run with exit code 1,
// leaving the files already written in place; a missing option gives 2.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString sources, out;
    const QStringList args = app.arguments();
    // Options are read as name and value pairs, so a last name without a value is never looked at,
    // and an unknown name is skipped with its value.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--sources")) sources = args[i + 1];
        else if (args[i] == QLatin1String("--out")) out = args[i + 1];
    }
    if (sources.isEmpty() || out.isEmpty()) {
        std::fprintf(stderr, "usage: rostario_mdbgen --sources <folder> --out <folder>\n");
        return 2;
    }
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "mdbgen: cannot make %s\n", qPrintable(out));
        return 1;
    }
    const QFileInfoList files = QDir(sources).entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    // Variants extend other sources: any newer source rewrites every file.
    QDateTime newest;
    for (const QFileInfo& f : files)
        if (!newest.isValid() || f.lastModified() > newest) newest = f.lastModified();
    for (const QFileInfo& src : files) {
        // Only the last suffix is dropped: a.b.json becomes a.b.mdb.
        const QString target = QDir(out).filePath(src.completeBaseName() + QStringLiteral(".mdb"));
        const QFileInfo made(target);
        // With a.json from 10:00, b.json from 12:00 and a.mdb from 11:00, a.mdb is rewritten, as a
        // may extend b.
        if (made.exists() && made.lastModified() >= src.lastModified() && made.lastModified() >= newest) continue;
        QFile in(src.absoluteFilePath());
        if (!in.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "mdbgen: cannot read %s\n", qPrintable(src.absoluteFilePath()));
            return 1;
        }
        std::vector<ros::mdbgen::Table> tables;
        QString error;
        QByteArray bytes;
        // A source that fails to read leaves bytes empty, so the one check below covers both
        // steps.
        if (ros::mdbgen::ReadSource(in.readAll(), src.absolutePath(), tables, &error)) bytes = ros::mdbgen::WriteJet4(tables, &error);
        if (bytes.isEmpty()) {
            std::fprintf(stderr, "mdbgen: %s: %s\n", qPrintable(src.fileName()), qPrintable(error));
            return 1;
        }
        QSaveFile f(target);
        // QSaveFile replaces the target only in commit(), so a failed write leaves no partial file
        // whose fresh time would make the next run skip it.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
            std::fprintf(stderr, "mdbgen: cannot write %s\n", qPrintable(target));
            return 1;
        }
        std::printf("mdbgen: %s\n", qPrintable(target));
    }
    return 0;
}
