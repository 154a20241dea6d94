#include "store/table_viewer_ui.h"

#include "common/bound_grid_view_ui.h"
#include "common/colour_ui.h"
#include "platform/ui/nested_loop_ui.h"
#include "store/recordset_model.h"
#include "common/state.h"
#include "platform/ui/guarded_slot.h"
#include "platform/ui/ui.h"
#include "store/connections.h"
#include "store/recordset_access.h"
#include "store/schema_ops.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>

namespace ros {

namespace {

QString quoted(const QString& name) { return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'); }

QString windowCaption(const QString& name) { return QStringLiteral("テーブル編集(") + name + QLatin1Char(')'); }

// A write or deletion of the grid that the database refused: a fault of its
// file is told with the window and the step, what became of the edit and
// the sheet; any other refusal (a value the column does not take) as
// "number description".
void tellRefused(const QString& caption, const RosError& e, RecordsetModel::Refused what)
{
    if (FileFaultOf(e) == db::FileFault::None) {
        MsgBox(e.text(), btn::OkOnly | btn::Exclamation);
        return;
    }
    QString step, outcome;
    switch (what) {
    case RecordsetModel::Refused::Write:
        step = QStringLiteral("の保存中に");
        outcome = QStringLiteral("この変更はデータベースに保存されていません。セルは保存されている値のままです。\r\n") +
                  FileFaultAdvice(e) + QStringLiteral("もう一度入力して下さい。");
        break;
    case RecordsetModel::Refused::ReadBack:
        step = QStringLiteral("の保存後の読み込み中に");
        outcome = QStringLiteral("この変更はデータベースに保存されています。");
        break;
    case RecordsetModel::Refused::Deletion:
        step = QStringLiteral("の行の削除中に");
        outcome = QStringLiteral("行は削除されていません（データベースは削除前のままです）。\r\n") + FileFaultAdvice(e) +
                  QStringLiteral("もう一度削除して下さい。");
        break;
    }
    MsgBox(FileFaultBoxText(caption + step, e, outcome + QStringLiteral("\r\n\r\n") + SheetRosterUntouchedText()),
           btn::OkOnly | btn::Critical, TiTle());
}

}  // namespace

frmTable::frmTable(Source kind, const QString& text, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTable"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    chk_ = new QCheckBox(QStringLiteral("編集可"), this);
    chk_->setObjectName(QStringLiteral("chkAllowEdit"));
    chk_->move(TwipsToPxX(120), TwipsToPxY(60));
    grid_ = new BoundGridView(this);
    grid_->setObjectName(QStringLiteral("DataGrid_Table"));
    grid_->move(TwipsToPxX(120), TwipsToPxY(420));
    grid_->viewport()->installEventFilter(this);
    grid_->installEventFilter(this);
    resize(760, 480);

    // The shared recordset, opened anew on the current database.
    Rs().close();
    QString name = text;
    QString sql;
    if (kind == Source::Table) {
        QString path;
        if (!OpenCn(path) && schema::TableExists(Cn(), text)) sql = QStringLiteral("SELECT * FROM ") + quoted(text);
        else MsgBox(QStringLiteral("テーブル「") + text + QStringLiteral("」はありません。"), btn::Exclamation, TiTle());
    } else {
        sql = text;
    }
    if (!sql.isEmpty()) {
        QString path;
        if (!OpenCn(path) && OpenRsIdentity(Cn(), Rs(), sql) == 0) opened_ = true;
        else ShowOpenError(LastDbError(), sql);
    }
    model_ = new RecordsetModel(Rs(), this);
    model_->onRefused = [caption = windowCaption(name)](const RosError& e, RecordsetModel::Refused what) {
        tellRefused(caption, e, what);
    };
    if (!opened_) model_->reload();
    grid_->setModel(model_);
    setWindowTitle(windowCaption(name));
    connect(chk_, &QCheckBox::toggled, this,
            guardedSlot(QStringLiteral("frmTable.applyEditSwitch"), [this] { applyEditSwitch(); }));
    applyEditSwitch();
    gDialog.DialogValue = Value(QString());
}

// The shared recordset stays open; the next open of it closes it. The
// model reads nothing of rows it no longer has (RecordsetModel).
frmTable::~frmTable() = default;

void frmTable::applyEditSwitch()
{
    const bool on = chk_->isChecked();
    model_->setEditable(on);
    grid_->setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                    QAbstractItemView::AnyKeyPressed
                              : QAbstractItemView::NoEditTriggers);
    QPalette p = grid_->palette();
    p.setColor(QPalette::Base, on ? palette().color(QPalette::Base) : QColor(0xE0, 0xE0, 0xE0));
    grid_->setPalette(p);
}

void frmTable::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    const int right = TwipsToPxX(100);
    const int bottom = TwipsToPxY(100);
    grid_->resize(qMax(0, width() - grid_->x() - right), qMax(0, height() - grid_->y() - bottom));
}

bool frmTable::eventFilter(QObject* o, QEvent* e)
{
    if (o == grid_->viewport() && e->type() == QEvent::MouseButtonPress) gDialog.DialogValue = Value(QStringLiteral("change"));
    if (o == grid_ && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete &&
        model_->editable() && grid_->selectionModel() && !grid_->selectionModel()->selectedRows().isEmpty()) {
        RunGuarded(QStringLiteral("frmTable.deleteSelectedRows"), [this] { deleteSelectedRows(); });
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void frmTable::deleteSelectedRows()
{
    QList<int> rows;
    for (const QModelIndex& i : grid_->selectionModel()->selectedRows()) rows << i.row();
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    if (MsgBox(QStringLiteral("選択した %1 行を削除しますか？").arg(rows.size()), btn::YesNo | btn::Question, TiTle()) !=
        answer::Yes)
        return;
    for (int r : rows)
        if (!model_->deleteRow(r)) break;
    gDialog.DialogValue = Value(QStringLiteral("change"));
}

void ShowTableViewer(const QString& tableName)
{
    frmTable w(frmTable::Source::Table, tableName, QApplication::activeWindow());
    ExecDialog(w);
}

void ShowQueryViewer(const QString& selectText)
{
    frmTable w(frmTable::Source::Query, selectText, QApplication::activeWindow());
    ExecDialog(w);
}

}  // namespace ros
