#include "common/setup_check.h"

#include "common/folders.h"
#include "common/program_end.h"
#include "common/state.h"
#include "platform/ui/ui.h"
#include "common/logs.h"

#include <QDir>
#include <QFileInfo>

namespace ros {

namespace {
QString g_systemFolder;
}

QString SetupSystemFolder() { return g_systemFolder; }
void setSetupSystemFolder(const QString& folder) { g_systemFolder = folder; }

QString GetMissingOcxList()
{
    const QDir ocxs(InProgramFolder(QStringLiteral("parts/ocxs")));
    if (!ocxs.exists()) return QString();
    if (!ocxs.isReadable()) return QStringLiteral("70 書き込みできません。: ") + ocxs.path();
    const QStringList files = ocxs.entryList(QDir::Files, QDir::Name);
    const QString system = SetupSystemFolder();
    if (system.isEmpty()) {
        LogOut(QStringLiteral("GetMissingOcxList: parts/ocxs のコントロールファイル %1 個は Windows のセットアップ用のため、確認しません。")
                   .arg(files.size()));
        return QString();
    }
    QString missing;
    const QDir sys(system);
    for (const QString& f : files) {
        const QString target = sys.filePath(f);
        if (!QFileInfo::exists(target)) missing += target + QStringLiteral("\r\n");
    }
    return missing;
}

int CheckSetupDone()
{
    const QStringList found = QDir(InProgramFolder(QString()))
                                  .entryList({QStringLiteral("セットアップ.*"), QStringLiteral("セットアップ")},
                                             QDir::Files, QDir::Name);
    if (found.isEmpty()) return 0;
    const QString name = found.first();
    LogOut(QStringLiteral("CheckSetupDone: セットアップの印「%1」があります (Windows 用のため実行しません)。").arg(name));
    if (QFileInfo::exists(QStringLiteral("setup_log.txt")) || gFlags.DebugMode || GetMissingOcxList().isEmpty())
        return -1;
    const QString crlf = QStringLiteral("\r\n");
    const QString prompt = QStringLiteral("「") + name + QStringLiteral("」が、実行されていないようです。") + crlf + crlf
                           + QStringLiteral("続行しても正常な動作が出来ない可能性があります。") + crlf + crlf
                           + QStringLiteral("続行しますか？");
    const int a = MsgBox(prompt, btn::YesNo | btn::DefaultButton2 | btn::SystemModal,
                         QStringLiteral("「") + name + QStringLiteral("」未実行"));
    if (a == answer::No) EndProgram(0);
    return 0;
}

}  // namespace ros
