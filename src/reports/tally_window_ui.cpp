/*
 * Runs the tally window: nine tabs, each with its own pickers and either a list (the crosstabs) or
 * a table grid. Choosing a tab saves the column widths, refills that tab's choices and calls its
 * change handler, which builds a query and opens it. All tabs share one current recordset, rs_, so
 * grids bound to it must be detached before it is closed or reopened; sorting a grid by its
 * heading uses a separate recordset per tab. loaded_ keeps handlers idle until the database is
 * open, and switching_ marks a tab change in progress. Closing stores the settings, then releases
 * models, recordsets and connection in that order.
 */
#include "reports/tally_window_ui.h"

#include "common/dialog_keys_ui.h"
#include "common/grid_export.h"
#include "common/list_copy_ui.h"
#include "common/show_wait_ui.h"
#include "common/state.h"
#include "common/window_utils_ui.h"
#include "model/model_state.h"
#include "model/shift_kinds.h"
#include "platform/os/error.h"
#include "platform/ui/guarded_slot.h"
#include "platform/ui/ui.h"
#include "reports/tally_lists.h"
#include "store/connections.h"
#include "store/member_combo_ui.h"
#include "store/recordset_access.h"
#include "store/recordset_model.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace ros {

namespace {

const char* const kCaptions[kTallyTabs] = {"日別要員",          "個人別集計",        "勤務日数クロス集計",
                                           "勤務時間クロス集計", "種別日数クロス集計", "種別曜日クロス集計",
                                           "休日勤務クロス集計", "休み曜日クロス集計", "全勤務データ"};
constexpr int kDaily = 0, kMember = 1, kKindWeekday = 5, kAll = 8;

// Decides which widget a tab owns: list tabs fill LstV[tab], the others DataGrid[tab] with a model
// and a recordset behind it.
bool isListTab(int tab) { return tab >= 2 && tab <= 7; }

schema::Crosstab crosstabOf(int tab)
{
    switch (tab) {
    case 2: return schema::Crosstab::勤務日数;
    case 3: return schema::Crosstab::勤務時間;
    case 4: return schema::Crosstab::種別日数;
    case 5: return schema::Crosstab::種別曜日;
    case 6: return schema::Crosstab::休日勤務;
    default: return schema::Crosstab::休み曜日;
    }
}

QString where(const char* handler) { return QStringLiteral("frm集計.") + QString::fromUtf8(handler); }

// Stored sizes are in twips and widgets take pixels. The floor of 1 matters because these values
// are used as divisors.
int tppX() { return std::max(1, gApp.TwipsPerPixelX); }
int tppY() { return std::max(1, gApp.TwipsPerPixelY); }

QFont fixedFont() { return QFont(QStringLiteral("IPAGothic"), 10); }

// The keys of the all-shift-data grid go to the window's handler first.
class GridKeyFilter : public QObject {
public:
    GridKeyFilter(QObject* parent, std::function<bool(int)> handler) : QObject(parent), handler_(std::move(handler)) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress) return QObject::eventFilter(o, e);
        const int key = static_cast<QKeyEvent*>(e)->key();
        int code = 0;
        if (key == Qt::Key_Return || key == Qt::Key_Enter) code = 13;
        else if (key == Qt::Key_Delete) code = 46;
        if (code == 0) return QObject::eventFilter(o, e);
        // Starts as true so that the grid still gets the key if the handler never returns a value.
        bool proceed = true;
        guardedSlot(QStringLiteral("frm集計.DataGrid_全勤務データ_KeyDown"), [&] { proceed = handler_(code); })();
        return !proceed;
    }

private:
    std::function<bool(int)> handler_;
};

}  // namespace

frm集計::frm集計(QWidget* parent) : QDialog(parent)
{
    // One empty entry per tab, so widths_ can be indexed by tab even before the settings are read.
    widths_ = QStringList(QList<QString>(kTallyTabs));
    build();
}

// The grids' models read nothing of a result set that has gone
// (RecordsetModel), whichever of them goes first.
frm集計::~frm集計() = default;

// Creates every tab's widgets up front and wires them to the handlers. Date pickers may signal
// while being set up, but DTP_Change ignores that until loaded_ is set.
void frm集計::build()
{
    setWindowTitle(QStringLiteral("集計表"));
    setFont(QFont(QStringLiteral("IPAPGothic"), 9));
    auto* outer = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    TabStrip1 = new QTabBar(this);
    for (const char* c : kCaptions) TabStrip1->addTab(QString::fromUtf8(c));
    TabStrip1->setExpanding(false);
    top->addWidget(TabStrip1, 1);
    cmdClose[0] = new QPushButton(QStringLiteral("閉じる"), this);
    top->addWidget(cmdClose[0], 0, Qt::AlignTop);
    outer->addLayout(top);

    stack = new QStackedWidget(this);
    outer->addWidget(stack, 1);
    const QString copyTip = QStringLiteral("クリップボードにコピーします。エクセルなどに貼り付けて御利用下さい。");
    for (int t = 0; t < kTallyTabs; ++t) {
        auto* frame = new QGroupBox(QString::fromUtf8(kCaptions[t]), stack);
        fraTabStrip[t] = frame;
        auto* v = new QVBoxLayout(frame);
        auto* choices = new QHBoxLayout;
        // Registers the picker in DTP[t][i]. The daily tab makes only picker 0, so DTP[kDaily][1]
        // stays null and range() and setRange() have to test for it.
        auto picker = [&](int i) {
            auto* d = new QDateEdit(frame);
            d->setCalendarPopup(true);
            d->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
            DTP[t][i] = d;
            connect(d, &QDateEdit::dateChanged, this, guardedSlot(where("DTP_Change"), [this, t](const QDate&) { DTP_Change(t); }));
            return d;
        };
        if (t == kKindWeekday) {
            choices->addWidget(new QLabel(QStringLiteral("勤務"), frame));
            cmb勤務 = new QComboBox(frame);
            choices->addWidget(cmb勤務);
            choices->addWidget(new QLabel(QStringLiteral("*：全勤務　-：休(自動)"), frame));
        }
        if (t == kDaily) {
            choices->addWidget(picker(0));
        } else {
            auto* period = new QGroupBox(QStringLiteral("期間"), frame);
            auto* h = new QHBoxLayout(period);
            h->addWidget(picker(0));
            h->addWidget(new QLabel(QStringLiteral("～"), period));
            h->addWidget(picker(1));
            choices->addWidget(period);
        }
        if (t == kMember) {
            cmb個人別 = new QComboBox(frame);
            cmb個人別->setMinimumContentsLength(16);
            choices->addWidget(cmb個人別);
        }
        if (t == kAll) {
            cmb氏名 = new QComboBox(frame);
            cmb氏名->setMinimumContentsLength(16);
            choices->addWidget(cmb氏名);
        }
        choices->addStretch(1);
        cmdCopy[t] = new QPushButton(QStringLiteral("コピー"), frame);
        cmdCopy[t]->setToolTip(copyTip);
        connect(cmdCopy[t], &QPushButton::clicked, this, guardedSlot(where("cmdCopy_Click"), [this, t] { cmdCopy_Click(t); }));
        choices->addWidget(cmdCopy[t]);
        v->addLayout(choices);
        if (isListTab(t)) {
            auto* l = new QTreeWidget(frame);
            l->setRootIsDecorated(false);
            l->setUniformRowHeights(true);
            l->setFont(fixedFont());
            l->setColumnCount(0);
            l->header()->setSectionsClickable(true);
            l->header()->setStretchLastSection(false);
            connect(l->header(), &QHeaderView::sectionClicked, this,
                    guardedSlot(where("LstV_ColumnClick"), [this, t](int c) { LstV_ColumnClick(t, c); }));
            LstV[t] = l;
            v->addWidget(l, 1);
        } else {
            auto* g = new QTableView(frame);
            g->setFont(fixedFont());
            g->horizontalHeader()->setFont(font());
            g->verticalHeader()->setDefaultSectionSize(g->fontMetrics().height() + 6);
            // Only the all-shift-data grid keeps its edit triggers. It gets a key filter in place
            // of the heading click, so its rows can't be re-sorted by heading.
            if (t != kAll) {
                g->setEditTriggers(QAbstractItemView::NoEditTriggers);
                connect(g->horizontalHeader(), &QHeaderView::sectionClicked, this,
                        guardedSlot(where("DataGrid_HeadClick"), [this, t](int c) { DataGrid_HeadClick(t, c); }));
            } else {
                g->installEventFilter(new GridKeyFilter(this, [this](int k) { return DataGrid_全勤務データ_KeyDown(k); }));
            }
            DataGrid[t] = g;
            v->addWidget(g, 1);
        }
        stack->addWidget(frame);
    }
    // activated is sent for a choice by the user, not for one set in code, so loadTab has to call
    // these handlers itself after filling a combo.
    connect(cmb個人別, &QComboBox::activated, this, guardedSlot(where("cmb個人別_Click"), [this](int) { cmb個人別_Click(); }));
    connect(cmb勤務, &QComboBox::activated, this, guardedSlot(where("cmb勤務_Click"), [this](int) { cmb勤務_Click(); }));
    connect(cmb氏名, &QComboBox::activated, this, guardedSlot(where("cmb氏名_Click"), [this](int) { cmb氏名_Click(); }));

    auto* bottom = new QHBoxLayout;
    lblBottom = new QLabel(QStringLiteral("【列見出し】 クリックで並べ替え ([全勤務データ] 以外)"), this);
    bottom->addWidget(lblBottom, 1);
    cmdClose[1] = new QPushButton(QStringLiteral("閉じる"), this);
    bottom->addWidget(cmdClose[1]);
    outer->addLayout(bottom);
    for (int i = 0; i < 2; ++i)
        connect(cmdClose[i], &QPushButton::clicked, this, guardedSlot(where("cmdClose_Click"), [this, i] { cmdClose_Click(i); }));
    // Connected after the tabs were added, because adding the first one already changes the
    // current index.
    connect(TabStrip1, &QTabBar::currentChanged, this, guardedSlot(where("TabStrip1_Click"), [this](int) { TabStrip1_Click(); }));

    // Belongs to no layout: ShowProgress sizes and places it by hand, over the lists.
    Prg = new QProgressBar(this);
    Prg->hide();

    Timer_Bigin = new QTimer(this);
    Timer_Bigin->setSingleShot(true);
    Timer_Bigin->setInterval(10);
    connect(Timer_Bigin, &QTimer::timeout, this, guardedSlot(where("Timer_Bigin_Timer"), [this] { Timer_Bigin_Timer(); }));
    Timer_Unload = new QTimer(this);
    Timer_Unload->setSingleShot(true);
    Timer_Unload->setInterval(10);
    connect(Timer_Unload, &QTimer::timeout, this, guardedSlot(where("Timer_Unload_Timer"), [this] { close(); }));
}

// Opens the database and restores tab, size and widths. The first tab's data isn't loaded here but
// by Timer_Bigin, once the event loop runs.
void frm集計::Form_Load()
{
    resize(11500 / tppX(), 10000 / tppY());
    最前面表示(this, false);
    SetCancelButton(this, cmdClose[1]);
    try {
        const db::OpenResult r = cn_.open(CurrentDbFile(), gPaths.Db_Password);
        if (!r.ok()) throw OpenError(r);
        const TallySettings s = ReadTallySettings();
        // tabNo_ counts from 1, as in the settings; the tab bar, the stack and the arrays count
        // from 0.
        tabNo_ = s.tab;
        resize(s.widthTwips / tppX(), s.heightTwips / tppY());
        widths_ = s.widths;
        switching_ = true;
        {
            const QSignalBlocker block(TabStrip1);
            TabStrip1->setCurrentIndex(tabNo_ - 1);
        }
        stack->setCurrentIndex(tabNo_ - 1);
        switching_ = false;
        // Set only after the connection and settings are in place, since from here on the handlers
        // query the database and Form_Unload writes the settings back.
        loaded_ = true;
        Timer_Bigin->start();
    } catch (const RosError& e) {
        switching_ = false;
        MsgBox(e.text(), btn::OkOnly, TiTle());
        // Closing is left to a timer so that Form_Load can return before close() runs. loaded_ is
        // still false, so the stored settings aren't overwritten.
        Timer_Unload->start();
    }
}

void frm集計::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (Prg) Prg->raise();
}

void frm集計::Timer_Bigin_Timer()
{
    Timer_Bigin->stop();
    if (!loaded_) return;
    TabStrip1_Click();
}

// Loads the chosen tab afresh, for the first display as well as for each later change. Dates and
// combo choices return to their defaults every time.
void frm集計::TabStrip1_Click()
{
    if (!loaded_) return;
    tabNo_ = TabStrip1->currentIndex() + 1;
    const int index = tabNo_ - 1;
    switching_ = true;
    // Undoes the lock on every way out, an exception from loading included; otherwise the tab bar
    // would stay disabled and the close buttons would ignore clicks.
    struct Restore {
        frm集計* w;
        ~Restore()
        {
            w->TabStrip1->setEnabled(true);
            w->switching_ = false;
        }
    } restore{this};
    // Must come before loadTab: reopening rs_ takes the model away from the grid being left, and
    // its column widths go with it.
    SaveColumnWidths();
    // A disabled tab bar also serves as the busy mark that cmdClose_Click tests.
    TabStrip1->setEnabled(false);
    stack->setCurrentIndex(index);
    loadTab(index);
    cmdClose[0]->raise();
    // Needs the model that loadTab has just bound; for list tabs, or a grid without a model, it
    // does nothing.
    ApplyColumnWidths(index);
    TabStrip1->setEnabled(true);
    fraTabStrip[index]->setEnabled(true);
    fraTabStrip[index]->setVisible(true);
}

// A tab with a single picker yields a one-day range, with first and last the same.
TallyRange frm集計::range(int tab) const
{
    const QDate a = DTP[tab][0]->date();
    return {a, DTP[tab][1] ? DTP[tab][1]->date() : a};
}

void frm集計::setRange(int tab, const TallyRange& r)
{
    for (int i = 0; i < 2; ++i) {
        if (!DTP[tab][i]) continue;
        // Without the block, setting the two dates would run the query twice, the first time with
        // a new start and an old end.
        const QSignalBlocker block(DTP[tab][i]);
        DTP[tab][i]->setDate(i == 0 ? r.first : r.last);
    }
}

// Works in two passes: first the choices and dates are set with signals blocked, then the tab's
// handler is called once to load the rows.
void frm集計::loadTab(int index)
{
    int year = gModel.作成年, month = gModel.作成月, day = gModel.基準開始日;
    // With no period in the model, the current calendar month is used.
    if (year < 1 || month < 1) {
        const QDate today = QDate::currentDate();
        year = today.year();
        month = today.month();
        day = 1;
    }
    // A start day of 0 would move the whole period a day back, May 2024 becoming 30 April to 30
    // May, so it is raised to 1.
    const TallyRange period = TallyPeriod(year, month, std::max(1, day));
    switch (index) {
    case kMember: {
        const QSignalBlocker block(cmb個人別);
        FillMemberCombo(cmb個人別);
        setRange(index, period);
        break;
    }
    case kAll: {
        const QSignalBlocker block(cmb氏名);
        FillMemberCombo(cmb氏名, QStringLiteral("*"));
        setRange(index, period);
        break;
    }
    case kKindWeekday: {
        setRange(index, period);
        const QSignalBlocker block(cmb勤務);
        cmb勤務->clear();
        cmb勤務->addItem(QStringLiteral("*"));
        cmb勤務->addItem(QStringLiteral("-"));
        // Kind k lands at combo index k + 1, behind "*" and "-"; refreshList relies on this order
        // to get back from position to kind.
        for (int k = 1; k <= gModel.Type_Cnt; ++k) cmb勤務->addItem(ShiftAbbr(ShiftNoAt(k)));
        cmb勤務->setCurrentIndex(0);
        break;
    }
    default: setRange(index, period); break;
    }
    switch (index) {
    case kMember: cmb個人別_Click(); break;
    case kKindWeekday: cmb勤務_Click(); break;
    default: DTP_Change(index); break;
    }
}

// Call this before closing or reopening rs, so that no model is left reading it. The view lets go
// of the model before the model is destroyed.
void frm集計::detachGridsOf(const db::Recordset& rs)
{
    for (int t = 0; t < kTallyTabs; ++t) {
        if (boundTo_[t] != &rs) continue;
        DataGrid[t]->setModel(nullptr);
        models_[t].reset();
        boundTo_[t] = nullptr;
    }
}

void frm集計::bindGrid(int tab, db::Recordset& rs, bool editable)
{
    // The view is cleared first because the assignment below destroys the model it was showing.
    DataGrid[tab]->setModel(nullptr);
    models_[tab] = std::make_unique<RecordsetModel>(rs);
    // Editing needs both the caller's wish and a recordset that can be updated.
    models_[tab]->setEditable(editable && rs.isUpdatable());
    DataGrid[tab]->setModel(models_[tab].get());
    boundTo_[tab] = &rs;
}

// Replaces the contents of rs_ and returns whether there is a result to bind. On false, grids that
// showed rs_ are already detached, so they stay empty.
bool frm集計::openCurrent(const TallyQuery& q, bool readOnly)
{
    detachGridsOf(rs_);
    if (rs_.isOpen()) UpdateAndClose(rs_);
    if (q.isEmpty()) return false;
    if (readOnly) {
        try {
            rs_.open(cn_, q.sql, q.params, db::LockType::ReadOnly);
            return true;
        } catch (const RosError&) {
            return false;
        }
    }
    return OpenRsIdentity(cn_, rs_, q.sql, q.params) == 0;
}

// Builds the query from the pickers and combos as they stand now. Both loading and heading sorts
// go through here, so they agree on date and member.
TallyQuery frm集計::gridQuery(int tab) const
{
    if (tab == kDaily) return 日別要員Query(DTP[kDaily][0]->date());
    if (tab == kMember) return Query個人別(cmb個人別->currentText(), range(kMember));
    return Make全勤務データSQL(range(kAll), cmb氏名->currentText());
}

// Reloads one tab after a date change. loadTab also calls it for tabs without a handler of their
// own.
void frm集計::DTP_Change(int tab)
{
    if (!loaded_) return;
    // Rebinding a grid resets its columns, so widths are taken first. During a tab change
    // TabStrip1_Click has already done so, and the all-data grid gets fixed widths below.
    if (tab != kAll && !switching_) SaveColumnWidths();
    switch (tab) {
    case kDaily:
        if (openCurrent(gridQuery(kDaily), true)) bindGrid(kDaily, rs_, false);
        ApplyColumnWidths(kDaily);
        break;
    case kMember:
        if (openCurrent(gridQuery(kMember), true)) bindGrid(kMember, rs_, false);
        break;
    case kKindWeekday: refreshList(tab, false); break;
    case kAll: {
        detachGridsOf(rs_);
        if (rs_.isOpen()) UpdateAndClose(rs_);
        const TallyQuery q = gridQuery(kAll);
        try {
            rs_.open(cn_, q.sql, q.params, db::LockType::Optimistic);
        } catch (const RosError& e) {
            MsgBox(QString::number(e.number()) + e.description(), btn::OkOnly, TiTle());
            // The grid was detached above and has no model now, which is why cmb氏名_Click tests for
            // one after calling here.
            return;
        }
        bindGrid(kAll, rs_, true);
        // Starting widths in twips: at 15 twips to the pixel, 80 pixels for the first column and
        // 53 for the others. On a tab change ApplyColumnWidths then replaces them.
        DataGrid[kAll]->setColumnWidth(0, 1200 / tppX());
        for (int c = 1; c < models_[kAll]->columnCount(); ++c) DataGrid[kAll]->setColumnWidth(c, 800 / tppX());
        break;
    }
    default: refreshList(tab, false); break;
    }
}

void frm集計::refreshList(int tab, bool)
{
    schema::CrosstabQuery q;
    if (tab == kKindWeekday) {
        const int p = cmb勤務->currentIndex() + 1;  // combo position, 1-based
        const QString choice = cmb勤務->currentText();
        // Shifts are passed by number, not by the abbreviation shown: the fourth entry has p = 4
        // and is kind 4 - 2 = 2. The first two entries pass their text and the number 0.
        q = Make種別曜日クロス集計(choice == QLatin1String("*") || choice == QLatin1String("-") ? choice : QString(),
                                   p >= 3 ? ShiftNoAt(p - 2) : 0);
        if (choice.isEmpty()) return;
    } else {
        q = schema::crosstabQuery(crosstabOf(tab));
    }
    // Only tab 2 takes its stored widths into account; the other lists are given an empty text.
    FillListView(LstV[tab], q, tab == 2 ? widths_[tab] : QString());
}

void frm集計::cmb個人別_Click()
{
    if (!loaded_) return;
    if (!switching_) SaveColumnWidths();
    // into the current result set, so that the copy holds the member shown
    if (openCurrent(gridQuery(kMember), true)) bindGrid(kMember, rs_, false);
    else detachGridsOf(rs_);
}

void frm集計::cmb勤務_Click()
{
    if (!loaded_) return;
    refreshList(kKindWeekday, false);
}

void frm集計::cmb氏名_Click()
{
    // the grid keeps the widths its columns have now
    std::vector<int> widths;
    // Read before DTP_Change, which rebinds the grid and sets its fixed widths.
    if (models_[kAll])
        for (int c = 0; c < models_[kAll]->columnCount(); ++c) widths.push_back(DataGrid[kAll]->columnWidth(c));
    DTP_Change(kAll);
    if (!models_[kAll]) return;
    for (int c = 0; c < static_cast<int>(widths.size()) && c < models_[kAll]->columnCount(); ++c)
        DataGrid[kAll]->setColumnWidth(c, widths[static_cast<size_t>(c)]);
}

// "show" sets up the bar with a as its value and b to c as its range, "disp" or an empty mode
// moves it, "close" hides it. Other modes do nothing.
void frm集計::ShowProgress(const QString& mode, int a, int b, int c)
{
    const QString m = mode.toLower();
    if (m == QLatin1String("show")) {
        Prg->setRange(b, std::max(b, c));
        Prg->setValue(a);
        Prg->resize(std::min(width() - 20, 300), Prg->sizeHint().height());
        Prg->move((width() - Prg->width()) / 2, height() / 3);
        Prg->raise();
        Prg->show();
    } else if (m == QLatin1String("disp") || m.isEmpty()) {
        // The bar runs backwards: with 10 rows the maximum is 9, so row 0 shows 9 and row 9 shows
        // 0.
        Prg->setValue(std::max(Prg->minimum(), Prg->maximum() - a));
    } else if (m == QLatin1String("close")) {
        Prg->hide();
    }
}

// Runs a crosstab and rebuilds the list from its result. The list is emptied before the query, so
// neither a failure nor an empty result leaves old figures standing.
void frm集計::FillListView(QTreeWidget* list, const schema::CrosstabQuery& q, const QString& widths)
{
    // The list's position in LstV is its tab number, which selects the date pickers for the range.
    const int tab = static_cast<int>(std::find(std::begin(LstV), std::end(LstV), list) - std::begin(LstV));
    detachGridsOf(rs_);
    if (rs_.isOpen()) UpdateAndClose(rs_);
    list->clear();
    list->setColumnCount(0);
    schema::CrosstabResult result;
    try {
        result = RunCrosstab(cn_, rs_, q, range(tab));
    } catch (const RosError&) {
        return;  // the list stays empty
    }
    const ListFill fill = BuildListFill(result.columns, result.rows);
    if (fill.rows.empty()) return;

    list->setUpdatesEnabled(false);
    list->hide();
    const int nf = static_cast<int>(result.columns.size());
    // BuildListFill puts one column ahead of the crosstab's own, so result column j is list column
    // j + 1 in headings and rows alike.
    list->setColumnCount(nf + 1);
    list->setHeaderLabels(fill.headings);
    const int rows = static_cast<int>(fill.rows.size());
    ShowProgress(QStringLiteral("show"), rows - 1, 0, rows - 1);
    // Built without a parent and added in one go, after which the list owns the items.
    QList<QTreeWidgetItem*> items;
    items.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        items.append(new QTreeWidgetItem(fill.rows[static_cast<size_t>(r)]));
        ShowProgress(QStringLiteral("disp"), r);
    }
    list->addTopLevelItems(items);
    const QFontMetrics fm(list->font());
    // Measures column j by its widest text plus 20 pixels, in twips: 60 pixels of text at 15 twips
    // each give 80 * 15 = 1200.
    const std::vector<int> twips = ListColumnWidths(widths, nf, [&](int j) {
        int w = fm.horizontalAdvance(fill.headings[j + 1]);
        for (const QStringList& row : fill.rows) w = std::max(w, fm.horizontalAdvance(row[j + 1]));
        return (w + 20) * tppX();
    });
    for (int c = 0; c <= nf; ++c) list->setColumnWidth(c, twips[static_cast<size_t>(c)] / tppX());
    ShowProgress(QStringLiteral("close"));
    list->show();
    list->setUpdatesEnabled(true);
}

// Collects the widths of all tabs in twips. A grid whose model has been detached is skipped and
// keeps its earlier text, so tabs not on show lose nothing.
void frm集計::SaveColumnWidths()
{
    for (int t = 0; t < kTallyTabs; ++t) {
        std::vector<double> w;
        if (LstV[t]) {
            for (int c = 0; c < LstV[t]->columnCount(); ++c) w.push_back(double(LstV[t]->columnWidth(c)) * tppX());
            widths_[t] = SavedWidthText(widths_[t], w, true);
        } else if (models_[t]) {
            for (int c = 0; c < models_[t]->columnCount(); ++c) w.push_back(double(DataGrid[t]->columnWidth(c)) * tppX());
            widths_[t] = SavedWidthText(widths_[t], w, false);
        }
    }
}

// Sets a grid's columns from the stored widths, fitting those that have none. Lists are left out
// because FillListView sizes them itself.
void frm集計::ApplyColumnWidths(int tabIndex)
{
    if (tabIndex < 0 || tabIndex >= kTallyTabs || LstV[tabIndex] || !models_[tabIndex]) return;
    QTableView* g = DataGrid[tabIndex];
    RecordsetModel* m = models_[tabIndex].get();
    const int cols = m->columnCount();
    const std::vector<int> entries = WidthEntries(widths_[tabIndex], cols);
    const QFontMetrics cellFm(g->font());
    const QFontMetrics headFm(g->horizontalHeader()->font());
    // Fitting looks at no more than the first 21 rows, which bounds the work on a long result;
    // longer text further down may be cut.
    const int scan = std::min(21, m->rowCount());
    for (int c = 0; c < cols; ++c) {
        int twips = entries[static_cast<size_t>(c)];
        // No stored width: the widest of cells and heading plus 10 pixels. 50 pixels at 15 twips
        // give 900 twips, which the last line turns back into 60 pixels.
        if (twips <= 0) {
            int w = 0;
            for (int r = 0; r < scan; ++r) w = std::max(w, cellFm.horizontalAdvance(m->data(m->index(r, c), Qt::DisplayRole).toString()));
            w = std::max(w, headFm.horizontalAdvance(m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()));
            twips = (w + 10) * tppX();
        }
        g->setColumnWidth(c, twips / tppX());
    }
}

void frm集計::LstV_ColumnClick(int tab, int column)
{
    QTreeWidget* l = LstV[tab];
    if (!l || column < 0 || column >= l->columnCount()) return;
    // 0 means the next click sorts ascending, 1 descending. The flag belongs to the tab, not the
    // column, so a click on another heading carries on the alternation.
    const int order = listTag_[tab];
    listTag_[tab] = 1 - order;
    l->sortItems(column, order == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// Sorts by running the query again with a new order, in sortRs_[tab]. rs_ is left as it is, so the
// copy button still delivers the rows in the query's own order.
void frm集計::DataGrid_HeadClick(int tab, int column)
{
    if (tab != kDaily && tab != kMember) return;
    TallyQuery q = gridQuery(tab);
    if (q.isEmpty()) return;
    if (column >= 0) {
        if (!models_[tab] || column >= models_[tab]->columnCount()) return;
        // WithOrder accepts only names from this list, so the headings shown by the model must be
        // the result's field names.
        QStringList fields;
        for (int c = 0; c < models_[tab]->columnCount(); ++c)
            fields << models_[tab]->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        const bool desc = gridTag_[tab] != 0;
        gridTag_[tab] = desc ? 0 : 1;
        q = WithOrder(q, fields, fields[column], desc);
    } else {
        gridTag_[tab] = 1;
    }
    // An earlier sort may still have this grid reading sortRs_[tab]; it has to let go before the
    // recordset is reopened.
    detachGridsOf(sortRs_[tab]);
    try {
        sortRs_[tab].open(cn_, q.sql, q.params, db::LockType::ReadOnly);
    } catch (const RosError&) {
        return;
    }
    bindGrid(tab, sortRs_[tab], false);
    ApplyColumnWidths(tab);
}

void frm集計::cmdCopy_Click(int index)
{
    // Lists are copied from the widget, as the pivoted table exists only there; grids are copied
    // from the current recordset.
    if (isListTab(index)) CopyListViewToClipboard(LstV[index]);
    else CopyRecordsetToClipboard(rs_);
}

// Returns true when the grid should go on handling the key, false when it is finished with. A
// RosError ends in a message and false.
bool frm集計::DataGrid_全勤務データ_KeyDown(int keyCode)
{
    try {
        if (keyCode == 13) {
            if (rs_.isOpen() && !rs_.eof()) rs_.moveNext();
            return true;
        }
        if (keyCode == 46) {
            QTableView* g = DataGrid[kAll];
            if (!models_[kAll] || !models_[kAll]->editable() || !g->selectionModel()) return true;
            QModelIndexList rows = g->selectionModel()->selectedRows();
            if (rows.isEmpty()) return true;  // only a whole selected row is deleted
            if (MsgBox(QStringLiteral("選択しているレコードを削除します。よろしいですか？"),
                       btn::OkCancel | btn::DefaultButton2 | btn::Question, QStringLiteral("レコード削除")) != answer::Ok)
                return false;
            // Highest row first, so a deletion can't shift the rows still to go: with 2 and 5
            // selected, 5 is deleted and 2 keeps its number.
            std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() > b.row(); });
            for (const QModelIndex& r : rows) models_[kAll]->deleteRow(r.row());
            return false;
        }
    } catch (const RosError&) {
        MsgBox(QStringLiteral("[ID] の入力値を確認して下さい。\r\n"), btn::OkOnly, QStringLiteral("入力エラー"));
        return false;
    }
    return true;
}

void frm集計::cmdClose_Click(int)
{
    // A disabled tab bar means a tab is being loaded, and closing then would release recordsets
    // still in use.
    if (!TabStrip1->isEnabled()) return;
    close();
}

void frm集計::closeEvent(QCloseEvent* e)
{
    Form_Unload();
    e->accept();  // not QDialog's, which would reject(), and reject() closes
}

// Saves the settings and releases everything, once only, however often the window is asked to
// close.
void frm集計::Form_Unload()
{
    if (unloaded_) return;
    unloaded_ = true;
    // If loading failed, the widths and tab number were never read, and writing them would replace
    // the stored ones with blanks.
    if (loaded_) {
        const QScreen* s = screen();
        const QSize screenPx = s ? s->geometry().size() : QSize(width(), height());
        try {
            // Has to run while the models still exist, since the loop below removes them. A failed
            // write is only reported, and the release goes on.
            SaveColumnWidths();
            WriteTallySettings(tabNo_,
                               TallySizeText(width() * tppX(), height() * tppY(), screenPx.width() * tppX(),
                                             screenPx.height() * tppY(), tppX()),
                               widths_);
        } catch (const RosError& e) {
            MsgBox(e.text(), btn::OkOnly, TiTle());
        }
    }
    for (int t = 0; t < kTallyTabs; ++t) {
        // View first, then model, then the recordset it read; rs_ and the connection follow after
        // the loop, when no grid uses them.
        if (DataGrid[t]) DataGrid[t]->setModel(nullptr);
        models_[t].reset();
        boundTo_[t] = nullptr;
        sortRs_[t].close();
    }
    if (rs_.isOpen()) UpdateAndClose(rs_);
    cn_.close();
}

void ShowTallyWindow()
{
    frm集計 w;
    // Loading comes before showing, so the window appears at its stored size and tab, and the rows
    // follow from the timer.
    w.Form_Load();
    ShowAndWait(&w);
}

}  // namespace ros
