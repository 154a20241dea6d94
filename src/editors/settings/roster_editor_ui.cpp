/*
 * Shows the roster and group editor as a dialog and turns clicks and keys into calls on ed_, which
 * holds both grid models and runs the commands. Each grid view commits its pending row when the
 * current cell moves to another row, and goes back when the row is refused. After a command,
 * afterCommand copies the captions, marks and widths from ed_ to the widgets and closes the window
 * if ed_ has unloaded. load must succeed before the window is shown, and closing goes through
 * ed_.cmdClose_Click unless ed_ is already unloaded or closing_ is set.
 */
#include "editors/settings/roster_editor_ui.h"

#include "common/dialog_keys_ui.h"
#include "common/show_wait_ui.h"
#include "common/state.h"
#include "common/window_place_ui.h"
#include "editors/conditions/help_label_ui.h"
#include "platform/ui/guarded_slot.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace ros {

namespace {

// Twips to pixels, rounded down: at 15 twips per pixel, 11000 becomes 733. The lower limit of 1
// prevents a division by zero while the factor is not set.
int px(int twips) { return twips / qMax(1, gApp.TwipsPerPixelX); }

// Only the digits reach the colour column.
class ColourDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Other columns get the delegate's usual editor unchanged. The pattern also matches an empty
    // text, so a colour can be cleared, and the validator belongs to the line edit and goes with
    // it.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& o, const QModelIndex& i) const override
    {
        QWidget* w = QStyledItemDelegate::createEditor(parent, o, i);
        if (auto* e = qobject_cast<QLineEdit*>(w); e && i.column() == groupcol::色)
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
        return w;
    }
};

// The label's name does triple duty: it picks the help page, forms the command name and becomes
// the object name. A new help label therefore needs an entry in RosterHelpPage.
QLabel* help(QWidget* parent, const QString& label)
{
    QLabel* l = EditorHelpLabel(parent, RosterHelpPage(label), QStringLiteral("frm名簿設定.%1_Click").arg(label),
                                QStringLiteral("?"));
    l->setObjectName(label);
    l->setToolTip(QStringLiteral("ヘルプ"));
    return l;
}

QToolButton* copyButton(QWidget* parent, int index)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QStringLiteral("cmdCopy%1").arg(index));
    b->setText(QStringLiteral("コピー"));
    b->setToolTip(kCopyButtonTip);
    return b;
}

}  // namespace

// ---------------------------------------------------------------- grid view

RosterGridView::RosterGridView(QWidget* parent) : BoundGridView(parent)
{
    // Double click is left out of the triggers because the tabs handle it themselves: on some
    // columns it runs a command, on the others they call edit().
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                    QAbstractItemView::SelectedClicked);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    verticalHeader()->setDefaultSectionSize(20);
    verticalHeader()->setSectionsClickable(true);
}

void RosterGridView::bind(RosterGridModel* model)
{
    model_ = model;
    setModel(model);
}

void RosterGridView::keyPressEvent(QKeyEvent* e)
{
    bool handled = false;
    bool escapeToWindow = false;
    RunGuarded(QStringLiteral("RosterGridView.KeyDown"), [&] {
        // Return in a cell editor comes on to the grid: the typed text goes
        // into the row first, so that the Enter step writes the row as it
        // is shown (the delegate's own close comes later and finds the
        // editor closed).
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && openEditor()) commitAndCloseEditor();
        // The tab's own keys come before the view's. A hook that returns true ends the handling
        // here, so the base class never sees that key.
        if (keyHook && keyHook(e)) {
            handled = true;
            return;
        }
        if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier && model_) {
            // ESC that no cell editor took (入力取り消し): an editor still open
            // closes as its own ESC closes it; else the refused text, else
            // the pending row goes, whatever state the view is in. With
            // nothing typed left to cancel, ESC goes on to the window, which
            // closes as 閉じる does.
            if (QWidget* open = openEditor()) {
                closeEditor(open, QAbstractItemDelegate::RevertModelCache);
                handled = true;
            } else if (model_->hasRefusedCell() || model_->hasPending()) {
                model_->cancelEdit();
                handled = true;
            } else {
                e->ignore();
                escapeToWindow = true;
            }
        }
    });
    // The base class is skipped because it could accept the event again, and then the window would
    // not get its Esc.
    if (escapeToWindow) return;  // ignored: the window's Esc takes it
    if (!handled) BoundGridView::keyPressEvent(e);
}

// Decides what happens to a refused cell once its editor is gone: a revert drops the refused text,
// any other way of closing brings the editor back. Without a refused cell there is nothing to do.
void RosterGridView::editorClosed(QAbstractItemDelegate::EndEditHint hint)
{
    if (!model_ || !model_->hasRefusedCell()) return;
    if (hint == QAbstractItemDelegate::RevertModelCache) {
        // ESC in the refused cell: the stored value comes back.
        model_->cancelEdit();
        return;
    }
    // The refused cell keeps the grid: its editor opens again with the typed text.
    const QModelIndex at = model_->index(model_->refusedRow(), model_->refusedColumn());
    // Reopening waits for the event loop so that the closing of the old editor is finished first.
    // The refusal is checked again because it may have been dropped in between.
    QTimer::singleShot(0, this, [this, at] {  // not a command: reopens the refused cell
        if (!model_ || !model_->hasRefusedCell()) return;
        setCurrentIndex(at);
        edit(at);
    });
}

// Leaving a row is what writes it. A move within the same row writes nothing, and a move away from
// a row with neither pending nor refused input goes straight to currentHook.
void RosterGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    BoundGridView::currentChanged(current, previous);
    // While the grid is being put back on the refused row, this handler must stay out, or the move
    // back would try to commit the same row again.
    if (restoring_ || !model_) return;
    RunGuarded(QStringLiteral("RosterGridView.RowColChange"), [&] {
        if (previous.isValid() && current.row() != previous.row() &&
            (model_->hasRefusedCell() || (model_->hasPending() && model_->pendingRow() == previous.row()))) {
            // On failure the place to return to is the refused cell if there is one, otherwise the
            // pending row in the column just left. The view has already moved at this point, so
            // the return is queued instead of done inside the change.
            if (!model_->commitRow()) {
                const QModelIndex back =
                    model_->hasRefusedCell()
                        ? model_->index(model_->refusedRow(), model_->refusedColumn())
                        : model_->index(model_->pendingRow() >= 0 ? model_->pendingRow() : previous.row(), previous.column());
                QTimer::singleShot(0, this, [this, back] {  // not a command: the grid stays on the refused row
                    restoring_ = true;
                    setCurrentIndex(back);
                    restoring_ = false;
                });
                // currentHook is not called for a refused move, so ed_ keeps the cell it had and
                // commands go on working on that row.
                return;
            }
        }
        // Runs after the commit, so the tab's hook already sees the result of the write, such as a
        // changed row count. An invalid index is reported as row -1 and column -1.
        if (currentHook) currentHook(current.row(), current.isValid() ? current.column() : -1);
    });
}

// ---------------------------------------------------------------- window

frm名簿設定::frm名簿設定(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frm名簿設定"));
    setWindowTitle(QStringLiteral("名簿設定"));
    resize(px(11000), px(10000));

    auto* top = new QVBoxLayout(this);
    auto* strip = new QHBoxLayout;
    TabStrip1 = new QTabBar(this);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    TabStrip1->addTab(QStringLiteral("名簿設定　"));
    TabStrip1->addTab(QStringLiteral("グループ設定"));
    strip->addWidget(TabStrip1);
    strip->addStretch(1);
    // Both buttons run the same step: number 0 sits beside the tabs, number 1 at the bottom.
    for (int i = 0; i < 2; ++i) {
        cmdClose[static_cast<size_t>(i)] = new QPushButton(QStringLiteral("閉じる"), this);
        cmdClose[static_cast<size_t>(i)]->setObjectName(QStringLiteral("cmdClose%1").arg(i));
        connect(cmdClose[static_cast<size_t>(i)], &QPushButton::clicked, this,
                guardedSlot(QStringLiteral("frm名簿設定.cmdClose_Click"), [this] { cmdClose_Click(); }));
    }
    // Esc and the close box press 閉じる.
    SetCancelButton(this, cmdClose[1]);
    strip->addWidget(cmdClose[0]);
    top->addLayout(strip);
    frames_ = new QStackedWidget(this);
    frames_->addWidget(buildRosterTab());
    frames_->addWidget(buildGroupTab());
    top->addWidget(frames_, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(cmdClose[1]);
    top->addLayout(bottom);

    // tabBarClicked comes from the mouse and not from setCurrentIndex, so setting the strip from
    // code does not start another tab change. The index is -1 beside the tabs, and ed_ counts from
    // 1: index 0 is tab 1.
    connect(TabStrip1, &QTabBar::tabBarClicked, this, guardedSlot(QStringLiteral("frm名簿設定.TabStrip1_Click"), [this](int i) {
                if (i >= 0) showTab(i + 1);
            }));
    // The paste's progress is drawn between its rows.
    ed_.repaint = [this] {
        txtSplash->setText(ed_.splashText());
        txtSplash->setVisible(!ed_.splashText().isEmpty());
        txtSplash->raise();
        // Paints the splash while the paste is still running. User input is held back, so no click
        // or key can start another command in the middle of it.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

frm名簿設定::~frm名簿設定()
{
    // Covers a window destroyed without having gone through the close step; after a normal close
    // ed_ is already unloaded and this is skipped.
    if (!ed_.unloaded()) ed_.Form_Unload();
}

QWidget* frm名簿設定::buildRosterTab()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("fraTabStrip0"));
    auto* v = new QVBoxLayout(page);
    auto* head = new QHBoxLayout;
    auto* copy = copyButton(page, 0);
    auto* requery = new QPushButton(QStringLiteral("更新"), page);
    requery->setObjectName(QStringLiteral("cmdRequery"));
    requery->setToolTip(QStringLiteral("入力結果を再表示します（並び順 変更時など）"));
    cmdPaste = new QPushButton(QStringLiteral("エクセル からの貼り付け"), page);
    cmdPaste->setObjectName(QStringLiteral("cmdPaste"));
    cmdPaste->setToolTip(QStringLiteral("エクセルの表をコピー後に、このボタンをクリックします。"));
    chk全て表示 = new QCheckBox(QStringLiteral("全て表示"), page);
    chk全て表示->setObjectName(QStringLiteral("chk全て表示"));
    chk全て表示->setToolTip(
        QStringLiteral("未チェック：シフト対象要員のみ（除外=空白）表示　　チェック時：名簿全員を表示"));
    auto* groups = new QLabel(QStringLiteral("<a href=\"#\">グループ一覧</a>"), page);
    groups->setObjectName(QStringLiteral("lblグループ一覧"));
    head->addWidget(copy);
    head->addWidget(requery);
    head->addWidget(cmdPaste);
    head->addWidget(help(page, QStringLiteral("hlp_エクセルからの貼り付け")));
    head->addSpacing(12);
    head->addWidget(chk全て表示);
    head->addWidget(groups);
    head->addStretch(1);
    head->addWidget(help(page, QStringLiteral("hlp_名簿")));
    v->addLayout(head);

    DataGrid_名簿 = new RosterGridView(page);
    DataGrid_名簿->setObjectName(QStringLiteral("DataGrid_名簿"));
    // The view is tied to the model for good. Reopening the recordset resets the model, so no
    // second bind is needed.
    DataGrid_名簿->bind(&ed_.rosterGrid());
    v->addWidget(DataGrid_名簿, 1);

    auto* middle = new QHBoxLayout;
    frMiddle = new QLabel(page);
    frMiddle->setObjectName(QStringLiteral("frMiddle"));
    auto* label1 = new QLabel(QStringLiteral("許容適用再試行回数"), page);
    lbl許容適用再試行回数 = new QLabel(page);
    lbl許容適用再試行回数->setObjectName(QStringLiteral("lbl許容適用再試行回数"));
    lbl許容適用再試行回数->setToolTip(QStringLiteral("「予定休み日数」にて変更できます"));
    auto* limit = new QLabel(QStringLiteral("許容日数は、31以下、もしくは空白（以外は無視）"), page);
    middle->addWidget(frMiddle);
    middle->addStretch(1);
    middle->addWidget(label1);
    middle->addWidget(lbl許容適用再試行回数);
    middle->addSpacing(12);
    middle->addWidget(limit);
    v->addLayout(middle);

    auto* frBottom = new QHBoxLayout;
    cmd名簿初期化 = new QPushButton(QStringLiteral("名簿初期化"), page);
    cmd名簿初期化->setObjectName(QStringLiteral("cmd名簿初期化"));
    cmd名簿初期化->setToolTip(QStringLiteral("名簿データを初期化します。下には戻せません！"));
    auto* notes = new QLabel(
        QStringLiteral("入力取り消し：ESCキー　削除：行を選択して Deleteキー　移動：矢印キー・Tabキー\n"
                       "ID・氏名は必須、他は任意。除外：0 または空白＝シフト対象、1 または -1＝シフト対象外。\n"
                       "並び順：昇順に並びます（-999999～999999、または空白）"),
        page);
    notes->setObjectName(QStringLiteral("txtDescript"));
    frBottom->addWidget(cmd名簿初期化, 0, Qt::AlignTop);
    frBottom->addWidget(notes, 1);
    v->addLayout(frBottom);

    txtSplash = new QLabel(page);
    txtSplash->setObjectName(QStringLiteral("txtSplash"));
    txtSplash->setStyleSheet(QStringLiteral("background: #ffffe0; border: 1px solid #808080; padding: 8px;"));
    txtSplash->hide();

    // Wraps a command so that the widgets are refreshed after it. f must be able to run more than
    // once, since the slot keeps it for the life of the connection.
    const auto cmd = [this](const char* name, std::function<void()> f) {
        return guardedSlot(QStringLiteral("frm名簿設定.") + QString::fromUtf8(name), [this, f = std::move(f)] {
            f();
            afterCommand();
        });
    };
    connect(copy, &QToolButton::clicked, this, cmd("cmdCopy_Click", [this] { ed_.cmdCopy_Click(0); }));  // guarded by cmd
    connect(requery, &QPushButton::clicked, this, cmd("cmdRequery_Click", [this] { ed_.cmdRequery_Click(); }));  // guarded by cmd
    connect(cmdPaste, &QPushButton::clicked, this, cmd("cmdPaste_Click", [this] {  // guarded by cmd
                cmdPaste->setEnabled(false);
                // The destructor enables the button again however the paste ends, also when it
                // leaves by an exception.
                struct Enable {
                    QPushButton* b;
                    ~Enable() { b->setEnabled(true); }
                } enable{cmdPaste};
                ed_.cmdPaste_Click();
            }));
    // clicked is used because refreshRoster calls setChecked, which does not emit it; the refresh
    // therefore cannot run the command again.
    connect(chk全て表示, &QCheckBox::clicked, this,  // guarded by cmd
            cmd("chk全て表示_Click", [this] { ed_.chk全て表示_Click(chk全て表示->isChecked()); }));
    connect(cmd名簿初期化, &QPushButton::clicked, this, cmd("cmd名簿初期化_Click", [this] { ed_.cmd名簿初期化_Click(); }));  // guarded by cmd
    connect(groups, &QLabel::linkActivated, this, cmd("lblグループ一覧_Click", [this] { ed_.lblグループ一覧_Click(); }));  // guarded by cmd
    connect(DataGrid_名簿, &QTableView::clicked, this, cmd("DataGrid_名簿_Click", [this] { ed_.rosterClick(); }));  // guarded by cmd
    connect(DataGrid_名簿, &QTableView::doubleClicked, this,
            guardedSlot(QStringLiteral("frm名簿設定.DataGrid_名簿_DblClick"), [this](const QModelIndex& i) {
                // The two group columns are filled from the group list, so a double click goes to
                // the command; elsewhere it opens the cell editor, which the edit triggers do not
                // do on a double click.
                if (i.column() == rostercol::グループNo || i.column() == rostercol::補助GrpNo)
                    ed_.rosterDblClick(i.column());
                else
                    DataGrid_名簿->edit(i);
                afterCommand();
            }));
    DataGrid_名簿->currentHook = [this](int row, int col) {
        ed_.setRosterCurrent(row, col);
        frMiddle->setText(ed_.rosterCountCaption());  // a row written on leaving may be new
    };
    // Enter is always taken here, written or not. The current cell moves down just when
    // rosterEnter succeeded and a row follows. After the new-row line is written, the next row is
    // the fresh new-row line, so members can be typed one after another.
    DataGrid_名簿->keyHook = [this](QKeyEvent* e) {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            const int row = DataGrid_名簿->currentIndex().row();
            if (ed_.rosterEnter() && row + 1 < ed_.rosterGrid().rowCount())
                DataGrid_名簿->setCurrentIndex(ed_.rosterGrid().index(row + 1, DataGrid_名簿->currentIndex().column()));
            afterCommand();
            return true;
        }
        // Delete counts as a row deletion just when the whole row is selected; with a single cell
        // current it goes on to the view.
        if (e->key() == Qt::Key_Delete && DataGrid_名簿->selectionModel()->isRowSelected(DataGrid_名簿->currentIndex().row())) {
            ed_.rosterDelete(DataGrid_名簿->currentIndex().row(), true);
            afterCommand();
            return true;
        }
        return false;
    };
    return page;
}

QWidget* frm名簿設定::buildGroupTab()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("fraTabStrip1"));
    auto* v = new QVBoxLayout(page);
    DataGrid_グループ = new RosterGridView(page);
    DataGrid_グループ->setObjectName(QStringLiteral("DataGrid_グループ"));
    DataGrid_グループ->bind(&ed_.groupGrid());
    DataGrid_グループ->setItemDelegate(new ColourDelegate(DataGrid_グループ));
    DataGrid_グループ->setMouseTracking(false);
    v->addWidget(DataGrid_グループ, 1);

    auto* frame = new QWidget(page);
    frame->setObjectName(QStringLiteral("Fr_グループ_Bottom"));
    auto* g = new QVBoxLayout(frame);
    auto* row1 = new QHBoxLayout;
    auto* palette = new QLabel(QStringLiteral("<a href=\"#\">カラーパレット</a>"), frame);
    palette->setObjectName(QStringLiteral("lblColorPalette"));
    palette->setToolTip(QStringLiteral("カラーパレットから色を選択できます"));
    auto* list = new QLabel(QStringLiteral("<a href=\"#\">グループ一覧</a>"), frame);
    list->setObjectName(QStringLiteral("lblグループ一覧_Grp"));
    auto* copy = copyButton(frame, 1);
    row1->addWidget(new QLabel(QStringLiteral("入力"), frame));
    row1->addStretch(1);
    row1->addWidget(palette);
    row1->addWidget(list);
    row1->addWidget(help(frame, QStringLiteral("hlp_グループ")));
    row1->addWidget(help(frame, QStringLiteral("hlp_包含Grp")));
    row1->addWidget(copy);
    g->addLayout(row1);
    const char* legend[][2] = {
        {"No / グループ名：", "直接入力　(必須) "},
        {"色：", "ダブルクリック or 「カラーパレット」をクリック　(必須) "},
        {"包含Grp：", "ダブルクリック or 「グループ一覧」をクリック　(必須) "},
        {"入力取り消し", "ESCキー"},
    };
    for (const auto& l : legend) {
        auto* h = new QHBoxLayout;
        auto* a = new QLabel(QString::fromUtf8(l[0]), frame);
        // A common minimum width lines up the explanations of the legend: 1500 twips are 100
        // pixels at 15 twips per pixel.
        a->setMinimumWidth(px(1500));
        h->addWidget(a);
        h->addWidget(new QLabel(QString::fromUtf8(l[1]), frame), 1);
        g->addLayout(h);
    }
    v->addWidget(frame);

    const auto cmd = [this](const char* name, std::function<void()> f) {
        return guardedSlot(QStringLiteral("frm名簿設定.") + QString::fromUtf8(name), [this, f = std::move(f)] {
            f();
            afterCommand();
        });
    };
    connect(copy, &QToolButton::clicked, this, cmd("cmdCopy_Click", [this] { ed_.cmdCopy_Click(1); }));  // guarded by cmd
    connect(palette, &QLabel::linkActivated, this, cmd("lblColorPalette_Click", [this] { ed_.lblColorPalette_Click(); }));  // guarded by cmd
    connect(list, &QLabel::linkActivated, this, cmd("lblグループ一覧_Grp_Click", [this] { ed_.lblグループ一覧_Grp_Click(); }));  // guarded by cmd
    connect(DataGrid_グループ, &QTableView::clicked, this, cmd("DataGrid_グループ_Click", [this] { ed_.groupClick(); }));  // guarded by cmd
    // The tip follows the column pressed, and currentHook sets it as well, so that moving by
    // keyboard changes it too.
    connect(DataGrid_グループ, &QTableView::pressed, this,
            guardedSlot(QStringLiteral("frm名簿設定.DataGrid_グループ_MouseDown"),
                        [this](const QModelIndex& i) { DataGrid_グループ->setToolTip(GroupColumnToolTip(i.column())); }));
    connect(DataGrid_グループ, &QTableView::doubleClicked, this,
            guardedSlot(QStringLiteral("frm名簿設定.DataGrid_グループ_DblClick"), [this](const QModelIndex& i) {
                if (i.column() == groupcol::色 || i.column() == groupcol::包含Grp)
                    ed_.groupDblClick(i.column());
                else
                    DataGrid_グループ->edit(i);
                afterCommand();
            }));
    DataGrid_グループ->currentHook = [this](int row, int col) {
        ed_.setGroupCurrent(row, col);
        DataGrid_グループ->setToolTip(col == groupcol::色 ? QStringLiteral("ダブルクリックでカラーパレットを表示") : QString());
    };
    DataGrid_グループ->keyHook = [this](QKeyEvent* e) {
        if (e->key() == Qt::Key_Delete && DataGrid_グループ->selectionModel()->isRowSelected(DataGrid_グループ->currentIndex().row())) {
            ed_.groupDelete(DataGrid_グループ->currentIndex().row(), true);
            afterCommand();
            return true;
        }
        const QString t = e->text();
        // Turns the key into the single character groupKeyPress expects: 13 for Return or Enter, 8
        // for Backspace, otherwise the first character of the key's text. Keys without text, such
        // as the arrows, give a null character and go on to the view.
        const QChar ch = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter ? QChar(13)
                         : e->key() == Qt::Key_Backspace                         ? QChar(8)
                         : t.isEmpty()                                            ? QChar()
                                                                                  : t.at(0);
        if (ch.isNull()) return false;
        const int row = DataGrid_グループ->currentIndex().row();
        const bool swallow = ed_.groupKeyPress(ch);
        if (ch == QChar(13)) {
            // groupKeyPress may have changed the editor's current row on Enter; the view follows
            // it and keeps its column. An unchanged row or -1 leaves the view where it is.
            if (ed_.groupRow() != row && ed_.groupRow() >= 0)
                DataGrid_グループ->setCurrentIndex(ed_.groupGrid().index(ed_.groupRow(), DataGrid_グループ->currentIndex().column()));
            afterCommand();
            return true;
        }
        return swallow;
    };
    return page;
}

bool frm名簿設定::load()
{
    if (!ed_.Form_Load()) {
        // The close is queued so that load can return first. The timer is bound to this window, so
        // it does not fire if the window is destroyed before the 10 milliseconds are over.
        QTimer::singleShot(10, this, [this] { close(); });  // not a command: Timer_Unload
        return false;
    }
    // ed_ decides which tab starts, and both the strip and the stacked pages count from 0, hence
    // the subtraction: tab 2 shows page 1.
    TabStrip1->setCurrentIndex(ed_.currentTab() - 1);
    frames_->setCurrentIndex(ed_.currentTab() - 1);
    refreshRoster();
    refreshGroups();
    return true;
}

void frm名簿設定::showTab(int tab)
{
    // A tab change can take a while, for example when the leave step puts up a message; a second
    // one that arrives meanwhile is ignored.
    if (switching_) return;
    switching_ = true;
    // Clears the mark on every way out, so that an exception in selectTab does not block the tabs
    // for the rest of the session.
    struct Done {
        bool& b;
        ~Done() { b = false; }
    } done{switching_};
    ed_.selectTab(tab);
    // A refused leave keeps the strip on the tab that stays.
    QTimer::singleShot(0, this, [this] { TabStrip1->setCurrentIndex(ed_.currentTab() - 1); });  // not a command
    // The position is read back from ed_ rather than taken from tab, because a refused leave step
    // keeps the old one. It is set now and again by the timer, as the strip makes its own change
    // after reporting the click.
    TabStrip1->setCurrentIndex(ed_.currentTab() - 1);
    frames_->setCurrentIndex(ed_.currentTab() - 1);
    afterCommand();
}

void frm名簿設定::refreshRoster()
{
    const auto& w = RosterColumnWidths();
    // A closed recordset has no columns to size. With one open, columns 0 to 8 return to their
    // fixed widths on every refresh, while 9 and 10 are left as they are.
    if (ed_.rosterGrid().columnCount() > 0)
        for (size_t c = 0; c < w.size(); ++c) DataGrid_名簿->setColumnWidth(static_cast<int>(c), px(w[c]));
    frMiddle->setText(ed_.rosterCountCaption());
    lbl許容適用再試行回数->setText(ed_.retryCaption());
    chk全て表示->setChecked(ed_.showAll());
    cmd名簿初期化->setEnabled(ed_.initEnabled());
    txtSplash->setVisible(!ed_.splashText().isEmpty());
    txtSplash->setText(ed_.splashText());
}

void frm名簿設定::refreshGroups()
{
    const auto& w = GroupColumnWidths();
    if (ed_.groupGrid().columnCount() > 0)
        for (size_t c = 0; c < w.size(); ++c) DataGrid_グループ->setColumnWidth(static_cast<int>(c), px(w[c]));
    // After a refused group row, puts the cursor in the cell at fault. Both values are needed,
    // since the column says nothing once no row is pending.
    if (ed_.groupErrorColumn() >= 0 && ed_.groupGrid().pendingRow() >= 0) {
        DataGrid_グループ->setCurrentIndex(ed_.groupGrid().index(ed_.groupGrid().pendingRow(), ed_.groupErrorColumn()));
        DataGrid_グループ->setFocus();
    }
}

void frm名簿設定::afterCommand()
{
    refreshRoster();
    refreshGroups();
    // A command may have unloaded the editor, so the window follows. closing_ is set before
    // close() so that closeEvent accepts at once instead of running the close step again.
    if (ed_.unloaded() && !closing_) {
        closing_ = true;
        close();
    }
}

void frm名簿設定::cmdClose_Click()
{
    // An open editor hands its text to the grid first.
    if (QWidget* f = QApplication::focusWidget(); f && (DataGrid_名簿->isAncestorOf(f) || DataGrid_グループ->isAncestorOf(f)))
        setFocus();
    // False means that the window stays, for instance because a row could not be written; the
    // refresh below then shows the state that remains. When it is true, closing_ already keeps
    // afterCommand from closing a second time.
    if (ed_.cmdClose_Click()) {
        closing_ = true;
        close();
    }
    afterCommand();
}

void frm名簿設定::closeEvent(QCloseEvent* e)
{
    // Reached after the close step has been done, or once ed_ is unloaded; asking again would
    // repeat the leave step on closed grids.
    if (closing_ || ed_.unloaded()) {
        e->accept();
        return;
    }
    // A close other than 閉じる's own (the close box presses 閉じる) runs
    // the 閉じる step too.
    bool closeNow = false;
    // closeNow starts as false, so the window closes just when the close step ran through and
    // agreed.
    RunGuarded(QStringLiteral("frm名簿設定.Form_QueryUnload"), [&] { closeNow = ed_.cmdClose_Click(); });
    afterCommand();
    if (closeNow)
        e->accept();
    else
        e->ignore();
}

void frm名簿設定::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    // Keeps the 300 by 60 splash centred across its page, 80 pixels from the top: on a page 700
    // wide it starts at 350 - 150 = 200.
    if (txtSplash) txtSplash->setGeometry(txtSplash->parentWidget()->width() / 2 - 150, 80, 300, 60);
}

void ShowRosterEditor()
{
    // The window lives on the stack, so deletion on close must be off; otherwise Qt would delete
    // an object that this function destroys itself.
    frm名簿設定 w;
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    w.move(WindowArea().center() - w.rect().center());
    // When loading fails the window is never shown. Waiting events are handled once, and the
    // destructor then unloads the editor if that has not happened yet.
    if (!w.load()) {
        QCoreApplication::processEvents();
        return;
    }
    ShowAndWait(&w);
}

}  // namespace ros
