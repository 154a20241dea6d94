#include "app/readjust_ui.h"

#include "app/app_window.h"
#include "common/dialog_keys_ui.h"
#include "common/main_busy.h"
#include "common/state.h"
#include "common/window_utils_ui.h"
#include "platform/sheet/workbook.h"
#include "platform/ui/guarded_slot.h"
#include "platform/ui/text_box_ui.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace ros {

namespace {

QPointer<frm再調整>& openWindow()
{
    static QPointer<frm再調整> w;
    return w;
}

QLineEdit* readOnlyBox(QWidget* parent, const char* name)
{
    auto* e = new LineBox(text_box::kNoLimit, parent);
    e->setObjectName(QString::fromUtf8(name));
    e->setReadOnly(true);
    return e;
}

}  // namespace

frm再調整::frm再調整(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm再調整"));
    setWindowTitle(QStringLiteral("スケジュール再調整"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    auto* top = new QVBoxLayout(this);
    auto* Label5 = new QLabel(QStringLiteral("休みに設定するセルを選択して"), this);
    auto* Label4 = new QLabel(QStringLiteral("[ 休みに変更 ] ボタンをクリックしてください。"), this);
    top->addWidget(Label5);
    top->addWidget(Label4);

    auto* grid = new QGridLayout;
    txtTargetDay = readOnlyBox(this, "txtTargetDay");
    txtID = readOnlyBox(this, "txtID");
    txt氏名 = readOnlyBox(this, "txt氏名");
    txt勤務名 = readOnlyBox(this, "txt勤務名");
    txtTarget = readOnlyBox(this, "txtTarget");
    grid->addWidget(txtTargetDay, 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("ID"), this), 1, 0);
    grid->addWidget(txtID, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("氏名"), this), 2, 0);
    grid->addWidget(txt氏名, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("勤務名"), this), 3, 0);
    grid->addWidget(txt勤務名, 3, 1);
    grid->addWidget(txtTarget, 3, 2);
    top->addLayout(grid);

    auto* row = new QHBoxLayout;
    cmd再調整 = new QPushButton(QStringLiteral("休みに変更"), this);
    cmd再調整->setObjectName(QStringLiteral("cmd再調整"));
    cmd戻す = new QPushButton(QStringLiteral("戻す"), this);
    cmd戻す->setObjectName(QStringLiteral("cmd戻す"));
    cmd閉じる = new QPushButton(QStringLiteral("閉じる"), this);
    cmd閉じる->setObjectName(QStringLiteral("cmd閉じる"));
    cmd戻す->setEnabled(false);
    row->addWidget(cmd再調整);
    row->addWidget(cmd戻す);
    row->addWidget(cmd閉じる);
    top->addLayout(row);

    QObject::connect(cmd再調整, &QPushButton::clicked, this,
                     guardedSlot(QStringLiteral("frm再調整.cmd再調整_Click"), [this] { cmd再調整_Click(); }));
    QObject::connect(cmd戻す, &QPushButton::clicked, this,
                     guardedSlot(QStringLiteral("frm再調整.cmd戻す_Click"), [this] { cmd戻す_Click(); }));
    QObject::connect(cmd閉じる, &QPushButton::clicked, this,
                     guardedSlot(QStringLiteral("frm再調整.cmd閉じる_Click"), [this] { cmd閉じる_Click(); }));
    // Esc closes the window as 閉じる does (a hidden window would keep
    // following the sheet).
    SetCancelButton(this, cmd閉じる);
    Timer1.setInterval(100);
    QObject::connect(&Timer1, &QTimer::timeout, this,
                     guardedSlot(QStringLiteral("frm再調整.Timer1_Timer"), [this] { Timer1_Timer(); }));
}

void frm再調整::Form_Load()
{
    最前面表示(this, false);
    ctl_.load();
    Timer1.start();
    Timer1_Timer();
}

void frm再調整::showSelection()
{
    const ReadjustSelection& s = ctl_.selection();
    txtTarget->setText(s.cellText);
    txtID->setText(s.id);
    txt氏名->setText(s.name);
    txt勤務名->setText(s.kindName);
    txtTargetDay->setText(s.dateText);
}

void frm再調整::Timer1_Timer()
{
    // While a command or a run holds the program the sheet and the model
    // are its own: the window follows them again afterwards.
    if (ProgramHeld()) return;
    if (ctl_.tick()) showSelection();
    // 戻す goes once the roster it was for has given way to another.
    cmd戻す->setEnabled(ctl_.canUndo());
}

void frm再調整::cmd再調整_Click()
{
    // A command of the planner's: nothing inside another command or a run,
    // and the program held for as long as it asks and works.
    RunWindowCommand(QStringLiteral("スケジュール再調整"), [this] {
        const QScopedValueRollback<bool> working(working_, true);
        // The question boxes run their own loops: the timer waits
        // meanwhile, and starts again only on a window still on the screen.
        Timer1.stop();
        struct Restart {
            frm再調整& w;
            ~Restart()
            {
                if (w.isVisible()) w.Timer1.start();
            }
        } restart{*this};
        cmd戻す->setEnabled(false);
        ctl_.cmd再調整_Click();
        cmd戻す->setEnabled(ctl_.canUndo());
    });
}

void frm再調整::cmd戻す_Click()
{
    RunWindowCommand(QStringLiteral("スケジュール再調整"), [this] {
        const QScopedValueRollback<bool> working(working_, true);
        ctl_.cmd戻す_Click();
        cmd戻す->setEnabled(ctl_.canUndo());
    });
}

void frm再調整::cmd閉じる_Click() { close(); }

void frm再調整::closeEvent(QCloseEvent* e)
{
    // Not while its own command asks or works: the window stays to the end.
    if (working_) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void frm再調整::showEvent(QShowEvent* e)
{
    if (!Timer1.isActive()) Timer1.start();
    QDialog::showEvent(e);
}

void frm再調整::hideEvent(QHideEvent* e)
{
    Timer1.stop();
    QDialog::hideEvent(e);
}

frm再調整& ShowReadjustWindow()
{
    QPointer<frm再調整>& w = openWindow();
    if (!w) {
        // A window whose load failed is not kept: the next open loads again.
        auto* created = new frm再調整;
        try {
            created->Form_Load();
        } catch (...) {
            delete created;
            throw;
        }
        w = created;
    }
    w->show();
    w->raise();
    w->activateWindow();
    return *w;
}

frm再調整* ReadjustWindow() { return openWindow().data(); }

void InstallReadjustMenu(xl::Worksheet& rosterSheet)
{
    for (const xl::ContextMenuItem& item : rosterSheet.contextMenuItems())
        if (item.caption == QStringLiteral("スケジュール再調整")) return;
    // Its opening reads the conditions and the roster: a command of the
    // planner's, offered only while one may start.
    rosterSheet.addContextMenuItem(
        QStringLiteral("スケジュール再調整"),
        [] { RunWindowCommand(QStringLiteral("スケジュール再調整"), [] { ShowReadjustWindow(); }); },
        [] { return PlannerMayStart() && gApp.ProcStatus.isEmpty() && appWindow().isMainEnabled(); });
}

}  // namespace ros
