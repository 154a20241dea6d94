#include "platform/sheet/sheet_window_ui.h"

#include "platform/os/error.h"
#include "platform/ui/guarded_slot.h"
#include "platform/ui/nested_loop_ui.h"
#include "platform/ui/text_box_ui.h"
#include "platform/ui/tab_text.h"
#include "platform/ui/ui.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyleOptionButton>
#include <QStatusBar>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ros::xl {

namespace {

const QColor kGrid(0xD4, 0xD4, 0xD4);
const QColor kFrame(0x21, 0x73, 0x46);  // the active cell's frame
const QColor kFreezeLine(0x9A, 0x9A, 0x9A);
const QString kProtectedMessage = QStringLiteral(
    "変更しようとしているセルやグラフは保護されているシート上にあります。変更するには、シートの保護を解除してください。");
const QString kReady = QStringLiteral("準備完了");
// The text a cell editor opened with (a property of the editor).
const char* const kOpenedText = "ros_openedText";

QColor colorOf(Color c, const QColor& fallback)
{
    return c < 0 ? fallback : QColor::fromRgb(toQRgb(c, 0));
}

// Text alignment of a cell as the application shows it: General puts
// numbers and dates right, logicals in the centre, texts left.
Qt::Alignment alignmentOf(const CellFormat& f, const Value& v)
{
    Qt::Alignment h = Qt::AlignLeft;
    switch (f.hAlign) {
    case align::Left: h = Qt::AlignLeft; break;
    case align::Center: h = Qt::AlignHCenter; break;
    case align::Right: h = Qt::AlignRight; break;
    default:
        if (v.kind() == Value::Kind::Bool) h = Qt::AlignHCenter;
        else if (v.isNumeric() || v.isDateTime()) h = Qt::AlignRight;
        break;
    }
    Qt::Alignment va = Qt::AlignVCenter;
    if (f.vAlign == align::Top) va = Qt::AlignTop;
    else if (f.vAlign == align::Bottom) va = Qt::AlignBottom;
    return h | va;
}

Qt::PenStyle penStyleOf(int style)
{
    switch (style) {
    case line::Dash: return Qt::DashLine;
    case line::Dot: return Qt::DotLine;
    case line::DashDot: return Qt::DashDotLine;
    default: return Qt::SolidLine;
    }
}

int penWidthOf(const Border& b)
{
    if (b.style == line::Double) return 3;
    switch (b.weight) {
    case weight::Medium: return 2;
    case weight::Thick: return 3;
    default: return 1;
    }
}

// Draw one border line from a to b (a horizontal or vertical segment on
// the grid line).
void drawEdge(QPainter& p, const Border& b, QPoint a, QPoint e)
{
    QPen pen(colorOf(b.color, Qt::black));
    pen.setCapStyle(Qt::SquareCap);
    if (b.style == line::Double) {
        pen.setWidth(1);
        p.setPen(pen);
        const bool horizontal = a.y() == e.y();
        const QPoint d = horizontal ? QPoint(0, 1) : QPoint(1, 0);
        p.drawLine(a - d, e - d);
        p.drawLine(a + d, e + d);
        return;
    }
    pen.setWidth(penWidthOf(b));
    pen.setStyle(b.weight == weight::Hairline ? Qt::DotLine : penStyleOf(b.style));
    p.setPen(pen);
    p.drawLine(a, e);
}

// The scroll bar `to` moves with `from`.
void followScrolling(QScrollBar* from, QScrollBar* to)
{
    // not a command: one scroll bar follows another
    QObject::connect(from, &QScrollBar::valueChanged, to, &QScrollBar::setValue);
}

}  // namespace

// ---------------------------------------------------------------- model

SheetModel::SheetModel(QObject* parent) : QAbstractTableModel(parent)
{
    queueTimer_.setSingleShot(true);
    queueTimer_.setInterval(0);
    // Each edit runs in RunGuarded, and a refused one is told through
    // editRefused, connected guarded: guarded by runQueuedEdits.
    connect(&queueTimer_, &QTimer::timeout, this, &SheetModel::runQueuedEdits);
}

void SheetModel::setSheet(Worksheet* sheet)
{
    beginResetModel();
    sheet_ = sheet;
    rows_ = cols_ = 0;
    endResetModel();
    refreshExtent();
}

int SheetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }
int SheetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : cols_; }

bool SheetModel::refreshExtent()
{
    if (!sheet_) return false;
    const int wantRows = std::min(sheet_->maxRows(), std::max({sheet_->usedRows() + 30, sheet_->activeRow() + 10,
                                                               sheet_->splitRow() + 30, 100, minRows_}));
    const int wantCols = std::min(sheet_->maxColumns(), std::max({sheet_->usedColumns() + 8, sheet_->activeColumn() + 4,
                                                                  sheet_->splitColumn() + 10, 30, minCols_}));
    bool changed = false;
    if (wantRows > rows_) {
        beginInsertRows(QModelIndex(), rows_, wantRows - 1);
        rows_ = wantRows;
        endInsertRows();
        changed = true;
    }
    if (wantCols > cols_) {
        beginInsertColumns(QModelIndex(), cols_, wantCols - 1);
        cols_ = wantCols;
        endInsertColumns();
        changed = true;
    }
    return changed;
}

void SheetModel::setMinimumExtent(int rows, int cols)
{
    minRows_ = rows;
    minCols_ = cols;
    refreshExtent();
}

QVariant SheetModel::data(const QModelIndex& index, int role) const
{
    if (!sheet_ || !index.isValid()) return QVariant();
    const int r = index.row() + 1, c = index.column() + 1;
    switch (role) {
    case Qt::DisplayRole: return sheet_->text(r, c);
    case Qt::EditRole: {
        const Value v = sheet_->value(r, c);
        if (v.isDateTime() || v.kind() == Value::Kind::Bool) return formatValue(v, QString());
        return v.toText();
    }
    default: return QVariant();
    }
}

QVariant SheetModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (role == Qt::DisplayRole) return o == Qt::Horizontal ? columnName(section + 1) : QString::number(section + 1);
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    return QVariant();
}

Qt::ItemFlags SheetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool SheetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!sheet_ || !index.isValid() || role != Qt::EditRole) return false;
    const int r = index.row() + 1, c = index.column() + 1;
    const Value v = parseInput(value.toString());
    // Re-entering the same value is still an edit (a trigger cell fires on
    // it). The edit and its events run once the editor has closed: a
    // handler that asks the user must not meet a half-closed editor.
    queued_.push_back({sheet_, r, c, v});
    queueTimer_.start();
    return true;
}

void SheetModel::forget()
{
    queueTimer_.stop();
    queued_.clear();
    setSheet(nullptr);
}

bool SheetModel::runQueuedEdits()
{
    queueTimer_.stop();
    bool any = false;
    // One at a time: a handler that waits (a box) may run the queue
    // again, which goes on in order.
    while (!queued_.empty()) {
        const QueuedEdit e = queued_.front();
        queued_.pop_front();
        any = true;
        bool ok = true;
        RunGuarded(e.sheet->workbook().name(), [&] { ok = e.sheet->userEdit(e.row, e.col, e.value); });
        if (!ok) emit editRefused();
    }
    return any;
}

Value SheetModel::parseInput(const QString& text)
{
    if (text.isEmpty()) return Value();
    if (text.startsWith(QLatin1Char('\''))) return Value(text.mid(1));
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0) return Value(true);
    if (t.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) return Value(false);
    bool ok = false;
    const qlonglong i = t.toLongLong(&ok);
    if (ok && t == text) return Value(i);
    const double d = t.toDouble(&ok);
    if (ok && t == text && std::isfinite(d)) return Value(d);
    return Value(text);
}

// ---------------------------------------------------------------- delegate

SheetDelegate::SheetDelegate(SheetWindow* window) : QStyledItemDelegate(window), window_(window) {}

void SheetDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    Worksheet& s = window_->sheet();
    const auto* view = qobject_cast<const SheetPane*>(option.widget);
    const int r = index.row() + 1, c = index.column() + 1;
    const QRect rect = option.rect;
    const DisplayStyle ds = s.displayStyle(r, c);
    const CellFormat& f = *ds.format;
    const double z = window_->zoomFactor();

    p->save();
    if (ds.fill != kNone) p->fillRect(rect, colorOf(ds.fill, Qt::white));

    // The text of this cell, or the part of a left neighbour's text that
    // runs over this empty cell.
    int srcCol = c;
    Value v = s.cellAt(r, c).value;
    QString text;
    if (!v.isEmpty()) {
        text = s.text(r, c);
    } else if (view) {
        for (int k = c - 1; k >= std::max(1, c - 12); --k) {
            const Cell& left = s.cellAt(r, k);
            if (left.value.isEmpty()) continue;
            if (left.value.isText() && !left.format.wrap &&
                (left.format.hAlign == align::General || left.format.hAlign == align::Left)) {
                srcCol = k;
                v = left.value;
                text = formatValue(left.value, left.format.numberFormat);
            }
            break;
        }
    }
    const CellFormat& tf = srcCol == c ? f : s.format(r, srcCol);
    const QFont font = window_->cellFont(tf);
    const QFontMetrics fm(font);
    const int pad = std::max(1, int(std::lround(2 * z)));
    QRect textRect = rect;
    bool overflowRight = false;  // the text runs on over the right grid line
    if (!text.isEmpty()) {
        if (srcCol != c && view) {
            const QRect src = view->visualRect(index.model()->index(index.row(), srcCol - 1));
            if (src.isValid() && src.height() > 0) textRect = QRect(src.left(), rect.top(), rect.right() - src.left() + 1, rect.height());
            else text.clear();
        }
    }
    if (!text.isEmpty()) {
        const Qt::Alignment al = alignmentOf(tf, v);
        const int need = fm.horizontalAdvance(text) + 2 * pad;
        const bool mayOverflow = v.isText() && !tf.wrap && (al & Qt::AlignLeft);
        if (mayOverflow && view) {
            // extend to the right over empty cells, up to the text's end
            int right = srcCol == c ? rect.right() : textRect.right();
            int x = textRect.left() + need;
            int k = c + 1;
            while (x > right && k <= s.maxColumns() && k <= c + 12 && s.cellAt(r, k).value.isEmpty()) {
                const QRect next = view->visualRect(index.model()->index(index.row(), k - 1));
                if (!next.isValid() || next.width() <= 0) break;
                right = next.right();
                ++k;
            }
            overflowRight = textRect.left() + need > rect.right() + 1 && right > rect.right();
            textRect.setRight(std::max(right, rect.right()));
        }
        p->setClipRect(rect);
        p->setFont(font);
        p->setPen(colorOf(srcCol == c ? ds.fontColor : tf.fontColor, Qt::black));
        const QRect inner = textRect.adjusted(pad, 0, -pad, 0);
        if (tf.wrap) p->drawText(inner, int(al) | Qt::TextWordWrap, text);
        else p->drawText(inner, int(al | Qt::TextSingleLine), text);
        p->setClipping(false);
    }

    if (s.displayGridlines() && ds.fill == kNone && !window_->isPicture()) {
        p->setPen(kGrid);
        if (!overflowRight) p->drawLine(rect.topRight(), rect.bottomRight());
        p->drawLine(rect.bottomLeft(), rect.bottomRight());
    }
    if ((option.state & QStyle::State_Selected) && view && view->currentIndex() != index && !window_->isPicture())
        p->fillRect(rect, QColor(0, 0, 0, 34));
    p->restore();
}

QWidget* SheetDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(w)) {
        const CellFormat& f = window_->sheet().format(index.row() + 1, index.column() + 1);
        line->setFont(window_->cellFont(f));
        line->setFrame(false);
        line->setPalette(QApplication::palette());
        line->setStyleSheet(QStringLiteral("QLineEdit{border:2px solid #217346;background:white;padding:0px;}"));
    }
    window_->application().setBusy(true);  // a cell in edit mode: the program's calls wait
    return w;
}

void SheetDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    window_->application().setBusy(false);
    QStyledItemDelegate::destroyEditor(editor, index);
}

void SheetDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    QStyledItemDelegate::setEditorData(editor, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setModified(false);
        line->setProperty(kOpenedText, line->text());
    }
}

void SheetDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (quiet_)
        if (auto* line = qobject_cast<QLineEdit*>(editor);
            line && !line->isModified() && line->text() == line->property(kOpenedText).toString())
            return;
    QStyledItemDelegate::setModelData(editor, model, index);
}

void SheetDelegate::endQuietly(const std::function<void()>& end)
{
    const QScopedValueRollback<bool> quiet(quiet_, true);
    end();
}

bool SheetDelegate::eventFilter(QObject* editor, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) window_->moveDownAfterEdit_ = true;
    }
    // The window lost the focus to another (a click on the main window's
    // command): Qt's delegate ends the edit, as a command would end it.
    if (e->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(e)->reason() == Qt::ActiveWindowFocusReason) {
        bool taken = false;
        endQuietly([&] { taken = QStyledItemDelegate::eventFilter(editor, e); });
        return taken;
    }
    return QStyledItemDelegate::eventFilter(editor, e);
}

void SheetDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    editor->setGeometry(option.rect.adjusted(-1, -1, 1, 1));
}

// ---------------------------------------------------------------- pane

SheetPane::SheetPane(SheetWindow* window, Role role) : CellEditorView(window), window_(window), role_(role)
{
    setFrameShape(QFrame::NoFrame);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setAutoScroll(role == Main);
    viewport()->setAutoFillBackground(false);
    // the delegate marks the selection itself; the style's row panel must
    // not paint the highlight colour under the cells
    QPalette pal = palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(g, QPalette::Highlight, Qt::transparent);
    setPalette(pal);
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(true);
    verticalHeader()->setHighlightSections(true);
    const QString headerStyle = QStringLiteral(
        "QHeaderView{background:#F3F3F3;}"
        "QHeaderView::section{background:#F3F3F3;color:#444444;border:0px;border-right:1px solid #D0D0D0;"
        "border-bottom:1px solid #D0D0D0;padding:0px;}"
        "QHeaderView::section:checked{background:#D3F0E0;color:#217346;}");
    horizontalHeader()->setStyleSheet(headerStyle);
    verticalHeader()->setStyleSheet(headerStyle);
    setStyleSheet(QStringLiteral("QTableCornerButton::section{background:#F3F3F3;border:0px;border-right:1px solid #D0D0D0;"
                                 "border-bottom:1px solid #D0D0D0;}"));
    if (role != Main) {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
}

QPoint SheetPane::hiddenLead() const
{
    Worksheet& s = window_->sheet();
    int x = 0, y = 0;
    if (role_ == Main || role_ == Top)
        for (int c = 1; c <= s.splitColumn(); ++c) x += window_->columnPixels(c);
    if (role_ == Main || role_ == Left)
        for (int r = 1; r <= s.splitRow(); ++r) y += window_->rowPixels(r);
    return QPoint(x, y);
}

QRect SheetPane::shapeRect(const xl::Shape& sh) const
{
    if (!sh.visible || !model()) return QRect();
    const QModelIndex anchor = model()->index(sh.row - 1, sh.column - 1);
    if (!anchor.isValid() || isRowHidden(anchor.row()) || isColumnHidden(anchor.column())) return QRect();
    const QRect a = visualRect(anchor);
    if (!a.isValid()) return QRect();
    const double z = window_->zoomFactor();
    return QRect(a.topLeft(), QSize(int(std::lround(sh.width * z)), int(std::lround(sh.height * z))));
}

xl::Shape* SheetPane::shapeAt(const QPoint& pos)
{
    auto& shapes = window_->sheet().shapes();
    for (auto it = shapes.rbegin(); it != shapes.rend(); ++it)
        if (shapeRect(*it).contains(pos)) return &*it;
    return nullptr;
}

void SheetPane::paintEvent(QPaintEvent* e)
{
    Worksheet& s = window_->sheet();
    {
        QPainter p(viewport());
        p.fillRect(e->rect(), Qt::white);
        const QPixmap& bg = window_->backgroundPixmap();
        if (!bg.isNull()) {
            // the picture scrolls with the cells, from the sheet's first cell
            const QPoint lead = hiddenLead();
            const int ox = horizontalOffset() + lead.x(), oy = verticalOffset() + lead.y();
            p.drawTiledPixmap(viewport()->rect(), bg, QPoint(ox % bg.width(), oy % bg.height()));
        }
    }
    CellEditorView::paintEvent(e);
    QPainter p(viewport());
    paintBorders(p, e->rect());
    // the active cell
    const QModelIndex cur = currentIndex();
    if (cur.isValid() && !window_->isPicture() && !isRowHidden(cur.row()) && !isColumnHidden(cur.column())) {
        const QRect r = visualRect(cur);
        if (r.isValid()) {
            p.setPen(QPen(kFrame, 2));
            p.setBrush(Qt::NoBrush);
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
    }
    // shapes
    for (const xl::Shape& sh : s.shapes()) {
        if (window_->isPicture() && !sh.printObject) continue;
        const QRect r = shapeRect(sh);
        if (r.isEmpty()) continue;
        if (sh.fillVisible) p.fillRect(r, colorOf(sh.fill, Qt::white));
        if (sh.lineVisible) {
            p.setPen(QPen(colorOf(sh.lineColor, Qt::black), 1));
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
        if (sh.checkBox) {
            paintCheckBox(p, sh, r);
            continue;
        }
        if (!sh.text.isEmpty()) {
            QFont f = window_->cellFont(CellFormat());
            p.setFont(f);
            p.setPen(colorOf(sh.textColor, Qt::black));
            p.drawText(r, Qt::AlignCenter, sh.text);
        }
    }
    // the line of the frozen panes
    if (window_->isPicture()) return;
    p.setPen(QPen(kFreezeLine, 1));
    const QRect vr = viewport()->rect();
    if ((role_ == Corner || role_ == Top)) p.drawLine(vr.bottomLeft(), vr.bottomRight());
    if ((role_ == Corner || role_ == Left)) p.drawLine(vr.topRight(), vr.bottomRight());
}

void SheetPane::paintCheckBox(QPainter& p, const xl::Shape& sh, const QRect& r) const
{
    Worksheet& s = window_->sheet();
    const bool ticked = sh.linkRow > 0 && sh.linkColumn > 0 && s.cellAt(sh.linkRow, sh.linkColumn).value.toBool();
    QStyleOptionButton box;
    box.initFrom(this);
    box.state = QStyle::State_Enabled | (ticked ? QStyle::State_On : QStyle::State_Off);
    const int side = std::min(r.height() - 2, style()->pixelMetric(QStyle::PM_IndicatorWidth, &box, this));
    box.rect = QRect(r.left() + 2, r.top() + (r.height() - side) / 2, side, side);
    p.save();
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &p, this);
    CellFormat small;
    small.font.size = 8;
    p.setFont(window_->cellFont(small));
    p.setPen(colorOf(sh.textColor, Qt::black));
    p.drawText(r.adjusted(side + 6, 0, 0, 0), int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine), sh.text);
    p.restore();
}

void SheetPane::paintBorders(QPainter& p, const QRect& area)
{
    Worksheet& s = window_->sheet();
    int r0 = rowAt(area.top()), r1 = rowAt(area.bottom());
    int c0 = columnAt(area.left()), c1 = columnAt(area.right());
    if (r0 < 0 || c0 < 0) return;
    if (r1 < 0) r1 = model()->rowCount() - 1;
    if (c1 < 0) c1 = model()->columnCount() - 1;
    r1 = std::min(r1, s.usedRows());  // 0-based index of the last used row + 1 (its top neighbour)
    c1 = std::min(c1, s.usedColumns());
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int row = r0; row <= r1; ++row) {
        if (isRowHidden(row)) continue;
        for (int col = c0; col <= c1; ++col) {
            if (isColumnHidden(col)) continue;
            const CellFormat& f = s.format(row + 1, col + 1);
            const Border* e = f.edges;
            if (!e[Left].visible() && !e[Top].visible() && !e[Bottom].visible() && !e[Right].visible()) continue;
            const QRect r = visualRect(model()->index(row, col));
            if (!r.isValid()) continue;
            // each line lies on the grid line: the last pixel column / row of
            // the cell on its left / above
            const int x0 = r.left() - 1, x1 = r.right(), y0 = r.top() - 1, y1 = r.bottom();
            if (e[Right].visible()) drawEdge(p, e[Right], QPoint(x1, y0), QPoint(x1, y1));
            if (e[Bottom].visible()) drawEdge(p, e[Bottom], QPoint(x0, y1), QPoint(x1, y1));
            if (e[Left].visible()) drawEdge(p, e[Left], QPoint(x0, y0), QPoint(x0, y1));
            if (e[Top].visible()) drawEdge(p, e[Top], QPoint(x0, y0), QPoint(x1, y0));
        }
    }
}

void SheetPane::moveDown()
{
    const QModelIndex next = moveCursor(MoveDown, Qt::NoModifier);
    if (next.isValid()) selectionModel()->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect);
}

bool SheetPane::endEdit()
{
    if (!openEditor()) return false;
    window_->delegate_->endQuietly([this] { commitAndCloseEditor(QAbstractItemDelegate::NoHint); });
    return true;
}

void SheetPane::editorClosed(QAbstractItemDelegate::EndEditHint)
{
    if (window_->moveDownAfterEdit_) {
        window_->moveDownAfterEdit_ = false;
        moveDown();
    }
}

void SheetPane::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        if (xl::Shape* sh = shapeAt(e->position().toPoint())) {
            // A cell typed in and left for the button is written before it.
            window_->commitPendingEdit();
            sh = shapeAt(e->position().toPoint());  // the edit may change the shapes
            if (!sh) return;
            if (sh->checkBox && sh->linkRow > 0 && sh->linkColumn > 0) {
                Worksheet& s = window_->sheet();
                const int row = sh->linkRow, col = sh->linkColumn;  // the write may change the shapes
                const bool ticked = s.cellAt(row, col).value.toBool();
                RunGuarded(window_->workbook().name(), [&s, row, col, ticked] { s.buttonWrite(s.cells(row, col), Value(!ticked)); });
                viewport()->update();
            } else if (sh->onClick) {
                const auto click = sh->onClick;  // the handler may change the shapes
                RunGuarded(window_->workbook().name(), click);
            }
            return;
        }
    }
    CellEditorView::mousePressEvent(e);
}

void SheetPane::keyPressEvent(QKeyEvent* e)
{
    if (e->matches(QKeySequence::Copy)) {
        window_->copySelection();
        return;
    }
    if (e->matches(QKeySequence::Paste)) {
        window_->userPasteText(QGuiApplication::clipboard()->text());
        return;
    }
    if (e->key() == Qt::Key_Delete && state() != EditingState) {
        window_->userDeleteSelection();
        return;
    }
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && state() != EditingState) {
        moveDown();
        return;
    }
    CellEditorView::keyPressEvent(e);
}

void SheetPane::contextMenuEvent(QContextMenuEvent* e)
{
    QMenu menu(this);
    for (const ContextMenuItem& item : window_->sheet().contextMenuItems()) {
        const auto action = item.action;
        QAction* a = menu.addAction(item.caption, this, [this, action] {
            if (action) RunGuarded(window_->workbook().name(), action);
        });
        if (item.enabled) a->setEnabled(item.enabled());
    }
    if (!menu.isEmpty()) menu.addSeparator();
    menu.addAction(QStringLiteral("コピー(&C)"), this,
                   guardedSlot(window_->workbook().name(), [this] { window_->copySelection(); }));
    menu.addAction(QStringLiteral("貼り付け(&P)"), this,
                   [this] { window_->userPasteText(QGuiApplication::clipboard()->text()); });
    ExecMenu(menu, e->globalPos());
}

bool SheetPane::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (index.isValid() && (trigger & (DoubleClicked | AnyKeyPressed | EditKeyPressed))) {
        if (!window_->sheet().userCanEdit(index.row() + 1, index.column() + 1)) {
            window_->refuseEdit();
            return false;
        }
    }
    return CellEditorView::edit(index, trigger, event);
}

QModelIndex SheetPane::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex cur = currentIndex();
    if (!cur.isValid() || !model()) return CellEditorView::moveCursor(action, modifiers);
    Worksheet& s = window_->sheet();
    const int rows = model()->rowCount(), cols = model()->columnCount();
    int r = cur.row(), c = cur.column();
    auto stepRow = [&](int from, int dir) {
        for (int x = from + dir; x >= 0 && x < rows; x += dir)
            if (!s.isRowHidden(x + 1)) return x;
        return from;
    };
    auto stepCol = [&](int from, int dir) {
        for (int x = from + dir; x >= 0 && x < cols; x += dir)
            if (!s.isColumnHidden(x + 1)) return x;
        return from;
    };
    switch (action) {
    case MoveUp: r = stepRow(r, -1); break;
    case MoveDown: r = stepRow(r, +1); break;
    case MoveLeft:
    case MovePrevious: c = stepCol(c, -1); break;
    case MoveRight:
    case MoveNext: c = stepCol(c, +1); break;
    case MoveHome:
        c = stepCol(-1, +1);
        if (modifiers & Qt::ControlModifier) r = stepRow(-1, +1);
        break;
    default: return CellEditorView::moveCursor(action, modifiers);
    }
    return model()->index(r, c);
}

// ---------------------------------------------------------------- window

SheetWindow::SheetWindow(Application& app, Workbook& book, QWidget* parent) : SheetWindow(app, book, static_cast<Worksheet*>(nullptr))
{
    if (parent) setParent(parent, Qt::Window);
}

SheetWindow::SheetWindow(Application& app, Workbook& book, Worksheet* pinned)
    : QWidget(nullptr, Qt::Window), app_(app), book_(book), pinned_(pinned), picture_(pinned != nullptr)
{
    setWindowTitle(book.name());
    resize(1280, 820);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    formulaBar_ = new QWidget(this);
    auto* fb = new QHBoxLayout(formulaBar_);
    fb->setContentsMargins(4, 3, 4, 3);
    fb->setSpacing(4);
    nameBox_ = new LineBox(text_box::kNoLimit, formulaBar_);
    nameBox_->setReadOnly(true);
    nameBox_->setFixedWidth(120);
    auto* fx = new QLabel(QStringLiteral("<i>fx</i>"), formulaBar_);
    fx->setFixedWidth(24);
    fx->setAlignment(Qt::AlignCenter);
    formulaEdit_ = new LineBox(text_box::kNoLimit, formulaBar_);  // a cell takes Qt's most
    fb->addWidget(nameBox_);
    fb->addWidget(fx);
    fb->addWidget(formulaEdit_, 1);
    formulaBar_->setStyleSheet(QStringLiteral("QWidget{background:#FFFFFF;} QLineEdit{border:1px solid #C8C8C8;padding:1px 3px;}"));
    outer->addWidget(formulaBar_);

    auto* host = new QWidget(this);
    gridHost_ = host;
    auto* grid = new QGridLayout(host);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    delegate_ = new SheetDelegate(this);
    for (int i = 0; i < 4; ++i) {
        panes_[i] = new SheetPane(this, SheetPane::Role(i));
        panes_[i]->setModel(&model_);
        panes_[i]->setItemDelegate(delegate_);
    }
    selection_ = panes_[SheetPane::Main]->selectionModel();
    for (int i = 0; i < 3; ++i) {
        QItemSelectionModel* own = panes_[i]->selectionModel();
        panes_[i]->setSelectionModel(selection_);
        delete own;
    }
    grid->addWidget(panes_[SheetPane::Corner], 0, 0);
    grid->addWidget(panes_[SheetPane::Top], 0, 1);
    grid->addWidget(panes_[SheetPane::Left], 1, 0);
    grid->addWidget(panes_[SheetPane::Main], 1, 1);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(1, 1);
    outer->addWidget(host, 1);

    // the scrolled panes move together
    SheetPane* main = panes_[SheetPane::Main];
    SheetPane* top = panes_[SheetPane::Top];
    SheetPane* left = panes_[SheetPane::Left];
    followScrolling(main->horizontalScrollBar(), top->horizontalScrollBar());
    followScrolling(top->horizontalScrollBar(), main->horizontalScrollBar());
    followScrolling(main->verticalScrollBar(), left->verticalScrollBar());
    followScrolling(left->verticalScrollBar(), main->verticalScrollBar());

    bottom_ = new QWidget(this);
    auto* bl = new QHBoxLayout(bottom_);
    bl->setContentsMargins(0, 0, 0, 0);
    tabs_ = new QTabBar(bottom_);
    tabs_->setShape(QTabBar::RoundedSouth);
    tabs_->setDrawBase(false);
    tabs_->setExpanding(false);
    tabs_->setStyleSheet(QStringLiteral(
        "QTabBar::tab{background:#F3F3F3;color:#444;border:1px solid #C8C8C8;border-top:0px;padding:3px 14px;}"
        "QTabBar::tab:selected{background:#FFFFFF;color:#217346;font-weight:bold;border-bottom:3px solid #217346;}"));
    bl->addWidget(tabs_);
    bl->addStretch(1);
    bottom_->setStyleSheet(QStringLiteral("QWidget{background:#F3F3F3;}"));
    outer->addWidget(bottom_);
    connect(tabs_, &QTabBar::currentChanged, this, guardedSlot(book_.name(), [this](int i) {
        if (syncing_ || i < 0) return;
        if (Worksheet* s = book_.findSheet(tabs_->tabText(i))) book_.activate(*s);
    }));

    statusBar_ = new QStatusBar(this);
    statusBar_->setSizeGripEnabled(false);
    statusMessage_ = new QLabel(statusBar_);
    statusStats_ = new QLabel(statusBar_);
    statusZoom_ = new QLabel(statusBar_);
    statusBar_->addWidget(statusMessage_, 1);
    statusBar_->addPermanentWidget(statusStats_);
    statusBar_->addPermanentWidget(statusZoom_);
    statusBar_->setStyleSheet(QStringLiteral("QStatusBar{background:#217346;color:white;} QLabel{color:white;padding:0 8px;}"));
    outer->addWidget(statusBar_);

    connect(&model_, &SheetModel::editRefused, this, guardedSlot(book_.name(), [this] { refuseEdit(); }));
    // A current cell the sheet refuses is put back (no command), else the
    // user's selection runs guarded: guarded by onSelectionChanged.
    connect(selection_, &QItemSelectionModel::currentChanged, this, &SheetWindow::onCurrentChanged);
    // guarded by onSelectionChanged (the user's selection runs guarded)
    connect(selection_, &QItemSelectionModel::selectionChanged, this, [this] { onSelectionChanged(); });
    connect(formulaEdit_, &QLineEdit::returnPressed, this, guardedSlot(book_.name(), [this] {
        if (!shown_) return;
        formulaEdit_->setModified(false);
        userType(shown_->activeRow(), shown_->activeColumn(), formulaEdit_->text());
        panes_[SheetPane::Main]->setFocus();
    }));

    flushTimer_.setSingleShot(true);
    flushTimer_.setInterval(0);
    // not a command: the panes shown again after the sheet's changes
    connect(&flushTimer_, &QTimer::timeout, this, &SheetWindow::flush);
    subscription_ = app_.subscribe([this](const Notice& n) { onNotice(n); });
    if (picture_) {
        for (SheetPane* p : panes_) p->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        main->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        main->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        formulaBar_->hide();
        bottom_->hide();
        statusBar_->hide();
    } else {
        app_.setClipboardSink([](const QString& text) {
            if (QGuiApplication::instance()) QGuiApplication::clipboard()->setText(text);
        });
        QCoreApplication::instance()->installEventFilter(this);
    }
    lastVisible_ = app_.isVisible();
    lastWindowState_ = app_.windowState();
    flush();
}

SheetWindow::~SheetWindow()
{
    if (!released_) letGo();
}

void SheetWindow::letGo()
{
    app_.unsubscribe(subscription_);
    if (picture_) return;
    app_.setClipboardSink(nullptr);
    app_.setBusy(false);
}

void SheetWindow::release()
{
    if (released_) return;
    hide();
    letGo();
    released_ = true;
    if (!picture_) QCoreApplication::instance()->removeEventFilter(this);
    flushTimer_.stop();
    for (QObject* from : {static_cast<QObject*>(selection_), static_cast<QObject*>(&model_),
                          static_cast<QObject*>(tabs_), static_cast<QObject*>(formulaEdit_)})
        from->disconnect(this);
    shown_ = pinned_ = nullptr;
    model_.forget();
}

QImage SheetWindow::renderPicture(const Range& block)
{
    Worksheet& s = block.worksheet();
    SheetWindow w(s.application(), s.workbook(), &s);
    w.setAttribute(Qt::WA_DontShowOnScreen);
    w.model_.setMinimumExtent(block.lastRow() + 1, block.lastColumn() + 1);
    w.flush();
    int x0 = 0, y0 = 0, width = 0, height = 0;
    for (int c = 1; c < block.column(); ++c) x0 += w.columnPixels(c);
    for (int c = block.column(); c <= block.lastColumn(); ++c) width += w.columnPixels(c);
    for (int r = 1; r < block.row(); ++r) y0 += w.rowPixels(r);
    for (int r = block.row(); r <= block.lastRow(); ++r) height += w.rowPixels(r);
    if (width <= 0 || height <= 0) return QImage();
    w.resize(width, height);
    w.show();
    // Whatever placed the window as it showed, it is drawn at the block's
    // size.
    if (w.size() != QSize(width, height)) w.resize(width, height);
    SheetPane* main = w.pane(SheetPane::Main);
    main->refreshGeometry();
    main->horizontalScrollBar()->setValue(x0);
    main->verticalScrollBar()->setValue(y0);
    QImage img = main->viewport()->grab(QRect(0, 0, width, height)).toImage();
    w.hide();
    return img;
}

Worksheet& SheetWindow::sheet() const
{
    if (shown_) return *shown_;
    return book_.activeSheet();
}

// A picture is drawn at 100 %, whatever the sheet's zoom.
double SheetWindow::zoomFactor() const { return (shown_ && !picture_ ? shown_->zoom() : 100) / 100.0; }

int SheetWindow::columnPixels(int col) const
{
    const Worksheet& s = sheet();
    if (s.isColumnHidden(col)) return 0;
    const double chars = s.columnWidth(col);
    if (chars <= 0) return 0;
    return std::max(2, int(std::lround((chars * 7.0 + 5.0) * zoomFactor())));
}

int SheetWindow::rowPixels(int row) const
{
    const Worksheet& s = sheet();
    if (s.isRowHidden(row)) return 0;
    return std::max(2, int(std::lround(s.rowHeight(row) * 96.0 / 72.0 * zoomFactor())));
}

QFont SheetWindow::cellFont(const CellFormat& f) const
{
    const Font& standard = sheet().standardFont();
    const QString family = !f.font.name.isEmpty() ? f.font.name : standard.name;
    const double size = f.font.name.isEmpty() && f.font.size == Font().size ? standard.size : f.font.size;
    const int px = std::max(4, int(std::lround(size * 96.0 / 72.0 * zoomFactor())));
    const QString key = family + QLatin1Char('|') + QString::number(px) + QLatin1Char('|') +
                        QChar(u'0' + (f.font.bold ? 1 : 0) + (f.font.italic ? 2 : 0) + (f.font.underline ? 4 : 0));
    auto it = fontCache_.constFind(key);
    if (it != fontCache_.cend()) return *it;
    QFont font(QApplication::font());
    if (!family.isEmpty()) font.setFamilies({family, QApplication::font().family()});
    font.setPixelSize(px);
    font.setBold(f.font.bold);
    font.setItalic(f.font.italic);
    font.setUnderline(f.font.underline);
    if (fontCache_.size() > 256) fontCache_.clear();
    fontCache_.insert(key, font);
    return font;
}

void SheetWindow::onNotice(const Notice& n)
{
    if (n.workbook && n.workbook != &book_) return;
    switch (n.kind) {
    case Notice::Cells:
        if (n.sheet == shown_) cellsPending_ = true;
        break;
    case Notice::Layout:
        if (n.sheet == shown_) layoutPending_ = true;
        break;
    case Notice::Sheets: sheetsPending_ = true; break;
    case Notice::Display:
        displayPending_ = true;
        // screen updating off: the grid keeps what it shows until it comes back
        if (!picture_) gridHost_->setUpdatesEnabled(app_.screenUpdating());
        break;
    case Notice::Selection:
        if (n.sheet == shown_) selectionPending_ = true;
        break;
    }
    schedule();
}

void SheetWindow::schedule()
{
    if (app_.screenUpdating() && !flushTimer_.isActive()) flushTimer_.start();
}

bool SheetWindow::commitPendingEdit()
{
    bool any = false;
    for (SheetPane* p : panes_)
        if (p && p->endEdit()) any = true;
    // The model runs an edit once its editor has closed: run it now, and
    // what an editor closed before has queued (the window lost the focus
    // to the click that starts the command).
    if (model_.runQueuedEdits()) any = true;
    if (!any && shown_ && formulaEdit_ && formulaEdit_->isModified() && focusWidget() == formulaEdit_) {
        formulaEdit_->setModified(false);
        userType(shown_->activeRow(), shown_->activeColumn(), formulaEdit_->text());
        any = true;
    }
    return any;
}

void SheetWindow::flush()
{
    flushTimer_.stop();
    if (sheetsPending_) {
        sheetsPending_ = false;
        Worksheet* active = pinned_ ? pinned_ : book_.sheetCount() ? &book_.activeSheet() : nullptr;
        if (active != shown_) showSheet(active);
        rebuildTabs();
    }
    if (!shown_) return;
    if (displayPending_) {
        displayPending_ = false;
        applyDisplay();
    }
    if (model_.refreshExtent()) layoutPending_ = true;
    if (layoutPending_) {
        layoutPending_ = false;
        applyLayout();
    }
    if (selectionPending_) {
        selectionPending_ = false;
        syncSelectionFromSheet();
    }
    if (cellsPending_) {
        cellsPending_ = false;
        for (SheetPane* p : panes_) p->viewport()->update();
        updateFormulaBar();
        updateStatus();
    }
}

void SheetWindow::showSheet(Worksheet* s)
{
    shown_ = s;
    model_.setSheet(s);
    layoutPending_ = selectionPending_ = cellsPending_ = true;
}

void SheetWindow::rebuildTabs()
{
    syncing_ = true;
    while (tabs_->count()) tabs_->removeTab(0);
    int current = -1;
    for (int i = 1; i <= book_.sheetCount(); ++i) {
        Worksheet& s = book_.sheet(i);
        if (!s.isVisible()) continue;
        const int t = tabs_->addTab(s.name());
        if (&s == shown_) current = t;
    }
    if (current >= 0) tabs_->setCurrentIndex(current);
    syncing_ = false;
    bottom_->setVisible(book_.displayWorkbookTabs() && !picture_);
}

void SheetWindow::applyDisplay()
{
    if (picture_) return;
    formulaBar_->setVisible(app_.displayFormulaBar());
    statusBar_->setVisible(app_.displayStatusBar());
    bottom_->setVisible(book_.displayWorkbookTabs());
    statusMessage_->setText(app_.statusBar().isEmpty() ? kReady : app_.statusBar());
    if (app_.isVisible() != lastVisible_ || app_.windowState() != lastWindowState_) {
        if (app_.windowState() == window::Minimized && lastWindowState_ != window::Minimized)
            restoreState_ = lastWindowState_;
        lastVisible_ = app_.isVisible();
        lastWindowState_ = app_.windowState();
        if (!lastVisible_) hide();
        else if (lastWindowState_ == window::Maximized) showMaximized();
        else if (lastWindowState_ == window::Minimized) showMinimized();
        else showNormal();
    }
    if (app_.screenUpdating()) {
        cellsPending_ = true;  // screen updating came back: show everything written meanwhile
        layoutPending_ = true;
    }
}

void SheetWindow::applyLayout()
{
    Worksheet& s = *shown_;
    const double z = zoomFactor();
    const int sr = picture_ ? 0 : std::min(s.splitRow(), model_.rowCount());
    const int sc = picture_ ? 0 : std::min(s.splitColumn(), model_.columnCount());
    const bool headings = s.displayHeadings() && !picture_;
    QFont headerFont(QApplication::font());
    headerFont.setPixelSize(std::max(6, int(std::lround(11 * z))));
    const QFontMetrics hfm(headerFont);
    const int vHeaderWidth = hfm.horizontalAdvance(QString(QString::number(model_.rowCount()).size(), QLatin1Char('9'))) +
                             int(std::lround(12 * z));
    const int hHeaderHeight = hfm.height() + int(std::lround(5 * z));

    const bool showCorner = sr > 0 && sc > 0, showTop = sr > 0, showLeft = sc > 0;
    panes_[SheetPane::Corner]->setVisible(showCorner);
    panes_[SheetPane::Top]->setVisible(showTop);
    panes_[SheetPane::Left]->setVisible(showLeft);

    const int rows = model_.rowCount(), cols = model_.columnCount();
    std::vector<int> colPx(size_t(cols) + 1), rowPx(size_t(rows) + 1);
    for (int c = 1; c <= cols; ++c) colPx[c] = columnPixels(c);
    for (int r = 1; r <= rows; ++r) rowPx[r] = rowPixels(r);

    for (SheetPane* p : panes_) {
        const SheetPane::Role role = p->role();
        const bool hidesFrozenRows = role == SheetPane::Main || role == SheetPane::Left;
        const bool hidesFrozenCols = role == SheetPane::Main || role == SheetPane::Top;
        QHeaderView* hh = p->horizontalHeader();
        QHeaderView* vh = p->verticalHeader();
        hh->setFont(headerFont);
        vh->setFont(headerFont);
        hh->setDefaultSectionSize(std::max(2, int(std::lround((s.standardWidth() * 7 + 5) * z))));
        vh->setDefaultSectionSize(std::max(2, int(std::lround(s.standardHeight() * 96.0 / 72.0 * z))));
        for (int c = 1; c <= cols; ++c) {
            const bool hide = colPx[c] == 0 || (hidesFrozenCols && c <= sc);
            p->setColumnHidden(c - 1, hide);
            if (!hide && p->columnWidth(c - 1) != colPx[c]) p->setColumnWidth(c - 1, colPx[c]);
        }
        for (int r = 1; r <= rows; ++r) {
            const bool hide = rowPx[r] == 0 || (hidesFrozenRows && r <= sr);
            p->setRowHidden(r - 1, hide);
            if (!hide && p->rowHeight(r - 1) != rowPx[r]) p->setRowHeight(r - 1, rowPx[r]);
        }
        p->clearSpans();
        for (const QRect& m : s.merges()) p->setSpan(m.top() - 1, m.left() - 1, m.height(), m.width());
        // headings on the outer panes only
        const bool leftmost = role == SheetPane::Corner || role == SheetPane::Left ||
                              (role == SheetPane::Top && !showCorner) || (role == SheetPane::Main && !showLeft);
        const bool topmost = role == SheetPane::Corner || role == SheetPane::Top ||
                             (role == SheetPane::Left && !showCorner) || (role == SheetPane::Main && !showTop);
        vh->setVisible(headings && leftmost);
        hh->setVisible(headings && topmost);
        vh->setFixedWidth(vHeaderWidth);
        hh->setFixedHeight(hHeaderHeight);
    }
    int frozenH = 0, frozenW = 0;
    for (int r = 1; r <= sr; ++r) frozenH += rowPx[r];
    for (int c = 1; c <= sc; ++c) frozenW += colPx[c];
    const int topH = frozenH + (headings ? hHeaderHeight : 0) + 1;
    const int leftW = frozenW + (headings ? vHeaderWidth : 0) + 1;
    if (showTop) {
        panes_[SheetPane::Top]->setFixedHeight(topH);
        panes_[SheetPane::Corner]->setFixedHeight(topH);
    }
    if (showLeft) {
        panes_[SheetPane::Left]->setFixedWidth(leftW);
        panes_[SheetPane::Corner]->setFixedWidth(leftW);
    }
    for (SheetPane* p : {panes_[SheetPane::Corner], panes_[SheetPane::Top]}) p->verticalScrollBar()->setValue(0);
    for (SheetPane* p : {panes_[SheetPane::Corner], panes_[SheetPane::Left]}) p->horizontalScrollBar()->setValue(0);
    statusZoom_->setText(QStringLiteral("%1%").arg(s.zoom()));
    for (SheetPane* p : panes_) p->viewport()->update();
}

void SheetWindow::syncSelectionFromSheet()
{
    if (picture_) return;
    Worksheet& s = *shown_;
    const QModelIndex cur = model_.index(s.activeRow() - 1, s.activeColumn() - 1);
    if (!cur.isValid()) return;
    syncing_ = true;
    const Range& sel = s.selection();
    if (selection_->currentIndex() != cur) selection_->setCurrentIndex(cur, QItemSelectionModel::NoUpdate);
    const QModelIndex a = model_.index(sel.row() - 1, sel.column() - 1);
    const QModelIndex b = model_.index(std::min(sel.lastRow(), model_.rowCount()) - 1,
                                       std::min(sel.lastColumn(), model_.columnCount()) - 1);
    if (a.isValid() && b.isValid()) selection_->select(QItemSelection(a, b), QItemSelectionModel::ClearAndSelect);
    syncing_ = false;
    // keep the active cell in sight in the scrolled pane
    if (s.activeRow() > s.splitRow() && s.activeColumn() > s.splitColumn()) panes_[SheetPane::Main]->scrollTo(cur);
    updateFormulaBar();
    updateStatus();
    for (SheetPane* p : panes_) p->viewport()->update();
}

Range SheetWindow::selectedRange() const
{
    Worksheet& s = sheet();
    const QModelIndexList list = selection_->selectedIndexes();
    const QModelIndex cur = selection_->currentIndex();
    if (list.isEmpty()) {
        if (!cur.isValid()) return Range(&s, s.activeRow(), s.activeColumn(), s.activeRow(), s.activeColumn());
        return Range(&s, cur.row() + 1, cur.column() + 1, cur.row() + 1, cur.column() + 1);
    }
    int r1 = INT_MAX, c1 = INT_MAX, r2 = 0, c2 = 0;
    for (const QModelIndex& i : list) {
        r1 = std::min(r1, i.row());
        c1 = std::min(c1, i.column());
        r2 = std::max(r2, i.row());
        c2 = std::max(c2, i.column());
    }
    return Range(&s, r1 + 1, c1 + 1, r2 + 1, c2 + 1);
}

void SheetWindow::onCurrentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    if (syncing_ || !shown_ || !current.isValid()) return;
    if (!shown_->userCanSelect(current.row() + 1, current.column() + 1)) {
        syncing_ = true;
        if (previous.isValid()) selection_->setCurrentIndex(previous, QItemSelectionModel::ClearAndSelect);
        else selection_->clearCurrentIndex();
        syncing_ = false;
        return;
    }
    onSelectionChanged();
}

void SheetWindow::onSelectionChanged()
{
    if (syncing_ || !shown_) return;
    const QModelIndex cur = selection_->currentIndex();
    if (!cur.isValid()) return;
    const Range r = selectedRange();
    // the selection moves before the current cell: wait for currentChanged
    if (!r.contains(cur.row() + 1, cur.column() + 1)) return;
    if (r == shown_->selection() && shown_->activeRow() == cur.row() + 1 && shown_->activeColumn() == cur.column() + 1)
        return;
    RunGuarded(book_.name(), [&] { shown_->userSelect(r, cur.row() + 1, cur.column() + 1); });
    selectionPending_ = false;
    updateFormulaBar();
    updateStatus();
}

bool SheetWindow::userSelect(int row, int col, int row2, int col2)
{
    if (!app_.interactive()) return false;
    flush();
    if (!shown_->userCanSelect(row, col)) return false;
    if (row2 < row) row2 = row;
    if (col2 < col) col2 = col;
    const QModelIndex a = model_.index(row - 1, col - 1);
    if (!a.isValid()) return false;
    selection_->setCurrentIndex(a, QItemSelectionModel::ClearAndSelect);
    if (row2 != row || col2 != col) {
        const QModelIndex b = model_.index(row2 - 1, col2 - 1);
        selection_->select(QItemSelection(a, b), QItemSelectionModel::ClearAndSelect);
    }
    flush();
    return shown_->activeRow() == row && shown_->activeColumn() == col;
}

bool SheetWindow::userType(int row, int col, const QString& text)
{
    if (!app_.interactive()) return false;
    if (!shown_->userCanEdit(row, col)) {
        refuseEdit();
        return false;
    }
    bool ok = false;
    RunGuarded(book_.name(), [&] { ok = shown_->userEdit(row, col, SheetModel::parseInput(text)); });
    if (!ok && !shown_->userCanEdit(row, col)) refuseEdit();
    flush();
    return ok;
}

namespace {
// The characters a cell of the sheet holds.
constexpr int kSheetCellChars = 32767;
const QString kPasteTextCut = QStringLiteral("貼り付けた文字列のうち、セルに入りきらない部分（32767 文字を超える部分）は切り捨てました。");
}  // namespace

bool SheetWindow::userPasteText(const QString& tabText)
{
    if (!app_.interactive()) return false;
    // Only what lands is read: the block from the active cell to the
    // sheet's last row and column, each cell as long as a cell holds.
    const int row = shown_->activeRow(), col = shown_->activeColumn();
    TabTextBounds bounds;
    bounds.rows = shown_->maxRows() - row + 1;
    bounds.cols = shown_->maxColumns() - col + 1;
    bounds.cellChars = kSheetCellChars;
    bounds.quotes = true;
    const TabText text = ReadTabText(tabText, bounds);
    if (text.width() < 1) return true;
    std::vector<std::vector<Value>> lines(text.lines.size());
    for (size_t r = 0; r < lines.size(); ++r) {
        const QStringList& cells = text.lines[r].cells;
        lines[r].reserve(size_t(cells.size()));
        for (const QString& cell : cells) lines[r].push_back(SheetModel::parseInput(cell));
    }
    bool ok = false;
    const bool ran = RunGuarded(book_.name(), [&] { ok = shown_->userPasteLines(row, col, lines); });
    if (ran && !ok) refuseEdit();
    flush();
    // Cells and lines past the sheet's edge are left out silently, as a
    // spreadsheet does; a cell's text cut short is told in the status bar.
    if (ok && text.textCut) statusMessage_->setText(kPasteTextCut);
    return ok;
}

void SheetWindow::userDeleteSelection()
{
    if (!app_.interactive()) return;
    const Range r = selectedRange();
    Array2<Value> empty(r.rowCount(), r.columnCount());
    bool ok = false;
    if (RunGuarded(book_.name(), [&] { ok = shown_->userPaste(r.row(), r.column(), empty); }) && !ok) refuseEdit();
    flush();
}

void SheetWindow::copySelection()
{
    const Range r = selectedRange();
    QGuiApplication::clipboard()->setText(r.toTabText());
    app_.setCutCopyMode(true);
}

void SheetWindow::refuseEdit() { MsgBox(kProtectedMessage, btn::OkOnly | btn::Exclamation, book_.name()); }

QString SheetWindow::nameBoxText() const
{
    if (!shown_) return QString();
    const Range& sel = shown_->selection();
    for (const QString& n : book_.names()) {
        const auto r = book_.findName(n);
        if (r && *r == sel) return n;
    }
    return columnName(shown_->activeColumn()) + QString::number(shown_->activeRow());
}

QString SheetWindow::formulaText() const
{
    if (!shown_) return QString();
    return model_.data(model_.index(shown_->activeRow() - 1, shown_->activeColumn() - 1), Qt::EditRole).toString();
}

void SheetWindow::updateFormulaBar()
{
    nameBox_->setText(nameBoxText());
    if (!formulaEdit_->hasFocus()) formulaEdit_->setText(formulaText());
    formulaEdit_->setReadOnly(shown_ && !shown_->userCanEdit(shown_->activeRow(), shown_->activeColumn()));
}

void SheetWindow::updateStatus()
{
    statusMessage_->setText(app_.statusBar().isEmpty() ? kReady : app_.statusBar());
    const Range r = selectedRange();
    if (r.count() < 2 || r.count() > 100000) {
        statusStats_->clear();
        return;
    }
    int n = 0, numbers = 0;
    double sum = 0;
    for (int row = r.row(); row <= std::min(r.lastRow(), shown_->usedRows()); ++row)
        for (int col = r.column(); col <= std::min(r.lastColumn(), shown_->usedColumns()); ++col) {
            const Value& v = shown_->cellAt(row, col).value;
            if (v.isEmpty()) continue;
            ++n;
            if (v.kind() == Value::Kind::Int || v.kind() == Value::Kind::Real) {
                ++numbers;
                sum += v.toReal();
            }
        }
    if (n == 0) statusStats_->clear();
    else if (numbers == 0) statusStats_->setText(QStringLiteral("データの個数: %1").arg(n));
    else
        statusStats_->setText(QStringLiteral("平均: %1    データの個数: %2    合計: %3")
                                  .arg(Value(sum / numbers).toText())
                                  .arg(n)
                                  .arg(Value(sum).toText()));
}

QString SheetWindow::statusText() const
{
    return statusMessage_->text() + (statusStats_->text().isEmpty() ? QString() : QStringLiteral("  ") + statusStats_->text());
}

bool SheetWindow::tabsShown() const { return !bottom_->isHidden(); }

QStringList SheetWindow::tabNames() const
{
    QStringList out;
    for (int i = 0; i < tabs_->count(); ++i) out << tabs_->tabText(i);
    return out;
}

const QPixmap& SheetWindow::backgroundPixmap()
{
    const QString path = shown_ ? shown_->backgroundPicture() : QString();
    const int zoom = shown_ ? shown_->zoom() : 100;
    if (path != bgPath_ || zoom != bgZoom_) {
        bgPath_ = path;
        bgZoom_ = zoom;
        bg_ = QPixmap();
        if (!path.isEmpty()) {
            const QImage img(path);
            if (!img.isNull()) bg_ = QPixmap::fromImage(zoom == 100 ? img : img.scaled(img.size() * (zoom / 100.0)));
        }
    }
    return bg_;
}

namespace {
// What the planner does to a window: a click, a key, a drop.
bool isPlannersInput(QEvent::Type t)
{
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: return true;
    default: return false;
    }
}
}  // namespace

bool SheetWindow::eventFilter(QObject* watched, QEvent* e)
{
    if (released_ || app_.interactive() || !watched->isWidgetType() || !isPlannersInput(e->type())) return false;
    auto* w = static_cast<QWidget*>(watched);
    if (w != this && !isAncestorOf(w)) return false;
    for (const QWidget* p = w; p && p != this; p = p->parentWidget())
        if (qobject_cast<const QScrollBar*>(p)) return false;
    return true;
}

void SheetWindow::closeEvent(QCloseEvent* e)
{
    // Nothing to save (the roster lives in the database) and nothing to
    // end: the close box minimises the window. It stays in the window
    // manager's list, and whatever brings the sheet forward shows it again.
    e->ignore();
    if (!released_) showMinimized();
}

void SheetWindow::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Shown again by a way back after the application was made invisible:
    // the application is visible as its window is.
    if (picture_ || released_ || app_.isVisible()) return;
    lastVisible_ = true;
    app_.setVisible(true);
}

void SheetWindow::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange && !picture_ && !released_) followMinimised();
}

void SheetWindow::followMinimised()
{
    const bool minimised = isMinimized();
    if (minimised == (app_.windowState() == window::Minimized)) return;
    if (minimised) restoreState_ = app_.windowState();
    lastWindowState_ = minimised ? window::Minimized : restoreState_;
    app_.setWindowState(lastWindowState_);
}

}  // namespace ros::xl
