// Lambdas as the compiler reads them: captures holding brackets of any kind,
// one kept through a std::function, members a header gives their lambdas,
// and a lambda beside or around a guardedSlot(...) of the same call are
// refused; what guardedSlot(...) encloses and an index are let through.
#include "editors/captures_ui.h"

void frmCaptures::Form_Load()
{
    connect(cmdClose, &QPushButton::clicked, this, [this, note = QString{}] { close(); });
    connect(lstNames, &QListWidget::itemClicked, this, [this, first = names[0]] { showName(first); });
    auto onOk = std::function<void()>([this] { cmdOK_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, onOk);
    connect(cmdCancel, &QPushButton::clicked, this, onCancel_);
    connect(cmdReset, &QPushButton::clicked, this, onReset_);
    connect(cmdHelp, &QPushButton::clicked, this,
            [this, help = guardedSlot(QStringLiteral("frmCaptures.cmdHelp_Click"), [this] { cmdHelp_Click(); })] {
                help();
                cmdHelp->setFocus();
            });
    QTimer::singleShot(0, this, [this] {
        guardedSlot(QStringLiteral("frmCaptures.Timer_Begin"), [this] { Timer_Begin(); })();
        Timer_Begin();
    });
    connect(cmdPrint, &QPushButton::clicked, this, guardedSlot(QStringLiteral("frmCaptures.cmdPrint_Click"), onOk), onOk);
    connect(cmdApply, &QPushButton::clicked, this, onApply_);
    connect(cmdKeep, &QPushButton::clicked, this,
            guardedSlot(QStringLiteral("frmCaptures.cmdKeep_Click"), [this, note = QString{}, first = names[0]] { keep(first); }));
    auto onSave = std::function<void()>(guardedSlot(QStringLiteral("frmCaptures.cmdSave_Click"), [this] { cmdSave_Click(); }));
    connect(cmdSave, &QPushButton::clicked, this, onSave);
    connect(actions[0], &QAction::triggered, this, guardedSlot(QStringLiteral("frmCaptures.cmdCancel_Click"), onCancel_));
}
