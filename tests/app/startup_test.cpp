#include "app/main_form_ui.h"
#include "app/commands.h"
#include "app/editor_frame.h"
#include "app/startup.h"
#include "app/workbook_events.h"
#include "engine/run_host.h"
#include "common/program_end.h"
#include "common/state.h"
#include "common/window_activation.h"
#include "model/model_state.h"
#include "model/workbook/workbook_bridge.h"
#include "platform/sheet/sheet_window_ui.h"
#include "model/workbook/workbook_handles.h"
#include "platform/db/connection.h"
#include "sheet_runs/host.h"
#include "store/connections.h"
#include "store/db_release.h"
#include "common/logs.h"
#include "store/base_settings.h"
#include "store/password_file.h"
#include "store/settings.h"
#include "support/fixture.h"
#include "support/scripted_ui.h"
#include "program_folder.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QPushButton>
#include <QTextStream>

#include <functional>

namespace ros::test {
namespace {

class StartupTest : public StateFixture {
protected:
    StartupTest()
        : endHandler_([this](int code) { exitCodes.push_back(code); })
    {
        ResetLogState();
        gStart = StartupState();
        setMainWindow(&form);
        setAppWindow(&form);
    }
    ~StartupTest() override
    {
        setMainWindow(nullptr);
        setAppWindow(nullptr);
        form.closeRosterWindow();
        UnbindWorkbookEvents();
        ReleaseXlApps();
        CloseAllCn();
        ReleaseAllDbLocks();
        ClearCommands();
    }

    QStringList bootLog() const
    {
        QFile f(path(QStringLiteral("log/log_boot.txt")));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    // The command table is filled before the window is built, as the
    // program does.
    struct Commands {
        Commands() { InstallMainCommands(); }
    };
    std::vector<int> exitCodes;
    ScopedEndProgramHandler endHandler_;
    Commands commands_;
    frm勤務管理 form;
};

TEST_F(StartupTest, WholeStartReachesIdleOnTheEmptyWorkplace)
{
    makeProgramFolder(tmp_.path(), false);
    ScriptedUi ui;
    ui.allowAnyMsg();
    ASSERT_EQ(RunStartup(QString()), StartupOutcome::Idle);
    // The database was released for the user's first command.
    EXPECT_FALSE(Cn().isOpen());
    EXPECT_TRUE(exitCodes.empty());
    EXPECT_TRUE(gApp.ProcStatus.isEmpty());
    EXPECT_EQ(gPaths.DbName, QStringLiteral("shift_db.mde"));
    EXPECT_EQ(GetDt(QStringLiteral("T_PrimeData"), QStringLiteral("MyVer")).toText(), QStringLiteral("Ver0.10"));
    const QStringList log = bootLog();
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(log.first().startsWith(QStringLiteral("-- Start Init "))) << log.first().toStdString();
    EXPECT_TRUE(log.last().contains(QStringLiteral("-- End Init "))) << log.last().toStdString();
    EXPECT_TRUE(log.join(QLatin1Char('\n')).contains(QStringLiteral("Call AddTableField")));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("ロスタリオ　Ver0.10"));
    EXPECT_EQ(form.action(QStringLiteral("mnu作成例の読込"))->text(), QStringLiteral("rezevuの読込"));
    ASSERT_NE(form.rosterWindow(), nullptr);
    EXPECT_TRUE(form.rosterWindow()->isVisible());
    ASSERT_NE(xlSheet, nullptr);
    EXPECT_EQ(xlBook->name(QStringLiteral("DbName")).value().toText(), QStringLiteral("shift_db.mde"));
    EXPECT_TRUE(xlSheet->isProtected());
    EXPECT_TRUE(HoldsDbLock(BaseDbFile()));
    // Without log files the viewers are disabled.
    EXPECT_FALSE(form.action(QStringLiteral("mnu実行結果ログ表示"))->isEnabled());
    for (const auto& m : ui.messages()) ADD_FAILURE() << "unexpected box: " << m.prompt.toStdString();
}

TEST_F(StartupTest, ASampleNamedOnTheCommandLineBecomesTheCurrentDatabase)
{
    makeProgramFolder(tmp_.path());
    ScriptedUi ui;
    ui.allowAnyMsg();
    ASSERT_EQ(RunStartup(QStringLiteral("\"ward.mde\"")), StartupOutcome::Idle);
    EXPECT_EQ(gPaths.DbName, QStringLiteral("ward.mde"));
    EXPECT_EQ(QDir(gPaths.DbPath), QDir(path(QStringLiteral("rezevu"))));
    EXPECT_EQ(GetDtFromBase(QStringLiteral("T_設定値"), QStringLiteral("前回使用DB")).toText(), QStringLiteral("ward.mde"));
    EXPECT_TRUE(form.rosterWindow()->windowTitle().contains(QStringLiteral("東病棟")));
    EXPECT_TRUE(form.rosterWindow()->windowTitle().contains(QStringLiteral("ward.mde")));
    EXPECT_GT(gModel.Mem_Cnt, 0);
}

TEST_F(StartupTest, TheDefaultDatabaseCommandGoesBackToTheBaseDatabase)
{
    makeProgramFolder(tmp_.path());
    ScriptedUi ui;
    ui.allowAnyMsg();
    ASSERT_EQ(RunStartup(QStringLiteral("ward.mde")), StartupOutcome::Idle);
    ASSERT_EQ(gPaths.DbName, QStringLiteral("ward.mde"));
    ScriptedUi answers;
    answers.answerMsg(answer::Ok, QStringLiteral("既定のデータベースに戻します。"));
    answers.allowAnyMsg();
    form.action(QStringLiteral("mnu既定のデータベース"))->trigger();
    EXPECT_EQ(gPaths.DbName, QStringLiteral("shift_db.mde"));
    EXPECT_EQ(QDir(gPaths.DbPath), QDir(path(QStringLiteral("Shift/App_Data"))));
    EXPECT_EQ(GetDtFromBase(QStringLiteral("T_設定値"), QStringLiteral("前回使用DB")).toText(), QString());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("ロスタリオ"));
    EXPECT_EQ(xlBook->name(QStringLiteral("DbName")).value().toText(), QStringLiteral("shift_db.mde"));
}

TEST_F(StartupTest, TheSampleMenuOpensTheDatabaseChosenInTheChooser)
{
    makeProgramFolder(tmp_.path());
    ScriptedUi ui;
    ui.allowAnyMsg();
    ASSERT_EQ(RunStartup(QString()), StartupOutcome::Idle);
    ASSERT_EQ(gPaths.DbName, QStringLiteral("shift_db.mde"));
    ScriptedUi answers;
    answers.allowAnyMsg();
    answers.answerDecision(QStringLiteral("frm作成例"), Value(QString()));
    form.action(QStringLiteral("mnu作成例の読込"))->trigger();  // cancelled
    EXPECT_EQ(gPaths.DbName, QStringLiteral("shift_db.mde"));
    answers.answerDecision(QStringLiteral("frm作成例"), Value(QStringLiteral("ward.mde")));
    form.action(QStringLiteral("mnu作成例の読込"))->trigger();
    EXPECT_EQ(gPaths.DbName, QStringLiteral("ward.mde"));
    EXPECT_EQ(QDir(gPaths.DbPath), QDir(path(QStringLiteral("rezevu"))));
    EXPECT_EQ(GetDtFromBase(QStringLiteral("T_設定値"), QStringLiteral("前回使用DB")).toText(), QStringLiteral("ward.mde"));
}

TEST_F(StartupTest, ASampleNameWithAPathIsRefusedAndTheBaseDatabaseStays)
{
    makeProgramFolder(tmp_.path());
    for (const QString& bad : {QStringLiteral("../Shift/App_Data/shift_db.mde"), QStringLiteral("sub/ward.mde"),
                               QStringLiteral("..\\ward.mde")}) {
        SCOPED_TRACE(bad.toStdString());
        ScriptedUi ui;
        ui.answerMsg(answer::Ok, QStringLiteral("ファイル名"));
        ui.allowAnyMsg();
        ASSERT_EQ(RunStartup(bad), StartupOutcome::Idle);
        EXPECT_EQ(gPaths.DbName, QStringLiteral("shift_db.mde"));
        EXPECT_EQ(GetDtFromBase(QStringLiteral("T_設定値"), QStringLiteral("前回使用DB")).toText(), QString());
        form.closeRosterWindow();
        UnbindWorkbookEvents();
        ReleaseXlApps();
        CloseAllCn();
        ReleaseAllDbLocks();
    }
}

struct FailureCase {
    const char* name;
    std::function<void(const QString& folder)> prepare;
    const char* expectedTitle;
    StartupOutcome outcome;
    bool wrongPassword = false;  // answer the password question with Cancel
};

class StartupFailureTest : public StartupTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(StartupFailureTest, ShowsItsMessageAndEnds)
{
    const FailureCase& c = GetParam();
    c.prepare(tmp_.path());
    ScriptedUi ui;
    if (c.wrongPassword) ui.answerMsg(answer::No, QStringLiteral("パスワードが一致しないか、ファイルが壊れています。"));
    ui.allowAnyMsg();
    EXPECT_EQ(RunStartup(QString()), c.outcome);
    ASSERT_EQ(exitCodes.size(), 1u);
    EXPECT_NE(exitCodes[0], 0);
    bool seen = false;
    for (const auto& m : ui.messages()) seen = seen || m.title == QString::fromUtf8(c.expectedTitle);
    EXPECT_TRUE(seen) << "no box titled " << c.expectedTitle;
    EXPECT_FALSE(form.isVisible());
}

// A lock held by another user of the database (a lock object of its own,
// as another process would hold it).
void holdLockElsewhere(const QString& db)
{
    static QLockFile* other = nullptr;
    delete other;
    other = new QLockFile(DbLockPath(db));
    ASSERT_TRUE(other->tryLock(0));
}

const FailureCase kFailures[] = {
    {"NoDatabase", [](const QString&) {}, "データベース無し", StartupOutcome::Fatal},
    {"NoSharedFolder",
     [](const QString& f) { makeWorkplaceDb(QDir(f).filePath(QStringLiteral("Other/App_Data/shift_db.mde")), DefaultDbPassword()); },
     "データベース無し", StartupOutcome::Fatal},
    {"InUse",
     [](const QString& f) {
         makeProgramFolder(f, false);
         holdLockElsewhere(baseDbFile(f));
     },
     "使用中", StartupOutcome::InUse},
    {"WrongPassword",
     [](const QString& f) {
         makeProgramFolder(f, false);
         gPaths.SharePath = QDir(f).filePath(QStringLiteral("Shift"));
         SaveDbPasswordTo(QDir(gPaths.SharePath).filePath(QStringLiteral("DbPass")), QStringLiteral("another"));
     },
     "再起動要", StartupOutcome::Fatal, true},
    {"UnreadablePasswordFile",
     [](const QString& f) {
         makeProgramFolder(f, false);
         // Something that cannot be read as the password file.
         QDir().mkpath(QDir(f).filePath(QStringLiteral("Shift/DbPass")));
     },
     "パスワードファイル", StartupOutcome::Fatal},
    {"NotADatabase",
     [](const QString& f) {
         QDir().mkpath(QDir(f).filePath(QStringLiteral("Shift/App_Data")));
         QFile p(baseDbFile(f));
         ASSERT_TRUE(p.open(QIODevice::WriteOnly));
         p.write(QByteArray(1000, 'x'));
     },
     "ログインエラー", StartupOutcome::Fatal},
};

INSTANTIATE_TEST_SUITE_P(Cases, StartupFailureTest, ::testing::ValuesIn(kFailures),
                         [](const auto& param) { return std::string(param.param.name); });

// The base database that does not open, by what is wrong with it: a file
// that is no database file, a damaged one and one of another password each
// get their own box, naming the file; only the password case offers the
// password change. However the start ends, no lock of this start stays.
TEST_F(StartupTest, NotADatabaseFileDamageAndAnotherPasswordGetTheirOwnBoxAndLeaveNoLock)
{
    const auto writeBytes = [](const QString& f, const QByteArray& b) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(b);
    };
    const struct {
        const char* name;
        std::function<void(const QString& base, const QString& folder)> damage;
        const char* title;
        const char* says;
        bool offersPasswordChange;
    } cases[] = {
        {"a text of 4096 bytes", [&](const QString& b, const QString&) { writeBytes(b, QByteArray(4096, 'a')); }, "ログインエラー",
         "データベースファイルではありません", false},
        {"an empty file", [&](const QString& b, const QString&) { writeBytes(b, QByteArray()); }, "ログインエラー",
         "データベースファイルではありません", false},
        {"cut inside a page",
         [&](const QString& b, const QString&) {
             QFile f(b);
             ASSERT_TRUE(f.open(QIODevice::ReadOnly));
             const QByteArray whole = f.readAll();
             f.close();
             writeBytes(b, whole.left(whole.size() - 300));
         },
         "ログインエラー", "壊れています", false},
        {"another password",
         [](const QString&, const QString& folder) {
             SaveDbPasswordTo(QDir(folder).filePath(QStringLiteral("Shift/DbPass")), QStringLiteral("another"));
         },
         "再起動要", "パスワードが一致しないか", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(tmp_.path()).removeRecursively();
        QDir().mkpath(tmp_.path());
        exitCodes.clear();
        ReleaseAllDbLocks();
        makeProgramFolder(tmp_.path(), false);
        const QString base = baseDbFile(tmp_.path());
        c.damage(base, tmp_.path());
        ScriptedUi ui;
        ui.allowAnyMsg();  // the password question's default is "no"
        EXPECT_EQ(RunStartup(QString()), StartupOutcome::Fatal);
        bool found = false, question = false;
        for (const MsgBoxRequest& m : ui.messages()) {
            if (m.title == QString::fromUtf8(c.title) || m.prompt.contains(QString::fromUtf8(c.says))) {
                if (m.prompt.contains(QString::fromUtf8(c.says)) && m.prompt.contains(QDir::toNativeSeparators(base))) found = true;
            }
            if (m.prompt.contains(QStringLiteral("パスワードファイルのパスワードを変更する場合"))) question = true;
        }
        EXPECT_TRUE(found);
        EXPECT_EQ(question, c.offersPasswordChange);
        ASSERT_EQ(exitCodes.size(), 1u);
        EXPECT_FALSE(HoldsDbLock(base));
        EXPECT_FALSE(QFile::exists(DbLockPath(base)));
    }
}

// A last-used sample that does not load at start (gone, not a database
// file, another password) leaves the saved name as it was: the start goes
// on with the base database, and the next start tries the sample again.
TEST_F(StartupTest, AFailedLoadOfTheLastUsedSampleKeepsItsSavedName)
{
    const struct {
        const char* name;
        std::function<void(const QString& sample)> spoil;
    } cases[] = {
        {"gone", [](const QString& f) { QFile::remove(f); }},
        {"not a database file",
         [](const QString& f) {
             QFile file(f);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write(QByteArray(4096, 'a'));
         }},
        {"another password",
         [](const QString& f) {
             QFile::remove(f);
             makeWorkplaceDb(f, QStringLiteral("another"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(tmp_.path()).removeRecursively();
        QDir().mkpath(tmp_.path());
        makeProgramFolder(tmp_.path());
        {
            db::Connection cn;
            ASSERT_TRUE(cn.open(baseDbFile(tmp_.path()), DefaultDbPassword()).ok());
            cn.execute(QStringLiteral("UPDATE \"T_設定値\" SET \"前回使用DB\" = 'ward.mde', \"前回使用DB自動起動\" = 1"));
        }
        c.spoil(path(QStringLiteral("rezevu/ward.mde")));
        ScriptedUi ui;
        ui.allowAnyMsg();
        ASSERT_EQ(RunStartup(QString()), StartupOutcome::Idle);
        EXPECT_EQ(gPaths.DbName, QStringLiteral("shift_db.mde"));
        EXPECT_EQ(GetDtFromBase(QStringLiteral("T_設定値"), QStringLiteral("前回使用DB")).toText(), QStringLiteral("ward.mde"));
        form.closeRosterWindow();
        UnbindWorkbookEvents();
        ReleaseXlApps();
        CloseAllCn();
        ReleaseAllDbLocks();
    }
}

// What a cut-off restore, import or table import left beside the base
// database, in the backup folder and beside the sample the start opens is
// removed at start, with a line in the start's log; other files stay. A
// database held back by an import that cannot be put back (here no
// database at all) is kept, and the start says so.
TEST_F(StartupTest, TheStartRemovesLeftoversOfACutOffRestoreOrImport)
{
    makeProgramFolder(tmp_.path());
    const QString base = baseDbFile(tmp_.path());
    const QString sample = path(QStringLiteral("rezevu/ward.mde"));
    const QString data = QFileInfo(base).absolutePath();
    QDir().mkpath(path(QStringLiteral("Shift/BackUp")));
    const QStringList ours = {base + QStringLiteral(".restore.part"), base + QStringLiteral(".restore.part-journal"),
                              base + QStringLiteral(".import.part"), base + QStringLiteral(".import.old.part"), QDir(data).filePath(QStringLiteral("tmp_shift_db.mde")),
                              QDir(data).filePath(QStringLiteral("tmp_shift_db.mde-journal")),
                              path(QStringLiteral("Shift/BackUp/shift_db_20260101_0900_x.mde.part")),
                              sample + QStringLiteral(".import.part"), sample + QStringLiteral(".import.part-journal"),
                              path(QStringLiteral("rezevu/tmp_ward.mde"))};
    const QStringList others = {base + QStringLiteral(".mine"), path(QStringLiteral("Shift/BackUp/mine.part")),
                                path(QStringLiteral("rezevu/tmp_other.mde")), base + QStringLiteral(".import.old")};
    for (const QString& f : ours + others) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(2048, 'x'));
    }
    ScriptedUi ui;
    ui.allowAnyMsg();
    ASSERT_EQ(RunStartup(QStringLiteral("ward.mde")), StartupOutcome::Idle);
    EXPECT_EQ(gPaths.DbName, QStringLiteral("ward.mde"));
    for (const QString& f : ours) EXPECT_FALSE(QFile::exists(f)) << f.toStdString();
    for (const QString& f : others) EXPECT_TRUE(QFile::exists(f)) << f.toStdString();
    const QString text = bootLog().join(u'\n');
    for (const QString& f : ours) EXPECT_TRUE(text.contains(QDir::toNativeSeparators(f))) << f.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("戻せないため残します"))) << text.toStdString();
    int told = 0;
    for (const MsgBoxRequest& m : ui.messages())
        told += m.prompt.contains(QDir::toNativeSeparators(base + QStringLiteral(".import.old")));
    EXPECT_EQ(told, 1);
}

// An import cut off after its database took the name and before it had
// finished (here at the rename of its mark of completion, whose temporary
// is left): the start puts the database from before it back (the imported
// one's journal never played into it), removes the mark's temporary, logs
// both and says so, its box shown only once nothing of the import is left
// beside the database (a start ended at the box leaves nothing behind).
TEST_F(StartupTest, TheStartPutsBackTheDatabaseOfAnImportThatDidNotFinish)
{
    makeProgramFolder(tmp_.path(), false);
    const QString base = baseDbFile(tmp_.path());
    const auto workplace = [&] {
        db::Connection cn;
        EXPECT_TRUE(cn.open(base, DefaultDbPassword()).ok());
        return cn.scalar(QStringLiteral("SELECT \"事業所名\" FROM \"T_基本設定\"")).toText();
    };
    {
        db::Connection cn;
        ASSERT_TRUE(cn.open(base, DefaultDbPassword()).ok());
        cn.execute(QStringLiteral("UPDATE \"T_基本設定\" SET \"事業所名\" = '取込前'"));
    }
    ASSERT_TRUE(QFile::copy(base, base + QStringLiteral(".import.old")));
    {
        db::Connection cn;
        ASSERT_TRUE(cn.open(base, DefaultDbPassword()).ok());
        cn.execute(QStringLiteral("UPDATE \"T_基本設定\" SET \"事業所名\" = '取込後'"));
    }
    {
        // What the imported database's refresh left of its write.
        QFile journal(base + QStringLiteral("-journal"));
        ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
        journal.write(QByteArray(512, '\0'));
    }
    // The mark of completion, written and synced, cut off at its rename.
    const QString markTemp = base + QStringLiteral(".import.done.Ab12Cd");
    {
        QFile mark(markTemp);
        ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
        mark.write("finished\n");
    }
    // At each box: what lies beside the database then, and the database.
    const QDir data(QFileInfo(base).absolutePath());
    std::vector<std::pair<QString, QString>> boxes;  // prompt, what was beside it
    ScriptedUi ui;
    ui.allowAnyMsg();
    ui.atMsg = [&](const MsgBoxRequest& r) {
        QStringList left = data.entryList({QStringLiteral("shift_db.mde.*")}, QDir::Files | QDir::Hidden);
        left.removeAll(QStringLiteral("shift_db.mde.lock"));
        boxes.emplace_back(r.prompt, left.join(u',') + u'|' + workplace());
    };
    ASSERT_EQ(RunStartup(QString()), StartupOutcome::Idle);
    CloseAllCn();
    EXPECT_EQ(workplace(), QStringLiteral("取込前"));
    EXPECT_FALSE(QFile::exists(base + QStringLiteral(".import.old")));
    EXPECT_FALSE(QFile::exists(markTemp));
    int told = 0;
    for (const auto& [prompt, beside] : boxes) {
        if (!prompt.contains(QStringLiteral("インポートは完了しませんでした"))) continue;
        ++told;
        EXPECT_EQ(beside, QStringLiteral("|取込前"));
    }
    EXPECT_EQ(told, 1);
    const QString log = bootLog().join(u'\n');
    EXPECT_TRUE(log.contains(QStringLiteral("完了しなかったインポートの前のデータベースを戻しました"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("を削除しました: ") + QDir::toNativeSeparators(markTemp))) << log.toStdString();
}

// The sample load whose name cannot be kept in the base database: one box,
// the sample open, the last-used name as it was, no error box after.
TEST_F(StartupTest, ASampleLoadWhoseNameCannotBeStoredEndsWithOneBox)
{
    makeProgramFolder(tmp_.path());
    ScriptedUi ui;
    ui.allowAnyMsg();
    ASSERT_EQ(RunStartup(QString()), StartupOutcome::Idle);
    const QString lastUsed = GetDtFromBase(QStringLiteral("T_設定値"), QStringLiteral("前回使用DB")).toText();
    db::Connection::setDefaultBusyTimeout(0);
    db::Connection other;
    ASSERT_TRUE(other.open(baseDbFile(tmp_.path()), DefaultDbPassword()).ok());
    other.begin();
    other.execute(QStringLiteral("UPDATE \"T_設定値\" SET \"前回使用DB\" = \"前回使用DB\""));
    ScriptedUi answers;
    answers.allowAnyMsg();
    answers.answerDecision(QStringLiteral("frm作成例"), Value(QStringLiteral("ward.mde")));
    form.action(QStringLiteral("mnu作成例の読込"))->trigger();
    other.rollback();
    other.close();
    db::Connection::setDefaultBusyTimeout(1000);
    EXPECT_EQ(gPaths.DbName, QStringLiteral("ward.mde"));
    QStringList titles;
    for (const MsgBoxRequest& m : answers.messages())
        if (m.title != QStringLiteral("作成例読込完了")) titles << m.title;
    EXPECT_EQ(titles, QStringList{QStringLiteral("Warning!")});
    EXPECT_EQ(GetDtFromBase(QStringLiteral("T_設定値"), QStringLiteral("前回使用DB")).toText(), lastUsed);
}

TEST_F(StartupTest, WrongPasswordOffersThePasswordDialogOnYes)
{
    makeProgramFolder(tmp_.path(), false);
    gPaths.SharePath = path(QStringLiteral("Shift"));
    SaveDbPasswordTo(path(QStringLiteral("Shift/DbPass")), QStringLiteral("another"));
    ScriptedUi ui;
    ui.answerMsg(answer::Yes, QStringLiteral("パスワードが一致しないか"));
    ui.answerDecision(QStringLiteral("frmDbPassWord"), Value(false));
    ui.answerMsg(answer::Ok, QStringLiteral("再度、起動して下さい。"));
    EXPECT_EQ(RunStartup(QString()), StartupOutcome::Fatal);
    EXPECT_EQ(ui.pending(), 0u);
    ASSERT_EQ(ui.decisions().size(), 1u);
    EXPECT_EQ(ui.decisions()[0], QStringLiteral("frmDbPassWord"));
}

TEST_F(StartupTest, ToleratesUnknownConfKeysCp932TextAStaleLockAndExtraColumns)
{
    makeProgramFolder(tmp_.path(), false);
    // Conf.txt in CP932 with keys this build does not know.
    QFile conf(path(QStringLiteral("Conf.txt")));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write(QByteArray("dbdriver = jet\r\n\x83\x65\x83\x58\x83\x67=1\r\nfuture_key=\x93\xfa\x96\x7b\r\n"));
    conf.close();
    // A lock left by a process that no longer runs.
    QFile lock(DbLockPath(baseDbFile(tmp_.path())));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray("999999\nrostario\n") + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();
    // A database of a newer release: a column this build does not know.
    {
        db::Connection cn;
        ASSERT_TRUE(cn.open(baseDbFile(tmp_.path()), DefaultDbPassword()).ok());
        cn.execute(QStringLiteral("ALTER TABLE \"T_設定値\" ADD COLUMN \"将来の設定\" INTEGER DEFAULT 7"));
    }
    ScriptedUi ui;
    ui.allowAnyMsg();
    ASSERT_EQ(RunStartup(QString()), StartupOutcome::Idle);
    EXPECT_TRUE(exitCodes.empty());
    EXPECT_EQ(gPaths.DbDriver, QStringLiteral("jet"));
    EXPECT_EQ(GetDt(QStringLiteral("T_設定値"), QStringLiteral("将来の設定")).toInt64(), 7);
}

}  // namespace
}  // namespace ros::test

namespace ros::test {
namespace {

// After the start-up, the create button runs a creation on the sample and
// hands the window back idle.
TEST_F(StartupTest, TheCreateButtonRunsACreationAndTheWindowIsIdleAgain)
{
    makeProgramFolder(tmp_.path());
    ScriptedUi ui;
    ui.allowAnyMsg();
    ASSERT_EQ(RunStartup(QStringLiteral("ward.mde")), StartupOutcome::Idle);
    setRunHost(&form);
    ui.answerDecision(QStringLiteral("frm分析結果"), Value());
    QPushButton* create = form.button(QStringLiteral("cmd勤務表作成"));
    ASSERT_NE(create, nullptr);
    ASSERT_TRUE(create->isEnabled());
    create->click();
    setRunHost(nullptr);
    EXPECT_TRUE(gApp.ProcStatus.isEmpty());
    EXPECT_FALSE(gFlags.StopFlag);
    EXPECT_TRUE(create->isEnabled());
    EXPECT_FALSE(form.button(QStringLiteral("cmd停止"))->isEnabled());
    EXPECT_FALSE(form.busyCover()->isVisible());
    EXPECT_FALSE(form.Timer_Caption().isActive());
    EXPECT_TRUE(xlSheet->isProtected());
    EXPECT_EQ(ui.decisions().front(), QStringLiteral("frm分析結果"));
}

// After the roster window's close box (it is minimised), every way back
// from the main window shows the sheet again, not minimised, the
// application visible.
TEST_F(StartupTest, EveryWayBackShowsTheSheetAgainAfterTheRosterWindowsCloseBox)
{
    // An editor that tells whether the sheet was on the screen while it
    // was open.
    bool shownInEditor = false;
    RegisterEditor(QStringLiteral("frm不可勤務"), [&] {
        const xl::SheetWindow* w = form.rosterWindow();
        shownInEditor = w && w->isVisible() && !w->isMinimized();
    });
    struct Unregister {
        ~Unregister() { ClearEditors(); }
    } unregister;
    InstallMainCommands();
    makeProgramFolder(tmp_.path());
    ScriptedUi ui;
    ui.allowAnyMsg();
    ASSERT_EQ(RunStartup(QStringLiteral("ward.mde")), StartupOutcome::Idle);
    xl::SheetWindow* roster = form.rosterWindow();
    ASSERT_NE(roster, nullptr);
    auto settle = [] {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    };

    struct WayBack {
        const char* name;
        std::function<void()> run;
    };
    const WayBack ways[] = {
        {"ActivateExcelWindow", [] { ActivateExcelWindow(); }},
        {"an editor opened and closed from the main window",
         [&] {
             shownInEditor = false;
             // what its button runs (the button was wired before the
             // editor was registered)
             EXPECT_TRUE(RunCommand(QStringLiteral("cmd個人不可設定")));
             EXPECT_TRUE(shownInEditor);
         }},
        {"オプション → 強制更新", [&] { form.action(QStringLiteral("mnul強制情報更新"))->trigger(); }},
        {"シフト表作成",
         [&] {
             setRunHost(&form);
             ui.answerDecision(QStringLiteral("frm分析結果"), Value());
             form.button(QStringLiteral("cmd勤務表作成"))->click();
             setRunHost(nullptr);
             EXPECT_EQ(gRun.CreateResult, 1);
         }},
    };
    for (const WayBack& way : ways) {
        SCOPED_TRACE(way.name);
        roster->close();  // as the window manager's close does
        settle();
        ASSERT_TRUE(!roster->isVisible() || roster->isMinimized()) << "off the screen";

        way.run();
        settle();
        EXPECT_TRUE(roster->isVisible());
        EXPECT_FALSE(roster->isMinimized());
        EXPECT_TRUE(xlApp->isVisible());
        EXPECT_NE(xlApp->windowState(), xl::window::Minimized);
        EXPECT_TRUE(form.isEnabled());
    }
}

}  // namespace
}  // namespace ros::test
