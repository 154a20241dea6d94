/*
 * Shows the stored periods and passes the user's choices to form_, which holds the rows, the
 * selection, the captions and the button states. form_ calls its changed hook whenever that state
 * moves, and showState copies it into the widgets. Choices go back through takeSelection and
 * setAutoLoad, and filling_ keeps the signals raised by showState's own writes from being taken
 * for choices. Loading, deleting and listing all periods run inside RunWindowCommand. Closing runs
 * the form's unload step once.
 */
#include "maintenance/stored_period_window_ui.h"

#include "common/colour_ui.h"
#include "common/dialog_keys_ui.h"
#include "common/main_busy.h"
#include "common/show_wait_ui.h"
#include "platform/ui/guarded_slot.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ros {

namespace {

// Names the handler for the guards: "Form_Load" gives "frm既存シフト読込.Form_Load".
QString storedPeriodWhere(const char* handler) { return QStringLiteral("frm既存シフト読込.") + QString::fromUtf8(handler); }

}  // namespace

frm既存シフト読込::frm既存シフト読込(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm既存シフト読込"));
    setWindowTitle(QStringLiteral("既存シフト読込"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    setFont(GothicFont(9, false));
    resize(TwipsToPxX(6300), TwipsToPxY(5200));
    setMinimumSize(TwipsToPxX(1500), TwipsToPxY(1500));

    lblMsg = new QLabel(QStringLiteral("読み込むデータを指定して下さい。"), this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    cmdDispAll = new QPushButton(QStringLiteral("全期間表示"), this);
    cmdDispAll->setObjectName(QStringLiteral("cmdDispAll"));
    cmdDispAll->setToolTip(QStringLiteral("既定値は１２ヶ月"));

    ListV = new QTreeWidget(this);
    ListV->setObjectName(QStringLiteral("ListV"));
    ListV->setRootIsDecorated(false);
    ListV->setUniformRowHeights(true);
    ListV->setSelectionMode(QAbstractItemView::SingleSelection);
    ListV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The five columns follow StoredPeriodRow::texts 0 to 4; the widths below and the loop in
    // showList count on the same five.
    ListV->setHeaderLabels({QStringLiteral("n"), QStringLiteral("開始日"), QStringLiteral("終了日"), QStringLiteral("件数"),
                            QStringLiteral("条件データ")});
    const int widths[] = {500, 1230, 1230, 600, 1230};
    for (int c = 0; c < 5; ++c) ListV->setColumnWidth(c, TwipsToPxX(widths[c]));
    ListV->headerItem()->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    ListV->headerItem()->setTextAlignment(4, Qt::AlignHCenter | Qt::AlignVCenter);

    frBottom = new QWidget(this);
    frBottom->setObjectName(QStringLiteral("frBottom"));
    cmd読み込み = new QPushButton(QStringLiteral("読み込み"), frBottom);
    cmd読み込み->setObjectName(QStringLiteral("cmd読み込み"));
    cmd削除 = new QPushButton(QStringLiteral("削除"), frBottom);
    cmd削除->setObjectName(QStringLiteral("cmd削除"));
    chk最新シフト自動読込 = new QCheckBox(QStringLiteral("起動時に自動読込"), frBottom);
    chk最新シフト自動読込->setObjectName(QStringLiteral("chk最新シフト自動読込"));
    cmd閉じる = new QPushButton(QStringLiteral("閉じる"), frBottom);
    cmd閉じる->setObjectName(QStringLiteral("cmd閉じる"));
    {
        auto* h = new QHBoxLayout(frBottom);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(cmd読み込み);
        h->addWidget(cmd削除);
        h->addWidget(chk最新シフト自動読込);
        h->addStretch(1);
        h->addWidget(cmd閉じる);
    }
    {
        auto* v = new QVBoxLayout(this);
        auto* top = new QHBoxLayout;
        top->addWidget(lblMsg, 1);
        top->addWidget(cmdDispAll);
        v->addLayout(top);
        v->addWidget(ListV, 1);
        v->addWidget(frBottom);
    }

    // Started during construction, it can fire only once events are processed, so the list gets
    // the focus after the constructor has finished.
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(10);

    // Must be set before Form_Load at the end of the constructor, and after the widgets exist:
    // listing notifies before each month it tries, and showState touches nearly every widget.
    form_.changed = [this] { showState(); };
    connect(ListV, &QTreeWidget::currentItemChanged, this,
            guardedSlot(storedPeriodWhere("ListV_ItemClick"), [this](QTreeWidgetItem*, QTreeWidgetItem*) { takeSelection(); }));
    connect(ListV, &QTreeWidget::itemDoubleClicked, this,
            guardedSlot(storedPeriodWhere("ListV_DblClick"), [this](QTreeWidgetItem*, int) { cmd読み込み_Click(); }));
    connect(cmd読み込み, &QPushButton::clicked, this, guardedSlot(storedPeriodWhere("cmd読み込み_Click"), [this] { cmd読み込み_Click(); }));
    connect(cmd削除, &QPushButton::clicked, this, guardedSlot(storedPeriodWhere("cmd削除_Click"), [this] { cmd削除_Click(); }));
    connect(cmdDispAll, &QPushButton::clicked, this, guardedSlot(storedPeriodWhere("cmdDispAll_Click"), [this] { cmdDispAll_Click(); }));
    connect(cmd閉じる, &QPushButton::clicked, this, guardedSlot(storedPeriodWhere("cmd閉じる_Click"), [this] { cmd閉じる_Click(); }));
    // Esc and the close box press 閉じる, which is disabled while the
    // window loads or deletes a month.
    SetCancelButton(this, cmd閉じる);
    // toggled also fires for the setChecked in showState, hence the test of filling_.
    connect(chk最新シフト自動読込, &QCheckBox::toggled, this,
            guardedSlot(storedPeriodWhere("chk最新シフト自動読込_Click"), [this](bool on) {
                if (!filling_) form_.setAutoLoad(on);
            }));
    connect(Timer1, &QTimer::timeout, this, guardedSlot(storedPeriodWhere("Timer1_Timer"), [this] { ListV->setFocus(); }));
    // A load step that failed (its error shown) closes the window.
    Timer_Unload = new QTimer(this);
    // The load step runs inside the constructor, too early to close a window not yet shown, so the
    // close waits for the event loop.
    Timer_Unload->setSingleShot(true);
    Timer_Unload->setInterval(10);
    connect(Timer_Unload, &QTimer::timeout, this, guardedSlot(storedPeriodWhere("Timer_Unload_Timer"), [this] { close(); }));

    Form_Load();
}

void frm既存シフト読込::Form_Load()
{
    const bool loaded = RunGuarded(storedPeriodWhere("Form_Load"), [this] {
        form_.Form_Load();
        showState();
        Timer1->start();
    });
    if (!loaded) Timer_Unload->start();
}

// Rebuilds the items only when the row count or the first start date differs from what was last
// drawn, or the tree holds another number of items. With 3 rows still beginning at 2024/04/01 the
// items stay and only the selection is brought into line.
void frm既存シフト読込::showList()
{
    const auto& rows = form_.rows();
    const QString first = rows.empty() ? QString() : rows.front().texts[1];
    if (rows.size() != shownRows_ || first != shownFirst_ || ListV->topLevelItemCount() != static_cast<int>(rows.size())) {
        ListV->clear();
        ListV->setFont(GothicFont(9, true));
        for (const StoredPeriodRow& r : rows) {
            auto* item = new QTreeWidgetItem(ListV);
            for (int c = 0; c < 5; ++c) item->setText(c, r.texts[c]);
            item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
            item->setTextAlignment(4, Qt::AlignHCenter | Qt::AlignVCenter);
        }
        shownRows_ = rows.size();
        shownFirst_ = first;
    }
    const int sel = form_.selected();
    // The form's selection is -1 while a list is being built, so the current item is then left
    // alone.
    if (sel >= 0 && sel < ListV->topLevelItemCount()) {
        QTreeWidgetItem* item = ListV->topLevelItem(sel);
        if (ListV->currentItem() != item) ListV->setCurrentItem(item);
        ListV->scrollToItem(item);
    }
}

void frm既存シフト読込::showState()
{
    // Clearing the tree, setting the current item and ticking the box below all raise signals;
    // until this is reset they change nothing in form_.
    filling_ = true;
    setWindowTitle(form_.caption());
    cmdDispAll->setText(form_.dispAllCaption());
    cmdDispAll->setEnabled(form_.dispAllEnabled());
    cmd読み込み->setEnabled(form_.buttonsEnabled());
    cmd削除->setEnabled(form_.buttonsEnabled());
    cmd閉じる->setEnabled(form_.buttonsEnabled());
    chk最新シフト自動読込->setChecked(form_.autoLoad());
    showList();
    filling_ = false;
}

void frm既存シフト読込::takeSelection()
{
    if (filling_) return;
    // The tree's index serves directly as an index into the form's rows, because items are added
    // in row order; sorting the tree would break that. With no current item it is -1.
    form_.select(ListV->indexOfTopLevelItem(ListV->currentItem()));
}

// The window leaves the main window free while it is waited for: its
// buttons that read the stored months or change them and the roster are
// commands of the planner's, refused inside another command or a run and
// holding the program for as long as they ask and work.
void frm既存シフト読込::cmd読み込み_Click()
{
    RunWindowCommand(QStringLiteral("シフト表読込"), [this] {
        takeSelection();
        // After a successful load the form leaves its buttons disabled, 閉じる included, so the
        // window is closed directly. A refused or failed load keeps it open with the buttons
        // enabled again.
        if (form_.cmd読み込み_Click()) close();
    });
}

void frm既存シフト読込::cmd削除_Click()
{
    RunWindowCommand(QStringLiteral("シフト表読込"), [this] {
        takeSelection();
        form_.cmd削除_Click();
        // No real count equals this value, so showList rebuilds even if the new list has the same
        // length and first date. A completed delete lists 12 months again, also after 全期間表示.
        shownRows_ = static_cast<size_t>(-1);
        showState();
    });
}

void frm既存シフト読込::cmdDispAll_Click()
{
    RunWindowCommand(QStringLiteral("シフト表読込"), [this] {
        // Lists back 240 months instead of the 12 of the first listing; the button is disabled
        // meanwhile and its caption counts the months, as "5/240".
        form_.cmdDispAll_Click();
        shownRows_ = static_cast<size_t>(-1);
        showState();
    });
}

void frm既存シフト読込::cmd閉じる_Click() { close(); }

void frm既存シフト読込::closeEvent(QCloseEvent* e)
{
    RunGuarded(storedPeriodWhere("Form_Unload"), [this] {
        // The auto-load choice is stored only when the window is visible as it closes. If storing
        // raises, unloaded() stays false, yet the event is still accepted and the window goes.
        if (!form_.unloaded()) form_.Unload(isVisible());
    });
    e->accept();
}

void ShowStoredPeriodWindow()
{
    // Construction already lists the periods, so nothingStored() can be asked before anything is
    // shown. Returning early destroys the window without a close event, and the auto-load setting
    // is not written.
    frm既存シフト読込 w;
    // Nothing stored: the load step's box has said so, an empty list
    // would add nothing.
    if (w.form().nothingStored()) return;
    ShowAndWaitVisible(&w);
}

}  // namespace ros
