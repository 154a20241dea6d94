// The roster cell the planner has selected, as the roster sheet keeps it
// in its names 行番号 and 列番号.
#pragma once

#include "platform/os/value.h"

#include <QString>

namespace ros {

// "row" / "col": the sheet's 行番号 / 列番号 as whole numbers; "dt": the
// roster cell there; any other key (case ignored) or no workbook: Empty.
Value SheetCellInfo(const QString& key);

}  // namespace ros
