/*
 * Shows seven pages of settings over one OperationSettings object, core_, which holds the open row
 * and the recordsets; the widgets show copies of its values. The constructor builds the pages
 * once, and their slots pass edits to core_, mostly through handle or handleOn. A tab change runs
 * through selectTab: leaveEditor checks the text in progress, core_ changes tab, then fillTab
 * writes core_'s values into the page. While it writes, core_->loading is set and handle drops the
 * signals raised, so a fill is not taken for an edit. Closing makes the same leave check before
 * core_->close().
 */
#include "editors/settings/operation_settings_ui.h"

#include "common/bound_grid_view_ui.h"
#include "common/clipboard.h"
#include "common/colour_codes.h"
#include "common/colour_pick.h"
#include "common/colour_ui.h"
#include "common/dialog_keys_ui.h"
#include "common/grid_data.h"
#include "common/grid_export.h"
#include "common/state.h"
#include "editors/conditions/grid_frame.h"
#include "editors/conditions/help_label_ui.h"
#include "platform/os/error.h"
#include "platform/os/value_utils.h"
#include "platform/ui/guarded_slot.h"
#include "platform/ui/nested_loop_ui.h"
#include "platform/ui/text_box_ui.h"
#include "platform/ui/ui.h"
#include "store/field_limit.h"
#include "store/recordset_model.h"
#include "store/settings.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace ros {

namespace {

// The stored-shift grid: a value the database refuses first shows how to
// abandon the edit, then the grid's own error.
class AllDataModel : public RecordsetModel {
public:
    using RecordsetModel::RecordsetModel;
    // Called after an accepted edit; buildAllData sets it so that core_ learns of the change and
    // the record count is shown anew. It may be empty, so setData tests it before the call.
    std::function<void()> onWritten;
    // Values are corrected and rows deleted here; none is added.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        // An editable model reports one row fewer than its base class: a base count of 5 becomes
        // 4, while a read-only one stays 5. The floor of 0 keeps an editable model whose base
        // count is 0 from reporting -1.
        return std::max(0, RecordsetModel::rowCount(parent) - (editable() ? 1 : 0));
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        // Roles other than editing go straight to the base class, so neither the message nor
        // onWritten is tied to them.
        if (role != Qt::EditRole) return RecordsetModel::setData(index, value, role);
        const bool ok = RecordsetModel::setData(index, value, role);
        // The base class has refused the value by this point. The false result still goes back to
        // the caller after the message, and onWritten is skipped, so the count label and core_ are
        // left as they were.
        if (!ok) MsgBox(QStringLiteral("処理を取り消す場合は「ESC」キーを押して下さい。"), btn::OkOnly, TiTle());
        if (ok && onWritten) onWritten();
        return ok;
    }
};

// The wait-time grid: only 時間 is edited, in digits.
class WaitModel : public RecordsetModel {
public:
    using RecordsetModel::RecordsetModel;
    // Column of 時間 in the recordset, looked up by fillCustomize. At -1 it matches no valid cell,
    // so flags takes the editable bit from all of them until the lookup has succeeded.
    int timeCol = -1;
    // The table's rows are the program's: none is added here.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        // Same count as in AllDataModel: one less than the base class while editable, and not
        // below 0.
        return std::max(0, RecordsetModel::rowCount(parent) - (editable() ? 1 : 0));
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = RecordsetModel::flags(index);
        // Clears the editable bit alone, so cells of the other columns keep whatever else the base
        // class allows, such as being selected and copied from.
        if (index.column() != timeCol) f &= ~Qt::ItemIsEditable;
        return f;
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role == Qt::EditRole && index.column() == timeCol) {
            // The characters are tested one by one before the base class sees the value, so the
            // first one refused ends the edit with nothing written. An empty text has no
            // characters to test and passes on to the base class, which decides about it.
            for (QChar c : value.toString())
                if (!OperationSettings::WaitTimeKeyAllowed(c)) {
                    MsgBox(QStringLiteral("0-9以外は入力不可"));
                    return false;
                }
        }
        return RecordsetModel::setData(index, value, role);
    }
};

// Makes the combo boxes of the pages. With editable false it also sets the property keysOff, which
// the constructor looks for after the pages are built in order to install the event filter. A
// fixed list created later than that search would need its filter installed by hand, or keys would
// change its value. The object name matters too: several slots use it in their error location, and
// two widgets are found by name.
QComboBox* combo(QWidget* parent, const QString& name, const QStringList& items, bool editable, const QString& tip = QString())
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(editable);
    c->setInsertPolicy(QComboBox::NoInsert);  // a typed text is a value, never a new item
    c->addItems(items);
    c->setToolTip(tip);
    // A list whose value must come from its items takes no key (Tab and
    // Esc pass to the window).
    if (!editable) c->setProperty("keysOff", true);
    return c;
}

QCheckBox* check(QWidget* parent, const QString& name, const QString& caption, const QString& tip = QString())
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    c->setToolTip(tip);
    return c;
}

// Shows a text in a combo by one of three ways: select the matching item, put the text in the edit
// field, or add it to a fixed list. For example the font size list holds 10 to 14; a stored 16
// becomes a sixth item and is selected. The added item stays, so the next fill finds it and adds
// no second one.
void setComboText(QComboBox* c, const QString& text)
{
    const int i = c->findText(text);
    if (i >= 0)
        c->setCurrentIndex(i);
    else if (c->isEditable())
        c->setEditText(text);
    else {
        // A stored value outside the list is still shown.
        c->addItem(text);
        c->setCurrentIndex(c->count() - 1);
    }
}

// The recordset row shown in row i of a grid (deleted rows are not shown).
int liveRow(const db::Recordset& rs, int i)
{
    // The counter i goes down on live rows alone, because the deleted test comes first and
    // short-circuits. With rows 0, 1 and 2 where 1 is deleted, i = 1 drops to 0 at row 0, skips
    // row 1 and returns 2. A negative i, or one past the last live row, gives -1.
    for (int r = 0; r < rs.rows(); ++r)
        if (!rs.rowDeleted(r) && i-- == 0) return r;
    return -1;
}

// Trimming makes a padded text such as " 5" and a plain "5" compare as equal, which the date
// combos and showNumber depend on.
QString trimmedNumber(const Value& v) { return NullToSpc(v).trimmed(); }

// A combo shows a number stored in a list of padded items (" 5").
void showNumber(QComboBox* c, const Value& v)
{
    // Both sides are compared without padding, so a stored 5 selects the item " 5", which the
    // exact search in setComboText would miss. A number outside the list falls through to
    // setComboText: a stored 6 for 試行回数, whose list goes from 5 to 7, is added to that fixed list
    // as "6".
    const QString t = trimmedNumber(v);
    for (int i = 0; i < c->count(); ++i)
        if (c->itemText(i).trimmed() == t) {
            c->setCurrentIndex(i);
            return;
        }
    setComboText(c, t);
}

}  // namespace

// ---- the controls of the tabs ---------------------------------------------------

struct frm動作設定::Tabs {
    // tab 1
    QComboBox* cmb年 = nullptr;
    QComboBox* cmb月 = nullptr;
    QComboBox* cmb基準開始日 = nullptr;
    QComboBox* cmb作成開始日 = nullptr;
    QComboBox* cmb作成期間 = nullptr;
    QLineEdit* txt月日数 = nullptr;
    QPlainTextEdit* txt概要 = nullptr;
    QPlainTextEdit* txt説明 = nullptr;
    QToolButton* cmdExpand = nullptr;
    // tab 2
    std::vector<std::pair<QComboBox*, QString>> create2Combos;     // bound lists
    // The second half of a pair is the column in core_->row. fillCreate reads the box from it, and
    // the toggled slot writes it back, so a new bound box needs no more than an entry here.
    std::vector<std::pair<QCheckBox*, QString>> create2Checks;     // bound boxes
    // Indexed like Weights(), which supplies label, tip, list and column of the same entry. The
    // position is also the index given to core_->setWeight, so the order must not be changed on
    // one side alone.
    std::array<QComboBox*, 13> cmb最適化荷重{};
    // Indexed like Tries(), in the same way as the weights; the position is what core_->setTries
    // receives.
    std::array<QComboBox*, 7> cmbTryCnt{};
    QComboBox* cmb優先勤務 = nullptr;
    std::array<QComboBox*, 2> cmb優先勤務倍率{};
    QLineEdit* txt休み色 = nullptr;
    QLineEdit* txt休み記号 = nullptr;
    QListWidget* lst勤務リスト = nullptr;
    QListWidget* lst自動調整除外曜日 = nullptr;
    QLabel* lbl基点曜日 = nullptr;
    QCheckBox* chk勤務日数自動調整 = nullptr;
    QCheckBox* chk勤務時間自動調整 = nullptr;
    QCheckBox* chk勤務種別 = nullptr;
    QGroupBox* fr勤務日数自動調整 = nullptr;
    // The header buttons of the collapsible sections. Index i here, in fr開閉メニュー and in
    // core_->sectionOpen means the same section.
    std::array<QToolButton*, 2> lbl開閉メニュー{};
    std::array<QWidget*, 2> fr開閉メニュー{};
    // tab 3
    std::vector<std::pair<QComboBox*, QString>> formatCombos;
    // Box and column name, as on tab 2, but the slots write through core_->formatEdit.
    std::vector<std::pair<QCheckBox*, QString>> formatChecks;
    QLineEdit* txtFormatDay = nullptr;
    QLineEdit* txt作成例背景図 = nullptr;
    // The index equals core_->optWeek, so 0 is fixed to the date and 1 is fixed to the weekday.
    std::array<QRadioButton*, 2> OptWeek{};
    // tab 4
    std::array<QCheckBox*, 7> chk曜日{};
    QCheckBox* chkNoNationalHoliday = nullptr;
    QCheckBox* chk平日勤務集中 = nullptr;
    QCheckBox* chk要員曜日指定休日指定 = nullptr;
    // Index 0 to 2 stands for core_->layout 1 to 3; the button group uses the layout numbers, the
    // array is one lower.
    std::array<QRadioButton*, 3> Opt指定区分{};
    QTableWidget* DataGrid_休平日要人数 = nullptr;
    QLabel* txt_簡単転記説明 = nullptr;
    // tab 5
    QComboBox* cmb年_祝日 = nullptr;
    QTableView* DataGrid_祝日表 = nullptr;
    // Plain pointer: the model is created with the dialog as its Qt parent and is deleted by it.
    // It works on core_->holidayRs and needs reload() after that recordset has been changed from
    // outside the model.
    RecordsetModel* holidayModel = nullptr;
    std::array<QToolButton*, 2> lblSort{};
    // tab 6
    std::array<QDateEdit*, 2> DTP_全勤務データ{};
    QComboBox* cmb_全勤務データ_氏名 = nullptr;
    QCheckBox* chk対象者のみ = nullptr;
    QTableView* DataGrid_全勤務データ = nullptr;
    AllDataModel* allModel = nullptr;
    QLabel* lblCount = nullptr;
    // tab 7
    std::array<QCheckBox*, 7> chkExcel{};
    QLabel* lblHighLight = nullptr;
    QGroupBox* frFormatCondition = nullptr;
    QPlainTextEdit* txtFormatCondition_Formula1 = nullptr;
    QPushButton* lblFormatCondition_Font = nullptr;
    QPushButton* lblFormatCondition_Interior = nullptr;
    QComboBox* cmbFontSize = nullptr;
    QComboBox* cmb列幅 = nullptr;
    QLineEdit* txt事業所コード = nullptr;
    QLineEdit* txt事業所名 = nullptr;
    std::array<QLineEdit*, 3> txtCustomQuery1{};
    std::array<QPlainTextEdit*, 3> txtQuery1{};
    QTableView* DataGrid_動作_間 = nullptr;
    WaitModel* waitModel = nullptr;
};

// core_ and t_ are created in the initialiser list because the build methods need both: they store
// widgets in t_ and bind three grid models to recordsets inside core_. The settings are opened
// after the pages exist, since opening leads to selectTab and fillTab, which write into those
// widgets. Until then loaded_ keeps the tab slot and selectTab from acting.
frm動作設定::frm動作設定(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint),
      core_(std::make_unique<OperationSettings>()), t_(std::make_unique<Tabs>())
{
    setObjectName(QStringLiteral("frm動作設定"));
    setWindowTitle(QStringLiteral("作成日・動作設定"));
    auto* top = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    TabStrip1 = new QTabBar(this);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    // Adding the first tab makes it current and raises currentChanged. The slot is connected
    // further down, so no tab switch runs during construction.
    for (const QString& c : OperationSettings::TabCaptions()) TabStrip1->addTab(c);
    head->addWidget(TabStrip1, 1);
    cmdClose[0] = new QPushButton(QStringLiteral("閉じる"), this);
    cmdClose[0]->setObjectName(QStringLiteral("cmdClose0"));
    head->addWidget(cmdClose[0]);
    top->addLayout(head);
    txtMsg = new QLabel(this);
    txtMsg->setObjectName(QStringLiteral("txtMsg"));
    txtMsg->setStyleSheet(QStringLiteral("background: #ffffe0; border: 1px solid gray; padding: 4px;"));
    txtMsg->hide();
    top->addWidget(txtMsg);
    pages_ = new QStackedWidget(this);
    top->addWidget(pages_, 1);
    // Tabs are counted from 1 in core_, while the tab bar, the stacked pages and the frame names
    // count from 0: tab 1 is page index 0 and its widget is fraTabStrip0. The scroll area takes
    // ownership of the widget passed to setWidget, which is why it is created without a parent.
    for (int k = 1; k <= OperationSettings::kTabCount; ++k) {
        auto* scroll = new QScrollArea(pages_);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* p = new QWidget;
        p->setObjectName(QStringLiteral("fraTabStrip%1").arg(k - 1));
        scroll->setWidget(p);
        pages_->addWidget(scroll);
    }
    buildDate(page(1));
    buildCreate(page(2));
    buildFormat(page(3));
    buildHoliday(page(4));
    buildHolidayList(page(5));
    buildAllData(page(6));
    buildCustomize(page(7));
    // Has to follow the build calls, because findChildren returns the combos that exist at that
    // moment. The filter lets Tab, Backtab and Esc through and swallows other key presses.
    for (QComboBox* c : findChildren<QComboBox*>())
        if (c->property("keysOff").toBool()) c->installEventFilter(this);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    cmdClose[1] = new QPushButton(QStringLiteral("閉じる"), this);
    cmdClose[1]->setObjectName(QStringLiteral("cmdClose1"));
    bottom->addWidget(cmdClose[1]);
    top->addLayout(bottom);
    for (int i = 0; i < 2; ++i) {
        // Push buttons in a QDialog are auto-default, so Enter pressed in a field could press one
        // of these and close the window. Both have that turned off.
        cmdClose[i]->setAutoDefault(false);
        connect(cmdClose[i], &QPushButton::clicked, this,
                guardedSlot(QStringLiteral("frm動作設定.cmdClose_Click(%1)").arg(i), [this, i] { cmdClose_Click(i); }));
    }
    SetCancelButton(this, cmdClose[1]);
    connect(TabStrip1, &QTabBar::currentChanged, this, guardedSlot(QStringLiteral("frm動作設定.TabStrip1_Click"), [this](int index) {
                // The tab bar has already moved its highlight when this slot runs, so a refused
                // switch has to be undone. The old tab is read before selectTab can change it.
                // With tab 2 open and tab 4 refused, the highlight goes back to index 1; the
                // signals are blocked meanwhile, or setting it would start another switch.
                if (closing_ || !loaded_) return;
                const int was = core_->currentTab();
                if (!selectTab(index + 1)) {
                    const QSignalBlocker b(TabStrip1);
                    TabStrip1->setCurrentIndex(was - 1);
                }
            }));

    // Form_Load
    const QSize screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size() : QSize(1280, 1024);
    qint32 w = 0, h = 0;
    // The window size is kept in twips under the key 5, the same key cmdClose_Click saves to. The
    // screen size is passed in twips as well, so the pixel sizes are multiplied by the twips per
    // pixel first.
    LoadFormSize(5, w, h, screen.width() * gApp.TwipsPerPixelX, screen.height() * gApp.TwipsPerPixelY);
    // The width is at least 760 and the height at least 560 pixels, so a very small stored size,
    // or a 0 left in w and h, still gives a usable window.
    resize(std::max(TwipsToPxX(w), 760), std::max(TwipsToPxX(h), 560));
    // loaded_ has to be set before selectTab, which returns at once without it. If opening fails
    // no tab is filled, and ShowOperationSettings leaves without showing the window.
    loaded_ = core_->open();
    if (loaded_) {
        // Moving the highlight would run the tab slot, and the tab would be selected twice. The
        // block lasts to the end of this branch, and the explicit selectTab below it opens and
        // fills the stored tab.
        const QSignalBlocker b(TabStrip1);
        TabStrip1->setCurrentIndex(core_->storedTab() - 1);
        selectTab(core_->storedTab());
    }
}

frm動作設定::~frm動作設定() = default;

// Gives the content widget inside the scroll area of tab k, counted from 1. An index outside the
// stack gives a null widget, and the result is then null too.
QWidget* frm動作設定::page(int k) const
{
    auto* scroll = static_cast<QScrollArea*>(pages_->widget(k - 1));
    return scroll ? scroll->widget() : nullptr;
}

// Common way in for edits. A call during a fill is dropped, which keeps values that were just read
// from being written back. Otherwise f runs under RunGuarded with the window name put before the
// location. It runs before handle returns, so callers can pass lambdas that capture their locals
// by reference.
void frm動作設定::handle(const QString& where, const std::function<void()>& f)
{
    if (core_->loading) return;
    RunGuarded(QStringLiteral("frm動作設定.") + where, f);
}

// Used for the editingFinished slots. Qt raises that signal on loss of focus as well as on Enter,
// so it can come when the page is already being changed; the tab given here is the one the field
// stands on.
void frm動作設定::handleOn(int tab, const QString& where, const std::function<void()>& f)
{
    // A text left by a switch to another tab belongs to the tab left, whose
    // row is no longer the one open: its save step has taken it already.
    if (core_->currentTab() != tab) return;
    handle(where, f);
}

// Called by a validating slot when core_ rejects a text. The flag is what leaveEditor reads after
// taking the focus away, and returning the focus puts the user back in the field concerned.
void frm動作設定::refuse(QWidget* w)
{
    refused_ = true;
    w->setFocus();
}

// Works through a side effect: clearFocus makes a line edit raise editingFinished at once, its
// slot validates the text, and a rejection reaches refuse before clearFocus returns. The flag is
// cleared first so that an earlier refusal, long corrected, does not block this move.
bool frm動作設定::leaveEditor()
{
    // The text being typed is checked and taken before the tab is left; a
    // refused one keeps the focus and the tab.
    refused_ = false;
    QWidget* f = QApplication::focusWidget();
    // A focus widget in another window is left alone. With no focus inside this dialog there is
    // nothing to check and the result is true.
    if (f && isAncestorOf(f)) f->clearFocus();
    return !refused_;
}

// Switches to tab k in a fixed order: check the text in progress, let core_ change tab, move
// highlight and page, fill. False means that the old tab is still open, and the tab slot then
// restores the highlight. It is called from the constructor and from the tab slot.
bool frm動作設定::selectTab(int k)
{
    if (!loaded_ || k < 1 || k > OperationSettings::kTabCount) return false;
    // core_->currentTab() is 0 before the first tab has been opened; there is no edit to finish
    // then.
    if (core_->currentTab() != 0 && !leaveEditor()) return false;
    // The disabled strip also serves as a busy mark: cmdClose_Click returns while it is off, so
    // the window cannot be closed from a message loop that runs inside core_->selectTab.
    TabStrip1->setEnabled(false);
    bool ok = false;
    RunGuarded(QStringLiteral("frm動作設定.TabStrip1_Click"), [&] { ok = core_->selectTab(k); });
    TabStrip1->setEnabled(true);
    // What counts is where core_ ended up. If the call failed but core_ already stands on tab k,
    // the page still follows, so that the widgets shown belong to the row that is open. If core_
    // stayed behind, nothing is moved.
    if (!ok && core_->currentTab() != k) return false;
    {
        // When selectTab comes from the constructor or the slot the highlight is normally there
        // already; the block keeps this assignment from starting another switch in the remaining
        // cases.
        const QSignalBlocker b(TabStrip1);
        TabStrip1->setCurrentIndex(k - 1);
    }
    pages_->setCurrentIndex(k - 1);
    fillTab(k);
    return true;
}

// Both buttons do the same, so the index is not used. A window whose settings did not open has
// nothing to save and starts with ok true. Otherwise a refused text, or core_->close() returning
// false or failing, leaves the window open.
void frm動作設定::cmdClose_Click(int)
{
    if (!TabStrip1->isEnabled() || closing_) return;
    if (loaded_ && !leaveEditor()) return;
    bool ok = !loaded_;
    if (loaded_) RunGuarded(QStringLiteral("frm動作設定.cmdClose_Click"), [&] { ok = core_->close(); });
    if (!ok) return;
    // The size is saved under a guard of its own, after the settings have been closed, and its
    // outcome is not looked at: the window goes on to close either way.
    RunGuarded(QStringLiteral("frm動作設定.Form_Unload"), [&] { SaveFormSize(5, width() * gApp.TwipsPerPixelX, height() * gApp.TwipsPerPixelY); });
    // Set before accept() so that closeEvent lets the close through. It also makes a second click
    // and a late tab signal return early.
    closing_ = true;
    accept();
}

void frm動作設定::closeEvent(QCloseEvent* e)
{
    // Closed only through the two close buttons (Esc and the close box
    // press the lower one).
    if (closing_)
        e->accept();
    else
        e->ignore();
}

void frm動作設定::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    shown_ = true;
}

// Shows a text above the pages, or hides the label when the text is empty. The event loop is run
// once so that the label is painted before a long query blocks the thread. User input is left out
// of that run, so no click or key can start another action in between.
void frm動作設定::ShowBusyMessage(const QString& text)
{
    txtMsg->setText(text);
    txtMsg->setVisible(!text.isEmpty());
    txtMsg->raise();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QWidget* frm動作設定::helpStrip(QWidget* parent, int tab)
{
    // The help links of the tab, five to a line (the window's narrowest
    // width holds five of the longest), each after the caption of what it
    // explains.
    constexpr int kHelpLinksPerLine = 5;
    auto* w = new QWidget(parent);
    auto* l = new QGridLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    int n = 0;
    // n counts the links of this tab alone, so the grid has no gaps for entries of other tabs.
    // Link n goes to line n / 5 and column n % 5: the sixth link, n = 5, starts the second line.
    for (const HelpLink& h : HelpLinks()) {
        if (h.tab != tab) continue;
        auto* pair = new QHBoxLayout;
        pair->addWidget(new QLabel(QString::fromUtf8(h.beside), w));
        QLabel* link = EditorHelpLabel(w, QString::fromUtf8(h.page), QStringLiteral("frm動作設定.%1_Click").arg(QString::fromUtf8(h.label)),
                                       QString::fromUtf8(h.caption));
        link->setObjectName(QString::fromUtf8(h.label));
        pair->addWidget(link);
        pair->addStretch(1);
        l->addLayout(pair, n / kHelpLinksPerLine, n % kHelpLinksPerLine);
        ++n;
    }
    // Column 5 lies to the right of the last link and takes the spare width, which keeps the links
    // together on the left.
    l->setColumnStretch(kHelpLinksPerLine, 1);
    return w;
}

// Writes the values of core_ into page k with loading set, so handle and handleOn pass nothing on.
// Code that a slot runs outside handle still runs during a fill, and the pages use this to keep
// labels and visibility in step. Handlers call fillTab from inside handle, after loading was
// tested there; on return loading is false again.
void frm動作設定::fillTab(int k)
{
    core_->loading = true;
    switch (k) {
    case 1: fillDate(); break;
    case 2: fillCreate(); break;
    case 3: fillFormat(); break;
    case 4: fillHoliday(); break;
    case 5: fillHolidayList(); break;
    case 6: fillAllData(); break;
    case 7: fillCustomize(); break;
    default: break;
    }
    core_->loading = false;
}

// ---- tab 1 ----------------------------------------------------------------------

void frm動作設定::buildDate(QWidget* p)
{
    Tabs& t = *t_;
    auto* v = new QVBoxLayout(p);
    v->addWidget(helpStrip(p, 1));
    auto* sumRow = new QHBoxLayout;
    // The box is limited to the length of the database column, as FieldLimit reports it for the
    // table and field.
    t.txt概要 = new PlainTextBox(FieldLimit(QStringLiteral("T_PrimeData"), QStringLiteral("概要")), p);
    t.txt概要->setObjectName(QStringLiteral("txt概要"));
    // Folded height: at 15 twips per pixel 375 twips are 25 pixels, and 8 more are added for the
    // frame, 33 in total. cmdExpand switches between this and the height for 1125 twips.
    t.txt概要->setFixedHeight(TwipsToPxX(375) + 8);
    // The filter keeps Enter from adding a line while the box is folded.
    t.txt概要->installEventFilter(this);
    t.cmdExpand = new QToolButton(p);
    t.cmdExpand->setObjectName(QStringLiteral("cmdExpand"));
    t.cmdExpand->setText(QStringLiteral("▼"));
    t.cmdExpand->setToolTip(QStringLiteral("拡張"));
    sumRow->addWidget(new QLabel(QStringLiteral("概要"), p));
    sumRow->addWidget(t.txt概要, 1);
    sumRow->addWidget(t.cmdExpand, 0, Qt::AlignTop);
    v->addLayout(sumRow);
    t.txt説明 = new PlainTextBox(FieldLimit(QStringLiteral("T_PrimeData"), QStringLiteral("説明")), p);
    t.txt説明->setObjectName(QStringLiteral("txt説明"));
    t.txt説明->setToolTip(QStringLiteral("条件概要"));
    v->addWidget(t.txt説明, 1);
    auto* FrDate = new QGroupBox(p);
    FrDate->setObjectName(QStringLiteral("FrDate"));
    auto* g = new QHBoxLayout(FrDate);
    t.cmb年 = combo(p, QStringLiteral("cmb年"), YearItems(), true);
    t.cmb月 = combo(p, QStringLiteral("cmb月"), MonthItems(), true);
    t.cmb基準開始日 = combo(p, QStringLiteral("cmb基準開始日"), {}, true, QStringLiteral("期間の初日（＝〆日前日）"));
    t.cmb作成開始日 = combo(p, QStringLiteral("cmb作成開始日"), {}, true,
                           QStringLiteral("再作成で開始したい日（期間の開始日は1日だが、16日から再作成したい場合は16を選択）"));
    t.cmb作成期間 = combo(p, QStringLiteral("cmb作成期間"), PeriodLengthItems(), false, QStringLiteral("作成する期間を選択"));
    t.txt月日数 = new LineBox(text_box::kNoLimit, p);  // read-only
    t.txt月日数->setObjectName(QStringLiteral("txt月日数"));
    t.txt月日数->setReadOnly(true);
    t.txt月日数->setMaximumWidth(40);
    g->addWidget(t.cmb年);
    g->addWidget(new QLabel(QStringLiteral("年"), p));
    g->addWidget(t.cmb月);
    g->addWidget(new QLabel(QStringLiteral("月"), p));
    g->addSpacing(12);
    g->addWidget(new QLabel(QStringLiteral("基準作成開始日"), p));
    g->addWidget(t.cmb基準開始日);
    g->addWidget(new QLabel(QStringLiteral("日"), p));
    g->addWidget(new QLabel(QStringLiteral("作成開始日"), p));
    g->addWidget(t.cmb作成開始日);
    g->addWidget(new QLabel(QStringLiteral("作成期間"), p));
    g->addWidget(t.cmb作成期間);
    g->addWidget(new QLabel(QStringLiteral("月の日数"), p));
    g->addWidget(t.txt月日数);
    g->addWidget(new QLabel(QStringLiteral("日"), p));
    g->addStretch(1);
    v->addWidget(FrDate);

    // The four editable date lists share two slots, one for a picked item and one for a typed
    // text. The column name decides the route: 作成開始日 goes to dateTabEdit as a number, the other
    // three go to periodClick as text.
    const std::array<std::pair<QComboBox*, const char*>, 4> lists{
        {{t.cmb年, "作成年"}, {t.cmb月, "作成月"}, {t.cmb基準開始日, "基準開始日"}, {t.cmb作成開始日, "作成開始日"}}};
    for (const auto& [c, col] : lists) {
        const QString column = QString::fromUtf8(col);
        // Plain copies for the lambdas: a structured binding cannot be captured before C++20, and
        // the slots live on after this loop and its array are gone.
        QComboBox* box = c;
        connect(box, &QComboBox::activated, this, guardedSlot(QStringLiteral("frm動作設定.%1_Click").arg(box->objectName()), [this, box, column] {
                    handle(box->objectName() + QStringLiteral("_Click"), [&] {
                        if (column == QStringLiteral("作成開始日"))
                            core_->dateTabEdit(column, box->currentText().toInt());
                        else
                            core_->periodClick(column, box->currentText());
                        // The page is filled again because an edit can affect more than its own
                        // field: the two day lists and the number of days are read anew from core_
                        // along with the row.
                        fillTab(1);
                    });
                }));
        // Validate: a typed text must be one of the items; the focus stays.
        connect(box->lineEdit(), &QLineEdit::editingFinished, this,
                guardedSlot(QStringLiteral("frm動作設定.%1_Validate").arg(box->objectName()), [this, box, column] {
                    handleOn(1, box->objectName() + QStringLiteral("_Validate"), [&] {
                        const QString text = box->currentText().trimmed();
                        // Leaving a field untouched ends here, so stepping through the boxes with
                        // Tab causes no edit and no refill. It also ends the second signal after
                        // an item was picked, since the row holds that value by then.
                        if (text == trimmedNumber(core_->row.value(column))) return;
                        // Any result but 0 is a refusal. The focus goes back, the row stays as it
                        // was, and leaveEditor reports the failure if a tab change or a close was
                        // under way.
                        if (core_->CheckDateCombo(box->objectName(), text) != 0) {
                            refuse(box);
                            return;
                        }
                        if (column == QStringLiteral("作成開始日"))
                            core_->dateTabEdit(column, text.toInt());
                        else
                            core_->periodClick(column, text);
                        fillTab(1);
                    });
                }));
    }
    connect(t.cmb作成期間, &QComboBox::activated, this, guardedSlot(QStringLiteral("frm動作設定.cmb作成期間_Click"), [this] {
                handle(QStringLiteral("cmb作成期間_Click"), [&] { core_->dateTabEdit(QStringLiteral("作成期間"), t_->cmb作成期間->currentText()); });
            }));
    // The text goes to the row at each change, so these two boxes need no check when the tab is
    // left. A fill raises textChanged too, and there handle drops it.
    connect(t.txt概要, &QPlainTextEdit::textChanged, this, guardedSlot(QStringLiteral("frm動作設定.txt概要_Change"), [this] {
                handle(QStringLiteral("txt概要_Change"), [&] { core_->dateTabEdit(QStringLiteral("概要"), t_->txt概要->toPlainText()); });
            }));
    connect(t.txt説明, &QPlainTextEdit::textChanged, this, guardedSlot(QStringLiteral("frm動作設定.txt説明_Change"), [this] {
                handle(QStringLiteral("txt説明_Change"), [&] { core_->dateTabEdit(QStringLiteral("説明"), t_->txt説明->toPlainText()); });
            }));
    connect(t.cmdExpand, &QToolButton::clicked, this, guardedSlot(QStringLiteral("frm動作設定.cmdExpand_Click"), [this] {
                Tabs& s = *t_;
                // The arrow on the button is the state: ▼ means folded, and eventFilter reads the
                // same text to decide about Enter. At 15 twips per pixel the height changes
                // between 33 pixels (375 twips) and 83 pixels (1125 twips), the extra 8 included.
                const bool fold = s.cmdExpand->text() != QStringLiteral("▼");
                s.cmdExpand->setText(fold ? QStringLiteral("▼") : QStringLiteral("▲"));
                s.cmdExpand->setToolTip(fold ? QStringLiteral("拡張") : QStringLiteral("折りたたみ"));
                s.txt概要->setFixedHeight(TwipsToPxX(fold ? 375 : 1125) + 8);
            }));
}

void frm動作設定::fillDate()
{
    Tabs& t = *t_;
    OperationSettings& c = *core_;
    setComboText(t.cmb年, trimmedNumber(c.row.value(QStringLiteral("作成年"))));
    setComboText(t.cmb月, trimmedNumber(c.row.value(QStringLiteral("作成月"))));
    // The day lists are reloaded before their values are set: clear() also empties the edit field,
    // and setComboText needs the new items in place to select one. Done the other way round, both
    // boxes would lose the stored day.
    for (QComboBox* d : {t.cmb基準開始日, t.cmb作成開始日}) {
        d->clear();
        d->addItems(c.dayList);
    }
    setComboText(t.cmb基準開始日, trimmedNumber(c.row.value(QStringLiteral("基準開始日"))));
    setComboText(t.cmb作成開始日, trimmedNumber(c.row.value(QStringLiteral("作成開始日"))));
    const QString length = NullToSpc(c.row.value(QStringLiteral("作成期間")));
    // An empty 作成期間 is shown as １ヶ月. This is display alone; the row keeps its empty value until
    // the user picks a length.
    setComboText(t.cmb作成期間, length.isEmpty() ? QStringLiteral("１ヶ月") : length);
    t.txt月日数->setText(c.monthDaysText);
    const QString summary = NullToSpc(c.row.value(QStringLiteral("概要")));
    // setPlainText moves the cursor to the start and discards the undo history, so it is skipped
    // when the text is the same. Edits in the date boxes refill this page often, and the two texts
    // would suffer each time.
    if (t.txt概要->toPlainText() != summary) t.txt概要->setPlainText(summary);
    const QString description = NullToSpc(c.row.value(QStringLiteral("説明")));
    if (t.txt説明->toPlainText() != description) t.txt説明->setPlainText(description);
}

// ---- tab 2 ----------------------------------------------------------------------

void frm動作設定::buildCreate(QWidget* p)
{
    Tabs& t = *t_;
    auto* v = new QVBoxLayout(p);
    v->addWidget(helpStrip(p, 2));
    auto* grid = new QGridLayout;
    int r = 0;
    // Adds a captioned fixed list on grid row r, moves r on, and enters the list with its column
    // in create2Combos. The loop near the end of this method connects everything found there, so
    // the caller does not connect the box itself.
    auto boundCombo = [&](const char* name, const char* caption, const char* column, const QStringList& items, const char* tip) {
        QComboBox* c = combo(p, QString::fromUtf8(name), items, false, QString::fromUtf8(tip));
        grid->addWidget(new QLabel(QString::fromUtf8(caption), p), r, 0);
        grid->addWidget(c, r, 1);
        ++r;
        t.create2Combos.emplace_back(c, QString::fromUtf8(column));
        return c;
    };
    boundCombo("cmb連続勤務日数上限", "連続勤務日数上限", "連続勤務日数上限", DayItems(31), "連続して勤務できる日数の上限");
    boundCombo("cmb連続休み日数上限", "連続休み日数上限", "連続休み日数上限", DayItems(31), "連続する休みの上限日数");
    QComboBox* weekly = boundCombo("cmb週間勤務日数上限", "週間勤務日数上限 (0：設定なし)", "週間勤務日数上限",
                                   QStringList{QStringLiteral("0")} + DayItems(7), "一週間の勤務日数上限（0の場合は上限無し）");
    QComboBox* base = boundCombo("cmb基点曜日", "基点曜日 (0：日～6：土)", "基点曜日",
                                 QStringList{QStringLiteral("0")} + DayItems(6), "一週間の勤務日数上限を計算する開始曜日");
    t.lbl基点曜日 = new QLabel(p);
    t.lbl基点曜日->setObjectName(QStringLiteral("lbl基点曜日1"));
    // r already points to the next free row, so r - 1 is the row of the list just added: four
    // lists were placed on rows 0 to 3 and the weekday label goes to row 3. A list inserted
    // between the two would move the label to the wrong line.
    grid->addWidget(t.lbl基点曜日, r - 1, 2);
    // The counterpart for check boxes: takes a row of its own across two columns and registers the
    // box in create2Checks for the shared toggled slot.
    auto boundCheck = [&](const char* name, const char* caption, const char* column, const char* tip) {
        QCheckBox* c = check(p, QString::fromUtf8(name), QString::fromUtf8(caption), QString::fromUtf8(tip));
        grid->addWidget(c, r++, 0, 1, 2);
        t.create2Checks.emplace_back(c, QString::fromUtf8(column));
        return c;
    };
    boundCheck("chk_Fazy0", "1日超過許可", "Fazy_連続勤務日数", "確保が困難な場合に一日超過を最少限で許可する");
    boundCheck("chk勤務集中化", "勤務集中化", "勤務集中", "勤務をなるべく連続させる（休みに挟まれた1日だけの勤務をなるべく排除）");
    QCheckBox* ruikei = boundCheck("chk累計使用", "累計使用", "過去累計使用", "過去のシフト別勤務日数の累計を条件に加味");
    QCheckBox* shoki = boundCheck("chk初期値使用", "初期値使用", "初期値使用", "前月下旬の勤務を初期条件として使用");
    t.chk勤務時間自動調整 = boundCheck("chk勤務時間自動調整", "勤務時間自動調整", "勤務時間調整",
                                      "期間内の予定勤務時間（名簿で設定）以下の最大値になるように勤務を自動調整します");
    t.chk勤務日数自動調整 = boundCheck("chk勤務日数自動調整", "勤務日数自動調整", "勤務日数調整",
                                      "休みが予定休み数を超える場合、自動的に勤務が割り振られる（勤務種別表の上位から）");
    t.fr勤務日数自動調整 = new QGroupBox(QStringLiteral("自動調整 詳細"), p);
    t.fr勤務日数自動調整->setObjectName(QStringLiteral("fr勤務日数自動調整"));
    auto* detail = new QGridLayout(t.fr勤務日数自動調整);
    QCheckBox* kyujitu = check(p, QStringLiteral("chk休日対象外"), QStringLiteral("休日は対象外"), QStringLiteral("休日は勤務日数自動調整の対象外とする"));
    // This box and the next stand in the detail frame instead of the main grid, so they are
    // registered by hand. From there on they are stored and filled like the others.
    t.create2Checks.emplace_back(kyujitu, QStringLiteral("休日対象外"));
    t.chk勤務種別 = check(p, QStringLiteral("chk勤務種別"), QStringLiteral("勤務を指定する"), QStringLiteral("対象勤務で選択した勤務のみをランダムに割り当てます。"));
    t.create2Checks.emplace_back(t.chk勤務種別, QStringLiteral("割当勤務"));
    t.lst勤務リスト = new QListWidget(p);
    t.lst勤務リスト->setObjectName(QStringLiteral("lst勤務リスト"));
    t.lst勤務リスト->setSelectionMode(QAbstractItemView::MultiSelection);
    t.lst勤務リスト->setToolTip(QStringLiteral("選択した勤務が上から順に割り当てられます"));
    t.lst自動調整除外曜日 = new QListWidget(p);
    t.lst自動調整除外曜日->setObjectName(QStringLiteral("lst自動調整除外曜日"));
    t.lst自動調整除外曜日->setSelectionMode(QAbstractItemView::MultiSelection);
    t.lst自動調整除外曜日->addItems(ExcludedDayItems());
    t.lst自動調整除外曜日->setToolTip(QStringLiteral("選択された曜日は自動調整の対象外"));
    detail->addWidget(kyujitu, 0, 0);
    detail->addWidget(t.chk勤務種別, 0, 1);
    detail->addWidget(new QLabel(QStringLiteral("対象勤務"), p), 1, 0);
    detail->addWidget(new QLabel(QStringLiteral("除外曜日"), p), 1, 1);
    detail->addWidget(t.lst勤務リスト, 2, 0);
    detail->addWidget(t.lst自動調整除外曜日, 2, 1);
    grid->addWidget(t.fr勤務日数自動調整, r++, 0, 1, 3);
    t.txt休み色 = new LineBox(text_box::kNoLimit, p);  // read-only
    t.txt休み色->setObjectName(QStringLiteral("txt休み色"));
    t.txt休み色->setReadOnly(true);
    t.txt休み記号 = new LineBox(FieldLimit(operation_settings::kBase, QStringLiteral("休み記号")), p);
    t.txt休み記号->setObjectName(QStringLiteral("txt休み記号"));
    // The filter opens the colour choice on a double-click, the same action as the palette button.
    t.txt休み記号->installEventFilter(this);
    auto* palette = new QPushButton(QStringLiteral("休み色変更"), p);
    palette->setObjectName(QStringLiteral("lblColorPalette"));
    palette->setToolTip(QStringLiteral("カラーパレットから色を選択できます"));
    grid->addWidget(new QLabel(QStringLiteral("休み記号"), p), r, 0);
    auto* rest = new QHBoxLayout;
    rest->addWidget(t.txt休み記号);
    rest->addWidget(t.txt休み色);
    rest->addWidget(palette);
    grid->addLayout(rest, r++, 1, 1, 2);
    grid->setColumnStretch(3, 1);
    t.txt休み色->setMaximumWidth(80);
    t.txt休み記号->setMaximumWidth(80);
    v->addLayout(grid);

    // The two collapsible sections.
    auto section = [&](int i, const QString& caption) {
        t.lbl開閉メニュー[static_cast<size_t>(i)] = new QToolButton(p);
        t.lbl開閉メニュー[static_cast<size_t>(i)]->setObjectName(QStringLiteral("lbl開閉メニュー%1").arg(i));
        t.lbl開閉メニュー[static_cast<size_t>(i)]->setText(caption);
        t.lbl開閉メニュー[static_cast<size_t>(i)]->setAutoRaise(true);
        t.fr開閉メニュー[static_cast<size_t>(i)] = new QWidget(p);
        v->addWidget(t.lbl開閉メニュー[static_cast<size_t>(i)]);
        v->addWidget(t.fr開閉メニュー[static_cast<size_t>(i)]);
        return t.fr開閉メニュー[static_cast<size_t>(i)];
    };
    // A section caption has to end in its one-character mark. fillCreate cuts off the last
    // character and appends － or ＋, so a caption without the mark would lose a letter of its text.
    QWidget* weights = section(0, QStringLiteral("最適化荷重 ＋"));
    auto* wg = new QGridLayout(weights);
    wg->addWidget(new QLabel(QStringLiteral("今期"), p), 0, 1);
    wg->addWidget(new QLabel(QStringLiteral("累計"), p), 0, 2);
    // Grid places of the weights, by their index in Weights(). Index 0 and index 3 stand on row 1,
    // one under 今期 in column 1 and the other under 累計 in column 2, with the label in column 0.
    // Indexes 9 to 12 form the block under the heading in row 5: index 9 is at row 6, column 4,
    // with its label in column 3.
    const int rowOf[13] = {1, 2, 3, 1, 2, 3, 4, 4, 5, 6, 7, 6, 7};
    const int colOf[13] = {1, 1, 1, 2, 2, 2, 1, 2, 1, 4, 4, 5, 5};
    wg->addWidget(new QLabel(QStringLiteral("単勤/単休 今期"), p), 5, 3, 1, 3);
    for (int i = 0; i < 13; ++i) {
        const WeightDef& d = Weights()[static_cast<size_t>(i)];
        QComboBox* c = combo(p, QStringLiteral("cmb最適化荷重%1").arg(i), d.listB ? WeightListB() : WeightListA(), true,
                             QString::fromUtf8(d.tip));
        // Allows one leading space, as padded list items have, followed by digits. The pattern
        // also accepts an empty text, so editingFinished is still raised for a cleared field and
        // setWeight gets to judge it. The combo owns the validator.
        c->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral(" ?[0-9]*")), c));
        t.cmb最適化荷重[static_cast<size_t>(i)] = c;
        const int col = colOf[i] >= 4 ? colOf[i] : colOf[i];
        if (colOf[i] <= 2) wg->addWidget(new QLabel(QString::fromUtf8(d.label), p), rowOf[i], 0);
        if (colOf[i] >= 4) wg->addWidget(new QLabel(QString::fromUtf8(d.label), p), rowOf[i], 3);
        wg->addWidget(c, rowOf[i], col);
        connect(c->lineEdit(), &QLineEdit::editingFinished, this, guardedSlot(QStringLiteral("frm動作設定.cmb最適化荷重_Validate"), [this, c, i] {
                    handleOn(2, QStringLiteral("cmb最適化荷重_Validate"), [&] {
                        // After an accepted entry the field shows what the row now holds, without
                        // padding. A refused one keeps the typed text and the focus for
                        // correction.
                        if (!core_->setWeight(i, c->currentText()))
                            refuse(c);
                        else
                            c->setEditText(trimmedNumber(core_->row.value(QString::fromUtf8(Weights()[static_cast<size_t>(i)].column))));
                    });
                }));
    }
    // Starts empty; fillCreate loads the shift names from core_->priorityItems at each fill.
    t.cmb優先勤務 = combo(p, QStringLiteral("cmb優先勤務"), {}, false);
    t.cmb優先勤務倍率[0] = combo(p, QStringLiteral("cmb優先勤務倍率0"), WeightListA(), false);
    t.cmb優先勤務倍率[1] = combo(p, QStringLiteral("cmb優先勤務倍率1"), WeightListA(), false);
    auto* prio = new QHBoxLayout;
    prio->addWidget(new QLabel(QStringLiteral("優先勤務"), p));
    prio->addWidget(t.cmb優先勤務);
    prio->addWidget(t.cmb優先勤務倍率[0]);
    prio->addWidget(t.cmb優先勤務倍率[1]);
    wg->addLayout(prio, 8, 0, 1, 3);
    auto* wDefault = new QPushButton(QStringLiteral("既定値"), p);
    wDefault->setToolTip(QStringLiteral("既定値を各フィールドに設定"));
    auto* wMin = new QPushButton(QStringLiteral("最小値"), p);
    wMin->setToolTip(QStringLiteral("最小値(=0)を各フィールドに設定"));
    wg->addWidget(wDefault, 8, 4);
    wg->addWidget(wMin, 8, 5);

    QWidget* tries = section(1, QStringLiteral("試行回数 ＋"));
    auto* tg = new QGridLayout(tries);
    for (int i = 0; i < 7; ++i) {
        const TriesDef& d = Tries()[static_cast<size_t>(i)];
        QComboBox* c = combo(p, QStringLiteral("cmbTryCnt%1").arg(i), d.listC ? TriesListC() : TriesListD(), true);
        t.cmbTryCnt[static_cast<size_t>(i)] = c;
        tg->addWidget(new QLabel(QString::fromUtf8(d.label), p), 0, i);
        tg->addWidget(c, 1, i);
        connect(c->lineEdit(), &QLineEdit::editingFinished, this, guardedSlot(QStringLiteral("frm動作設定.cmbTryCnt_Validate"), [this, c, i] {
                    handleOn(2, QStringLiteral("cmbTryCnt_Validate"), [&] {
                        // No validator is set on these fields, so whatever was typed reaches
                        // setTries, and a false result returns the focus to the field.
                        if (!core_->setTries(i, c->currentText())) refuse(c);
                    });
                }));
    }
    auto* tDefault = new QPushButton(QStringLiteral("既定値"), p);
    auto* tMin = new QPushButton(QStringLiteral("最小値"), p);
    tMin->setToolTip(QStringLiteral("最小値(=1)を各フィールドに設定"));
    tg->addWidget(tDefault, 1, 7);
    tg->addWidget(tMin, 1, 8);
    v->addStretch(1);

    for (const auto& [c, col] : t.create2Combos) {
        QComboBox* box = c;
        const QString column = col;
        // currentTextChanged is raised by a fill as well as by the user. The lines before handle
        // adjust the display and are wanted in both cases; the write to core_ inside handle is
        // left out while loading.
        connect(box, &QComboBox::currentTextChanged, this, guardedSlot(QStringLiteral("frm動作設定.%1_Click").arg(box->objectName()), [this, box, column](const QString& text) {
                    // A weekly limit of 0 means no limit, so the weekday from which the week is
                    // counted has no use then and its list is disabled.
                    if (column == QStringLiteral("週間勤務日数上限")) t_->lbl基点曜日->parentWidget()->findChild<QComboBox*>(QStringLiteral("cmb基点曜日"))->setEnabled(text.toInt() > 0);
                    if (column == QStringLiteral("基点曜日")) {
                        // The clamp keeps the position inside the seven characters of the string:
                        // 3 gives 水, and a number above 6 is shown as 土. It affects the label and
                        // the tip, while handle passes on the number itself.
                        const int d = std::clamp(text.toInt(), 0, 6);
                        const QString ch = QStringLiteral("日月火水木金土").mid(d, 1);
                        t_->lbl基点曜日->setText(ch);
                        box->setToolTip(ch + QStringLiteral("曜日 基点"));
                    }
                    handle(box->objectName() + QStringLiteral("_Click"), [&] { core_->setBound(column, text.toInt()); });
                }));
    }
    (void)weekly;
    (void)base;
    for (const auto& [c, col] : t.create2Checks) {
        QCheckBox* box = c;
        const QString column = col;
        connect(box, &QCheckBox::toggled, this, guardedSlot(QStringLiteral("frm動作設定.%1_Click").arg(box->objectName()), [this, box, column](bool on) {
                    Tabs& s = *t_;
                    // The two adjustments exclude each other. setChecked(false) raises toggled on
                    // the other box at once, so its own slot stores 0 for its column before this
                    // slot stores -1 for this one. During a fill with both columns set, 勤務日数自動調整
                    // comes later in create2Checks and is the one left checked; the row is not
                    // altered by that.
                    if (box == s.chk勤務日数自動調整 && on) s.chk勤務時間自動調整->setChecked(false);
                    if (box == s.chk勤務時間自動調整 && on) s.chk勤務日数自動調整->setChecked(false);
                    // Evaluated after the exclusion above, when both boxes have their final state.
                    // The detail frame serves either adjustment. These lines run during a fill
                    // too, as they stand outside handle.
                    s.fr勤務日数自動調整->setVisible(s.chk勤務日数自動調整->isChecked() || s.chk勤務時間自動調整->isChecked());
                    if (box == s.chk勤務種別) s.lst勤務リスト->setVisible(on);
                    handle(box->objectName() + QStringLiteral("_Click"), [&] {
                        // These two columns take their own path through pastDataSwitch. The others
                        // are stored as -1 for on and 0 for off, and fillCreate reads them back
                        // with toBool.
                        if (column == QStringLiteral("初期値使用") || column == QStringLiteral("過去累計使用"))
                            core_->pastDataSwitch(column, on);
                        else
                            core_->setBound(column, on ? -1 : 0);
                        // Stands inside handle so that the explanation appears when the user
                        // switches the option on, and not when a stored setting is loaded.
                        if (column == QStringLiteral("Fazy_連続勤務日数") && on)
                            MsgBox(QStringLiteral("要員確保困難時に、一日だけ連続勤務超過を最少限の人数で許可します。"), btn::OkOnly, TiTle());
                    });
                }));
    }
    (void)ruikei;
    (void)shoki;
    connect(t.lst勤務リスト, &QListWidget::itemSelectionChanged, this, guardedSlot(QStringLiteral("frm動作設定.lst勤務リスト_Click"), [this] {
                handle(QStringLiteral("lst勤務リスト_Click"), [&] {
                    std::vector<bool> sel(static_cast<size_t>(t_->lst勤務リスト->count()));
                    // Position i of the vector is line i of the list, the same order in which
                    // fillCreate applies core_->targetSelected. The complete selection is passed
                    // at each change, so core_ does not have to track single clicks.
                    for (int i = 0; i < t_->lst勤務リスト->count(); ++i) sel[static_cast<size_t>(i)] = t_->lst勤務リスト->item(i)->isSelected();
                    core_->setTargetSelection(sel);
                });
            }));
    connect(t.lst自動調整除外曜日, &QListWidget::itemSelectionChanged, this, guardedSlot(QStringLiteral("frm動作設定.lst自動調整除外曜日_Click"), [this] {
                handle(QStringLiteral("lst自動調整除外曜日_Click"), [&] {
                    std::array<bool, 8> sel{};
                    // Reads items 0 to 7 directly, as fillCreate does when it sets them, so
                    // ExcludedDayItems() has to supply at least eight entries.
                    for (int i = 0; i < 8; ++i) sel[static_cast<size_t>(i)] = t_->lst自動調整除外曜日->item(i)->isSelected();
                    core_->setExcludedDays(sel);
                });
            }));
    connect(t.txt休み記号, &QLineEdit::editingFinished, this, guardedSlot(QStringLiteral("frm動作設定.txt休み記号_Validate"), [this] {
                handleOn(2, QStringLiteral("txt休み記号_Validate"), [&] {
                    if (!core_->setRestSymbol(t_->txt休み記号->text())) refuse(t_->txt休み記号);
                });
            }));
    connect(palette, &QPushButton::clicked, this, guardedSlot(QStringLiteral("frm動作設定.lblColorPalette_Click"), [this] {
                handle(QStringLiteral("lblColorPalette_Click"), [&] {
                    // The page is filled again when a colour was chosen, which renews both the
                    // number and the background of the symbol box.
                    if (core_->pickRestColour()) fillTab(2);
                });
            }));
    // Unlike currentTextChanged, activated is raised by the user's choice and not by code, so
    // loading this list in fillCreate does not reach the slot at all.
    connect(t.cmb優先勤務, &QComboBox::activated, this, guardedSlot(QStringLiteral("frm動作設定.cmb優先勤務_Click"), [this] {
                handle(QStringLiteral("cmb優先勤務_Click"), [&] { core_->setPriorityShift(t_->cmb優先勤務->currentText()); });
            }));
    for (int i = 0; i < 2; ++i)
        connect(t.cmb優先勤務倍率[static_cast<size_t>(i)], &QComboBox::activated, this,
                guardedSlot(QStringLiteral("frm動作設定.cmb優先勤務倍率_Click"), [this, i] {
                    handle(QStringLiteral("cmb優先勤務倍率_Click"),
                           [&] { core_->setPriorityFactor(i, t_->cmb優先勤務倍率[static_cast<size_t>(i)]->currentText()); });
                }));
    // The argument selects the set of values: false for the defaults, true for the minimum. The
    // refill then shows them in the fields; the buttons for the number of tries work the same way.
    connect(wDefault, &QPushButton::clicked, this, guardedSlot(QStringLiteral("frm動作設定.cmd値設定_荷重_Click(0)"), [this] {
                handle(QStringLiteral("cmd値設定_荷重_Click"), [&] { core_->weightDefaults(false); fillTab(2); });
            }));
    connect(wMin, &QPushButton::clicked, this, guardedSlot(QStringLiteral("frm動作設定.cmd値設定_荷重_Click(1)"), [this] {
                handle(QStringLiteral("cmd値設定_荷重_Click"), [&] { core_->weightDefaults(true); fillTab(2); });
            }));
    connect(tDefault, &QPushButton::clicked, this, guardedSlot(QStringLiteral("frm動作設定.cmd値設定_Click(0)"), [this] {
                handle(QStringLiteral("cmd値設定_Click"), [&] { core_->triesDefaults(false); fillTab(2); });
            }));
    connect(tMin, &QPushButton::clicked, this, guardedSlot(QStringLiteral("frm動作設定.cmd値設定_Click(1)"), [this] {
                handle(QStringLiteral("cmd値設定_Click"), [&] { core_->triesDefaults(true); fillTab(2); });
            }));
    for (int i = 0; i < 2; ++i)
        connect(t.lbl開閉メニュー[static_cast<size_t>(i)], &QToolButton::clicked, this,
                guardedSlot(QStringLiteral("frm動作設定.lbl開閉メニュー_Click"), [this, i] {
                    handle(QStringLiteral("lbl開閉メニュー_Click"), [&] {
                        // The open state is kept in core_, not in the widgets. The slot flips it
                        // there and lets the refill set the mark and the visibility, so both come
                        // from one source.
                        core_->setSectionOpen(i, !core_->sectionOpen[static_cast<size_t>(i)]);
                        fillTab(2);
                    });
                }));
}

void frm動作設定::fillCreate()
{
    Tabs& t = *t_;
    OperationSettings& c = *core_;
    // Each changed value raises currentTextChanged, whose slot updates the weekday label and the
    // enabled state even while loading.
    for (const auto& [box, col] : t.create2Combos) showNumber(box, c.row.value(col));
    {
        // Repeats what the combo slot does, because Qt sends no signal when the value was already
        // the one being set. The same clamp to 0 to 6 applies.
        const int d = std::clamp(static_cast<int>(c.row.value(QStringLiteral("基点曜日")).toInt64()), 0, 6);
        t.lbl基点曜日->setText(QStringLiteral("日月火水木金土").mid(d, 1));
        t.lbl基点曜日->setEnabled(c.row.value(QStringLiteral("週間勤務日数上限")).toInt64() > 0);
    }
    for (const auto& [box, col] : t.create2Checks) box->setChecked(c.row.value(col).toBool());
    // Set here explicitly, and so is the list below it: toggled is not raised for a box that keeps
    // its state. On the first fill with the boxes off, frame and list would otherwise stay
    // visible.
    t.fr勤務日数自動調整->setVisible(t.chk勤務日数自動調整->isChecked() || t.chk勤務時間自動調整->isChecked());
    t.lst勤務リスト->setVisible(t.chk勤務種別->isChecked());
    for (int i = 0; i < 13; ++i) showNumber(t.cmb最適化荷重[static_cast<size_t>(i)], c.row.value(QString::fromUtf8(Weights()[static_cast<size_t>(i)].column)));
    for (int i = 0; i < 7; ++i) showNumber(t.cmbTryCnt[static_cast<size_t>(i)], c.row.value(QString::fromUtf8(Tries()[static_cast<size_t>(i)].column)));
    t.cmb優先勤務->clear();
    t.cmb優先勤務->addItems(c.priorityItems);
    // findText gives -1 when the stored shift is no longer among the items; the first entry is
    // selected in that case.
    t.cmb優先勤務->setCurrentIndex(std::max(0, static_cast<int>(t.cmb優先勤務->findText(c.priorityAbbr))));
    for (int i = 0; i < 2; ++i) showNumber(t.cmb優先勤務倍率[static_cast<size_t>(i)], Value(c.priorityFactor[static_cast<size_t>(i)]));
    t.lst勤務リスト->clear();
    t.lst勤務リスト->addItems(c.targetItems);
    // Bounded by both sizes, so a selection shorter than the item list leaves the remaining lines
    // unselected.
    for (int i = 0; i < t.lst勤務リスト->count() && i < static_cast<int>(c.targetSelected.size()); ++i)
        t.lst勤務リスト->item(i)->setSelected(c.targetSelected[static_cast<size_t>(i)]);
    for (int i = 0; i < 8; ++i) t.lst自動調整除外曜日->item(i)->setSelected(c.excludedDays[static_cast<size_t>(i)]);
    // The stored colour is a code that ColorCodeToRgb turns into a colour. The code is shown as a
    // number in one box, and the colour itself as the background of the symbol box.
    const int colour = NullToZero(c.row.value(QStringLiteral("休み色")));
    t.txt休み色->setText(QString::number(colour));
    const QColor back = ToQColor(ColorCodeToRgb(colour));
    t.txt休み記号->setStyleSheet(QStringLiteral("background: %1;").arg(back.name()));
    t.txt休み記号->setText(NullToSpc(c.row.value(QStringLiteral("休み記号"))));
    for (int i = 0; i < 2; ++i) {
        const bool open = c.sectionOpen[static_cast<size_t>(i)];
        QString text = t.lbl開閉メニュー[static_cast<size_t>(i)]->text();
        // Replaces the mark at the end of the caption: "最適化荷重 ＋" loses one character and gets －
        // when its section is open.
        text.chop(1);
        t.lbl開閉メニュー[static_cast<size_t>(i)]->setText(text + (open ? QStringLiteral("－") : QStringLiteral("＋")));
        t.fr開閉メニュー[static_cast<size_t>(i)]->setVisible(open);
    }
}

// ---- tab 3 ----------------------------------------------------------------------

void frm動作設定::buildFormat(QWidget* p)
{
    Tabs& t = *t_;
    auto* v = new QVBoxLayout(p);
    v->addWidget(helpStrip(p, 3));
    auto* grid = new QGridLayout;
    v->addLayout(grid);
    int r = 0, col = 0;
    // Places two pairs of label and field on a line: pair 0 uses grid columns 0 and 1, pair 1 uses
    // columns 2 and 3. The four boxes at the start fill rows 0 and 1, so 試行回数 begins row 2 on the
    // left and 透明度 stands beside it. A box without a label leaves its label column empty.
    auto place = [&](QWidget* label, QWidget* w) {
        if (label) grid->addWidget(label, r, col * 2);
        grid->addWidget(w, r, col * 2 + 1);
        if (++col == 2) {
            col = 0;
            ++r;
        }
    };
    auto boundCheck = [&](const char* name, const char* caption, const char* column, const char* tip) {
        QCheckBox* c = check(p, QString::fromUtf8(name), QString::fromUtf8(caption), QString::fromUtf8(tip));
        place(nullptr, c);
        t.formatChecks.emplace_back(c, QString::fromUtf8(column));
    };
    auto boundCombo = [&](const char* name, const char* caption, const char* column, const QStringList& items, bool editable,
                          const char* tip) {
        QComboBox* c = combo(p, QString::fromUtf8(name), items, editable, QString::fromUtf8(tip));
        place(new QLabel(QString::fromUtf8(caption), p), c);
        t.formatCombos.emplace_back(c, QString::fromUtf8(column));
    };
    QStringList zoom;
    // Counts down from 100 to 40, which gives 61 entries with the largest on top. The list is
    // editable, so other percentages can be typed.
    for (int z = 100; z >= 40; --z) zoom << QString::number(z);
    boundCheck("chkヘルプ表示", "ヘルプ表示", "ヘルプ表示", "");
    boundCheck("chk自動最大化", "自動最大化", "自動最大化", "起動時にウィンドウを最大化します。");
    boundCheck("chk自動保護", "自動保護", "自動保護", "");
    boundCheck("chk自動再挑戦", "自動再挑戦", "自動再挑戦", "");
    boundCombo("cmb試行回数", "試行回数", "試行回数",
               {" 1", " 2", " 3", " 4", " 5", " 7", "10", "15", "20"}, false, "");
    boundCombo("cmb透明度", "透明度", "透明度", {"50", "70", "100", "120", "150", "170", "200", "255"}, false,
               "0:完全透明　半透明　255:不透明");
    boundCombo("cmb表示位置", "表示位置", "表示位置", {"左上", "右上", "右下", "左下", "中央"}, false, "");
    boundCombo("cmbExcelZoom", "シート倍率 %", "EXCEL_ZOOM", zoom, true, "エクセルシートの表示倍率");
    boundCheck("chkTimeSum", "時間集計", "時間集計", "オンの場合時間で集計、オフは日数集計");
    boundCheck("chkLunaCalendar", "旧暦表示", "旧暦表示", "シート上部に旧暦の「ひにち」と「六曜」フィールドを表示");
    // The two lists of codes, each with a fixed box beside it that says
    // what the codes mean: two lines of two entries. Each takes a line of
    // the grid of its own, so that its box never widens a column of the
    // pairs (the tab then fits the window's narrowest width).
    auto codedCombo = [&](const char* name, const char* caption, const char* column, const char* box,
                          const std::array<const char*, 4>& codes) {
        // The four entries are used twice: joined as the tip of the list and as labels in the
        // fixed frame beside it. The list itself holds the bare numbers 0 to 3, and that number is
        // what is stored.
        QStringList entries;
        for (const char* e : codes) entries << QString::fromUtf8(e);
        auto* cell = new QWidget(p);
        auto* h = new QHBoxLayout(cell);
        h->setContentsMargins(0, 0, 0, 0);
        QComboBox* c = combo(p, QString::fromUtf8(name), {"0", "1", "2", "3"}, false, entries.join(u' '));
        h->addWidget(c, 0, Qt::AlignTop);
        auto* help = new QFrame(p);
        help->setObjectName(QString::fromUtf8(box));
        help->setFrameShape(QFrame::StyledPanel);
        auto* g = new QGridLayout(help);
        g->setContentsMargins(6, 2, 6, 2);
        g->setHorizontalSpacing(12);
        g->setVerticalSpacing(0);
        for (int i = 0; i < 4; ++i) g->addWidget(new QLabel(entries[i], help), i / 2, i % 2);
        h->addWidget(help);
        h->addStretch(1);
        // If the current line has its left pair filled, the next line is taken, because the cell
        // spans columns 1 to 3 and would cover the right half. Afterwards col is 0 again, so place
        // goes on with a fresh line.
        if (col != 0) ++r;
        grid->addWidget(new QLabel(QString::fromUtf8(caption), p), r, 0);
        grid->addWidget(cell, r, 1, 1, 3);
        ++r;
        col = 0;
        t.formatCombos.emplace_back(c, QString::fromUtf8(column));
    };
    codedCombo("cmb経過表示", "経過表示", "経過表示", "fr経過表示説明",
               {"0:最終結果のみ", "1:文字表示のみ", "2:文字と計算結果のみ", "3:全て表示（途中の色表示）"});
    codedCombo("cmb進行状況表示", "進行状況表示", "進行状況表示", "fr進行状況表示説明",
               {"0:画面中央", "1:右上隅", "2:右下隅", "3:左下隅"});
    boundCombo("cmb過去参照スパン", "過去参照スパン (ヶ月)", "過去参照スパン",
               {" 0", " 1", " 2", " 3", " 4", " 5", " 6", " 7", " 8", " 9", "10", "11", "12"}, false, "");
    boundCombo("cmb作成時間上限", "作成時間上限 (分)", "作成時間上限",
               {" 1", " 2", " 5", "10", "20", "30", "40", "50", "60", "90", "120", "150", "180", "240", "300", "360", "420", "480"},
               false, "");
    boundCheck("chkBackGround", "バックグラウンド動作", "バックグラウンド", "処理中メッセージを表示しません");
    boundCheck("chkシフト表非初期化", "シフト表非初期化", "シフト表非初期化", "既存シフトをクリアせず、空き日に上書き作成");
    boundCombo("cmb不可勤務入力方法", "不可勤務の入力方法", "不可勤務入力方法", {"略称入力", "フラグ入力"}, false, "");
    boundCheck("chk最新シフト自動読込", "最新シフト自動読込", "最新シフト自動読込", "起動時に保存済み最新シフトを自動で読込む");
    boundCheck("Check1", "HTML形式データ", "HTML_SheetData", "コピー時にシートデータをHTML形式で取得");
    t.txtFormatDay = new LineBox(FieldLimit(operation_settings::kFormat, QStringLiteral("FormatDay")), p);
    t.txtFormatDay->setObjectName(QStringLiteral("txtFormatDay"));
    t.txtFormatDay->setToolTip(QStringLiteral("ｄ:2 dd:02 m/d:1/2 mm/dd:01/02 yyyy/m/d:2018/1/2 yyyy/mm/dd:2018/01/02"));
    place(new QLabel(QStringLiteral("日にち書式"), p), t.txtFormatDay);
    auto* bg = new QGroupBox(QStringLiteral("作成例背景図"), p);
    auto* bgl = new QHBoxLayout(bg);
    t.txt作成例背景図 = new LineBox(FieldLimit(operation_settings::kFormat, QStringLiteral("作成例背景図")), p);
    t.txt作成例背景図->setObjectName(QStringLiteral("txt作成例背景図"));
    t.txt作成例背景図->setToolTip(QStringLiteral("作成例の背景図（空白：背景図無し）"));
    auto* cmdRefBg = new QPushButton(QStringLiteral("背景図選択"), p);
    cmdRefBg->setObjectName(QStringLiteral("cmdRefBg"));
    bgl->addWidget(t.txt作成例背景図, 1);
    bgl->addWidget(cmdRefBg);
    v->addWidget(bg);
    auto* week = new QGroupBox(QStringLiteral("不可/予約勤務のデータ"), p);
    auto* wl = new QHBoxLayout(week);
    t.OptWeek[0] = new QRadioButton(QStringLiteral("日にちに固定"), p);
    t.OptWeek[1] = new QRadioButton(QStringLiteral("曜日に固定"), p);
    for (int i = 0; i < 2; ++i) {
        t.OptWeek[static_cast<size_t>(i)]->setObjectName(QStringLiteral("OptWeek%1").arg(i));
        wl->addWidget(t.OptWeek[static_cast<size_t>(i)]);
    }
    v->addWidget(week);
    v->addStretch(1);

    for (const auto& [c, column] : t.formatChecks) {
        const QString colName = column;
        QCheckBox* box = c;
        // The boxes of this tab have no side effects on one another, so one slot suffices: on is
        // stored as -1 and off as 0 under the column name.
        connect(box, &QCheckBox::toggled, this, guardedSlot(QStringLiteral("frm動作設定.%1_Click").arg(box->objectName()), [this, colName](bool on) {
                    handle(QStringLiteral("formatEdit"), [&] { core_->formatEdit(colName, on ? -1 : 0); });
                }));
    }
    for (const auto& [c, column] : t.formatCombos) {
        const QString colName = column;
        QComboBox* box = c;
        connect(box, &QComboBox::currentTextChanged, this,
                guardedSlot(QStringLiteral("frm動作設定.%1_Click").arg(box->objectName()), [this, colName](const QString& text) {
                    handle(QStringLiteral("formatEdit"), [&] {
                        // The same slot serves lists of numbers and lists of words, and the text
                        // decides the type: " 5" is stored as the number 5, while 左上 does not
                        // convert and is stored as text. For the editable zoom list the slot also
                        // runs while a number is being typed.
                        bool ok = false;
                        const int n = text.trimmed().toInt(&ok);
                        core_->formatEdit(colName, ok ? Value(n) : Value(text));
                    });
                }));
    }
    // textEdited is raised by typing and not by setText, so fillFormat does not trigger it. The
    // text is passed on as it stands after each keystroke.
    connect(t.txtFormatDay, &QLineEdit::textEdited, this, guardedSlot(QStringLiteral("frm動作設定.txtFormatDay_Change"), [this](const QString& text) {
                handle(QStringLiteral("txtFormatDay_Change"), [&] { core_->formatEdit(QStringLiteral("FormatDay"), text); });
            }));
    connect(t.txt作成例背景図, &QLineEdit::textEdited, this,
            guardedSlot(QStringLiteral("frm動作設定.txt作成例背景図_Change"), [this](const QString& text) {
                handle(QStringLiteral("txt作成例背景図_Change"), [&] { core_->formatEdit(QStringLiteral("作成例背景図"), text); });
            }));
    connect(cmdRefBg, &QPushButton::clicked, this, guardedSlot(QStringLiteral("frm動作設定.cmdRefBg_Click"), [this] {
                handle(QStringLiteral("cmdRefBg_Click"), [&] {
                    // choosePicture changes the setting in core_; the refill brings the new path
                    // into the text field. A false result leaves the page as it is.
                    if (core_->choosePicture()) fillTab(3);
                });
            }));
    for (int i = 0; i < 2; ++i)
        connect(t.OptWeek[static_cast<size_t>(i)], &QRadioButton::clicked, this, guardedSlot(QStringLiteral("frm動作設定.OptWeek_Click"), [this, i] {
                    handle(QStringLiteral("OptWeek_Click"), [&] {
                        // clicked is raised as well when the chosen button is pressed again.
                        // Leaving here avoids a second setOptWeek for the same state. The return
                        // ends the inner lambda, which here means the whole action.
                        if (i == core_->optWeek) return;
                        core_->setOptWeek(i);
                        fillTab(3);
                    });
                }));
}

void frm動作設定::fillFormat()
{
    Tabs& t = *t_;
    OperationSettings& c = *core_;
    for (const auto& [box, col] : t.formatChecks) box->setChecked(c.row.value(col).toBool());
    // showNumber serves the lists of words too: an item such as 中央 matches its own trimmed text. A
    // stored value missing from a fixed list is added to it.
    for (const auto& [box, col] : t.formatCombos) showNumber(box, c.row.value(col));
    t.txtFormatDay->setText(NullToSpc(c.row.value(QStringLiteral("FormatDay"))));
    t.txt作成例背景図->setText(NullToSpc(c.row.value(QStringLiteral("作成例背景図"))));
    // core_->optWeek is used as the index and so has to be 0 or 1. Both buttons end up in the same
    // group box, where Qt keeps them exclusive, so checking one clears the other.
    t.OptWeek[static_cast<size_t>(c.optWeek)]->setChecked(true);
}

// ---- tab 4 ----------------------------------------------------------------------

void frm動作設定::buildHoliday(QWidget* p)
{
    Tabs& t = *t_;
    auto* v = new QVBoxLayout(p);
    v->addWidget(helpStrip(p, 4));
    auto* fr = new QGroupBox(p);
    fr->setObjectName(QStringLiteral("Fr休平日指定"));
    auto* fl = new QHBoxLayout(fr);
    fl->addWidget(new QLabel(QStringLiteral("固定休"), p));
    // Sunday comes first; the position is the index into core_->fixedDays, both when a box is
    // toggled and when the page is filled.
    const char* days[] = {"日曜", "月曜", "火曜", "水曜", "木曜", "金曜", "土曜"};
    for (int i = 0; i < 7; ++i) {
        t.chk曜日[static_cast<size_t>(i)] = check(p, QStringLiteral("chk曜日%1").arg(i), QString::fromUtf8(days[i]));
        fl->addWidget(t.chk曜日[static_cast<size_t>(i)]);
    }
    t.chkNoNationalHoliday = check(p, QStringLiteral("chkNoNationalHoliday"), QStringLiteral("祝日を非休日"), QStringLiteral("国民の祝日を休みにしない"));
    t.chk平日勤務集中 = check(p, QStringLiteral("chk平日勤務集中"), QStringLiteral("平日勤務集中"));
    fl->addWidget(t.chkNoNationalHoliday);
    fl->addWidget(t.chk平日勤務集中);
    fl->addStretch(1);
    v->addWidget(fr);
    auto* kubun = new QGroupBox(QStringLiteral("指定区分"), p);
    kubun->setObjectName(QStringLiteral("Fr指定区分"));
    auto* kl = new QHBoxLayout(kubun);
    const char* opts[] = {"休平日指定", "曜日別指定", "六曜別指定"};
    // The ids given to the group are the layout numbers 1 to 3, so idClicked hands the slot the
    // value that setLayout expects without any conversion.
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        t.Opt指定区分[static_cast<size_t>(i)] = new QRadioButton(QString::fromUtf8(opts[i]), p);
        t.Opt指定区分[static_cast<size_t>(i)]->setObjectName(QStringLiteral("Opt指定区分%1").arg(i + 1));
        group->addButton(t.Opt指定区分[static_cast<size_t>(i)], i + 1);
        kl->addWidget(t.Opt指定区分[static_cast<size_t>(i)]);
    }
    t.Opt指定区分[2]->setToolTip(QStringLiteral("旧暦六曜日"));
    t.chk要員曜日指定休日指定 = check(p, QStringLiteral("chk要員曜日指定休日指定"), QStringLiteral("休日指定"), QStringLiteral("休日の要員数を指定する"));
    kl->addWidget(t.chk要員曜日指定休日指定);
    kl->addStretch(1);
    v->addWidget(kubun);
    auto* need = new QGroupBox(QStringLiteral("必要な最少要員数"), p);
    need->setObjectName(QStringLiteral("fr_簡単転記"));
    auto* nl = new QVBoxLayout(need);
    t.DataGrid_休平日要人数 = new QTableWidget(p);
    t.DataGrid_休平日要人数->setObjectName(QStringLiteral("DataGrid_休平日要人数"));
    auto* copy = new QToolButton(p);
    copy->setObjectName(QStringLiteral("cmdCopy最少要員数"));
    copy->setText(QStringLiteral("コピー"));
    copy->setToolTip(kCopyButtonTip);
    nl->addWidget(copy, 0, Qt::AlignRight);
    nl->addWidget(t.DataGrid_休平日要人数, 1);
    t.txt_簡単転記説明 = new QLabel(p);
    t.txt_簡単転記説明->setObjectName(QStringLiteral("txt_簡単転記説明"));
    nl->addWidget(t.txt_簡単転記説明);
    v->addWidget(need, 1);

    for (int i = 0; i < 7; ++i)
        connect(t.chk曜日[static_cast<size_t>(i)], &QCheckBox::toggled, this, guardedSlot(QStringLiteral("frm動作設定.chk曜日_Click"), [this, i](bool on) {
                    handle(QStringLiteral("chk曜日_Click"), [&] {
                        // The flag is changed in core_ before holidayEdit is called, so that call
                        // already finds the new state.
                        core_->fixedDays[static_cast<size_t>(i)] = on;
                        core_->holidayEdit();
                    });
                }));
    connect(t.chkNoNationalHoliday, &QCheckBox::toggled, this, guardedSlot(QStringLiteral("frm動作設定.chkNoNationalHoliday_Click"), [this](bool on) {
                handle(QStringLiteral("chkNoNationalHoliday_Click"), [&] {
                    core_->noNationalHoliday = on;
                    core_->holidayEdit();
                });
            }));
    connect(t.chk平日勤務集中, &QCheckBox::toggled, this, guardedSlot(QStringLiteral("frm動作設定.chk平日勤務集中_Click"), [this](bool on) {
                handle(QStringLiteral("chk平日勤務集中_Click"), [&] { core_->weekdayConcentration = on; });
            }));
    connect(t.chk要員曜日指定休日指定, &QCheckBox::toggled, this,
            guardedSlot(QStringLiteral("frm動作設定.chk要員曜日指定休日指定_Click"), [this](bool on) {
                handle(QStringLiteral("chk要員曜日指定休日指定_Click"), [&] {
                    core_->holidayColumn = on;
                    // The refill shows or hides the last column of the table according to the new
                    // flag.
                    fillTab(4);
                });
            }));
    connect(group, &QButtonGroup::idClicked, this, guardedSlot(QStringLiteral("frm動作設定.Opt指定区分_Click"), [this](int id) {
                handle(QStringLiteral("Opt指定区分_Click"), [&] {
                    core_->setLayout(id);
                    // Headers, row count and explanation depend on the layout, so the table is
                    // rebuilt from core_->staffNeed.
                    fillTab(4);
                });
            }));
    connect(t.DataGrid_休平日要人数, &QTableWidget::cellChanged, this, guardedSlot(QStringLiteral("frm動作設定.DataGrid_休平日要人数_AfterUpdate"), [this](int r, int c) {
                // Row and column of the table are the indexes into core_->staffNeed.cells, since
                // fillHoliday builds the table from those cells without sorting or leaving out
                // rows. Writing the stored value back is done with signals blocked; otherwise it
                // would raise cellChanged again and repeat the edit.
                handle(QStringLiteral("DataGrid_休平日要人数_AfterUpdate"), [&] {
                    QTableWidgetItem* it = t_->DataGrid_休平日要人数->item(r, c);
                    if (!it) return;
                    core_->staffNeedEdit(r, c, it->text());
                    // The cell shows what is stored: the new count, or the old one after a refusal.
                    const QSignalBlocker b(t_->DataGrid_休平日要人数);
                    it->setText(NullToSpc(core_->staffNeed.cells[static_cast<size_t>(r)][static_cast<size_t>(c)]));
                });
            }));
    connect(copy, &QToolButton::clicked, this, guardedSlot(QStringLiteral("frm動作設定.cmdCopy最少要員数_Click"), [this] {
                const StaffNeedGrid& g = core_->staffNeed;
                // One row more than the data for the headers: cell row r is copied to row r + 1.
                // The content comes from core_ and not from the widget, so a holiday column that
                // is hidden at the moment is copied as well.
                GridData d(static_cast<int>(g.cells.size()) + 1, static_cast<int>(g.headers.size()));
                for (int c = 0; c < g.headers.size(); ++c) d.setTextMatrix(0, c, g.headers[c]);
                for (size_t r = 0; r < g.cells.size(); ++r)
                    for (size_t c = 0; c < g.cells[r].size(); ++c) d.setTextMatrix(static_cast<int>(r) + 1, static_cast<int>(c), NullToSpc(g.cells[r][c]));
                CopyGridsAsText({&d});
            }));
}

void frm動作設定::fillHoliday()
{
    Tabs& t = *t_;
    OperationSettings& c = *core_;
    for (int i = 0; i < 7; ++i) t.chk曜日[static_cast<size_t>(i)]->setChecked(c.fixedDays[static_cast<size_t>(i)]);
    t.chkNoNationalHoliday->setChecked(c.noNationalHoliday);
    t.chk平日勤務集中->setChecked(c.weekdayConcentration);
    t.chk要員曜日指定休日指定->setChecked(c.holidayColumn);
    // The layout counts from 1 and the array from 0, so layout 2 checks button index 1. The notes
    // below use the same offset, and a layout outside 1 to 3 would go beyond both.
    t.Opt指定区分[static_cast<size_t>(c.layout - 1)]->setChecked(true);
    // Layout 1 already gives the numbers for working days and days off, so the switch for a
    // holiday column is offered with the other two layouts alone.
    t.chk要員曜日指定休日指定->setVisible(c.layout != 1);
    static const char* const notes[] = {
        "曜日ごとに必要な基本人数を設定\n\n各曜日の基本要員人数が、ほぼ一定の時に使用\n\nここで設定したデータは、「要員設定」の「簡単転記」ボタンをクリックすることで、\n"
        "基本要員数を手早く設定可能\n（「簡単設定」後に、手動調整可）\n",
        "曜日ごと、または休日に必要な基本人数を設定\n基本要員人数が、ほぼ一定の時に使用\n\n休日：固定休＋祝日（振替も含む）\n　　「休日指定」がオンの場合に有効\n\n"
        "ここで設定したデータは「簡単転記」で使用される\n（「簡単設定」後に、手動調整可）\n",
        "六曜別の必要人数を指定\n"};
    t.txt_簡単転記説明->setText(QString::fromUtf8(notes[c.layout - 1]));
    QTableWidget* g = t.DataGrid_休平日要人数;
    const StaffNeedGrid& s = c.staffNeed;
    // Held to the end of the method: each setItem would otherwise raise cellChanged. The existing
    // items are deleted by clear(), so a pointer to an item must not be kept across a fill.
    const QSignalBlocker b(g);
    g->clear();
    g->setColumnCount(static_cast<int>(s.headers.size()));
    g->setRowCount(static_cast<int>(s.cells.size()));
    g->setHorizontalHeaderLabels(s.headers);
    for (size_t r = 0; r < s.cells.size(); ++r)
        for (size_t col = 0; col < s.cells[r].size(); ++col) {
            auto* it = new QTableWidgetItem(NullToSpc(s.cells[r][col]));
            // The first three columns describe the row and are read-only; the counts begin at
            // column 3.
            if (col < 3) it->setFlags(it->flags() & ~Qt::ItemIsEditable);
            g->setItem(static_cast<int>(r), static_cast<int>(col), it);
        }
    // Widths are in twips. At 15 twips per pixel 500 becomes 33 pixels and 1000 becomes 66. The
    // count columns take 1000 in layout 1 and 500 in the others.
    const int widths[3] = {500, 1000, 700};
    for (int col = 0; col < g->columnCount(); ++col) g->setColumnWidth(col, TwipsToPxX(col < 3 ? widths[col] : (c.layout == 1 ? 1000 : 500)));
    // The holiday column of layouts 2 and 3 only with 休日指定.
    if (c.layout != 1) g->setColumnHidden(g->columnCount() - 1, !c.holidayColumn);
    else if (g->columnCount() > 0) g->setColumnHidden(g->columnCount() - 1, false);
}

// ---- tab 5 ----------------------------------------------------------------------

void frm動作設定::buildHolidayList(QWidget* p)
{
    Tabs& t = *t_;
    auto* v = new QVBoxLayout(p);
    v->addWidget(helpStrip(p, 5));
    auto* head = new QHBoxLayout;
    t.cmb年_祝日 = combo(p, QStringLiteral("cmb年_祝日"), {}, true);
    head->addWidget(new QLabel(QStringLiteral("年"), p));
    head->addWidget(t.cmb年_祝日);
    for (int i = 0; i < 2; ++i) {
        t.lblSort[static_cast<size_t>(i)] = new QToolButton(p);
        t.lblSort[static_cast<size_t>(i)]->setObjectName(QStringLiteral("lblSort%1").arg(i));
        t.lblSort[static_cast<size_t>(i)]->setText(QStringLiteral("△"));
        t.lblSort[static_cast<size_t>(i)]->setToolTip(QStringLiteral("並べ替え"));
        t.lblSort[static_cast<size_t>(i)]->setAutoRaise(true);
        head->addWidget(t.lblSort[static_cast<size_t>(i)]);
    }
    auto* cmdUpdate = new QPushButton(QStringLiteral("祝日表アップデート"), p);
    cmdUpdate->setObjectName(QStringLiteral("cmdUpdate"));
    head->addWidget(cmdUpdate);
    auto* copy = new QToolButton(p);
    copy->setObjectName(QStringLiteral("cmdCopy勤務種別表"));
    copy->setText(QStringLiteral("コピー"));
    copy->setToolTip(kCopyButtonTip);
    head->addWidget(copy);
    head->addStretch(1);
    v->addLayout(head);
    t.DataGrid_祝日表 = new BoundGridView(p);
    t.DataGrid_祝日表->setObjectName(QStringLiteral("DataGrid_祝日表"));
    // The model is bound to the recordset inside core_ once, here; later loads change that
    // recordset in place, and reload() makes the view follow.
    t.holidayModel = new RecordsetModel(core_->holidayRs, this);
    t.DataGrid_祝日表->setModel(t.holidayModel);
    // The filter takes the Delete key and turns it into the removal of the current row.
    t.DataGrid_祝日表->installEventFilter(this);
    t.DataGrid_祝日表->horizontalHeader()->setStretchLastSection(true);
    v->addWidget(t.DataGrid_祝日表, 1);
    auto* note = new QLabel(QStringLiteral("自由に追加・変更・削除ができます。（削除はDelキー）\n（本年以外は年から入力 - yyyy/mm/dd）"), p);
    note->setObjectName(QStringLiteral("Text2"));
    v->addWidget(note);

    connect(t.cmb年_祝日, &QComboBox::activated, this, guardedSlot(QStringLiteral("frm動作設定.cmb年_祝日_Click"), [this] {
                handle(QStringLiteral("cmb年_祝日_Click"), [&] {
                    // The order counts: the year goes into core_, the recordset is loaded for it,
                    // and the model is reloaded last. Without the reload the view would go on
                    // showing its earlier state.
                    core_->holidayYear = t_->cmb年_祝日->currentText();
                    core_->LoadHolidayGrid();
                    t_->holidayModel->reload();
                });
            }));
    // A typed year takes effect with Enter. Merely leaving the field loads nothing, so a
    // half-typed year does not change the grid.
    connect(t.cmb年_祝日->lineEdit(), &QLineEdit::returnPressed, this, guardedSlot(QStringLiteral("frm動作設定.cmb年_祝日_Click"), [this] {
                handle(QStringLiteral("cmb年_祝日_Click"), [&] {
                    core_->holidayYear = t_->cmb年_祝日->currentText();
                    core_->LoadHolidayGrid();
                    t_->holidayModel->reload();
                });
            }));
    for (int i = 0; i < 2; ++i)
        connect(t.lblSort[static_cast<size_t>(i)], &QToolButton::clicked, this, guardedSlot(QStringLiteral("frm動作設定.lblSort_Click"), [this, i] {
                    handle(QStringLiteral("lblSort_Click"), [&] {
                        core_->sortHolidays(i);
                        t_->holidayModel->reload();
                        // Both arrows are set anew from core_->sortDescending, ▽ for descending
                        // and △ for ascending. The button just used is black and the other one
                        // grey, which shows the column that governs the order.
                        for (int j = 0; j < 2; ++j) {
                            QToolButton* b = t_->lblSort[static_cast<size_t>(j)];
                            b->setText(core_->sortDescending[static_cast<size_t>(j)] ? QStringLiteral("▽") : QStringLiteral("△"));
                            b->setStyleSheet(j == i ? QStringLiteral("color: black;") : QStringLiteral("color: #B0B0B0;"));
                        }
                    });
                }));
    // Connected without handle, so an edit in the grid is reported to core_ regardless of the
    // loading flag.
    connect(t.holidayModel, &QAbstractItemModel::dataChanged, this, guardedSlot(QStringLiteral("frm動作設定.DataGrid_祝日表_Click"), [this] {
                core_->holidayEdited();
            }));
    connect(cmdUpdate, &QPushButton::clicked, this, guardedSlot(QStringLiteral("frm動作設定.cmdUpdate_Click"), [this] {
                handle(QStringLiteral("cmdUpdate_Click"), [&] {
                    core_->importHolidays();
                    t_->holidayModel->reload();
                });
            }));
    connect(copy, &QToolButton::clicked, this, guardedSlot(QStringLiteral("frm動作設定.cmdCopy勤務種別表_Click"), [this] {
                CopyRecordsetToClipboard(core_->holidayRs);
            }));
}

void frm動作設定::fillHolidayList()
{
    Tabs& t = *t_;
    t.cmb年_祝日->clear();
    t.cmb年_祝日->addItems(core_->holidayYears);
    // The box is editable, so a year that is not among the items is put into the edit field
    // instead of being added to the list.
    setComboText(t.cmb年_祝日, core_->holidayYear);
    t.holidayModel->setEditable(true);
    t.holidayModel->reload();
}

// ---- tab 6 ----------------------------------------------------------------------

void frm動作設定::buildAllData(QWidget* p)
{
    Tabs& t = *t_;
    auto* v = new QVBoxLayout(p);
    v->addWidget(helpStrip(p, 6));
    auto* Frame9 = new QGroupBox(QStringLiteral("条件"), p);
    Frame9->setObjectName(QStringLiteral("Frame9"));
    auto* fl = new QHBoxLayout(Frame9);
    fl->addWidget(new QLabel(QStringLiteral("期間"), p));
    for (int i = 0; i < 2; ++i) {
        auto* d = new QDateEdit(p);
        d->setObjectName(QStringLiteral("DTP_全勤務データ%1").arg(i));
        d->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        d->setCalendarPopup(true);
        d->setToolTip(i == 0 ? QStringLiteral("表示の開始日") : QStringLiteral("表示の最終日"));
        t.DTP_全勤務データ[static_cast<size_t>(i)] = d;
        fl->addWidget(d);
        if (i == 0) fl->addWidget(new QLabel(QStringLiteral("～"), p));
    }
    fl->addWidget(new QLabel(QStringLiteral("氏名"), p));
    t.cmb_全勤務データ_氏名 = combo(p, QStringLiteral("cmb_全勤務データ_氏名"), {}, true,
                                   QStringLiteral("氏名　空白時は全員  * 印は対象者（無印は除外者）"));
    t.cmb_全勤務データ_氏名->setMinimumWidth(200);
    fl->addWidget(t.cmb_全勤務データ_氏名);
    t.chk対象者のみ = check(p, QStringLiteral("chk対象者のみ"), QStringLiteral("対象者のみ"));
    fl->addWidget(t.chk対象者のみ);
    fl->addStretch(1);
    v->addWidget(Frame9);
    t.DataGrid_全勤務データ = new BoundGridView(p);
    t.DataGrid_全勤務データ->setObjectName(QStringLiteral("DataGrid_全勤務データ"));
    t.allModel = new AllDataModel(core_->allRs, this);
    t.DataGrid_全勤務データ->setModel(t.allModel);
    t.DataGrid_全勤務データ->installEventFilter(this);
    v->addWidget(t.DataGrid_全勤務データ, 1);
    auto* status = new QHBoxLayout;
    auto* cmdDelete = new QPushButton(QStringLiteral("表示データを全て削除"), p);
    cmdDelete->setObjectName(QStringLiteral("cmdDelete"));
    status->addWidget(cmdDelete);
    status->addWidget(new QLabel(QStringLiteral("データの修正・変更可\n削除（Delキー）は１レコードずつ（複数選択は不可）"), p));
    status->addStretch(1);
    status->addWidget(new QLabel(QStringLiteral("表示データ個数"), p));
    t.lblCount = new QLabel(p);
    t.lblCount->setObjectName(QStringLiteral("lblCount"));
    status->addWidget(t.lblCount);
    auto* copy = new QToolButton(p);
    copy->setObjectName(QStringLiteral("cmdCopy全勤務データ"));
    copy->setText(QStringLiteral("コピー"));
    copy->setToolTip(kCopyButtonTip);
    status->addWidget(copy);
    v->addLayout(status);

    // The common query of the date boxes and the name box: copies the three filters into core_,
    // runs the query, reloads the model and shows the count. It is handed to handle as the action,
    // so setting the two dates in fillAllData does not start two queries. It is captured by value
    // in the slots, as this local ends with the method.
    auto requery = [this] {
        ShowBusyMessage(QStringLiteral("クエリ実行中・・・"));
        core_->allFrom = t_->DTP_全勤務データ[0]->date();
        core_->allTo = t_->DTP_全勤務データ[1]->date();
        core_->nameText = t_->cmb_全勤務データ_氏名->currentText();
        core_->QueryAllData();
        t_->allModel->reload();
        t_->lblCount->setText(QString::number(core_->allCount));
        ShowBusyMessage(QString());
    };
    for (int i = 0; i < 2; ++i)
        connect(t.DTP_全勤務データ[static_cast<size_t>(i)], &QDateEdit::dateChanged, this,
                guardedSlot(QStringLiteral("frm動作設定.DTP_全勤務データ_Change"), [this, requery] { handle(QStringLiteral("DTP_全勤務データ_Change"), requery); }));
    connect(t.cmb_全勤務データ_氏名, &QComboBox::activated, this, guardedSlot(QStringLiteral("frm動作設定.cmb_全勤務データ_氏名_Click"), [this, requery] {
                handle(QStringLiteral("cmb_全勤務データ_氏名_Click"), requery);
            }));
    connect(t.cmb_全勤務データ_氏名->lineEdit(), &QLineEdit::returnPressed, this,
            guardedSlot(QStringLiteral("frm動作設定.cmb_全勤務データ_氏名_Click"), [this, requery] { handle(QStringLiteral("cmb_全勤務データ_氏名_Click"), requery); }));
    connect(t.chk対象者のみ, &QCheckBox::toggled, this, guardedSlot(QStringLiteral("frm動作設定.chk対象者のみ_Click"), [this](bool on) {
                handle(QStringLiteral("chk対象者のみ_Click"), [&] {
                    // The dates on screen are stored first because the refill writes
                    // core_->allFrom and allTo back into the date boxes. The refill also loads the
                    // name list again and goes back to its first entry.
                    core_->allFrom = t_->DTP_全勤務データ[0]->date();
                    core_->allTo = t_->DTP_全勤務データ[1]->date();
                    core_->setOnlyTargets(on);
                    fillTab(6);
                });
            }));
    // Runs after the model has accepted a value. The count is taken from the recordset itself
    // here, whereas the queries and deletions show core_->allCount.
    t.allModel->onWritten = [this] {
        core_->allDataEdited();
        t_->lblCount->setText(QString::number(core_->allRs.recordCount()));
    };
    connect(cmdDelete, &QPushButton::clicked, this, guardedSlot(QStringLiteral("frm動作設定.cmdDelete_Click"), [this] {
                handle(QStringLiteral("cmdDelete_Click"), [&] {
                    core_->deleteAllData();
                    // The model is reloaded before the count is shown, so the grid and the number
                    // change together, also when rows were kept.
                    t_->allModel->reload();
                    t_->lblCount->setText(QString::number(core_->allCount));
                });
            }));
    connect(copy, &QToolButton::clicked, this, guardedSlot(QStringLiteral("frm動作設定.cmdCopy全勤務データ_Click"), [this] {
                CopyRecordsetToClipboard(core_->allRs);
            }));
}

void frm動作設定::fillAllData()
{
    Tabs& t = *t_;
    OperationSettings& c = *core_;
    t.DTP_全勤務データ[0]->setDate(c.allFrom);
    t.DTP_全勤務データ[1]->setDate(c.allTo);
    t.cmb_全勤務データ_氏名->clear();
    t.cmb_全勤務データ_氏名->addItems(c.nameItems);
    // Adding items to an empty editable combo leaves the choice to Qt, so the first entry is set
    // explicitly. activated is not raised by this, and no query follows.
    t.cmb_全勤務データ_氏名->setCurrentIndex(0);
    t.chk対象者のみ->setChecked(c.onlyTargets);
    t.allModel->setEditable(true);
    t.allModel->reload();
    t.lblCount->setText(QString::number(c.allCount));
}

// ---- tab 7 ----------------------------------------------------------------------

void frm動作設定::buildCustomize(QWidget* p)
{
    Tabs& t = *t_;
    auto* v = new QVBoxLayout(p);
    v->addWidget(helpStrip(p, 7));
    auto* office = new QGroupBox(QStringLiteral("事業所"), p);
    office->setObjectName(QStringLiteral("frSection"));
    auto* ol = new QHBoxLayout(office);
    t.txt事業所コード = new LineBox(FieldLimit(operation_settings::kBase, QStringLiteral("事業所コード")), p);
    t.txt事業所コード->setObjectName(QStringLiteral("txt事業所コード"));
    t.txt事業所名 = new LineBox(FieldLimit(operation_settings::kBase, QStringLiteral("事業所名")), p);
    t.txt事業所名->setObjectName(QStringLiteral("txt事業所名"));
    ol->addWidget(new QLabel(QStringLiteral("コード"), p));
    ol->addWidget(t.txt事業所コード);
    ol->addWidget(new QLabel(QStringLiteral("事業所名"), p));
    ol->addWidget(t.txt事業所名, 1);
    v->addWidget(office);
    auto* row = new QHBoxLayout;
    auto* frExcel = new QGroupBox(QStringLiteral("シフト表"), p);
    frExcel->setObjectName(QStringLiteral("frExcel"));
    auto* el = new QGridLayout(frExcel);
    const char* captions[] = {"数式バー", "シート見出し", "ステータスバー", "シフト表スクロール固定", "行列見出し", "行列ハイライト", "旧暦表示"};
    for (int i = 0; i < 7; ++i) {
        t.chkExcel[static_cast<size_t>(i)] = check(p, QStringLiteral("chkExcel%1").arg(i), QString::fromUtf8(captions[i]));
        el->addWidget(t.chkExcel[static_cast<size_t>(i)], i / 2, i % 2);
    }
    t.chkExcel[3]->setToolTip(QStringLiteral("オン：シフト表固定　オフ：氏名固定"));
    t.chkExcel[5]->setToolTip(QStringLiteral("表示色反転：シフト表の選択セル行列見出し"));
    t.lblHighLight = new QLabel(QStringLiteral("<a href=\"#\">詳細</a>"), p);
    t.lblHighLight->setObjectName(QStringLiteral("lblHighLight"));
    el->addWidget(t.lblHighLight, 3, 1);
    row->addWidget(frExcel);
    auto* frDate = new QGroupBox(QStringLiteral("不可/予約/要員設定 表"), p);
    frDate->setObjectName(QStringLiteral("frExcel_date"));
    auto* dl = new QFormLayout(frDate);
    t.cmbFontSize = combo(p, QStringLiteral("cmbFontSize"), {"10", "11", "12", "13", "14"}, false, QStringLiteral("日付フォントサイズを変更できます。"));
    QStringList widths;
    // Widths of 14 to 38 pixels in steps of 2, thirteen entries.
    for (int px = 14; px <= 38; px += 2) widths << QString::number(px);
    t.cmb列幅 = combo(p, QStringLiteral("cmb列幅"), widths, false, QStringLiteral("日付列幅変更(px)"));
    dl->addRow(QStringLiteral("フォントサイズ"), t.cmbFontSize);
    dl->addRow(QStringLiteral("列幅"), t.cmb列幅);
    row->addWidget(frDate);
    v->addLayout(row);

    t.frFormatCondition = new QGroupBox(QStringLiteral("行列ハイライト 条件付き書式"), p);
    t.frFormatCondition->setObjectName(QStringLiteral("frFormatCondition"));
    auto* fl = new QGridLayout(t.frFormatCondition);
    t.txtFormatCondition_Formula1 = new PlainTextBox(FieldLimit(operation_settings::kBase, QStringLiteral("Excel_Highlight_Formula1")), p);
    t.txtFormatCondition_Formula1->setObjectName(QStringLiteral("txtFormatCondition_Formula1"));
    t.txtFormatCondition_Formula1->setToolTip(QStringLiteral("条件付き書式"));
    t.txtFormatCondition_Formula1->setMaximumHeight(60);
    t.txtFormatCondition_Formula1->setReadOnly(true);
    t.txtFormatCondition_Formula1->setStyleSheet(QStringLiteral("background: #E0E0E0;"));
    // Mouse events of a text edit arrive at its viewport, so the filter for the double-click has
    // to be installed there; on the edit itself it would not see them.
    t.txtFormatCondition_Formula1->viewport()->installEventFilter(this);
    t.lblFormatCondition_Font = new QPushButton(p);
    t.lblFormatCondition_Font->setObjectName(QStringLiteral("lblFormatCondition_Font"));
    t.lblFormatCondition_Interior = new QPushButton(p);
    t.lblFormatCondition_Interior->setObjectName(QStringLiteral("lblFormatCondition_Interior"));
    auto* ok = new QPushButton(QStringLiteral("OK"), p);
    ok->setObjectName(QStringLiteral("cmdFormatCondition_Close0"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), p);
    cancel->setObjectName(QStringLiteral("cmdFormatCondition_Close1"));
    fl->addWidget(t.txtFormatCondition_Formula1, 0, 0, 1, 4);
    fl->addWidget(t.lblFormatCondition_Font, 1, 0);
    fl->addWidget(t.lblFormatCondition_Interior, 1, 1);
    fl->addWidget(ok, 1, 2);
    fl->addWidget(cancel, 1, 3);
    // Hidden until the 詳細 link is used, and hidden again by Cancel or by an OK that core_ accepts.
    t.frFormatCondition->hide();
    v->addWidget(t.frFormatCondition);

    auto* wait = new QGroupBox(QStringLiteral("動作 間　時間(ミリ秒)のみ編集可"), p);
    wait->setObjectName(QStringLiteral("frWaitTime"));
    auto* wl = new QVBoxLayout(wait);
    t.DataGrid_動作_間 = new BoundGridView(p);
    t.DataGrid_動作_間->setObjectName(QStringLiteral("DataGrid_動作_間"));
    t.waitModel = new WaitModel(core_->waitRs, this);
    t.DataGrid_動作_間->setModel(t.waitModel);
    t.DataGrid_動作_間->setMinimumHeight(120);
    t.DataGrid_動作_間->horizontalHeader()->setStretchLastSection(true);
    t.DataGrid_動作_間->installEventFilter(this);
    wl->addWidget(t.DataGrid_動作_間);
    v->addWidget(wait);

    auto* queries = new QGroupBox(QStringLiteral("カスタムクエリ"), p);
    queries->setObjectName(QStringLiteral("frCustomQuery"));
    auto* ql = new QGridLayout(queries);
    for (int i = 0; i < 3; ++i) {
        // The columns are numbered from 1 and the arrays from 0: index 0 belongs to CustomName_1
        // and CustomQuery_1. The object names of the widgets use the index.
        t.txtCustomQuery1[static_cast<size_t>(i)] = new LineBox(FieldLimit(operation_settings::kBase, QStringLiteral("CustomName_%1").arg(i + 1)), p);
        t.txtCustomQuery1[static_cast<size_t>(i)]->setObjectName(QStringLiteral("txtCustomQuery1%1").arg(i));
        t.txtCustomQuery1[static_cast<size_t>(i)]->setToolTip(QStringLiteral("メニューでの表示名"));
        t.txtQuery1[static_cast<size_t>(i)] = new PlainTextBox(FieldLimit(operation_settings::kBase, QStringLiteral("CustomQuery_%1").arg(i + 1)), p);
        t.txtQuery1[static_cast<size_t>(i)]->setObjectName(QStringLiteral("txtQuery1%1").arg(i));
        t.txtQuery1[static_cast<size_t>(i)]->setMaximumHeight(TwipsToPxX(1605));
        auto* label = new QToolButton(p);
        label->setObjectName(QStringLiteral("lblCustomQuery%1").arg(i));
        // 0xFF11 is the full-width digit １ in Unicode, so i = 2 gives ３. The arrow must remain the
        // last character, as the slot tests it and replaces it.
        label->setText(QStringLiteral("クエリー%1 ▽").arg(QChar(0xFF11 + i)));
        label->setAutoRaise(true);
        auto* go = new QPushButton(QStringLiteral("クエリ実行"), p);
        go->setObjectName(QStringLiteral("cmdGo%1").arg(i));
        ql->addWidget(label, i * 2, 0);
        ql->addWidget(t.txtCustomQuery1[static_cast<size_t>(i)], i * 2, 1);
        ql->addWidget(go, i * 2, 2);
        ql->addWidget(t.txtQuery1[static_cast<size_t>(i)], i * 2 + 1, 0, 1, 3);
        t.txtQuery1[static_cast<size_t>(i)]->hide();
        const QString nameCol = QStringLiteral("CustomName_%1").arg(i + 1), queryCol = QStringLiteral("CustomQuery_%1").arg(i + 1);
        connect(label, &QToolButton::clicked, this, guardedSlot(QStringLiteral("frm動作設定.lblCustomQuery_Click"), [this, i, label] {
                    // At most one SQL box open.
                    const bool open = label->text().endsWith(QStringLiteral("▽"));
                    // open was read from the clicked label before this loop changes any arrow.
                    // With box 0 open and label 2 clicked, box 0 is hidden and gets ▽, while box 2
                    // is shown and gets ▲. If the clicked box was itself open, open is false and
                    // all three end up closed.
                    for (int j = 0; j < 3; ++j) {
                        auto* l = t_->txtQuery1[static_cast<size_t>(j)]->parentWidget()->findChild<QToolButton*>(QStringLiteral("lblCustomQuery%1").arg(j));
                        t_->txtQuery1[static_cast<size_t>(j)]->setVisible(j == i && open);
                        if (l) {
                            QString text = l->text();
                            text.chop(1);
                            l->setText(text + (j == i && open ? QStringLiteral("▲") : QStringLiteral("▽")));
                        }
                    }
                }));
        connect(go, &QPushButton::clicked, this, guardedSlot(QStringLiteral("frm動作設定.cmdGo_Click"), [this, i] {
                    // The index is enough, since the text in the box has gone to core_ through
                    // customText at each change.
                    handle(QStringLiteral("cmdGo_Click"), [&] { core_->runQuery(i); });
                }));
        connect(t.txtCustomQuery1[static_cast<size_t>(i)], &QLineEdit::textEdited, this,
                guardedSlot(QStringLiteral("frm動作設定.txtCustomQuery1_Change"), [this, nameCol](const QString& text) {
                    handle(QStringLiteral("txtCustomQuery1_Change"), [&] { core_->customText(nameCol, text); });
                }));
        connect(t.txtQuery1[static_cast<size_t>(i)], &QPlainTextEdit::textChanged, this,
                guardedSlot(QStringLiteral("frm動作設定.txtQuery1_Change"), [this, i, queryCol] {
                    handle(QStringLiteral("txtQuery1_Change"), [&] { core_->customText(queryCol, t_->txtQuery1[static_cast<size_t>(i)]->toPlainText()); });
                }));
    }
    v->addWidget(queries);
    v->addStretch(1);

    for (int i = 0; i < 7; ++i)
        connect(t.chkExcel[static_cast<size_t>(i)], &QCheckBox::toggled, this, guardedSlot(QStringLiteral("frm動作設定.chkExcel_Click"), [this, i](bool on) {
                    // The link to the details makes sense with highlighting on. It stands outside
                    // handle so that it also follows a fill.
                    if (i == 5) t_->lblHighLight->setVisible(on);
                    handle(QStringLiteral("chkExcel_Click"), [&] { core_->excelSwitch(i, on); });
                }));
    connect(t.lblHighLight, &QLabel::linkActivated, this, guardedSlot(QStringLiteral("frm動作設定.lblHighLight_Click"), [this] {
                t_->frFormatCondition->show();
            }));
    connect(t.txt事業所コード, &QLineEdit::textEdited, this, guardedSlot(QStringLiteral("frm動作設定.txt事業所コード_Change"), [this](const QString& text) {
                handle(QStringLiteral("txt事業所コード_Change"), [&] { core_->customText(QStringLiteral("事業所コード"), text); });
            }));
    connect(t.txt事業所名, &QLineEdit::textEdited, this, guardedSlot(QStringLiteral("frm動作設定.txt事業所名_Change"), [this](const QString& text) {
                handle(QStringLiteral("txt事業所名_Change"), [&] { core_->customText(QStringLiteral("事業所名"), text); });
            }));
    connect(t.cmbFontSize, &QComboBox::activated, this, guardedSlot(QStringLiteral("frm動作設定.cmbFontSize_Click"), [this] {
                handle(QStringLiteral("cmbFontSize_Click"), [&] { core_->setFontSize(t_->cmbFontSize->currentText()); });
            }));
    connect(t.cmb列幅, &QComboBox::activated, this, guardedSlot(QStringLiteral("frm動作設定.cmb列幅_Click"), [this] {
                handle(QStringLiteral("cmb列幅_Click"), [&] { core_->setColumnWidth(t_->cmb列幅->currentText()); });
            }));
    // One routine for both colours: the reference picks the code to change, and both captions are
    // written again from core_. The code changes when the dialog ended with OK and a colour came
    // back; otherwise the captions repeat the old numbers.
    auto pick = [this](bool font) {
        int& code = font ? core_->fontCode : core_->interiorCode;
        const Value chosen = PickColour(Value(code));
        if (gDialog.DialogOk && !NullToSpc(chosen).isEmpty()) code = static_cast<int>(chosen.toInt64());
        t_->lblFormatCondition_Font->setText(QStringLiteral("文字色変更 %1").arg(core_->fontCode));
        t_->lblFormatCondition_Interior->setText(QStringLiteral("背景色変更 %1").arg(core_->interiorCode));
    };
    connect(t.lblFormatCondition_Font, &QPushButton::clicked, this,
            guardedSlot(QStringLiteral("frm動作設定.lblFormatCondition_Font_Click"), [pick] { pick(true); }));
    connect(t.lblFormatCondition_Interior, &QPushButton::clicked, this,
            guardedSlot(QStringLiteral("frm動作設定.lblFormatCondition_Interior_Click"), [pick] { pick(false); }));
    connect(ok, &QPushButton::clicked, this, guardedSlot(QStringLiteral("frm動作設定.cmdFormatCondition_Close_Click(0)"), [this] {
                // The formula is taken over at OK and not while typing. If applyHighlight returns
                // false the frame stays open with the text, ready for correction.
                core_->formula = t_->txtFormatCondition_Formula1->toPlainText();
                if (core_->applyHighlight()) t_->frFormatCondition->hide();
            }));
    connect(cancel, &QPushButton::clicked, this, guardedSlot(QStringLiteral("frm動作設定.cmdFormatCondition_Close_Click(1)"), [this] {
                t_->frFormatCondition->hide();
            }));
}

void frm動作設定::fillCustomize()
{
    Tabs& t = *t_;
    OperationSettings& c = *core_;
    // Columns for the boxes 0 to 4 in the order of their captions. Boxes 5 and 6 have no entry
    // here; they come from core_->highlight and core_->lunar.
    const char* cols[] = {"Excel_FormulaBar", "Excel_WorkbookTabs", "Excel_StatusBar", "Excel_FreezePanesShift", "Excel_DisplayHeadings"};
    for (int i = 0; i < 5; ++i) t.chkExcel[static_cast<size_t>(i)]->setChecked(c.row.value(QString::fromUtf8(cols[i])).toBool());
    t.chkExcel[5]->setChecked(c.highlight);
    t.chkExcel[6]->setChecked(c.lunar);
    // Set directly because toggled is not raised when the box keeps its state, for instance on a
    // first fill with highlighting off.
    t.lblHighLight->setVisible(c.highlight);
    setComboText(t.cmbFontSize, c.fontSizeText);
    setComboText(t.cmb列幅, c.columnWidthText);
    t.txtFormatCondition_Formula1->setPlainText(c.formula);
    t.lblFormatCondition_Font->setText(QStringLiteral("文字色変更 %1").arg(c.fontCode));
    t.lblFormatCondition_Interior->setText(QStringLiteral("背景色変更 %1").arg(c.interiorCode));
    t.txt事業所コード->setText(NullToSpc(c.row.value(QStringLiteral("事業所コード"))));
    t.txt事業所名->setText(NullToSpc(c.row.value(QStringLiteral("事業所名"))));
    for (int i = 0; i < 3; ++i) {
        t.txtCustomQuery1[static_cast<size_t>(i)]->setText(NullToSpc(c.row.value(QStringLiteral("CustomName_%1").arg(i + 1))));
        // setPlainText raises textChanged, unlike setText with textEdited, so it is the loading
        // flag that keeps the queries from being stored again here.
        t.txtQuery1[static_cast<size_t>(i)]->setPlainText(NullToSpc(c.row.value(QStringLiteral("CustomQuery_%1").arg(i + 1))));
    }
    // The column is looked up before the model becomes editable and is reloaded, so that flags
    // gives the right answer from the first paint. A recordset that is not open gives -1, and no
    // cell can be edited.
    t.waitModel->timeCol = c.waitRs.isOpen() ? c.waitRs.fieldIndex(QStringLiteral("時間")) : -1;
    t.waitModel->setEditable(true);
    t.waitModel->reload();
}

// ---- the Delete key of the grids ------------------------------------------------

bool frm動作設定::eventFilter(QObject* o, QEvent* e)
{
    // Receives the events of the widgets that installed this dialog as a filter. The branches are
    // tried in order; true swallows the event, and what no branch claims goes to QDialog. The
    // filter is already active while later pages are being built, which is why some widgets of the
    // last tab are tested for null first.
    Tabs& tabs = *t_;
    if ((e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride) && o->property("keysOff").toBool()) {
        // Tab moves on and Esc leaves the window as 閉じる does; the
        // other keys change nothing.
        const int key = static_cast<QKeyEvent*>(e)->key();
        // A key press is swallowed by returning true. The ShortcutOverride that Qt sends before it
        // is let through with false, so window shortcuts still get their chance. An arrow key on a
        // fixed list therefore leaves its value alone, while Tab, Backtab and Esc go on to the
        // checks below and then to the dialog.
        if (key != Qt::Key_Tab && key != Qt::Key_Backtab && key != Qt::Key_Escape) return e->type() == QEvent::KeyPress;
    }
    if (e->type() == QEvent::KeyPress && o == tabs.txt概要) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // While folded to one line the summary takes no line break.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && tabs.cmdExpand->text() == QStringLiteral("▼")) return true;
    }
    // Does the same as the palette button and then swallows the double-click, so the line edit
    // does not select a word as well.
    if (e->type() == QEvent::MouseButtonDblClick && o == tabs.txt休み記号) {
        RunGuarded(QStringLiteral("frm動作設定.txt休み記号_DblClick"), [&] {
            if (core_->pickRestColour()) fillTab(2);
        });
        return true;
    }
    if (e->type() == QEvent::MouseButtonDblClick && tabs.txtFormatCondition_Formula1 && o == tabs.txtFormatCondition_Formula1->viewport()) {
        // The formula opens read-only; a double-click makes it editable and back.
        QPlainTextEdit* f = tabs.txtFormatCondition_Formula1;
        // The background shows the mode: grey for read-only, white for editable. OK takes the text
        // in either mode.
        f->setReadOnly(!f->isReadOnly());
        f->setStyleSheet(f->isReadOnly() ? QStringLiteral("background: #E0E0E0;") : QStringLiteral("background: white;"));
        return true;
    }
    if (e->type() == QEvent::KeyPress && tabs.DataGrid_動作_間 && o == tabs.DataGrid_動作_間) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Tab moves on, and Esc leaves the window as it does from every
        // other place of it (閉じる); no other key edits a column but 時間.
        if (k->key() != Qt::Key_Tab && k->key() != Qt::Key_Escape &&
            tabs.DataGrid_動作_間->currentIndex().column() != tabs.waitModel->timeCol) {
            // Reached for keys other than Tab and Esc, the arrows included, while the current cell
            // is outside 時間. Returning true keeps the key from the grid.
            MsgBox(QStringLiteral("[時間]以外は編集不可！"));
            return true;
        }
    }
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
        Tabs& t = *t_;
        if (o == t.DataGrid_祝日表) {
            // The current row of the view is not a row of the recordset once something has been
            // deleted, so liveRow converts it: with recordset row 1 deleted, view row 1 is
            // recordset row 2. A row of -1 means that no cell is current; the grid is then just
            // reloaded.
            const int row = t.DataGrid_祝日表->currentIndex().row();
            RunGuarded(QStringLiteral("frm動作設定.DataGrid_祝日表_KeyDown"), [&] {
                if (row >= 0) core_->deleteHoliday(liveRow(core_->holidayRs, row));
                t.holidayModel->reload();
            });
            return true;
        }
        if (o == t.DataGrid_全勤務データ) {
            const int row = t.DataGrid_全勤務データ->currentIndex().row();
            RunGuarded(QStringLiteral("frm動作設定.DataGrid_全勤務データ_BeforeDelete"), [&] {
                if (row >= 0) core_->deleteAllDataRow(liveRow(core_->allRs, row));
                t.allModel->reload();
                // The count is read after the deletion and the reload, inside the guard, so an
                // error in the deletion does not bring a new number on screen.
                t.lblCount->setText(QString::number(core_->allCount));
            });
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

}  // namespace ros

namespace ros {

void ShowOperationSettings()
{
    // The dialog lives on the stack, so its settings object and widgets are gone when the function
    // returns. If the settings did not open, it returns before anything is shown.
    frm動作設定 w;
    if (!w.loaded()) return;
    ExecDialog(w);
}

}  // namespace ros
