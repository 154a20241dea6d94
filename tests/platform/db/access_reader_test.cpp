// The Access reader on the test files the build writes from
// tests/data/access/*.json: what is read back equals the source; damaged
// files and a misbehaving helper are clear errors, and the program goes on.
#include "platform/db/access_reader.h"
#include "support/build_paths.h"

#include "db_test_util.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace ros::test {
namespace {

using db::AccessReader;
using db::AccessTable;

// The built .mdb files live under the build tree, while source() reads the JSON they are made from
// out of the source tree. The .mdb files must have been built before these tests run.
QString written(const char* name)
{
    return QDir(BuildBinaryDir()).filePath(QStringLiteral("tests/data/access/") + QLatin1String(name));
}

// The check is EXPECT because ASSERT needs a void function. A file that can't be opened gives an
// empty object, and the caller's size comparison then fails too.
QJsonObject source(const char* name)
{
    QFile f(QDir(BuildSourceDir()).filePath(QStringLiteral("tests/data/access/") + QLatin1String(name)));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(f.readAll()).object();
}

// Ties the type words of the JSON to the codes the reader reports. A type newly used in the JSON
// needs a row here.
const struct {
    const char* name;
    int type;
} kTypes[] = {{"BOOL", db::jet::Bool},         {"BYTE", db::jet::Byte},     {"INTEGER", db::jet::Integer},
              {"LONG", db::jet::Long},         {"CURRENCY", db::jet::Money}, {"SINGLE", db::jet::Single},
              {"DOUBLE", db::jet::Double},     {"DATETIME", db::jet::DateTime}, {"TEXT", db::jet::Text},
              {"OLE", db::jet::Ole},           {"MEMO", db::jet::Memo}};

// The match is exact, including case. An unknown word gives -1, which equals no code in kTypes,
// and expected() would then treat the value as text.
int typeOf(const QString& name)
{
    for (const auto& t : kTypes)
        if (name == QLatin1String(t.name)) return t.type;
    return -1;
}

// The value the source means, as the reader gives it.
Value expected(const QJsonValue& j, int type)
{
    // A yes/no column has no null here, so a JSON null is expected back as false. An OLE column is
    // expected back as null whatever the source holds.
    if (j.isNull() || type == db::jet::Ole) return type == db::jet::Bool ? Value(false) : Value::null();
    switch (type) {
    case db::jet::Bool: return Value(j.toBool());
    case db::jet::Byte:
    case db::jet::Integer:
    case db::jet::Long: return Value(static_cast<qint64>(j.toDouble()));
    // The detour through float applies the rounding that storing a SINGLE does. A source value of
    // 0.1 is expected as about 0.100000001, and comparing with the plain double would fail.
    case db::jet::Single: return Value(static_cast<double>(static_cast<float>(j.toDouble())));
    case db::jet::Money:
    case db::jet::Double: return Value(j.toDouble());
    case db::jet::DateTime: {
        const QString s = j.toString();
        // The length of the text tells the three forms apart: 8 characters such as "08:30:00" are
        // a time alone, 10 such as "2026-04-01" a date alone, and anything else must be a date
        // with a time.
        if (s.size() == 8) return Value::timeOfDay(QTime::fromString(s, QStringLiteral("HH:mm:ss")));
        if (s.size() == 10) return Value(QDate::fromString(s, QStringLiteral("yyyy-MM-dd")));
        return Value(QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
    default: return Value(j.toString());
    }
}

TEST(AccessReaderTest, EveryTableReadsBackAsItsSource)
{
    AccessReader reader;
    const QJsonArray tables = source("kinds.json").value(QStringLiteral("tables")).toArray();
    QStringList names;
    QString error;
    ASSERT_TRUE(reader.tables(written("kinds.mdb"), names, &error)) << error.toStdString();
    // ASSERT rather than EXPECT, since the loop below indexes names by the position in the source.
    // The order of the tables is checked as well as their names.
    ASSERT_EQ(names.size(), tables.size());
    for (qsizetype t = 0; t < tables.size(); ++t) {
        const QJsonObject src = tables[t].toObject();
        const QString name = src.value(QStringLiteral("name")).toString();
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(names[t], name);
        AccessTable table;
        ASSERT_TRUE(reader.table(written("kinds.mdb"), name, table, &error)) << error.toStdString();
        const QJsonArray cols = src.value(QStringLiteral("columns")).toArray();
        ASSERT_EQ(table.columns.size(), static_cast<size_t>(cols.size()));
        std::vector<int> types;
        for (qsizetype c = 0; c < cols.size(); ++c) {
            const QJsonObject col = cols[c].toObject();
            types.push_back(typeOf(col.value(QStringLiteral("type")).toString()));
            EXPECT_EQ(table.columns[static_cast<size_t>(c)].name, col.value(QStringLiteral("name")).toString());
            EXPECT_EQ(table.columns[static_cast<size_t>(c)].type, types.back());
            if (types.back() == db::jet::Text) {
                // The reader gives a text column's size in bytes, two for each character, while
                // the source counts characters: a size of 50 there must come back as 100.
                EXPECT_EQ(table.columns[static_cast<size_t>(c)].size, 2 * col.value(QStringLiteral("size")).toInt());
            }
        }
        const QJsonArray rows = src.value(QStringLiteral("rows")).toArray();
        // Stops here on a wrong count, because the loops index table.rows by the source's row
        // numbers. Single values are compared with EXPECT, so one run shows all the differing
        // ones.
        ASSERT_EQ(table.rows.size(), static_cast<size_t>(rows.size()));
        for (qsizetype r = 0; r < rows.size(); ++r)
            for (qsizetype c = 0; c < cols.size(); ++c) {
                const Value want = expected(rows[r].toArray()[c], types[static_cast<size_t>(c)]);
                const Value& got = table.rows[static_cast<size_t>(r)][static_cast<size_t>(c)];
                EXPECT_EQ(got, want) << "row " << r << " column " << c << ": " << got.debugText().toStdString()
                                     << " instead of " << want.debugText().toStdString();
            }
    }
}

TEST(AccessReaderTest, ATableOverManyPagesReadsWholeInOrder)
{
    AccessReader reader;
    AccessTable table;
    QString error;
    ASSERT_TRUE(reader.table(written("large.mdb"), QStringLiteral("T_勤務表"), table, &error)) << error.toStdString();
    ASSERT_EQ(table.rows.size(), 10000u);
    // The first row, one in the middle and the last show that no stretch was lost or moved. Row
    // index 4321 must hold the number 4322 and the name ending in 4321.
    for (size_t i : {size_t(0), size_t(4321), size_t(9999)}) {
        EXPECT_EQ(table.rows[i][0], Value(static_cast<qint64>(i + 1)));
        EXPECT_EQ(table.rows[i][3], Value(QStringLiteral("職員") + QString::number(i)));
    }
    EXPECT_TRUE(db::HasAccessSignature(written("large.mdb")));
}

// A helper of our own making in place of the real one.
QString fakeHelper(const QTemporaryDir& dir, const char* script)
{
    const QString path = dir.filePath(QStringLiteral("fake_helper.sh"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("#!/bin/sh\n") + script + "\n");
    // Closed before it is run, so that the whole script is on the disk and no handle still has it
    // open for writing.
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

TEST(AccessReaderTest, DamagedFilesAndAMisbehavingHelperAreClearErrors)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile src(written("kinds.mdb"));
    ASSERT_TRUE(src.open(QIODevice::ReadOnly));
    const QByteArray good = src.readAll();
    // Writes a variant into the temporary directory and gives back its path. The QFile closes on
    // return, so the bytes are complete before a reader opens them.
    auto file = [&](const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QLatin1String(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    };
    // The data page of T_名簿 (its definition is page 4) claims fewer rows
    // than the definition holds.
    QByteArray shortPage = good;
    bool patched = false;
    // Walks the file in pages of 4096 bytes, leaving out the first. The wanted page starts with
    // 0x01, has owner 4 in the four bytes at offset 4 and a row count of 4 at offset 12; the count
    // becomes 2 and the walk ends.
    for (qsizetype p = 4096; p + 4096 <= shortPage.size() && !patched; p += 4096) {
        quint32 owner = 0;
        std::memcpy(&owner, shortPage.constData() + p + 4, 4);
        if (shortPage[p] == 0x01 && owner == 4 && shortPage[p + 12] == 4) {
            shortPage[p + 12] = 2;
            patched = true;
        }
    }
    // Without this, a changed layout of the test file would leave the copy undamaged and the case
    // below would test nothing.
    ASSERT_TRUE(patched);
    QByteArray noise(3000, '\0');
    // A fixed formula keeps the noise the same in every run: it begins 13, 151. The 3000 bytes are
    // also less than one page.
    for (qsizetype i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 7919 + 13) % 251);
    const QString ours = dir.filePath(QStringLiteral("ours.mde"));
    makeDb(ours, QStringLiteral("key"), QStringLiteral("CREATE TABLE t(a)"));

    const struct {
        const char* name;
        QString path;
        const char* table;  // nullptr: the table list
        const char* script; // a fake helper, or nullptr for the real one
        // Only the stopped helper gets a short limit, 100 ms. The rest get a minute, so that their
        // own fault is met before the clock.
        int limitMs;
        // A part of the message that belongs to this fault alone or to its kind, in UTF-8.
        const char* says;
    } cases[] = {
        {"truncated", file("cut.mdb", good.left(5 * 4096)), "T_勤務種別", nullptr, 60000, "読み取れません"},
        {"random bytes", file("noise.mdb", noise), nullptr, nullptr, 60000, "読み取れません"},
        {"one of our keyed files", ours, nullptr, nullptr, 60000, "読み取れません"},
        {"rows missing from a page", file("short.mdb", shortPage), "T_名簿", nullptr, 60000, "壊れています"},
        {"no such table", written("kinds.mdb"), "T_無い", nullptr, 60000, "読み取れません"},
        {"helper stopped by the time limit", written("kinds.mdb"), nullptr, "kill -STOP $$", 100, "以内に終わりませんでした"},
        {"helper crashes", written("kinds.mdb"), nullptr, "kill -SEGV $$", 60000, "異常終了"},
        {"garbled answer", written("kinds.mdb"), "T_名簿", "printf 'ROSMDB 1\\nC\\t4\\t4\\tID\\nR\\tIabc\\nEND\\t1\\t1\\n'", 60000,
         "不正"},
        {"answer cut short", written("kinds.mdb"), nullptr, "printf 'ROSMDB 1\\nT\\tT_'", 60000, "切れています"},
        {"endless answer", written("kinds.mdb"), nullptr, "yes", 60000, "大きすぎます"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new reader for each case, so no fake helper or limit carries over to the next.
        AccessReader reader;
        if (c.script) reader.setHelper(fakeHelper(dir, c.script));
        reader.setTimeLimit(c.limitMs);
        // 1,048,576 is small enough for the script that prints without end to reach it soon.
        reader.setOutputLimit(1 << 20);
        QString error;
        if (c.table) {
            AccessTable t;
            EXPECT_FALSE(reader.table(c.path, QString::fromUtf8(c.table), t, &error));
            // A failed read must hand out nothing partial. The garbled answer, for one, has a
            // well-formed column line before its bad row, and still no column may remain.
            EXPECT_TRUE(t.rows.empty() && t.columns.empty());
        } else {
            QStringList names;
            EXPECT_FALSE(reader.tables(c.path, names, &error));
            EXPECT_TRUE(names.isEmpty());
        }
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << error.toStdString();
        EXPECT_TRUE(error.contains(QDir::toNativeSeparators(c.path))) << error.toStdString();
        // Every reason is in Japanese, the helper's own too: no word of
        // another language but the file's path and the product's name.
        QString words = error;
        // The path goes first: were "Access" taken out before it, a path containing that word
        // would no longer match and its letters would fail the check below.
        words.remove(QDir::toNativeSeparators(c.path)).remove(QStringLiteral("Access"));
        if (c.table) words.remove(QString::fromUtf8(c.table));
        // Two or more Latin letters in a row count as a foreign word; a single letter is let
        // through.
        EXPECT_FALSE(words.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}")))) << error.toStdString();
    }
    // The real helper still reads the good file afterwards.
    QStringList names;
    QString error;
    EXPECT_TRUE(AccessReader().tables(written("kinds.mdb"), names, &error)) << error.toStdString();
}

TEST(AccessReaderTest, TheSignatureTellsAccessFilesApart)
{
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("ours.mde"));
    makeDb(ours, QStringLiteral("key"), QStringLiteral("CREATE TABLE t(a)"));
    EXPECT_TRUE(db::HasAccessSignature(written("kinds.mdb")));
    // Both databases of our own and missing files answer false, so a caller gets no separate sign
    // that the file isn't there.
    EXPECT_FALSE(db::HasAccessSignature(ours));
    EXPECT_FALSE(db::HasAccessSignature(dir.filePath(QStringLiteral("missing.mdb"))));

    AccessReader reader;
    // The database itself is good, so the error has to name the helper program as the cause.
    reader.setHelper(dir.filePath(QStringLiteral("no_helper")));
    QStringList names;
    QString error;
    EXPECT_FALSE(reader.tables(written("kinds.mdb"), names, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("補助プログラム"))) << error.toStdString();
}

}  // namespace
}  // namespace ros::test
