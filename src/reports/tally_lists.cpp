/*
 * Converts between the stored texts of the tally window and the values its lists and grids use,
 * without touching a widget. BuildListFill makes the item texts of a list, while the width
 * functions read and write comma-separated twips. ReadTallySettings and WriteTallySettings tie the
 * parsing and formatting to T_設定値. Reading is lenient: text that gives no usable number falls back
 * to a default or to 0, which for a column means fitting it to its content.
 */
#include "reports/tally_lists.h"

#include "platform/os/value_utils.h"
#include "store/settings.h"

#include <algorithm>

namespace ros {

namespace {
const QString kSettings = QStringLiteral("T_設定値");

// VB's Val: the leading number of a text, blanks skipped.
double leadingNumber(const QString& s)
{
    // Only the outer blanks are dropped. "12abc" gives 12, while "abc", a lone sign and "1.2.3"
    // give 0, the last because the collected part must convert as a whole.
    QString t = s.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) ++i;
    while (i < t.size() && (t[i].isDigit() || t[i] == QLatin1Char('.'))) ++i;
    bool ok = false;
    const double v = t.left(i).toDouble(&ok);
    return ok ? v : 0.0;
}
}  // namespace

bool IsNumericValue(const Value& v)
{
    if (v.isNull() || v.isEmpty()) return false;
    if (v.isNumeric()) return true;
    if (v.kind() != Value::Kind::Text) return false;
    bool ok = false;
    // The whole text has to convert, unlike in leadingNumber: " 12 " counts as numeric, "12h" does
    // not.
    v.toText().trimmed().toDouble(&ok);
    return ok;
}

namespace {
// Characters before the decimal point: what the leading blanks line up, so
// that 7.75, 12 and 139.5 sort by value as texts as well.
qsizetype wholeDigits(const QString& t)
{
    // A sign counts as a character too: "139.5" gives 3, "12" gives 2 and "-7.5" gives 2.
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    return dot < 0 ? t.size() : dot;
}
}  // namespace

// Works in two passes, since the padding of the first row depends on the widest number of the
// last. For 7.75, 12 and 139.5 the widest whole part is 3, so the texts become "  7.75", " 12" and
// "139.5"; a blank sorts before a digit. Texts that are not numeric stay as they are and do not
// affect the width.
ListFill BuildListFill(const QStringList& fields, const std::vector<std::vector<Value>>& rows)
{
    ListFill out;
    if (rows.empty()) return out;
    const int nf = static_cast<int>(fields.size());
    std::vector<qsizetype> widest(static_cast<size_t>(nf), 0);
    for (const auto& r : rows)
        for (int f = 0; f < nf && f < static_cast<int>(r.size()); ++f)
            if (IsNumericValue(r[static_cast<size_t>(f)]))
                widest[static_cast<size_t>(f)] =
                    std::max(widest[static_cast<size_t>(f)], wholeDigits(NullToSpc(r[static_cast<size_t>(f)]).trimmed()));
    out.headings << QStringLiteral("No") << fields;
    out.rows.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        QStringList texts;
        texts.reserve(nf + 1);
        texts << PadRightB(QString::number(i + 1), 3);
        for (int f = 0; f < nf; ++f) {
            // A row shorter than the field list is filled up with Null, so each text row has as
            // many entries as there are headings.
            const Value v = f < static_cast<int>(rows[i].size()) ? rows[i][static_cast<size_t>(f)] : Value::null();
            QString t = NullToSpc(v);
            if (IsNumericValue(v))
                t = QString(std::max<qsizetype>(0, widest[static_cast<size_t>(f)] - wholeDigits(t.trimmed())), QLatin1Char(' ')) + t;
            texts << t;
        }
        out.rows.push_back(std::move(texts));
    }
    return out;
}

// With 5 columns "1200,,-5,800.9" gives 1200, 0, 0, 800, 0. The result has one entry per column
// however short the text is, so callers can index it without a check.
std::vector<int> WidthEntries(const QString& text, int columns)
{
    const QStringList parts = text.split(QLatin1Char(','));
    std::vector<int> out(static_cast<size_t>(std::max(0, columns)), 0);
    for (int c = 0; c < columns && c < parts.size(); ++c) {
        const double v = leadingNumber(parts[c]);
        out[static_cast<size_t>(c)] = v > 0 ? static_cast<int>(v) : 0;
    }
    return out;
}

QString SavedWidthText(const QString& old, const std::vector<double>& widthsTwips, bool isList)
{
    const size_t minimum = isList ? 3 : 4;
    if (widthsTwips.size() < minimum) return old;
    QString t;
    // Each width is followed by a comma, the last one too: 1200.7, 800 and 300 become
    // "1200,800,300,". The empty piece after it lies beyond the columns when the text is read
    // back.
    for (double w : widthsTwips) t += QString::number(static_cast<qint64>(w)) + QLatin1Char(',');
    return t;
}

// With two fields and "500,1200,0" stored, the result is 500, 1200 and measure(1). Entry 0 belongs
// to "No" and is not used, as that column is fixed; measure is called only for fields without a
// stored width.
std::vector<int> ListColumnWidths(const QString& stored, int fields, const std::function<int(int)>& measure)
{
    const std::vector<int> entries = WidthEntries(stored, fields + 1);
    std::vector<int> out;
    out.reserve(static_cast<size_t>(fields) + 1);
    out.push_back(500);
    for (int j = 0; j < fields; ++j) {
        const int e = entries[static_cast<size_t>(j) + 1];
        out.push_back(e > 0 ? e : measure(j));
    }
    return out;
}

TallySettings ParseTallySettings(const Value& tab, const Value& size, const Value& widths)
{
    TallySettings s;
    const double t = leadingNumber(NullToSpc(tab));
    // An empty or unreadable tab becomes 1, and 12 becomes 9.
    s.tab = std::clamp(static_cast<int>(t), 1, kTallyTabs);
    const QStringList wh = NullToSpc(size).split(QLatin1Char(','));
    // The height is looked at only when the width is usable: "9000" sets the width and keeps the
    // default height, "0,8000" keeps both defaults.
    if (leadingNumber(wh.value(0)) > 0) {
        s.widthTwips = static_cast<int>(leadingNumber(wh.value(0)));
        const int h = static_cast<int>(leadingNumber(wh.value(1)));
        if (h > 0) s.heightTwips = h;
    }
    const QStringList lines = NullToSpc(widths).split(QStringLiteral("\r\n"));
    // Missing lines become empty texts, so widths has kTallyTabs entries even when nothing is
    // stored.
    for (int i = 0; i < kTallyTabs; ++i) s.widths << lines.value(i);
    return s;
}

QString TallySizeText(int widthTwips, int heightTwips, int screenWidthTwips, int screenHeightTwips, int twipsPerPixel)
{
    // The minimum is applied last and so wins over the screen size. At 15 twips per pixel it is
    // 6000: a width of 20000 on a screen of 15360 gives 15360, a height of 3000 gives 6000.
    const int least = 400 * twipsPerPixel;
    const int w = std::max(std::min(widthTwips, screenWidthTwips), least);
    const int h = std::max(std::min(heightTwips, screenHeightTwips), least);
    return QString::number(w) + QLatin1Char(',') + QString::number(h);
}

QString TallyWidthsText(const QStringList& widths)
{
    QString t;
    // An absent text is written as an empty line, so that each tab keeps its own line when
    // ParseTallySettings splits the value.
    for (int i = 0; i < kTallyTabs; ++i) t += widths.value(i) + QStringLiteral("\r\n");
    return t;
}

TallySettings ReadTallySettings()
{
    return ParseTallySettings(GetDt(kSettings, QStringLiteral("集計表Tab")), GetDt(kSettings, QStringLiteral("集計表幅高")),
                              GetDt(kSettings, QStringLiteral("集計表列幅")));
}

void WriteTallySettings(int tab, const QString& sizeText, const QStringList& widths)
{
    PutDt(kSettings, QStringLiteral("集計表Tab"), Value(tab));
    PutDt(kSettings, QStringLiteral("集計表幅高"), Value(sizeText));
    PutDt(kSettings, QStringLiteral("集計表列幅"), Value(TallyWidthsText(widths)));
}

}  // namespace ros
