// The program's command line: the usage on --help (exit 0, nothing
// started), a refused option with the usage (exit 2), the sample's name
// and Qt's own options passing through.
#include "app/command_line.h"
#include "support/build_paths.h"
#include "support/busy_machine.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ros::test {
namespace {

// Checks the command line at two levels: the first test calls ParseCommandLine in-process, the
// second launches the built executable and looks at its exit code and output streams. Both walk a
// local table of cases, so a new case is usually one more row. Literals go through a UTF-8
// conversion, which keeps the Japanese file names intact on their way into QString.
QString word(const char* s) { return QString::fromUtf8(s); }

TEST(CommandLineTest, OptionsNamesAndRefusals)
{
    // Loose words are joined with one blank: "my" and "ward.mde" give "my ward.mde". The value
    // after -platform must therefore be consumed with its option, or the sample would come out as
    // "offscreen ward.mde".
    const struct {
        const char* name;
        QStringList args;
        bool help, quit;
        const char* sample;
        bool refused;
    } cases[] = {
        {"nothing", {}, false, false, "", false},
        {"a sample", {word("病棟_30名.mdb")}, false, false, "病棟_30名.mdb", false},
        {"a sample and the quit option either side",
         {word("--quit-after-start"), word("クリニック_10名.mdb")}, false, true, "クリニック_10名.mdb", false},
        {"a name with blanks, unquoted", {word("my"), word("ward.mde"), word("--quit-after-start")}, false, true, "my ward.mde", false},
        {"--help", {word("--help")}, true, false, "", false},
        {"-h with a sample", {word("-h"), word("ward.mde")}, true, false, "ward.mde", false},
        {"Qt's options and their values", {word("-platform"), word("offscreen"), word("--style=fusion"), word("-reverse"), word("ward.mde")},
         false, false, "ward.mde", false},
        {"an unknown option", {word("--frobnicate"), word("ward.mde")}, false, false, "ward.mde", true},
        {"a misspelt option", {word("--quit-after-startup")}, false, false, "", true},
        {"Qt's option without its value", {word("-platform")}, false, false, "", true},
        {"a name that looks like an option, after --", {word("--"), word("-odd.mde")}, false, false, "-odd.mde", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandLine cl = ParseCommandLine(c.args);
        EXPECT_EQ(cl.help, c.help);
        EXPECT_EQ(cl.quitAfterStart, c.quit);
        // Compared for refused rows too: "--frobnicate ward.mde" reports an error and still yields
        // "ward.mde".
        EXPECT_EQ(cl.sample, word(c.sample));
        // The table checks only whether an error is present; that its text names the offending
        // option is checked after the loop.
        EXPECT_EQ(!cl.error.isEmpty(), c.refused) << cl.error.toStdString();
    }
    EXPECT_TRUE(ParseCommandLine({word("--bogus")}).error.contains(word("--bogus")));
}

// The program itself: no display and no program folder are needed to be
// told how to start it, and a refused command line starts nothing.
TEST(CommandLineTest, TheProgramPrintsItsUsageOrRefusesWithoutStarting)
{
#ifdef ROSTARIO_WITHOUT_PROGRAM
    GTEST_SKIP() << "this build makes the core libraries and their tests only, not the program";
#endif
    const QString exe = BuildAppDir(u"/rostario");
    ASSERT_TRUE(QFileInfo(exe).isExecutable()) << exe.toStdString();
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With these three gone, the child cannot fall back on the caller's display or an inherited
    // platform choice, so a run that needs a display before handling its arguments would fail
    // here.
    env.remove(word("DISPLAY"));
    env.remove(word("WAYLAND_DISPLAY"));
    env.remove(word("QT_QPA_PLATFORM"));
    env.insert(word("HOME"), home.path());
    const struct {
        const char* name;
        QStringList args;
        int exitCode;
        bool usageOnStdout, usageOnStderr;
    } cases[] = {
        {"--help", {word("--help")}, 0, true, false},
        {"-h after a sample", {word("ward.mde"), word("-h")}, 0, true, false},
        {"an unknown option", {word("--frobnicate")}, 2, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(home.path());
        p.start(exe, c.args);
        // False on a timeout or a failed start, and the assertion then leaves the test before exit
        // code and output are read.
        ASSERT_TRUE(p.waitForFinished(test::kHangMs));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), c.exitCode);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // No row passes --quit-after-start, so finding it means the usage was printed, not an
        // argument echoed back.
        EXPECT_EQ(out.contains(word("--quit-after-start")), c.usageOnStdout) << out.toStdString();
        EXPECT_EQ(err.contains(word("--quit-after-start")), c.usageOnStderr) << err.toStdString();
        // The option is fixed here, so another row with exit code 2 must also pass --frobnicate.
        if (c.exitCode == 2) {
            EXPECT_TRUE(err.contains(word("--frobnicate"))) << err.toStdString();
        }
        if (c.usageOnStdout) {
            EXPECT_TRUE(out.contains(word("rezevu")));
        }
    }
}

}  // namespace
}  // namespace ros::test
