// The start-up against bad input: a stored setting outside its range,
// sample names that lead out of the sample folder or carry markup, and a
// Conf.txt or password file that is no file to read whole.
#include "app/commands.h"
#include "app/main_form_ui.h"
#include "app/startup.h"
#include "app/workbook_events.h"
#include "common/program_end.h"
#include "model/model_state.h"
#include "model/workbook/workbook_bridge.h"
#include "model/workbook/workbook_handles.h"
#include "platform/ui/qt_ui_ui.h"
#include "store/base_settings.h"
#include "store/connections.h"
#include "store/db_release.h"
#include "common/logs.h"
#include "common/logs_kept_open.h"
#include "store/settings.h"
#include "support/fixture.h"
#include "support/scripted_ui.h"
#include "platform/os/durable_files.h"
#include "program_folder.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <functional>

#include <sys/stat.h>

namespace ros::test {
namespace {

class BadInputStartTest : public StateFixture {
protected:
    BadInputStartTest() : endHandler_([this](int code) { exitCodes.push_back(code); })
    {
        ResetLogState();
        gStart = StartupState();
        setMainWindow(&form);
        setAppWindow(&form);
    }
    ~BadInputStartTest() override
    {
        endRun();
        setMainWindow(nullptr);
        setAppWindow(nullptr);
        ClearCommands();
    }
    // What the end of the process would let go, so that the same folder
    // can be started again.
    void endRun()
    {
        form.closeRosterWindow();
        UnbindWorkbookEvents();
        ReleaseXlApps();
        CloseAllCn();
        ReleaseAllDbLocks();
        gStart = StartupState();
    }

    static void putSetting(const QString& file, const char* table, const char* column, const Value& v)
    {
        db::Connection cn;
        ASSERT_TRUE(cn.open(file, DefaultDbPassword()).ok());
        schema::putSetting(cn, QString::fromUtf8(table), QString::fromUtf8(column), v);
    }
    QString bootLog() const
    {
        QFile f(path(QStringLiteral("log/log_boot.txt")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    static QByteArray digest(const QString& file)
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }
    static std::vector<MsgBoxRequest> titled(const ScriptedUi& ui, const QString& title)
    {
        std::vector<MsgBoxRequest> out;
        for (const MsgBoxRequest& m : ui.messages())
            if (m.title == title) out.push_back(m);
        return out;
    }

    struct Commands {
        Commands() { InstallMainCommands(); }
    };
    std::vector<int> exitCodes;
    ScopedEndProgramHandler endHandler_;
    Commands commands_;
    frm勤務管理 form;
};

TEST_F(BadInputStartTest, AStoredSettingOutOfRangeStartsWithOneWarningAndStaysStored)
{
    makeProgramFolder(tmp_.path(), false);
    putSetting(baseDbFile(tmp_.path()), "T_設定値", "透明度", Value(999));
    ScriptedUi ui;
    ui.allowAnyMsg();
    ASSERT_EQ(RunStartup(QString()), StartupOutcome::Idle);
    EXPECT_TRUE(exitCodes.empty());

    // One warning, though the settings were loaded more than once.
    const auto warnings = titled(ui, QStringLiteral("設定値の範囲"));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings[0].prompt.contains(QStringLiteral("透明度 = 999"))) << warnings[0].prompt.toStdString();
    EXPECT_TRUE(warnings[0].prompt.contains(QStringLiteral("255 を使用"))) << warnings[0].prompt.toStdString();
    EXPECT_EQ(ui.messages().size(), 1u);

    // The window is drawn with the value used; the database keeps its value
    // until a save writes one.
    EXPECT_EQ(gSettings.透明度, 255);
    EXPECT_DOUBLE_EQ(form.windowOpacity(), 1.0);
    EXPECT_EQ(GetDt(QStringLiteral("T_設定値"), QStringLiteral("透明度")).toInt64(), 999);
    EXPECT_TRUE(bootLog().contains(QStringLiteral("設定値読込: T_設定値.透明度 = 999"))) << bootLog().toStdString();
}

TEST_F(BadInputStartTest, CommandLineNamesThatAreNoSampleAreRefusedAndNothingOutsideChanges)
{
    makeProgramFolder(tmp_.path());
    // A workplace database outside the sample folder, reached by a link of
    // the folder whose name passes as a bare name.
    const QString outside = path(QStringLiteral("outside/victim.mde"));
    makeWorkplaceDb(outside, DefaultDbPassword(), true);
    ASSERT_TRUE(QFile::link(outside, path(QStringLiteral("rezevu/evil.mde"))));
    const QByteArray before = digest(outside);
    const QDateTime touched = QFileInfo(outside).lastModified();

    // The command line, the title of the box that refuses it and what the
    // box says after the name.
    struct Case {
        QString commandLine;
        QString title;
        QString says;
    } cases[] = {
        {QStringLiteral("evil.mde"), QStringLiteral("ファイル名"),
         QStringLiteral("は rezevu フォルダの外のファイルを指すリンクです。\r\n作成例として読み込めるのは rezevu フォルダ内のファイルだけです。")},
        {QStringLiteral("outside/victim.mde"), QStringLiteral("ファイル名"), QStringLiteral("フォルダ内のファイル名ではありません")},
        {QStringLiteral("<h1>BIG<br>TEXT"), QStringLiteral("ファイル無し"), QStringLiteral("は「rezevu」フォルダには存在しません！")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine.toStdString());
        ScriptedUi ui;
        ui.allowAnyMsg();
        ASSERT_EQ(RunStartup(c.commandLine), StartupOutcome::Idle);
        const auto refusals = titled(ui, c.title);
        ASSERT_EQ(refusals.size(), 1u);
        EXPECT_EQ(ui.messages().size(), 1u);
        // The name as it was given, drawn as plain text by the platform's box.
        EXPECT_TRUE(refusals[0].prompt.startsWith(c.commandLine)) << refusals[0].prompt.toStdString();
        EXPECT_TRUE(refusals[0].prompt.contains(c.says)) << refusals[0].prompt.toStdString();
        QMessageBox box;
        QList<QPushButton*> buttons;
        QList<int> answers;
        SetUpMessageBox(box, refusals[0], &buttons, &answers);
        EXPECT_EQ(box.textFormat(), Qt::PlainText);
        // The base database stays the current one, also for the next start.
        EXPECT_EQ(gPaths.DbName, QStringLiteral("shift_db.mde"));
        EXPECT_EQ(GetDtFromBase(QStringLiteral("T_設定値"), QStringLiteral("前回使用DB")).toText(), QString());
        endRun();
    }
    EXPECT_EQ(digest(outside), before);
    EXPECT_EQ(QFileInfo(outside).lastModified(), touched);
}

// The workplace loading its latest period at start does not swallow the
// command line: a good sample opens, a file that is no database of this
// key is refused with its box, as with the auto-load off.
TEST_F(BadInputStartTest, ASampleNamedOnTheCommandLineOpensOrIsToldWithTheWorkplacesAutoLoadOn)
{
    makeProgramFolder(tmp_.path());
    {
        QFile text(path(QStringLiteral("rezevu/notes.mde")));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write(QStringLiteral("勤務表のメモ\n").toUtf8().repeated(40));
    }
    makeWorkplaceDb(path(QStringLiteral("rezevu/other.mde")), QStringLiteral("OTHER-KEY-1"), true);
    putSetting(baseDbFile(tmp_.path()), "T_設定値", "最新シフト自動読込", Value(true));

    // The command line, the title of the box that refuses it ("" when it
    // opens) and what that box says.
    const struct {
        const char* commandLine;
        const char* title;
        const char* says;
    } cases[] = {
        {"ward.mde", "", ""},
        {"\"ward.mde\"", "", ""},
        {"notes.mde", "データベースの切替", "はデータベースファイルではありません。"},
        {"other.mde", "データベースの切替", "パスワードが違います"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commandLine);
        ScriptedUi ui;
        ui.allowAnyMsg();
        ASSERT_EQ(RunStartup(QString::fromUtf8(c.commandLine)), StartupOutcome::Idle);
        EXPECT_TRUE(exitCodes.empty());
        if (!*c.title) {
            EXPECT_EQ(gPaths.DbName, QStringLiteral("ward.mde"));
            EXPECT_EQ(GetDtFromBase(QStringLiteral("T_設定値"), QStringLiteral("前回使用DB")).toText(), QStringLiteral("ward.mde"));
            EXPECT_TRUE(ui.messages().empty()) << ui.messages().front().prompt.toStdString();
        } else {
            const auto refusals = titled(ui, QString::fromUtf8(c.title));
            ASSERT_EQ(refusals.size(), 1u);
            EXPECT_EQ(ui.messages().size(), 1u);
            EXPECT_TRUE(refusals[0].prompt.contains(QString::fromUtf8(c.says))) << refusals[0].prompt.toStdString();
            EXPECT_TRUE(refusals[0].prompt.contains(QString::fromUtf8(c.commandLine))) << refusals[0].prompt.toStdString();
            // The workplace stays current, with its own latest period and
            // its option as it was.
            EXPECT_EQ(gPaths.DbName, QStringLiteral("shift_db.mde"));
            EXPECT_TRUE(GetDt(QStringLiteral("T_設定値"), QStringLiteral("最新シフト自動読込")).toBool());
        }
        endRun();
    }
    EXPECT_TRUE(GetDtFromBase(QStringLiteral("T_設定値"), QStringLiteral("最新シフト自動読込")).toBool());
}

TEST_F(BadInputStartTest, SampleNamesOnTheWayIn)
{
    makeProgramFolder(tmp_.path());
    const QString rezevu = path(QStringLiteral("rezevu"));
    ASSERT_TRUE(QFile::copy(QDir(rezevu).filePath(QStringLiteral("ward.mde")), QDir(rezevu).filePath(QStringLiteral("病棟..mdb"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("ward.mde"), QDir(rezevu).filePath(QStringLiteral("alias.mde"))));
    makeWorkplaceDb(path(QStringLiteral("victim.mde")), DefaultDbPassword());
    ASSERT_TRUE(QFile::link(QStringLiteral("../victim.mde"), QDir(rezevu).filePath(QStringLiteral("up.mde"))));
    {
        ScriptedUi ui;
        ui.allowAnyMsg();
        ASSERT_EQ(RunStartup(QString()), StartupOutcome::Idle);
    }
    const QByteArray victim = digest(path(QStringLiteral("victim.mde")));

    // name, whether it becomes the current database, else the title of the
    // box that refuses it.
    struct Case {
        QString name;
        bool opens;
        QString refusal;
    } cases[] = {
        {QStringLiteral("病棟..mdb"), true, {}},
        {QStringLiteral("alias.mde"), true, {}},  // a link that stays inside the folder
        {QStringLiteral("up.mde"), false, QStringLiteral("ファイル名")},
        {QStringLiteral("<h1>BIG<br>TEXT"), false, QStringLiteral("ファイル無し")},
        {QStringLiteral("ward\x01.mde"), false, QStringLiteral("ファイル名")},
        {QStringLiteral(".."), false, QStringLiteral("ファイル名")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString current = gPaths.DbName;
        ScriptedUi ui;
        ui.allowAnyMsg();
        QString name = c.name;
        EXPECT_EQ(Sub_mnu作成例の読込(name), c.opens);
        if (c.opens) {
            EXPECT_EQ(gPaths.DbName, c.name);
            continue;
        }
        EXPECT_EQ(gPaths.DbName, current);
        const auto boxes = titled(ui, c.refusal);
        ASSERT_EQ(boxes.size(), 1u);
        // The name is part of the text as it was given, and the platform's
        // box draws that text as plain text, never as markup.
        EXPECT_TRUE(boxes[0].prompt.startsWith(c.name)) << boxes[0].prompt.toStdString();
        QMessageBox box;
        QList<QPushButton*> buttons;
        QList<int> answers;
        SetUpMessageBox(box, boxes[0], &buttons, &answers);
        EXPECT_EQ(box.textFormat(), Qt::PlainText);
    }
    CloseAllCn();
    EXPECT_EQ(digest(path(QStringLiteral("victim.mde"))), victim);

    // A sample folder where no lock can be made (read-only): the sample is
    // refused with the folder's name, untouched, and the current database stays.
    {
        ReleaseDbLocksExcept({baseDbFile(tmp_.path())});
        const QString ward = QDir(rezevu).filePath(QStringLiteral("ward.mde"));
        const QByteArray before = digest(ward);
        const QString current = gPaths.DbName;
        static QByteArray refused;
        refused = QFile::encodeName(rezevu);
        durable::SetFaultHook([](durable::Step step, const QByteArray& at) {
            return step == durable::Step::Create && at.startsWith(refused) ? EROFS : 0;
        });
        ScriptedUi ui;
        ui.allowAnyMsg();
        QString name = QStringLiteral("ward.mde");
        EXPECT_FALSE(Sub_mnu作成例の読込(name));
        durable::SetFaultHook(nullptr);
        EXPECT_EQ(gPaths.DbName, current);
        const auto boxes = titled(ui, QStringLiteral("書き込めないフォルダ"));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes[0].prompt.startsWith(QDir::toNativeSeparators(rezevu) + QStringLiteral("\r\n\r\nデータベースのフォルダに書き込めません")))
            << boxes[0].prompt.toStdString();
        EXPECT_FALSE(HoldsDbLock(ward));
        EXPECT_EQ(digest(ward), before);
    }
}

// Conf.txt and the password file as a new user may find them: a named
// pipe, a folder, a device, a file of 100 MB, a link to a file elsewhere;
// a shared folder where the password file cannot be made; and a database,
// shared or backup folder that takes no new files (read-only, or not to be
// written by the user), where the database would otherwise be used
// unlocked or without its backup. Each that
// cannot be read is named in one box (plain text, answered through the
// platform's box) and the start ends cleanly with exit code 1, at once and
// without reading it, the database untouched. A link to a small regular
// file elsewhere is the user's own file: it is read and the start goes on.
TEST_F(BadInputStartTest, AConfTxtPasswordFileOrFolderThatCannotBeUsedEndsTheStartWithItsName)
{
    const auto fifo = [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); };
    const auto folder = [](const QString& p) { ASSERT_TRUE(QDir().mkpath(p)); };
    const auto device = [](const QString& p) { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), p)); };
    const auto huge = [](const QString& p) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(100LL * 1024 * 1024));
    };
    const QString elsewhere = path(QStringLiteral("elsewhere"));
    const auto confElsewhere = [&](const QString& p) {
        QDir().mkpath(elsewhere);
        const QString target = QDir(elsewhere).filePath(QStringLiteral("Conf.txt"));
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("dbdriver = auto\r\n");
        f.close();
        ASSERT_TRUE(QFile::link(target, p));
    };
    const auto passElsewhere = [&](const QString& p) {
        QDir().mkpath(elsewhere);
        const QString target = QDir(elsewhere).filePath(QStringLiteral("DbPass"));
        SaveDbPasswordTo(target, DefaultDbPassword());
        ASSERT_TRUE(QFile::link(target, p));
    };
    // A shared folder that refuses new files, as a read-only one does.
    const auto readOnlyShare = [](const QString&) {
        durable::SetFaultHook([](durable::Step step, const QByteArray&) { return step == durable::Step::Create ? EROFS : 0; });
    };
    const QString conf = QStringLiteral("Conf.txt");
    const QString pass = QStringLiteral("Shift/DbPass");
    // A folder (and what it holds) that refuses new files with refusedWith:
    // a read-only mount, or (EACCES) a folder the user may not write. The
    // password file is there already.
    static QByteArray refusedFolder;
    static int refusedWith;
    const auto refusing = [&](int error) {
        return [&, error](const QString& p) {
            SaveDbPasswordTo(path(pass), DefaultDbPassword());
            QDir().mkpath(p);
            refusedFolder = QFile::encodeName(p);
            refusedWith = error;
            durable::SetFaultHook([](durable::Step step, const QByteArray& at) {
                const bool inside = at == refusedFolder || at.startsWith(refusedFolder + '/');
                return step == durable::Step::Create && inside ? refusedWith : 0;
            });
        };
    };
    const QString confTitle = QStringLiteral("設定ファイル");
    const QString passTitle = QStringLiteral("パスワードファイル");
    const QString folderTitle = QStringLiteral("書き込めないフォルダ");
    const QString notAFile = QStringLiteral("通常のファイルではありません");
    const QString tooLarge = QStringLiteral("ファイルが大きすぎます");
    const struct Case {
        const char* name;
        QString file;
        std::function<void(const QString&)> plant;
        QString title;  // empty: the start goes on
        QString says;
    } cases[] = {
        {"Conf.txt, a named pipe", conf, fifo, confTitle, notAFile},
        {"Conf.txt, a folder", conf, folder, confTitle, notAFile},
        {"Conf.txt, a link to /dev/zero", conf, device, confTitle, notAFile},
        {"Conf.txt, 100 MB", conf, huge, confTitle, tooLarge},
        {"Conf.txt, a link to a file elsewhere", conf, confElsewhere, {}, {}},
        {"DbPass, a named pipe", pass, fifo, passTitle, notAFile},
        {"DbPass, a folder", pass, folder, passTitle, notAFile},
        {"DbPass, a link to /dev/zero", pass, device, passTitle, notAFile},
        {"DbPass, 100 MB", pass, huge, passTitle, tooLarge},
        {"DbPass, a link to a file elsewhere", pass, passElsewhere, {}, {}},
        {"DbPass, none, in a read-only shared folder", pass, readOnlyShare, passTitle, QStringLiteral("パスワードファイルを作れません")},
        // Where no lock can be made the database is not used unlocked.
        {"Shift/App_Data, read-only", QStringLiteral("Shift/App_Data"), refusing(EROFS), folderTitle,
         QStringLiteral("データベースのフォルダに書き込めません（読み取り専用です）。\r\nロックファイル shift_db.mde.lock を作れない")},
        {"Shift/App_Data, not to be written by the user", QStringLiteral("Shift/App_Data"), refusing(EACCES), folderTitle,
         QStringLiteral("データベースのフォルダに書き込めません（書き込みが許可されていません）")},
        // No backup and no password change could be made.
        {"Shift, read-only", QStringLiteral("Shift"), refusing(EROFS), folderTitle,
         QStringLiteral("共有フォルダに書き込めません（読み取り専用です）。\r\nデータベースのバックアップとパスワードファイルを書けない")},
        {"Shift/BackUp, read-only", QStringLiteral("Shift/BackUp"), refusing(EROFS), folderTitle,
         QStringLiteral("バックアップのフォルダに書き込めません（読み取り専用です）")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        endRun();
        exitCodes.clear();
        QDir(tmp_.path()).removeRecursively();
        QDir().mkpath(tmp_.path());
        makeProgramFolder(tmp_.path(), false);
        const QString file = path(c.file);
        c.plant(file);
        if (HasFatalFailure()) return;
        const QByteArray before = digest(baseDbFile(tmp_.path()));
        ScriptedUi ui;
        ui.allowAnyMsg();
        const StartupOutcome outcome = RunStartup(QString());
        durable::SetFaultHook(nullptr);
        if (c.title.isEmpty()) {
            EXPECT_EQ(outcome, StartupOutcome::Idle);
            EXPECT_TRUE(exitCodes.empty());
            EXPECT_TRUE(titled(ui, confTitle).empty() && titled(ui, passTitle).empty());
            continue;
        }
        EXPECT_EQ(outcome, StartupOutcome::Fatal);
        EXPECT_EQ(exitCodes, std::vector<int>{1});
        const auto boxes = titled(ui, c.title);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(ui.messages().size(), 1u);
        EXPECT_TRUE(boxes[0].prompt.startsWith(QDir::toNativeSeparators(file))) << boxes[0].prompt.toStdString();
        EXPECT_TRUE(boxes[0].prompt.contains(c.says)) << boxes[0].prompt.toStdString();
        EXPECT_TRUE(boxes[0].prompt.contains(QStringLiteral("プログラムを停止します。"))) << boxes[0].prompt.toStdString();
        std::printf("%s: [%s] %s\n", c.name, c.title.toUtf8().constData(),
                    QString(boxes[0].prompt).replace(QStringLiteral("\r\n"), QStringLiteral(" ")).toUtf8().constData());
        QMessageBox box;
        QList<QPushButton*> buttons;
        QList<int> answers;
        SetUpMessageBox(box, boxes[0], &buttons, &answers);
        EXPECT_EQ(box.textFormat(), Qt::PlainText);
        EXPECT_EQ(buttons.size(), 1);
        EXPECT_EQ(digest(baseDbFile(tmp_.path())), before);
        EXPECT_FALSE(QFileInfo::exists(DbLockPath(baseDbFile(tmp_.path()))));
    }
}

// A program folder where the logs cannot be written (read-only, with the
// shared folder elsewhere): the program can work, so it starts, and says
// once, in a box that waits for its answer, that its logs are lost; a run
// that loses lines after that does not say it again.
TEST_F(BadInputStartTest, LogsThatCannotBeWrittenAreToldOnceAndTheStartGoesOn)
{
    makeProgramFolder(tmp_.path(), false);
    {
        QFile blocker(path(QStringLiteral("log")));  // no log folder can be made
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    ScriptedUi ui;
    ui.allowAnyMsg();
    ASSERT_EQ(RunStartup(QString()), StartupOutcome::Idle);
    EXPECT_TRUE(exitCodes.empty());
    EXPECT_GT(LogFailureCount(), 0);
    const auto told = titled(ui, QStringLiteral("ログ"));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(told[0].prompt.startsWith(QDir::toNativeSeparators(path(QStringLiteral("log"))) + QStringLiteral(" に書き込めません")))
        << told[0].prompt.toStdString();
    EXPECT_EQ(told[0].waitMs, 0);  // it waits for its answer
    {
        LogFilesKeptOpen run;
        LogOut(QStringLiteral("a run's line"));
    }
    EXPECT_EQ(ui.messages().size(), 1u);
}

}  // namespace
}  // namespace ros::test
