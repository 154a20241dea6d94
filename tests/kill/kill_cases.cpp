// Operations cut off at random moments: the helper program (kill_child)
// runs one operation on a copy of a workplace and kills itself at a moment
// of change drawn from a fixed random series; the database must then pass
// the integrity check and hold exactly the rows (their number and their
// contents, table by table) it held before the operation or after it, and what the cut left beside it is removed as the
// next start removes it.
#include "maintenance/backup.h"
#include "support/build_paths.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "store/password_file.h"
#include "support/fixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <map>
#include <random>
#include <set>

namespace ros::test {
namespace {

QString WardSample() { return BuildAppDir(u"/rezevu/病棟_30名.mdb"); }
QString AccessFile(const QString& name)
{
    return QDir(BuildBinaryDir()).filePath(QStringLiteral("tests/data/access/") + name + QStringLiteral(".mdb"));
}

// The rows of every table, by table, and the integrity check's verdict.
struct DbState {
    QString check;
    std::map<QString, qint64> rows;
    std::map<QString, QByteArray> content;
    bool operator==(const DbState& o) const { return check == o.check && rows == o.rows && content == o.content; }
};

std::string describe(const DbState& s)
{
    std::string out = "check: " + s.check.toStdString() + "\n";
    for (const auto& [t, n] : s.rows) out += "  " + t.toStdString() + " " + std::to_string(n) + "\n";
    return out;
}

// The tables whose rows differ: "table a -> b".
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

DbState stateOf(const QString& file)
{
    DbState s;
    db::Connection cn;
    const db::OpenResult r = cn.open(file, DefaultDbPassword());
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
        rs.open(cn, QStringLiteral("SELECT * FROM ") + db::quoteIdent(t) + QStringLiteral(" ORDER BY rowid"));
        QCryptographicHash h(QCryptographicHash::Sha1);
        for (int r2 = 0; r2 < rs.rows(); ++r2)
            for (int c = 0; c < rs.fieldCount(); ++c) h.addData((rs.cell(r2, c).debugText() + u'|').toUtf8());
        s.content[t] = h.result().toHex().left(12);
    }
    return s;
}

struct ChildRun {
    bool killed = false;
    int exitCode = 0;
    long steps = -1;
    QString output;
};

class KillTest : public StateFixture {
protected:
    // A fresh folder: the ward sample as the workplace, the source (an
    // Access file, or bytes) in src/.
    QString prepare(const QString& name, const QString& accessSource, const QByteArray& sourceBytes = {})
    {
        const QString dir = path(name);
        QDir(dir).removeRecursively();
        QDir().mkpath(QDir(dir).filePath(QStringLiteral("src")));
        const QString db = QDir(dir).filePath(QStringLiteral("shift_db.mde"));
        EXPECT_TRUE(QFile::copy(WardSample(), db));
        QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
        const QString target = QDir(dir).filePath(QStringLiteral("src/集計.mdb"));
        if (sourceBytes.isEmpty()) {
            EXPECT_TRUE(QFile::copy(AccessFile(accessSource), target)) << AccessFile(accessSource).toStdString();
        } else {
            QFile f(target);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(sourceBytes);
        }
        return dir;
    }
    ChildRun child(const QString& op, const QString& dir, long at)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ROS_KILL_OP"), op);
        env.insert(QStringLiteral("ROS_KILL_DIR"), dir);
        env.insert(QStringLiteral("ROS_KILL_AT"), QString::number(at));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(BuildBinaryDir(u"/tests/kill_child"), {QStringLiteral("--gtest_filter=KillChild.Run")});
        ChildRun r;
        if (!p.waitForStarted(30000) || !p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished(5000);
            r.output = QStringLiteral("did not finish");
            r.exitCode = -1;
            return r;
        }
        r.output = QString::fromUtf8(p.readAll());
        r.killed = p.exitStatus() == QProcess::CrashExit;
        r.exitCode = p.exitCode();
        const qsizetype at2 = r.output.indexOf(QStringLiteral("ROS_KILL_STEPS="));
        if (at2 >= 0) r.steps = r.output.mid(at2 + 15).section(u'\n', 0, 0).trimmed().toLong();
        return r;
    }

    // The whole case: the state before and after an uncut run, then kills
    // at `kills` moments drawn from the seeded series (every moment when
    // there are fewer).
    // derived: tables whose contents every start and refresh make again
    // from the rest (only their row counts are compared).
    void killAtRandom(const QString& op, const QString& accessSource, const QByteArray& sourceBytes, unsigned seed,
                      bool expectChange = true, const QStringList& derived = {}, int kills = 20)
    {
        const auto stateOf = [&](const QString& file) {
            DbState st = ros::test::stateOf(file);
            for (const QString& t : derived) st.content.erase(t);
            return st;
        };
        const QString beforeDir = prepare(QStringLiteral("before"), accessSource, sourceBytes);
        const ChildRun setup = child(op, beforeDir, -1);
        ASSERT_EQ(setup.exitCode, 0) << setup.output.toStdString();
        const DbState before = stateOf(QDir(beforeDir).filePath(QStringLiteral("shift_db.mde")));
        ASSERT_EQ(before.check, QStringLiteral("ok"));

        const QString afterDir = prepare(QStringLiteral("after"), accessSource, sourceBytes);
        const ChildRun whole = child(op, afterDir, 0);
        ASSERT_FALSE(whole.killed) << whole.output.toStdString();
        ASSERT_EQ(whole.exitCode, 0) << whole.output.toStdString();
        ASSERT_GT(whole.steps, 0) << whole.output.toStdString();
        const DbState after = stateOf(QDir(afterDir).filePath(QStringLiteral("shift_db.mde")));
        ASSERT_EQ(after.check, QStringLiteral("ok"));
        if (expectChange) EXPECT_FALSE(after == before) << "the operation changed nothing";
        else EXPECT_EQ(after, before) << describe(after);

        std::mt19937 series(seed);
        std::set<long> moments;
        if (whole.steps <= kills) {
            for (long k = 1; k <= whole.steps; ++k) moments.insert(k);
        } else {
            std::uniform_int_distribution<long> pick(1, whole.steps);
            while (static_cast<int>(moments.size()) < kills) moments.insert(pick(series));
        }
        int sawBefore = 0, sawAfter = 0;
        for (const long k : moments) {
            SCOPED_TRACE("killed at moment " + std::to_string(k) + " of " + std::to_string(whole.steps));
            const QString dir = prepare(QStringLiteral("cut"), accessSource, sourceBytes);
            const ChildRun cut = child(op, dir, k);
            EXPECT_TRUE(cut.killed) << cut.output.toStdString();
            const QString db = QDir(dir).filePath(QStringLiteral("shift_db.mde"));
            const DbState now = stateOf(db);
            EXPECT_EQ(now.check, QStringLiteral("ok"));
            if (now == before) ++sawBefore;
            else if (now == after) ++sawAfter;
            else ADD_FAILURE() << "neither before nor after; from before:\n" << difference(before, now) << "to after:\n"
                               << difference(now, after);
            // The next start removes what the cut left of ours.
            RemoveInterruptedLeftovers(db);
            for (const QString& f : QDir(dir).entryList(QDir::Files))
                EXPECT_TRUE(f == QStringLiteral("shift_db.mde") || f == QStringLiteral("shift_db.mde-journal") ||
                            f.startsWith(QStringLiteral("tmp_")))
                    << f.toStdString();
        }
        RecordProperty("before", sawBefore);
        RecordProperty("after", sawAfter);
    }
};

QByteArray truncatedSource()
{
    QFile f(AccessFile(QStringLiteral("集計")));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray all = f.readAll();
    return all.left(all.size() * 3 / 5);
}

TEST_F(KillTest, ImportFromKalendraOfAGoodSource) { killAtRandom(QStringLiteral("import"), QStringLiteral("集計_150名"), {}, 41001); }
TEST_F(KillTest, ImportFromKalendraOfAPartialSource)
{
    killAtRandom(QStringLiteral("import"), QStringLiteral("集計_グループ無し"), {}, 41002, false);
}
TEST_F(KillTest, ImportFromKalendraOfATruncatedSource)
{
    const QByteArray cut = truncatedSource();
    ASSERT_FALSE(cut.isEmpty());
    killAtRandom(QStringLiteral("import"), QString(), cut, 41003, false);
}
TEST_F(KillTest, TableImportOfTheMaintenanceWindow) { killAtRandom(QStringLiteral("table"), QStringLiteral("集計"), {}, 41004); }
TEST_F(KillTest, AllTablesImportOfTheMaintenanceWindow)
{
    killAtRandom(QStringLiteral("all_tables"), QStringLiteral("集計"), {}, 41005);
}
// The period's conditions come back in one transaction; the holiday list
// and the period's figures in T_PrimeData that the refresh after it writes
// are made again from them by every start.
TEST_F(KillTest, LoadOfAStoredPeriod)
{
    killAtRandom(QStringLiteral("period_load"), QStringLiteral("集計"), {}, 41006, true,
                 {QStringLiteral("T_休日リスト"), QStringLiteral("T_PrimeData")});
}
TEST_F(KillTest, DeleteOfAStoredPeriod) { killAtRandom(QStringLiteral("period_delete"), QStringLiteral("集計"), {}, 41007); }
TEST_F(KillTest, SaveAfterAFinishedCreationRun) { killAtRandom(QStringLiteral("save_after_run"), QStringLiteral("集計"), {}, 41008); }
TEST_F(KillTest, SnapshotAndCompactionOfTheExit) { killAtRandom(QStringLiteral("exit"), QStringLiteral("集計"), {}, 41009); }

}  // namespace
}  // namespace ros::test
