// Tab-separated text as a spreadsheet puts it on the clipboard, read for a
// paste: cells split at TABs, lines at CR LF, LF or CR (the one line end
// after the last line gives no further line), and, where asked, fields in
// double quotes that may hold TABs, line breaks and doubled quotes.
//
// The reader keeps only what the target can hold: at most `cols` cells of a
// line and `cellChars` characters of a cell, and its caller takes lines one
// at a time and stops where the target ends. What a paste costs grows with
// what lands, never with the shape of the text (a line of a million TABs
// keeps `cols` cells; a million line breaks are never all read when the
// target holds 150 rows). What was dropped is told, so that a window can
// say so.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <climits>
#include <vector>

namespace ros {

struct TabTextBounds {
    int rows = INT_MAX;       // lines ReadTabText keeps
    int cols = INT_MAX;       // cells kept of each line
    int cellChars = INT_MAX;  // characters kept of each cell
    bool quotes = false;      // a field opening with " is quoted
};

struct TabTextLine {
    QStringList cells;  // the line's first cells, at most TabTextBounds::cols
    int fields = 0;     // the cells the line had, those not kept included
    bool blank = false; // the line had no character at all
};

class TabTextReader {
public:
    // The reader keeps a view of the text: the text must outlive it.
    TabTextReader(QStringView text, const TabTextBounds& bounds);
    TabTextReader(QString&& text, const TabTextBounds& bounds) = delete;
    // The next line into *line: false at the end of the text.
    bool next(TabTextLine* line);
    // A line had more cells than kept / a cell more characters than kept.
    bool cellsCut() const { return cellsCut_; }
    bool textCut() const { return textCut_; }

private:
    QStringView text_;
    TabTextBounds bounds_;
    qsizetype pos_ = 0;
    bool cellsCut_ = false;
    bool textCut_ = false;
};

// The first bounds.rows lines of the text.
struct TabText {
    std::vector<TabTextLine> lines;
    bool moreLines = false;  // lines were left after bounds.rows
    bool cellsCut = false;
    bool textCut = false;
    // The most cells a kept line has.
    int width() const;
    bool cut() const { return moreLines || cellsCut || textCut; }
};
TabText ReadTabText(QStringView text, const TabTextBounds& bounds);

// How many lines the readers of this thread have taken from their texts so
// far (every line next() gave, those a caller then dropped included): what
// one paste read is the change of it across the paste.
qint64 TabTextLinesRead();

}  // namespace ros
