#include "model/debug_views_ui.h"

#include "common/flex_grid_ui.h"
#include "common/state.h"
#include "model/lookups.h"
#include "model/model_state.h"
#include "platform/os/value_utils.h"

#include <QApplication>

#include <functional>

namespace ros {

namespace {

QString memberHeader(const Array2<Value>& members, int m)
{
    return NullToSpc(members.get(m, mcol::ID)) + QLatin1Char(' ') + NullToSpc(members.get(m, mcol::氏名));
}

// The common layout: columns and rows as the array's bounds, column 0
// 1500 twips wide and left-aligned, the member rows headed by ID and name.
template <class T>
void layOut(GridData& g, const Array2<T>& a, const Array2<Value>& members, int memRows, int lastCol,
            const std::function<QString(int)>& heading, const std::function<QString(const T&)>& text)
{
    g.setRedraw(false);
    g.setCols(qMax(1, a.colUpper() + 1));
    g.setRows(qMax(1, a.rowUpper() + 1));
    g.setColWidth(0, 1500);
    g.setColAlignment(0, GridData::LeftBottom);
    for (int c = 1; c <= lastCol; ++c) {
        g.setColWidth(c, 400);
        g.setTextMatrix(0, c, heading(c));
    }
    const int lastMember = qMin(a.rowUpper(), memRows);
    for (int m = 1; m <= lastMember; ++m) {
        g.setTextMatrix(m, 0, memberHeader(members, m));
        for (int c = 1; c <= lastCol; ++c) g.setTextMatrix(m, c, text(a(m, c)));
    }
    g.setRedraw(true);
}

}  // namespace

DebugGridWindow::DebugGridWindow(const QString& objectName, const QString& caption, QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    flx_ = new FlexGrid(this);
    flx_->setObjectName(QStringLiteral("Flx"));
    resize(900, 500);
    flx_->setGeometry(rect());
}

void DebugGridWindow::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    flx_->setGeometry(rect());
}

frmDebug_Time_Table::frmDebug_Time_Table(const Array2<qint32>& tt, const Array2<Value>& members, int dayCnt,
                                         int memRows, QWidget* parent)
    : DebugGridWindow(QStringLiteral("frmDebug_Time_Table"), QStringLiteral("Form1"), parent)
{
    layOut<qint32>(
        Flx()->data(), tt, members, memRows, qMin(tt.colUpper(), dayCnt),
        [](int d) {
            const QDate date = DateOfDay(d);
            return date.isValid() ? QString::number(date.day()) : QString::number(d);
        },
        [](const qint32& v) { return QString::number(v); });
}

frmDebug_Member_Sum::frmDebug_Member_Sum(const Array2<float>& sum, const Array2<Value>& members, int memRows,
                                         QWidget* parent)
    : DebugGridWindow(QStringLiteral("frmDebug_Member_Sum"), QStringLiteral("Member_Sum"), parent)
{
    layOut<float>(
        Flx()->data(), sum, members, memRows, sum.colUpper(), [](int c) { return QString::number(c); },
        [](const float& v) { return QString::number(static_cast<double>(v), 'g', 7); });
}

void ShowDebugTimeTable()
{
    auto* w = new frmDebug_Time_Table(gModel.Time_Table, gModel.Member_Table, gModel.Day_Cnt, gModel.Mem_Rows,
                                      QApplication::activeWindow());
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
}

void ShowDebugMemberSum()
{
    auto* w = new frmDebug_Member_Sum(gModel.Member_Sum, gModel.Member_Table, gModel.Mem_Rows,
                                      QApplication::activeWindow());
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
}

}  // namespace ros
