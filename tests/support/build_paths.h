#pragma once
// Where the sources, the build and its program folder are, for the tests
// and benchmarks. The folders are read at run time from the file
// "rostario-paths.txt" that configuring writes at the top of the build
// folder (found by walking up from the running executable), never compiled
// in: a compile line names no absolute folder, so the compiler cache serves
// a clone in any folder.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringView>

#include <cstdio>
#include <cstdlib>

namespace ros::test {

struct BuildPaths {
    QString source;  // the source tree
    QString binary;  // the build folder (holds rostario-paths.txt)
};

inline BuildPaths FindBuildPaths()
{
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    QDir dir = QFileInfo(exe).absoluteDir();
    for (;;) {
        QFile f(dir.filePath(QStringLiteral("rostario-paths.txt")));
        if (f.open(QIODevice::ReadOnly)) {
            BuildPaths p;
            p.binary = dir.absolutePath();
            for (const QByteArray& line : f.readAll().split('\n')) {
                if (line.startsWith("source=")) p.source = QString::fromUtf8(line.mid(7));
            }
            if (!p.source.isEmpty()) return p;
        }
        if (!dir.cdUp()) break;
    }
    std::fprintf(stderr, "rostario-paths.txt not found above %s: run the program from its build folder\n",
                 exe.toLocal8Bit().constData());
    std::abort();
}

inline const BuildPaths& Paths()
{
    static const BuildPaths paths = FindBuildPaths();
    return paths;
}

}  // namespace ros::test

// The source tree, the build folder and its program folder, each followed
// by `rest` (a path starting with "/", or nothing).
inline QString BuildSourceDir(QStringView rest = {}) { return QString(ros::test::Paths().source).append(rest); }
inline QString BuildBinaryDir(QStringView rest = {}) { return QString(ros::test::Paths().binary).append(rest); }
// The program folder as the build made it. Its databases (everything under
// Shift/ and rezevu/) are the program's to change once it has run there
// (README's scripts/run: a month saved, the exit's snapshot, a sample
// renamed or deleted, a new password), and the build never makes an
// existing one again: those paths lead to the build's pristine copies
// (build/pristine, made by every build from the samples' sources, never
// opened by the program), so that no test reads what a run of the program
// wrote. The program and its parts/ are those of build/app.
inline QString BuildPristineDir(QStringView rest = {}) { return BuildBinaryDir(u"/pristine").append(rest); }
inline QString BuildAppDir(QStringView rest = {})
{
    for (const QStringView shipped : {QStringView(u"/Shift"), QStringView(u"/rezevu")})
        if (rest.startsWith(shipped) && (rest.size() == shipped.size() || rest.at(shipped.size()) == u'/'))
            return BuildPristineDir(rest);
    return BuildBinaryDir(u"/app").append(rest);
}
