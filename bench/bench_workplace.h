// What the benchmark programs on a workplace file share: the ward sample of
// the build, a copy of a workplace opened as the current database, and a
// UI that answers every question with its default button.
#pragma once

#include "common/state.h"
#include "platform/ui/ui.h"
#include "store/connections.h"
#include "store/password_file.h"
#include "support/build_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace ros::bench {

// The ward sample as the build ships it (病棟_30名.mdb of the build's
// pristine copies, never the program folder's, which a run of the program
// changes: tests/support/build_paths.h).
inline QString WardSamplePath() { return BuildAppDir(u"/rezevu/病棟_30名.mdb"); }

// Copy the workplace file into folder as name and open it as the current
// database, keyed with the default password. False, with a line on the
// error stream, when the file is missing or does not open.
inline bool OpenWorkplaceCopy(const QString& source, const QString& folder, const QString& name)
{
    if (!QFile::exists(source)) {
        std::fprintf(stderr, "no workplace at %s\n", qPrintable(source));
        return false;
    }
    gPaths.DbPath = folder;
    gPaths.DbName = name;
    gPaths.Db_Password = DefaultDbPassword();
    QString path = CurrentDbFile();
    QFile::remove(path);
    if (!QFile::copy(source, path)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(source));
        return false;
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    if (OpenCn(path)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// Every box answered with its default button, every input cancelled.
class QuietUi final : public Ui {
public:
    int msgBox(const MsgBoxRequest& r) override { return defaultAnswer(r.buttons); }
    QString inputBox(const InputBoxRequest&, bool* cancelled) override
    {
        if (cancelled) *cancelled = true;
        return QString();
    }
    QString fileDialog(const FileDialogRequest&) override { return QString(); }
    Value decide(const QString&, const Value&) override { return Value(); }
};

}  // namespace ros::bench
