/*
 * Builds the four-page maintenance dialog and runs its commands, leaving the database, import and
 * palette work to functions it calls. The constructor builds the pages first and then loads them,
 * because the loaders fill widgets the builders create. A click reaches its _Click method through
 * guardedSlot; the method asks, calls the work function, tells the result and, where data changed,
 * sets an entry of marks_. When the window closes, done() turns marks still set into
 * gFlags.DataChanged. The table T_勤務表 takes its own way through a panel in which a member, or
 * everybody, is chosen.
 */
#include "maintenance/maintenance_window_ui.h"

#include "common/folders.h"
#include "common/logs.h"
#include "common/colour_codes.h"
#include "common/colour_pick.h"
#include "common/common_dialogs.h"
#include "common/dialog_keys_ui.h"
#include "common/online_help.h"
#include "common/state.h"
#include "editors/conditions/help_label_ui.h"
#include "maintenance/maintenance_commands.h"
#include "maintenance/save_question.h"
#include "maintenance/sibling_import.h"
#include "maintenance/table_maintenance.h"
#include "platform/db/connection.h"
#include "platform/os/conf_txt.h"
#include "platform/os/error.h"
#include "platform/ui/guarded_slot.h"
#include "platform/ui/nested_loop_ui.h"
#include "platform/ui/text_box_ui.h"
#include "platform/ui/ui.h"
#include "store/connections.h"
#include "store/member_combo_ui.h"
#include "store/recordset_access.h"
#include "store/table_viewer_ui.h"

#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ros {

namespace {

// Line break used in the box texts and as the separator of the colour snapshot.
QString nl() { return QStringLiteral("\r\n"); }

QColor colourOf(int code)
{
    // The low byte is red: 0x0080FF gives red 255, green 128 and blue 0.
    const qint32 rgb = ColorCodeToRgb(code);
    // The stored colours are BGR, as the roster sheet keeps them.
    return QColor(rgb & 0xff, (rgb >> 8) & 0xff, (rgb >> 16) & 0xff);
}

// Column widths of the table list, in pixels (the design's twips / 15).
constexpr int kListWidths[] = {33, 167, 147, 100, 47, 53, 73};

}  // namespace

frm保守::frm保守(int startTab, QWidget* parent) : QDialog(parent)
{
    // Stays set while the pages are built and loaded, so that cmb乱数系列_Click would store nothing
    // meanwhile. Both ways out of the constructor clear it.
    loading_ = true;
    setObjectName(QStringLiteral("frm保守"));
    setWindowTitle(QStringLiteral("保守"));
    resize(733, 600);  // 11000 x 9000 twips
    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addStretch();
    auto* close0 = new QPushButton(QStringLiteral("閉じる"), this);
    top->addWidget(close0);
    outer->addLayout(top);
    tabs_ = new QTabWidget(this);
    outer->addWidget(tabs_, 1);
    // The footer under every page: the progress of the long operations and
    // the database path box.
    auto* footer = new QFrame(this);
    footer->setObjectName(QStringLiteral("frmFooter"));
    auto* fl = new QHBoxLayout(footer);
    fl->setContentsMargins(0, 0, 0, 0);
    bar_ = new QProgressBar(footer);
    bar_->setObjectName(QStringLiteral("Prgb"));
    bar_->hide();
    fl->addWidget(bar_, 1);
    auto* pathLabel = new QLabel(QStringLiteral("データベースのパス："), footer);
    pathLabel->setObjectName(QStringLiteral("lblDbPath"));
    fl->addWidget(pathLabel);
    auto* pathBox = new LineBox(text_box::kNoLimit, footer);
    pathBox->setObjectName(QStringLiteral("txtDbPath"));
    pathBox->setReadOnly(true);
    fl->addWidget(pathBox, 2);
    outer->addWidget(footer);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    auto* close1 = new QPushButton(QStringLiteral("閉じる"), this);
    bottom->addWidget(close1);
    outer->addLayout(bottom);
    // Both buttons run the same handler, so each asks about unsaved colours.
    for (QPushButton* b : {close0, close1})
        connect(b, &QPushButton::clicked, this, guardedSlot(QStringLiteral("frm保守.cmdCLose_Click"), [this] { cmdCLose_Click(); }));
    // Esc and the close box ask about unsaved data as 閉じる does.
    SetCancelButton(this, close1);

    // The order of the pages counts: startTab and the jump to page 1 in cmdCLose_Click go by it.
    // The entries of marks_ do not follow it throughout: the table commands on page 2 set
    // marks_[0].
    const char* captions[] = {"データベース　", "カラーパレット", "初期化・インポート", "　その他"};
    QWidget* pages[4];
    for (int i = 0; i < 4; ++i) {
        pages[i] = new QWidget(tabs_);
        tabs_->addTab(pages[i], QString::fromUtf8(captions[i]));
    }
    buildDatabasePage(pages[0]);
    buildColourPage(pages[1]);
    buildTablePage(pages[2]);
    buildOtherPage(pages[3]);
    // The loaders read the database and may raise. Caught here, the error is told and the
    // half-filled window closes, instead of the exception leaving the constructor.
    try {
        loadTableList();
        loadColours();
        pathInfo_->setPlainText(BuildPathInfo());
        loadRandomSeries();
        // A page number out of range is brought to the nearest page: -1 opens the first and 7 the
        // last.
        tabs_->setCurrentIndex(std::clamp(startTab, 0, 3));
        // Cleared after everything is loaded, so that a value set later comes from work done while
        // the window is open.
        gFlags.DataChanged = 0;
    } catch (const RosError& e) {
        MsgBox(e.text(), btn::OkOnly | btn::Critical);
        // The dialog's own event loop is not running inside the constructor, so the closing below
        // is queued and takes effect once events are processed.
        loading_ = false;
        // not a command: closes the window its failed load left
        QMetaObject::invokeMethod(this, [this] { reject(); }, Qt::QueuedConnection);
        return;
    }
    loading_ = false;
}

void frm保守::buildDatabasePage(QWidget* page)
{
    auto* v = new QVBoxLayout(page);
    auto* share = new QHBoxLayout;
    auto* choose = new QPushButton(QStringLiteral("共有データベース指定"), page);
    choose->setToolTip(QStringLiteral("共有デーtベースを設定／変更します。"));
    auto* release = new QPushButton(QStringLiteral("共有解除"), page);
    release->setToolTip(QStringLiteral("共有を解除します。"));
    auto* info = new QPushButton(QStringLiteral("Path Info."), page);
    info->setToolTip(QStringLiteral("パス情報を表示します。"));
    share->addWidget(choose);
    share->addWidget(release);
    share->addWidget(info);
    share->addWidget(EditorHelpLabel(page, QStringLiteral("hosyu/index.html#database-share"), QStringLiteral("frm保守.Label4_Click")));
    share->addStretch();
    v->addLayout(share);
    pathInfo_ = new PlainTextBox(text_box::kNoLimit, page);
    pathInfo_->setObjectName(QStringLiteral("txtDbInfo"));
    pathInfo_->setReadOnly(true);
    pathInfo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    pathInfo_->setToolTip(QStringLiteral("DB: 使用中のデータベースのフォルダ\nShare: 共有データベースの指定（share_path.txt）"));
    pathInfo_->setMaximumHeight(60);
    // Hidden until the Path Info. button shows it. The text is set by the constructor and renewed
    // after a folder switch whether or not the box is visible.
    pathInfo_->hide();
    v->addWidget(pathInfo_);
    auto* optimise = new QPushButton(QStringLiteral("データベースの修復/最適化"), page);
    auto* row2 = new QHBoxLayout;
    row2->addWidget(optimise);
    row2->addWidget(EditorHelpLabel(page, QStringLiteral("hosyu/index.html#database-optimize"), QStringLiteral("frm保守.Label5_Click")));
    row2->addStretch();
    v->addLayout(row2);
    auto* sibling = new QPushButton(QStringLiteral("カレンドラからインポート"), page);
    sibling->setToolTip(QStringLiteral("カレンドラのデータをインポートします。"));
    auto* row3 = new QHBoxLayout;
    row3->addWidget(sibling);
    // The sibling product's upgrade page: a Conf.txt key, no link by default.
    const QString upgrade =
        ConfTxt::read(InProgramFolder(QStringLiteral("Conf.txt"))).value(QStringLiteral("kalendra_upgrade")).trimmed();
    if (!upgrade.isEmpty())
        row3->addWidget(EditorHelpLabel(page, upgrade, QStringLiteral("frm保守.Label6_Click")));
    row3->addStretch();
    v->addLayout(row3);
    v->addStretch();
    // The two share buttons use one handler and differ in its argument: 0 chooses a folder, 1
    // releases it.
    connect(choose, &QPushButton::clicked, this,
            guardedSlot(QStringLiteral("frm保守.cmd共有データベース指定_Click"), [this] { cmd共有データベース指定_Click(0); }));
    connect(release, &QPushButton::clicked, this,
            guardedSlot(QStringLiteral("frm保守.cmd共有データベース指定_Click"), [this] { cmd共有データベース指定_Click(1); }));
    connect(info, &QPushButton::clicked, this, guardedSlot(QStringLiteral("frm保守.cmdパス情報表示_Click"), [this] { cmdパス情報表示_Click(); }));
    connect(optimise, &QPushButton::clicked, this, guardedSlot(QStringLiteral("frm保守.cmdDbOptimize_Click"), [this] { cmdDbOptimize_Click(); }));
    connect(sibling, &QPushButton::clicked, this,
            guardedSlot(QStringLiteral("frm保守.cmdInportDataFromKalendra_Click"), [this] { cmdInportDataFromKalendra_Click(); }));
}

void frm保守::buildColourPage(QWidget* page)
{
    auto* v = new QVBoxLayout(page);
    auto* hint = new QLabel(QStringLiteral(" ダブルクリックで[文字色No]を変更可能"), page);
    v->addWidget(hint);
    // Column 0 holds the palette number, which is also the background colour, and column 1 the
    // text colour. Loading, snapshot, double-click and saving all rely on these positions.
    colours_ = new QTableWidget(0, 2, page);
    colours_->setObjectName(QStringLiteral("flxColorTable"));
    colours_->setHorizontalHeaderLabels({QStringLiteral("背景色No"), QStringLiteral("文字色No")});
    // Cells cannot be typed into; a text colour changes through the picker on double-click, so the
    // cells go on holding numbers that saving can convert.
    colours_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    colours_->verticalHeader()->hide();
    v->addWidget(colours_, 1);
    auto* row = new QHBoxLayout;
    auto* save = new QPushButton(QStringLiteral("保存"), page);
    row->addWidget(save);
    row->addWidget(EditorHelpLabel(page, QStringLiteral("hosyu/index.html#color_pallet"), QStringLiteral("frm保守.Label7_Click")));
    row->addStretch();
    v->addLayout(row);
    connect(colours_, &QTableWidget::cellDoubleClicked, this,
            guardedSlot(QStringLiteral("frm保守.flxColorTable_DblClick"), [this](int r, int c) { flxColorTable_DblClick(r, c); }));
    connect(save, &QPushButton::clicked, this, guardedSlot(QStringLiteral("frm保守.cmdSaveColor_Click"), [this] { cmdSaveColor_Click(); }));
}

void frm保守::buildTablePage(QWidget* page)
{
    auto* v = new QVBoxLayout(page);
    auto* header = new QHBoxLayout;
    status_ = new QLabel(page);
    header->addWidget(status_, 1);
    auto* initAll = new QPushButton(QStringLiteral("全て初期化"), page);
    auto* importAll = new QPushButton(QStringLiteral("全てインポート"), page);
    header->addWidget(initAll);
    header->addWidget(importAll);
    header->addWidget(EditorHelpLabel(page, QStringLiteral("hosyu/index.html#init_all"), QStringLiteral("frm保守.Label1_Click")));
    v->addLayout(header);
    // Columns 0 to 4 show the fields of a table entry, column 5 starts its initialisation and
    // column 6 its import. flx_TableList_DblClick decides by these numbers, takes the table name
    // from column 1 and hands the text of column 3 to InitTable.
    list_ = new QTableWidget(0, 7, page);
    list_->setObjectName(QStringLiteral("flx_TableList"));
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->verticalHeader()->hide();
    // kListWidths must have as many entries as the table has columns, seven here.
    for (int c = 0; c < 7; ++c) list_->setColumnWidth(c, kListWidths[c]);
    v->addWidget(list_, 1);
    auto* help = new QLabel(QStringLiteral("フィールドをダブルクリックすることで、個別のテーブルを表示できます。"), page);
    v->addWidget(help);

    // The panel is a child of the window and in no layout, so it floats over the pages.
    // openMemberPanel places and raises it.
    memberPanel_ = new QFrame(this);
    memberPanel_->setObjectName(QStringLiteral("fr勤務データ"));
    memberPanel_->setFrameShape(QFrame::Box);
    // Without a filled background the table list beneath would show through the panel.
    memberPanel_->setAutoFillBackground(true);
    auto* pv = new QVBoxLayout(memberPanel_);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(new QLabel(QStringLiteral("勤務データ"), memberPanel_), 1);
    // A label with a link serves as the close cross. Its target text is not used: a click on the
    // link just runs lblClose_Click.
    auto* closeLabel = new QLabel(QStringLiteral("<a href=\"close\">×</a>"), memberPanel_);
    titleRow->addWidget(closeLabel);
    pv->addLayout(titleRow);
    memberCombo_ = new QComboBox(memberPanel_);
    pv->addWidget(memberCombo_);
    sourceFrame_ = new QFrame(memberPanel_);
    auto* sf = new QHBoxLayout(sourceFrame_);
    sf->addWidget(new QLabel(QStringLiteral("データベースパス"), sourceFrame_));
    sourcePath_ = new LineBox(text_box::kNoLimit, sourceFrame_);
    sourcePath_->setReadOnly(true);
    sf->addWidget(sourcePath_, 1);
    pv->addWidget(sourceFrame_);
    auto* buttons = new QHBoxLayout;
    memberInit_ = new QPushButton(QStringLiteral("初期化"), memberPanel_);
    memberImport_ = new QPushButton(QStringLiteral("インポート"), memberPanel_);
    buttons->addWidget(memberInit_);
    buttons->addWidget(memberImport_);
    pv->addLayout(buttons);
    memberPanel_->resize(420, 150);
    memberPanel_->hide();

    connect(list_, &QTableWidget::cellDoubleClicked, this,
            guardedSlot(QStringLiteral("frm保守.flx_TableList_DblClick"), [this](int r, int c) { flx_TableList_DblClick(r, c); }));
    connect(list_, &QTableWidget::currentCellChanged, this,
            guardedSlot(QStringLiteral("frm保守.flx_TableList_RowColChange"), [this](int r, int c, int, int) {
                // There may be no item, for example when the list has no current cell and row and
                // column are -1; then no tip is set.
                if (QTableWidgetItem* it = list_->item(r, c))
                    it->setToolTip(c == 5   ? QStringLiteral("ダブルクリックで初期化を実行します。")
                                   : c == 6 ? QStringLiteral("ダブルクリックでインポートを実行します。")
                                            : QStringLiteral("ダブルクリックでテーブルを開きます。"));
            }));
    connect(initAll, &QPushButton::clicked, this, guardedSlot(QStringLiteral("frm保守.cmd全て初期化_Click"), [this] { cmd全て初期化_Click(); }));
    connect(importAll, &QPushButton::clicked, this,
            guardedSlot(QStringLiteral("frm保守.cmd全てインポート_Click"), [this] { cmd全てインポート_Click(); }));
    connect(memberInit_, &QPushButton::clicked, this, guardedSlot(QStringLiteral("frm保守.cmd勤務初期化_Click"), [this] { cmd勤務初期化_Click(); }));
    connect(memberImport_, &QPushButton::clicked, this,
            guardedSlot(QStringLiteral("frm保守.cmd勤務インポート_Click"), [this] { cmd勤務インポート_Click(); }));
    connect(closeLabel, &QLabel::linkActivated, this, guardedSlot(QStringLiteral("frm保守.lblClose_Click"), [this](const QString&) { lblClose_Click(); }));
}

void frm保守::buildOtherPage(QWidget* page)
{
    auto* v = new QVBoxLayout(page);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("乱数系列"), page));
    random_ = new QComboBox(page);
    random_->setObjectName(QStringLiteral("cmb乱数系列"));
    row->addWidget(random_);
    row->addStretch();
    v->addLayout(row);
    auto* text = new QLabel(QStringLiteral(">0:次の乱数系列\n=0:直前の乱数系列\n<0:常に同じ乱数系列\n"), page);
    v->addWidget(text);
    v->addStretch();
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // filling the box does not store a value.
    connect(random_, &QComboBox::activated, this, guardedSlot(QStringLiteral("frm保守.cmb乱数系列_Click"), [this](int) { cmb乱数系列_Click(); }));
}

void frm保守::loadColours()
{
    // Each row previews itself: both cells have the colour of its number as background and its
    // text colour as foreground. A row with 5 and 1 shows both numbers in colour 1 on colour 5.
    const std::vector<PaletteRow> rows = LoadPalette();
    colours_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        for (int c = 0; c < 2; ++c) {
            auto* it = new QTableWidgetItem(QString::number(c == 0 ? rows[static_cast<size_t>(r)].no : rows[static_cast<size_t>(r)].text));
            it->setTextAlignment(Qt::AlignCenter);
            it->setBackground(colourOf(rows[static_cast<size_t>(r)].no));
            it->setForeground(colourOf(rows[static_cast<size_t>(r)].text));
            colours_->setItem(r, c, it);
        }
    }
    // Taken after the table is filled; cmdSaveColor_Click compares with it to see whether there is
    // something to save.
    colourLoaded_ = colourSnapshot();
}

QString frm保守::colourSnapshot() const
{
    QStringList lines;
    // Each line is number, tab, text colour, such as 3, tab, 15. Every cell needs an item here,
    // which loadColours provides.
    for (int r = 0; r < colours_->rowCount(); ++r)
        lines << colours_->item(r, 0)->text() + u'\t' + colours_->item(r, 1)->text();
    return lines.join(nl());
}

void frm保守::loadTableList()
{
    const TableList t = LoadTableListData();
    // Exactly five headers are kept, filled up with empty ones when fewer come, so that the two
    // command captions added afterwards land on columns 5 and 6.
    QStringList headers = t.headers.mid(0, 5);
    while (headers.size() < 5) headers << QString();
    headers << QStringLiteral("初期化") << QStringLiteral("インポート");
    list_->setHorizontalHeaderLabels(headers);
    list_->setRowCount(static_cast<int>(t.rows.size()));
    for (int r = 0; r < static_cast<int>(t.rows.size()); ++r) {
        const TableListEntry& e = t.rows[static_cast<size_t>(r)];
        for (int c = 0; c < 5; ++c) list_->setItem(r, c, new QTableWidgetItem(e.fields.value(c)));
        // The text also works as a switch: the double-click handler initialises only where this
        // cell reads 初期化. A change of the wording has to be made in both places.
        list_->setItem(r, 5, new QTableWidgetItem(e.initialisable() ? QStringLiteral("初期化") : QString()));
        list_->setItem(r, 6, new QTableWidgetItem(QStringLiteral("インポート")));
    }
}

void frm保守::loadRandomSeries()
{
    // The former value is restored rather than false, because the constructor calls this while
    // loading_ has to stay set.
    const bool was = loading_;
    loading_ = true;
    random_->clear();
    random_->addItems(RandomSeriesItems());
    // The texts must match exactly, padding included. If none did, findText would return -1 and
    // the box would show no choice.
    random_->setCurrentIndex(random_->findText(RandomSeriesText()));
    loading_ = was;
}

void frm保守::progress(int value, int max, const QString& status)
{
    status_->setText(status);
    // An empty status marks the end of an operation and hides the bar; its value and maximum are
    // then ignored.
    if (status.isEmpty()) {
        bar_->hide();
        return;
    }
    // The maximum is at least 1, because a QProgressBar with the range 0 to 0 shows an endless
    // busy display. The value is kept inside the range: 12 of 10 is shown as 10.
    bar_->setRange(0, std::max(1, max));
    bar_->setValue(std::clamp(value, 0, std::max(1, max)));
    bar_->show();
}

void frm保守::cmdCLose_Click()
{
    // Only the colours wait for a save button. The table commands set their mark after their work
    // on the database, so there is nothing to ask about them.
    if (marks_[1]) {
        // Cancel is the default button, so that Enter alone does not throw the colours away.
        // Refusing leads back to the colour page.
        if (MsgBox(QStringLiteral("データが変更されていますが、保存されていません。") + nl() + QStringLiteral("このまま保存せずに閉じますか？"),
                   btn::OkCancel | btn::DefaultButton2 | btn::Exclamation, QStringLiteral("データ未保存")) != answer::Ok) {
            tabs_->setCurrentIndex(1);
            return;
        }
        // The changed colours were given up and never stored, so done() must not count them as a
        // change.
        marks_[1] = false;
    }
    accept();
}

void frm保守::done(int r)
{
    // accept() and reject() both end in done(), so the marks are gathered here whichever way the
    // dialog is finished. The flag is only raised and never lowered, because saving the colours
    // may have raised it already.
    if (marks_[0] || marks_[1] || marks_[2] || marks_[3]) gFlags.DataChanged = 1;
    QDialog::done(r);
}

void frm保守::cmd共有データベース指定_Click(int index)
{
    // The path text is renewed only when the command reports that the database was switched.
    if (index == 0 ? ChooseSharedFolder() : ReleaseSharedFolder()) pathInfo_->setPlainText(BuildPathInfo());
}

void frm保守::cmdパス情報表示_Click() { pathInfo_->setVisible(!pathInfo_->isVisible()); }

void frm保守::cmdDbOptimize_Click() { RepairAndCompact(); }

void frm保守::cmdInportDataFromKalendra_Click()
{
    // The mark is put back to its state before the import, so this command by itself leaves
    // nothing for done() to report. A finished import closes the window at once.
    const bool mark = marks_[0];
    const bool done = ImportData();
    marks_[0] = mark;
    if (done) accept();
}

void frm保守::flxColorTable_DblClick(int row, int col)
{
    if (row < 0) return;
    // Column 0 is the key of the record and cannot be changed; the user is sent to the right-hand
    // column.
    if (col == 0) {
        MsgBox(QStringLiteral("文字色の変更は、右側の「文字色No」のフィールドをダブルクリックして下さい！"));
        return;
    }
    QTableWidgetItem* it = colours_->item(row, 1);
    if (!it) return;
    const Value chosen = PickColour(Value(it->text()));
    // An empty result means that no colour was picked, and the row stays as it is.
    if (chosen.isEmpty() || chosen.toText().isEmpty()) return;
    bool ok = false;
    const int n = static_cast<int>(chosen.toInt64(&ok));
    if (!ok) return;
    const int before = it->text().toInt();
    it->setText(QString::number(n));
    // The text colour applies to both cells of the row, so both are repainted to keep the preview
    // true.
    colours_->item(row, 0)->setForeground(colourOf(n));
    it->setForeground(colourOf(n));
    // Picking the colour already shown sets no mark, so closing does not ask without need.
    if (n != before) marks_[1] = true;
}

void frm保守::cmdSaveColor_Click()
{
    if (colourSnapshot() == colourLoaded_) return;
    std::vector<PaletteRow> rows;
    for (int r = 0; r < colours_->rowCount(); ++r)
        rows.push_back({colours_->item(r, 0)->text().toInt(), colours_->item(r, 1)->text().toInt()});
    // SavePalette has told the failure itself. The mark stays set, so closing still asks about the
    // unsaved colours.
    if (SavePalette(rows) != 0) return;
    if (marks_[1]) {
        // Raised here directly, because the mark that done() would have turned into it is cleared
        // on the next line.
        gFlags.DataChanged = 1;
        marks_[1] = false;
    }
    MsgBox(QStringLiteral("保存完了！"));
}

void frm保守::cmb乱数系列_Click()
{
    if (loading_) return;
    ChooseRandomSeries(random_->currentText());
}

QString frm保守::chooseSource()
{
    const QString filter = QStringLiteral("全てのファイル(*.*)") + QChar(0) + QStringLiteral("*.*") + QChar(0) +
                           QStringLiteral("MS DB ファイル(*.mdb;*.mde)") + QChar(0) + QStringLiteral("*.mdb;*.mde") + QChar(0);
    // The callers take an empty path as a cancelled dialog and stop without a message.
    return OpenFileDialog(gPaths.DbPath, 1, QStringLiteral("データベース選択"), filter);
}

namespace {

// The chosen file as an import source; false after a refusal (told).
bool prepare(const QString& path, ImportSource& source)
{
    QString error;
    // A cancelled check is the one refusal without a box, since the user ended it. In the other
    // cases the reason is shown here, so callers simply return on false.
    switch (PrepareImportSource(path, source, &error)) {
    case SourceCheck::Ok: return true;
    case SourceCheck::Current:
        MsgBox(QStringLiteral("使用中のデータベースからはインポートできません！"), btn::OkOnly | btn::Exclamation,
               QStringLiteral("インポートエラー"));
        return false;
    case SourceCheck::Cancelled: return false;
    case SourceCheck::Unreadable:
        MsgBox(error, btn::OkOnly | btn::Critical, QStringLiteral("インポートエラー"));
        return false;
    }
    // The switch has no default label, so a compiler that checks enum switches can point out a
    // value added later; until it is handled, such a value counts as a refusal.
    return false;
}

}  // namespace

void frm保守::flx_TableList_DblClick(int row, int col)
{
    // Protects the item lookups below, which expect an existing row.
    if (row < 0 || row >= list_->rowCount()) return;
    const QString table = list_->item(row, 1)->text();
    try {
        if (col >= 0 && col <= 4) {
            // Emptied before the viewer opens, so that a value left by an earlier dialog is not
            // mistaken for a change. Text found here afterwards sets the mark.
            gDialog.DialogValue = Value(QString());
            ShowTableViewer(table);
            if (!gDialog.DialogValue.toText().isEmpty()) marks_[0] = true;
        } else if (col == 5) {
            if (list_->item(row, 5)->text() != QStringLiteral("初期化")) return;
            // This table is initialised by member, so the panel takes over; its own button asks
            // the question and does the work.
            if (table == QStringLiteral("T_勤務表")) {
                openMemberPanel(false, QString());
                return;
            }
            // The roster shown goes with the table: an unsaved one is stored
            // first (はい) or given up, as 全て初期化 asks.
            const bool shown = SheetShowsTable(table);
            if (shown && !SaveQuestionBeforeReplacing()) return;
            if (MsgBox(table + QStringLiteral("初期化します。よろしいですか？"), btn::OkCancel | btn::DefaultButton2 | btn::Question,
                       QStringLiteral("初期化")) != answer::Ok)
                return;
            int result = 0;
            {
                // The members and their planned days off go together: whole
                // or not at all, so that a failure leaves the tables as they
                // were.
                db::Savepoint both(OpenedCn(), QStringLiteral("init_listed"));
                // The text of column 3 tells InitTable how to initialise the table. For T_名簿 the
                // second table follows only when the first went well, and result then holds the
                // outcome of both.
                result = InitTable(table, list_->item(row, 3)->text());
                if (table == QStringLiteral("T_名簿") && result == 0)
                    result = InitTable(QStringLiteral("T_Work_予定休み数"), QStringLiteral("レコード削除"));
                // Released only when every step returned 0. The block ends before the message
                // boxes, so the savepoint is not held open while a box waits for the user.
                if (result == 0) both.release();
            }
            marks_[0] = true;
            // Asked before: nothing of the roster shown is left to store.
            if (shown && result == 0) gApp.ShiftUnsaved = false;
            if (result == 0)
                MsgBox(QStringLiteral("初期化を完了しました。"), btn::OkOnly | btn::Information, QStringLiteral("初期化完了"));
            else
                MsgBox(QStringLiteral("初期化に失敗しました。"), btn::OkOnly | btn::Exclamation, QStringLiteral("初期化失敗"));
        } else if (col == 6) {
            const bool shown = SheetShowsTable(table);
            // Asked before the file dialog. Refusing ends the import before a source is chosen.
            if (shown && !SaveQuestionBeforeReplacing()) return;
            const QString path = chooseSource();
            if (path.isEmpty()) return;
            ImportSource source;
            if (!prepare(path, source)) return;
            // Only the path goes to the panel, since source is local to this call. The file has
            // been checked by now, so an unsuitable one is refused before the panel opens.
            if (table == QStringLiteral("T_勤務表")) {
                openMemberPanel(true, path);
                return;
            }
            if (MsgBox(QDir::toNativeSeparators(path) + QStringLiteral(" の ") + nl() + table + QStringLiteral(" をインポートします。") +
                           nl() + nl() + QStringLiteral("よろしいですか？"),
                       btn::OkCancel | btn::Question, QStringLiteral("インポート確認")) != answer::Ok)
                return;
            // A table missing from the source is reported before ImportTable is called, so the
            // current table is still as it was.
            if (SourceTableExists(source, table) == -1) {
                MsgBox(QStringLiteral("指定のデータベースには、「 ") + table + QStringLiteral(" 」が存在しません！"),
                       btn::OkOnly | btn::Exclamation, QStringLiteral("インポートエラー"));
                return;
            }
            QString error;
            if (ImportTable(table, source, &error) != 0) {
                MsgBox(error, btn::OkOnly | btn::Critical, QStringLiteral("インポートエラー"));
                return;
            }
            marks_[0] = true;
            // Cleared only after a successful import: the early returns above leave the flag as
            // they found it, so a roster still unsaved is not taken for a stored one.
            if (shown) gApp.ShiftUnsaved = false;
            MsgBox(table + QStringLiteral(" インポート完了"), btn::OkOnly | btn::Information, QStringLiteral("正常終了"));
        }
    } catch (const RosError& e) {
        tableStepFailed(table, col, e);
    }
}

void frm保守::tableStepFailed(const QString& table, int col, const RosError& e)
{
    // Errors that are no fault of the database file get a plain box. The others are also logged,
    // with the step that ended: column 5 of T_名簿 gives T_名簿の初期化中に. The column numbers mean the
    // same as in flx_TableList_DblClick.
    if (FileFaultOf(e) == db::FileFault::None) {
        MsgBox(e.text(), btn::OkOnly | btn::Critical, QStringLiteral("インポートエラー"));
        return;
    }
    // A fault of the database's file names the step of the table list it
    // ended: the table's editor, its initialisation or its import.
    const QString step = col == 5   ? table + QStringLiteral("の初期化中に")
                         : col == 6 ? table + QStringLiteral("のインポート中に")
                                    : QStringLiteral("テーブル編集(") + table + QStringLiteral(")を開くときに");
    LogOut(QStringLiteral("保守 ") + step + u' ' + e.text());
    MsgBox(FileFaultBoxText(step, e,
                            QStringLiteral("テーブルは変更されていません。\r\n") + FileFaultAdvice(e) +
                                QStringLiteral("もう一度やり直して下さい。\r\n\r\n") + SheetRosterUntouchedText()),
           btn::OkOnly | btn::Critical, TiTle());
}

void frm保守::cmd全て初期化_Click()
{
    const int result = 全て初期化(false, [this](int v, int m, const QString& s) { progress(v, m, s); });
    // A result of 1 is the one outcome that leaves the mark as it was.
    if (result != 1) marks_[0] = true;
    status_->clear();
}

void frm保守::cmd全てインポート_Click()
{
    // Another workplace's members, kinds and stored months: an unsaved
    // roster is stored first (はい) or given up.
    if (!SaveQuestionBeforeReplacing()) return;
    const QString path = chooseSource();
    if (path.isEmpty()) return;
    ImportSource source;
    if (!prepare(path, source)) return;
    if (MsgBox(QDir::toNativeSeparators(path) + QStringLiteral(" から全てのテーブルをインポートします。") + nl() + nl() +
                   QStringLiteral("よろしいですか？"),
               btn::OkCancel | btn::Question, QStringLiteral("テーブルのインポート")) != answer::Ok)
        return;
    QStringList tables;
    // The tables to import are those shown in the list, taken from column 1 in the order of the
    // rows.
    for (int r = 0; r < list_->rowCount(); ++r) tables << list_->item(r, 1)->text();
    QString error;
    // The progress callback uses this window's bar and status label, so the window has to outlive
    // the call.
    if (ImportAllTables(tables, source, [this](int v, int m, const QString& s) { progress(v, m, s); }, &error) != 0) {
        MsgBox(error, btn::OkOnly | btn::Critical, QStringLiteral("インポートエラー"));
        return;
    }
    // Reached only after a successful import; on a failure the function has returned already and
    // the roster on the sheet is left alone.
    RosterGivesWayToImport();
    marks_[0] = true;
    MsgBox(QStringLiteral("インポート完了"));
}

void frm保守::openMemberPanel(bool importMode, const QString& source)
{
    // Centred across the window at a fixed height: in a window 733 wide, the panel of 420 starts
    // at 156.
    memberPanel_->move((width() - memberPanel_->width()) / 2, 100);
    // Just one of the two command buttons is visible, and the source path appears only for an
    // import.
    memberInit_->setVisible(!importMode);
    memberImport_->setVisible(importMode);
    sourceFrame_->setVisible(importMode);
    sourcePath_->setText(QDir::toNativeSeparators(source));
    // Filled anew at each opening, so the choice comes from the current members. The handlers
    // below read the entry "*" as everybody.
    FillMemberCombo(memberCombo_, QStringLiteral("*"));
    // While the panel is open the list takes no double-clicks, so no second table command can
    // start behind it. lblClose_Click enables it again.
    list_->setEnabled(false);
    memberPanel_->show();
    memberPanel_->raise();
}

void frm保守::lblClose_Click()
{
    // The two commands of the panel do not close it, so several members can be handled in a row.
    // The list becomes usable again here, which makes this the necessary end of every
    // openMemberPanel.
    list_->setEnabled(true);
    memberPanel_->hide();
}

void frm保守::cmd勤務初期化_Click()
{
    // The first word of the entry is the member's ID and the second the name. The ID selects the
    // records; the name is used only in the question.
    const QString id = WordAt(memberCombo_->currentText(), 0);
    const QString name = WordAt(memberCombo_->currentText(), 1);
    const QString text = id == QStringLiteral("*") ? QStringLiteral("全員の勤務データを初期化します。")
                                                    : QStringLiteral("ID=") + id + QStringLiteral(":「") + name + QStringLiteral("」さんの勤務データを初期化します。");
    if (MsgBox(text + nl() + nl() + QStringLiteral("よろしいですか？"), btn::OkCancel | btn::Question, QStringLiteral("初期化確認")) !=
        answer::Ok)
        return;
    // Any result but 0 ends the command without the completion box and without a mark.
    if (DeleteMemberShifts(id) != 0) return;
    MsgBox(QStringLiteral("正常終了"));
    marks_[0] = true;
}

void frm保守::cmd勤務インポート_Click()
{
    const QString id = WordAt(memberCombo_->currentText(), 0);
    const QString name = WordAt(memberCombo_->currentText(), 1);
    ImportSource source;
    // The panel keeps only the path, so the source is prepared again. The box shows it with the
    // platform's separators, which are turned back first.
    if (!prepare(QDir::fromNativeSeparators(sourcePath_->text()), source)) return;
    std::vector<ShiftRow> rows;
    QString error;
    // The order protects the current data: the rows are read completely, their shift numbers are
    // checked and the user is asked before ReplaceMemberShifts is called. Every return before that
    // leaves the stored shifts alone.
    if (ReadSourceShifts(source, id, rows, &error) != 0) {
        MsgBox(error, btn::OkOnly | btn::Critical, QStringLiteral("インポートエラー"));
        return;
    }
    const QString unknown = UnknownShiftNumbers(rows);
    // One shift number unknown to the current kinds stops the whole import, since its rows would
    // refer to a kind that does not exist here.
    if (!unknown.isEmpty()) {
        MsgBox(QStringLiteral("現在の種別表に、以下の勤務番号が存在しません！") + nl() + nl() + unknown + nl() + nl() +
                   QStringLiteral("処理を中止します。"),
               btn::OkOnly | btn::Critical, QStringLiteral("異常終了"));
        return;
    }
    const QString text = id == QStringLiteral("*") ? QStringLiteral("全員の勤務データをインポートし、入替えます。")
                                                    : QStringLiteral("ID=") + id + QStringLiteral(":「") + name +
                                                          QStringLiteral("」さんの勤務データをインポートし、入替えます。");
    if (MsgBox(text + nl() + QStringLiteral("（現在のデータは消去されます。）") + nl() + nl() + QStringLiteral("よろしいですか？"),
               btn::OkCancel | btn::Question, QStringLiteral("インポート確認")) != answer::Ok)
        return;
    if (ReplaceMemberShifts(id, rows, &error) != 0) {
        MsgBox(error, btn::OkOnly | btn::Critical, QStringLiteral("インポートエラー"));
        return;
    }
    MsgBox(QStringLiteral("正常終了 ") + QString::number(rows.size()) + QStringLiteral(" 個のデータ"));
    marks_[0] = true;
}

void ShowMaintenanceWindow(int startTab)
{
    // The window lives on the stack and is destroyed on return. ExecDialog runs it until it
    // closes, and by then done() has passed on the marks.
    frm保守 w(startTab);
    ExecDialog(w);
}

}  // namespace ros
