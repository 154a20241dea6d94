/*
 * Reads the two index names as text, takes their leading number with Val and rounds it to a whole
 * number; "dt" then uses both as row and column within Time_Table.
 */
#include "model/workbook/active_cell.h"

#include "model/workbook/roster_colouring.h"
#include "model/workbook/workbook_handles.h"
#include "platform/os/value_utils.h"
#include "platform/os/vb.h"

#include <cmath>

namespace ros {

Value SheetCellInfo(const QString& key)
{
    if (!xlBook) return Value();
    const QString k = key.toLower();
    const auto whole = [](const char* name) {
        return static_cast<qint64>(std::llround(vb::Val(cellText(NamedRange(QString::fromUtf8(name)).value()))));
    };
    if (k == QStringLiteral("row")) return Value(whole("行番号"));
    if (k == QStringLiteral("col")) return Value(whole("列番号"));
    if (k == QStringLiteral("dt")) {
        const qint64 row = whole("行番号"), col = whole("列番号");
        // Indices start at 1; a blank index cell reads as 0 and so gives Empty.
        if (row < 1 || col < 1) return Value();
        return NamedRange(QStringLiteral("Time_Table")).cell(static_cast<int>(row), static_cast<int>(col)).value();
    }
    return Value();
}

}  // namespace ros
