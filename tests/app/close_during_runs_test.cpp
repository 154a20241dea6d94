// The main window's close box during a long run never ends the program
// under it. On the ward with a roster made and not stored (シフト表作成,
// 作成完了), each long run is started from its command and the window
// manager's close request (or the button 閉じる, or the menu item
// 終了（閉じる）) reaches the main window in the middle of it: a
// run that polls the stop request asks 中止しますか？ as ■停止 does (いいえ:
// it goes on; はい: it stops), any other run is refused with a box that
// names it. After the run the close box asks 保存確認 about the roster then
// on the sheet, and はい stores it, いいえ keeps the stored one.
#include "app/analysis_commands.h"
#include "app/commands.h"
#include "app/database_commands.h"
#include "app/editor_frame.h"
#include "app/main_form_ui.h"
#include "app/optimise_commands_ui.h"
#include "app/workbook_events.h"
#include "common/program_end.h"
#include "common/stop_wait.h"
#include "fake_app_window.h"
#include "maintenance/backup_manager.h"
#include "maintenance/backup_window_ui.h"
#include "maintenance/sibling_import.h"
#include "maintenance/stored_period_window_ui.h"
#include "maintenance/table_maintenance.h"
#include "model/shift_kinds.h"
#include "model/workbook/prev_period.h"
#include "optimise/weights_window_ui.h"
#include "platform/sheet/sheet_window_ui.h"
#include "reports/fake_site.h"
#include "sheet_runs/run_end_fixture.h"
#include "support/best_shift_candidate.h"
#include "support/build_paths.h"
#include "support/url_catcher.h"
#include "support/window_keys.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace ros::test {
namespace {

enum class Run { Creation, BestShift, Optimise, WorkDays, DaysOff };

// How the planner asks to close mid-run: the window manager's close box,
// the button 閉じる or the menu item 終了（閉じる）.
enum class Way { CloseBox, Button, MenuItem };

struct CloseCase {
    const char* name;
    Run run;
    Way way;
    int stopAnswer;  // to 中止しますか？
    int saveAnswer;  // to 保存確認 after the run
    friend void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }
};

const QString kStop = QStringLiteral("中止しますか？");

// The planner's answers: 保存確認 as the test says, OK wherever a box
// offers it (the commands' own questions, the save's confirmation), the
// default button otherwise; a folder dialog is answered with folder.
class AnsweringUi final : public Ui {
public:
    explicit AnsweringUi(int save = answer::No, QString folder = QString()) : save_(save), folder_(std::move(folder)) {}
    QStringList titles, prompts;
    // Run as each message box is asked, before its answer.
    std::function<void(const QString& prompt)> atBox;
    // The answers to the input boxes in turn; cancelled once they are used.
    QStringList inputs;
    int msgBox(const MsgBoxRequest& r) override
    {
        titles << r.title;
        prompts << r.prompt;
        if (atBox) atBox(r.prompt);
        if (r.title == QStringLiteral("保存確認")) return save_;
        return answersOf(r.buttons & 0x0F).contains(answer::Ok) ? answer::Ok : defaultAnswer(r.buttons);
    }
    // Run as each input box is asked, before its answer.
    std::function<void()> atInput;
    QString inputBox(const InputBoxRequest&, bool* cancelled) override
    {
        if (atInput) atInput();
        *cancelled = inputs.isEmpty();
        return inputs.isEmpty() ? QString() : inputs.takeFirst();
    }
    // The sample chosen in 作成例の読込.
    QString sample;
    QString fileDialog(const FileDialogRequest&) override { return folder_; }
    Value decide(const QString& dialog, const Value&) override
    {
        return dialog == QStringLiteral("frm作成例") ? Value(sample) : Value();
    }
    // The boxes whose text starts with start.
    int told(const QString& start) const
    {
        return static_cast<int>(std::count_if(prompts.cbegin(), prompts.cend(), [&](const QString& p) { return p.startsWith(start); }));
    }

private:
    int save_;
    QString folder_;
};

// The host of the runs: at its next poll (a run polls it as it yields),
// the action the test gave.
class PollingHost final : public SheetRunHost {
public:
    std::function<void()> atPoll;
    void poll(RunContext& c) override
    {
        if (atPoll) std::exchange(atPoll, nullptr)();
        SheetRunHost::poll(c);
    }
};

class CloseDuringRunsFixture : public RunEndFixture {
protected:
    CloseDuringRunsFixture() : endHandler_([this](int code) { exitCodes.push_back(code); }) {}
    void SetUp() override
    {
        RunEndFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The backup folder beside the workplace, which is the default
        // database here.
        gPaths.SharePath = path(QStringLiteral("Shift"));
        QDir().mkpath(gPaths.SharePath);
        gPaths.BaseDbPath = gPaths.DbPath;
        gPaths.DbNameOrg = gPaths.DbName;
        ClearCommands();
        RegisterEditor(QStringLiteral("frmバックアップ"), [] { ShowBackupWindow(); });
        RegisterEditor(QStringLiteral("frm既存シフト読込"), [] { ShowStoredPeriodWindow(); });
        SetFullResetEntry([] { return 全て初期化(true); });
        SetImportEntry([] { ImportData(); });
        SetPublishingWindow([this] { CreateWebsite(site_); });
        InstallMainCommands();
        InstallOptimiserCommands();
        setRunHost(&pollingHost_);
        form_ = std::make_unique<frm勤務管理>();
        form_->show();
        storedBefore_ = StoredRoster();
        // The planner's first roster: made, 作成完了, not stored.
        ASSERT_TRUE(RunCommand(QStringLiteral("cmd勤務表作成")));
        ASSERT_EQ(gRun.CreateResult, 1);
        ASSERT_TRUE(gApp.ShiftUnsaved);
        ASSERT_NE(sheetRoster(), storedBefore_);
        firstRoster_ = sheetRoster();
        useSeries(-3);
    }
    void TearDown() override
    {
        form_.reset();
        SetRestoreFaultHook(nullptr);
        SetPublishingWindow({});
        SetImportEntry({});
        SetFullResetEntry({});
        ClearEditors();
        ClearCommands();
        RunEndFixture::TearDown();
    }

    // The window manager's close request to the main window.
    void pressCloseBox() { requestClose(Way::CloseBox); }
    void requestClose(Way way)
    {
        ++closes_;
        switch (way) {
        case Way::CloseBox: PressCloseBox(form_.get()); break;
        case Way::Button: form_->button(QStringLiteral("cmd閉じる"))->click(); break;
        case Way::MenuItem: form_->action(QStringLiteral("mnuClose"))->trigger(); break;
        }
    }

    // The close box at the first fill of best-shift try n (0: of the run).
    void closeAtTry(int n)
    {
        if (n > 0) {
            notices_.trigger = QStringLiteral("ベストシフト トライ %1回目").arg(n);
            notices_.action = [this] { armed_ = true; };
        } else {
            armed_ = true;
        }
        view_.onFill = [this](int) {
            if (!std::exchange(armed_, false)) return;
            pressCloseBox();
        };
    }

    // 最適化(勤務交換) from its menu: the weights window's run button, and
    // the close box as the optimiser's first pass begins.
    void optimiseFromTheMenu(Way way)
    {
        notices_.trigger = QStringLiteral("最適化(勤務交換)中");
        notices_.action = [this, way] { requestClose(way); };
        QTimer::singleShot(0, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* weights = dynamic_cast<frm最適化荷重設定*>(w); weights && weights->isVisible()) {
                    weights->cmd試行回数->setEditText(QStringLiteral("3"));
                    // The run's end may close and delete the window (and
                    // others): the list is not walked further.
                    weights->cmd最適化_Click(0);
                    return;
                }
        });
        EXPECT_TRUE(RunCommand(QStringLiteral("mnuOptimize"), 0));
    }

    void start(const CloseCase& k)
    {
        endUi_.stopAnswer = k.stopAnswer;
        switch (k.run) {
        case Run::Creation:
            closeAtTry(0);
            EXPECT_TRUE(RunCommand(QStringLiteral("cmd勤務表作成")));
            break;
        case Run::BestShift:
            bestShiftOn();
            closeAtTry(2);
            EXPECT_TRUE(RunCommand(QStringLiteral("cmd勤務表作成")));
            break;
        case Run::Optimise:
            optimiseFromTheMenu(k.way);
            break;
        case Run::WorkDays:
            pollingHost_.atPoll = [this, way = k.way] { requestClose(way); };
            EXPECT_TRUE(RunCommand(QStringLiteral("mnuDayAdj")));
            break;
        case Run::DaysOff:
            // Runs of days off over a limit of one: the adjustment has work.
            PutDt(QStringLiteral("T_基本設定"), QStringLiteral("連続休み日数上限"), Value(1));
            pollingHost_.atPoll = [this, way = k.way] { requestClose(way); };
            EXPECT_TRUE(RunCommand(QStringLiteral("mnuAdjDayOffCnt")));
            break;
        }
    }

    // After the run: the close box asks 保存確認, answered save; the exit
    // ends the program with 0.
    void closeAfterTheRun(int save)
    {
        AnsweringUi exitUi(save);
        {
            ScopedUi answers(&exitUi);
            pressCloseBox();
        }
        EXPECT_EQ(exitUi.titles.count(QStringLiteral("保存確認")), 1);
        EXPECT_EQ(exitCodes, std::vector<int>{0});
    }

    // A folder holding the test's カレンドラ file as 集計.mdb.
    QString importFolder()
    {
        const QString folder = path(QStringLiteral("カレンドラ"));
        QDir().mkpath(folder);
        EXPECT_TRUE(QFile::copy(QDir(BuildBinaryDir()).filePath(QStringLiteral("tests/data/access/集計.mdb")),
                                QDir(folder).filePath(QStringLiteral("集計.mdb"))));
        return folder;
    }
    // The backup window of バックアップと復元, once it shows: run does what
    // the planner does there, then the window is closed.
    void inTheBackupWindow(std::function<void(frmバックアップ&)> run)
    {
        QTimer::singleShot(0, [run = std::move(run)] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* backup = dynamic_cast<frmバックアップ*>(w); backup && backup->isVisible()) {
                    run(*backup);
                    backup->cmdClose_Click(0);
                }
        });
        EXPECT_TRUE(RunCommand(QStringLiteral("mnuBackup")));
    }
    static int members()
    {
        EXPECT_FALSE(OpenCn());
        return static_cast<int>(Cn().scalar(QStringLiteral("SELECT count(*) FROM \"T_名簿\"")).toInt64());
    }

    std::vector<int> exitCodes;
    ScopedEndProgramHandler endHandler_;
    FakeAppWindow app_;
    FakeSite site_;
    UrlCatcher urls_;
    PollingHost pollingHost_;
    std::unique_ptr<frm勤務管理> form_;
    QString storedBefore_, firstRoster_;
    int closes_ = 0;
    bool armed_ = false;
};

class CloseDuringRunsTest : public CloseDuringRunsFixture, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseDuringRunsTest, TheCloseBoxMidRunNeverEndsTheProgramAndAfterItAsksToSave)
{
    const CloseCase& k = GetParam();
    start(k);
    EXPECT_EQ(closes_, 1) << "the close box was pressed mid-run";
    EXPECT_TRUE(exitCodes.empty()) << "the program went on";
    EXPECT_EQ(endUi_.toldStartingWith(kStop), 1) << "taken as ■停止 is";
    const QString shown = sheetRoster();
    if (k.run == Run::Creation && k.stopAnswer == answer::No) {
        EXPECT_EQ(gRun.CreateResult, 1) << "the run went on to its end";
        EXPECT_NE(shown, firstRoster_);
    }
    if ((k.run == Run::Creation || k.run == Run::BestShift) && k.stopAnswer == answer::Yes) {
        EXPECT_EQ(shown, firstRoster_) << "the roster from before";
    }
    EXPECT_TRUE(gApp.ShiftUnsaved);

    // After the run: the close box asks 保存確認 and the answer does what
    // it says.
    closeAfterTheRun(k.saveAnswer);
    ASSERT_FALSE(OpenCn());
    EXPECT_EQ(StoredRoster(), k.saveAnswer == answer::Yes ? shown : storedBefore_);
}

const CloseCase kCases[] = {
    {"creation, stop No, save Yes", Run::Creation, Way::CloseBox, answer::No, answer::Yes},
    {"creation, stop Yes, save Yes", Run::Creation, Way::CloseBox, answer::Yes, answer::Yes},
    {"creation, stop No, save No", Run::Creation, Way::CloseBox, answer::No, answer::No},
    {"best shift, stop Yes, save Yes", Run::BestShift, Way::CloseBox, answer::Yes, answer::Yes},
    {"optimiser by the button, stop Yes, save Yes", Run::Optimise, Way::Button, answer::Yes, answer::Yes},
    {"work days by the menu, stop No, save No", Run::WorkDays, Way::MenuItem, answer::No, answer::No},
    {"days off, stop Yes, save Yes", Run::DaysOff, Way::CloseBox, answer::Yes, answer::Yes},
};

INSTANTIATE_TEST_SUITE_P(Runs, CloseDuringRunsTest, ::testing::ValuesIn(kCases), CaseTestName<CloseCase>);

// The runs that cannot be stopped by a close (and a run already stopping):
// the close request is refused with one box that names the run; the run
// goes on to its end, and the close box after it is the exit.
enum class Held { Stopping, NewDatabase, Import, Backup, Restore, Publish };

struct HeldCase {
    const char* name;
    Held run;
    Way way;
    const char* told;  // the refusal box's text begins so
    friend void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.name; }
};

class CloseRefusedDuringRunsTest : public CloseDuringRunsFixture, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(CloseRefusedDuringRunsTest, TheCloseBoxMidRunIsRefusedWithABoxThatNamesTheRun)
{
    const HeldCase& k = GetParam();
    AnsweringUi ui(answer::No, importFolder());
    const int membersBefore = members();
    {
        ScopedUi answers(&ui);
        switch (k.run) {
        case Held::Stopping:
            // 停止 はい, and the close box again at once.
            endUi_.stopAnswer = answer::Yes;
            view_.onFill = [this](int n) {
                if (n != 1) return;
                ScopedUi stop(&endUi_);
                pressCloseBox();
                pressCloseBox();
            };
            EXPECT_TRUE(RunCommand(QStringLiteral("cmd勤務表作成")));
            EXPECT_EQ(endUi_.toldStartingWith(kStop), 1);
            EXPECT_EQ(sheetRoster(), firstRoster_);
            break;
        case Held::NewDatabase:
            notices_.trigger = QStringLiteral("処理中・・・");
            notices_.action = [this, way = k.way] { requestClose(way); };
            EXPECT_TRUE(RunCommand(QStringLiteral("mnu新規作成")));
            EXPECT_TRUE(ui.prompts.contains(QStringLiteral("初期化完了")));
            EXPECT_EQ(members(), 0);
            break;
        case Held::Import:
            notices_.trigger = QStringLiteral("名簿読込中");
            notices_.action = [this, way = k.way] { requestClose(way); };
            EXPECT_TRUE(RunCommand(QStringLiteral("mnuImportData")));
            EXPECT_EQ(ui.titles.count(QStringLiteral("インポート完了")), 1) << lastImportFailure().toStdString();
            EXPECT_EQ(members(), 20);
            break;
        case Held::Backup:
            // The close box while the window waits, then its backup.
            inTheBackupWindow([this](frmバックアップ& w) {
                pressCloseBox();
                w.cmdSave_Click();
            });
            EXPECT_TRUE(ui.prompts.contains(QStringLiteral("手動バックアップ完了！")));
            EXPECT_EQ(QDir(path(QStringLiteral("Shift/BackUp"))).entryList(QDir::Files).size(), 1);
            break;
        case Held::Restore:
            // The close box as the restore sets the default database aside.
            inTheBackupWindow([this](frmバックアップ& w) {
                w.cmdSave_Click();
                SetRestoreFaultHook([this](const QString&) {
                    if (closes_ == 0) pressCloseBox();
                    return QString();
                });
                w.cmd復元_Click();
            });
            EXPECT_TRUE(ui.prompts.contains(QStringLiteral("復元完了！")));
            EXPECT_EQ(members(), membersBefore);
            break;
        case Held::Publish:
            PutDt(QStringLiteral("T_保守"), QStringLiteral("HTML_ITEM"), Value(QStringLiteral("11000000000")));
            PutDt(QStringLiteral("T_保守"), QStringLiteral("HTML_PATH"), Value(path(QStringLiteral("公開"))));
            QDir().mkpath(path(QStringLiteral("公開")));
            site_.atPicture = [this](int n) {
                if (n == 1) pressCloseBox();
            };
            EXPECT_TRUE(RunCommand(QStringLiteral("mnuCreateHtml")));
            EXPECT_TRUE(QFile::exists(path(QStringLiteral("公開/ShiftHtml/index.html"))));
            EXPECT_EQ(ui.told(QString::fromUtf8(k.told)), 1);
            EXPECT_TRUE(ui.prompts.filter(QStringLiteral("進行状況の「キャンセル」")).size() == 1) << "how to stop it";
            break;
        }
    }
    const QString told = QString::fromUtf8(k.told);
    EXPECT_EQ(ui.told(told) + endUi_.toldStartingWith(told), 1) << "one box names the run";
    EXPECT_EQ(closes_, k.run == Held::Stopping ? 2 : 1);
    EXPECT_TRUE(exitCodes.empty()) << "the program went on";
    EXPECT_EQ(endUi_.toldStartingWith(kStop), k.run == Held::Stopping ? 1 : 0);

    // After the run the close box is the exit.
    AnsweringUi exitUi(answer::No);
    {
        ScopedUi answers(&exitUi);
        pressCloseBox();
    }
    EXPECT_EQ(exitCodes, std::vector<int>{0});
}

const HeldCase kHeldCases[] = {
    {"creation already stopping", Held::Stopping, Way::CloseBox, "「シフト表作成」を中止しています。"},
    {"new database by the button", Held::NewDatabase, Way::Button, "「新規作成（初期化）」を実行中のため、まだ終了できません。"},
    {"import by the menu", Held::Import, Way::MenuItem, "「カレンドラからインポート」を実行中のため、まだ終了できません。"},
    {"backup", Held::Backup, Way::CloseBox, "「バックアップと復元」を実行中のため、まだ終了できません。"},
    {"restore", Held::Restore, Way::CloseBox, "「バックアップと復元」を実行中のため、まだ終了できません。"},
    {"site", Held::Publish, Way::CloseBox, "「公開用HTML生成」を実行中のため、まだ終了できません。"},
};

INSTANTIATE_TEST_SUITE_P(Runs, CloseRefusedDuringRunsTest, ::testing::ValuesIn(kHeldCases), CaseTestName<HeldCase>);


// Nothing runs inside any run. While each run works (the creation, each
// command of 作成後の個別調整, the weights window's runs, the site, a stored
// month's load, the import, the backup and the restore, the new database,
// 強制更新 and the database switches), the main window and the roster sheet
// start and take nothing: a click where シフト表作成 is lands on the busy
// cover and the button pressed from the keyboard starts nothing; no menu
// can be opened (作成日・動作設定's 各種設定 among them) and the button
// 作成日・動作設定 starts nothing either; neither Delete on the sheet's
// selected cell nor a value typed into it changes the cell. ■停止 is
// offered exactly to the runs that poll it. The planner tries at the
// command's first pass of the message loop (a command that is a run from
// its start), at the run's first poll, at a notice of the run and at a box
// the run asks. After the command its last box is its own, the sheet shows
// the roster it left, and the main window and the sheet are the planner's
// again.
enum class Start { Command, Creation, Weights, Release, Site, Load, Import, Backup, Restore, Sample, DefaultDatabase };

struct BusyCase {
    const char* name;
    const char* command;
    int index;  // the element of a control array (the weights window's run), else -1
    Start start;
    bool stoppable;      // ■停止 offered
    bool firstPass;      // a run from the command's start: the planner tries at its first pass
    const char* notice;  // a notice of the run the planner tries at ("": none)
    const char* box;     // a box of the run (its text holds this) the planner tries at ("": none)
    const char* told;    // the command's last box begins so (nullptr: it shows none)
    int moments;         // the moments the planner tries at
    friend void PrintTo(const BusyCase& c, std::ostream* os) { *os << c.name; }
};

// The main window and its roster window, and the starts of シフト表作成 and
// 作成日・動作設定 counted.
class BusyFixture : public CloseDuringRunsFixture {
protected:
    void SetUp() override
    {
        CloseDuringRunsFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The program's main window, with its roster window.
        setMainWindow(form_.get());
        form_->showRosterWindow();
        ASSERT_NE(form_->rosterWindow(), nullptr);
        // Any start of シフト表作成 or of 作成日・動作設定 (its button, its
        // menu item 各種設定) is counted, not run, but the creation a case
        // runs; the create button is enabled, as the start-up leaves it.
        form_->SetMenuEnabled(QStringLiteral("cmd勤務表作成"), true);
        RegisterCommand(QStringLiteral("cmd勤務表作成"), [this](int) {
            if (std::exchange(realCreation_, false))
                cmd勤務表作成_Click();
            else
                ++creations_;
        });
        for (const char* settings : {"cmd作成日設定", "mnu作成日設定"})
            RegisterCommand(QString::fromUtf8(settings), [this](int) { ++settings_; });
        for (const char* settings : {"cmd作成日設定", "mnu作成日設定"}) form_->SetMenuEnabled(QString::fromUtf8(settings), true);
    }
    void TearDown() override
    {
        setMainWindow(&window_);
        CloseDuringRunsFixture::TearDown();
    }

    // A click of the left button at the centre of the main window's
    // button, on whatever lies uppermost there; then the button pressed as
    // its keyboard focus would press it.
    void clickButton(const char* name)
    {
        QPushButton* button = form_->button(QString::fromUtf8(name));
        QWidget* client = button->parentWidget();
        const QPoint at = button->geometry().center();
        QWidget* hit = client->childAt(at);
        if (!hit) hit = client;
        const QPoint local = hit->mapFrom(client, at);
        const QPoint global = hit->mapToGlobal(local);
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(t, local, global, Qt::LeftButton, t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
            QApplication::sendEvent(hit, &e);
        }
        button->click();
    }
    // The items of the menu bar the planner can reach: every menu on the
    // way shown and enabled (a disabled menu does not open).
    QStringList reachableMenuItems() const
    {
        QStringList items;
        const std::function<void(const QList<QAction*>&)> walk = [&](const QList<QAction*>& actions) {
            for (QAction* a : actions) {
                if (a->isSeparator() || !a->isVisible() || !a->isEnabled()) continue;
                if (a->menu())
                    walk(a->menu()->actions());
                else
                    items << a->objectName();
            }
        };
        walk(form_->menuBar()->actions());
        return items;
    }
    // Delete on the selected cell of the sheet, a value typed into it, and
    // what the cell shows after each.
    QStringList editCell(int row, int col)
    {
        xl::SheetWindow& w = *form_->rosterWindow();
        QStringList shown;
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(w.pane(xl::SheetPane::Main), &del);
        QApplication::processEvents();
        shown << w.sheet().cells(row, col).text();
        w.userType(row, col, QStringLiteral("X"));
        shown << w.sheet().cells(row, col).text();
        return shown;
    }
    // The stored-period window's 読み込み, once it shows (its list selects
    // the newest stored month); the window is then closed.
    void loadWhenShown()
    {
        QTimer::singleShot(0, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* loader = dynamic_cast<frm既存シフト読込*>(w); loader && loader->isVisible()) {
                    loader->cmd読み込み->click();
                    if (loader->isVisible()) loader->close();
                }
        });
    }
    // The clinic as the sample a.mdb of the program's sample folder.
    void placeSample()
    {
        const QString file = path(QStringLiteral("rezevu/a.mdb"));
        QDir().mkpath(QFileInfo(file).absolutePath());
        ASSERT_TRUE(QFile::copy(BuildAppDir(u"/rezevu/クリニック_10名.mdb"), file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    }

    // at(moment) at the first poll of a run inside the command, at the
    // notice that starts with notice and at the first box whose text holds
    // box ("": none), each moment named as one of whose.
    void atMoments(AnsweringUi& ui, const char* notice, const char* box, const std::string& whose,
                   const std::function<void(const std::string&)>& at)
    {
        pollingHost_.atPoll = [at, whose] { at("at " + whose + "'s first poll"); };
        if (*notice) {
            notices_.trigger = QString::fromUtf8(notice);
            notices_.action = [at, whose] { at("at a notice of " + whose); };
        }
        ui.atBox = [at, whose, box = QString::fromUtf8(box), tried = false](const QString& prompt) mutable {
            if (!box.isEmpty() && !tried && prompt.contains(box)) {
                tried = true;
                at("at a box of " + whose);
            }
        };
    }

    int creations_ = 0;
    int settings_ = 0;
    bool realCreation_ = false;
};

class BusyDuringRunsTest : public BusyFixture, public ::testing::WithParamInterface<BusyCase> {};

TEST_P(BusyDuringRunsTest, NothingStartsOrIsEditedInsideTheCommand)
{
    const BusyCase& k = GetParam();
    // Work for each command after the creation: runs of days off over a
    // limit of one, and the repairs' conditions.
    if (k.start != Start::Creation) {
        PutDt(QStringLiteral("T_基本設定"), QStringLiteral("連続休み日数上限"), Value(1));
        giveRepairsWork(12, 8);
    }
    if (k.start == Start::Site) {
        PutDt(QStringLiteral("T_保守"), QStringLiteral("HTML_ITEM"), Value(QStringLiteral("11000000000")));
        PutDt(QStringLiteral("T_保守"), QStringLiteral("HTML_PATH"), Value(path(QStringLiteral("公開"))));
        QDir().mkpath(path(QStringLiteral("公開")));
    }
    if (k.start == Start::Sample || k.start == Start::DefaultDatabase) placeSample();
    ASSERT_FALSE(HasFatalFailure());
    AnsweringUi ui(answer::No, importFolder());
    ScopedUi answers(&ui);
    ui.sample = QStringLiteral("a.mdb");
    if (k.start == Start::DefaultDatabase) {
        // On a sample first.
        ASSERT_TRUE(RunCommand(QStringLiteral("mnu作成例の読込")));
        ASSERT_EQ(gPaths.DbName, QStringLiteral("a.mdb"));
        ui.prompts.clear();
    }
    const xl::Range cell = NamedRange(QStringLiteral("Time_Table")).cell(1, 1);
    ASSERT_TRUE(form_->rosterWindow()->userSelect(cell.row(), cell.column()));
    QPushButton* stop = form_->button(QStringLiteral("cmd停止"));
    QStringList moments;
    const auto tryEverything = [&](const std::string& moment) {
        moments << QString::fromStdString(moment);
        EXPECT_TRUE(form_->busyCover()->isVisible()) << moment;
        EXPECT_EQ(stop->isEnabled(), k.stoppable) << "■停止 " << moment;
        const QString before = cell.text();
        clickButton("cmd勤務表作成");
        clickButton("cmd作成日設定");
        EXPECT_EQ(reachableMenuItems(), QStringList()) << "menu items within reach " << moment;
        EXPECT_EQ(editCell(cell.row(), cell.column()), QStringList({before, before})) << "the sheet took an edit " << moment;
    };
    atMoments(ui, k.notice, k.box, "the run", tryEverything);
    QTimer firstPass;
    firstPass.setSingleShot(true);
    // guarded by the test: it fails at the failed expectation
    QObject::connect(&firstPass, &QTimer::timeout, [&] { tryEverything("at the command's first pass"); });
    if (k.firstPass) firstPass.start(0);
    switch (k.start) {
    case Start::Creation: realCreation_ = true; break;
    case Start::Weights:
        QTimer::singleShot(0, [i = k.index] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* weights = dynamic_cast<frm最適化荷重設定*>(w); weights && weights->isVisible()) {
                    weights->cmd試行回数->setEditText(QStringLiteral("3"));
                    // The run's end may close and delete the window (and
                    // others): the list is not walked further.
                    weights->cmd最適化_Click(i);
                    return;
                }
        });
        break;
    case Start::Release:
        // The first member (the group of the first member), then the input
        // box cancelled.
        ui.inputs << (k.index == 0 ? QString::number(MemberIdOf(1)) : QString::number(GroupNoOfIndex(1)));
        ui.atInput = [&] {
            ui.atInput = nullptr;
            tryEverything("at the run's input box");
        };
        break;
    case Start::Site: site_.atPicture = [&](int n) {
        if (n == 1) tryEverything("at the site's first picture");
    };
        break;
    case Start::Load:
        // The load's notice names the month it reads (the newest stored):
        // 「yyyy年m月のシフト表を読み込み中・・」.
        notices_.trigger = QStringLiteral("20");
        notices_.action = [&] {
            EXPECT_TRUE(notices_.up(NoticeForm::Splash).contains(QStringLiteral("月のシフト表を読み込み中")));
            tryEverything("at a notice of the run");
        };
        loadWhenShown();
        break;
    case Start::Backup: inTheBackupWindow([](frmバックアップ& w) { w.cmdSave_Click(); }); break;
    case Start::Restore:
        inTheBackupWindow([&](frmバックアップ& w) {
            w.cmdSave_Click();
            SetRestoreFaultHook([&](const QString& step) {
                if (step == QStringLiteral("staged")) tryEverything("as the restore sets the copy beside the database");
                return QString();
            });
            w.cmd復元_Click();
        });
        break;
    case Start::Command:
    case Start::Sample:
    case Start::Import:
    case Start::DefaultDatabase: break;
    }
    if (k.start != Start::Backup && k.start != Start::Restore) {
        EXPECT_TRUE(RunCommand(QString::fromUtf8(k.command), k.start == Start::Release ? -1 : k.index));
    }
    EXPECT_EQ(moments.size(), k.moments) << moments.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(creations_, 0) << "シフト表作成 started inside the command";
    EXPECT_EQ(settings_, 0) << "作成日・動作設定 started inside the command";
    if (k.told) {
        // (中止しますか？: the click where シフト表作成 is met ■停止, answered いいえ)
        const QStringList own = ui.prompts.filter(QRegularExpression(QStringLiteral("^(?!中止しますか？$)")));
        ASSERT_FALSE(own.isEmpty());
        EXPECT_TRUE(own.back().startsWith(QString::fromUtf8(k.told))) << own.back().toStdString();
    }
    if (k.start == Start::Sample || k.start == Start::DefaultDatabase) {
        EXPECT_EQ(gPaths.DbName, k.start == Start::Sample ? QStringLiteral("a.mdb") : gPaths.DbNameOrg);
    }
    EXPECT_EQ(sheetRoster(), memoryRoster()) << "the sheet shows the command's roster";
    // And the main window and the sheet are the planner's again.
    EXPECT_FALSE(form_->busyCover()->isVisible());
    EXPECT_FALSE(stop->isEnabled());
    clickButton("cmd勤務表作成");
    EXPECT_EQ(creations_, 2) << "the click and the keyboard's press";
    clickButton("cmd作成日設定");
    EXPECT_EQ(settings_, 2);
    EXPECT_TRUE(reachableMenuItems().contains(QStringLiteral("mnu作成日設定")));
    EXPECT_TRUE(form_->rosterWindow()->userType(cell.row(), cell.column(), QStringLiteral("X")));
}

// 休±均等化 lets the message loop run first at its box.
const BusyCase kBusyCases[] = {
    {"creation", "cmd勤務表作成", -1, Start::Creation, true, true, "", "", "", 2},
    {"work days", "mnuDayAdj", -1, Start::Command, true, true, "", "自動調整完了", "自動調整完了", 3},
    {"work hours", "mnuTimeAdj", -1, Start::Command, true, true, "", "自動調整完了", "自動調整完了", 3},
    {"days off in a row", "mnuAdjDayOffCnt", -1, Start::Command, true, true, "", "", nullptr, 2},
    {"rest balance", "mnuAdjOveroff", -1, Start::Command, true, true, "", "均等化完了", "均等化完了", 2},
    {"minimum counts", "mnuDebugMinKinmuModefy", -1, Start::Command, true, true, "", "", "", 2},
    {"minimum counts of the groups", "mnuDebugMinKinmuModefyGrp", -1, Start::Command, true, true, "", "処理完了", "処理完了", 3},
    {"priority shifts", "mnu優先割当", -1, Start::Command, true, true, "", "優先割当完了", "優先割当完了", 3},
    {"flexible staff", "mnuFlexYoin", -1, Start::Command, true, true, "", "", "", 2},
    {"release of a member", "mnuRemoveWorkIndv", 0, Start::Release, true, false, "", "完了", "完了", 2},
    {"release of a group", "mnuRemoveWorkGrp", 1, Start::Release, true, false, "", "完了", "完了", 2},
    {"weights window, shift exchange", "mnuOptimize", 0, Start::Weights, true, false, "", "", "", 1},
    {"weights window, rest exchange", "mnuOptimize", 1, Start::Weights, true, false, "", "", "", 1},
    {"weights window, random exchange", "mnuOptimize", 2, Start::Weights, true, false, "", "", "", 1},
    {"site", "mnuCreateHtml", -1, Start::Site, false, false, "", "合計ファイルサイズ", "", 2},
    {"stored month's load", "mnuシフト表読込", -1, Start::Load, false, false, "", "", nullptr, 1},
    {"import", "mnuImportData", -1, Start::Import, false, false, "名簿読込中", "インポートを完了", "データのインポートを完了", 2},
    {"backup", "mnuBackup", -1, Start::Backup, false, false, "", "手動バックアップ完了", "手動バックアップ完了", 1},
    {"restore", "mnuBackup", -1, Start::Restore, false, false, "", "復元完了", "復元完了", 2},
    {"new database", "mnu新規作成", -1, Start::Command, false, false, "処理中・・・", "初期化完了", "", 2},
    {"forced refresh", "mnul強制情報更新", -1, Start::Command, false, false, "処理中・・・", "強制更新完了", "強制更新完了", 2},
    {"sample", "mnu作成例の読込", -1, Start::Sample, false, false, "しばらくお待ち下さい", "", nullptr, 1},
    {"default database", "mnu既定のデータベース", -1, Start::DefaultDatabase, false, false, "しばらくお待ち下さい", "", nullptr, 1},
};

INSTANTIATE_TEST_SUITE_P(Commands, BusyDuringRunsTest, ::testing::ValuesIn(kBusyCases), CaseTestName<BusyCase>);

// The commands that hold the program and cover nothing (their notices,
// polls and boxes pump the message loop as they go): the planner's clicks
// that such a pump delivers start nothing inside the command (シフト表作成's
// button, 作成日・動作設定's button and menu item, the sheet's ★前期勤務更新
// and 戻 (入力を戻す)), as the busy cover keeps them from a run; a command
// the command itself runs at that moment runs. 前期勤務更新 holds so from
// the main window's menu and from the sheet (a 1 written into its trigger
// cell, as ★更新 writes it). After the command its own last box is shown,
// and the planner's clicks start their commands again.
struct HeldCommandCase {
    const char* name;
    const char* command;
    const char* notice;  // a notice of the command the planner clicks at ("": none)
    const char* box;     // a box of the command (its text holds this) the planner clicks at ("": none)
    const char* told;    // the command's last box holds this (nullptr: it shows none)
    int moments;         // the moments the planner clicks at
    bool fromSheet = false;  // started from the sheet, not from the menu
    friend void PrintTo(const HeldCommandCase& c, std::ostream* os) { *os << c.name; }
};

class HeldCommandTest : public BusyFixture, public ::testing::WithParamInterface<HeldCommandCase> {};

TEST_P(HeldCommandTest, ThePlannersClicksThroughItsPumpStartNothingWhatItCallsRuns)
{
    const HeldCommandCase& k = GetParam();
    const QString command = QString::fromUtf8(k.command);
    const QString update = QStringLiteral("mnu前期データ更新");
    // 前期勤務更新's starts are counted, but the one the case runs.
    int updates = 0;
    bool realUpdate = false;
    RegisterCommand(update, [&](int) {
        if (std::exchange(realUpdate, false))
            mnu前期データ更新_Click();
        else
            ++updates;
    });
    // A candidate to restore: the roster before.
    if (command == QStringLiteral("mnuRestoreBestTimeTable")) KeepOneBestShiftCandidate(gModel.Time_Table);
    if (command == update) {
        // A day of the previous period shown with another kind than the
        // stored one.
        realUpdate = true;
        const xl::Range cell = NamedRange(QStringLiteral("先月_結果")).cell(1, 31);
        const qint32 shown = ShiftNoOfAbbr(cell.text());
        const qint32 other = shown == 1 ? 2 : 1;
        cell.setValue(Value(ShiftAbbr(other)));
        ASSERT_FALSE(CheckLastMonthResult().isEmpty());
    }
    // The sheet's buttons and edits reach their handlers, as after a start.
    BindWorkbookEvents();
    struct Unbind {
        ~Unbind() { UnbindWorkbookEvents(); }
    } unbind;
    AnsweringUi ui;
    ScopedUi answers(&ui);
    // 入力を戻す's boxes: its question, or that nothing was changed.
    const auto restoresAsked = [&] {
        return ui.prompts.filter(QRegularExpression(QStringLiteral("^(以下の入力を元に戻します|変更はありません！)"))).size();
    };
    QStringList moments;
    const auto clickAt = [&](const std::string& moment) {
        moments << QString::fromStdString(moment);
        EXPECT_FALSE(form_->busyCover()->isVisible()) << "the command covers nothing " << moment;
        // The planner's clicks, posted, and delivered by the pump.
        QMetaObject::invokeMethod(form_->button(QStringLiteral("cmd勤務表作成")), &QPushButton::click, Qt::QueuedConnection);
        QMetaObject::invokeMethod(form_->button(QStringLiteral("cmd作成日設定")), &QPushButton::click, Qt::QueuedConnection);
        QMetaObject::invokeMethod(form_->action(QStringLiteral("mnu作成日設定")), &QAction::trigger, Qt::QueuedConnection);
        QMetaObject::invokeMethod(
            form_.get(), [] { xlSheet->buttonWrite(NamedRange(QStringLiteral("前期勤務変更")), Value(1)); }, Qt::QueuedConnection);
        QMetaObject::invokeMethod(
            form_.get(), [] { xlSheet->shape(book::shapeRestore())->onClick(); }, Qt::QueuedConnection);
        const qsizetype restores = restoresAsked();
        DoEvents();
        EXPECT_EQ(restoresAsked(), restores) << "入力を戻す started inside the command " << moment;
        EXPECT_EQ(creations_, 0) << "シフト表作成 started inside the command " << moment;
        EXPECT_EQ(settings_, moments.size() - 1) << "作成日・動作設定 started inside the command " << moment;
        EXPECT_EQ(updates, 0) << "前期勤務更新 started inside the command " << moment;
        // The command runs another one itself.
        EXPECT_TRUE(RunCommand(QStringLiteral("cmd作成日設定"), -1, StartedBy::Command)) << moment;
        EXPECT_EQ(settings_, moments.size()) << "the command it runs " << moment;
    };
    atMoments(ui, k.notice, k.box, "the command", clickAt);
    if (k.fromSheet)
        xlSheet->buttonWrite(NamedRange(QStringLiteral("前期勤務変更")), Value(1));
    else
        EXPECT_TRUE(RunCommand(command));
    EXPECT_FALSE(realUpdate) << "前期勤務更新 ran, and as the command";
    pollingHost_.atPoll = nullptr;
    EXPECT_EQ(moments.size(), k.moments) << moments.join(QStringLiteral(", ")).toStdString();
    if (k.told) {
        ASSERT_FALSE(ui.prompts.isEmpty());
        EXPECT_TRUE(ui.prompts.back().contains(QString::fromUtf8(k.told))) << ui.prompts.back().toStdString();
    }
    DoEvents();
    EXPECT_EQ(creations_, 0) << "a refused click does not wait for the command's end";
    EXPECT_EQ(updates, 0);
    // Free again: the planner's clicks start their commands.
    clickButton("cmd勤務表作成");
    EXPECT_EQ(creations_, 2) << "the click and the keyboard's press";
    const int settings = settings_;
    form_->action(QStringLiteral("mnu作成日設定"))->trigger();
    EXPECT_EQ(settings_, settings + 1);
}

const HeldCommandCase kHeldCommandCases[] = {
    {"warning list", "mnuChkAllAlert", "解析中", "", nullptr, 1},
    {"best shift restore", "mnuRestoreBestTimeTable", "ベストシフト 復元処理中", "", nullptr, 1},
    {"single day work exchange", "mnuErase1dayWork", "", "単日勤務個数", "単日勤務個数", 1},
    {"single day rest exchange", "mnuErase1dayOff", "", "単日休み個数", "単日休み個数", 1},
    {"previous period update", "mnu前期データ更新", "更新中", "以下のように更新します", "更新完了", 2},
    {"previous period update from the sheet", "mnu前期データ更新", "更新中", "以下のように更新します", "更新完了", 2, true},
};

INSTANTIATE_TEST_SUITE_P(Commands, HeldCommandTest, ::testing::ValuesIn(kHeldCommandCases), CaseTestName<HeldCommandCase>);

}  // namespace
}  // namespace ros::test
