/*
 * Shows the stored candidates as a sortable table and lets the planner restore one. The
 * constructor builds and connects the widgets; Form_Load then fills them from the store, as
 * ShowBestShiftList arranges. Switching between 今期 and 累計 saves the setting and runs Form_Load
 * again, which reads that setting back. Restoring, switching and opening a report run as window
 * commands with working_ set, and closeEvent refuses to close while it is set. The open window is
 * held in one QPointer that the show and unload functions share.
 */
#include "optimise/best_shift_list_ui.h"

#include "common/clipboard.h"
#include "common/dialog_keys_ui.h"
#include "common/main_busy.h"
#include "common/msgbox.h"
#include "common/notices.h"
#include "common/state.h"
#include "common/window_utils_ui.h"
#include "model/creation_conditions.h"
#include "model/day_counting.h"
#include "model/model_state.h"
#include "model/shift_kinds.h"
#include "model/workbook/roster_transfer.h"
#include "optimise/analysis_links.h"
#include "optimise/best_shift_restore.h"
#include "optimise/best_shift_store.h"
#include "platform/ui/guarded_slot.h"
#include "platform/ui/ui.h"
#include "store/settings.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ros {

namespace {

const QString kSettings = QStringLiteral("T_設定値");
const QString kBlock = QStringLiteral("個別勤務分散区分");
const QString kDetail = QStringLiteral("？詳細");
// Indexed by the block, 0 for 今期 and 1 for 累計; the chosen option and the list background take the
// same colour.
const QColor kBlockColour[2] = {QColor(255, 255, 224), QColor(240, 255, 255)};

// A QPointer, because the window deletes itself on close (WA_DeleteOnClose) and the pointer then
// turns null by itself.
QPointer<frmベストシフトリスト>& current()
{
    static QPointer<frmベストシフトリスト> w;
    return w;
}

// A column of the list: header, width in twips (0 hidden), the field in
// block 今期 and in block 累計 (-1 none), whether the figure is cut.
struct Column {
    QString header;
    int twips;
    int field0;
    int field1;
    bool figure;
};

// The kind columns sit between the fixed ones and the last three, so the positions of ？詳細 and Sort
// depend on Type_Cnt. Look them up with columnOf, never by a fixed index. The field numbers must
// agree with those ベストシフト追加 writes; a 累計 field is its 今期 field plus 80.
std::vector<Column> columnsOf(bool debug)
{
    std::vector<Column> c{
        {QStringLiteral("No"), 500, -1, -1, false},
        {QStringLiteral("?"), 350, 21, 101, false},
        {QStringLiteral("Score"), 1000, 0, 80, false},
        {QStringLiteral("単勤総数"), 1000, 1, 81, false},
        {QStringLiteral("単休総数"), 1000, 2, 82, false},
        {QStringLiteral("単勤分散"), 1000, 3, 83, true},
        {QStringLiteral("単休分散"), 1000, 4, 84, true},
        {QStringLiteral("全分散計"), 1000, 20, 100, true},
        {QStringLiteral("-"), 50, -1, -1, false},
        {QStringLiteral("個別勤務日数"), 1400, 8, 88, true},
        {QStringLiteral("休日出勤日数"), 1400, 5, 85, true},
        {QStringLiteral("休日出勤曜日"), 0, 7, 87, true},
        {QStringLiteral("-"), 50, -1, -1, false},
        {QStringLiteral("累 個勤(累計個別勤務日数)"), 0, -1, -1, false},
        {QStringLiteral("累 休出(休日出勤日数累計)"), 0, -1, -1, false},
        {QStringLiteral("-"), 50, 20, 100, true},
        {QStringLiteral("-"), 50, -1, -1, false},
        {QStringLiteral("0"), 0, -1, -1, false},
    };
    for (int k = 1; k <= gModel.Type_Cnt; ++k) {
        const qint32 n = ShiftNoAt(k);
        QString abbr = ShiftAbbr(n);
        // Shift number 5 reads field 35 for 今期 and 115 for 累計. A number outside the field table
        // gets -1, which keeps the column but leaves its cells empty.
        const bool inRange = n >= 0 && 110 + n < kBestShiftFields;
        c.push_back({QString::number(n) + QLatin1Char(':') + EmptyToRestAbbr(abbr), 800, inRange ? 30 + n : -1,
                     inRange ? 110 + n : -1, true});
    }
    c.push_back({QStringLiteral("乱数初期値"), debug ? 600 : 0, 23, 23, false});
    c.push_back({kDetail, 12000, 22, 22, false});
    c.push_back({QStringLiteral("Sort"), debug ? 1000 : 0, -1, -1, false});
    return c;
}

// The lower bound of 1 avoids a division by zero. At 15 twips per pixel, 1000 twips give 66
// pixels.
int pixelsOf(int twips) { return twips / std::max(1, static_cast<int>(gApp.TwipsPerPixelX)); }

}  // namespace

QString BestShiftFigureText(const QString& stored)
{
    bool ok = false;
    const double v = stored.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return stored;
    // Twelve decimals are printed first and the text is then cut, because printing three would
    // round. 1.23789 becomes "1.237890000000", the dot is at 1, and the first five characters
    // leave "1.237".
    QString s = QString::number(v, 'f', 12);
    const qsizetype dot = s.indexOf(QLatin1Char('.'));
    if (dot >= 0) s.truncate(dot + 4);
    // A small negative such as -0.0004 is cut to "-0.000"; the sign is dropped so that it reads as
    // zero.
    if (s == QStringLiteral("-0.000")) s = QStringLiteral("0.000");
    return s;
}

frmベストシフトリスト::frmベストシフトリスト(const BestShiftStore& shown, bool analysis, QWidget* parent)
    : QWidget(parent, Qt::Window), shown_(&shown), analysis_(analysis)
{
    setObjectName(QStringLiteral("frmベストシフトリスト"));
    setWindowTitle(QStringLiteral("ベストシフト一覧"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);

    auto* top = new QHBoxLayout;
    frOpt = new QFrame(this);
    auto* ol = new QHBoxLayout(frOpt);
    ol->setContentsMargins(2, 2, 2, 2);
    ol->addWidget(new QLabel(QStringLiteral("分散値"), frOpt));
    for (int b = 0; b < 2; ++b) {
        auto* r = new QRadioButton(b == 0 ? QStringLiteral("今期") : QStringLiteral("累計"), frOpt);
        r->setAutoFillBackground(true);
        OptVar[static_cast<size_t>(b)] = r;
        ol->addWidget(r);
        connect(r, &QRadioButton::clicked, this,
                guardedSlot(QStringLiteral("frmベストシフトリスト.OptVar_Click"), [this, b] { OptVar_Click(b); }));
    }
    top->addWidget(frOpt);
    auto* headings = new QVBoxLayout;
    lblHeading = new QLabel(QStringLiteral("選択したシフト作成例を復元"), this);
    lblValue = new QLabel(QStringLiteral("値：分散値(値：小さいほど偏り小)"), this);
    headings->addWidget(lblHeading);
    headings->addWidget(lblValue);
    top->addLayout(headings);
    top->addStretch();
    cmdRestore = new QPushButton(QStringLiteral("シフト復元"), this);
    top->addWidget(cmdRestore);
    root->addLayout(top);

    lstBestShiftList = new QTreeWidget(this);
    lstBestShiftList->setRootIsDecorated(false);
    lstBestShiftList->setUniformRowHeights(true);
    lstBestShiftList->setAllColumnsShowFocus(true);
    lstBestShiftList->setSelectionMode(QAbstractItemView::SingleSelection);
    lstBestShiftList->header()->setSectionsClickable(true);
    lstBestShiftList->header()->setStretchLastSection(false);
    lstBestShiftList->header()->setMinimumSectionSize(1);
    QFont lf = lstBestShiftList->font();
    lf.setPointSize(10);
    lstBestShiftList->setFont(lf);
    root->addWidget(lstBestShiftList, 1);

    auto* bottom = new QHBoxLayout;
    lblStatus = new QLabel(this);
    lblStatus->setMinimumWidth(90);
    bottom->addWidget(lblStatus);
    frAlert = new QFrame(this);
    frAlert->setMinimumHeight(22);
    // Never shown itself: DspAlertLink takes the position and size of the links from it.
    alertTemplate = new QLabel(frAlert);
    alertTemplate->setGeometry(0, 2, 120, 18);
    alertTemplate->hide();
    bottom->addWidget(frAlert, 1);
    cmdCopyflx = new QPushButton(QStringLiteral("コピー"), this);
    cmdCopyflx->setToolTip(QStringLiteral("表示中のデータをクリップボードにコピーします。エクセルなどに貼り付けて御利用下さい。"));
    bottom->addWidget(cmdCopyflx);
    cmdClose = new QPushButton(QStringLiteral("閉じる"), this);
    cmdClose->setFixedWidth(cmdRestore->sizeHint().width());
    bottom->addWidget(cmdClose);
    root->addLayout(bottom);

    connect(cmdRestore, &QPushButton::clicked, this,
            guardedSlot(QStringLiteral("frmベストシフトリスト.cmdRestore_Click"), [this] { cmdRestore_Click(); }));
    connect(lstBestShiftList, &QTreeWidget::itemDoubleClicked, this,
            guardedSlot(QStringLiteral("frmベストシフトリスト.lstBestShiftList_DblClick"), [this] { cmdRestore_Click(); }));
    connect(lstBestShiftList, &QTreeWidget::itemClicked, this,
            guardedSlot(QStringLiteral("frmベストシフトリスト.lstBestShiftList_Click"), [this] { lstBestShiftList_Click(); }));
    connect(lstBestShiftList->header(), &QHeaderView::sectionClicked, this,
            guardedSlot(QStringLiteral("frmベストシフトリスト.lstBestShiftList_ColumnClick"), [this](int c) { ColumnClick(c); }));
    connect(cmdClose, &QPushButton::clicked, this, guardedSlot(QStringLiteral("frmベストシフトリスト.cmdClose_Click"), [this] { close(); }));
    SetCancelButton(this, cmdClose);
    connect(cmdCopyflx, &QPushButton::clicked, this,
            guardedSlot(QStringLiteral("frmベストシフトリスト.cmdCopyflx_Click"), [this] { cmdCopyflx_Click(); }));
    resize(900, 320);
}

// Rebuilds the whole list from the store, so it serves both the first display and a change of
// block. Sort order and selection start afresh: the rows come back in candidate order with the
// recommended candidate selected.
void frmベストシフトリスト::Form_Load()
{
    最前面表示(this, false);
    lblStatus->clear();
    // The stored setting is clamped because it indexes OptVar and kBlockColour, which have two
    // entries.
    const int b = std::clamp(static_cast<int>(GetDt(kSettings, kBlock, true).toInt64()), 0, 1);
    optTag = b;
    OptVar[static_cast<size_t>(b)]->setChecked(true);
    paintOption(b);

    QTreeWidget* l = lstBestShiftList;
    l->setUpdatesEnabled(false);
    QPalette pal = l->palette();
    pal.setColor(QPalette::Base, kBlockColour[b]);
    l->setPalette(pal);
    l->clear();
    const std::vector<Column> cols = columnsOf(gFlags.DebugMode);
    l->setColumnCount(static_cast<int>(cols.size()));
    QStringList headers;
    for (const Column& c : cols) headers << c.header;
    l->setHeaderLabels(headers);
    for (int i = 0; i < static_cast<int>(cols.size()); ++i) {
        const Column& c = cols[static_cast<size_t>(i)];
        l->setColumnHidden(i, c.twips == 0);
        if (c.twips > 0) l->setColumnWidth(i, pixelsOf(c.twips));
    }
    const BestShiftStore& st = *shown_;
    for (int k = 1; k <= st.BestShift_Cnt; ++k) {
        auto* item = new QTreeWidgetItem(l);
        // The candidate number travels with the row when the list is sorted; restoreSelected reads
        // it from here to find the candidate.
        item->setText(0, QString::number(k));
        for (int i = 1; i < static_cast<int>(cols.size()); ++i) {
            const Column& c = cols[static_cast<size_t>(i)];
            const int f = b == 0 ? c.field0 : c.field1;
            if (f < 0) continue;
            const QString v = BestShiftField(st, k, f);
            // An empty field stays empty, and plain counts are shown as stored; the cut applies to
            // the columns marked as figures.
            item->setText(i, c.figure && !v.isEmpty() ? BestShiftFigureText(v) : v);
        }
    }
    lastSortColumn = -1;
    lastSortOrder = 0;
    if (st.BestShift_Cnt > 0) {
        std::vector<std::pair<QString, QString>> keys;
        // Field 0 is the ranking value and field 21 the warning mark. The choice does not depend
        // on the block shown, since field 80 is a copy of field 0.
        for (int k = 1; k <= st.BestShift_Cnt; ++k) keys.emplace_back(BestShiftField(st, k, 0), BestShiftField(st, k, 21));
        const int best = std::clamp(BestShiftChoice(keys), 1, st.BestShift_Cnt);
        // Candidate numbers start at 1 and rows at 0; the rows are still in candidate order here,
        // so best - 1 is the right row.
        QTreeWidgetItem* item = l->topLevelItem(best - 1);
        l->setCurrentItem(item);
        l->scrollToItem(item);
    }
    l->setUpdatesEnabled(true);
    // Selecting an item in code does not emit itemClicked, so the status text is brought up to
    // date by a direct call.
    lstBestShiftList_Click();
    const int row = l->currentItem() ? l->indexOfTopLevelItem(l->currentItem()) : -1;
    DspAlertLink(row);
    if (analysis_) {
        setWindowTitle(QStringLiteral("シフト表解析"));
        lblHeading->setText(QStringLiteral("シフト表解析"));
        cmdRestore->hide();
    }
}

void frmベストシフトリスト::paintOption(int b)
{
    for (int i = 0; i < 2; ++i) {
        QPalette p = OptVar[static_cast<size_t>(i)]->palette();
        p.setColor(QPalette::Window, i == b ? kBlockColour[b] : palette().color(QPalette::Button));
        OptVar[static_cast<size_t>(i)]->setPalette(p);
    }
}

void frmベストシフトリスト::OptVar_Click(int b)
{
    // It stores the choice and reads the candidates again: a command of the
    // planner's, refused inside another command or a run; then the option
    // shown is the one the list shows.
    const bool done = RunWindowCommand(QStringLiteral("ベストシフト一覧"), [this, b] {
        // The guard puts the old value back on leaving the block, also when an exception passes
        // through, so the window cannot stay locked against closing.
        const QScopedValueRollback<bool> working(working_, true);
        optTag = b;
        PutDt(kSettings, kBlock, Value(b));
        paintOption(b);
        Form_Load();
    });
    // Qt has already checked the clicked button when this slot runs, so a refused command must
    // check the former one again. setChecked does not emit clicked, so this does not call the slot
    // again.
    if (!done) OptVar[static_cast<size_t>(std::clamp(optTag, 0, 1))]->setChecked(true);
}

// Finds a column by its exact header, -1 when absent. The separator columns share the header "-",
// so a search for that would give the first of them.
int frmベストシフトリスト::columnOf(const QString& header) const
{
    const QTreeWidgetItem* h = lstBestShiftList->headerItem();
    for (int i = 0; i < lstBestShiftList->columnCount(); ++i)
        if (h->text(i) == header) return i;
    return -1;
}

// Replaces the warning links with those of the given row. A row of -1 or one without warnings just
// removes the old links.
void frmベストシフトリスト::DspAlertLink(int row)
{
    const int col = columnOf(kDetail);
    if (col < 0) {
        MyMsgBox(QStringLiteral("データ不正"), btn::OkOnly, QStringLiteral("DspAlertLink"), 0, 0);
        return;
    }
    const QTreeWidgetItem* item = row >= 0 ? lstBestShiftList->topLevelItem(row) : nullptr;
    const QString text = item ? item->text(col) : QString();
    // The labels belong to frAlert, which would keep showing them if only the vector were cleared.
    for (QLabel* a : alert) delete a;
    alert.clear();
    if (text.isEmpty()) return;
    // The separator must be the one BestShiftWarningText joins with. "要員確保状況 / 禁止パターン" gives two
    // links, and with the template 120 wide they start at x = 0 and x = 125.
    const QStringList pieces = text.split(QStringLiteral(" / "));
    const int step = alertTemplate->width() + 5;
    for (int i = 0; i < pieces.size(); ++i) {
        auto* a = new QLabel(pieces[i], frAlert);
        a->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
        a->setCursor(Qt::PointingHandCursor);
        a->setGeometry(alertTemplate->x() + i * step, alertTemplate->y(), alertTemplate->width(), alertTemplate->height());
        // A plain-text QLabel has no click signal, so the window watches the mouse events of the
        // links in eventFilter.
        a->installEventFilter(this);
        a->show();
        alert.push_back(a);
    }
}

bool frmベストシフトリスト::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonRelease)
        for (QLabel* a : alert)
            if (watched == a) {
                // The caption is copied so that the command has its own text even if the links are
                // rebuilt while it runs. Returning straight afterwards also keeps the loop from
                // going on over a changed vector.
                const QString caption = a->text();
                RunGuarded(QStringLiteral("frmベストシフトリスト.alert_Click"), [this, caption] { alert_Click(caption); });
                return true;
            }
    return QWidget::eventFilter(watched, e);
}

void frmベストシフトリスト::alert_Click(const QString& caption)
{
    // A command of the planner's: nothing inside another command or a run,
    // and the program held while it reads the roster and shows the report.
    RunWindowCommand(QStringLiteral("ベストシフト一覧"), [this, caption] {
        const QScopedValueRollback<bool> working(working_, true);
        openWarning(caption);
    });
}

void frmベストシフトリスト::openWarning(const QString& caption)
{
    {
        // The inner block ends the notice before the message box or the report opens.
        ScopedNotice notice(QStringLiteral("処理中・・・"));
        // Conditions and roster are read again first, so that the report does not work on what an
        // earlier command left in the model.
        作成条件読込(true);
        int from = -1, to = -1;
        ReadTimeTable(from, to);
    }
    // This label has no menu item, so its report is shown here; the text is filled by the call and
    // the return value is not needed.
    if (caption == QStringLiteral("休み数過不足")) {
        QString text;
        WorkDayDeviationReport(text);
        MyMsgBox(QStringLiteral("休み数過不足一覧\r\n") + text, btn::OkOnly, QStringLiteral("休み数調査"), 300, 400);
        return;
    }
    const QString menu = AnalysisCommandOfBestShiftWarning(caption);
    // A caption without a menu item makes the click do nothing.
    if (!menu.isEmpty()) RunAnalysisCommand(menu);
}

void frmベストシフトリスト::cmdRestore_Click()
{
    // A command of the planner's, held to its notice's end.
    RunWindowCommand(QStringLiteral("ベストシフト復元"), [this] {
        const QScopedValueRollback<bool> working(working_, true);
        restoreSelected();
    });
}

void frmベストシフトリスト::restoreSelected()
{
    QTreeWidgetItem* item = lstBestShiftList->currentItem();
    // Qt can keep a current item that is no longer selected; restoring needs a row that is visibly
    // chosen.
    if (!item || !item->isSelected()) return;
    // Taken from the No column, not from the row index, which no longer matches the candidate once
    // the list is sorted.
    const int k = item->text(0).toInt();
    const bool restored = RestoreBestShiftCandidate(k);
    const ScopedNotice notice(QStringLiteral("No") + QString::number(k) + QStringLiteral("のシフト表復元中・・・"));
    // The finishing step runs after a failed restore too; only the outcome text differs.
    FinishRestoredRoster(restored ? QStringLiteral("成功") : QStringLiteral("失敗"));
    // The links follow the restored candidate, not the selection: a mere click on a row changes
    // just the status text.
    DspAlertLink(lstBestShiftList->indexOfTopLevelItem(item));
    lstBestShiftList->setFocus();
}

// SelNo is the position of the row in the list as now sorted, which can differ from its No.
void frmベストシフトリスト::lstBestShiftList_Click()
{
    QTreeWidgetItem* item = lstBestShiftList->currentItem();
    lblStatus->setText(item ? QStringLiteral("SelNo = ") + QString::number(lstBestShiftList->indexOfTopLevelItem(item) + 1)
                            : QStringLiteral("SelNo = "));
}

// Sorts through the Sort column: the texts of the clicked column are copied there in padded form
// and the list is sorted by that column. Sort therefore has to exist even when it is hidden.
void frmベストシフトリスト::ColumnClick(int column)
{
    QTreeWidget* l = lstBestShiftList;
    const int sortCol = columnOf(QStringLiteral("Sort"));
    if (sortCol < 0 || column < 0) return;
    for (int r = 0; r < l->topLevelItemCount(); ++r) {
        QTreeWidgetItem* item = l->topLevelItem(r);
        // The items compare as text, so values are padded with zeros to ten characters. "9.500"
        // becomes "000009.500" and comes before "000012.345", while unpadded it would come after
        // "12.345". Of a longer text the last ten characters count.
        item->setText(sortCol, (QStringLiteral("0000000000") + item->text(column)).right(10));
    }
    // A first click on a column sorts ascending (0), the next on the same column gives 1 - 0 = 1,
    // descending, and a third ascending again. Another column starts at ascending.
    const int order = column == lastSortColumn ? 1 - lastSortOrder : 0;
    l->sortItems(sortCol, order == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
    lastSortColumn = column;
    lastSortOrder = order;
    // The selected item has moved with the sort, so its position is shown anew.
    lstBestShiftList_Click();
}

QString frmベストシフトリスト::VisibleText() const
{
    const QTreeWidget* l = lstBestShiftList;
    QString out;
    // Header and rows pass through the same test for hidden columns, which keeps the copied
    // columns aligned.
    const auto line = [&](const QTreeWidgetItem* item) {
        for (int c = 0; c < l->columnCount(); ++c)
            if (!l->isColumnHidden(c)) out += item->text(c) + QLatin1Char('\t');
        out += QStringLiteral("\r\n");
    };
    line(l->headerItem());
    for (int r = 0; r < l->topLevelItemCount(); ++r) line(l->topLevelItem(r));
    return out;
}

void frmベストシフトリスト::cmdCopyflx_Click() { SetClipboardText(VisibleText()); }

void frmベストシフトリスト::closeEvent(QCloseEvent* e)
{
    // Not while a command of its own asks or works: the window stays to the end.
    if (working_) {
        e->ignore();
        return;
    }
    RunGuarded(QStringLiteral("frmベストシフトリスト.Form_Unload"), [this] {
        QString widths;
        // Widths are saved in twips, the unit of columnsOf, one per column with a comma after
        // each. Hidden columns are written as 0 to hold their place. 66 pixels at 15 twips per
        // pixel are saved as "990,".
        for (int c = 0; c < lstBestShiftList->columnCount(); ++c)
            widths += QString::number(lstBestShiftList->isColumnHidden(c)
                                          ? 0
                                          : lstBestShiftList->columnWidth(c) * static_cast<int>(gApp.TwipsPerPixelX)) +
                      QLatin1Char(',');
        // The comparison keeps a window that closes late from clearing the pointer of the one that
        // replaced it.
        if (current() == this) current() = nullptr;
        gDialog.DialogParam.clear();
        PutDt(kSettings, QStringLiteral("ベストシフト列幅"), Value(widths));
    });
    QWidget::closeEvent(e);
}

frmベストシフトリスト* bestShiftListWindow() { return current().data(); }

// The old window is closed before the new one is created, so its closing work is done first. The
// new window is registered before Form_Load, so bestShiftListWindow() already finds it while the
// list is being filled. The store is held by address and must outlive the window.
void ShowBestShiftList(const BestShiftStore& shown, bool analysis)
{
    UnloadBestShiftList();
    auto* w = new frmベストシフトリスト(shown, analysis);
    w->setAttribute(Qt::WA_DeleteOnClose);
    current() = w;
    w->Form_Load();
    w->show();
}

void UnloadBestShiftList()
{
    if (frmベストシフトリスト* w = current().data()) {
        w->close();
        current() = nullptr;
    }
}

}  // namespace ros
