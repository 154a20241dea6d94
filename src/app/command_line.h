// The program's command line: an optional sample database of rezevu to
// open, --quit-after-start, --help; Qt's own options (-platform offscreen,
// -style …) pass through to Qt. Read before the application object is
// made, so that the usage and a refusal need no display.
#pragma once

#include <QString>
#include <QStringList>

namespace ros {

struct CommandLine {
    bool help = false;            // -h, --help: print the usage, exit 0
    bool quitAfterStart = false;  // end the orderly way once the start is idle
    QString sample;               // the sample's file name ("" for none)
    QString error;                // not "" for a command line that is refused (exit 2)
};

// args without the program's own name. Words that are not options make up
// the sample's name, joined by blanks (a name with blanks given unquoted);
// after "--" every word is a name.
CommandLine ParseCommandLine(const QStringList& args);

// The usage text, one option a line.
QString UsageText();

// The exit code of a refused command line.
constexpr int kUsageExitCode = 2;

}  // namespace ros
