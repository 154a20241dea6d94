/*
 * Splits text into lines of cells in one forward pass, keeping no more than the bounds allow. The
 * reader holds the position and the cut flags from call to call, so each next() goes on where the
 * last one stopped. ReadTabText drives it until the rows are full or the text ends, then copies
 * the flags out. The count of lines read is kept per thread, across readers.
 */
#include "platform/ui/tab_text.h"

#include <algorithm>

namespace ros {

namespace {
thread_local qint64 gLinesRead = 0;
}  // namespace

qint64 TabTextLinesRead() { return gLinesRead; }

TabTextReader::TabTextReader(QStringView text, const TabTextBounds& bounds) : text_(text), bounds_(bounds) {}

bool TabTextReader::next(TabTextLine* line)
{
    const qsizetype n = text_.size();
    if (pos_ >= n) return false;
    // ReadTabText moves the line out and passes it in again, so its parts are reset here.
    line->cells.clear();
    line->fields = 0;
    line->blank = true;
    QString field;
    qsizetype fieldChars = 0;  // read, kept or not
    bool quoted = false, fieldStart = true;
    const auto take = [&](QChar ch) {
        ++fieldChars;
        // A character of a cell past the last kept column sets no textCut_: endField tells that
        // loss as cellsCut_.
        if (line->fields >= bounds_.cols) return;
        if (field.size() < bounds_.cellChars)
            field += ch;
        else
            textCut_ = true;
    };
    const auto endField = [&] {
        if (line->fields < bounds_.cols)
            line->cells << field;
        else
            cellsCut_ = true;
        if (line->fields < INT_MAX) ++line->fields;
        field.clear();
        fieldChars = 0;
        fieldStart = true;
    };
    while (pos_ < n) {
        const QChar ch = text_[pos_++];
        if (quoted) {
            line->blank = false;
            if (ch != u'"')
                take(ch);
            else if (pos_ < n && text_[pos_] == u'"')
                take(text_[pos_++]);
            else
                quoted = false;
            continue;
        }
        if (ch == u'\n' || ch == u'\r') {
            if (ch == u'\r' && pos_ < n && text_[pos_] == u'\n') ++pos_;
            endField();
            ++gLinesRead;
            return true;
        }
        line->blank = false;
        // A quote opens only as a field's first character: "a"b gives ab, while a"b keeps its
        // quote.
        if (ch == u'"' && fieldStart && bounds_.quotes) {
            quoted = true;
            fieldStart = false;
        } else if (ch == u'\t') {
            endField();
        } else {
            take(ch);
            fieldStart = false;
        }
    }
    // The text ends without a line end: a line when anything but an empty
    // quoted field was read.
    if (fieldChars == 0 && line->fields == 0) return false;
    // Text ending in a TAB still gets its last, empty cell here.
    endField();
    ++gLinesRead;
    return true;
}

int TabText::width() const
{
    int w = 0;
    for (const TabTextLine& l : lines) w = std::max(w, static_cast<int>(l.cells.size()));
    return w;
}

TabText ReadTabText(QStringView text, const TabTextBounds& bounds)
{
    TabText out;
    TabTextReader reader(text, bounds);
    TabTextLine line;
    while (static_cast<int>(out.lines.size()) < bounds.rows && reader.next(&line)) out.lines.push_back(std::move(line));
    // Taken before the extra read below, which could set them for a line that is not kept.
    out.cellsCut = reader.cellsCut();
    out.textCut = reader.textCut();
    // One more line read tells whether any was left (an empty quoted field
    // after the last line end is none).
    out.moreLines = static_cast<int>(out.lines.size()) >= bounds.rows && reader.next(&line);
    return out;
}

}  // namespace ros
