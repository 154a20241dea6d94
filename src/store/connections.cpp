#include "store/connections.h"

#include "common/folders.h"
#include "common/msgbox.h"
#include "common/state.h"
#include "common/stop_wait.h"
#include "platform/os/conf_txt.h"
#include "store/msgbox_size.h"

#include <QDir>
#include <QFileInfo>

#include <optional>
#include <utility>

namespace ros {

namespace {
db::OpenResult gLastOpen{db::OpenStatus::Ok, 0, QString()};
QString gLastOpenPath;  // the file of the last open that gLastOpen answers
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

struct Repair {
    QString file;
    std::function<void()> run;
};
std::optional<Repair> g_repair;

// The repair waiting for path, run once the file opens: false (the open
// fails with the repair's error) while it cannot be made.
bool repairBeforeUse(const QString& path)
{
    if (!g_repair || QFileInfo(g_repair->file).absoluteFilePath() != QFileInfo(path).absoluteFilePath()) return true;
    try {
        g_repair->run();
    } catch (const RosError& e) {
        const bool engine = e.number() > err::Database && e.number() <= err::Database + 0xff;
        gLastOpen = db::OpenResult{db::OpenStatus::Other, engine ? static_cast<int>(e.number() - err::Database) : 0,
                                   e.description()};
        return false;
    }
    g_repair.reset();
    return true;
}

}  // namespace

void RepairBeforeNextUse(const QString& file, std::function<void()> repair)
{
    g_repair = Repair{file, std::move(repair)};
}

int OpenCnByDriver(db::Connection& cn, const QString& path, const QString& driver)
{
    // "access", "jet", "auto" and any other name all reach the same keyed
    // database. An open connection counts as success, whatever file it is on.
    Q_UNUSED(driver);
    if (cn.isOpen()) return 0;
    gLastOpenPath = path;
    gLastOpen = cn.open(path, gPaths.Db_Password);
    if (!gLastOpen.ok()) return -1;
    if (!repairBeforeUse(path)) {
        cn.close();
        return -1;
    }
    return 0;
}

bool OpenCnObj(db::Connection& cn, QString& path)
{
    if (path.isEmpty()) {
        path = CurrentDbFile();
        if (cn.isOpen()) return false;
    } else if (cn.isOpen()) {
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
    // The last open's fault of the file names its file: by the time it is
    // told another database may be the current one.
    if (&r == &gLastOpen && r.status == db::OpenStatus::Other && db::fileFaultOf(r.engineCode) != db::FileFault::None &&
        !gLastOpenPath.isEmpty())
        e = RosError(e.number(), e.description() + QStringLiteral("\r\nファイル: ") + QDir::toNativeSeparators(gLastOpenPath));
    e.setAccess(FileAccess::Read);
    return e;
}

void CloseAllCn()
{
    Cn().close();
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
                                   db::faultText(failedRc, findings.section(QLatin1Char('\n'), -1).trimmed())};
            else if (!findings.isEmpty())
                r = db::OpenResult{db::OpenStatus::Damaged, 11, findings};
        }
    }
    CloseAllCn();
    return r;
}

}  // namespace ros
