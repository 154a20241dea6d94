#include "common/online_help.h"

#include "common/folders.h"
#include "common/files.h"
#include "common/state.h"
#include "platform/os/conf_txt.h"
#include "platform/ui/ui.h"

#include <QDir>
#include <QFile>

namespace ros {

namespace {

std::function<bool()>& probe()
{
    static std::function<bool()> p;
    return p;
}

bool isCompleteAddress(const QString& url)
{
    return url.contains(QLatin1String("://")) || url.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive);
}

// A default route in one of the kernel's routing tables, through an
// interface other than the loopback.
bool hasDefaultRoute()
{
    QFile v4(QStringLiteral("/proc/net/route"));
    if (v4.open(QIODevice::ReadOnly | QIODevice::Text)) {
        v4.readLine();  // the heading
        while (!v4.atEnd()) {
            const QList<QByteArray> f = v4.readLine().simplified().split(' ');
            // Iface Destination Gateway Flags ...; flag 1 = up
            if (f.size() >= 4 && f.at(0) != "lo" && f.at(1) == "00000000" && (f.at(3).toInt(nullptr, 16) & 1)) return true;
        }
    }
    QFile v6(QStringLiteral("/proc/net/ipv6_route"));
    if (v6.open(QIODevice::ReadOnly | QIODevice::Text)) {
        while (!v6.atEnd()) {
            const QList<QByteArray> f = v6.readLine().simplified().split(' ');
            // destination, prefix length, ..., flags (9th), interface (10th)
            if (f.size() >= 10 && f.at(0) == QByteArray(32, '0') && f.at(1) == "00" && f.at(9) != "lo" &&
                (f.at(8).toUInt(nullptr, 16) & 1))
                return true;
        }
    }
    return false;
}

}  // namespace

QString HelpRootAddress()
{
    return ConfTxt::read(InProgramFolder(QStringLiteral("Conf.txt"))).value(QStringLiteral("helproot")).trimmed();
}

QString HelpAddress(const QString& url)
{
    if (isCompleteAddress(url)) return url;
    QString root = HelpRootAddress();
    if (root.isEmpty()) return QString();
    while (root.endsWith(u'/')) root.chop(1);
    QString page = url;
    while (page.startsWith(u'/')) page.remove(0, 1);
    return page.isEmpty() ? root + u'/' : root + u'/' + page;
}

bool InternetAttemptConnect()
{
    return probe() ? probe()() : hasDefaultRoute();
}

void SetInternetProbe(std::function<bool()> p) { probe() = std::move(p); }

void OnlineHelp(const QString& url, const QString& prompt, const QString& title)
{
    const QString address = HelpAddress(url);
    if (!address.isEmpty() && InternetAttemptConnect()) {
        ShellOpen(address);
        return;
    }
    if (!prompt.isEmpty()) {
        QString text = prompt;
        text.replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));
        MsgBox(text, btn::OkOnly, title);
    } else {
        MsgBox(QStringLiteral("インターネットに接続されていないようです。"), btn::OkOnly, QStringLiteral("オンラインヘルプ不可"));
    }
}

}  // namespace ros
