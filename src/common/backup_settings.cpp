#include "common/backup_settings.h"

#include "common/folders.h"
#include "common/state.h"
#include "platform/os/encoding.h"
#include "platform/os/small_file.h"
#include "platform/os/error.h"
#include "platform/os/vb.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace ros {

namespace {

const QString kMinHoursKey = QStringLiteral("最小更新時間");
const QString kGenerationsKey = QStringLiteral("最大世代数");
constexpr double kMaxHours = 32767;
constexpr double kMaxGenerations = 2147483647.0;

// A value part as the file's rules read it: at least 1, a whole number
// (halves to even), at most the setting's upper bound.
long settingNumber(const QString& valuePart, double upper)
{
    double v = vb::Val(valuePart);
    if (!(v >= 1)) v = 1;  // also NaN
    v = std::min(v, upper);
    return static_cast<long>(vb::CLng64(v));
}

// Blanks as the runtime's Trim removes them (spaces; full-width ones too,
// since people write this file by hand).
QString trimBlanks(const QString& s)
{
    int b = 0, e = static_cast<int>(s.size());
    auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == QChar(0x3000); };
    while (b < e && blank(s[b])) ++b;
    while (e > b && blank(s[e - 1])) --e;
    return s.mid(b, e - b);
}

}  // namespace

QString BackupFolder()
{
    return InShareFolder(QStringLiteral("BackUp"));
}

QString BackupSettingsPath()
{
    return QDir(BackupFolder()).filePath(QStringLiteral("設定.txt"));
}

BackupSettings ParseBackupSettings(const QString& text)
{
    BackupSettings s;
    static const QRegularExpression lineEnds(QStringLiteral("\r\n|\n|\r"));
    const QStringList lines = text.split(lineEnds);
    for (const QString& line : lines) {
        const QStringList parts = line.split(u'=');
        const QString key = trimBlanks(parts.value(0));
        const QString value = parts.size() > 1 ? parts.at(1) : QString();
        if (key == kMinHoursKey)
            s.minHours = settingNumber(value, kMaxHours);
        else if (key == kGenerationsKey)
            s.generations = settingNumber(value, kMaxGenerations);
    }
    return s;
}

BackupSettings ReadBackupSettings()
{
    const QString path = BackupSettingsPath();
    const SmallFile f = ReadSmallFile(path);
    if (f.status == SmallFileStatus::Missing) return BackupSettings();
    if (!f.ok())
        throw RosError(err::PermissionDenied, QStringLiteral("バックアップ設定ファイルを読めません。(%1) %2").arg(f.why, path));
    return ParseBackupSettings(enc::decodeGuess(f.bytes, false));
}

void ReadBackupSettings(long& minHours, long& generations)
{
    const BackupSettings defaults;
    minHours = defaults.minHours;
    generations = defaults.generations;
    const BackupSettings s = ReadBackupSettings();
    minHours = s.minHours;
    generations = s.generations;
}

void WriteBackupSettings(long minHours, long generations)
{
    const QString path = BackupSettingsPath();
    const QString text = kMinHoursKey + QStringLiteral(" = ") + QString::number(minHours) + QStringLiteral("\r\n") +
                         kGenerationsKey + QStringLiteral(" = ") + QString::number(generations) +
                         QStringLiteral("\r\n");
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(enc::toSystem(text)) < 0 || !f.commit())
        throw RosError(err::PermissionDenied,
                       QStringLiteral("バックアップ設定ファイルを書けません。(%1) %2").arg(f.errorString(), path));
}

}  // namespace ros
