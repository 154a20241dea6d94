// FlexGrid: the grid window every editor uses. It shows a GridData (fixed
// rows and columns in button colours, cell colours and marks, widths in
// twips, hidden rows and columns of size 0), scrolls by TopRow/LeftCol,
// and lets the user select cells with the mouse and the keyboard. The
// editors hook their handlers into the on… callbacks.
#pragma once

#include "common/grid_data.h"

#include <QAbstractScrollArea>

#include <functional>

namespace ros {

class FlexGrid : public QAbstractScrollArea {
public:
    explicit FlexGrid(QWidget* parent = nullptr);

    GridData& data() { return data_; }
    const GridData& data() const { return data_; }

    // Rectangle of a cell in the grid's viewport (pixels); empty when it is
    // hidden or scrolled out.
    QRect cellRect(int r, int c) const;
    // The cell at a viewport point; false outside every cell.
    bool cellAt(const QPoint& p, int* r, int* c) const;
    // Scroll so that the current cell is visible.
    void ensureCurrentVisible();

    // Handlers (all optional). onKeyDown returns true when it handled the
    // key, which then does nothing else.
    std::function<void()> onRowColChange;
    std::function<void()> onSelChange;
    std::function<void()> onClick;
    std::function<void()> onDblClick;
    std::function<bool(QKeyEvent*)> onKeyDown;
    std::function<void(QMouseEvent*)> onMouseDown;
    std::function<void(QMouseEvent*)> onMouseUp;
    std::function<void()> onScroll;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int colPx(int c) const;
    int rowPx(int r) const;
    void syncScrollBars();
    void moveCurrent(int r, int c, bool extend);
    void rightPressMovesCurrent(const QPoint& at);
    void notifyMoves(int oldRow, int oldCol, int oldRowSel, int oldColSel);
    int visibleRowsFrom(int top) const;

    GridData data_;
    bool dragging_ = false;
    bool pressed_ = false;
    bool syncing_ = false;
};

}  // namespace ros
