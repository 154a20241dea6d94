#include "tools/mdbgen/jet4_writer.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTime>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace ros::mdbgen {

namespace {

constexpr int kPage = 4096;
constexpr int kDataHeader = 14;     // type, 1, free space, table page, 4 unknown, row count
constexpr int kTdefColumns = 63;    // where the column entries of a table definition start
constexpr int kColumnEntry = 25;
constexpr std::uint32_t kMaskKey = 0x6b39dac7;

void put16(QByteArray& b, int at, int v)
{
    b[at] = static_cast<char>(v & 0xff);
    b[at + 1] = static_cast<char>((v >> 8) & 0xff);
}
void put32(QByteArray& b, int at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}
void append16(QByteArray& b, int v)
{
    b.append(static_cast<char>(v & 0xff));
    b.append(static_cast<char>((v >> 8) & 0xff));
}
void append32(QByteArray& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) b.append(static_cast<char>((v >> (8 * i)) & 0xff));
}
void appendDouble(QByteArray& b, double d)
{
    char raw[8];
    std::memcpy(raw, &d, 8);
    b.append(raw, 8);
}

// Little-endian UCS-2, as Jet4 keeps text uncompressed.
QByteArray ucs2(const QString& s)
{
    QByteArray out;
    out.reserve(s.size() * 2);
    for (QChar c : s) append16(out, c.unicode());
    return out;
}

// The header page keeps 128 bytes from 0x18 under an RC4 stream with a
// fixed key; the same stream unmasks them.
void rc4Mask(char* data, int n)
{
    std::array<unsigned char, 256> s{};
    for (int i = 0; i < 256; ++i) s[static_cast<size_t>(i)] = static_cast<unsigned char>(i);
    unsigned char key[4];
    for (int i = 0; i < 4; ++i) key[i] = static_cast<unsigned char>((kMaskKey >> (8 * i)) & 0xff);
    int j = 0;
    for (int i = 0; i < 256; ++i) {
        j = (j + s[static_cast<size_t>(i)] + key[i % 4]) & 0xff;
        std::swap(s[static_cast<size_t>(i)], s[static_cast<size_t>(j)]);
    }
    int x = 0;
    j = 0;
    for (int k = 0; k < n; ++k) {
        x = (x + 1) & 0xff;
        j = (j + s[static_cast<size_t>(x)]) & 0xff;
        std::swap(s[static_cast<size_t>(x)], s[static_cast<size_t>(j)]);
        data[k] = static_cast<char>(static_cast<unsigned char>(data[k]) ^
                                    s[static_cast<size_t>((s[static_cast<size_t>(x)] + s[static_cast<size_t>(j)]) & 0xff)]);
    }
}

bool isFixed(JetType t) { return t != JetType::Text && t != JetType::Memo && t != JetType::Ole; }

int fixedSize(JetType t)
{
    switch (t) {
    case JetType::Bool: return 0;  // kept in the null mask
    case JetType::Byte: return 1;
    case JetType::Integer: return 2;
    case JetType::Long:
    case JetType::Single: return 4;
    case JetType::Money:
    case JetType::Double:
    case JetType::DateTime: return 8;
    default: return 0;
    }
}

double daysOf(const QDateTime& dt)
{
    const QDate base(1899, 12, 30);
    const double days = static_cast<double>(base.daysTo(dt.date()));
    const double frac = dt.time().msecsSinceStartOfDay() / 86400000.0;
    return days >= 0 ? days + frac : days - frac;
}

// Where each column of a table lies in a row.
struct Layout {
    std::vector<int> fixedOffset;  // in the fixed area (fixed columns)
    std::vector<int> varIndex;     // among the variable columns, -1 for fixed ones
    int fixedBytes = 0;
    int varCount = 0;
};

Layout layoutOf(const Table& t)
{
    Layout l;
    for (const Column& c : t.columns) {
        if (isFixed(c.type)) {
            l.fixedOffset.push_back(l.fixedBytes);
            l.varIndex.push_back(-1);
            l.fixedBytes += fixedSize(c.type);
        } else {
            l.fixedOffset.push_back(0);
            l.varIndex.push_back(l.varCount++);
        }
    }
    return l;
}

bool encodeRow(const Table& t, const Layout& l, const std::vector<Value>& row, QByteArray& out, QString* error)
{
    const int n = static_cast<int>(t.columns.size());
    if (static_cast<int>(row.size()) != n) {
        *error = QStringLiteral("%1: a row has %2 values for %3 columns").arg(t.name).arg(row.size()).arg(n);
        return false;
    }
    const int maskBytes = (n + 7) / 8;
    QByteArray mask(maskBytes, '\0');
    QByteArray fixed(l.fixedBytes, '\0');
    std::vector<QByteArray> var(static_cast<size_t>(l.varCount));
    for (int i = 0; i < n; ++i) {
        const Column& c = t.columns[static_cast<size_t>(i)];
        const Value& v = row[static_cast<size_t>(i)];
        const bool null = v.isNull() || v.isEmpty();
        auto set = [&] { mask[i / 8] = static_cast<char>(mask[i / 8] | (1 << (i % 8))); };
        bool ok = true;
        QByteArray bytes;
        switch (c.type) {
        case JetType::Bool:
            if (!null && v.toBool(&ok)) set();
            continue;
        case JetType::Byte:
        case JetType::Integer:
        case JetType::Long: {
            if (null) break;
            const qint64 x = v.toInt64(&ok);
            const int size = fixedSize(c.type);
            const qint64 lo = c.type == JetType::Byte ? 0 : -(qint64(1) << (size * 8 - 1));
            const qint64 hi = c.type == JetType::Byte ? 255 : (qint64(1) << (size * 8 - 1)) - 1;
            if (!ok || x < lo || x > hi) {
                *error = QStringLiteral("%1.%2: %3 is no whole number of the column").arg(t.name, c.name, v.toText());
                return false;
            }
            for (int b = 0; b < size; ++b) bytes.append(static_cast<char>((static_cast<quint64>(x) >> (8 * b)) & 0xff));
            break;
        }
        case JetType::Money: {
            if (null) break;
            const double d = v.toReal(&ok);
            const qint64 x = static_cast<qint64>(std::llround(d * 10000.0));
            for (int b = 0; b < 8; ++b) bytes.append(static_cast<char>((static_cast<quint64>(x) >> (8 * b)) & 0xff));
            break;
        }
        case JetType::Single: {
            if (null) break;
            const float f = static_cast<float>(v.toReal(&ok));
            char raw[4];
            std::memcpy(raw, &f, 4);
            bytes.append(raw, 4);
            break;
        }
        case JetType::Double:
            if (null) break;
            appendDouble(bytes, v.toReal(&ok));
            break;
        case JetType::DateTime:
            if (null) break;
            appendDouble(bytes, daysOf(v.toDateTime(&ok)));
            break;
        case JetType::Text:
            if (null) break;
            if (v.toText().size() > c.size) {
                *error = QStringLiteral("%1.%2: \"%3\" is longer than %4 characters").arg(t.name, c.name, v.toText()).arg(c.size);
                return false;
            }
            bytes = ucs2(v.toText());
            break;
        case JetType::Memo: {
            if (null) break;
            const QByteArray text = ucs2(v.toText());
            if (text.size() > 2000) {
                *error = QStringLiteral("%1.%2: only short memos are written").arg(t.name, c.name);
                return false;
            }
            append32(bytes, static_cast<std::uint32_t>(text.size()) | 0x80000000u);  // kept in the row
            append32(bytes, 0);
            append32(bytes, 0);
            bytes += text;
            break;
        }
        case JetType::Ole:
            if (!null) {
                *error = QStringLiteral("%1.%2: long binary values are not written").arg(t.name, c.name);
                return false;
            }
            break;
        }
        if (!ok) {
            *error = QStringLiteral("%1.%2: %3 does not fit the column").arg(t.name, c.name, v.toText());
            return false;
        }
        if (null) continue;
        set();
        if (isFixed(c.type))
            fixed.replace(l.fixedOffset[static_cast<size_t>(i)], bytes.size(), bytes);
        else
            var[static_cast<size_t>(l.varIndex[static_cast<size_t>(i)])] = bytes;
    }
    out.clear();
    append16(out, n);
    out += fixed;
    if (l.varCount > 0) {
        std::vector<int> offsets;
        for (const QByteArray& v : var) {
            offsets.push_back(static_cast<int>(out.size()));
            out += v;
        }
        append16(out, static_cast<int>(out.size()));  // end of the variable data
        for (auto it = offsets.rbegin(); it != offsets.rend(); ++it) append16(out, *it);
        append16(out, l.varCount);
    }
    out += mask;
    return true;
}

// Rows laid on data pages of one table: from the end of each page backwards,
// their offsets after the header.
std::vector<QByteArray> dataPages(const std::vector<QByteArray>& rows, std::uint32_t tdefPage)
{
    std::vector<QByteArray> pages;
    size_t i = 0;
    while (i < rows.size()) {
        QByteArray p(kPage, '\0');
        p[0] = 0x01;
        p[1] = 0x01;
        put32(p, 4, tdefPage);
        int end = kPage, count = 0;
        while (i < rows.size()) {
            const int size = static_cast<int>(rows[i].size());
            const int header = kDataHeader + 2 * (count + 1);
            if (end - size < header || count >= 1000) break;
            end -= size;
            p.replace(end, size, rows[i]);
            put16(p, kDataHeader + 2 * count, end);
            ++count;
            ++i;
        }
        put16(p, 12, count);
        put16(p, 2, end - (kDataHeader + 2 * count));
        pages.push_back(p);
    }
    return pages;
}

QByteArray tdefPage(const Table& t, const Layout& l, bool system, std::uint32_t rows, std::uint32_t usedMap,
                    std::uint32_t freeMap, QString* error)
{
    QByteArray p(kPage, '\0');
    p[0] = 0x02;
    p[1] = 0x01;
    const int n = static_cast<int>(t.columns.size());
    put32(p, 16, rows);
    p[40] = static_cast<char>(system ? 0x53 : 0x4e);
    put16(p, 41, n);
    put16(p, 43, l.varCount);
    put16(p, 45, n);
    put32(p, 55, usedMap);
    put32(p, 59, freeMap);
    int at = kTdefColumns;
    for (int i = 0; i < n; ++i) {
        const Column& c = t.columns[static_cast<size_t>(i)];
        QByteArray e(kColumnEntry, '\0');
        e[0] = static_cast<char>(c.type);
        put16(e, 5, i);
        put16(e, 7, l.varIndex[static_cast<size_t>(i)] < 0 ? 0 : l.varIndex[static_cast<size_t>(i)]);
        put16(e, 9, i);
        if (c.type == JetType::Text || c.type == JetType::Memo) put16(e, 11, 0x0409);  // general sort order
        e[15] = static_cast<char>((isFixed(c.type) ? 0x01 : 0x00) | 0x02);
        put16(e, 21, l.fixedOffset[static_cast<size_t>(i)]);
        const int len = c.type == JetType::Text ? c.size * 2 : fixedSize(c.type);
        put16(e, 23, len);
        p.replace(at, kColumnEntry, e);
        at += kColumnEntry;
    }
    for (const Column& c : t.columns) {
        const QByteArray name = ucs2(c.name);
        if (at + 2 + name.size() + 2 > kPage) {
            *error = QStringLiteral("%1: the table definition does not fit one page").arg(t.name);
            return {};
        }
        put16(p, at, static_cast<int>(name.size()));
        p.replace(at + 2, name.size(), name);
        at += 2 + static_cast<int>(name.size());
    }
    put16(p, at, 0xffff);  // no variable-column usage entries
    at += 2;
    put32(p, 8, static_cast<std::uint32_t>(at - 8));
    put16(p, 2, kPage - at - 8);
    return p;
}

// A type-0 usage map: the first page it covers, then one bit per page.
QByteArray usageMap(std::uint32_t first, int pages)
{
    QByteArray m;
    m.append('\0');
    append32(m, first);
    QByteArray bits(std::max(59, (pages + 7) / 8), '\0');
    for (int i = 0; i < pages; ++i) bits[i / 8] = static_cast<char>(bits[i / 8] | (1 << (i % 8)));
    return m + bits;
}

Table catalogTable()
{
    Table t;
    t.name = QStringLiteral("MSysObjects");
    t.columns = {
        {QStringLiteral("Id"), JetType::Long, 0},          {QStringLiteral("ParentId"), JetType::Long, 0},
        {QStringLiteral("Name"), JetType::Text, 128},      {QStringLiteral("Type"), JetType::Integer, 0},
        {QStringLiteral("DateCreate"), JetType::DateTime, 0}, {QStringLiteral("DateUpdate"), JetType::DateTime, 0},
        {QStringLiteral("Flags"), JetType::Long, 0},       {QStringLiteral("LvProp"), JetType::Ole, 0},
    };
    return t;
}

}  // namespace

QByteArray WriteJet4(const std::vector<Table>& tables, QString* error)
{
    QString dummy;
    if (!error) error = &dummy;
    // Rows of the user tables first: they do not depend on page numbers.
    std::vector<Layout> layouts;
    std::vector<std::vector<QByteArray>> rows;
    for (const Table& t : tables) {
        if (t.name.isEmpty() || t.columns.empty() || t.columns.size() > 255) {
            *error = QStringLiteral("%1: a table needs a name and 1 to 255 columns").arg(t.name);
            return {};
        }
        for (const Column& c : t.columns)
            if (c.type == JetType::Text && (c.size < 1 || c.size > 255)) {
                *error = QStringLiteral("%1.%2: a text column holds 1 to 255 characters").arg(t.name, c.name);
                return {};
            }
        layouts.push_back(layoutOf(t));
        std::vector<QByteArray> encoded;
        for (const auto& r : t.rows) {
            QByteArray b;
            if (!encodeRow(t, layouts.back(), r, b, error)) return {};
            if (b.size() > kPage - kDataHeader - 2) {
                *error = QStringLiteral("%1: a row is longer than a page").arg(t.name);
                return {};
            }
            encoded.push_back(b);
        }
        rows.push_back(std::move(encoded));
    }

    // The catalogue: one row for itself, one per table; the numbers in it
    // take the same room whatever they are, so its pages can be counted
    // before the tables' pages are known.
    Table catalog = catalogTable();
    const Layout catalogLayout = layoutOf(catalog);
    const QDateTime created(QDate(2008, 1, 1), QTime(0, 0));
    auto catalogRow = [&](std::uint32_t page, const QString& name, std::uint32_t flags) {
        return std::vector<Value>{Value(static_cast<qint64>(page)), Value(static_cast<qint64>(0x0f000001)), Value(name),
                                  Value(1),  Value(created), Value(created), Value(static_cast<qint64>(static_cast<qint32>(flags))),
                                  Value::null()};
    };
    auto encodeCatalog = [&](const std::vector<std::uint32_t>& pages, std::vector<QByteArray>& out) {
        out.clear();
        catalog.rows.clear();
        catalog.rows.push_back(catalogRow(2, catalog.name, 0x80000002u));
        for (size_t i = 0; i < tables.size(); ++i) catalog.rows.push_back(catalogRow(pages[i], tables[i].name, 0));
        for (const auto& r : catalog.rows) {
            QByteArray b;
            if (!encodeRow(catalog, catalogLayout, r, b, error)) return false;
            out.push_back(b);
        }
        return true;
    };
    std::vector<QByteArray> catalogRows;
    std::vector<std::uint32_t> tdefPages(tables.size(), 0);
    if (!encodeCatalog(tdefPages, catalogRows)) return {};
    const int catalogPages = static_cast<int>(dataPages(catalogRows, 2).size());

    // Page numbers: 0 header, 1 usage maps, 2 catalogue definition, its
    // data pages, then each table's definition and data pages.
    std::uint32_t next = 3 + static_cast<std::uint32_t>(catalogPages);
    std::vector<std::vector<QByteArray>> tablePages;
    for (size_t i = 0; i < tables.size(); ++i) {
        tdefPages[i] = next;
        tablePages.push_back(dataPages(rows[i], next));
        next += 1 + static_cast<std::uint32_t>(tablePages.back().size());
    }
    if (!encodeCatalog(tdefPages, catalogRows)) return {};
    const std::vector<QByteArray> catalogData = dataPages(catalogRows, 2);

    // Page 1: two usage maps per table (pages owned, pages with room).
    std::vector<QByteArray> maps;
    maps.push_back(usageMap(3, catalogPages));
    maps.push_back(usageMap(3, 0));
    for (size_t i = 0; i < tables.size(); ++i) {
        maps.push_back(usageMap(tdefPages[i] + 1, static_cast<int>(tablePages[i].size())));
        maps.push_back(usageMap(tdefPages[i] + 1, 0));
    }
    const std::vector<QByteArray> mapPages = dataPages(maps, 0);
    if (mapPages.size() != 1) {
        *error = QStringLiteral("too many tables for one page of usage maps");
        return {};
    }
    auto mapRef = [](int row) { return static_cast<std::uint32_t>((1u << 8) | static_cast<unsigned>(row)); };

    QByteArray header(kPage, '\0');
    header[1] = 0x01;
    header.replace(4, 16, QByteArray("Standard Jet DB\0", 16));
    put32(header, 0x14, 1);  // Jet4
    {
        QByteArray block(128, '\0');
        put16(block, 0x3c - 0x18, 1252);   // code page
        put32(block, 0x3e - 0x18, 0);      // no encryption
        put16(block, 0x6e - 0x18, 0x0409); // general sort order
        char raw[8];
        const double createdDays = daysOf(created);
        std::memcpy(raw, &createdDays, 8);
        block.replace(0x72 - 0x18, 8, QByteArray(raw, 8));
        rc4Mask(block.data(), static_cast<int>(block.size()));
        header.replace(0x18, 128, block);
    }

    QByteArray file = header + mapPages.front();
    {
        const QByteArray def = tdefPage(catalog, catalogLayout, true, static_cast<std::uint32_t>(catalogRows.size()),
                                        mapRef(0), mapRef(1), error);
        if (def.isEmpty()) return {};
        file += def;
        for (const QByteArray& p : catalogData) file += p;
    }
    for (size_t i = 0; i < tables.size(); ++i) {
        const QByteArray def = tdefPage(tables[i], layouts[i], false, static_cast<std::uint32_t>(rows[i].size()),
                                        mapRef(static_cast<int>(2 + 2 * i)), mapRef(static_cast<int>(3 + 2 * i)), error);
        if (def.isEmpty()) return {};
        file += def;
        for (const QByteArray& p : tablePages[i]) file += p;
    }
    return file;
}

namespace {

bool typeOf(const QString& name, JetType& t)
{
    static const struct {
        const char* name;
        JetType type;
    } kinds[] = {{"BOOL", JetType::Bool},     {"BYTE", JetType::Byte},         {"INTEGER", JetType::Integer},
                 {"LONG", JetType::Long},     {"CURRENCY", JetType::Money},    {"SINGLE", JetType::Single},
                 {"DOUBLE", JetType::Double}, {"DATETIME", JetType::DateTime}, {"TEXT", JetType::Text},
                 {"OLE", JetType::Ole},       {"MEMO", JetType::Memo}};
    for (const auto& k : kinds)
        if (name == QLatin1String(k.name)) {
            t = k.type;
            return true;
        }
    return false;
}

// A cell of the source: null, true/false, a number, a text; dates as
// "yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss" or a time of day "HH:mm:ss".
bool cellOf(const QJsonValue& j, JetType type, Value& out)
{
    if (j.isNull()) {
        out = Value::null();
        return true;
    }
    if (j.isBool()) {
        out = Value(j.toBool());
        return true;
    }
    if (j.isDouble()) {
        const double d = j.toDouble();
        if (type == JetType::Double || type == JetType::Single || type == JetType::Money || std::floor(d) != d)
            out = Value(d);
        else
            out = Value(static_cast<qint64>(d));
        return true;
    }
    if (!j.isString()) return false;
    const QString s = j.toString();
    if (type != JetType::DateTime) {
        out = Value(s);
        return true;
    }
    for (const char* f : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd"}) {
        const QDateTime dt = QDateTime::fromString(s, QLatin1String(f));
        if (dt.isValid()) {
            out = Value(dt);
            return true;
        }
    }
    const QTime t = QTime::fromString(s, QStringLiteral("HH:mm:ss"));
    if (!t.isValid()) return false;
    out = Value::timeOfDay(t);
    return true;
}

// Rows made up for a speed test: numbers from the row number, texts with it.
std::vector<Value> madeUpRow(const Table& t, int i)
{
    std::vector<Value> row;
    for (const Column& c : t.columns) {
        switch (c.type) {
        case JetType::Bool: row.emplace_back(i % 2 == 0); break;
        case JetType::Byte: row.emplace_back(i % 256); break;
        case JetType::Integer: row.emplace_back(i % 30000); break;
        case JetType::Long: row.emplace_back(i + 1); break;
        case JetType::Money:
        case JetType::Single:
        case JetType::Double: row.emplace_back(i * 0.25); break;
        case JetType::DateTime: row.emplace_back(QDateTime(QDate(2008, 1, 1).addDays(i % 3000), QTime(8, 30))); break;
        case JetType::Text:
        case JetType::Memo: row.emplace_back((QStringLiteral("職員") + QString::number(i)).left(c.size > 0 ? c.size : 40)); break;
        case JetType::Ole: row.push_back(Value::null()); break;
        }
    }
    return row;
}

}  // namespace

namespace {

bool tableOf(const QJsonObject& to, Table& t, QString* error)
{
    t = Table{};
    t.name = to.value(QStringLiteral("name")).toString();
    for (const QJsonValue cv : to.value(QStringLiteral("columns")).toArray()) {
        const QJsonObject co = cv.toObject();
        Column c;
        c.name = co.value(QStringLiteral("name")).toString();
        if (!typeOf(co.value(QStringLiteral("type")).toString(), c.type)) {
            *error = QStringLiteral("%1.%2: unknown type %3").arg(t.name, c.name, co.value(QStringLiteral("type")).toString());
            return false;
        }
        c.size = co.value(QStringLiteral("size")).toInt(c.type == JetType::Text ? 255 : 0);
        t.columns.push_back(c);
    }
    for (const QJsonValue rv : to.value(QStringLiteral("rows")).toArray()) {
        const QJsonArray ra = rv.toArray();
        if (ra.size() != static_cast<qsizetype>(t.columns.size())) {
            *error = QStringLiteral("%1: a row has %2 values for %3 columns").arg(t.name).arg(ra.size()).arg(t.columns.size());
            return false;
        }
        std::vector<Value> row;
        for (qsizetype i = 0; i < ra.size(); ++i) {
            Value v;
            if (!cellOf(ra[i], t.columns[static_cast<size_t>(i)].type, v)) {
                *error = QStringLiteral("%1.%2: unreadable value").arg(t.name, t.columns[static_cast<size_t>(i)].name);
                return false;
            }
            row.push_back(v);
        }
        t.rows.push_back(std::move(row));
    }
    const int madeUp = to.value(QStringLiteral("generate")).toInt(0);
    for (int i = 0; i < madeUp; ++i) t.rows.push_back(madeUpRow(t, i));
    return true;
}

}  // namespace

bool ReadSource(const QByteArray& json, const QString& folder, std::vector<Table>& tables, QString* error)
{
    QJsonParseError pe{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    if (doc.isNull()) {
        *error = pe.errorString();
        return false;
    }
    const QJsonObject root = doc.object();
    // A variant: the tables of another source, some removed or replaced.
    const QString base = root.value(QStringLiteral("extends")).toString();
    if (!base.isEmpty()) {
        QFile f(QDir(folder).filePath(base));
        if (!f.open(QIODevice::ReadOnly) || !ReadSource(f.readAll(), folder, tables, error)) {
            if (error->isEmpty()) *error = QStringLiteral("cannot read %1").arg(base);
            return false;
        }
        for (const QJsonValue r : root.value(QStringLiteral("remove_tables")).toArray())
            std::erase_if(tables, [&](const Table& t) { return t.name == r.toString(); });
        for (const QJsonValue r : root.value(QStringLiteral("replace_tables")).toArray()) {
            Table t;
            if (!tableOf(r.toObject(), t, error)) return false;
            auto it = std::find_if(tables.begin(), tables.end(), [&](const Table& x) { return x.name == t.name; });
            if (it == tables.end())
                tables.push_back(std::move(t));
            else
                *it = std::move(t);
        }
    }
    for (const QJsonValue tv : root.value(QStringLiteral("tables")).toArray()) {
        Table t;
        if (!tableOf(tv.toObject(), t, error)) return false;
        tables.push_back(std::move(t));
    }
    return true;
}

}  // namespace ros::mdbgen
