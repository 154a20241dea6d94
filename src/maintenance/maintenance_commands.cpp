/*
 * Carries out maintenance commands that need no window of their own: moving to another database
 * folder, compacting files, and reading and storing the palette and the random series. A folder
 * move runs in a fixed order: find the base database, prove that it opens with the password in
 * use, write share_path.txt, then reopen. Choosing and releasing a folder share that order through
 * sharedDatabaseOpens and switchTo. The paths and password in use live in the shared gPaths, so a
 * move that fails after changing the paths has to put both them and the file back.
 */
#include "maintenance/maintenance_commands.h"

#include "common/text_utils.h"
#include "common/backup_settings.h"
#include "common/folders.h"
#include "common/change_keys.h"
#include "common/files.h"
#include "common/logs.h"
#include "common/common_dialogs.h"
#include "common/main_window_services.h"
#include "common/notices.h"
#include "common/share_path.h"
#include "common/state.h"
#include "maintenance/backup.h"
#include "maintenance/save_question.h"
#include "model/workbook/database_switch.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/os/error.h"
#include "platform/os/value_utils.h"
#include "platform/ui/ui.h"
#include "store/connections.h"
#include "store/db_release.h"
#include "store/password_file.h"
#include "store/settings.h"
#include "store/small_queries.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace ros {

namespace {

QString defaultShareFolder() { return InProgramFolder(QStringLiteral("Shift")); }

// Whether the folder's base database can take over as it is: the password
// of the folder's DbPass (the factory password when it has none, as the
// next start would write it) is the one in use, and the database opens and
// passes the quick check with it. Otherwise says why; nothing is changed.
bool sharedDatabaseOpens(const QString& folder, const QString& base)
{
    // DbPass is looked for in the chosen folder itself, while the base database lies one level
    // lower in App_Data.
    const QString passFile = QDir(folder).filePath(QStringLiteral("DbPass"));
    const QString password = QFileInfo::exists(passFile) ? GetDbPassword(passFile) : DefaultDbPassword();
    const QString keep = kCrLf + kCrLf + QStringLiteral("共有フォルダは変更しません。");
    if (password.isEmpty()) {
        MsgBox(QDir::toNativeSeparators(passFile) + kCrLf + kCrLf + QStringLiteral("パスワードファイルを読めません。") + keep,
               btn::OkOnly | btn::Exclamation, QStringLiteral("データベースの切替"));
        return false;
    }
    // The database is opened with the password already in use and no other is taken over here, so
    // a folder with a different password is refused before share_path.txt is touched.
    if (password != gPaths.Db_Password) {
        MsgBox(QDir::toNativeSeparators(passFile) + kCrLf + kCrLf +
                   QStringLiteral("このパスワードファイルのパスワードは、使用中のデータベースのパスワードと違います。") + keep,
               btn::OkOnly | btn::Exclamation, QStringLiteral("データベースの切替"));
        return false;
    }
    const db::OpenResult r = CnOpenCheck(base, gPaths.Db_Password);
    if (!r.ok()) {
        LogOut(QStringLiteral("共有フォルダの切替: ") + QDir::toNativeSeparators(base) + u' ' + db::statusName(r.status));
        MsgBox(DatabaseOpenFailureText(base, r) + keep, btn::OkOnly | btn::Exclamation, QStringLiteral("データベースの切替"));
        return false;
    }
    return true;
}

// Switch to the folder's base database after share_path.txt was written
// with its path; when the switch fails after all (its box shown, or a load
// that fails raises), the file and the paths go back to what they were. A
// file that cannot be put back is told: the next start would open the
// folder whose switch failed.
bool switchTo(const QString& folder, const QString& previousShareFile)
{
    // Both callers have found this database before they come here, so the path is not empty.
    const QString base = SharedBaseDatabase(folder);
    ScopedNotice notice(QStringLiteral("データベース変更中・・・"));
    // The old paths are copied before anything is assigned. putBack holds these copies by
    // reference and may run from the catch block, so they must stay in this scope.
    const QString sharePath = gPaths.SharePath, baseDbPath = gPaths.BaseDbPath;
    const auto putBack = [&] {
        gPaths.SharePath = sharePath;
        gPaths.BaseDbPath = baseDbPath;
        // The paths in memory are restored before the file is written, so they are right again
        // even when the file cannot be.
        const QString failed = WriteSharePathFile(previousShareFile);
        if (failed.isEmpty()) return;
        LogOut(QStringLiteral("共有フォルダの切替: share_path.txt を戻せません ") + failed);
        MsgBox(QStringLiteral("共有フォルダの切替ができなかったため share_path.txt を元に戻そうとしましたが、書き込めませんでした。") +
                   kCrLf + kCrLf + failed + kCrLf + kCrLf + QStringLiteral("share_path.txt は切り替えられなかった共有フォルダ") +
                   kCrLf + QStringLiteral("　") + QDir::toNativeSeparators(folder) + kCrLf +
                   QStringLiteral("を指したままで、次の起動ではこのフォルダのデータベースが開かれます。") + kCrLf + kCrLf +
                   QStringLiteral("使用中のデータベースはこれまでのままです。share_path.txt に書き込めるようにしてから、"
                                  "共有データベースの指定をやり直して下さい。"),
               btn::OkOnly | btn::Exclamation, QStringLiteral("データベースの切替"));
    };
    gPaths.SharePath = folder;
    // For a folder D:/Shift with D:/Shift/App_Data/shift_db.mde, BaseDbPath becomes
    // D:/Shift/App_Data and the reopening below gets the file name shift_db.mde beside it.
    gPaths.BaseDbPath = QFileInfo(base).absolutePath();
    bool stands = false;
    try {
        // Held by us now: what a cut-off restore or import left there goes.
        RemoveInterruptedLeftovers(base, BackupFolder());
        stands = ReopenDatabase(gPaths.BaseDbPath, QFileInfo(base).fileName());
    } catch (...) {
        // The error goes on to the caller after the paths are restored, so that the command ends
        // and its lock object is destroyed without being kept.
        putBack();
        throw;
    }
    if (!stands) putBack();
    return stands;
}

}  // namespace

QString BuildPathInfo()
{
    // The status of the read is not looked at: the second line shows whatever the read left here,
    // which is empty text if it set nothing.
    QString shared;
    ShareFileRead(shared);
    return QDir::toNativeSeparators(gPaths.SharePath) + QStringLiteral(" | DB        ") + kCrLf +
           QDir::toNativeSeparators(shared) + QStringLiteral(" | ShareDB   ");
}

QString SharedBaseDatabase(const QString& folder)
{
    const QDir dir(folder);
    // The names are compared one by one instead of building a path, so that a file system that
    // distinguishes case also finds, say, app_data/Shift_DB.MDE. The returned path keeps the
    // spelling found on the disk. A matching folder without the file does not end the search.
    for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (sub.compare(QLatin1String("App_Data"), Qt::CaseInsensitive) != 0) continue;
        const QDir data(dir.filePath(sub));
        for (const QString& f : data.entryList(QDir::Files))
            if (f.compare(QLatin1String("shift_db.mde"), Qt::CaseInsensitive) == 0) return data.filePath(f);
    }
    return QString();
}

bool ChooseSharedFolder()
{
    // Another database on the sheet: an unsaved roster is asked about first.
    if (!SaveQuestionBeforeReplacing()) return false;
    QString named;
    const int status = ShareFileRead(named);
    // The browser opens at the folder share_path.txt names, or at the default folder when none is
    // named or the file could not be read.
    QString start = named.isEmpty() || status != 0 ? defaultShareFolder() : named;
    for (;;) {
        const QString folder = BrowseForFolder(QStringLiteral("共有データベースのフォルダを選択して下さい。"), start);
        if (folder.isEmpty()) return false;
        // After a refusal that lets the user choose again, the browser opens at the folder just
        // picked.
        start = folder;
        if (SharedBaseDatabase(folder).isEmpty()) {
            MsgBox(QStringLiteral("「 ") + QDir::toNativeSeparators(QStringLiteral("App_Data/Shift_Db.mde")) +
                       QStringLiteral(" 」が存在しません！"),
                   btn::OkOnly | btn::Exclamation, QStringLiteral("参照フォルダ不正"));
            continue;
        }
        // The comparison is with the folder in use, not with the one named in share_path.txt.
        // cleanPath makes spellings such as D:/Shift/ and D:/Shift equal.
        if (QDir::cleanPath(folder) == QDir::cleanPath(gPaths.SharePath)) {
            MsgBox(QStringLiteral("同じパスを選択しています。") + kCrLf + kCrLf + QDir::toNativeSeparators(folder),
                   btn::OkOnly | btn::Information, QStringLiteral("変更無し"));
            continue;
        }
        const QString base = SharedBaseDatabase(folder);
        // Its lock goes again unless the switch stands (a load that fails
        // raises).
        StepDbLock lock(base);
        if (ChkUsingDb(base)) {
            MsgBox(QStringLiteral("データベースは使用中です。") + kCrLf + kCrLf + QDir::toNativeSeparators(base) + kCrLf + kCrLf +
                       QStringLiteral("使用中のデータベースを閉じてから、再度、実行して下さい！"),
                   btn::OkOnly | btn::Exclamation, QStringLiteral("使用中"));
            return false;
        }
        // Nothing changes before the new folder's database is known to open.
        if (!sharedDatabaseOpens(folder, base) || UpdateSharePath(folder) != answer::Ok || !switchTo(folder, named))
            return false;
        lock.keep();
        return true;
    }
}

bool ReleaseSharedFolder()
{
    QString named;
    ShareFileRead(named);
    // Tested before the save question, so that nobody is asked about a roster when there is
    // nothing to release.
    if (named.isEmpty()) {
        MsgBox(QStringLiteral("すでに解除されています。"), btn::OkOnly | btn::Information, QStringLiteral("解除不要"));
        return false;
    }
    if (!SaveQuestionBeforeReplacing()) return false;
    if (MsgBox(QStringLiteral("共有設定ファイル(share_path.txt)をクリアします。") + kCrLf + kCrLf + QStringLiteral("よろしいですか？"),
               btn::OkCancel | btn::Question, QStringLiteral("共有解除")) != answer::Ok)
        return false;
    const QString folder = defaultShareFolder();
    // The default folder's database is found and tested before share_path.txt is emptied;
    // otherwise a missing one would be noticed only after the setting was gone.
    const QString base = SharedBaseDatabase(folder);
    if (base.isEmpty()) {
        MsgBox(QStringLiteral("「 ") + QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("App_Data/Shift_Db.mde"))) +
                   QStringLiteral(" 」が存在しません！"),
               btn::OkOnly | btn::Exclamation, QStringLiteral("参照フォルダ不正"));
        return false;
    }
    if (!sharedDatabaseOpens(folder, base)) return false;
    if (UpdateSharePath(QString()) != answer::Ok) return false;
    // By now the file is empty, so its former folder is handed over for the case that the switch
    // fails.
    if (!switchTo(folder, named)) return false;
    MsgBox(QStringLiteral("解除完了"), btn::OkOnly | btn::Information);
    return true;
}

int RepairAndCompact()
{
    // The filter is a row of caption and pattern pairs, each piece ended by a null character;
    // those are added as QChar(0) between the literals.
    const QString filter = QStringLiteral("データベースファイル(*.md?)") + QChar(0) + QStringLiteral("*.md?") + QChar(0) +
                           QStringLiteral("すべてのファイル(*.*)") + QChar(0) + QStringLiteral("*.*") + QChar(0);
    const QString answer = OpenFileDialog(gPaths.DbPath, 0, QStringLiteral("ファイル名の読込み"), filter, ofn::AllowMultiSelect);
    if (answer.isEmpty()) return 0;
    const QStringList parts = answer.split(QChar(0), Qt::SkipEmptyParts);
    QStringList files;
    // One part is a complete path. With several, the first is the folder and the rest are file
    // names: C:/Data, a.mdb, b.mde gives C:/Data/a.mdb and C:/Data/b.mde.
    if (parts.size() == 1) {
        files = parts;
    } else {
        for (qsizetype i = 1; i < parts.size(); ++i) files << QDir(parts.front()).filePath(parts[i]);
    }
    if (MsgBox(QStringLiteral("修復/最適化を開始します。") + kCrLf + kCrLf + QStringLiteral("よろしいですか？"),
               btn::OkCancel | btn::DefaultButton2 | btn::Question, QStringLiteral("開始確認")) != answer::Ok)
        return 0;
    ScopedNotice notice(QStringLiteral("修復／最適化中・・・・・"));
    int done = 0;
    for (const QString& f : files) {
        const QString error = CompactDb(f);
        if (!error.isEmpty()) {
            MsgBox(error + kCrLf + QStringLiteral("ファイル: ") + QDir::toNativeSeparators(f), btn::OkOnly | btn::Critical,
                   QStringLiteral("エラー発生"));
            // Files finished before the failure stay compacted and are counted: when the second of
            // three fails, the result is 1 and the third is not tried.
            return done;
        }
        ++done;
    }
    MsgBox(QStringLiteral("修復/最適化完了！"), btn::OkOnly | btn::Information);
    return done;
}

std::vector<PaletteRow> LoadPalette()
{
    OpenedCn();
    db::Recordset rs;
    rs.open(Cn(), QStringLiteral("SELECT \"No\", \"補色\" FROM \"T_ColorPalette\" ORDER BY \"No\""));
    std::vector<PaletteRow> out;
    for (int r = 0; r < rs.rows(); ++r) {
        bool ok1 = false, ok2 = false;
        PaletteRow row;
        row.no = static_cast<int>(rs.cell(r, 0).toInt64(&ok1));
        row.text = static_cast<int>(rs.cell(r, 1).toInt64(&ok2));
        // A row without a readable number is left out, since saving finds the record by it. An
        // unreadable text colour becomes 0 and the row stays.
        if (!ok1) continue;
        if (!ok2) row.text = 0;
        out.push_back(row);
    }
    return out;
}

int SavePalette(const std::vector<PaletteRow>& rows)
{
    try {
        db::Connection& cn = OpenedCn();
        // One transaction spans all rows and is committed after the last update. Records are found
        // by their No, so the order of the rows does not matter.
        db::Transaction tx(cn);
        for (const PaletteRow& r : rows)
            cn.execute(QStringLiteral("UPDATE \"T_ColorPalette\" SET \"補色\" = ?1 WHERE \"No\" = ?2"), {r.text, r.no});
        tx.commit();
    } catch (const RosError& e) {
        MsgBox(e.text(), btn::OkOnly | btn::Critical, QStringLiteral("frm保守"));
        return -1;
    }
    // Reached only after the commit, so a failed save adds no change key.
    ChangeFlagAdd(QStringLiteral("文字色"));
    return 0;
}

QStringList RandomSeriesItems()
{
    QStringList items;
    // Padding to three bytes gives "1  " and "-9 ". RandomSeriesText must pad the same way,
    // because the window finds the current choice by comparing the texts.
    for (int v = 1; v >= -9; --v) items << PadRightB(QString::number(v), 3);
    return items;
}

QString RandomSeriesText()
{
    bool ok = false;
    const Value stored = GetDt(QStringLiteral("T_プログラム設定値"), QStringLiteral("乱数系列"));
    // A null or empty value leaves ok false, so the next line takes 0 as it does for text that is
    // no number.
    double v = stored.isNull() || stored.isEmpty() ? 0 : stored.toReal(&ok);
    if (!ok) v = 0;
    // Rounded first, then limited: 2.4 becomes 2 and then 1, -3.5 becomes -4, and -12 becomes -9.
    const int n = static_cast<int>(std::min(1.0, std::max(-9.0, std::round(v))));
    return PadRightB(QString::number(n), 3);
}

void ChooseRandomSeries(const QString& text)
{
    bool ok = false;
    // The padding is trimmed before the conversion, so "-3 " stores -3. Text that is no whole
    // number stores nothing and leaves the menu mark alone.
    const int v = text.trimmed().toInt(&ok);
    if (!ok) return;
    PutDt(QStringLiteral("T_プログラム設定値"), QStringLiteral("乱数系列"), v);
    mainWindow().SetMenuChecked(QStringLiteral("mnuNoRandomize"), v < 0);
    if (v < 0)
        MsgBox(QStringLiteral("常に同一シフト表が作成荒れます。"), btn::OkOnly | btn::Information, QStringLiteral("固定の乱数系列"));
}

}  // namespace ros
