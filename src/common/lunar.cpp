#include "common/lunar.h"

#include "common/folders.h"
#include "common/state.h"
#include "platform/os/encoding.h"
#include "platform/os/small_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <limits>
#include <vector>

namespace ros {

namespace {

constexpr qint64 kNoDate = std::numeric_limits<qint64>::min();

// The table of the side file: one entry per non-empty line, its fields and
// the serial number of its first field when that is a date.
struct LunarTable {
    bool loaded = false;
    std::vector<QStringList> lines;
    std::vector<qint64> serial;
};

LunarTable& table()
{
    static LunarTable t;
    return t;
}

qint64 serialOf(const QDate& d) { return baseDate().daysTo(d); }

// Read the file whole, decode it (CP932 as the file is shipped; UTF-8 is
// taken too when someone saved it so) and split it into lines and fields.
// Returns 0, or the failure result.
int loadTable(LunarTable& t)
{
    const QString path = lunarCalendarPath();
    const SmallFile f = ReadSmallFile(path);
    if (f.status == SmallFileStatus::Missing)
        return lunar::NoTable;
    if (!f.ok())
        return lunar::OtherError;
    const QString text = enc::decodeGuess(f.bytes, true);
    t.lines.clear();
    t.serial.clear();
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        QStringList fields = line.split(QLatin1Char('\t'));
        bool ok = false;
        const QDateTime dt = Value(fields.front()).toDateTime(&ok);
        t.serial.push_back(ok && dt.date().isValid() ? serialOf(dt.date()) : kNoDate);
        t.lines.push_back(std::move(fields));
    }
    t.loaded = true;
    return 0;
}

// The year in the first four characters of a line's first field.
bool yearOf(const QStringList& line, int* year)
{
    const QString head = line.front().left(4);
    if (head.size() != 4)
        return false;
    for (QChar c : head)
        if (!c.isDigit())
            return false;
    *year = head.toInt();
    return true;
}

bool twoDigits(const QString& field, int from, int* value)
{
    const QString s = field.mid(from, 2);
    if (s.size() != 2 || !s.at(0).isDigit() || !s.at(1).isDigit())
        return false;
    *value = s.toInt();
    return true;
}

}  // namespace

QString lunarCalendarPath()
{
    return InProgramFolder(QStringLiteral("parts/") + QLatin1String(lunar::FileName));
}

void resetLunarCalendar()
{
    LunarTable& t = table();
    t = LunarTable();
}

Value LunarCalendar(qint32 Day, int Mode, int Numeric)
{
    LunarTable& t = table();
    if (!t.loaded) {
        if (const int r = loadTable(t))
            return r;
    }
    if (t.lines.empty())
        return lunar::OtherError;

    // The file's first and last years are never answered: they are only
    // partly covered.
    int firstYear = 0, lastYear = 0;
    if (!yearOf(t.lines.front(), &firstYear) || !yearOf(t.lines.back(), &lastYear))
        return lunar::OtherError;
    const QDate date = baseDate().addDays(Day);
    if (date.year() <= firstYear || date.year() >= lastYear)
        return lunar::OutOfRange;

    // The month line: the one before the first line that begins later than
    // the day (lines whose first field is not a date are passed over).
    const qint64 day = Day;
    std::size_t next = 0;
    while (next < t.lines.size() && (t.serial[next] == kNoDate || t.serial[next] <= day))
        ++next;
    if (next == 0 || next == t.lines.size())
        return lunar::OtherError;
    const std::size_t at = next - 1;
    if (t.serial[at] == kNoDate || t.lines[at].size() < 2)
        return lunar::OtherError;
    const QStringList& line = t.lines[at];
    const QString& lunarDate = line.at(1);
    const qint64 d = day - t.serial[at];  // days into the lunar month
    int month = 0, day1 = 0;
    if (!twoDigits(lunarDate, 4, &month) || !twoDigits(lunarDate, 6, &day1))
        return lunar::OtherError;

    switch (Mode) {
    case 0:
        return lunarDate.left(6) + QStringLiteral("%1").arg(day1 + d, 2, 10, QLatin1Char('0'));
    case 1: {
        // (lunar month + lunar day − 2) mod 6: 先勝 on the first of the first month.
        static const char* const kRokuyo[] = {"先勝", "友引", "先負", "仏滅", "大安", "赤口"};
        const int k = static_cast<int>(((month + day1 + d - 2) % 6 + 6) % 6);
        if (Numeric == 1)
            return k;
        return QString::fromUtf8(kRokuyo[k]);
    }
    case 2: {
        const QString leap = line.size() > 2 ? line.at(2).trimmed() : QString();
        if (Numeric == 1)
            return leap == QStringLiteral("閏") ? 1 : 0;
        return leap;
    }
    case 3: {
        const qint64 n = day - serialOf(QDate(2001, 1, 1));
        if (n < 0 || n > std::numeric_limits<qint16>::max())
            return lunar::OtherError;
        if (Numeric == 1)
            return static_cast<int>(n);
        static const QString kStems = QStringLiteral("甲乙丙丁戊己庚辛壬癸");
        static const QString kBranches = QStringLiteral("子丑寅卯辰巳午未申酉戌亥");
        return QString(kStems.at(static_cast<int>(n % 10))) + kBranches.at(static_cast<int>(n % 12));
    }
    default:
        return lunar::NoTable;
    }
}

}  // namespace ros
