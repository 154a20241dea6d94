// The state of a database the kill and failing-disk tests compare: the
// integrity check's verdict, the key that opened it and every table's rows
// (their number and a digest of their contents).
#pragma once

#include "platform/db/connection.h"
#include "platform/db/recordset.h"

#include <QCryptographicHash>
#include <QStringList>

#include <map>
#include <set>
#include <string>

namespace ros::test {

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

inline std::string describe(const DbState& s)
{
    std::string out = "check: " + s.check.toStdString() + " key " + std::to_string(s.key) + "\n";
    for (const auto& [t, n] : s.rows) out += "  " + t.toStdString() + " " + std::to_string(n) + "\n";
    return out;
}

// The tables whose rows differ: "table a -> b".
inline std::string difference(const DbState& from, const DbState& to)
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

// Opened with the first of keys that opens it (the old key first: a
// journal left by a cut rekey is played back under it).
inline DbState stateOf(const QString& file, const QStringList& keys)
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
        rs.open(cn, QStringLiteral("SELECT * FROM ") + db::quoteIdent(t) + QStringLiteral(" ORDER BY rowid"));
        QCryptographicHash h(QCryptographicHash::Sha1);
        for (int r2 = 0; r2 < rs.rows(); ++r2)
            for (int c = 0; c < rs.fieldCount(); ++c) h.addData((rs.cell(r2, c).debugText() + u'|').toUtf8());
        s.content[t] = h.result().toHex().left(12);
    }
    return s;
}

}  // namespace ros::test
