/*
 * Builds the backup dialog and mirrors the state of manager_ in it. Clicks on the copy list, the
 * comment edit, save, restore, delete and reload go to manager_ first, and the widgets are then
 * set again from what it holds: showState for everything, showSelection for the part that hangs on
 * the chosen copy. The constructor lays out and connects the widgets before it loads the data, and
 * a failed load closes the window through a short timer. The comment box is checked here as well,
 * for forbidden characters and for its length in bytes, before its text reaches manager_.
 * ShowBackupWindow runs the dialog and closes the database after it.
 */
#include "maintenance/backup_window_ui.h"

#include <QCloseEvent>

#include "common/colour_ui.h"
#include "common/files.h"
#include "common/online_help.h"
#include "common/show_wait_ui.h"
#include "common/state.h"
#include "platform/os/error.h"
#include "platform/ui/guarded_slot.h"
#include "platform/ui/text_box_ui.h"
#include "platform/ui/ui.h"
#include "store/db_release.h"

#include <QCoreApplication>

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace ros {

namespace {

// Names the handler for guardedSlot, in the form "frmバックアップ.cmdEdit_Click". The name is written by
// hand at each connect, so it has to be changed along with a renamed handler.
QString backupWhere(const char* handler) { return QStringLiteral("frmバックアップ.") + QString::fromUtf8(handler); }

QPushButton* button(const QString& caption, const char* name, QWidget* parent, const QString& tip = QString())
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromUtf8(name));
    if (!tip.isEmpty()) b->setToolTip(tip);
    return b;
}

QPushButton* helpLink(const char* name, QWidget* parent)
{
    auto* b = button(QStringLiteral("?"), name, parent);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { color: #0000ff; text-decoration: underline; font-weight: bold; }"));
    b->setFixedWidth(24);
    return b;
}

// Selects text in the combo, appending it first when the list lacks it, so that a setting outside
// the offered values is still shown as it is. Hours of " 7" are not among the nine entries (" 6"
// is followed by " 8"), so findText gives -1, the text becomes entry 9 and is selected. The match
// is exact, the leading blank included: "7" and " 7" would be two entries.
void setComboText(QComboBox* c, const QString& text)
{
    int i = c->findText(text);
    if (i < 0) {
        c->addItem(text);
        i = c->count() - 1;
    }
    c->setCurrentIndex(i);
}

}  // namespace

frmバックアップ::frmバックアップ(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmバックアップ"));
    setWindowTitle(QStringLiteral("バックアップ"));
    // ShowBackupWindow holds the dialog on the stack, so Qt must not delete it when it closes.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFont(GothicFont(9, false));
    resize(TwipsToPxX(11000), TwipsToPxY(10000));

    TabStrip1 = new QTabWidget(this);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    auto* page = new QWidget(TabStrip1);
    page->setObjectName(QStringLiteral("fraTabStrip_0"));
    TabStrip1->addTab(page, QStringLiteral("バックアップ・復元　"));

    // Settings.
    Fr[0] = new QGroupBox(QStringLiteral("バックアップの設定"), page);
    Fr[0]->setObjectName(QStringLiteral("Fr_0"));
    cmbData[0] = new QComboBox(Fr[0]);
    cmbData[0]->setObjectName(QStringLiteral("cmbData_0"));
    // One-digit values carry a leading blank because manager_ hands over its texts in that form;
    // without it setComboText would find no match and add a second entry.
    for (const char* t : {" 1", " 2", " 3", " 4", " 5", " 6", " 8", "10", "12"}) cmbData[0]->addItem(QString::fromUtf8(t));
    cmbData[0]->setToolTip(QStringLiteral("バックアップファイル間の最小時間間隔"));
    cmbData[1] = new QComboBox(Fr[0]);
    cmbData[1]->setObjectName(QStringLiteral("cmbData_1"));
    for (const char* t : {" 1", " 2", " 3", " 4", " 5", " 6", " 7", " 8", " 9", "10"})
        cmbData[1]->addItem(QString::fromUtf8(t));
    cmbData[1]->setToolTip(QStringLiteral("バックアップファイルの最大保存数"));
    cmd保存 = button(QStringLiteral("変更"), "cmd保存", Fr[0]);
    lblSetting1 = new QLabel(Fr[0]);
    lblSetting1->setObjectName(QStringLiteral("lblSetting_1"));
    lblDescription = new QLabel(Fr[0]);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    Label26 = helpLink("Label26", Fr[0]);
    {
        auto* g = new QGridLayout(Fr[0]);
        g->addWidget(new QLabel(QStringLiteral("最小時間間隔"), Fr[0]), 0, 0);
        g->addWidget(cmbData[0], 0, 1);
        g->addWidget(new QLabel(QStringLiteral("時間"), Fr[0]), 0, 2);
        g->addWidget(new QLabel(QStringLiteral("最大世代数"), Fr[0]), 1, 0);
        g->addWidget(cmbData[1], 1, 1);
        g->addWidget(new QLabel(QStringLiteral("世代"), Fr[0]), 1, 2);
        g->addWidget(cmd保存, 2, 1);
        g->addWidget(lblSetting1, 3, 0, 1, 3);
        g->addWidget(lblDescription, 4, 0, 1, 3);
        g->addWidget(Label26, 5, 2, Qt::AlignRight);
        g->setRowStretch(4, 1);
    }

    // Restore.
    Fr[1] = new QGroupBox(QStringLiteral("復元"), page);
    Fr[1]->setObjectName(QStringLiteral("Fr_1"));
    lstBackup = new QListWidget(Fr[1]);
    lstBackup->setObjectName(QStringLiteral("lstBackup"));
    lstBackup->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    txtSelect = new LineBox(text_box::kNoLimit, Fr[1]);
    txtSelect->setObjectName(QStringLiteral("txtSelect"));
    txtSelect->setReadOnly(true);
    txtSelect->setStyleSheet(QStringLiteral("QLineEdit { background: #c0ffc0; }"));
    cmd復元 = button(QStringLiteral("復元"), "cmd復元", Fr[1], QStringLiteral("バックアップファイルを規定のデータベースとして復元します。"));
    cmd削除 = button(QStringLiteral("削除"), "cmd削除", Fr[1], QStringLiteral("選択したバックアップファイルを削除します。"));
    cmdSave = button(QStringLiteral("保存"), "cmdSave", Fr[1], QStringLiteral("手動バックアップ（現在のデータベースをバックアップ保存）"));
    cmdRefresh = button(QStringLiteral("再読込"), "cmdRefresh", Fr[1]);
    cmdOpenFolder = button(QStringLiteral("フォルダを開く"), "cmdOpenFolder", Fr[1], QStringLiteral("バックアップフォルダを開きます。"));

    frEdit = new QGroupBox(Fr[1]);
    frEdit->setObjectName(QStringLiteral("frEdit"));
    // The comment becomes part of the copy's file name: the box takes what
    // a name holds (in bytes: each character at least one).
    txtComment = new LineBox(text_box::Limit{CommentMostBytes(BackupBaseName())}, frEdit);
    txtComment->setObjectName(QStringLiteral("txtComment"));
    cmdEdit = button(QStringLiteral("編集"), "cmdEdit", frEdit, QStringLiteral("コメントを編集します"));
    cmdCancel = button(QStringLiteral("Cancel"), "cmdCancel", frEdit, QStringLiteral("編集キャンセル"));
    lblDate = new QLabel(frEdit);
    lblDate->setObjectName(QStringLiteral("lblDate"));
    {
        auto* g = new QGridLayout(frEdit);
        g->addWidget(new QLabel(QStringLiteral("更新日付"), frEdit), 0, 0);
        g->addWidget(lblDate, 0, 1, 1, 3);
        g->addWidget(new QLabel(QStringLiteral("コメント"), frEdit), 1, 0);
        g->addWidget(txtComment, 1, 1);
        g->addWidget(cmdEdit, 1, 2);
        g->addWidget(cmdCancel, 1, 3);
        g->addWidget(new QLabel(QStringLiteral("コメント入力されたファイルは永久保存されます。"), frEdit), 2, 0, 1, 4);
        g->setColumnStretch(1, 1);
    }
    lblBackup = new QLabel(Fr[1]);
    lblBackup->setObjectName(QStringLiteral("lblBackup"));
    lblBackup->setWordWrap(true);
    Label2 = helpLink("Label2", Fr[1]);
    {
        auto* v = new QVBoxLayout(Fr[1]);
        auto* row = new QHBoxLayout;
        row->addWidget(cmdSave);
        row->addWidget(cmdRefresh);
        row->addWidget(cmdOpenFolder);
        row->addStretch(1);
        v->addLayout(row);
        v->addWidget(lstBackup, 1);
        auto* sel = new QHBoxLayout;
        sel->addWidget(txtSelect, 1);
        sel->addWidget(cmd復元);
        sel->addWidget(cmd削除);
        v->addLayout(sel);
        v->addWidget(frEdit);
        auto* bottom = new QHBoxLayout;
        bottom->addWidget(lblBackup, 1);
        bottom->addWidget(Label2, 0, Qt::AlignBottom);
        v->addLayout(bottom);
    }
    {
        auto* h = new QHBoxLayout(page);
        h->addWidget(Fr[0], 2);
        h->addWidget(Fr[1], 5);
    }

    cmdClose[0] = button(QStringLiteral("閉じる"), "cmdClose_0", this);
    cmdClose[1] = button(QStringLiteral("閉じる"), "cmdClose_1", this);
    {
        auto* v = new QVBoxLayout(this);
        auto* top = new QHBoxLayout;
        top->addStretch(1);
        top->addWidget(cmdClose[0]);
        v->addLayout(top);
        v->addWidget(TabStrip1, 1);
        auto* bottom = new QHBoxLayout;
        bottom->addStretch(1);
        bottom->addWidget(cmdClose[1]);
        v->addLayout(bottom);
    }

    // Form_Load runs inside the constructor, before the window is shown, so a close() there would
    // come too early. The timer puts it off until the event loop runs.
    Timer_Unload = new QTimer(this);
    Timer_Unload->setSingleShot(true);
    Timer_Unload->setInterval(10);

    // currentRowChanged comes for the mouse and the arrow keys alike, but also when showState
    // refills the list; lstBackup_Click tells these apart by filling_.
    connect(lstBackup, &QListWidget::currentRowChanged, this,
            guardedSlot(backupWhere("lstBackup_Click"), [this](int) { lstBackup_Click(); }));
    auto* del = new QShortcut(QKeySequence(Qt::Key_Delete), lstBackup);
    // The shortcut works only while the list itself has the focus, so Delete pressed in the
    // comment box edits text and does not start deleting the copy.
    del->setContext(Qt::WidgetShortcut);
    connect(del, &QShortcut::activated, this, guardedSlot(backupWhere("lstBackup_KeyDown"), [this] { lstBackup_KeyDown(46); }));
    connect(cmdEdit, &QPushButton::clicked, this, guardedSlot(backupWhere("cmdEdit_Click"), [this] { cmdEdit_Click(); }));
    connect(cmdCancel, &QPushButton::clicked, this, guardedSlot(backupWhere("cmdCancel_Click"), [this] { cmdCancel_Click(); }));
    // textEdited comes only from the user's own edits and not from setText, so the correction made
    // in txtComment_Change does not call it again.
    connect(txtComment, &QLineEdit::textEdited, this,
            guardedSlot(backupWhere("txtComment_KeyPress"), [this](const QString& t) { txtComment_Change(t); }));
    // After the box's own line for its limit, which a shorter text hides
    // and whose words are of characters: the comment's are of the name.
    connect(txtComment, &QLineEdit::textChanged, this, guardedSlot(backupWhere("txtComment_Change"), [this] { txtComment_Fit(); }));
    // In a full box a further key changes nothing, so textChanged stays silent and txtComment_Fit
    // is not called; the notice has to come from here. The length test leaves out input rejected
    // for another reason than a full box.
    connect(txtComment, &QLineEdit::inputRejected, this, guardedSlot(backupWhere("txtComment_Change"), [this] {
                if (txtComment->text().size() >= txtComment->maxLength()) showCommentCut();
            }));
    connect(cmdSave, &QPushButton::clicked, this, guardedSlot(backupWhere("cmdSave_Click"), [this] { cmdSave_Click(); }));
    connect(cmd復元, &QPushButton::clicked, this, guardedSlot(backupWhere("cmd復元_Click"), [this] { cmd復元_Click(); }));
    connect(cmd削除, &QPushButton::clicked, this, guardedSlot(backupWhere("cmd削除_Click"), [this] { cmd削除_Click(); }));
    connect(cmd保存, &QPushButton::clicked, this, guardedSlot(backupWhere("cmd保存_Click"), [this] { cmd保存_Click(); }));
    connect(cmdRefresh, &QPushButton::clicked, this, guardedSlot(backupWhere("cmdRefresh_Click"), [this] { cmdRefresh_Click(); }));
    connect(cmdOpenFolder, &QPushButton::clicked, this,
            guardedSlot(backupWhere("cmdOpenFolder_Click"), [this] { cmdOpenFolder_Click(); }));
    connect(Label2, &QPushButton::clicked, this,
            guardedSlot(backupWhere("Label2_Click"), [] { OnlineHelp(QStringLiteral("hosyu/backup/index.html#restore")); }));
    connect(Label26, &QPushButton::clicked, this, guardedSlot(backupWhere("Label26_Click"), [] {
                OnlineHelp(QStringLiteral("hosyu/backup/index.html#backup-setting"));
            }));
    // i is captured by value, since the clicks come long after the loop has ended.
    for (int i = 0; i < 2; ++i)
        connect(cmdClose[i], &QPushButton::clicked, this, guardedSlot(backupWhere("cmdClose_Click"), [this, i] { cmdClose_Click(i); }));
    connect(Timer_Unload, &QTimer::timeout, this, guardedSlot(backupWhere("Timer_Unload_Timer"), [this] { close(); }));

    // Last, because it fills the widgets made above and may start Timer_Unload.
    Form_Load();
}

// Loads the settings and the list, then closes the database and shows the result. When loading
// throws a RosError, the steps after it are skipped: the box gives the error and the timer closes
// the window with its fields unfilled.
void frmバックアップ::Form_Load()
{
    lblSetting1->setText(QStringLiteral("バックアップは、\r\n") + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral("\r\nの起動時に取得されます。"));
    lstBackup->setMinimumWidth(200);
    try {
        manager_.LoadBackupSetting();
        CloseDb();
        gFlags.DataChanged = 0;
        showState();
    } catch (const RosError& e) {
        MsgBox(e.text(), btn::OkOnly | btn::Critical, TiTle());
        Timer_Unload->start();
    }
}

// Sets the whole window from manager_. This also puts the combos back to the texts manager_ holds,
// so a choice not yet written with "変更" is lost at the next save, delete, restore, reload or
// comment edit.
void frmバックアップ::showState()
{
    // clear() and setCurrentRow() emit currentRowChanged; with the flag up lstBackup_Click ignores
    // them, and the refill cannot pass for a choice made by the planner.
    filling_ = true;
    setComboText(cmbData[0], manager_.minHoursText());
    setComboText(cmbData[1], manager_.generationsText());
    lblDescription->setText(manager_.lblDescription());
    lstBackup->clear();
    lstBackup->addItems(manager_.files());
    // indexOf gives -1 for a name no longer listed, and row -1 leaves the list without a current
    // row, the same as for no selection.
    const int row = static_cast<int>(manager_.files().indexOf(manager_.selected()));
    lstBackup->setCurrentRow(manager_.selected().isEmpty() ? -1 : row);
    lblBackup->setText(manager_.lblBackup());
    filling_ = false;
    showSelection();
}

// Sets only what depends on the selected copy and on the edit mode, leaving list and combos alone.
// The comment box is overwritten with the comment of manager_, so text typed but not handed over
// before this call is gone. setText emits textChanged, so txtComment_Fit runs here too, while the
// character check does not.
void frmバックアップ::showSelection()
{
    const bool any = !manager_.selected().isEmpty();
    txtSelect->setText(manager_.selected());
    frEdit->setVisible(any);
    lblDate->setText(manager_.dateText());
    txtComment->setText(manager_.comment());
    cmd復元->setEnabled(any);
    cmd削除->setEnabled(any);
    const bool editing = manager_.editing();
    cmdEdit->setText(editing ? QStringLiteral("保存") : QStringLiteral("編集"));
    cmdEdit->setEnabled(manager_.commentEditable());
    cmdCancel->setVisible(editing);
    txtComment->setReadOnly(!editing);
    txtComment->setStyleSheet(editing ? QStringLiteral("QLineEdit { background: #ffffff; }")
                                      : QStringLiteral("QLineEdit { background: #e0e0e0; }"));
    txtComment->setToolTip(editing ? QString() : QStringLiteral("編集する場合には [ 編集 ] ボタンをクリック"));
}

void frmバックアップ::lstBackup_Click()
{
    if (filling_) return;
    QListWidgetItem* item = lstBackup->currentItem();
    // No current row, as after the list is emptied: the selection in manager_ stays as it was.
    if (!item) return;
    manager_.Select(item->text());
    showSelection();
}

// 46 is the code the Delete shortcut passes; it takes the same path as the button, and other codes
// do nothing.
void frmバックアップ::lstBackup_KeyDown(int keyCode)
{
    if (keyCode == 46) cmd削除_Click();
}

// One button both starts the edit and saves it; manager_ decides which by its edit mode. The full
// showState is needed because saving renames the copy, and with it the entry in the list.
void frmバックアップ::cmdEdit_Click()
{
    manager_.cmdEdit_Click(txtComment->text());
    showState();
}

// The names are unchanged, so the selection part is enough; its setText replaces the typed text
// with the comment manager_ holds.
void frmバックアップ::cmdCancel_Click()
{
    manager_.cmdCancel_Click();
    showSelection();
}

// Takes forbidden characters out again after an edit, so pasted text is covered as well as typed
// keys, with one message however many were removed. Clean text returns early, since setText moves
// the cursor and clears the undo history.
void frmバックアップ::txtComment_Change(const QString& text)
{
    QString kept;
    for (const QChar c : text)
        if (CommentCharAllowed(c)) kept += c;
    if (kept == text) return;
    // The text before the edit was already clean, so the removed characters lie before the cursor,
    // which moves back by their number. For "ab:c" with the cursor at 3 one character goes and the
    // cursor lands at 2, between b and c.
    const int pos = std::max(0, txtComment->cursorPosition() - static_cast<int>(text.size() - kept.size()));
    txtComment->setText(kept);
    txtComment->setCursorPosition(pos);
    MsgBox(CommentCharRefusal(), btn::OkOnly | btn::Exclamation, QStringLiteral("使用不可"));
}

// Cuts the comment to what a file name can hold, which the box's own limit cannot do, as it counts
// characters and not bytes. With a base name of 8 letters, 255 - 22 - 1 - 4 leaves 228 bytes: 77
// kana of three bytes each pass a limit of 228 characters but take 231 bytes, so 76 remain.
void frmバックアップ::txtComment_Fit()
{
    const QString text = txtComment->text();
    const QString kept = CommentThatFits(text, BackupBaseName());
    if (kept == text) return;
    // Read before setText, which moves the cursor to the end, and held within the shortened text.
    const int pos = std::min(txtComment->cursorPosition(), static_cast<int>(kept.size()));
    // This emits textChanged and so calls the function again; that inner call finds the text
    // fitting and returns, so the notice appears once.
    txtComment->setText(kept);
    txtComment->setCursorPosition(pos);
    showCommentCut();
}

// Shared by the cut in txtComment_Fit and the key refused by a full box, so both give the same
// words.
void frmバックアップ::showCommentCut()
{
    text_box::ShowCut(txtComment, CommentLengthText(BackupBaseName()) + QStringLiteral("超えた分は切り捨てました。"));
}

void frmバックアップ::cmdSave_Click()
{
    manager_.cmdSave_Click();
    showState();
}

// The result is not looked at: the window is set again from manager_ whether the copy was
// restored, refused or cancelled.
void frmバックアップ::cmd復元_Click()
{
    manager_.cmd復元_Click();
    showState();
}

void frmバックアップ::cmd削除_Click()
{
    manager_.cmd削除_Click();
    showState();
}

// No showState follows, so the combos keep the planner's choice even when manager_ did not write
// it.
void frmバックアップ::cmd保存_Click() { manager_.cmd保存_Click(cmbData[0]->currentText(), cmbData[1]->currentText()); }

void frmバックアップ::cmdRefresh_Click()
{
    manager_.ListBackupFiles();
    showState();
}

void frmバックアップ::cmdOpenFolder_Click() { OpenFolder(manager_.folder()); }

// Both buttons do the same, so the index is not used.
void frmバックアップ::cmdClose_Click(int)
{
    TabStrip1->widget(0)->setVisible(false);
    close();
}

// Closing asks nothing. A comment still being edited is dropped, since its text reaches manager_
// only through cmdEdit_Click.
void frmバックアップ::closeEvent(QCloseEvent* e)
{
    e->accept();  // not QDialog's, which would reject(), and reject() closes
}

// The dialog loads its data while it is constructed, before ShowAndWait. The CloseDb at the end
// also covers a failed load, where the one in Form_Load was skipped.
void ShowBackupWindow()
{
    frmバックアップ w;
    ShowAndWait(&w);
    CloseDb();
}

}  // namespace ros
