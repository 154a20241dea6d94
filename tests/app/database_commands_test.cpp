// The File menu's database commands that keep the current database: save
// as a sample (the copy opens with the current password and holds the
// saved roster and snapshot; names that exist, name the database in use or
// lie in a folder that cannot be written are refused before anything is
// stored) and the new database (both questions can cancel; the backup
// copy comes first and a failed one initialises nothing).
#include "ward_run.h"
#include "app/database_commands.h"
#include "common/colour_codes.h"
#include "common/state.h"
#include "maintenance/table_maintenance.h"
#include "model/workbook/prev_period.h"
#include "model/workbook/roster_layout.h"
#include "platform/db/connection.h"
#include "platform/os/durable_files.h"
#include "support/sync_fault.h"
#include "support/utf8_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <functional>

namespace ros::test {
namespace {

class DatabaseCommandsTest : public WardRunFixture {
protected:
    void SetUp() override
    {
        WardRunFixture::SetUp();
        if (HasFatalFailure()) return;
        QDir(tmp_.path()).mkpath(S("rezevu"));
        gPaths.SharePath = path(S("Shift"));
        QDir().mkpath(gPaths.SharePath);
        makeRosterByRun();
        if (HasFatalFailure()) return;
        // The run's roster counts as dealt with: the save question that
        // 新規作成 asks first about an unsaved one is tested with the other
        // commands that replace the sheet (roster_replace_question_test).
        gApp.ShiftUnsaved = false;
        ui_.allowAnyMsg(false);
    }
    void TearDown() override
    {
        SetFullResetEntry({});
        WardRefreshFixture::TearDown();
    }
    bool saidDone() const
    {
        for (const MsgBoxRequest& m : ui_.messages())
            if (m.prompt == S("保存完了")) return true;
        return false;
    }
    QString backupDir() const { return QDir(gPaths.SharePath).filePath(S("BackUp")); }
};

TEST_F(DatabaseCommandsTest, SaveAsSampleCopiesTheStoredDatabaseAndKeepsTheCurrentOne)
{
    // The database in use under the samples' extension, so that the dialog
    // can name it.
    CloseAllCn();
    ASSERT_TRUE(QFile::rename(CurrentDbFile(), path(S("ward.mde"))));
    gPaths.DbName = S("ward.mde");
    const QString current = CurrentDbFile();
    const QString target = path(S("rezevu/病棟_保存例.mde"));
    ui_.answerFile(target).answerMsg(answer::Ok, S("保存完了"));
    Sub_mnu作成例に保存();
    EXPECT_EQ(ui_.pending(), 0u);
    const FileDialogRequest& f = ui_.fileRequests().back();
    EXPECT_EQ(f.title, S("作成例の保存(名前を付けて)"));
    EXPECT_TRUE(f.fileName.contains(S("無題_202604010900")) || f.initialDir.contains(S("rezevu")));
    EXPECT_EQ(CurrentDbFile(), current);

    db::Connection cn;
    ASSERT_TRUE(cn.open(target, gPaths.Db_Password).ok());
    EXPECT_GT(cn.scalar(S("SELECT count(*) FROM \"T_勤務表\"")).toInt64(), 0);
    EXPECT_GT(cn.scalar(S("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name LIKE '%T_名簿' AND name <> 'T_名簿'"))
                  .toInt64(),
              0)
        << "the period's snapshot";
    cn.close();

    // Refused names: nothing stored, no "保存完了".
    const struct {
        QString file;
        const char* says;
    } refused[] = {
        {target, "既に存在"},
        {current, "使用中"},
        {path(S("no such folder/x.mde")), "書き込めません"},
    };
    for (const auto& r : refused) {
        ui_.answerFile(r.file).answerMsg(answer::Ok, S(r.says));
        Sub_mnu作成例に保存();
        EXPECT_EQ(ui_.pending(), 0u) << r.says;
        EXPECT_EQ(ui_.messages().back().title, S("作成例の保存")) << r.says;
    }
    EXPECT_TRUE(QFileInfo(current).isFile());
    // A cancelled dialog ends the command.
    const size_t shown = ui_.messages().size();
    ui_.answerFile(QString());
    Sub_mnu作成例に保存();
    EXPECT_EQ(ui_.messages().size(), shown);
}

TEST_F(DatabaseCommandsTest, NewDatabaseAsksTwiceBacksUpFirstAndThenInitialises)
{
    int resets = 0;
    SetFullResetEntry([&] {
        ++resets;
        return 0;
    });
    // The database open here is not the default one: the backup carries
    // its name and the question names it as the sample that is emptied.
    const QString current = CurrentDbFile();
    ASSERT_NE(QFileInfo(current).absoluteFilePath(), QFileInfo(BaseDbFile()).absoluteFilePath());
    const QString name = NewDatabaseBackupName();
    EXPECT_EQ(name, S("bk_") + QFileInfo(current).completeBaseName() + S("_20260401_0900.mde"));

    ui_.answerMsg(answer::Cancel, name);
    Sub_mnu新規作成();
    const MsgBoxRequest& first = ui_.messages().back();
    EXPECT_TRUE(first.prompt.contains(QDir::toNativeSeparators(backupDir()) + S("　フォルダに保存されます。")));
    EXPECT_TRUE(first.prompt.contains(S("現在開いている作成例")));
    EXPECT_TRUE(first.prompt.contains(QDir::toNativeSeparators(current)));
    EXPECT_EQ(first.buttons, btn::OkCancel | btn::DefaultButton2);
    ui_.answerMsg(answer::Ok, name).answerMsg(answer::Cancel, S("本当に、宜しいですね？"));
    Sub_mnu新規作成();
    EXPECT_EQ(ui_.messages().back().title, S("再確認"));
    EXPECT_EQ(resets, 0);
    EXPECT_FALSE(QFileInfo::exists(QDir(backupDir()).filePath(name)));

    ui_.allowAnyMsg(true);
    ui_.answerMsg(answer::Ok, name).answerMsg(answer::Ok, S("本当に"));
    Sub_mnu新規作成();
    ui_.allowAnyMsg(false);
    EXPECT_EQ(resets, 1);
    const QString backup = QDir(backupDir()).filePath(name);
    ASSERT_TRUE(QFileInfo(backup).isFile());
    db::Connection cn;
    EXPECT_TRUE(cn.open(backup, gPaths.Db_Password).ok());
    cn.close();
    QStringList titles;
    for (const MsgBoxRequest& m : ui_.messages()) titles << m.prompt.left(5) + S("|") + m.title;
    EXPECT_TRUE(titles.contains(S("初期化完了|ロスタリオ"))) << titles.join(S(";")).toStdString();
    EXPECT_EQ(ui_.messages().back().title, S("元に戻す方法"));
    // The backup window restores as the default database only: the
    // sample's copy is named with the way back by hand.
    EXPECT_TRUE(ui_.messages().back().prompt.contains(QDir::toNativeSeparators(current)));
    EXPECT_TRUE(ui_.messages().back().prompt.contains(S("上書きコピー")));

    // The same minute again: the copy takes the next numbered name, which
    // the question and the way back name, and the first copy stays.
    const QString next = S("bk_") + QFileInfo(current).completeBaseName() + S("_20260401_09001.mde");
    ui_.allowAnyMsg(true);
    ui_.answerMsg(answer::Ok, next).answerMsg(answer::Ok, S("本当に"));
    Sub_mnu新規作成();
    ui_.allowAnyMsg(false);
    EXPECT_EQ(resets, 2);
    EXPECT_EQ(ui_.pending(), 0u);
    EXPECT_TRUE(QFileInfo(QDir(backupDir()).filePath(next)).isFile());
    EXPECT_TRUE(ui_.messages().back().prompt.contains(QDir::toNativeSeparators(QDir(backupDir()).filePath(next))));
    EXPECT_TRUE(QFileInfo(backup).isFile());

    // A failed initialisation says so.
    clock_.advance(60000);
    SetFullResetEntry([] { return -1; });
    ui_.answerMsg(answer::Ok).answerMsg(answer::Ok).answerMsg(answer::Ok, S("初期化失敗！"));
    Sub_mnu新規作成();
    EXPECT_EQ(ui_.pending(), 0u);
}

// The safety copy of 新規作成 is the only copy of the data before the
// reset: it is synced with its folder first. A disk that fails either sync
// with an input/output error stops the command with "57 デバイス I/O エラー
// です。", the file or folder and that nothing was reset, and leaves no
// copy that may not last; with both syncs passing the reset is made and
// its creation priority stored with it.
TEST_F(DatabaseCommandsTest, NewDatabaseWhoseSafetyCopyCannotBeSyncedResetsNothing)
{
    SetFullResetEntry([] { return 全て初期化(true); });
    ASSERT_FALSE(OpenCn());
    const qint64 members = Cn().scalar(S("SELECT COUNT(*) FROM \"T_名簿\"")).toInt64();
    ASSERT_GT(members, 0);
    CloseAllCn();
    const QString backup = QDir(backupDir()).filePath(NewDatabaseBackupName());
    int k = 1;
    for (; k <= 5; ++k) {
        SCOPED_TRACE("sync " + std::to_string(k));
        ui_.allowAnyMsg(true);
        ui_.answerMsg(answer::Ok).answerMsg(answer::Ok, S("本当に"));
        const size_t shown = ui_.messages().size();
        bool hit = false;
        {
            ScopedSyncFault fault(k);
            Sub_mnu新規作成();
            hit = fault.hit();
        }
        ASSERT_FALSE(OpenCn());
        if (!hit) {
            EXPECT_EQ(Cn().scalar(S("SELECT COUNT(*) FROM \"T_名簿\"")).toInt64(), 0);
            EXPECT_EQ(GetDt(S("T_基本設定"), S("確保優先")).toInt64(), 2);
            EXPECT_TRUE(QFileInfo(backup).isFile());
            break;
        }
        QString said;
        for (size_t i = shown; i < ui_.messages().size(); ++i)
            if (ui_.messages()[i].title == S("バックアップエラー")) said = ui_.messages()[i].prompt;
        std::printf("EIO at 新規作成 sync %d: %s\n", k, said.toUtf8().constData());
        EXPECT_TRUE(said.startsWith(S("57 デバイス I/O エラーです。"))) << said.toStdString();
        // The copy's own sync, then its folder's.
        EXPECT_TRUE(said.contains((k == 1 ? QDir::toNativeSeparators(backup) : QDir::toNativeSeparators(backupDir())) + S("\r\n")))
            << said.toStdString();
        EXPECT_TRUE(said.endsWith(S("初期化は行いませんでした。"))) << said.toStdString();
        EXPECT_EQ(Cn().scalar(S("SELECT COUNT(*) FROM \"T_名簿\"")).toInt64(), members);
        EXPECT_FALSE(QFileInfo::exists(backup));
        CloseAllCn();
    }
    EXPECT_EQ(k, 3) << "the copy and its folder, each synced once";
}

// A BackUp that cannot take the safety copy: a file, a link to a file or
// to nothing, a folder that may not be written. The box names the folder
// and what is wrong, nothing is reset and nothing in BackUp's place is
// touched. A link to a folder is a folder: the copy is made there.
TEST_F(DatabaseCommandsTest, NewDatabaseNamesWhatIsWrongWithTheBackupFolderAndResetsNothing)
{
    int resets = 0;
    SetFullResetEntry([&] {
        ++resets;
        return 0;
    });
    const QString outside = path(S("outside"));
    QDir().mkpath(outside);
    const QString aFile = QDir(outside).filePath(S("notes.txt"));
    {
        QFile f(aFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("someone's notes");
    }
    const QString dir = backupDir();
    const auto makeFile = [&] {
        QFile f(dir);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("in the way");
    };
    static QByteArray refused;
    const struct {
        const char* name;
        std::function<void()> make;
        QString says;
    } cases[] = {
        {"a file", makeFile, S("バックアップのフォルダの位置にファイルがあります。フォルダではないため")},
        {"a link to a file", [&] { ASSERT_TRUE(QFile::link(aFile, dir)); },
         S("ファイル ") + QDir::toNativeSeparators(aFile) + S(" を指すリンクがあります。")},
        {"a link to nothing", [&] { ASSERT_TRUE(QFile::link(path(S("gone")), dir)); }, S("存在しない")},
        {"a folder that may not be written",
         [&] {
             ASSERT_TRUE(QDir().mkpath(dir));
             refused = QFile::encodeName(dir);
             durable::SetFaultHook(
                 [](durable::Step step, const QByteArray& p) { return step == durable::Step::Create && p == refused ? EACCES : 0; });
         },
         S("バックアップのフォルダに書き込めません（書き込みが許可されていません）。")},
    };
    ASSERT_FALSE(OpenCn());
    const qint64 members = Cn().scalar(S("SELECT COUNT(*) FROM \"T_名簿\"")).toInt64();
    CloseAllCn();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        ui_.answerMsg(answer::Ok).answerMsg(answer::Ok, S("本当に")).answerMsg(answer::Ok, S("バックアップエラー"));
        Sub_mnu新規作成();
        durable::SetFaultHook(nullptr);
        EXPECT_EQ(ui_.pending(), 0u);
        const QString said = ui_.messages().back().prompt;
        EXPECT_TRUE(said.startsWith(QDir::toNativeSeparators(dir) + S("\r\n"))) << said.toStdString();
        EXPECT_TRUE(said.contains(c.says)) << said.toStdString();
        EXPECT_TRUE(said.endsWith(S("初期化は行いませんでした。"))) << said.toStdString();
        EXPECT_EQ(resets, 0);
        ASSERT_FALSE(OpenCn());
        EXPECT_EQ(Cn().scalar(S("SELECT COUNT(*) FROM \"T_名簿\"")).toInt64(), members);
        CloseAllCn();
        if (QFileInfo(dir).isDir() && !QFileInfo(dir).isSymLink()) {
            EXPECT_TRUE(QDir(dir).isEmpty());
            QDir().rmdir(dir);
        } else {
            QFile::remove(dir);
        }
    }
    QFile f(aFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("someone's notes"));
    // A link to a folder: the copy in the folder it leads to.
    ASSERT_TRUE(QFile::link(outside, dir));
    ui_.allowAnyMsg(true);
    ui_.answerMsg(answer::Ok).answerMsg(answer::Ok, S("本当に"));
    Sub_mnu新規作成();
    EXPECT_EQ(resets, 1);
    EXPECT_TRUE(QFileInfo(QDir(outside).filePath(NewDatabaseBackupName())).isFile());
}

// With the default database open, the backup is bk_shift_db_… and the way
// back is the backup window's restore.
TEST_F(DatabaseCommandsTest, NewDatabaseOnTheDefaultDatabaseNamesItAndItsRestore)
{
    int resets = 0;
    SetFullResetEntry([&] {
        ++resets;
        return 0;
    });
    CloseAllCn();
    const QString file = QDir(gPaths.DbPath).filePath(S("shift_db.mde"));
    ASSERT_TRUE(QFile::rename(CurrentDbFile(), file));
    gPaths.DbName = gPaths.DbNameOrg = S("shift_db.mde");
    gPaths.BaseDbPath = gPaths.DbPath;
    const QString name = NewDatabaseBackupName();
    EXPECT_EQ(name, S("bk_shift_db_20260401_0900.mde"));
    ui_.allowAnyMsg(true);
    ui_.answerMsg(answer::Ok, name).answerMsg(answer::Ok, S("本当に"));
    Sub_mnu新規作成();
    EXPECT_EQ(resets, 1);
    EXPECT_TRUE(QFileInfo(QDir(backupDir()).filePath(name)).isFile());
    QString first, last;
    for (const MsgBoxRequest& m : ui_.messages()) {
        if (m.prompt.contains(name) && first.isEmpty()) first = m.prompt;
        last = m.prompt;
    }
    EXPECT_TRUE(first.contains(S("既定のデータベース"))) << first.toStdString();
    EXPECT_TRUE(first.contains(QDir::toNativeSeparators(file)));
    EXPECT_TRUE(last.contains(S("[バックアップと復元]から"))) << last.toStdString();
    EXPECT_FALSE(last.contains(S("上書きコピー")));
}

// 新規作成 with the real initialisation: the new workplace is on the coming
// month (the clock says 1 April 2026: May, 31 days) in the database, the
// model and the sheet, and a creation run there says that kinds and
// members are missing instead of doing nothing.
// The new database keeps no copy of any month: the month the workplace
// left, with what was committed there (夜 renamed N), stays whole in the
// safety copy, which the restore brings back.
TEST_F(DatabaseCommandsTest, NewDatabaseOpensOnTheComingMonthAndTheRunSaysWhatIsMissing)
{
    SetFullResetEntry([] { return 全て初期化(true); });
    ASSERT_FALSE(OpenCn());
    Cn().execute(S("UPDATE \"T_勤務種別表\" SET \"略称\" = 'N' WHERE \"略称\" = '夜'"));
    const qint64 leftYear = GetDt(S("T_PrimeData"), S("作成年")).toInt64();
    const qint64 leftMonth = GetDt(S("T_PrimeData"), S("作成月")).toInt64();
    const QString backup = QDir(backupDir()).filePath(NewDatabaseBackupName());
    ui_.allowAnyMsg(true);
    ui_.answerMsg(answer::Ok).answerMsg(answer::Ok);
    Sub_mnu新規作成();
    ASSERT_FALSE(OpenCn());
    for (const QString& t : Cn().tables()) EXPECT_FALSE(t.contains(QRegularExpression(S("^[0-9]{6}_")))) << t.toStdString();
    {
        db::Connection kept;
        ASSERT_TRUE(kept.open(backup, gPaths.Db_Password).ok());
        EXPECT_EQ(kept.scalar(S("SELECT \"作成年\" * 100 + \"作成月\" FROM \"T_PrimeData\"")).toInt64(), leftYear * 100 + leftMonth);
        EXPECT_EQ(kept.scalar(S("SELECT count(*) FROM \"T_勤務種別表\" WHERE \"略称\" = 'N'")).toInt64(), 1);
    }
    EXPECT_EQ(GetDt(S("T_PrimeData"), S("作成年")).toInt64(), 2026);
    EXPECT_EQ(GetDt(S("T_PrimeData"), S("作成月")).toInt64(), 5);
    EXPECT_EQ(GetDt(S("T_PrimeData"), S("月日数")).toInt64(), 31);
    EXPECT_EQ(gModel.作成年, 2026);
    EXPECT_EQ(gModel.作成月, 5);
    EXPECT_EQ(gModel.Day_Cnt, 31);
    EXPECT_EQ(NamedRange(S("月")).value().toText(), S("5"));
    ASSERT_FALSE(OpenCn());
    EXPECT_EQ(Cn().scalar(S("SELECT COUNT(*) FROM \"T_名簿\"")).toInt64(), 0);

    const size_t before = ui_.messages().size();
    cmd勤務表作成_Click();
    ASSERT_EQ(ui_.messages().size(), before + 1);
    const MsgBoxRequest& said = ui_.messages().back();
    EXPECT_TRUE(said.prompt.contains(S("勤務種別とシフト対象のメンバーが登録されていないため"))) << said.prompt.toStdString();
    EXPECT_TRUE(said.prompt.contains(S("[勤務種別]と[名簿設定]"))) << said.prompt.toStdString();
    EXPECT_FALSE(gCreation.running);
    EXPECT_TRUE(gApp.ProcStatus.isEmpty());
}

// The sheet after 新規作成 shows the new database: the previous-period
// block and the past totals as its settings say, with its abbreviations
// and colours (here a reset that leaves the past totals off and 日勤
// renamed and recoloured).
TEST_F(DatabaseCommandsTest, NewDatabaseShowsTheNewSettingsAbbreviationsAndColours)
{
    using namespace ros::book;
    SetFullResetEntry([] {
        if (OpenCn()) return -1;
        Cn().execute(S("UPDATE \"T_基本設定\" SET \"過去累計使用\" = 0"));
        Cn().execute(S("UPDATE \"T_勤務種別表\" SET \"略称\" = 'Ｄ', \"色\" = 33 WHERE \"No\" = 2"));
        return 0;
    });
    xl::Worksheet& s = *xlSheet;
    ASSERT_EQ(s.cells(rDate, cFirstPast).text(), PastTotalsHeading(true));
    // The new workplace starts on the coming month: with the clock in the
    // month before the ward's, that is the ward's own, whose previous month
    // is stored.
    const QDate period(gModel.作成年, gModel.作成月, 1);
    clock_.setNow(QDateTime(period.addMonths(-1).addDays(9), QTime(9, 0)));
    ui_.allowAnyMsg(true);
    ui_.answerMsg(answer::Ok).answerMsg(answer::Ok);
    Sub_mnu新規作成();
    EXPECT_EQ(s.cells(rDate, cFirstPast).text(), PastTotalsHeading(false));
    EXPECT_EQ(s.cells(rHoliday, cFirstPrev).text(), PrevPeriodHeading(true));
    EXPECT_TRUE(NamedRange(S("過去計")).cell(1, 32).text().isEmpty()) << "past totals cleared";
    const xl::Range block = NamedRange(S("先月_結果"));
    int renamed = 0, old = 0;
    for (int r = 1; r <= gModel.Mem_Rows; ++r)
        for (int c = 1; c <= 31; ++c) {
            const QString t = block.cell(r, c).text();
            if (t == S("日")) ++old;
            if (t != S("Ｄ")) continue;
            ++renamed;
            EXPECT_EQ(block.cell(r, c).format().fill, ColorCodeToRgb(33)) << r << "," << c;
        }
    EXPECT_GT(renamed, 0);
    EXPECT_EQ(old, 0);
}

}  // namespace
}  // namespace ros::test
