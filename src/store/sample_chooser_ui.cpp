#include "store/sample_chooser_ui.h"

#include "common/state.h"
#include "platform/os/error.h"
#include "platform/ui/guarded_slot.h"
#include "platform/ui/nested_loop_ui.h"
#include "platform/ui/qt_ui_ui.h"
#include "platform/ui/text_box_ui.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ros {

namespace {

QString where(const char* handler) { return QStringLiteral("frm作成例.") + QString::fromUtf8(handler); }

}  // namespace

frm作成例::frm作成例(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm作成例"));
    setWindowTitle(QStringLiteral("rezevu") + QStringLiteral("の読込"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setModal(true);
    resize(620, 360);

    fr説明 = new QGroupBox(QStringLiteral("データベースの概要"), this);  // Label2
    fr説明->setObjectName(QStringLiteral("fr説明"));
    auto* descLayout = new QVBoxLayout(fr説明);
    txt説明 = new PlainTextBox(text_box::kNoLimit, fr説明);
    txt説明->setObjectName(QStringLiteral("txt説明"));
    txt説明->setReadOnly(true);
    descLayout->addWidget(txt説明);

    frTop = new QWidget(this);
    frTop->setObjectName(QStringLiteral("frTop"));
    auto* topLayout = new QHBoxLayout(frTop);
    topLayout->setContentsMargins(0, 0, 0, 0);
    cmdReload = new QPushButton(QStringLiteral("リスト再読込"), frTop);
    cmdReload->setObjectName(QStringLiteral("cmdReload"));
    cmdフォルダを開く = new QPushButton(QStringLiteral("フォルダを開く"), frTop);
    cmdフォルダを開く->setObjectName(QStringLiteral("cmdフォルダを開く"));
    cmdフォルダを開く->setToolTip(QStringLiteral("rezevu") + QStringLiteral("のフォルダを開きます。"));
    topLayout->addWidget(cmdReload);
    topLayout->addWidget(cmdフォルダを開く);

    Label1 = new QLabel(QStringLiteral("データベース名"), this);
    lst作成例 = new QListWidget(this);
    lst作成例->setObjectName(QStringLiteral("lst作成例"));
    lst作成例->setSelectionMode(QAbstractItemView::SingleSelection);
    lst作成例->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    lst作成例->setContextMenuPolicy(Qt::CustomContextMenu);
    Label1->setBuddy(lst作成例);

    chk次回自動起動 = new QCheckBox(QStringLiteral("次回から自動起動"), this);
    chk次回自動起動->setObjectName(QStringLiteral("chk次回自動起動"));
    chk次回自動起動->setToolTip(QStringLiteral("選択したデータベースを起動時に自動で開きます"));

    frBottom = new QWidget(this);
    frBottom->setObjectName(QStringLiteral("frBottom"));
    auto* bottomLayout = new QHBoxLayout(frBottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    cmd閉じる[0] = new QPushButton(QStringLiteral("OK"), frBottom);
    cmd閉じる[1] = new QPushButton(QStringLiteral("キャンセル"), frBottom);
    for (int i = 0; i < 2; ++i) {
        cmd閉じる[i]->setObjectName(QStringLiteral("cmd閉じる_%1").arg(i));
        bottomLayout->addWidget(cmd閉じる[i]);
    }
    cmd閉じる[0]->setDefault(true);

    // The description on the left; the list with its buttons on the right,
    // which keeps its width while the window grows.
    auto* right = new QVBoxLayout;
    right->addWidget(frTop);
    right->addWidget(Label1);
    right->addWidget(lst作成例, 1);
    right->addWidget(chk次回自動起動, 0, Qt::AlignRight);
    right->addWidget(frBottom, 0, Qt::AlignRight);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(fr説明, 1);
    layout->addLayout(right, 1);

    mnuShortcut = new QMenu(QStringLiteral("ショートカットメニュー"), this);
    mnuShortcut->setObjectName(QStringLiteral("mnuShortcut"));
    mnuDelete = mnuShortcut->addAction(QStringLiteral("削除"));
    mnuDelete->setObjectName(QStringLiteral("mnuDelete"));
    mnuRename = mnuShortcut->addAction(QStringLiteral("名前の変更"));
    mnuRename->setObjectName(QStringLiteral("mnuRename"));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);

    connect(lst作成例, &QListWidget::currentRowChanged, this,
            guardedSlot(where("lst作成例_Click"), [this](int) { lst作成例_Click(); }));
    connect(lst作成例, &QListWidget::itemDoubleClicked, this,
            guardedSlot(where("lst作成例_DblClick"), [this](QListWidgetItem*) { lst作成例_DblClick(); }));
    connect(lst作成例, &QWidget::customContextMenuRequested, this,
            guardedSlot(where("lst作成例_MouseDown"), [this](const QPoint& p) { lst作成例_MouseDown(p); }));
    connect(mnuDelete, &QAction::triggered, this, guardedSlot(where("mnuDelete_Click"), [this] { mnuDelete_Click(); }));
    connect(mnuRename, &QAction::triggered, this, guardedSlot(where("mnuRename_Click"), [this] { mnuRename_Click(); }));
    connect(chk次回自動起動, &QCheckBox::toggled, this,
            guardedSlot(where("chk次回自動起動_Click"), [this](bool on) { chooser_.setAutoStart(on); }));
    connect(cmd閉じる[0], &QPushButton::clicked, this, guardedSlot(where("cmd閉じる_Click"), [this] { cmd閉じる_Click(0); }));
    connect(cmd閉じる[1], &QPushButton::clicked, this, guardedSlot(where("cmd閉じる_Click"), [this] { cmd閉じる_Click(1); }));
    connect(cmdReload, &QPushButton::clicked, this,
            guardedSlot(where("cmdReload_Click"), [this] { cmdReload_Click(); }));
    connect(cmdフォルダを開く, &QPushButton::clicked, this,
            guardedSlot(where("cmdフォルダを開く_Click"), [this] { cmdフォルダを開く_Click(); }));
    connect(Timer1, &QTimer::timeout, this, guardedSlot(where("Timer1_Timer"), [this] { Timer1_Timer(); }));

    Form_Load();
}

void frm作成例::Form_Load()
{
    RunGuarded(where("Form_Load"), [this] {
        Timer1->stop();
        chooser_.load();
        showList(true);
        Timer1->start();
    });
}

void frm作成例::showDescription() { txt説明->setPlainText(chooser_.description()); }

void frm作成例::showList(bool withSwitch)
{
    filling_ = true;
    lst作成例->clear();
    lst作成例->addItems(chooser_.names());
    lst作成例->setCurrentRow(chooser_.selected());
    if (chooser_.selected() < 0) lst作成例->clearSelection();
    if (withSwitch) chk次回自動起動->setChecked(chooser_.autoStart());
    filling_ = false;
    showDescription();
}

void frm作成例::lst作成例_Click()
{
    if (filling_) return;
    chooser_.select(lst作成例->currentRow());
    showDescription();
}

void frm作成例::lst作成例_DblClick() { cmd閉じる_Click(0); }

bool frm作成例::lst作成例_MouseDown(const QPoint& pos)
{
    if (lst作成例->count() == 0) return false;
    mnuDelete->setEnabled(chooser_.selected() >= 0);
    mnuRename->setEnabled(chooser_.selected() >= 0);
    mnuShortcut->popup(lst作成例->viewport()->mapToGlobal(pos));
    return true;
}

void frm作成例::mnuDelete_Click()
{
    Timer1->stop();
    chooser_.deleteSelected();
    showList(true);
    Timer1->start();
}

void frm作成例::mnuRename_Click()
{
    Timer1->stop();
    chooser_.renameSelected();
    showList(true);
    Timer1->start();
}

void frm作成例::cmd閉じる_Click(int index)
{
    if (index == 0) {
        result_ = chooser_.ok();
    } else {
        result_.clear();
        chooser_.cancel();
    }
    Timer1->stop();
    closing_ = true;
    if (index == 0)
        accept();
    else
        QDialog::reject();
}

void frm作成例::reject()
{
    if (closing_) {
        QDialog::reject();
        return;
    }
    RunGuarded(where("cmd閉じる_Click"), [this] { cmd閉じる_Click(1); });
}

void frm作成例::cmdReload_Click()
{
    chooser_.listDbFiles();
    showList(false);
}

void frm作成例::cmdフォルダを開く_Click() { chooser_.openFolder(); }

void frm作成例::Timer1_Timer()
{
    if (chooser_.tick()) showList(false);
}

void InstallSampleChooser(QtUi& ui)
{
    ui.setDecider(QStringLiteral("frm作成例"), [](const Value&) {
        frm作成例 w(QApplication::activeWindow());
        ExecDialog(w);
        return Value(w.result());
    });
}

}  // namespace ros
