#include "store/password_dialog_ui.h"

#include "platform/ui/guarded_slot.h"
#include "platform/ui/nested_loop_ui.h"
#include "platform/ui/qt_ui_ui.h"
#include "platform/ui/text_box_ui.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ros {

namespace {

QLineEdit* passwordBox(QWidget* parent, const char* name, qreal points)
{
    auto* e = new LineBox(text_box::kNoLimit, parent);
    e->setObjectName(QLatin1String(name));
    e->setEchoMode(QLineEdit::Password);
    QFont f = e->font();
    f.setPointSizeF(points);
    e->setFont(f);
    return e;
}

}  // namespace

frmDbPassWord::frmDbPassWord(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDbPassWord"));
    setWindowTitle(QStringLiteral("データベースパスワード"));
    // A fixed dialog frame without minimise and maximise, on top of others.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    setFixedSize(308, 188);  // 4620 x 2820 twips

    Label3 = new QLabel(QStringLiteral("旧パスワードを入力"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(12, 12, 140, 20);
    txtOldPasswd = passwordBox(this, "txtOldPasswd", 12);
    txtOldPasswd->setGeometry(12, 34, 200, 28);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(222, 34, 74, 28);
    cmdOK->setAutoDefault(false);

    fraPassWd = new QGroupBox(this);
    fraPassWd->setObjectName(QStringLiteral("fraPassWd"));
    fraPassWd->setGeometry(6, 68, 296, 114);
    Label1 = new QLabel(QStringLiteral("新パスワード"), fraPassWd);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 12, 80, 28);
    txtNewPassWd = passwordBox(fraPassWd, "txtNewPassWd", 14.25);
    txtNewPassWd->setGeometry(90, 10, 196, 32);
    Label2 = new QLabel(QStringLiteral("確認"), fraPassWd);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(8, 48, 80, 28);
    txtConPassWd = passwordBox(fraPassWd, "txtConPassWd", 14.25);
    txtConPassWd->setGeometry(90, 46, 196, 32);
    cmdGo[0] = new QPushButton(QStringLiteral("変更"), fraPassWd);
    cmdGo[0]->setObjectName(QStringLiteral("cmdGo_0"));
    cmdGo[0]->setGeometry(90, 82, 94, 26);
    cmdGo[1] = new QPushButton(QStringLiteral("キャンセル"), fraPassWd);
    cmdGo[1]->setObjectName(QStringLiteral("cmdGo_1"));
    cmdGo[1]->setGeometry(192, 82, 94, 26);
    for (QPushButton* b : cmdGo) b->setAutoDefault(false);
    fraPassWd->hide();

    connect(cmdOK, &QPushButton::clicked, this,
            guardedSlot(QStringLiteral("frmDbPassWord.cmdOK_Click"), [this] { cmdOK_Click(); }));
    connect(txtOldPasswd, &QLineEdit::returnPressed, this,
            guardedSlot(QStringLiteral("frmDbPassWord.cmdOK_Click"), [this] { cmdOK_Click(); }));
    connect(cmdGo[0], &QPushButton::clicked, this,
            guardedSlot(QStringLiteral("frmDbPassWord.cmdGo_Click"), [this] { cmdGo_Click(0); }));
    connect(cmdGo[1], &QPushButton::clicked, this,
            guardedSlot(QStringLiteral("frmDbPassWord.cmdGo_Click"), [this] { cmdGo_Click(1); }));
    txtNewPassWd->installEventFilter(this);

    form_.load();
}

void frmDbPassWord::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    txtOldPasswd->setFocus();
}

void frmDbPassWord::cmdOK_Click()
{
    if (form_.checkOld(txtOldPasswd->text())) {
        fraPassWd->show();
        txtNewPassWd->setFocus();
    } else {
        txtOldPasswd->setFocus();
        txtOldPasswd->selectAll();
    }
}

bool frmDbPassWord::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != txtNewPassWd || event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    bool refused = false;
    RunGuarded(QStringLiteral("frmDbPassWord.txtNewPassWd_KeyPress"), [&] { refused = form_.refuseNewBeforeAccepted(); });
    if (refused) {
        txtNewPassWd->clear();
        txtConPassWd->clear();
        txtOldPasswd->setFocus();
        txtOldPasswd->selectAll();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmDbPassWord::cmdGo_Click(int index)
{
    if (index == 1) {
        reject();
        return;
    }
    switch (form_.change(txtNewPassWd->text(), txtConPassWd->text())) {
    case DbPasswordForm::Go::EmptyNew:
        txtNewPassWd->setFocus();
        break;
    case DbPasswordForm::Go::Mismatch:
        txtConPassWd->setFocus();
        txtConPassWd->selectAll();
        break;
    case DbPasswordForm::Go::Changed:
        changed_ = true;
        accept();
        break;
    case DbPasswordForm::Go::NotChanged:
        break;
    }
}

void InstallDbPasswordDialog(QtUi& ui)
{
    ui.setDecider(QStringLiteral("frmDbPassWord"), [](const Value&) {
        frmDbPassWord w;
        ExecDialog(w);
        return Value(w.changed());
    });
}

}  // namespace ros
