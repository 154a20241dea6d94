#include "model/db_window_ui.h"

#include "common/state.h"
#include "platform/ui/nested_loop_ui.h"
#include "store/table_viewer_ui.h"
#include "model/db_window.h"
#include "platform/ui/guarded_slot.h"
#include "platform/ui/qt_ui_ui.h"
#include "store/connections.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ros {

namespace {

constexpr int kNameRole = Qt::UserRole + 1;

}  // namespace

frmDbWindow::frmDbWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDbWindow"));
    setWindowTitle(QStringLiteral("データベース - ") + gPaths.DbName);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(460, 560);

    lblDb = new QLabel(this);
    lblDb->setTextFormat(Qt::PlainText);
    lblDb->setText(QDir::toNativeSeparators(CurrentDbFile()));
    lblDb->setObjectName(QStringLiteral("lblDb"));
    lblDb->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lstObjects = new QTreeWidget(this);
    lstObjects->setObjectName(QStringLiteral("lstObjects"));
    lstObjects->setHeaderHidden(true);
    lstObjects->setRootIsDecorated(true);
    lstObjects->setUniformRowHeights(true);
    cmd開く = new QPushButton(QStringLiteral("開く"), this);
    cmd開く->setObjectName(QStringLiteral("cmd開く"));
    cmd開く->setDefault(true);
    cmd閉じる = new QPushButton(QStringLiteral("閉じる"), this);
    cmd閉じる->setObjectName(QStringLiteral("cmd閉じる"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmd開く);
    buttons->addWidget(cmd閉じる);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblDb);
    layout->addWidget(lstObjects, 1);
    layout->addLayout(buttons);

    connect(lstObjects, &QTreeWidget::itemActivated, this,
            guardedSlot(QStringLiteral("frmDbWindow.cmd開く_Click"), [this](QTreeWidgetItem*, int) { cmd開く_Click(); }));
    connect(cmd開く, &QPushButton::clicked, this,
            guardedSlot(QStringLiteral("frmDbWindow.cmd開く_Click"), [this] { cmd開く_Click(); }));
    connect(cmd閉じる, &QPushButton::clicked, this,
            guardedSlot(QStringLiteral("frmDbWindow.accept"), [this] { accept(); }));

    ListObjects();
}

void frmDbWindow::ListObjects()
{
    lstObjects->clear();
    const DbObjects o = ListDbObjects();
    tables_ = new QTreeWidgetItem(lstObjects, {QStringLiteral("テーブル (%1)").arg(o.tables.size())});
    queries_ = new QTreeWidgetItem(lstObjects, {QStringLiteral("クエリ (%1)").arg(o.queries.size())});
    for (auto [parent, names] : {std::pair{tables_, &o.tables}, std::pair{queries_, &o.queries}}) {
        parent->setFlags(Qt::ItemIsEnabled);
        for (const QString& n : *names) {
            auto* item = new QTreeWidgetItem(parent, {n});
            item->setData(0, kNameRole, n);
        }
        parent->setExpanded(true);
    }
    if (tables_->childCount() > 0) lstObjects->setCurrentItem(tables_->child(0));
}

frmTable* frmDbWindow::OpenObject(const QString& name)
{
    bool listed = false;
    for (QTreeWidgetItem* parent : {tables_, queries_})
        for (int i = 0; i < parent->childCount(); ++i) listed = listed || parent->child(i)->data(0, kNameRole).toString() == name;
    if (!listed) return nullptr;
    // The name comes from the catalogue; the viewer checks it again.
    auto* viewer = new frmTable(frmTable::Source::Table, name, this);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    connect(viewer, &QDialog::finished, this, guardedSlot(QStringLiteral("frmDbWindow.viewer.finished"), [this] {
        if (gDialog.DialogValue.toText() == QStringLiteral("change")) changed_ = true;
    }));
    viewer->open();
    return viewer;
}

void frmDbWindow::cmd開く_Click()
{
    QTreeWidgetItem* item = lstObjects->currentItem();
    if (!item || item->data(0, kNameRole).toString().isEmpty()) return;
    OpenObject(item->data(0, kNameRole).toString());
}

void InstallDbWindow(QtUi& ui)
{
    ui.setDecider(QStringLiteral("frmDbWindow"), [](const Value&) {
        frmDbWindow w(QApplication::activeWindow());
        ExecDialog(w);
        return Value(w.changed());
    });
}

}  // namespace ros
