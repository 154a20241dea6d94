// Forty full rules on the staffing window's minimum-count grid (enough that
// the grid scrolls), one cell of them faulty where a test says so; the
// window shown with them, and a stand-in for the box of a refusal.
#pragma once

#include "common/flex_grid_ui.h"
#include "common/grid_data.h"
#include "editors/requirements/staffing_editor_ui.h"
#include "model/shift_kinds.h"

#include <QApplication>
#include <QString>
#include <QWidget>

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

// The staffing window shown and active on its fifth tab with the forty
// rules, the cell (faultRow, faultCol) empty, the first rule at the top.
inline void ShowMinimumCountRules(frm要員設定& w, int faultRow, int faultCol)
{
    w.resize(1000, 700);
    w.show();
    QApplication::setActiveWindow(&w);
    w.selectTab(5);
    FillMinimumCountRules(w.minCountGrid()->data(), ShiftAbbr(ShiftNoAt(2)), faultRow, faultCol);
    w.minCountGrid()->data().setTopRow(1);
}

// A window standing in for the box of a refusal: while it is shown it holds
// the activation, as the box does until it is closed; close() gives the
// activation back to the window that asked, as the window system does.
class BoxInFront {
public:
    explicit BoxInFront(QWidget& asking) : asking_(asking)
    {
        box_.show();
        QApplication::setActiveWindow(&box_);
        QApplication::processEvents();
    }
    void close()
    {
        box_.hide();
        QApplication::setActiveWindow(&asking_);
        QApplication::processEvents();
    }

private:
    QWidget& asking_;
    QWidget box_;
};

}  // namespace ros::test
