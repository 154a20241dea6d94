#include "common/open_file.h"

#include "common/processes.h"
#include "common/logs.h"
#include "platform/os/small_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

namespace ros {

namespace {

// The key=value lines of one [section] of a desktop-style file, in order.
QList<std::pair<QString, QString>> readSection(const QString& path, const QString& section)
{
    QList<std::pair<QString, QString>> out;
    // Only a regular file within the cap: a pipe or a device under the
    // name is passed over, never waited on.
    const SmallFile f = ReadSmallFile(path);
    if (!f.ok()) return out;
    const QStringList lines = QString::fromUtf8(f.bytes).split(QLatin1Char('\n'));
    bool inSection = false;
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QLatin1Char('['))) {
            inSection = line == QLatin1Char('[') + section + QLatin1Char(']');
            continue;
        }
        if (!inSection) continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0) continue;
        out.append({line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
    return out;
}

QString valueOf(const QList<std::pair<QString, QString>>& entries, const QString& key)
{
    for (const auto& [k, v] : entries)
        if (k == key) return v;
    return QString();
}

// The string escapes of a desktop entry value: \s \n \t \r \\.
QString unescapeValue(const QString& v)
{
    QString out;
    for (qsizetype i = 0; i < v.size(); ++i) {
        const QChar c = v.at(i);
        if (c != QLatin1Char('\\') || i + 1 >= v.size()) {
            out += c;
            continue;
        }
        const QChar n = v.at(++i);
        if (n == QLatin1Char('s')) out += QLatin1Char(' ');
        else if (n == QLatin1Char('n')) out += QLatin1Char('\n');
        else if (n == QLatin1Char('t')) out += QLatin1Char('\t');
        else if (n == QLatin1Char('r')) out += QLatin1Char('\r');
        else if (n == QLatin1Char('\\')) out += QLatin1Char('\\');
        else out += QLatin1Char('\\') + n;  // the quoting rules of Exec deal with the rest
    }
    return out;
}

QStringList applicationDirs() { return QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation); }

// The mimeapps.list files, most important first.
QStringList mimeAppsLists()
{
    QStringList files;
    for (const QString& d : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        files << QDir(d).filePath(QStringLiteral("mimeapps.list"));
    for (const QString& d : applicationDirs()) files << QDir(d).filePath(QStringLiteral("mimeapps.list"));
    return files;
}

QString desktopFilePath(const QString& id)
{
    for (const QString& d : applicationDirs()) {
        const QDir dir(d);
        if (QFileInfo::exists(dir.filePath(id))) return dir.filePath(id);
        // "vendor-app.desktop" may live in the sub-folder "vendor".
        const qsizetype dash = id.indexOf(QLatin1Char('-'));
        if (dash > 0) {
            QString sub = id;
            sub[dash] = QLatin1Char('/');
            if (QFileInfo::exists(dir.filePath(sub))) return dir.filePath(sub);
        }
    }
    return QString();
}

// The command of a desktop entry for file, when it is a usable application.
std::optional<AssociatedCommand> commandOf(const QString& id, const QString& file, const QStringList& extraArgs)
{
    const QString path = desktopFilePath(id);
    if (path.isEmpty()) return std::nullopt;
    const auto entry = readSection(path, QStringLiteral("Desktop Entry"));
    const QString type = valueOf(entry, QStringLiteral("Type"));
    if (!type.isEmpty() && type != QStringLiteral("Application")) return std::nullopt;
    if (valueOf(entry, QStringLiteral("Hidden")) == QStringLiteral("true")) return std::nullopt;
    if (valueOf(entry, QStringLiteral("Terminal")) == QStringLiteral("true")) return std::nullopt;  // no terminal to run it in
    QStringList argv;
    if (!ExpandDesktopExec(unescapeValue(valueOf(entry, QStringLiteral("Exec"))), file, &argv,
                           valueOf(entry, QStringLiteral("Name")), path))
        return std::nullopt;
    AssociatedCommand c;
    c.desktopFile = path;
    c.program = argv.takeFirst();
    c.arguments = argv + extraArgs;
    return c;
}

QStringList idsOf(const QString& value) { return value.split(QLatin1Char(';'), Qt::SkipEmptyParts); }

}  // namespace

bool ExpandDesktopExec(const QString& exec, const QString& file, QStringList* argv, const QString& name,
                       const QString& desktopFile)
{
    // Split by the quoting rules: blanks separate arguments; inside double
    // quotes a backslash takes the next character as it stands.
    QStringList tokens;
    QString cur;
    bool have = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < exec.size()) cur += exec.at(++i);
            else if (c == QLatin1Char('"')) quoted = false;
            else cur += c;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (have) tokens << cur;
            cur.clear();
            have = false;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            have = true;
        } else {
            cur += c;
            have = true;
        }
    }
    if (quoted) return false;
    if (have) tokens << cur;

    // Field codes: the file for %f %F %u %U, the name for %c, the entry
    // for %k, "%" for %%; the icon and the old codes are dropped.
    QStringList out;
    bool fileUsed = false;
    for (const QString& t : tokens) {
        QString r;
        bool onlyDropped = !t.isEmpty();
        for (qsizetype i = 0; i < t.size(); ++i) {
            if (t.at(i) != QLatin1Char('%') || i + 1 >= t.size()) {
                r += t.at(i);
                onlyDropped = false;
                continue;
            }
            const QChar code = t.at(++i);
            switch (code.unicode()) {
            case 'f': case 'F': case 'u': case 'U':
                r += file;
                fileUsed = true;
                onlyDropped = false;
                break;
            case '%': r += QLatin1Char('%'); onlyDropped = false; break;
            case 'c': r += name; onlyDropped = false; break;
            case 'k': r += desktopFile; onlyDropped = false; break;
            default: break;  // %i %d %D %n %N %v %m
            }
        }
        if (!onlyDropped) out << r;
    }
    if (out.isEmpty() || out.first().isEmpty()) return false;
    if (!fileUsed) out << file;
    *argv = out;
    return true;
}

std::optional<AssociatedCommand> FindAssociatedCommand(const QString& file, const QStringList& extraArgs)
{
    const QMimeDatabase db;
    const QMimeType type = db.mimeTypeForFile(file);
    if (!type.isValid()) return std::nullopt;
    const QStringList mimes = QStringList{type.name()} + type.allAncestors();
    const QStringList lists = mimeAppsLists();
    for (const QString& mime : mimes) {
        for (const QString& group : {QStringLiteral("Default Applications"), QStringLiteral("Added Associations")}) {
            for (const QString& list : lists) {
                for (const QString& id : idsOf(valueOf(readSection(list, group), mime)))
                    if (auto c = commandOf(id, file, extraArgs)) return c;
            }
        }
        for (const QString& d : applicationDirs()) {
            const QString cache = QDir(d).filePath(QStringLiteral("mimeinfo.cache"));
            for (const QString& id : idsOf(valueOf(readSection(cache, QStringLiteral("MIME Cache")), mime)))
                if (auto c = commandOf(id, file, extraArgs)) return c;
        }
    }
    return std::nullopt;
}

qint64 ShellWithAssociatedExe(const QString& file, const QString& args)
{
    const auto command = FindAssociatedCommand(file, QProcess::splitCommand(args));
    if (!command) return 0;
    LogOut(QStringLiteral("ShellWithAssociatedExe: %1 (%2)").arg(file, command->desktopFile));
    auto started = StartProgram(command->program, command->arguments);
    const qint64 pid = started->pid();
    WaitProcessEnd(*started);
    return pid;
}

}  // namespace ros
