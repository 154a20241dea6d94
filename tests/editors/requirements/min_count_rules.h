// Forty full rules on the staffing window's minimum-count grid (enough that
// the grid scrolls), one cell of them faulty where a test says so.
#pragma once

#include "common/grid_data.h"

#include <QString>

namespace ros::test {

inline void FillMinimumCountRules(GridData& m, const QString& abbr, int faultRow = 0, int faultCol = 0,
                                  const QString& faultText = QString())
{
    m.setRows(42);
    for (int r = 1; r <= 40; ++r) {
        m.setTextMatrix(r, 0, QString::number(r));
        m.setTextMatrix(r, 1, abbr);
        m.setTextMatrix(r, 2, QStringLiteral("1"));
        m.setTextMatrix(r, 3, QStringLiteral("2"));
    }
    if (faultRow > 0) m.setTextMatrix(faultRow, faultCol, faultText);
}

}  // namespace ros::test
