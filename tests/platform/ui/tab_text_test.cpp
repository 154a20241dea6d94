// The paste reader: on small texts it gives what reading everything and
// then clipping to the target gave; on huge ragged texts it keeps no more
// than the target holds.
#include "platform/ui/tab_text.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ros {
namespace {

using Lines = QList<QStringList>;

// The whole text read first, as the grids did before they read only what
// lands: lines at CR LF, LF or CR (none after the last line end), cells at
// TAB, and with quotes a field opening with " runs to its closing ".
Lines readAll(const QString& text, bool quotes)
{
    Lines rows;
    QStringList row;
    QString field;
    // quoted means the loop is between an opening quote and its closing one; fieldStart means the
    // current field has had no character yet, the one place where a quote can open it.
    bool quoted = false, fieldStart = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (quoted) {
            if (ch == u'"') {
                // A doubled quote inside quotes stands for one quote character: """r""" opens,
                // adds a quote, adds r, adds a quote and closes, giving "r" with its quotes.
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    // The field does not end here: what follows up to the next separator is added
                    // as plain text, so "c"d reads as cd.
                    quoted = false;
                }
            } else {
                field += ch;
            }
            // Tabs and line ends inside quotes are text of the field and must not reach the
            // separator checks below.
            continue;
        }
        if (quotes && ch == u'"' && fieldStart) {
            quoted = true;
            fieldStart = false;
            continue;
        }
        if (ch == u'\t') {
            row << field;
            field.clear();
            fieldStart = true;
        } else if (ch == u'\n' || ch == u'\r') {
            // Skipping the LF makes CR LF one line end. LF CR remains two, so "a\n\rb" gives three
            // lines, the middle one a single empty cell.
            if (ch == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            row << field;
            rows << row;
            row.clear();
            field.clear();
            fieldStart = true;
        } else {
            field += ch;
            fieldStart = false;
        }
    }
    // Takes in a last line that has no line end. After "c\t" the field is empty but the row holds
    // c, so the line becomes c and an empty cell. After a line end both are empty and no line is
    // added; an empty quoted field alone on the last line leaves none either.
    if (!field.isEmpty() || !row.isEmpty()) {
        row << field;
        rows << row;
    }
    return rows;
}

// One line of n + 1 empty cells followed by n - 1 blank lines; read whole and padded to a
// rectangle, it would take about n * n cells.
QString ragged(int n) { return QString(n, u'\t') + QString(n, u'\n'); }

TEST(TabText, SmallTextsReadAsTheWholeTextClipped)
{
    struct Shape {
        const char* name;
        QString text;
    };
    const Shape shapes[] = {
        {"empty", QString()},
        {"one cell", QStringLiteral("a")},
        {"ragged", ragged(6)},
        {"ragged after text", QStringLiteral("x") + ragged(5) + QStringLiteral("y")},
        {"one long line", QStringLiteral("abcdefghij\tklmnopqrstuvwxyz\t0123456789")},
        {"many short lines", QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n")},
        {"CR LF", QStringLiteral("a\tb\r\nc\td\r\n")},
        {"CR only", QStringLiteral("a\tb\rc\rd")},
        {"LF CR", QStringLiteral("a\n\rb")},
        {"blank lines", QStringLiteral("\r\n\r\na\r\n\r\nb\r\n")},
        {"trailing tab", QStringLiteral("a\tb\t\nc\t")},
        {"tabs only", QStringLiteral("\t\t\t")},
        {"no line end", QStringLiteral("a\tb\nc\td")},
        {"quoted tab and break", QStringLiteral("\"x\ty\"\tz\n\"p\r\nq\"\t\"\"\"r\"\"\"\n")},
        {"quote inside a field", QStringLiteral("a\"b\t\"c\"d\n")},
        {"unterminated quote", QStringLiteral("a\t\"bc\td\ne")},
        {"empty quoted field last", QStringLiteral("a\n\"\"")},
        {"lone quote", QStringLiteral("\"")},
    };
    // Rows, columns and characters per cell, each also set to 0 once to try a target that holds
    // nothing; the quotes flag is overwritten in the loop below.
    const TabTextBounds boundsList[] = {
        {},
        {1, 1, 1, false},
        {2, 3, 4, false},
        {3, 1, 100, false},
        {100, 2, 2, false},
        {0, 5, 5, false},
        {5, 0, 5, false},
        {5, 5, 0, false},
    };
    for (const Shape& shape : shapes)
        for (const bool quotes : {false, true})
            for (TabTextBounds b : boundsList) {
                b.quotes = quotes;
                SCOPED_TRACE(testing::Message() << shape.name << " quotes " << quotes << " bounds " << b.rows << "x"
                                                << b.cols << "x" << b.cellChars);
                const Lines all = readAll(shape.text, quotes);
                const TabText got = ReadTabText(shape.text, b);
                const int rows = std::min(b.rows, static_cast<int>(all.size()));
                ASSERT_EQ(static_cast<int>(got.lines.size()), rows);
                bool cellsCut = false, textCut = false;
                int width = 0;
                for (int r = 0; r < rows; ++r) {
                    const QStringList& want = all[r];
                    const TabTextLine& line = got.lines[static_cast<size_t>(r)];
                    // fields counts the cells of the whole line, kept or not. With bounds 1x1x1,
                    // "a\tb\r\nc\td\r\n" gives one line with fields 2 and the single cell "a",
                    // cellsCut and moreLines set, textCut not.
                    EXPECT_EQ(line.fields, want.size());
                    ASSERT_EQ(line.cells.size(), std::min<qsizetype>(b.cols, want.size()));
                    for (qsizetype c = 0; c < line.cells.size(); ++c) {
                        EXPECT_EQ(line.cells[c], want[c].left(b.cellChars)) << "cell " << r << "," << c;
                        // Only kept cells count here: an overlong cell beyond the last column or
                        // row of the target does not set textCut.
                        textCut = textCut || want[c].size() > b.cellChars;
                    }
                    cellsCut = cellsCut || want.size() > b.cols;
                    width = std::max(width, static_cast<int>(line.cells.size()));
                }
                EXPECT_EQ(got.moreLines, all.size() > rows);
                EXPECT_EQ(got.cellsCut, cellsCut);
                EXPECT_EQ(got.textCut, textCut);
                EXPECT_EQ(got.width(), width);
            }
}

// What a kept line holds in all: cells and characters.
struct Kept {
    qsizetype cells = 0;
    qsizetype chars = 0;
};
// Adds up the cells and characters held over all kept lines, so that the huge texts can be checked
// against the size of the target instead of their own.
Kept keptOf(const TabText& t)
{
    Kept k;
    for (const TabTextLine& l : t.lines) {
        k.cells += l.cells.size();
        for (const QString& c : l.cells) k.chars += c.size();
    }
    return k;
}

TEST(TabText, HugeTextsKeepOnlyWhatTheTargetHolds)
{
    // The roster sheet's block from its first cell, a grid of 150 members
    // and 31 days, a cell of a text field.
    const TabTextBounds sheet{228, 153, 32767, true};
    const TabTextBounds grid{150, 32, 255, false};
    const QString longLine(5'000'000, u'x');
    QString shortLines;
    for (int i = 0; i < 1'000'000; ++i) shortLines += QStringLiteral("1\t2\r\n");
    // Only bounds that read quotes see this as one line of two cells; without them each of the two
    // million line feeds would end a line.
    QString quotedRun = QStringLiteral("\"") + QString(2'000'000, u'\n') + QStringLiteral("\"\tb\n");
    struct Case {
        const char* name;
        QString text;
        TabTextBounds bounds;
        int lines;
        int width;
        bool moreLines;
    };
    // The expected width comes from the widest kept line: the ragged text's first line has
    // 1,000,001 cells, cut to 153 or 32, while its other lines are blank.
    const Case cases[] = {
        {"ragged, sheet", ragged(1'000'000), sheet, 228, 153, true},
        {"ragged, grid", ragged(1'000'000), grid, 150, 32, true},
        {"one huge line, sheet", longLine, sheet, 1, 1, false},
        {"one huge line of tabs, grid", QString(3'000'000, u'\t'), grid, 1, 32, false},
        {"a million short lines, grid", shortLines, grid, 150, 2, true},
        {"a quoted field of line breaks, sheet", quotedRun, sheet, 1, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TabText t = ReadTabText(c.text, c.bounds);
        EXPECT_EQ(static_cast<int>(t.lines.size()), c.lines);
        EXPECT_EQ(t.width(), c.width);
        EXPECT_EQ(t.moreLines, c.moreLines);
        const Kept k = keptOf(t);
        // For the grid this allows 150 * 32 = 4800 cells; the character limit below is tighter,
        // since it multiplies the cells really kept.
        EXPECT_LE(k.cells, qsizetype(c.bounds.rows) * c.bounds.cols);
        EXPECT_LE(k.chars, k.cells * c.bounds.cellChars);
    }
    // A line's cells not kept are still counted.
    EXPECT_EQ(ReadTabText(QString(3'000'000, u'\t'), grid).lines.front().fields, 3'000'001);
    EXPECT_TRUE(ReadTabText(longLine, sheet).textCut);
    EXPECT_EQ(ReadTabText(longLine, sheet).lines.front().cells.front().size(), 32767);

    // Read a line at a time, a million blank lines keep nothing.
    const QString blankLines = ragged(1'000'000);
    // The reader does not stop at the 150 rows of the bounds: next() goes on to the end of the
    // text, and a caller that wants fewer lines has to stop by itself. Columns and characters are
    // still clipped.
    TabTextReader reader(blankLines, grid);
    TabTextLine line;
    int blank = 0, lines = 0;
    qsizetype mostCells = 0;
    while (reader.next(&line)) {
        ++lines;
        blank += line.blank;
        mostCells = std::max(mostCells, line.cells.size());
    }
    EXPECT_EQ(lines, 1'000'000);
    // The first line is not blank although all its cells are empty, because it has tabs; the other
    // 999,999 lines are.
    EXPECT_EQ(blank, 999'999);
    EXPECT_EQ(mostCells, 32);
    // Set by the first line, which has far more than 32 cells, and still set after all the blank
    // lines that follow.
    EXPECT_TRUE(reader.cellsCut());
    EXPECT_FALSE(reader.textCut());
}

}  // namespace
}  // namespace ros
