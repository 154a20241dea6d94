#include "store/connections.h"

#include "common/folders.h"
#include "common/msgbox.h"
#include "common/state.h"
#include "common/stop_wait.h"
#include "platform/os/conf_txt.h"
#include "store/msgbox_size.h"

#include <QDir>
#include <QFileInfo>

namespace ros {

namespace {
db::OpenResult gLastOpen{db::OpenStatus::Ok, 0, QString()};
}

db::Connection& Cn()
{
    static db::Connection c;
    // The message box keeps its size in this connection's database.
    static const bool keeperInstalled = (SetMsgBoxSizeKeeper(&StoreMsgBoxSize), true);
    Q_UNUSED(keeperInstalled);
    return c;
}
db::Connection& Cn2()
{
    static db::Connection c;
    return c;
}
db::Connection& CnBase()
{
    static db::Connection c;
    return c;
}

QString CurrentDbFile() { return QDir(gPaths.DbPath).filePath(gPaths.DbName); }
QString BaseDbFile() { return QDir(gPaths.BaseDbPath).filePath(gPaths.DbNameOrg); }

void ReadDbDriver()
{
    const ConfTxt conf = ConfTxt::read(InProgramFolder(QStringLiteral("Conf.txt")));
    const QString d = conf.value(QStringLiteral("dbdriver")).trimmed().toLower();
    gPaths.DbDriver = d.isEmpty() ? QStringLiteral("auto") : d;
}

namespace {

// The file Cn is held open on by a CnTransaction, empty when none lives.
QString g_heldFile;

bool isHeldFile(const QString& path) { return QFileInfo(path).absoluteFilePath() == QFileInfo(g_heldFile).absoluteFilePath(); }

}  // namespace

CnTransaction::CnTransaction()
{
    db::Connection& cn = OpenedCn();
    tx_ = std::make_unique<db::OuterTransaction>(cn);
    g_heldFile = cn.path();
}

CnTransaction::~CnTransaction()
{
    g_heldFile.clear();
    tx_.reset();  // rolls back unless committed
}

void CnTransaction::commit() { tx_->commit(); }

int OpenCnByDriver(db::Connection& cn, const QString& path, const QString& driver)
{
    // "access", "jet", "auto" and any other name all reach the same keyed
    // database. An open connection counts as success, whatever file it is on.
    Q_UNUSED(driver);
    if (cn.isOpen()) return 0;
    gLastOpen = cn.open(path, gPaths.Db_Password);
    return gLastOpen.ok() ? 0 : -1;
}

bool OpenCnObj(db::Connection& cn, QString& path)
{
    if (path.isEmpty()) {
        path = CurrentDbFile();
        if (cn.isOpen()) return false;
    } else if (cn.isOpen()) {
        // Cn under a transaction stays on its file.
        if (&cn == &Cn() && !g_heldFile.isEmpty()) {
            if (isHeldFile(path)) return false;
            gLastOpen = db::OpenResult{db::OpenStatus::Other, 0,
                                       QStringLiteral("データベース %1 の処理中のため、ほかのファイルは開けません。").arg(g_heldFile)};
            return true;
        }
        cn.close();
    }
    return OpenCnByDriver(cn, path, gPaths.DbDriver) != 0;
}

bool OpenCn(QString& path) { return OpenCnObj(Cn(), path); }

bool OpenCn()
{
    QString p;
    return OpenCn(p);
}

db::Connection& OpenedCn()
{
    if (OpenCn()) throw OpenError(LastOpenResult());
    return Cn();
}

const db::OpenResult& LastOpenResult() { return gLastOpen; }

namespace {

RosError openErrorOf(const db::OpenResult& r)
{
    switch (r.status) {
    case db::OpenStatus::Ok: return RosError(0, QString());
    case db::OpenStatus::Missing: return RosError(err::FileNotFound, r.message);
    case db::OpenStatus::WrongPassword:
        return RosError(err::Database + 26, QStringLiteral("パスワードが正しくありません。") + r.message);
    case db::OpenStatus::NotADatabase:
        return RosError(err::Database + 26, r.message.startsWith(QStringLiteral("データベースファイルではありません"))
                                                ? r.message
                                                : QStringLiteral("データベースファイルではありません。") + r.message);
    case db::OpenStatus::Damaged:
        return RosError(err::Database + 11, QStringLiteral("データベースが壊れています。") + r.message);
    case db::OpenStatus::Other: break;
    }
    return RosError(r.engineCode ? err::Database + r.engineCode : err::PathNotFound, r.message);
}

}  // namespace

RosError OpenError(const db::OpenResult& r)
{
    // Opening the file is reading it: a fault met there is told as a read.
    RosError e = openErrorOf(r);
    e.setAccess(FileAccess::Read).setFile(r.file);
    return e;
}

void CloseAllCn()
{
    // Closed, Cn would roll its transaction back under the steps after it.
    if (g_heldFile.isEmpty()) Cn().close();
    Cn2().close();
    CnBase().close();
}

db::OpenResult CnOpenCheck(const QString& file, const QString& password)
{
    CloseAllCn();
    DoEvents();
    db::OpenResult r;
    {
        db::Connection probe;
        r = probe.open(file, password);
        if (r.ok()) {
            // Opening reads page one only: a damaged data page shows in
            // the quick check, before anything is written to the file. A
            // check the disk did not let run to its end is no finding of
            // damage: the file could not be read.
            int failedRc = 0;
            const QString findings = probe.quickCheck(&failedRc);
            const db::FileFault fault = db::fileFaultOf(failedRc);
            if (fault != db::FileFault::None && fault != db::FileFault::Damaged)
                r = db::OpenResult{db::OpenStatus::Other, failedRc & 0xff,
                                   db::faultText(failedRc, findings.section(QLatin1Char('\n'), -1).trimmed()), file};
            else if (!findings.isEmpty())
                r = db::OpenResult{db::OpenStatus::Damaged, 11, findings, file};
        }
    }
    CloseAllCn();
    return r;
}

}  // namespace ros
