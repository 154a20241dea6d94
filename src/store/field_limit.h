// The limit of a box that edits a column of the workplace database: the
// column's declared text length (text(n), char(n)), kLongTextChars for a
// LONGTEXT column. The schema is the one place the lengths are declared,
// and the store refuses a longer text on write; a box takes no more, so
// that a paste or a drop far beyond it is cut while it is read.
#pragma once

#include "platform/ui/text_limit.h"

#include <QString>

namespace ros {

// The most a box takes for a LONGTEXT column (a query, a list kept as
// text): as much as a memo field takes through a form's box.
inline constexpr int kLongTextChars = 65535;

// The limit of a box for table.column. Throws std::logic_error for a
// column the schema does not declare, or declares as no text: a box named
// after a column that is not there has no limit to take.
text_box::Limit FieldLimit(const QString& table, const QString& column);

}  // namespace ros
