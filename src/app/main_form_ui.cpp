#include "app/main_form_ui.h"

#include "app/about_ui.h"
#include "app/readjust_ui.h"
#include "app/commands.h"
#include "app/menu_state.h"
#include "app/menu_tree.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "common/colour_ui.h"
#include "common/state.h"
#include "common/window_utils_ui.h"
#include "common/window_activation.h"
#include "model/workbook/workbook_handles.h"
#include "model/workbook/workbook_display.h"
#include "platform/sheet/sheet_window_ui.h"
#include "platform/ui/guarded_slot.h"
#include "platform/ui/nested_loop_ui.h"
#include "platform/ui/qt_ui_ui.h"
#include "sheet_runs/run_controls.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>

#include <optional>

namespace ros {

namespace {

// The client area: the left button pressed on it (not on a control, nor
// on the busy cover or a disabled button, whose presses come up to it) and
// dragged moves the window as its title bar does. The window manager's move
// starts only once the pointer moves with the button held: started at the
// press, a click whose release came first would leave the move running,
// the window following the pointer and the next key (a box's Return)
// taken by the window manager to end it.
class ClientArea : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        pressed_.reset();
        if (e->button() == Qt::LeftButton && !childAt(e->position().toPoint())) {
            pressed_ = e->globalPosition().toPoint();
            e->accept();
            return;
        }
        QWidget::mousePressEvent(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (pressed_ && (e->buttons() & Qt::LeftButton) &&
            (e->globalPosition().toPoint() - *pressed_).manhattanLength() >= QApplication::startDragDistance()) {
            pressed_.reset();
            if (window()->windowHandle()) window()->windowHandle()->startSystemMove();
            e->accept();
            return;
        }
        QWidget::mouseMoveEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        pressed_.reset();
        QWidget::mouseReleaseEvent(e);
    }

private:
    std::optional<QPoint> pressed_;
};

int px(int twips) { return TwipsToPxX(twips); }

// Items without a command of their own by design: they keep their state.
bool hasNoCommandByDesign(const QString& name)
{
    static const QSet<QString> names{QStringLiteral("mnuDebugOptimize"), QStringLiteral("mnuNoRandomize"),
                                     QStringLiteral("mnuReMake")};
    return names.contains(name);
}

}  // namespace

frm勤務管理::frm勤務管理(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frm勤務管理"));
    // A title bar without control box: no system menu, no minimise,
    // maximise or close box.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(TiTle());
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 255));
    setPalette(pal);
    setAutoFillBackground(true);
    buildMenus();
    buildClient();
    timerCaption_.setInterval(1000);
    QObject::connect(&timerCaption_, &QTimer::timeout, this,
                     guardedSlot(QStringLiteral("frm勤務管理.Timer_Caption_Timer"), [] { Timer_Caption_Timer(); }));
    fitHeight();
    SetMainFormWindow(this);
}

frm勤務管理::~frm勤務管理()
{
    if (MainFormWindow() == this) SetMainFormWindow(nullptr);
}

void frm勤務管理::buildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setFont(GothicFont(9, false));
    bar->setStyleSheet(QStringLiteral("QMenuBar::item { padding: 1px 3px; }"));
    for (const MenuItemDef& d : MainMenuTree()) {
        const QString key = d.key();
        QAction* a = nullptr;
        const bool isMenu = std::any_of(MainMenuTree().begin(), MainMenuTree().end(),
                                        [&](const MenuItemDef& c) { return c.parent == d.name; });
        if (d.parent.isEmpty()) {
            QMenu* m = bar->addMenu(d.caption);
            menus_.insert(key, m);
            a = m->menuAction();
        } else {
            QMenu* parentMenu = menus_.value(d.parent);
            if (d.isSeparator()) {
                a = parentMenu->addSeparator();
            } else if (isMenu) {
                QMenu* m = parentMenu->addMenu(d.caption);
                menus_.insert(key, m);
                a = m->menuAction();
            } else {
                a = parentMenu->addAction(d.caption);
                const QString name = d.name;
                const int index = d.index;
                // guarded by RunCommand
                QObject::connect(a, &QAction::triggered, this, [this, name, index] { onTriggered(name, index); });
            }
        }
        a->setObjectName(key);
        actions_.insert(key, a);
        enabled_.insert(key, d.enabled);
        visible_.insert(key, d.visible);
        applyItem(key);
    }
}

void frm勤務管理::buildClient()
{
    client_ = new ClientArea(this);
    client_->setAutoFillBackground(true);
    QPalette pal = client_->palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 255));
    client_->setPalette(pal);
    setCentralWidget(client_);

    QStyle* st = style();
    for (const ButtonDef& b : MainButtons()) {
        auto* btn = new QPushButton(b.caption, client_);
        btn->setObjectName(b.name);
        btn->setGeometry(px(b.left), px(b.top), px(b.width), px(b.height));
        if (!b.toolTip.isEmpty()) btn->setToolTip(b.toolTip);
        if (b.r >= 0)
            btn->setStyleSheet(QStringLiteral("QPushButton { background-color: rgb(%1,%2,%3); border: 1px solid #808080; }"
                                              "QPushButton:pressed { border: 2px inset #606060; }"
                                              "QPushButton:disabled { color: #808080; }")
                                   .arg(b.r)
                                   .arg(b.g)
                                   .arg(b.b));
        if (b.name == QStringLiteral("cmd勤務表作成")) {
            QFont f = GothicFont(14.25, false);
            f.setBold(true);
            btn->setFont(f);
        } else if (b.name == QStringLiteral("cmd閉じる")) {
            QFont f = GothicFont(15.75, false);
            f.setBold(true);
            btn->setFont(f);
        } else if (b.name.startsWith(QStringLiteral("cmdH"))) {
            btn->setIcon(st->standardIcon(QStyle::SP_MessageBoxQuestion));
            btn->setIconSize(QSize(16, 16));
        } else if (b.name == QStringLiteral("cmd勤務表クリア")) {
            btn->setIcon(st->standardIcon(QStyle::SP_DialogDiscardButton));
            btn->setIconSize(QSize(16, 16));
        } else {
            btn->setFont(GothicFont(12, true));
        }
        const QString name = b.name;
        // guarded by RunCommand
        QObject::connect(btn, &QPushButton::clicked, this, [this, name] { onTriggered(name, -1); });
        buttons_.insert(b.name, btn);
        // The create button is disabled in the design; the start-up enables it.
        enabled_.insert(b.name, b.name != QStringLiteral("cmd勤務表作成"));
        applyItem(b.name);
    }

    // The busy cover: hidden and out of the client area while idle.
    picDoing_ = new QWidget(client_);
    picDoing_->setObjectName(QStringLiteral("picDoing"));
    picDoing_->setAutoFillBackground(true);
    QPalette cp = picDoing_->palette();
    cp.setColor(QPalette::Window, QColor(255, 224, 192));
    picDoing_->setPalette(cp);
    auto* busy = new QLabel(QStringLiteral("処理中・・・"), picDoing_);
    busy->setFont(GothicFont(14, false));
    busy->setAlignment(Qt::AlignCenter);
    busy->setGeometry(0, px(600), px(2955), px(600));
    cmd停止_ = new QPushButton(picDoing_);
    cmd停止_->setObjectName(QStringLiteral("cmd停止"));
    cmd停止_->setToolTip(QStringLiteral("作成を停止します"));
    cmd停止_->setIcon(st->standardIcon(QStyle::SP_MediaStop));
    cmd停止_->setIconSize(QSize(24, 24));
    cmd停止_->setText(QStringLiteral("停止"));
    cmd停止_->setFont(GothicFont(18, false));
    cmd停止_->setStyleSheet(QStringLiteral("QPushButton { background-color: rgb(255,224,192); }"));
    cmd停止_->setGeometry(px(30), px(30), px(2535), px(510));
    // The stop request is asked on the release of the mouse button.
    // guarded by RunCommand
    QObject::connect(cmd停止_, &QPushButton::released, this, [this] { onTriggered(QStringLiteral("cmd停止"), -1); });
    cmd停止_->setEnabled(false);
    picDoing_->setGeometry(px(10000), 0, px(2955), px(3105));
    picDoing_->hide();
}

void frm勤務管理::applyItem(const QString& key)
{
    const bool on = enabled_.value(key, true);
    if (QPushButton* b = buttons_.value(key)) {
        b->setEnabled(on && IsCommandWired(key));
        return;
    }
    QAction* a = actions_.value(key);
    if (!a) return;
    a->setVisible(visible_.value(key, true));
    const MenuItemDef* d = FindMenuDef(key);
    bool wired = true;
    if (d && !d->isSeparator() && !menus_.contains(key) && !hasNoCommandByDesign(d->name)) wired = IsCommandWired(d->name);
    a->setEnabled(on && wired);
    const bool mark = checked_.contains(key);
    a->setCheckable(mark);
    a->setChecked(mark);
}

QAction* frm勤務管理::action(const QString& key) const { return actions_.value(key); }
QPushButton* frm勤務管理::button(const QString& name) const
{
    if (name == QStringLiteral("cmd停止")) return cmd停止_;
    return buttons_.value(name);
}
bool frm勤務管理::logicalEnabled(const QString& key) const { return enabled_.value(key, false); }
bool frm勤務管理::logicalVisible(const QString& key) const { return visible_.value(key, false); }

void frm勤務管理::onTriggered(const QString& name, int index)
{
    // The mark is the program's: undo what the click did to it.
    const QString key = MenuKey(name, index);
    if (actions_.contains(key)) applyItem(key);
    // The exit by its button or menu item is a close request as the close
    // box's is: never under a long run.
    if (name == QStringLiteral("cmd閉じる") || name == QStringLiteral("mnuClose")) {
        MainCloseRequest();
        return;
    }
    // Under the busy cover only the stop button is within reach: a covered
    // button that kept the keyboard's focus starts nothing.
    if (busy_ && buttons_.contains(name)) return;
    RunCommand(name, index);
}

void frm勤務管理::cmd閉じる_Click() { RunCommand(QStringLiteral("cmd閉じる")); }

void frm勤務管理::closeEvent(QCloseEvent* e)
{
    if (closing_) {
        e->accept();
        return;
    }
    // The window has no close box: a close request from the window
    // manager takes the orderly way out, and never under a long run.
    e->ignore();
    MainCloseRequest();
}

// ---- MainWindowServices ----------------------------------------------------

void frm勤務管理::InitMenu(int) { ApplyInitMenu(); }
void frm勤務管理::SetCustomMenu() { ApplySetCustomMenu(); }

void frm勤務管理::SetCreationPriorityMark(int index)
{
    for (int i = 0; i < 3; ++i) SetMenuChecked(MenuKey(QStringLiteral("mnu単勤単休最少化"), i), i == index);
}

void frm勤務管理::SetMenuChecked(const QString& key, bool on)
{
    if (on)
        checked_.insert(key);
    else
        checked_.remove(key);
    applyItem(key);
}

void frm勤務管理::SetMenuCaption(const QString& key, const QString& caption)
{
    if (QAction* a = actions_.value(key)) a->setText(caption);
    if (QPushButton* b = buttons_.value(key)) b->setText(caption);
}

void frm勤務管理::SetMenuEnabled(const QString& key, bool on)
{
    if (key == QStringLiteral("cmd停止")) {
        cmd停止_->setEnabled(on);
        return;
    }
    enabled_.insert(key, on);
    applyItem(key);
}

void frm勤務管理::SetMenuVisible(const QString& key, bool on)
{
    visible_.insert(key, on);
    applyItem(key);
}

bool frm勤務管理::IsMenuChecked(const QString& key) const { return checked_.contains(key); }

void frm勤務管理::SetBusyCover(bool busy)
{
    busy_ = busy;
    picDoing_->setGeometry(busy ? 0 : px(10000), 0, client_->width(), client_->height());
    picDoing_->setVisible(busy);
    if (busy) picDoing_->raise();
    // The roster sheet is covered with the window: it takes no click or key
    // of the planner's until the window is idle again.
    if (xlApp) xlApp->setInteractive(!busy);
}

void frm勤務管理::SetTransparency(int alpha) { setOpacity(alpha); }

// ---- AppWindow ---------------------------------------------------------------

void frm勤務管理::setCaption(const QString& caption) { setWindowTitle(caption); }

void frm勤務管理::showMain()
{
    show();
    // A box that asks keeps the keys (and stays in front).
    if (BoxAsks()) return;
    raise();
    activateWindow();
}

void frm勤務管理::fitHeight()
{
    const QPushButton* close = buttons_.value(QStringLiteral("cmd閉じる"));
    const int inner = close ? close->geometry().bottom() + 1 : px(3105);
    client_->setFixedSize(px(2955), inner);
    const int menuHeight = menuBar()->heightForWidth(px(2955));
    setFixedSize(px(2955), inner + (menuHeight > 0 ? menuHeight : menuBar()->sizeHint().height()));
}

QSize frm勤務管理::windowPixels() const { return frameGeometry().size(); }

QSize frm勤務管理::screenPixels() const
{
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->availableGeometry().size() : QSize(1600, 1000);
}

void frm勤務管理::moveTo(const QPoint& p) { move(p); }

void frm勤務管理::setOpacity(int alpha)
{
    SetLayered(this);
    FormTr(this, std::clamp(alpha, 0, 255));
}

void frm勤務管理::setWindowOrder(bool background)
{
    // Above the roster window, or behind the other windows.
    topMost_ = !background;
    最前面表示(this, background);
}

void frm勤務管理::setNotTopMost()
{
    topMost_ = false;
    NotTopMost(this);
}

bool frm勤務管理::isTopMost() const { return topMost_; }

void frm勤務管理::setMainEnabled(bool on) { setEnabled(on); }
bool frm勤務管理::isMainEnabled() const { return isEnabled(); }

void frm勤務管理::showRosterWindow()
{
    if (!xlApp || !xlBook) return;
    xlApp->setInteractive(!busy_);
    roster_ = std::make_unique<xl::SheetWindow>(*xlApp, *xlBook);
    roster_->setWindowTitle(rosterCaption_.isEmpty() ? RosterSheetName() : rosterCaption_);
    const QSize screen = screenPixels();
    roster_->resize(std::max(640, screen.width() - px(2955) - 40), std::max(480, screen.height() - 60));
    roster_->move(0, 0);
    roster_->show();
    if (xlSheet) InstallReadjustMenu(*xlSheet);
    SetRosterWindow(roster_.get());
    // Without the Esc of the utilities' activator, which would drop what
    // was typed: a cell edit in progress ends as leaving the cell ends it.
    SetExcelWindowActivator([roster = QPointer<xl::SheetWindow>(roster_.get())] {
        if (roster) roster->commitPendingEdit();
        BringRosterWindowForward();
    });
}

void frm勤務管理::closeRosterWindow()
{
    SetExcelWindowActivator(nullptr);
    SetRosterWindow(nullptr);
    if (!roster_) return;
    // The workbook goes after the window: the window lets go of it now.
    // A close that came in a nested loop of the window's own (its context
    // menu, where another window's click is delivered) deletes it once
    // that loop has returned; otherwise it goes now.
    roster_->release();
    DestroyWindow(roster_.release());
}

void frm勤務管理::endRosterCellEdit()
{
    if (roster_) roster_->commitPendingEdit();
}

void frm勤務管理::setRosterCaption(const QString& caption)
{
    rosterCaption_ = caption;
    if (roster_) roster_->setWindowTitle(caption.isEmpty() ? RosterSheetName() : caption);
}

void frm勤務管理::showAbout()
{
    frmAbout about(this);
    ExecDialog(about);
}

void frm勤務管理::closeMain()
{
    // The exit unloads the re-adjustment window with the main window.
    if (frm再調整* w = ReadjustWindow()) w->close();
    closing_ = true;
    close();
}

QString frm勤務管理::initialCaption() const { return gStart.InitMsg; }

void frm勤務管理::activateMain()
{
    if (BoxAsks()) return;
    raise();
    activateWindow();
    setFocus();
}

void frm勤務管理::bringRosterToFront() { ActivateExcelWindow(); }

void frm勤務管理::setCaptionTimer(bool on)
{
    if (on)
        timerCaption_.start();
    else
        timerCaption_.stop();
}

}  // namespace ros
