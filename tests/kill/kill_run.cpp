/*
 * Starts the helper program for one operation and one moment of change, reads its report back from
 * the output, and boils a database file down to a state that can be compared. The path is
 * KillChildEnvironment, then RunKillChild, then stateOf on the file left behind; describe and
 * difference turn states into text for a failed check.
 */
#include "kill/kill_run.h"

#include "platform/db/connection.h"
#include "platform/db/db_value.h"
#include "platform/db/recordset.h"
#include "support/build_paths.h"

#include <QCryptographicHash>
#include <QProcess>

#include <set>

namespace ros::test {

QString WardSample() { return BuildAppDir(u"/rezevu/病棟_30名.mdb"); }
QString AccessFile(const QString& name)
{
    return QDir(BuildBinaryDir()).filePath(QStringLiteral("tests/data/access/") + name + QStringLiteral(".mdb"));
}

std::string describe(const DbState& s)
{
    std::string out = "check: " + s.check.toStdString() + " key " + std::to_string(s.key) + "\n";
    for (const auto& [t, n] : s.rows) out += "  " + t.toStdString() + " " + std::to_string(n) + "\n";
    return out;
}

// Walks the union of both table lists, so a table present on one side only shows as "-" there, for
// example "T - -> 3 1f..". The check verdict and the key are not looked at: an empty result does
// not mean the states are equal.
std::string difference(const DbState& from, const DbState& to)
{
    std::string out;
    std::set<QString> names;
    for (const auto& [t, n] : from.rows) names.insert(t);
    for (const auto& [t, n] : to.rows) names.insert(t);
    for (const QString& t : names) {
        const auto a = from.rows.find(t);
        const auto b = to.rows.find(t);
        const auto hashOf = [&](const DbState& st) {
            const auto h = st.content.find(t);
            return h == st.content.end() ? std::string() : " " + h->second.toStdString();
        };
        const std::string na = a == from.rows.end() ? "-" : std::to_string(a->second) + hashOf(from);
        const std::string nb = b == to.rows.end() ? "-" : std::to_string(b->second) + hashOf(to);
        if (na != nb) out += "  " + t.toStdString() + " " + na + " -> " + nb + "\n";
    }
    return out;
}

// With keys {old, new}, a file under the new key gives key 1. If neither opens it, key ends at 2,
// check holds the open error and the row maps stay empty.
DbState stateOf(const QString& file, const QStringList& keys)
{
    DbState s;
    db::Connection cn;
    db::OpenResult r;
    for (s.key = 0; s.key < keys.size(); ++s.key) {
        r = cn.open(file, keys[s.key]);
        if (r.ok()) break;
    }
    if (!r.ok()) {
        s.check = QStringLiteral("open: ") + r.message;
        return s;
    }
    s.check = cn.scalar(QStringLiteral("PRAGMA integrity_check")).toText();
    for (const QString& t : cn.tables()) {
        s.rows[t] = cn.scalar(QStringLiteral("SELECT count(*) FROM ") + db::quoteIdent(t)).toInt64();
        // The rows' contents too: a table put back from a snapshot keeps
        // its count and changes its rows.
        db::Recordset rs;
        // The fixed order keeps the hash a matter of the rows and not of how the engine chose to
        // scan them.
        rs.open(cn, QStringLiteral("SELECT * FROM ") + db::quoteIdent(t) + QStringLiteral(" ORDER BY rowid"));
        QCryptographicHash h(QCryptographicHash::Sha1);
        // The "|" after each cell keeps neighbours apart: 1 and 23 would otherwise hash like 12
        // and 3.
        for (int r2 = 0; r2 < rs.rows(); ++r2)
            for (int c = 0; c < rs.fieldCount(); ++c) h.addData((rs.cell(r2, c).debugText() + u'|').toUtf8());
        s.content[t] = h.result().toHex().left(12);
    }
    return s;
}

QProcessEnvironment KillChildEnvironment(const QString& op, const QString& dir, const QString& database, long at)
{
    // Starts from the test's own environment, so further switches set there reach the helper too.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ROS_KILL_OP"), op);
    env.insert(QStringLiteral("ROS_KILL_DIR"), dir);
    env.insert(QStringLiteral("ROS_KILL_DB"), database);
    env.insert(QStringLiteral("ROS_KILL_AT"), QString::number(at));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

ChildRun RunKillChild(const QProcessEnvironment& env, const QString& test)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(BuildBinaryDir(u"/tests/kill_child"), {QStringLiteral("--gtest_filter=") + test});
    ChildRun r;
    // A helper that hangs is ended here and reported with exitCode -1 and killed false, which
    // keeps it apart from a death at the chosen moment.
    if (!p.waitForStarted(30000) || !p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished(5000);
        r.output = QStringLiteral("did not finish");
        r.exitCode = -1;
        return r;
    }
    r.output = QString::fromUtf8(p.readAll());
    // On Unix a death by any signal counts, so a crash of the helper's own also sets this.
    r.killed = p.exitStatus() == QProcess::CrashExit;
    r.exitCode = p.exitCode();
    const auto said = [&](const QString& key) {
        const qsizetype at = r.output.indexOf(key);
        return at < 0 ? QString() : r.output.mid(at + key.size()).section(u'\n', 0, 0).trimmed();
    };
    // A helper killed on the way never prints its count, and steps stays -1.
    if (const QString steps = said(QStringLiteral("ROS_KILL_STEPS=")); !steps.isEmpty()) r.steps = steps.toLong();
    // An operation without file steps prints an empty list; skipping empty parts keeps that from
    // being read as a moment 0.
    for (const QString& k : said(QStringLiteral("ROS_KILL_FILE_STEPS=")).split(u',', Qt::SkipEmptyParts)) r.fileSteps.push_back(k.toLong());
    r.start = said(QStringLiteral("ROS_KILL_START="));
    const QString boxKey = QStringLiteral("ROS_KILL_BOX=");
    for (const QString& line : r.output.split(u'\n'))
        if (line.startsWith(boxKey))
            r.boxes.push_back({line.mid(boxKey.size()).section(u'\t', 0, 0),
                               line.section(u'\t', 1).replace(QStringLiteral("\\n"), QStringLiteral("\r\n"))});
    return r;
}

}  // namespace ros::test
