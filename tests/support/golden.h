// Golden files: a text the code writes, compared with a file checked in
// beside the test. ROSTARIO_UPDATE_GOLDEN=1 writes the files afresh for a
// person to review in the diff; a missing file is written and the test
// fails until it is checked in. Under CI (the variable CI set) nothing is
// ever written: CI judges the code by the checked-in files, so an update
// asked for there is refused and a missing file fails.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include <string>

namespace ros::test {

struct GoldenResult {
    bool ok = false;
    std::string message;  // why not, for the test's failure
};

inline GoldenResult CheckGolden(const QString& path, const QString& text)
{
    const bool update = qEnvironmentVariableIsSet("ROSTARIO_UPDATE_GOLDEN");
    const bool ci = qEnvironmentVariableIsSet("CI");
    QFile golden(path);
    if (update && ci)
        return {false, "ROSTARIO_UPDATE_GOLDEN is refused under CI (CI is set): golden files are updated by a "
                       "person, never by CI; " + path.toStdString() + " left as it is"};
    if (update || !golden.exists()) {
        if (ci) return {false, "no golden file " + path.toStdString() + " (under CI nothing is written)"};
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!golden.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {false, "cannot write " + path.toStdString() + ": " + golden.errorString().toStdString()};
        golden.write(text.toUtf8());
        golden.close();
        if (update) return {true, std::string()};
        return {false, "golden file written, check it in: " + path.toStdString()};
    }
    if (!golden.open(QIODevice::ReadOnly)) return {false, "cannot read " + path.toStdString()};
    const QString want = QString::fromUtf8(golden.readAll());
    if (want == text) return {true, std::string()};
    return {false, "differs from " + path.toStdString() + "\n--- golden\n" + want.toStdString() + "\n--- now\n" +
                       text.toStdString()};
}

inline void ExpectGolden(const QString& path, const QString& text)
{
    const GoldenResult r = CheckGolden(path, text);
    EXPECT_TRUE(r.ok) << r.message;
}

}  // namespace ros::test
