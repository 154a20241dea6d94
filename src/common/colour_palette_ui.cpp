#include "common/colour_palette_ui.h"

#include "common/colour_pick.h"
#include "common/colour_ui.h"
#include "common/dialog_place_ui.h"
#include "common/flex_grid_ui.h"
#include "common/state.h"
#include "common/colour_codes.h"
#include "common/shift_colours.h"
#include "platform/os/vb.h"
#include "platform/ui/guarded_slot.h"
#include "platform/ui/nested_loop_ui.h"

#include <algorithm>

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace ros {

frmColorPalette::frmColorPalette(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmColorPalette"));
    setWindowTitle(QStringLiteral("カラーパレット"));
    setFixedSize(TwipsToPxX(1950), TwipsToPxY(4935));
    const int frameH = TwipsToPxY(900);

    grid_ = new FlexGrid(this);
    grid_->setObjectName(QStringLiteral("flx_ColorPalette"));
    grid_->setGeometry(0, 0, width(), height() - frameH);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    GridData& g = grid_->data();
    const int n = PaletteCount();
    g.setRedraw(false);
    g.setCols(2);
    g.setRows(n + 1);
    g.setFixedRows(1);
    g.setFixedCols(1);
    g.setTextMatrix(0, 0, QStringLiteral("番号"));
    g.setTextMatrix(0, 1, QStringLiteral("色"));
    g.setAlignment(0, 1, GridData::CenterCenter);
    g.setColWidth(0, 500);
    g.setColWidth(1, 1400);
    for (int r = 1; r <= n; ++r) {
        g.setTextMatrix(r, 0, QString::number(r - 1));
        g.setBackColour(r, 1, ColorCodeToRgb(r - 1));
    }

    auto* frame = new QFrame(this);
    frame->setGeometry(0, height() - frameH, width(), frameH);
    lblNo_ = new QLabel(frame);
    lblNo_->setObjectName(QStringLiteral("lblNo"));
    lblNo_->setAlignment(Qt::AlignCenter);
    lblNo_->setAutoFillBackground(true);
    lblNo_->setGeometry(TwipsToPxX(60), TwipsToPxY(60), width() - TwipsToPxX(120), TwipsToPxY(330));
    ok_ = new QPushButton(QStringLiteral("Ok"), frame);
    cancel_ = new QPushButton(QStringLiteral("キャンセル"), frame);
    const int bw = (width() - TwipsToPxX(180)) / 2;
    ok_->setGeometry(TwipsToPxX(60), TwipsToPxY(450), bw, TwipsToPxY(375));
    cancel_->setGeometry(TwipsToPxX(120) + bw, TwipsToPxY(450), bw, TwipsToPxY(375));
    ok_->setAutoDefault(false);
    cancel_->setAutoDefault(false);
    connect(ok_, &QPushButton::clicked, this,
            guardedSlot(QStringLiteral("frmColorPalette.choose"), [this] { choose(); }));
    connect(cancel_, &QPushButton::clicked, this, guardedSlot(QStringLiteral("frmColorPalette.cancel.clicked"), [this] {
        gDialog.DialogValue = Value(QString());
        gDialog.DialogOk = false;
        result_ = Value(QString());
        accept();
    }));
    grid_->onRowColChange = [this] { rowChanged(); };
    grid_->onDblClick = [this] { choose(); };
    grid_->onKeyDown = [this](QKeyEvent* e) {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            choose();
            return true;
        }
        if (e->key() != Qt::Key_Escape) return false;
        reject();
        return true;
    };

    // The current colour's row, scrolled to the top.
    const int row = static_cast<int>(std::clamp<qint64>(qint64(vb::ValLong(gDialog.DialogValue.toText())) + 1, 1, qMax(1, n)));
    g.setRow(row);
    g.setCol(1);
    g.setTopRow(row);
    g.setRedraw(true);
    loading_ = false;
    rowChanged();
    // The keys move through the colours from the start; Enter is Ok.
    grid_->setFocus(Qt::OtherFocusReason);
    PlaceDialog(this);
}

void frmColorPalette::rowChanged()
{
    if (loading_) return;
    GridData& g = grid_->data();
    const int row = g.Row();
    QPalette p = lblNo_->palette();
    if (row < 1) {
        lblNo_->clear();
        p.setColor(QPalette::Window, Qt::white);
        p.setColor(QPalette::WindowText, Qt::black);
    } else {
        const int code = row - 1;
        lblNo_->setText(QString::number(code));
        p.setColor(QPalette::Window, ToQColor(ColorCodeToRgb(code)));
        p.setColor(QPalette::WindowText, ToQColor(ColorCodeToRgb(PaletteTextColourOf(code))));
    }
    lblNo_->setPalette(p);
    g.setRedraw(false);
    for (int r = 1; r < g.Rows(); ++r)
        g.setTextMatrix(r, 0, (r == row ? QStringLiteral("★") : QString()) + QString::number(r - 1));
    g.setRedraw(true);
}

void frmColorPalette::choose()
{
    const QString text = lblNo_->text();
    if (text.isEmpty()) {
        gDialog.DialogValue = Value(QString());
        gDialog.DialogOk = false;
        result_ = Value(QString());
    } else {
        gDialog.DialogValue = Value(text.toInt());
        gDialog.DialogOk = true;
        result_ = Value(text.toInt());
    }
    accept();
}

void frmColorPalette::keyPressEvent(QKeyEvent* e)
{
    // Esc leaves the dialog values as the caller set them.
    if (e->key() == Qt::Key_Escape) {
        result_ = Value();
        reject();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        choose();
        return;
    }
    QDialog::keyPressEvent(e);
}

Value RunColorPalette(const Value& current)
{
    gDialog.DialogValue = current;
    frmColorPalette w(QApplication::activeWindow());
    ExecDialog(w);
    return w.result();
}

}  // namespace ros
