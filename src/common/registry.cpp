#include "common/registry.h"

#include "common/logs.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace ros {

namespace {

QString g_registryFile;

QString rootName(quint32 root)
{
    switch (root) {
    case hkey::ClassesRoot: return QStringLiteral("HKEY_CLASSES_ROOT");
    case hkey::CurrentUser: return QStringLiteral("HKEY_CURRENT_USER");
    case hkey::LocalMachine: return QStringLiteral("HKEY_LOCAL_MACHINE");
    case hkey::Users: return QStringLiteral("HKEY_USERS");
    default: return QString();
    }
}

// A value name as one INI key: separators and the marker of the unnamed
// value are escaped so that a name never turns into a group.
QString valueKey(const QString& name)
{
    if (name.isEmpty()) return QStringLiteral("@");
    QString k;
    for (QChar c : name) {
        if (c == QLatin1Char('%')) k += QStringLiteral("%25");
        else if (c == QLatin1Char('/')) k += QStringLiteral("%2F");
        else if (c == QLatin1Char('\\')) k += QStringLiteral("%5C");
        else k += c;
    }
    return k == QStringLiteral("@") ? QStringLiteral("%40") : k;
}

// "root/key/…/value"; empty when the root is unknown.
QString settingsKey(quint32 root, const QString& subKey, const QString& valueName)
{
    const QString r = rootName(root);
    if (r.isEmpty()) return QString();
    QString path = subKey;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList parts{r};
    for (const QString& p : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) parts << p;
    parts << valueKey(valueName);
    return parts.join(QLatin1Char('/'));
}

const QString kText = QStringLiteral("sz:");
const QString kNumber = QStringLiteral("dword:");

}  // namespace

QString RegistryFile()
{
    if (!g_registryFile.isEmpty()) return g_registryFile;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("rostario/registry.ini"));
}

void setRegistryFile(const QString& path) { g_registryFile = path; }

bool RegWrite(quint32 root, const QString& subKey, const QString& valueName, int type, const Value& value)
{
    const QString key = settingsKey(root, subKey, valueName);
    if (key.isEmpty()) return false;
    QString stored;
    if (type == regtype::Text) {
        stored = kText + value.toText();
    } else if (type == regtype::Number) {
        bool ok = false;
        const qint64 n = value.toInt64(&ok);
        // A 32-bit value: signed as the program's Long, or its unsigned form.
        if (!ok || n < -2147483648LL || n > 4294967295LL) return false;
        stored = kNumber + QString::number(static_cast<qint32>(static_cast<quint32>(n)));
    } else {
        return false;
    }
    const QString file = RegistryFile();
    if (!QDir().mkpath(QFileInfo(file).absolutePath())) return false;
    QSettings s(file, QSettings::IniFormat);
    if (!s.isWritable()) return false;
    s.setValue(key, stored);
    s.sync();
    return s.status() == QSettings::NoError;
}

Value RegRead(quint32 root, const QString& subKey, const QString& valueName, int type, const Value& defaultValue)
{
    const QString key = settingsKey(root, subKey, valueName);
    if (key.isEmpty()) return defaultValue;
    QSettings s(RegistryFile(), QSettings::IniFormat);
    if (s.status() != QSettings::NoError || !s.contains(key)) return defaultValue;
    const QString stored = s.value(key).toString();
    if (type == regtype::Text && stored.startsWith(kText)) return Value(stored.mid(kText.size()));
    if (type == regtype::Number && stored.startsWith(kNumber)) {
        bool ok = false;
        const qint32 n = stored.mid(kNumber.size()).toInt(&ok);
        if (ok) return Value(n);
    }
    return defaultValue;
}

int SetRegistry()
{
    LogOut(QStringLiteral("SetRegistry: ODBC データソース AccessDb32 は使わないため、登録しません。"));
    return 0;
}

}  // namespace ros
