// What the kill tests share: a database's state to compare (its rows and
// the key that opens it), and one run of the helper program (kill_child)
// with what it said.
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <map>
#include <string>
#include <vector>

namespace ros::test {

// The ward sample of the build's program folder, and a written Access test
// file (tests/data/access) by name.
QString WardSample();
QString AccessFile(const QString& name);

// The rows of every table, by table, the integrity check's verdict and
// the key that opened the file (its place in the keys tried).
struct DbState {
    QString check;
    int key = 0;
    std::map<QString, qint64> rows;
    std::map<QString, QByteArray> content;
    bool operator==(const DbState& o) const
    {
        return check == o.check && key == o.key && rows == o.rows && content == o.content;
    }
};

std::string describe(const DbState& s);
// The tables whose rows differ: "table a -> b".
std::string difference(const DbState& from, const DbState& to);
// Opened with the first of keys that opens it (the old key first: a
// journal left by a cut rekey is played back under it).
DbState stateOf(const QString& file, const QStringList& keys);

// A message box the helper program was shown.
struct ShownBox {
    QString title;
    QString text;  // line breaks as "\r\n"
};

struct ChildRun {
    bool killed = false;
    int exitCode = 0;
    long steps = -1;
    std::vector<long> fileSteps;  // the moments that are renames, links, removals, syncs
    std::vector<ShownBox> boxes;
    QString start;  // the outcome of a start (KillStart): "idle", "fatal", "in use"
    QString output;
};

// The helper program's environment: the test's own, with the operation, the
// folder, the database in it and the moment.
QProcessEnvironment KillChildEnvironment(const QString& op, const QString& dir, const QString& database, long at);
// Run the helper program's test `test` (KillChild.Run, KillStart.Run) and
// read what it said.
ChildRun RunKillChild(const QProcessEnvironment& env, const QString& test = QStringLiteral("KillChild.Run"));

}  // namespace ros::test
