#include "app/about_ui.h"

#include "common/folders.h"
#include "common/colour_ui.h"
#include "common/files.h"
#include "common/state.h"
#include "platform/os/conf_txt.h"
#include "platform/ui/guarded_slot.h"
#include "platform/ui/ui.h"
#include "common/logs.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QSysInfo>

#include <functional>

namespace ros {

namespace {

// A label that runs a function when clicked.
class LinkLabel : public QLabel {
public:
    LinkLabel(QWidget* parent, std::function<void()> onClick) : QLabel(parent), onClick_(std::move(onClick))
    {
        setTextFormat(Qt::PlainText);  // the address comes from Conf.txt
        setCursor(Qt::PointingHandCursor);
        setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton && onClick_) onClick_();
        QLabel::mouseReleaseEvent(e);
    }

private:
    std::function<void()> onClick_;
};

QRect twips(int l, int t, int w, int h) { return QRect(TwipsToPxX(l), TwipsToPxY(t), TwipsToPxX(w), TwipsToPxY(h)); }

}  // namespace

QString MailtoLink(const QString& address)
{
    if (address.left(7).toLower() == QStringLiteral("mailto:")) return address;
    return QStringLiteral("mailto:") + address;
}

QString SystemInformationText()
{
    QStringList lines;
    lines << QStringLiteral("OS: ") + QSysInfo::prettyProductName()
          << QStringLiteral("種類: ") + QSysInfo::productType() + QLatin1Char(' ') + QSysInfo::productVersion()
          << QStringLiteral("カーネル: ") + QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion()
          << QStringLiteral("CPU: ") + QSysInfo::currentCpuArchitecture() + QStringLiteral(" (ビルド ") +
                 QSysInfo::buildCpuArchitecture() + QLatin1Char(')')
          << QStringLiteral("コンピュータ名: ") + QSysInfo::machineHostName()
          << QStringLiteral("Qt: ") + QString::fromLatin1(qVersion());
    return lines.join(QStringLiteral("\r\n"));
}

QString AboutVersionText()
{
    const QStringList parts = ProgramVersion().split(QLatin1Char('.'));
    auto num = [&](int i) { return i < parts.size() ? QString::number(parts[i].toInt()) : QStringLiteral("0"); };
    return QStringLiteral("バージョン ") + num(0) + QLatin1Char('.') + num(1) + QLatin1Char('.') + num(2);
}

frmAbout::frmAbout(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(TwipsToPxX(5730), TwipsToPxY(3555));
    setFont(GothicFont(9.75, false));

    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_DesktopIcon).pixmap(48, 48));
    icon->setGeometry(twips(150, 240, 780, 780));
    lblTitle = new QLabel(this);
    lblTitle->setGeometry(twips(1050, 240, 4350, 480));
    QFont tf = GothicFont(14, false);
    tf.setBold(true);
    lblTitle->setFont(tf);
    lblVersion = new QLabel(this);
    lblVersion->setGeometry(twips(1050, 780, 4320, 435));
    lblDescription = new QLabel(this);
    lblDescription->setGeometry(twips(1050, 1260, 4320, 615));
    lblDescription->setWordWrap(true);
    lblDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1 = new QLabel(QStringLiteral("Web："), this);
    Label1->setGeometry(twips(1410, 1980, 675, 210));
    lblWeb = new LinkLabel(this, [this] { lblWeb_Click(); });
    lblWeb->setGeometry(twips(2175, 1980, 2985, 210));
    Label2 = new QLabel(QStringLiteral("E-Mail："), this);
    Label2->setGeometry(twips(1425, 2175, 705, 225));
    lblEmail = new LinkLabel(this, [this] { lblEmail_Click(); });
    lblEmail->setGeometry(twips(2160, 2190, 3000, 210));
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(twips(90, 2445, 5565, 30));
    lblDisclaimer = new QLabel(this);
    lblDisclaimer->setGeometry(twips(165, 2625, 3870, 825));
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setGeometry(twips(4185, 2625, 1438, 345));
    cmdOK->setDefault(true);
    cmdSysInfo = new QPushButton(QStringLiteral("ｼｽﾃﾑ情報(&S)..."), this);
    cmdSysInfo->setGeometry(twips(4200, 3075, 1438, 345));
    QObject::connect(cmdOK, &QPushButton::clicked, this,
                     guardedSlot(QStringLiteral("frmAbout.cmdOK_Click"), [this] { cmdOK_Click(); }));
    QObject::connect(cmdSysInfo, &QPushButton::clicked, this,
                     guardedSlot(QStringLiteral("frmAbout.cmdSysInfo_Click"), [this] { cmdSysInfo_Click(); }));
    Form_Load();
}

void frmAbout::Form_Load()
{
    setWindowTitle(TiTle() + QStringLiteral("のバージョン情報"));
    lblVersion->setText(AboutVersionText());
    lblTitle->setText(TiTle());
    lblDescription->setText(QStringLiteral("簡単な操作で最適な勤務シフト表を自動作成\n\n"));
    lblDisclaimer->clear();
    const ConfTxt conf = ConfTxt::read(InProgramFolder(QStringLiteral("Conf.txt")));
    const QString web = conf.value(QStringLiteral("makerweb")).trimmed();
    const QString mail = conf.value(QStringLiteral("makermail")).trimmed();
    lblWeb->setText(web);
    lblEmail->setText(mail);
    Label1->setVisible(!web.isEmpty());
    lblWeb->setVisible(!web.isEmpty());
    Label2->setVisible(!mail.isEmpty());
    lblEmail->setVisible(!mail.isEmpty());
}

void frmAbout::cmdOK_Click() { accept(); }

void frmAbout::cmdSysInfo_Click()
{
    MsgBox(SystemInformationText(), btn::OkOnly | btn::Information, QStringLiteral("システム情報"));
}

void frmAbout::lblWeb_Click()
{
    if (!lblWeb->text().isEmpty()) ShellOpen(lblWeb->text());
}

void frmAbout::lblEmail_Click()
{
    if (!lblEmail->text().isEmpty()) ShellOpen(MailtoLink(lblEmail->text()));
}

}  // namespace ros
