#include "reports/site_generator.h"

#include "common/text_utils.h"
#include "common/folders.h"
#include "common/files.h"
#include "common/logs.h"
#include "common/main_busy.h"
#include "common/msgbox.h"
#include "common/notices.h"
#include "common/state.h"
#include "common/stop_wait.h"
#include "model/lookups.h"
#include "model/model_state.h"
#include "model/shift_kinds.h"
#include "model/workbook/workbook_display.h"
#include "model/workbook/workbook_handles.h"
#include "platform/db/db_error.h"
#include "platform/os/clock.h"
#include "platform/os/durable_files.h"
#include "platform/os/error.h"
#include "platform/os/jdate.h"
#include "platform/os/value_utils.h"
#include "platform/ui/ui.h"
#include "reports/site_pages.h"
#include "store/recordset_access.h"
#include "store/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <signal.h>
#include <utility>
#include <vector>

namespace ros {

namespace {

// Thrown to leave the stages for the stop ending.
struct SiteStopped {};

QString Grouped(qint64 n)
{
    QString digits = QString::number(n < 0 ? -n : n);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char(','));
    return n < 0 ? QLatin1Char('-') + digits : digits;
}

// A page that cannot be written ends the run (a full or failing disk would
// fail every page after it), told once with the file it failed on.
void WritePage(const QString& path, const QString& text) { WriteTextFile(path, text, enc::Encoding::Cp932); }

void CheckStop()
{
    if (gFlags.StopFlag) throw SiteStopped{};
}

// The folder of a section made ready: created (a folder that cannot be
// made ends the run, named), its old pictures and page removed (failures
// ignored).
QString PrepareFolder(const QString& root, const QString& name)
{
    const QString folder = QDir(root).filePath(name);
    MakeFolderOrRaise(folder);
    const QStringList old = QDir(folder).entryList({QStringLiteral("shift_*.gif")}, QDir::Files);
    for (const QString& f : old) QFile::remove(QDir(folder).filePath(f));
    QFile::remove(QDir(folder).filePath(QStringLiteral("index.html")));
    return folder;
}

qint64 NumberCell(xl::Worksheet& sheet, const QString& ref)
{
    const Value v = sheet.range(ref).value();
    if (!v.isNumeric()) {
        bool ok = false;
        const qint64 n = cellText(v).trimmed().toLongLong(&ok);
        if (!ok) throw RosError(13, QStringLiteral("型が一致しません。"), sheet.name() + QLatin1Char('!') + ref);
        return n;
    }
    return cellInt(v);
}

// The block published for picture i of the sheet (its selector already
// written).
QString BlockOf(xl::Worksheet& sheet)
{
    const QString n = sheet.name();
    if (n == QStringLiteral("人員配置表")) return QStringLiteral("A3:EW228");
    if (n == QStringLiteral("シフト別"))
        return QStringLiteral("B4:") + ColumnLetters(static_cast<int>(NumberCell(sheet, QStringLiteral("A4")) + 4)) +
               QString::number(gModel.Day_Cnt + 4);
    if (n == QStringLiteral("シフト一覧"))
        return QStringLiteral("C4:") + ColumnLetters(gModel.Day_Cnt + 3) + QString::number(gModel.Type_Cnt + 11);
    if (n == QStringLiteral("日別シフト"))
        return QStringLiteral("A3:") + ColumnLetters(static_cast<int>(NumberCell(sheet, QStringLiteral("A3")) + 4)) +
               QString::number(gModel.Type_Cnt + 3);
    if (n == QStringLiteral("日別")) return QStringLiteral("A3:FJ158");
    if (n == QStringLiteral("個人別")) return QStringLiteral("B3:I40");
    throw RosError(9, QStringLiteral("インデックスが有効範囲にありません。"), n);
}

// A picture of the site that could not be written ends the run, named.
[[noreturn]] void PictureNotSaved(const QString& gifPath)
{
    const long n = FileErrorNumber(errno != 0 ? errno : EIO, gifPath);
    throw RosError(n, FileErrorDescription(n) + u' ' + QDir::toNativeSeparators(gifPath));
}

// Up to ten tries to draw and save the block; a block that the tenth try
// cannot draw either, or a picture that cannot be written, ends the run.
void GetRangeCopy(SiteWindows& w, const xl::Range& block, const QString& gifPath)
{
    for (int cnt = 1; cnt <= 10; ++cnt) {
        Wait(10);
        errno = 0;
        const SiteWindows::Picture r = w.saveRangePicture(block, gifPath);
        if (r == SiteWindows::Picture::Saved) return;
        if (r == SiteWindows::Picture::SaveFailed) PictureNotSaved(gifPath);
        if (gFlags.StopFlag) return;
        Wait(500);
        if (gFlags.StopFlag) return;
    }
    throw RosError(-1, block.worksheet().name() + QLatin1Char('!') + block.address() +
                           QStringLiteral(" の画像を10回試しても作れませんでした。"));
}

void CaptureSheetImages(SiteWindows& w, xl::Worksheet& sheet, const QString& folder, const QString& selectorName,
                        int count, ProgressWindow& prg)
{
    std::optional<xl::Range> selector;
    if (!selectorName.isEmpty()) selector = sheet.range(selectorName);
    prg.setRange(1, 0, qMax(count, 0));
    prg.setValue(1, 0);
    Cal(true, true, true);
    xlBook->activate(sheet);
    xl::Protection p = xl::Worksheet::defaultProtection();
    p.userInterfaceOnly = true;
    p.password = sheet.protection().password;
    sheet.protect(p);
    for (int i = 1; i <= count; ++i) {
        DoEvents();
        if (gFlags.StopFlag) break;
        if (selector) selector->setValue(Value(i));
        const xl::Range block = sheet.range(BlockOf(sheet));
        GetRangeCopy(w, block, QDir(folder).filePath(QStringLiteral("shift_") + QString::number(i) + QStringLiteral(".gif")));
        prg.setValue(1, i);
    }
}

struct PictureSection {
    const char* sheet;
    const char* selector;
    const char* title;
};

std::vector<site::SiteOption> DateOptions()
{
    std::vector<site::SiteOption> o;
    for (int i = 1; i <= gModel.Day_Cnt; ++i)
        o.push_back({i, jdate::format(gModel.基準開始日付.addDays(i - 1), QStringLiteral("yyyy/mm/dd(aaa)"))});
    return o;
}

// Picture stage k (0..5): the pictures, then (without a stop) the page.
void PictureStage(SiteWindows& w, int k, const QString& folder, ProgressWindow& prg)
{
    static const PictureSection sections[] = {
        {"人員配置表", "", "総合シフト表"},       {"シフト別", "SelectShift", "シフト別人員一覧"},
        {"シフト一覧", "Shift_List_Sepalate", "シフト一覧"}, {"日別シフト", "DT_日別シフト", "日別要員一覧"},
        {"日別", "No_Org", "時間帯別勤務状況"},  {"個人別", "SelectIdx", "個人別一覧"},
    };
    const PictureSection& s = sections[k];
    const int counts[] = {1, gModel.Type_Cnt, 2, gModel.Day_Cnt, gModel.Day_Cnt, gModel.Mem_Cnt};
    const int count = counts[k];
    if (!xlBook) throw RosError(424, QStringLiteral("オブジェクトが必要です。"));
    CaptureSheetImages(w, xlBook->sheet(QString::fromUtf8(s.sheet)), folder, QString::fromUtf8(s.selector), count, prg);
    CheckStop();
    std::vector<site::SiteOption> options;
    QString before, after;
    switch (k) {
    case 1:
        for (int i = 1; i <= count; ++i) options.push_back({i, ShiftNameOf(i)});
        break;
    case 2:
        options = {{1, QStringLiteral("改行")}, {2, QStringLiteral("／")}};
        before = QStringLiteral("　　氏名区切り ");
        break;
    case 3:
    case 4: options = DateOptions(); break;
    case 5:
        for (int i = 1; i <= count; ++i)
            options.push_back({i, QString::number(MemberIdOf(i)) + QLatin1Char(' ') + MemberNameOf(i)});
        after = QStringLiteral(
            "<span><a href='print.html' target='_blank' style='margin-left:20px;'>印刷用ページ（全メンバー）</a></span>");
        break;
    default: break;
    }
    WritePage(QDir(folder).filePath(QStringLiteral("index.html")),
              site::SectionIndexPage(QString::fromUtf8(s.title), options, before, after, gModel.Type_Cnt));
}

void PrintPageStage(const QString& folder)
{
    std::vector<site::SiteMember> members;
    for (int i = 1; i <= gModel.Mem_Cnt; ++i) members.push_back({QString::number(MemberIdOf(i)), MemberNameOf(i)});
    WritePage(QDir(folder).filePath(QStringLiteral("print.html")),
              site::PrintPage(members, gModel.基準開始日付, gModel.終了日付, gModel.Type_Cnt));
}

void TableStage(SiteWindows& w, int which, const QString& folder)
{
    // The editor's window is closed however the stage ends.
    struct Closer {
        SiteWindows& w;
        int which;
        bool open = true;
        void close()
        {
            if (std::exchange(open, false)) w.closeTable(which);
        }
        ~Closer()
        {
            try {
                close();
            } catch (...) {
            }
        }
    } table{w, which};
    w.openTable(which);
    const qint64 start = clock().msecs();
    while (!w.tableFilled(which)) {
        if (clock().msecs() - start >= kSiteTableWaitMs) {
            table.close();
            throw RosError(
                -1, (which == 0 ? QStringLiteral("不可勤務") : QStringLiteral("予約勤務")) +
                        QStringLiteral("の画面が10秒たっても表を作り終えませんでした。"));
        }
        clock().sleep(100);
        DoEvents();
    }
    const GridData grid = w.tableGrid(which);
    table.close();
    const QString rows = site::HTML行作成(grid);
    WritePage(QDir(folder).filePath(QStringLiteral("index.html")),
              site::TablePage(which == 0 ? QStringLiteral("不可勤務") : QStringLiteral("予約勤務"), rows,
                              gModel.Type_Cnt));
}

void ShiftsPageStage(SiteWindows& w, const QString& folder)
{
    QString page = w.shiftKindsPage();
    // The page the grid export makes has no character set of its own.
    const int head = static_cast<int>(page.indexOf(QLatin1String("<head>"), 0, Qt::CaseInsensitive));
    if (head >= 0 && !page.contains(QLatin1String("charset="), Qt::CaseInsensitive))
        page.insert(head + 6, QStringLiteral("<meta http-equiv='Content-Type' content='text/html; charset=Shift_JIS'>"));
    WritePage(QDir(folder).filePath(QStringLiteral("shifts.html")), page);
}

// A stage that loads other windows, run with their questions answered
// unattended (no box of theirs shows). What they said is logged. A fault
// of the database's file met while they ran, or a box of theirs that told
// a failure, is the stage's failure, raised, however the window went on
// after it (a window that tells its failed read shows its tab empty); the
// rest of what they said is kept for the run's report.
//
// The boxes of those windows pass through here to the unattended answers;
// the ones with the critical icon are the windows' failures.
class WindowsBoxes final : public Ui {
public:
    WindowsBoxes() : scope_(this) {}
    int msgBox(const MsgBoxRequest& r) override
    {
        const int answer = quiet_.msgBox(r);
        // 0x70: the icon's bits of the buttons
        if ((r.buttons & 0x70) == btn::Critical) failures_.append(quiet_.said().last());
        return answer;
    }
    QString inputBox(const InputBoxRequest& r, bool* cancelled) override { return quiet_.inputBox(r, cancelled); }
    QString fileDialog(const FileDialogRequest& r) override { return quiet_.fileDialog(r); }
    Value decide(const QString& dialog, const Value& request) override { return quiet_.decide(dialog, request); }
    const QStringList& said() const { return quiet_.said(); }
    const QStringList& failures() const { return failures_; }

private:
    UnattendedUi quiet_;
    ScopedUi scope_;
    QStringList failures_;
};

template <typename F>
void Unattended(QStringList& notes, const QString& name, F&& stage)
{
    WindowsBoxes quiet;
    const int faults = db::fileFaultCount();
    const int held = HeldFileFaultCount();
    const auto faultMet = [&] {
        if (db::fileFaultCount() != faults) throw db::lastFileFault();
        if (HeldFileFaultCount() != held && HeldFileFault()) throw *HeldFileFault();
    };
    const auto logged = [&] {
        for (const QString& said : quiet.said())
            LogOut(QStringLiteral("公開用HTML生成 ") + QString(said).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    };
    try {
        stage();
    } catch (...) {
        logged();
        faultMet();
        throw;
    }
    logged();
    faultMet();
    if (!quiet.failures().isEmpty())
        throw RosError(-1, QStringLiteral("「%1」の画面がエラーを知らせました。").arg(name) + kCrLf +
                               QString(quiet.failures().first()).replace(QLatin1Char('\n'), kCrLf));
    for (const QString& said : quiet.said()) notes.append(QStringLiteral("・") + QString(said).replace(QLatin1Char('\n'), kCrLf));
}

void SelectRosterSheet()
{
    if (xlBook)
        if (xl::Worksheet* s = xlBook->findSheet(RosterSheetName())) xlBook->activate(*s);
}

// Shows the roster sheet again on the roster window when the run is left,
// whichever way: finished, stopped, failed, or by an error it does not
// catch. The picture stages leave the last sheet they drew active.
class RosterSheetBack {
public:
    RosterSheetBack() = default;
    RosterSheetBack(const RosterSheetBack&) = delete;
    RosterSheetBack& operator=(const RosterSheetBack&) = delete;
    ~RosterSheetBack()
    {
        if (!armed_) return;
        try {
            SelectRosterSheet();
        } catch (...) {
            LogOut(QStringLiteral("公開用HTML生成: 人員配置表を選択できませんでした。"));
        }
    }
    // A run refused before it began has drawn no sheet: the one shown stays.
    void dismiss() { armed_ = false; }

private:
    bool armed_ = true;
};

// Removes a path: a link as a link, a folder with everything below it.
void RemovePath(const QString& path)
{
    const QFileInfo fi(path);
    if (fi.isSymLink() || (fi.exists() && !fi.isDir()))
        QFile::remove(path);
    else if (fi.isDir())
        DeleteFolderAll(path);
}

// The staging folders beside the site are named
// ".ShiftHtml-作成中-<computer>-<process>-<n>"; the site set aside while the
// new one is put in its place (where the system cannot exchange two names
// in one step) is named as its stage with "-前回" after it.
const QString kStagePrefix = QStringLiteral(".ShiftHtml-作成中-");
const QString kAsideSuffix = QStringLiteral("-前回");

// A name of the staging kind read: the computer (empty in the names made
// before they held it: this computer's) and the process that made it.
struct StageName {
    bool ok = false;
    QString host;
    qint64 pid = 0;
    bool aside = false;
};

StageName ReadStageName(const QString& name)
{
    StageName s;
    if (!name.startsWith(kStagePrefix)) return s;
    QString rest = name.mid(kStagePrefix.size());
    s.aside = rest.endsWith(kAsideSuffix);
    if (s.aside) rest.chop(kAsideSuffix.size());
    const QStringList parts = rest.split(QLatin1Char('-'));
    if (parts.size() < 2) return s;
    bool pidOk = false, nOk = false;
    s.pid = parts.at(parts.size() - 2).toLongLong(&pidOk);
    parts.last().toInt(&nOk);
    s.host = parts.mid(0, parts.size() - 2).join(QLatin1Char('-'));
    s.ok = pidOk && nOk && s.pid > 0 && s.pid <= std::numeric_limits<pid_t>::max();
    return s;
}

// Whether the process runs (one of another user counts as running).
bool ProcessAlive(qint64 pid)
{
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// What runs of this computer that were cut off (killed, the power gone)
// left beside the site in base: a site set aside while no site stands in
// root is put back there; every other staging folder of a process that no
// longer runs is removed. The folders of running processes and those of
// other computers (a shared folder) are left alone.
void ClearDeadStages(const QString& base, const QString& root)
{
    const QString here = QSysInfo::machineHostName();
    const QStringList names = QDir(base).entryList({kStagePrefix + QLatin1Char('*')},
                                                   QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                   QDir::Name);
    // The sites set aside first: one of them may be the only site left.
    for (const bool aside : {true, false})
        for (const QString& name : names) {
            const StageName s = ReadStageName(name);
            if (!s.ok || s.aside != aside || (!s.host.isEmpty() && s.host != here) || ProcessAlive(s.pid)) continue;
            const QString path = QDir(base).filePath(name);
            if (aside && !QFileInfo::exists(root) && !QFileInfo(root).isSymLink() && QFile::rename(path, root)) {
                LogOut(QStringLiteral("公開用HTML生成: 中断された作成の前回のHTMLを戻しました: ") + QDir::toNativeSeparators(root));
                continue;
            }
            RemovePath(path);
            const bool gone = !QFileInfo::exists(path) && !QFileInfo(path).isSymLink();
            LogOut((gone ? QStringLiteral("公開用HTML生成: 中断された作成の残りを削除しました: ")
                         : QStringLiteral("公開用HTML生成: 中断された作成の残りを削除できませんでした: ")) +
                   QDir::toNativeSeparators(path));
        }
}

// The error of a rename that put no site in place, naming the site.
[[noreturn]] void NotPlaced(int error, const QString& root)
{
    const long n = FileErrorNumber(error, root);
    throw RosError(n, FileErrorDescription(n) + u' ' + QDir::toNativeSeparators(root));
}

// The site is made in a folder of its own beside <base>/ShiftHtml and put
// in its place only once the run has ended (finished or stopped): a run
// that fails leaves the site made before as it was, and no half-made one.
// The folder is removed with the stage unless it was put in place.
class SiteStage {
public:
    SiteStage() = default;
    SiteStage(const SiteStage&) = delete;
    SiteStage& operator=(const SiteStage&) = delete;
    ~SiteStage()
    {
        if (!folder_.isEmpty()) RemovePath(folder_);
    }

    // The stage made in base, for the root <base>/ShiftHtml, after what
    // runs cut off left there is cleared. False (and the user told) when
    // base is no absolute existing folder or no folder can be made in it.
    bool make(const QString& base)
    {
        const QString choose = QStringLiteral("ファイル → 公開用HTML生成 の「変更」で保存先を選んで下さい。");
        if (base.isEmpty() || !QDir::isAbsolutePath(base) || !QFileInfo(base).isDir()) {
            MsgBox(QStringLiteral("HTMLの保存先フォルダがありません。") + kCrLf + kCrLf +
                       (base.isEmpty() ? QStringLiteral("（未設定）") : base) + kCrLf + kCrLf + choose,
                   btn::OkOnly | btn::Exclamation, TiTle());
            return false;
        }
        root_ = QDir(base).filePath(QStringLiteral("ShiftHtml"));
        ClearDeadStages(base, root_);
        hadSite_ = QFileInfo(root_).isDir() && !QFileInfo(root_).isSymLink();
        const QString own = kStagePrefix + QSysInfo::machineHostName() + QLatin1Char('-') +
                            QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-');
        for (int n = 0; n < 100 && folder_.isEmpty(); ++n) {
            const QString candidate = QDir(base).filePath(own + QString::number(n));
            if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink() && QDir().mkdir(candidate))
                folder_ = candidate;
        }
        if (folder_.isEmpty() || !QFileInfo(folder_).isWritable()) {
            MsgBox(QStringLiteral("HTMLの保存先フォルダに書き込めません。") + kCrLf + kCrLf + root_ + kCrLf + kCrLf + choose,
                   btn::OkOnly | btn::Exclamation, TiTle());
            return false;
        }
        return true;
    }
    // Where the run writes the site.
    const QString& folder() const { return folder_; }
    // Where the site goes.
    const QString& root() const { return root_; }
    // A site stood there before the run.
    bool hadSite() const { return hadSite_; }
    // The path as the planner knows it: under the root, not the stage.
    QString shown(QString text) const
    {
        if (folder_.isEmpty()) return text;
        return text.replace(QDir::toNativeSeparators(folder_), QDir::toNativeSeparators(root_));
    }
    // The stage put in the root's place, the site before removed (a link
    // as a link). Where the system can, the two change places in one step,
    // so that a site stands there at every moment; else the site before is
    // set aside under the stage's name + "-前回" and the stage renamed
    // into its place (a run cut off between leaves both, which the next
    // run's ClearDeadStages puts back). The site before stays when the
    // stage cannot take its place; that raises, naming the root.
    void place()
    {
        const QByteArray from = QFile::encodeName(folder_), to = QFile::encodeName(root_);
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0) {
            placed(folder_);
            return;
        }
        const int exchange = errno;
        const bool none = !QFileInfo::exists(root_) && !QFileInfo(root_).isSymLink();
        if (exchange != ENOENT && exchange != EINVAL && exchange != ENOSYS && exchange != ENOTSUP)
            NotPlaced(exchange, root_);
        QString aside;
        if (!none) {
            aside = folder_ + kAsideSuffix;
            if (std::rename(to.constData(), QFile::encodeName(aside).constData()) != 0) NotPlaced(errno, root_);
        }
        if (std::rename(from.constData(), to.constData()) != 0) {
            const int error = errno;
            if (!aside.isEmpty()) QFile::rename(aside, root_);
            NotPlaced(error, root_);
        }
        placed(aside);
    }

private:
    // The stage is the site now; the site before (under old) goes.
    void placed(QString old)
    {
        folder_.clear();
        // The new names kept on the disk: a failed sync leaves the site
        // in place all the same.
        durable::SyncFolderOf(root_);
        if (!old.isEmpty()) RemovePath(old);
    }

    QString root_;
    QString folder_;
    bool hadSite_ = false;
};

// A fault of the database's file (not one of the site's own files).
bool DatabaseFault(const RosError& e)
{
    return e.number() > err::Database && e.number() <= err::Database + 0xff && FileFaultOf(e) != db::FileFault::None;
}

// What the box of a failed run adds: the site not made, the one before
// (if any) kept, what to do, and the roster on the sheet as it was.
QString NotMadeText(const SiteStage& stage, const RosError* e)
{
    QString text = QStringLiteral("公開用HTMLは作成されていません。");
    if (stage.root().isEmpty())
        text += QStringLiteral("保存先のフォルダには何も書き込んでいません。");
    else if (stage.hadSite())
        text += QStringLiteral("前回作成したHTML（%1）はそのまま残っています。").arg(QDir::toNativeSeparators(stage.root()));
    else
        text += QStringLiteral("作成途中のファイルは残していません。");
    // The publishing window has closed by the time the box is answered.
    text += kCrLf + (e && DatabaseFault(*e) ? FileFaultAdvice(*e) : QString()) +
            QStringLiteral("ファイル → 公開用HTML生成 をもう一度実行して下さい。");
    return text + kCrLf + kCrLf + SheetRosterUntouchedText();
}

}  // namespace

QString SiteSelection(const QString& stored) { return (stored + QStringLiteral("00000000000")).left(11); }

void CreateWebsite(SiteWindows& w)
{
    // The run holds the program to its last box: the main window and the
    // sheet start and take nothing inside it, wherever its own window is.
    // Stopped only by the progress window's cancel button, which a close
    // request does not take for it.
    const RunHold hold(QStringLiteral("公開用HTML生成"), RunStop::None,
                       QStringLiteral("途中でやめるには、進行状況の「キャンセル」を押して下さい。"));
    // What the editor windows loaded for the site had to say: told with
    // the run's own ending, never as a box of theirs that stops the run.
    // A failed run's box tells only its failure.
    QStringList notes;
    // The section being made, for the box of a failure.
    QString making;
    auto told = [&notes](const QString& text) {
        if (notes.isEmpty()) return text;
        return text + kCrLf + kCrLf + QStringLiteral("【画面読込時のお知らせ】") + kCrLf + notes.join(kCrLf);
    };
    // Outlives the endings' boxes and the progress window.
    RosterSheetBack back;
    // Removed after the endings' boxes unless it took the site's place.
    SiteStage stage;
    try {
        const QString base = cellText(GetDt(QStringLiteral("T_保守"), QStringLiteral("HTML_PATH"))).trimmed();
        const QString sel = SiteSelection(cellText(GetDt(QStringLiteral("T_保守"), QStringLiteral("HTML_ITEM"))));
        gFlags.StopFlag = false;
        if (!stage.make(base)) {
            back.dismiss();
            return;
        }
        const QString root = stage.folder();

        ProgressWindow prg(true, w.progressTopTwips());
        const int chosen = static_cast<int>(sel.count(QLatin1Char('1')));
        if (chosen == 0) {
            stage.place();
            back.dismiss();
            return;
        }
        prg.setRange(2, 0, chosen);
        prg.setValue(2, 0);
        const qint64 start = clock().msecs();
        int done = 0;
        auto on = [&](int position) { return sel.at(position - 1) == QLatin1Char('1'); };
        auto step = [&] { prg.setValue(2, ++done); };

        try {
            struct Stage {
                int position;
                const char* folder;
                const char* label;
            };
            static const Stage stages[] = {
                {1, "shift", "総合シフト表"},      {2, "shift_betu", "シフト別人員"},
                {8, "shift_list", "シフト一覧"},   {3, "hibetu_shift", "日別要員"},
                {4, "jikantai_betu", "時間帯別勤務状況"}, {5, "kojin_betu", "個人別"},
                {6, "fuka", "不可勤務"},           {7, "yoyaku", "予約勤務"},
                {0, "syubetu", ""},                {9, "syubetu", "勤務種別表"},
                {10, "yoin", "要員設定"},          {11, "setting", "各種設定値"},
            };
            QString folder;
            for (int k = 0; k < 12; ++k) {
                const Stage& s = stages[k];
                if (k < 8) CheckStop();
                if (k != 9) folder = PrepareFolder(root, QString::fromUtf8(s.folder));
                making = QString::fromUtf8(k == 8 ? stages[9].label : s.label);
                if (k == 8) {
                    Unattended(notes, making, [&] { ShiftsPageStage(w, folder); });
                    continue;
                }
                if (on(s.position)) {
                    prg.setName(QString::fromUtf8(s.label));
                    if (k < 6)
                        PictureStage(w, k, folder, prg);
                    else if (k < 8)
                        Unattended(notes, making, [&] { TableStage(w, k - 6, folder); });
                    else {
                        Unattended(notes, making, [&] { w.takeWindowPictures(k - 9, folder); });
                        WritePage(QDir(folder).filePath(QStringLiteral("index.html")),
                                  site::WindowSectionPage(k - 9, gModel.Type_Cnt));
                    }
                    step();
                }
                if (k == 5) {
                    CheckStop();
                    if (on(5)) PrintPageStage(folder);
                }
            }
            making.clear();
            CheckStop();
        } catch (const SiteStopped&) {
            // What was made so far takes the old site's place.
            stage.place();
            MsgBox(told(QStringLiteral("キャンセルされました！")), btn::OkOnly, QStringLiteral("処理中止"));
            return;
        }

        prg.setName(QStringLiteral("HTML最終生成中・・・・"));
        // The pages' style sheets and scripts: a program folder without
        // them makes pages that show bare, and the closing box says so.
        const QString parts = InProgramFolder(QStringLiteral("parts/html-parts"));
        QString partsNote;
        if (CopyFolderIfExists(parts, QDir(root).filePath(QStringLiteral("html-parts"))) != 0) {
            LogOut(QStringLiteral("公開用HTML生成: 部品のフォルダがありません ") + QDir::toNativeSeparators(parts));
            partsNote = kCrLf + kCrLf + QStringLiteral("ただし、公開用HTMLの部品（スタイルシートとスクリプト）のフォルダがないため、") +
                        QStringLiteral("部品はコピーしていません。ページは書式なしで表示されます。") + kCrLf +
                        QDir::toNativeSeparators(parts) + kCrLf +
                        QStringLiteral("プログラムのフォルダに parts/html-parts を戻してから、もう一度実行して下さい。");
        }
        WritePage(QDir(root).filePath(QStringLiteral("index.html")), site::FramePage());
        WritePage(QDir(root).filePath(QStringLiteral("top.html")), site::MenuPage(sel, gModel.基準開始日付));
        const QString elapsed = site::ElapsedText(clock().msecs() - start);
        WritePage(QDir(root).filePath(QStringLiteral("bottom.html")),
                  site::StartPage(gModel.基準開始日付, gModel.終了日付, gModel.Mem_Cnt, clock().now(), MyVersion(),
                                  elapsed));
        stage.place();
        // Already before the browser and the closing box.
        SelectRosterSheet();
        ShellOpen(QDir(stage.root()).filePath(QStringLiteral("index.html")));
        Wait(1000);
        const qint64 size = GetFolderSizeAll(stage.root());
        MsgBox(told(elapsed + kCrLf + QStringLiteral("合計ファイルサイズ：") + Grouped(size) + QStringLiteral(" バイト") + partsNote),
               btn::OkOnly | btn::SystemModal, TiTle());
    } catch (const RosError& e) {
        // A fault of the database's file (an editor's window read for the
        // site) told as every box of a failing disk tells it, with the
        // section it was met in.
        const QString during = making.isEmpty() ? QStringLiteral("公開用HTMLの作成中に")
                                                : QStringLiteral("公開用HTMLの「%1」の作成中に").arg(making);
        const QString text = DatabaseFault(e) ? FileFaultBoxText(during, e, NotMadeText(stage, &e))
                                              : stage.shown(e.text()) + kCrLf + kCrLf + NotMadeText(stage, &e);
        MsgBox(text, btn::OkOnly, QStringLiteral("エラー発生！"));
    } catch (const std::exception& e) {
        MsgBox(QStringLiteral("-1 ") + QString::fromLocal8Bit(e.what()) + kCrLf + kCrLf + NotMadeText(stage, nullptr),
               btn::OkOnly, QStringLiteral("エラー発生！"));
    }
}

}  // namespace ros

namespace ros {

QString PublishSelectionAtLoad(const QString& stored)
{
    return stored.isEmpty() ? QStringLiteral("11100000100") : stored;
}

QString PublishFolderAtLoad(const QString& stored)
{
    if (!stored.isEmpty() && QFileInfo(stored).isDir()) return stored;
    const QString shared = GetFolderPath(csidl::CommonDocuments);
    // The shared folder of a fresh account may not exist yet: make it, but
    // only where nothing stands (a file of that name is left alone and
    // the dialog tells why it cannot be used).
    if (!shared.isEmpty() && !QFileInfo(shared).exists() && !QFileInfo(shared).isSymLink()) QDir().mkpath(shared);
    return shared;
}

namespace {

QString folderOfText(const QString& text)
{
    QString t = text.trimmed();
    if (t.size() >= 2 && t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"'))) t = t.mid(1, t.size() - 2);
    if (t.isEmpty()) return QString();
    try {
        return ResolvePath(t);
    } catch (const RosError&) {
        return QString();
    }
}

// A file can be made in the folder (the rights alone do not say so: a
// read-only file system or /proc refuse everyone).
bool canWriteInto(const QString& folder)
{
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".rostario-XXXXXX")));
    return probe.open();
}

}  // namespace

QString PublishFolderProblem(const QString& text)
{
    const QString hint = QStringLiteral("「変更」で保存先のフォルダを選んで下さい。");
    const QString p = folderOfText(text);
    if (p.isEmpty()) return QStringLiteral("HTMLの保存先フォルダが決まっていません。") + hint;
    const QFileInfo info(p);
    if (!info.exists())
        return QStringLiteral("HTMLの保存先フォルダがありません（作成できませんでした）。") + hint;
    if (!info.isDir()) return QStringLiteral("HTMLの保存先がフォルダではなくファイルです。") + hint;
    if (!canWriteInto(p)) return QStringLiteral("HTMLの保存先フォルダに書き込めません。") + hint;
    return QString();
}

bool PublishFolderUsable(const QString& text) { return PublishFolderProblem(text).isEmpty(); }

}  // namespace ros
