// CSV fields for the exports, and a quote-aware split of one line.
#pragma once

#include <QString>
#include <QStringList>

namespace ros {

// One CSV field. With the data flag or a column index other than 0: the
// text quote-stripped (StripQuotes), inner double quotes doubled, and the
// whole enclosed in double quotes when it holds a comma, a double quote or
// a line break. Otherwise (the first header field) the text unchanged,
// except that exactly "ID" gets a blank in front, so that no CSV file
// starts with the letters ID.
QString CsvField(const QString& text, bool data, int column);

// One data value written whole: inner double quotes doubled, and the whole
// enclosed in double quotes when it holds a comma, a double quote or a line
// break, or begins or ends with a blank, so that a reader gets it back as
// it was.
QString CsvValue(const QString& text);

// The fields of text split at the delimiter where it stands outside double
// quotes. An empty delimiter becomes "," (also in the caller's variable).
// Fields keep their quotes as written; an empty text gives no fields. The
// markers "%%COMM%%" and "%%DBLQ%%" in the text come back as the delimiter
// and a double quote (the split uses them internally).
QStringList CsvSplit(const QString& text, QString& delimiter);

}  // namespace ros
