// Small text and path routines shared by every part of the program: quote
// stripping, pieces of paths, counting and replacing, A1 addresses, line
// numbering, delimited items, ANSI byte lengths, and the back/forward
// history of the page viewers.
#pragma once

#include "platform/os/value.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace ros {

// The line end of the texts the program shows and writes.
inline const QString kCrLf = QStringLiteral("\r\n");

// A folder separator of a path, either way round.
inline bool IsPathSeparator(QChar c) { return c == u'/' || c == u'\\'; }

// Make the path the current folder of the process; false when it cannot.
bool ChangeDir(const QString& path);

// Trim blanks and remove enclosing double quotes, repeatedly. A lone double
// quote gives the empty text.
QString StripQuotes(const QString& s);
// The text before its last "."; the whole text when there is none.
QString StripExtension(const QString& s);
// The text after the last "." (quotes stripped first) when that "." comes
// after the last separator ("/" or "\"); otherwise "".
QString FileExtension(const QString& path);
// "" when the path names an existing folder; otherwise the text after the
// last separator (the whole text when there is none).
QString FileNamePart(const QString& path);
// The text before the last separator; "" when there is none, when it is
// the first character, or, for a path starting with two separators (a
// network path), when it is among the first three characters.
QString ParentPath(const QString& path);

// Non-overlapping occurrences of search in text, both quote-stripped first;
// compareMode 0 compares exactly, any other value ignores case.
int CountOccurrences(const QString& text, const QString& search, int compareMode);
// When text is not empty and holds search at or after the 1-based start:
// the occurrences from start on replaced (at most count of them, -1 for
// all); otherwise text unchanged. The part before start is kept.
QString ReplaceIfFound(const QString& text, const QString& search, const QString& replacement,
                       int start = 1, int count = -1, int compareMode = 0);

// An A1 address: column letters (1..702) and row number, e.g. AE20.
QString CellAddress(int row, int column);
// Every line (split at CR LF) prefixed by its number (from 1) written with
// the number format and a blank; "000" gives three digits with leading
// zeros ("0" digits are required, "#" digits optional).
QString NumberLines(const QString& text, const QString& numberFormat);
// The n-th (from 1) item of the text split at the delimiter; "" when there
// are fewer items or n is below 1.
QString GetDelimItem(const QString& text, int n, const QString& delimiter);
// The byte length of the value's text in the ANSI code page (CP932: a
// full-width character counts 2).
int LenAnsiB(const Value& v);
// True when not empty and made of the ASCII digits 0 to 9 only.
bool IsDigitsOnly(const QString& s);

// The back (index 0) and forward (index 1) buttons of a page viewer; any
// QObject with an "enabled" property (every widget has one). Either may be
// null.
struct HistoryButtons {
    QObject* back = nullptr;
    QObject* forward = nullptr;
};

// The process-wide navigation history: at most 149 entries; a push that
// makes 150 drops the oldest 49.
void HistoryInit(const QString& first, const HistoryButtons& buttons);
void HistoryPush(const QString& entry, const HistoryButtons& buttons);
// The next / previous entry; at either end the current entry is returned
// and the position stays (the buttons are disabled there anyway).
QString HistoryForward(const HistoryButtons& buttons);
QString HistoryBack(const HistoryButtons& buttons);
// The entries (from 1 in the viewer's numbering) and the 1-based position.
const QStringList& HistoryEntries();
int HistoryPosition();

}  // namespace ros
