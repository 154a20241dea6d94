#include "common/flex_grid_ui.h"

#include "common/colour_ui.h"
#include "platform/ui/guarded_slot.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace ros {

FlexGrid::FlexGrid(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(false);
    data_.changed = [this] {
        syncScrollBars();
        viewport()->update();
    };
    horizontalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setSingleStep(1);
    syncScrollBars();
}

int FlexGrid::colPx(int c) const { return TwipsToPxX(data_.ColWidth(c)); }
int FlexGrid::rowPx(int r) const { return TwipsToPxY(data_.RowHeight(r)); }

QRect FlexGrid::cellRect(int r, int c) const
{
    if (r < 0 || c < 0 || r >= data_.Rows() || c >= data_.Cols()) return QRect();
    const bool fixedR = r < data_.FixedRows();
    const bool fixedC = c < data_.FixedCols();
    if ((!fixedR && r < data_.TopRow()) || (!fixedC && c < data_.LeftCol())) return QRect();
    int x = 0;
    for (int i = 0; i < data_.FixedCols() && i < c; ++i) x += colPx(i);
    if (!fixedC)
        for (int i = data_.LeftCol(); i < c; ++i) x += colPx(i);
    int y = 0;
    for (int i = 0; i < data_.FixedRows() && i < r; ++i) y += rowPx(i);
    if (!fixedR)
        for (int i = data_.TopRow(); i < r; ++i) y += rowPx(i);
    const int w = colPx(c);
    const int h = rowPx(r);
    if (w <= 0 || h <= 0) return QRect();
    return QRect(x, y, w, h);
}

bool FlexGrid::cellAt(const QPoint& p, int* row, int* col) const
{
    auto find = [](int pos, int fixed, int first, int count, auto size) {
        int acc = 0;
        for (int i = 0; i < fixed; ++i) {
            acc += size(i);
            if (pos < acc) return i;
        }
        for (int i = first; i < count; ++i) {
            acc += size(i);
            if (pos < acc) return i;
        }
        return -1;
    };
    if (p.x() < 0 || p.y() < 0) return false;
    const int c = find(p.x(), data_.FixedCols(), data_.LeftCol(), data_.Cols(), [this](int i) { return colPx(i); });
    const int r = find(p.y(), data_.FixedRows(), data_.TopRow(), data_.Rows(), [this](int i) { return rowPx(i); });
    if (r < 0 || c < 0) return false;
    *row = r;
    *col = c;
    return true;
}

int FlexGrid::visibleRowsFrom(int top) const
{
    int h = 0;
    for (int i = 0; i < data_.FixedRows(); ++i) h += rowPx(i);
    int n = 0;
    for (int r = top; r < data_.Rows(); ++r) {
        h += rowPx(r);
        if (h > viewport()->height()) break;
        ++n;
    }
    return qMax(1, n);
}

void FlexGrid::syncScrollBars()
{
    if (syncing_) return;
    syncing_ = true;
    const int firstR = data_.FixedRows();
    const int firstC = data_.FixedCols();
    // The last first-row (first-column) that still fills the view: no
    // scrolling at all when everything fits.
    auto lastStart = [](int fixedSize, int first, int count, int avail, auto size) {
        int acc = fixedSize;
        int start = count;
        for (int i = count - 1; i >= first; --i) {
            acc += size(i);
            if (acc > avail) break;
            start = i;
        }
        return qMax(first, qMin(start, count - 1));
    };
    int fixedH = 0;
    for (int r = 0; r < firstR; ++r) fixedH += rowPx(r);
    int fixedW = 0;
    for (int c = 0; c < firstC; ++c) fixedW += colPx(c);
    const int maxTop = lastStart(fixedH, firstR, data_.Rows(), viewport()->height(), [this](int i) { return rowPx(i); });
    const int maxLeft = lastStart(fixedW, firstC, data_.Cols(), viewport()->width(), [this](int i) { return colPx(i); });
    verticalScrollBar()->setRange(firstR, qMax(firstR, qMax(maxTop, data_.TopRow())));
    verticalScrollBar()->setPageStep(visibleRowsFrom(data_.TopRow()));
    verticalScrollBar()->setValue(data_.TopRow());
    horizontalScrollBar()->setRange(firstC, qMax(firstC, qMax(maxLeft, data_.LeftCol())));
    horizontalScrollBar()->setValue(data_.LeftCol());
    syncing_ = false;
}

void FlexGrid::scrollContentsBy(int, int)
{
    if (syncing_) return;
    syncing_ = true;
    data_.setTopRow(verticalScrollBar()->value());
    data_.setLeftCol(horizontalScrollBar()->value());
    syncing_ = false;
    viewport()->update();
    if (onScroll) RunGuarded(QStringLiteral("FlexGrid.onScroll"), onScroll);
}

void FlexGrid::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    syncScrollBars();
}

// The current cell is marked only while the grid has the focus: a change of
// focus repaints the cells (the scroll area's own handlers repaint its frame
// only). The focus may come long after the grid was made current, when the
// window is active again after a message box.
void FlexGrid::focusInEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusInEvent(e);
    viewport()->update();
}

void FlexGrid::focusOutEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusOutEvent(e);
    viewport()->update();
}

void FlexGrid::paintEvent(QPaintEvent*)
{
    if (!data_.Redraw()) return;
    QPainter p(viewport());
    const QColor fixedBack = palette().color(QPalette::Button);
    const QColor normalBack = palette().color(QPalette::Base);
    const QColor lineColour(0xC0, 0xC0, 0xC0);
    const QColor fixedLine(0x80, 0x80, 0x80);
    const QColor selColour = palette().color(QPalette::Highlight);
    const QRect area = viewport()->rect();
    p.fillRect(area, palette().color(QPalette::Window));

    auto drawCell = [&](int r, int c, const QRect& rect) {
        const bool fixed = r < data_.FixedRows() || c < data_.FixedCols();
        const qint32 back = data_.backColour(r, c);
        const GridData::Mark mark = data_.cellMark(r, c);
        p.fillRect(rect, back != 0 ? ToQColor(back) : (fixed ? fixedBack : normalBack));
        if (mark.markColour != 0) {
            p.fillRect(rect, ToQColor(mark.fillColour));
            const int w = qMax(1, mark.lineWidth);
            QPen pen(ToQColor(mark.markColour), w);
            pen.setJoinStyle(Qt::MiterJoin);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawRect(rect.adjusted(w / 2, w / 2, -(w + 1) / 2, -(w + 1) / 2));
        }
        if (!fixed && data_.isSelected(r, c) && !(r == data_.Row() && c == data_.Col())) {
            QColor s = selColour;
            s.setAlpha(90);
            p.fillRect(rect, s);
        }
        p.setPen(fixed ? fixedLine : lineColour);
        p.drawLine(rect.topRight(), rect.bottomRight());
        p.drawLine(rect.bottomLeft(), rect.bottomRight());
        const QString text = data_.TextMatrix(r, c);
        if (!text.isEmpty()) {
            const qint32 fore = data_.foreColour(r, c);
            p.setPen(fore != 0 ? ToQColor(fore) : palette().color(QPalette::Text));
            int a = data_.alignment(r, c);
            Qt::Alignment al;
            if (a == GridData::General) {
                bool num = false;
                text.toDouble(&num);
                al = (num ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
            } else {
                const Qt::Alignment h[3] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
                const Qt::Alignment v[3] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
                al = h[qBound(0, a / 3, 2)] | v[qBound(0, a % 3, 2)];
            }
            p.drawText(rect.adjusted(2, 1, -2, -1), static_cast<int>(al), text);
        }
        if (r == data_.Row() && c == data_.Col() && hasFocus()) {
            QPen pen(palette().color(QPalette::Text), 1, Qt::DotLine);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawRect(rect.adjusted(1, 1, -2, -2));
        }
    };

    // Visible rows and columns: the fixed ones, then from TopRow/LeftCol.
    std::vector<int> rows;
    std::vector<int> cols;
    for (int r = 0; r < data_.FixedRows(); ++r) rows.push_back(r);
    for (int r = data_.TopRow(); r < data_.Rows(); ++r) rows.push_back(r);
    for (int c = 0; c < data_.FixedCols(); ++c) cols.push_back(c);
    for (int c = data_.LeftCol(); c < data_.Cols(); ++c) cols.push_back(c);
    int y = 0;
    for (int r : rows) {
        const int h = rowPx(r);
        if (h <= 0) continue;
        if (y > area.bottom()) break;
        int x = 0;
        for (int c : cols) {
            const int w = colPx(c);
            if (w <= 0) continue;
            if (x > area.right()) break;
            drawCell(r, c, QRect(x, y, w, h));
            x += w;
        }
        y += h;
    }
}

void FlexGrid::notifyMoves(int oldRow, int oldCol, int oldRowSel, int oldColSel)
{
    // Called from the user's mouse and key events only: the handlers run
    // guarded.
    if ((oldRow != data_.Row() || oldCol != data_.Col()) && onRowColChange)
        RunGuarded(QStringLiteral("FlexGrid.onRowColChange"), onRowColChange);
    if ((oldRowSel != data_.RowSel() || oldColSel != data_.ColSel() || oldRow != data_.Row() ||
         oldCol != data_.Col()) &&
        onSelChange)
        RunGuarded(QStringLiteral("FlexGrid.onSelChange"), onSelChange);
}

void FlexGrid::ensureCurrentVisible()
{
    const int r = data_.RowSel();
    const int c = data_.ColSel();
    if (r >= data_.FixedRows()) {
        if (r < data_.TopRow()) data_.setTopRow(r);
        else {
            const int n = visibleRowsFrom(data_.TopRow());
            if (r >= data_.TopRow() + n) data_.setTopRow(r - n + 1);
        }
    }
    if (c >= data_.FixedCols()) {
        if (c < data_.LeftCol()) data_.setLeftCol(c);
        else {
            int width = 0;
            for (int i = 0; i < data_.FixedCols(); ++i) width += colPx(i);
            for (int i = data_.LeftCol(); i <= c; ++i) width += colPx(i);
            int left = data_.LeftCol();
            while (width > viewport()->width() && left < c) {
                width -= colPx(left);
                ++left;
            }
            if (left != data_.LeftCol()) data_.setLeftCol(left);
        }
    }
}

void FlexGrid::moveCurrent(int r, int c, bool extend)
{
    const int oR = data_.Row(), oC = data_.Col(), oRS = data_.RowSel(), oCS = data_.ColSel();
    r = qBound(data_.FixedRows(), r, qMax(data_.FixedRows(), data_.Rows() - 1));
    c = qBound(data_.FixedCols(), c, qMax(data_.FixedCols(), data_.Cols() - 1));
    if (data_.Rows() <= data_.FixedRows() || data_.Cols() <= data_.FixedCols()) return;
    if (extend) {
        data_.setRowSel(r);
        data_.setColSel(c);
    } else {
        data_.setRow(r);
        data_.setCol(c);
    }
    ensureCurrentVisible();
    notifyMoves(oR, oC, oRS, oCS);
}

void FlexGrid::mousePressEvent(QMouseEvent* e)
{
    setFocus(Qt::MouseFocusReason);
    if (e->button() == Qt::RightButton) rightPressMovesCurrent(e->position().toPoint());
    if (onMouseDown) RunGuarded(QStringLiteral("FlexGrid.onMouseDown"), [&] { onMouseDown(e); });
    if (e->button() != Qt::LeftButton) return;
    int r = 0, c = 0;
    if (!cellAt(e->position().toPoint(), &r, &c)) return;
    pressed_ = true;
    const int oR = data_.Row(), oC = data_.Col(), oRS = data_.RowSel(), oCS = data_.ColSel();
    const bool headerRow = r < data_.FixedRows();
    const bool headerCol = c < data_.FixedCols();
    if (headerRow && !headerCol) {
        // A column header selects the whole column.
        data_.setRow(data_.FixedRows());
        data_.setCol(c);
        data_.setRowSel(data_.Rows() - 1);
    } else if (headerCol && !headerRow) {
        data_.setCol(data_.FixedCols());
        data_.setRow(r);
        data_.setColSel(data_.Cols() - 1);
    } else if (!headerRow && !headerCol) {
        if (e->modifiers() & Qt::ShiftModifier) {
            data_.setRowSel(r);
            data_.setColSel(c);
        } else {
            data_.setRow(r);
            data_.setCol(c);
        }
        dragging_ = true;
    }
    notifyMoves(oR, oC, oRS, oCS);
}

// A right-click on a cell outside the selection makes it the current cell
// before the shortcut menu opens, so that what the menu does lands where the
// user pointed; inside the selection the block stays for copy and cut. A
// right-click on a fixed cell or beside the cells moves nothing.
void FlexGrid::rightPressMovesCurrent(const QPoint& at)
{
    int r = 0, c = 0;
    if (!cellAt(at, &r, &c)) return;
    if (r < data_.FixedRows() || c < data_.FixedCols() || data_.isSelected(r, c)) return;
    const int oR = data_.Row(), oC = data_.Col(), oRS = data_.RowSel(), oCS = data_.ColSel();
    data_.setRow(r);
    data_.setCol(c);
    notifyMoves(oR, oC, oRS, oCS);
    viewport()->update();
}

void FlexGrid::mouseMoveEvent(QMouseEvent* e)
{
    if (!dragging_ || !(e->buttons() & Qt::LeftButton)) return;
    int r = 0, c = 0;
    if (!cellAt(e->position().toPoint(), &r, &c)) return;
    if (r < data_.FixedRows() || c < data_.FixedCols()) return;
    if (r == data_.RowSel() && c == data_.ColSel()) return;
    const int oR = data_.Row(), oC = data_.Col(), oRS = data_.RowSel(), oCS = data_.ColSel();
    data_.setRowSel(r);
    data_.setColSel(c);
    notifyMoves(oR, oC, oRS, oCS);
}

void FlexGrid::mouseReleaseEvent(QMouseEvent* e)
{
    const bool wasPressed = pressed_;
    dragging_ = false;
    pressed_ = false;
    if (onMouseUp) RunGuarded(QStringLiteral("FlexGrid.onMouseUp"), [&] { onMouseUp(e); });
    if (e->button() == Qt::LeftButton && wasPressed && onClick)
        RunGuarded(QStringLiteral("FlexGrid.onClick"), onClick);
}

void FlexGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    mousePressEvent(e);
    dragging_ = false;
    pressed_ = false;
    if (e->button() == Qt::LeftButton && onDblClick)
        RunGuarded(QStringLiteral("FlexGrid.onDblClick"), onDblClick);
}

void FlexGrid::keyPressEvent(QKeyEvent* e)
{
    if (onKeyDown) {
        bool handled = true;  // a failed handler eats its key
        RunGuarded(QStringLiteral("FlexGrid.onKeyDown"), [&] { handled = onKeyDown(e); });
        if (handled) return;
    }
    const bool extend = e->modifiers() & Qt::ShiftModifier;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const int r = extend ? data_.RowSel() : data_.Row();
    const int c = extend ? data_.ColSel() : data_.Col();
    const int page = visibleRowsFrom(data_.TopRow());
    switch (e->key()) {
    case Qt::Key_Up: moveCurrent(r - 1, c, extend); break;
    case Qt::Key_Down: moveCurrent(r + 1, c, extend); break;
    case Qt::Key_Left: moveCurrent(r, c - 1, extend); break;
    case Qt::Key_Right: moveCurrent(r, c + 1, extend); break;
    case Qt::Key_PageUp: moveCurrent(r - page, c, extend); break;
    case Qt::Key_PageDown: moveCurrent(r + page, c, extend); break;
    case Qt::Key_Home: moveCurrent(ctrl ? 0 : r, 0, extend); break;
    case Qt::Key_End: moveCurrent(ctrl ? data_.Rows() - 1 : r, data_.Cols() - 1, extend); break;
    default: QAbstractScrollArea::keyPressEvent(e); return;
    }
    e->accept();
}

}  // namespace ros
