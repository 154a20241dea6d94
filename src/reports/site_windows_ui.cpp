/*
 * Turns windows and sheet ranges into the GIF files and HTML of the published site, and holds the
 * dialog from which a run is started. The dialog stores the ticked lists and the folder in T_保守,
 * reads the prime data, then hands a QtSiteWindows to CreateWebsite, which calls back for pictures
 * and grids. Captured screens pass through the dialog's hidden Picture1, so the dialog must
 * outlive the run. Windows of other subsystems come from the shared PublishingPeers, which have to
 * be installed before the dialog is opened.
 */
#include "reports/site_windows_ui.h"

#include "common/capture_ui.h"
#include "common/files.h"
#include "common/flex_grid_ui.h"
#include "common/grid_export.h"
#include "common/main_busy.h"
#include "common/picture_files.h"
#include "common/show_wait_ui.h"
#include "common/state.h"
#include "common/stop_wait.h"
#include "common/window_utils_ui.h"
#include "editors/conditions/impossible_shift_editor_ui.h"
#include "editors/conditions/reservation_editor_ui.h"
#include "editors/conditions/shift_kind_editor_ui.h"
#include "model/prime_loader.h"
#include "model/workbook/workbook_handles.h"
#include "platform/os/clock.h"
#include "platform/os/value_utils.h"
#include "platform/sheet/sheet_window_ui.h"
#include "platform/ui/guarded_slot.h"
#include "platform/ui/text_box_ui.h"
#include "platform/ui/ui.h"
#include "reports/site_pages.h"
#include "store/connections.h"
#include "store/settings.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTimer>
#include <QVBoxLayout>

#include <cerrno>

namespace ros {

namespace {

// A function-local static exists from its first use, whatever the start-up order of other units.
// Its functions stay empty until SetPublishingPeers runs, so callers test each one before calling
// it.
PublishingPeers& peers()
{
    static PublishingPeers p;
    return p;
}

// Events first, so that a shown window or a newly selected tab is laid out and painted, then a
// short pause before the picture is taken.
void settle()
{
    DoEvents();
    clock().sleep(100);
}

// The shift-kind window as a picture window of its own subsystem's kind.
SitePictureWindow ShiftKindPictureWindow()
{
    auto* w = new frm勤務種別();
    // The lambdas keep a QPointer and not the raw pointer: it turns null when the window is
    // deleted elsewhere, and later calls then do nothing.
    QPointer<frm勤務種別> p(w);
    SitePictureWindow s;
    s.window = w;
    s.selectTab = [p](int tab) {
        if (p) p->selectTab(tab);
    };
    // Frames are found by object name, part 2 being "fraTabStrip2". The result is null when the
    // window is gone or has no child of that name.
    s.part = [p](int part) -> QWidget* {
        return p ? p->findChild<QWidget*>(QStringLiteral("fraTabStrip") + QString::number(part)) : nullptr;
    };
    // The window has no parent, so this is where it is freed. The delete is immediate, and a
    // second call finds p null.
    s.close = [p] {
        if (p) {
            p->hide();
            delete p.data();
        }
    };
    return s;
}

}  // namespace

void SetPublishingPeers(PublishingPeers p) { peers() = std::move(p); }

// SaveImageAs works from a picture file, so the image goes through a temporary BMP. Opening tmp
// creates a file with a unique name, and its destructor removes that file on each way out, after
// the conversion has read it.
bool SavePixmapAsGif(const QImage& image, const QString& gifPath)
{
    if (image.isNull()) return false;
    QTemporaryFile tmp(QDir(QDir::tempPath()).filePath(QStringLiteral("rostario-XXXXXX.bmp")));
    if (!tmp.open()) return false;
    // Closed so that the image can be written under the same name; closing does not remove the
    // file.
    tmp.close();
    if (!image.save(tmp.fileName(), "BMP")) return false;
    return SaveImageAs(gifPath, tmp.fileName());
}

// Frees a table window still open when a run ends by an exception between openTable and
// closeTable.
QtSiteWindows::~QtSiteWindows() { delete table_; }

// The two failures are kept apart for the caller: CopyFailed when the range gave no image,
// SaveFailed when an image was there but no GIF came of it.
SiteWindows::Picture QtSiteWindows::saveRangePicture(const xl::Range& block, const QString& gifPath)
{
    const QImage image = xl::SheetWindow::renderPicture(block);
    if (image.isNull()) return Picture::CopyFailed;
    return SavePixmapAsGif(image, gifPath) ? Picture::Saved : Picture::SaveFailed;
}

// One table window is held at a time, so a previous one goes first. The pointer is cleared before
// the new window is built: if that constructor throws, the destructor must not delete the old
// window again.
void QtSiteWindows::openTable(int which)
{
    delete table_;
    table_ = nullptr;
    if (which == 0)
        table_ = new frm不可勤務();
    else
        table_ = new frm予約勤務();
}

bool QtSiteWindows::tableFilled(int) { return table_ != nullptr; }

GridData QtSiteWindows::tableGrid(int which)
{
    if (!table_) return GridData(0, 0);
    // The cast is unchecked, so which must be the value given to the last openTable; 0 means
    // frm不可勤務, any other value frm予約勤務.
    FlexGrid* g = which == 0 ? static_cast<frm不可勤務*>(table_)->grid() : static_cast<frm予約勤務*>(table_)->grid();
    return g ? g->data() : GridData(0, 0);
}

void QtSiteWindows::closeTable(int)
{
    delete table_;
    table_ = nullptr;
}

QString QtSiteWindows::shiftKindsPage()
{
    QPointer<frm勤務種別> w(new frm勤務種別());
    // Off the screen however the stage ends.
    struct Gone {
        // Refers to the caller's QPointer, so it sees whether the window has already been deleted
        // by its own close command and then does nothing.
        QPointer<frm勤務種別>& w;
        ~Gone()
        {
            if (w) {
                w->hide();
                delete w.data();
            }
        }
    } gone{w};
    w->show();
    DoEvents();
    // The grid's data is passed by address, so the page text must be finished before the window is
    // closed.
    const QString page = GridsToHtmlPage({&w->kindGrid()->data()});
    w->cmd閉じる_Click();
    return page;
}

// Takes the pictures of one section in the order of WindowPictures and writes each as "shift_" +
// name in folder. Section 0 uses the window built here, 1 and 2 those of the peers; an uninstalled
// peer leaves s.window null and ends in the error below.
void QtSiteWindows::takeWindowPictures(int section, const QString& folder)
{
    SitePictureWindow s;
    if (section == 0)
        s = ShiftKindPictureWindow();
    else if (section == 1 && peers().staffingWindow)
        s = peers().staffingWindow();
    else if (section == 2 && peers().settingsWindow)
        s = peers().settingsWindow();
    if (!s.window)
        throw RosError(-1, QStringLiteral("設定画面を開けませんでした。"));
    // settle runs events, in which the window can be closed and freed; this pointer tells the loop
    // and the guard about it.
    QPointer<QWidget> w(s.window);
    // Closed however the stage ends: a failed read of the window leaves
    // no window of the run on the screen.
    struct Gone {
        QPointer<QWidget>& w;
        SitePictureWindow& s;
        QLabel* picture;
        ~Gone()
        {
            // An exception that leaves a destructor ends the program, so a failing close is
            // swallowed here and an error already on its way reaches the caller.
            try {
                if (w) s.close();
                picture->setPixmap(QPixmap());
            } catch (...) {
            }
        }
    } gone{w, s, picture_};
    w->show();
    w->raise();
    settle();
    for (const site::WindowPicture& pic : site::WindowPictures(section)) {
        // With the window gone, its remaining tabs and frames cannot be captured, so the loop
        // stops here.
        if (!w) break;
        // Tab 0 means the picture needs no tab change. After a change the new page has to be
        // painted before the capture.
        if (pic.tab > 0) {
            s.selectTab(pic.tab);
            settle();
        }
        // A part that gives no picture, or a picture that cannot be
        // written, ends the run (the page would show the picture missing).
        const QString gif = QDir(folder).filePath(QStringLiteral("shift_") + pic.name);
        // CaptureWindow reports failure with a true result; on success the picture is in picture_,
        // from where it is saved below.
        if (CaptureWindow(s.part(pic.part), picture_))
            throw RosError(-1, QStringLiteral("設定画面の画像を作れませんでした。 ") + QDir::toNativeSeparators(gif));
        // Cleared so that an error number left by an earlier call is not reported for this file. A
        // save that fails without setting errno is reported as EIO.
        errno = 0;
        if (!SavePixmapAsGif(picture_->pixmap().toImage(), gif)) {
            const long n = FileErrorNumber(errno != 0 ? errno : EIO, gif);
            throw RosError(n, FileErrorDescription(n) + u' ' + QDir::toNativeSeparators(gif));
        }
    }
}

// Works in pixels and converts at 15 twips each: 1050 twips are 70 pixels. A dialog top at 200
// gives (200 - 70 - 2) * 15 = 1920; a top at 50 would be negative and becomes 0. Without a dialog
// the result is -1.
int QtSiteWindows::progressTopTwips()
{
    // Two pixels above the dialog; the window's own height is settled by
    // the progress window (1050 twips).
    return dialog_ ? qMax(0, (dialog_->frameGeometry().top() - 70 - 2) * 15) : -1;
}

// ---- the publishing dialog ------------------------------------------------

frm公開用HTML作成::frm公開用HTML作成(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm公開用HTML作成"));
    setWindowTitle(QStringLiteral("公開用HTML作成"));
    auto* top = new QVBoxLayout(this);
    auto* FrShift = new QGroupBox(QStringLiteral("作成する一覧表"), this);
    FrShift->setObjectName(QStringLiteral("FrShift"));
    auto* boxes = new QVBoxLayout(FrShift);
    // The position in this array is the index of the check box and of its character in the stored
    // HTML_ITEM text. Reordering it would change the meaning of stored selections.
    static const char* captions[11] = {"総合シフト表", "シフト別人員", "日別シフト", "時間帯別", "個人別シフト", "不可勤務",
                                       "予約勤務", "シフト一覧", "勤務種別表", "要員設定", "各種設定値"};
    for (int i = 0; i < 11; ++i) {
        ChkShift[static_cast<size_t>(i)] = new QCheckBox(QString::fromUtf8(captions[i]), FrShift);
        ChkShift[static_cast<size_t>(i)]->setObjectName(QStringLiteral("ChkShift") + QString::number(i));
    }
    // Only the order on the screen: index 7 (シフト一覧) stands third, while its index and stored
    // position stay 7. The gap is put before index 8.
    static const int screenOrder[11] = {0, 1, 7, 2, 3, 4, 5, 6, 8, 9, 10};
    for (int k = 0; k < 11; ++k) {
        if (screenOrder[k] == 8) boxes->addSpacing(12);
        boxes->addWidget(ChkShift[static_cast<size_t>(screenOrder[k])]);
    }
    auto* frAllCheck = new QHBoxLayout();
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(i == 0 ? QStringLiteral("全てOn") : QStringLiteral("全てOff"), this);
        b->setObjectName(QStringLiteral("cmdAllCheck") + QString::number(i));
        connect(b, &QPushButton::clicked, this,
                guardedSlot(QStringLiteral("frm公開用HTML作成.cmdAllCheck_Click"), [this, i] { cmdAllCheck_Click(i); }));
        frAllCheck->addWidget(b);
    }
    boxes->addLayout(frAllCheck);
    top->addWidget(FrShift);

    lblPath = new QLabel(this);
    txtPath = new LineBox(text_box::kNoLimit, this);
    txtPath->setObjectName(QStringLiteral("txtPath"));
    // The path changes only through changeFolder, which also stores it and checks it again.
    txtPath->setReadOnly(true);  // typing has no effect
    lblPathName = new QLabel(this);
    lblPathName->setObjectName(QStringLiteral("lblPathName"));
    top->addWidget(lblPath);
    top->addWidget(txtPath);
    auto* pathRow = new QHBoxLayout();
    pathRow->addWidget(lblPathName, 1);
    auto* change = new QPushButton(QStringLiteral("変更"), this);
    change->setObjectName(QStringLiteral("cmd変更"));
    auto* open = new QPushButton(QStringLiteral("フォルダを開く"), this);
    open->setObjectName(QStringLiteral("cmdOpenFOlder"));
    open->setToolTip(QStringLiteral("HTMLを作成するフォルダを開きます"));
    pathRow->addWidget(change);
    pathRow->addWidget(open);
    top->addLayout(pathRow);
    lblPathProblem = new QLabel(this);
    lblPathProblem->setObjectName(QStringLiteral("lblPathProblem"));
    lblPathProblem->setWordWrap(true);
    lblPathProblem->setStyleSheet(QStringLiteral("color: #C00000;"));
    lblPathProblem->hide();
    top->addWidget(lblPathProblem);
    auto* buttons = new QHBoxLayout();
    cmd開始 = new QPushButton(QStringLiteral("作成開始"), this);
    cmd開始->setObjectName(QStringLiteral("cmd開始"));
    auto* closeButton = new QPushButton(QStringLiteral("閉じる"), this);
    closeButton->setObjectName(QStringLiteral("cmd閉じる"));
    buttons->addStretch(1);
    buttons->addWidget(cmd開始);
    buttons->addWidget(closeButton);
    top->addLayout(buttons);
    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    // Never shown to the user; it only carries each captured picture from CaptureWindow to
    // SavePixmapAsGif.
    Picture1->hide();
    Timer_End = new QTimer(this);
    // Fires once, just after showEvent has returned to the event loop, where the dialog can be
    // closed normally.
    Timer_End->setInterval(1);
    Timer_End->setSingleShot(true);

    // Each handler runs inside guardedSlot, because Qt does not support exceptions thrown out of a
    // slot into its signal dispatch.
    connect(change, &QPushButton::clicked, this, guardedSlot(QStringLiteral("frm公開用HTML作成.cmd変更_Click"), [this] { cmd変更_Click(); }));
    connect(open, &QPushButton::clicked, this,
            guardedSlot(QStringLiteral("frm公開用HTML作成.cmdOpenFOlder_Click"), [this] { cmdOpenFOlder_Click(); }));
    connect(cmd開始, &QPushButton::clicked, this, guardedSlot(QStringLiteral("frm公開用HTML作成.cmd開始_Click"), [this] { cmd開始_Click(); }));
    connect(closeButton, &QPushButton::clicked, this, guardedSlot(QStringLiteral("frm公開用HTML作成.cmd閉じる_Click"), [this] { cmd閉じる_Click(); }));
    connect(Timer_End, &QTimer::timeout, this, guardedSlot(QStringLiteral("frm公開用HTML作成.Timer_End_Timer"), [this] { close(); }));
    // Last, because it fills the check boxes, labels and button created above.
    Form_Load();
}

frm公開用HTML作成::~frm公開用HTML作成() = default;

void frm公開用HTML作成::Form_Load()
{
    最前面表示(this, false);
    const QString sel = PublishSelectionAtLoad(cellText(GetDt(QStringLiteral("T_保守"), QStringLiteral("HTML_ITEM"))));
    // A character other than "1", or a text too short to reach position i, leaves the box
    // unticked.
    for (int i = 0; i < 11; ++i) ChkShift[static_cast<size_t>(i)]->setChecked(sel.mid(i, 1) == QLatin1String("1"));
    const QString folder = PublishFolderAtLoad(cellText(GetDt(QStringLiteral("T_保守"), QStringLiteral("HTML_PATH"))));
    txtPath->setText(folder);
    lblPath->setText(QStringLiteral("HTMLの保存先は下記のパスになっています。"));
    lblPathName->setText(SpecialFolderName(txtPath->text()));

    // Asked again after the stored-period window, which may have loaded a roster; no sheet at all
    // counts as 0.
    auto rosterCount = [] {
        return xlSheet ? cellInt(xlSheet->range(QStringLiteral("shift_データ数")).value()) : 0;
    };
    if (rosterCount() == 0) {
        MsgBox(QStringLiteral("作成済みデータを読み込みます。"), btn::OkOnly, QStringLiteral("シフトデータが表示されていません！"));
        if (peers().storedPeriodWindow) peers().storedPeriodWindow();
        if (rosterCount() == 0) {
            // The constructor is still running, so there is nothing to close yet. The flag makes
            // showEvent start the timer that closes the dialog.
            endPending_ = true;
            return;
        }
    }
    showFolderState();
}

// One text decides everything: empty means the folder is usable, otherwise it disables the start
// button and is shown both as its tooltip and in the red label.
void frm公開用HTML作成::showFolderState()
{
    const QString problem = PublishFolderProblem(txtPath->text());
    cmd開始->setEnabled(problem.isEmpty());
    cmd開始->setToolTip(problem);
    lblPathProblem->setText(problem);
    lblPathProblem->setVisible(!problem.isEmpty());
}

void frm公開用HTML作成::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (endPending_) Timer_End->start();
}

// One character per box in index order, not in screen order. With only 総合シフト表 (0) and シフト一覧 (7)
// ticked the text is "10000001000".
QString frm公開用HTML作成::HTML_ITEM作成() const
{
    QString s;
    for (QCheckBox* c : ChkShift) s += c->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}

void frm公開用HTML作成::cmdAllCheck_Click(int index)
{
    for (QCheckBox* c : ChkShift) c->setChecked(index == 0);
}

void frm公開用HTML作成::cmd変更_Click()
{
    // It stores the folder: not inside another command or a run.
    RunWindowCommand(QStringLiteral("公開用HTML生成"), [this] { changeFolder(); });
}

void frm公開用HTML作成::changeFolder()
{
    FileDialogRequest r;
    r.kind = FileDialogRequest::Kind::Folder;
    r.title = QStringLiteral("HTML作成先");
    r.initialDir = txtPath->text();
    const QString chosen = ui().fileDialog(r);
    // An empty answer keeps the present path, which is then stored and checked all the same.
    if (!chosen.isEmpty()) txtPath->setText(chosen);
    lblPathName->setText(SpecialFolderName(txtPath->text()));
    PutDt(QStringLiteral("T_保守"), QStringLiteral("HTML_PATH"), Value(txtPath->text()));
    // A folder that exists now makes the start possible.
    if (!endPending_) showFolderState();
}

void frm公開用HTML作成::cmdOpenFOlder_Click() { OpenFolder(txtPath->text()); }

void frm公開用HTML作成::storeChoice()
{
    PutDt(QStringLiteral("T_保守"), QStringLiteral("HTML_ITEM"), Value(HTML_ITEM作成()));
    PutDt(QStringLiteral("T_保守"), QStringLiteral("HTML_PATH"), Value(txtPath->text()));
}

void frm公開用HTML作成::cmd開始_Click()
{
    // A command of the planner's, held from the click to the window's
    // close: the window waited for leaves the main window free, yet nothing
    // the planner starts there runs before the run's own hold is up (the
    // database read first) or after it is down (the connections closed).
    RunWindowCommand(QStringLiteral("公開用HTML生成"), [this] { start(); });
}

void frm公開用HTML作成::start()
{
    // Disabled for the run only: whatever ends it (a run that ends closes
    // the dialog; an error before or after the run, told by the handlers'
    // guard, leaves it open), its controls, Esc and 閉じる work again.
    setEnabled(false);
    // Enables the dialog on each way out, exceptions included; the QPointer covers a dialog that
    // was deleted meanwhile.
    struct EnabledAgain {
        QPointer<QWidget> w;
        ~EnabledAgain()
        {
            if (w) w->setEnabled(true);
        }
    } again{this};
    // CreateWebsite is passed neither the selection nor the folder, so both are stored before the
    // run begins.
    storeChoice();
    ReadPrimeData();
    {
        // The inner block destroys w, and with it a table window left open, before the connections
        // are closed.
        QtSiteWindows w(this, Picture1);
        CreateWebsite(w);
    }
    CloseAllCn();
    // The flag is shared by the whole program; a stop requested in this run must not carry over to
    // the next one.
    gFlags.StopFlag = false;
    close();
}

void frm公開用HTML作成::cmd閉じる_Click()
{
    // It stores the choice: not inside another command or a run.
    RunWindowCommand(QStringLiteral("公開用HTML生成"), [this] {
        storeChoice();
        close();
    });
}

// The dialog lives on the stack: the call returns once it is hidden, and its widgets are freed
// with it.
void ShowPublishingWindow()
{
    frm公開用HTML作成 w;
    ShowAndWaitVisible(&w);
}

}  // namespace ros
