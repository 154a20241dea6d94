#include "common/share_path.h"

#include "common/folders.h"
#include "common/files.h"
#include "common/msgbox.h"
#include "common/state.h"
#include "common/text_utils.h"
#include "platform/os/encoding.h"
#include "platform/os/error.h"
#include "platform/os/small_file.h"
#include "platform/ui/ui.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ros {

QString SharePathFile() { return InProgramFolder(QStringLiteral("share_path.txt")); }

QString CleanSharePath(const QString& reading)
{
    QString t = reading;
    t.remove(QChar(0xFEFF)).remove(QLatin1Char('\r')).remove(QLatin1Char('\n')).remove(QLatin1Char('\t'));
    t = StripQuotes(t.trimmed()).trimmed();
    return t;
}

namespace {

bool isNetworkPath(const QString& p)
{
    return p.startsWith(QStringLiteral("\\\\")) || p.startsWith(QStringLiteral("//"));
}

bool namesFolder(const QString& p) { return !p.isEmpty() && QFileInfo(p).isDir(); }

}  // namespace

int ShareFileRead(QString& path)
{
    path.clear();
    const SmallFile f = ReadSmallFile(SharePathFile());
    if (f.status == SmallFileStatus::NotAFile || f.status == SmallFileStatus::TooLarge) {
        path = QDir::toNativeSeparators(SharePathFile()) + QStringLiteral(" ") + f.why;
        return -2;
    }
    const QByteArray& bytes = f.bytes;
    if (bytes.isEmpty()) return 0;

    struct Reading {
        QString text;
        bool ok = false;
    };
    Reading utf8, utf16, cp932;
    utf8.text = enc::decode(bytes, enc::Encoding::Utf8, &utf8.ok);
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        utf16.text = enc::decode(bytes.mid(2), bytes.startsWith("\xFF\xFE") ? enc::Encoding::Utf16LE : enc::Encoding::Utf16BE,
                                 &utf16.ok);
    cp932.text = enc::fromCp932(bytes, &cp932.ok);

    QString chosen;
    bool found = false;
    for (Reading* r : {&utf8, &utf16, &cp932}) {
        if (!r->ok) continue;
        const QString p = CleanSharePath(r->text);
        if (p.isEmpty() || namesFolder(p)) {
            chosen = p;
            found = true;
            break;
        }
    }
    if (!found) {
        if (utf8.ok) chosen = CleanSharePath(utf8.text);
        else if (utf16.ok) chosen = CleanSharePath(utf16.text);
        else if (cp932.ok) chosen = CleanSharePath(cp932.text);
    }
    path = chosen;
    if (isNetworkPath(path) && !namesFolder(path)) return -1;
    return 0;
}

int UpdateSharePath(const QString& newPath)
{
    QString current;
    ShareFileRead(current);
    const QString prompt = QStringLiteral("share_path.txt のデータを更新します。\r\n\r\n現在：\r\n　") + current +
                           QStringLiteral("\r\n\r\n更新後：\r\n　") + newPath + QStringLiteral("\r\n\r\nよろしいですか？｡ ");
    const QString title = QStringLiteral("共有ファイルパスの更新");
    const int answer = MyMsgBox(prompt, btn::OkCancel, title, 600, 300);
    if (answer != answer::Ok) return answer;
    const QString failed = WriteSharePathFile(newPath);
    if (failed.isEmpty()) return answer;
    // Not written: nothing changes, and the next start opens what it
    // opened before.
    MsgBox(QStringLiteral("share_path.txt に書き込めませんでした。\r\n\r\n") + failed +
               QStringLiteral("\r\n\r\n共有ファイルパスは更新していません。使用中のデータベースもそのままです。"),
           btn::OkOnly | btn::Exclamation, title);
    return answer::Cancel;
}

QString WriteSharePathFile(const QString& path)
{
    try {
        WriteTextFile(SharePathFile(), path);
        return QString();
    } catch (const RosError& e) {
        return e.text();
    }
}

}  // namespace ros
