#include "store/log_viewer.h"

#include "common/msgbox.h"
#include "common/state.h"
#include "platform/os/encoding.h"
#include "platform/os/small_file.h"
#include "platform/ui/ui.h"
#include "common/logs.h"

#include <QDir>

namespace ros {

namespace {

// The file's text: written by this program in the system's encoding, or
// by an older one in Shift-JIS. False when the bytes are no text at all.
bool readLogText(const QByteArray& bytes, QString* text, QString* why)
{
    if (bytes.contains('\0')) {
        *why = QStringLiteral("テキストファイルではありません");
        return false;
    }
    enc::Encoding used = enc::Encoding::Utf8;
    *text = enc::decodeGuess(bytes, true, &used);
    if (used == enc::Encoding::Cp932) {
        bool ok = false;
        enc::fromCp932(bytes, &ok);
        if (!ok) {
            *why = QStringLiteral("文字コードを読み取れません");
            return false;
        }
    }
    return true;
}

}  // namespace

void DspLog(const QString& fileName)
{
    LogOut(QStringLiteral("Start DspLog ★----------------------- ") + fileName);
    const QString log = QDir(LogFolder()).filePath(fileName);
    LogOut(QStringLiteral("log = MyPath & ＜ log=") + log + QStringLiteral(" ＞"));
    LogOut(QStringLiteral("If Dir(log) ="));
    // Only a regular file within the cap of the files read whole: a pipe
    // or a device under the name is never waited on.
    const SmallFile f = fileName.isEmpty() ? SmallFile{} : ReadSmallFile(log);
    if (f.status != SmallFileStatus::Missing) {
        QString text;
        QString why = f.why;
        if (f.ok() && readLogText(f.bytes, &text, &why)) {
            LogOut(QStringLiteral("Dt = MyFileRead(log)"));
            MyMsgBox(text, 0, log, 450, 400, 0, QString(), -1, QString(), -1, QString(), -1, 1);
            LogOut(QStringLiteral("MyMsgBox Dt, 0, log, 400, 500,,,,,,,,1"));
        } else {
            MsgBox(log + QStringLiteral(" を表示できません（") + why + QStringLiteral("）。"),
                   btn::SystemModal | btn::Exclamation, TiTle());
            LogOut(QStringLiteral("DspLog: not shown: ") + why);
        }
    } else {
        MsgBox(log + QStringLiteral(" は存在しません！"), btn::SystemModal, TiTle());
        LogOut(QStringLiteral("MsgBox log &   ' は存在し"));
    }
    LogOut(QStringLiteral("End DspLog -------------------------"));
}

}  // namespace ros
