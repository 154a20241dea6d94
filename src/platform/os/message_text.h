// How a message shows a value the user typed, pasted or stored: a quote
// of its start that keeps a box small whatever the value holds, and the
// names of the control characters a field refuses.
#pragma once

#include <QString>

namespace ros {

// The most characters of a value a message quotes.
constexpr qsizetype kQuotedChars = 120;

// The value as a message quotes it: its first kQuotedChars characters and
// "…" when there is more (a surrogate pair is never cut in two), every
// control character shown as its picture (TAB ␉, LF ␊, CR ␍, NUL ␀), so
// that the quote is one line of at most kQuotedChars + 1 characters.
QString QuotedValue(const QString& text);

// The kinds of control characters the text holds, in a fixed order joined
// by "・": タブ, 改行 (LF, CR and the Unicode line and paragraph
// separators), NUL, その他の制御文字 (the rest of C0 and DEL); "" when the
// text holds none.
QString ControlCharNames(const QString& text);

// The refusal of a text that holds control characters, naming the field
// and the kinds found ("勤務名にタブ・改行などの制御文字は使えません。…");
// "" when the text holds none.
QString ControlCharRefusal(const QString& field, const QString& text);

}  // namespace ros
