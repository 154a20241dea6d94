// The publishing dialog on the ward sample, and the site run with the real
// windows: sheet pictures saved as GIF files of the block's size, the
// condition editors' tables, and the shift-kind window's pictures.
#include "reports/site_windows_ui.h"

#include "app/publishing_peers_ui.h"

#include "common/files.h"
#include "common/main_busy.h"
#include "common/show_wait_ui.h"
#include "model/lookups.h"
#include "model/shift_kinds.h"
#include "platform/os/encoding.h"
#include "model/ward_refresh.h"
#include "platform/sheet/sheet_window_ui.h"
#include "support/busy_machine.h"
#include "support/faulty_vfs.h"
#include "support/program_held.h"
#include "support/url_catcher.h"
#include "support/window_keys.h"
#include "support/workplace_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>


using namespace ros;
using namespace ros::test;

namespace {

class PublishTest : public WardRefreshFixture {
protected:
    void SetUp() override
    {
        WardRefreshFixture::SetUp();
        startUp();
        強制情報更新(true);
        ASSERT_FALSE(OpenCn());
        out_ = path(QStringLiteral("site"));
        QDir().mkpath(out_);
    }
    void TearDown() override
    {
        SetPublishingPeers({});
        WardRefreshFixture::TearDown();
    }
    // A roster on the sheet: every kind in turn.
    void fillRoster()
    {
        const xl::Range table = named("Time_Table");
        for (int r = 1; r <= gModel.Mem_Rows; ++r)
            for (int d = 1; d <= gModel.Day_Cnt; ++d)
                table.cell(r, d).setValue(Value(ShiftAbbrOrRest(ShiftNoAt((r + d) % (gModel.Type_Cnt + 1)))));
        強制情報更新(false);
        ASSERT_FALSE(OpenCn());
        ASSERT_GT(cellInt(named("shift_データ数").value()), 0);
    }
    // What the run told the user, for failure messages.
    std::string said() const
    {
        QString t;
        for (const MsgBoxRequest& m : ui_.messages()) t += m.title + QLatin1Char('|') + m.prompt + QLatin1Char('\n');
        return t.toStdString();
    }
    QString stored(const char* column) { return cellText(GetDt(QStringLiteral("T_保守"), QString::fromUtf8(column))); }

    QString out_;
    UrlCatcher urls_;
};

TEST_F(PublishTest, FirstUseTicksTheDefaultsAndStoresTheSelectionByIndex)
{
    fillRoster();
    frm公開用HTML作成 dlg;
    for (int i = 0; i < 11; ++i) EXPECT_EQ(dlg.check(i)->isChecked(), i == 0 || i == 1 || i == 2 || i == 8) << i;
    EXPECT_EQ(dlg.pathBox()->text(), GetFolderPath(csidl::CommonDocuments));
    EXPECT_EQ(dlg.pathName()->text(), QStringLiteral("共有ドキュメント"));
    dlg.cmdAllCheck_Click(1);
    dlg.check(7)->setChecked(true);  // シフト一覧, third on the screen
    EXPECT_EQ(dlg.HTML_ITEM作成(), QStringLiteral("00000001000"));
    dlg.cmd閉じる_Click();
    EXPECT_EQ(stored("HTML_ITEM"), QStringLiteral("00000001000"));
    EXPECT_EQ(stored("HTML_PATH"), GetFolderPath(csidl::CommonDocuments));
    dlg.cmdAllCheck_Click(0);
    EXPECT_EQ(dlg.HTML_ITEM作成(), QStringLiteral("11111111111"));
}

TEST_F(PublishTest, ChangeEnablesTheStartOnceTheFolderExists)
{
    fillRoster();
    PutDt(QStringLiteral("T_保守"), QStringLiteral("HTML_PATH"), Value(out_));
    PutDt(QStringLiteral("T_保守"), QStringLiteral("HTML_ITEM"), Value(QStringLiteral("1")));
    {
        frm公開用HTML作成 dlg;
        EXPECT_EQ(dlg.pathBox()->text(), out_);
        EXPECT_TRUE(dlg.startButton()->isEnabled());
        for (int i = 0; i < 11; ++i) EXPECT_EQ(dlg.check(i)->isChecked(), i == 0) << i;
        // A cancelled choice keeps (and stores) the folder.
        ui_.answerFile(QString());
        dlg.cmd変更_Click();
        EXPECT_EQ(stored("HTML_PATH"), out_);
    }
    // The stored folder has gone: the shared documents folder is offered,
    // and where that is missing too the start stays off until "変更".
    PutDt(QStringLiteral("T_保守"), QStringLiteral("HTML_PATH"), Value(path(QStringLiteral("gone"))));
    frm公開用HTML作成 dlg;
    EXPECT_EQ(dlg.pathBox()->text(), GetFolderPath(csidl::CommonDocuments));
    EXPECT_EQ(dlg.startButton()->isEnabled(), QFileInfo(dlg.pathBox()->text()).isDir());
    ui_.answerFile(out_);
    dlg.cmd変更_Click();
    EXPECT_EQ(dlg.pathBox()->text(), out_);
    EXPECT_TRUE(dlg.startButton()->isEnabled());
    EXPECT_EQ(stored("HTML_PATH"), out_);
}

TEST_F(PublishTest, AllOffThenStartStoresTheChoiceEmptiesTheSiteAndCloses)
{
    fillRoster();
    PutDt(QStringLiteral("T_保守"), QStringLiteral("HTML_PATH"), Value(out_));
    const QString old = QDir(out_).filePath(QStringLiteral("ShiftHtml/shift/shift_1.gif"));
    QDir().mkpath(QFileInfo(old).path());
    QFile f(old);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    frm公開用HTML作成 dlg;
    dlg.show();
    dlg.cmdAllCheck_Click(1);
    gFlags.StopFlag = true;
    dlg.cmd開始_Click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_FALSE(gFlags.StopFlag);
    EXPECT_FALSE(QFile::exists(old));
    EXPECT_TRUE(QDir(QDir(out_).filePath(QStringLiteral("ShiftHtml"))).isEmpty());
    EXPECT_TRUE(ui_.messages().empty()) << said();
    ASSERT_FALSE(OpenCn());
    EXPECT_EQ(stored("HTML_ITEM"), QStringLiteral("00000000000"));
    EXPECT_EQ(stored("HTML_PATH"), out_);
}

// The planner's clicks around the site's run, which its command's window
// leaves the main window free for: one queued behind 作成開始 and one made
// while the run's last box stands but delivered only once the box is
// answered (its key ended the wait before the click behind it) are both
// delivered while the run still holds the program, and start nothing
// before its hold is up or after it is down.
TEST_F(PublishTest, NothingThePlannerClickedAroundTheRunStartsOutsideItsHold)
{
    fillRoster();
    // No one may make a folder in /proc: the run's box, and the end.
    PutDt(QStringLiteral("T_保守"), QStringLiteral("HTML_PATH"), Value(QStringLiteral("/proc")));
    frm公開用HTML作成 dlg;
    QStringList delivered;
    const auto clicked = [&](const QString& when) {
        QMetaObject::invokeMethod(
            &dlg, [&delivered, when] { delivered << when + (PlannerMayStart() ? QStringLiteral(": started") : QStringLiteral(": refused")); },
            Qt::QueuedConnection);
    };
    QStringList heldAtBox;
    ui_.atMsg = [&](const MsgBoxRequest&) {
        heldAtBox << HeldRunName();
        clicked(QStringLiteral("at the run's box"));
    };
    {
        // ファイル → 公開用HTML生成 holds the program and waits for its window.
        const CommandHold command(QStringLiteral("公開用HTML生成"));
        QTimer::singleShot(0, &dlg, [&] {
            QMetaObject::invokeMethod(&dlg, [&dlg] { dlg.cmd開始_Click(); }, Qt::QueuedConnection);
            clicked(QStringLiteral("behind 作成開始"));
        });
        ShowAndWaitVisible(&dlg);
    }
    ui_.atMsg = nullptr;
    EXPECT_EQ(heldAtBox, QStringList({QStringLiteral("公開用HTML生成")})) << said();
    EXPECT_TRUE(ui_.messages().back().prompt.startsWith(QStringLiteral("HTMLの保存先フォルダに書き込めません。"))) << said();
    EXPECT_EQ(delivered, QStringList({QStringLiteral("behind 作成開始: refused"), QStringLiteral("at the run's box: refused")}));
    EXPECT_FALSE(ProgramHeld());
}

// 作成開始 is a command of the planner's, as every button beside the main
// window that changes what is stored: while a run (シフト表作成's, started
// from the main window the publishing window leaves free) or a command
// holds the program, its click starts nothing (no choice stored, no site,
// no box, the window as it was); once nothing holds it the same click
// makes the site.
TEST_F(PublishTest, StartClickedWhileTheProgramIsHeldStartsNothing)
{
    fillRoster();
    PutDt(QStringLiteral("T_保守"), QStringLiteral("HTML_PATH"), Value(out_));
    PutDt(QStringLiteral("T_保守"), QStringLiteral("HTML_ITEM"), Value(QStringLiteral("10000000000")));
    const QString site = QDir(out_).filePath(QStringLiteral("ShiftHtml"));
    frm公開用HTML作成 dlg;
    dlg.show();
    dlg.cmdAllCheck_Click(1);
    for (const bool run : {true, false}) {
        const char* inside = run ? "inside a run" : "inside a held command";
        {
            const ProgramHeldBy held(run);
            dlg.startButton()->click();
        }
        EXPECT_TRUE(ui_.messages().empty()) << inside << said();
        EXPECT_EQ(stored("HTML_ITEM"), QStringLiteral("10000000000")) << inside;
        EXPECT_FALSE(QFileInfo::exists(site)) << inside;
        EXPECT_TRUE(dlg.isVisible()) << inside;
        EXPECT_TRUE(dlg.isEnabled()) << inside;
    }
    EXPECT_FALSE(ProgramHeld());
    // The command holds the program to the window's close, after the run.
    QStringList heldAtClose;
    QObject::connect(&dlg, &QDialog::finished, &dlg, [&heldAtClose] { heldAtClose << HeldRunName(); });
    dlg.startButton()->click();
    EXPECT_TRUE(ui_.messages().empty()) << said();
    EXPECT_EQ(stored("HTML_ITEM"), QStringLiteral("00000000000"));
    EXPECT_TRUE(QFileInfo(site).isDir());
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(heldAtClose, QStringList({QStringLiteral("公開用HTML生成")}));
    EXPECT_FALSE(ProgramHeld());
}

// The dialog is disabled for its run only: after a run that fails (its box
// told, the dialog closed) and after an error that ends the start before
// the run (a database that takes no write: the dialog stays), its
// controls work again, and Esc closes it.
TEST_F(PublishTest, AFailedStartGivesTheControlsBack)
{
    fillRoster();
    {
        // No one may make a folder in /proc: the run's box, and the end.
        PutDt(QStringLiteral("T_保守"), QStringLiteral("HTML_PATH"), Value(QStringLiteral("/proc")));
        frm公開用HTML作成 dlg;
        dlg.show();
        dlg.cmd開始_Click();
        EXPECT_TRUE(ui_.messages().back().prompt.startsWith(QStringLiteral("HTMLの保存先フォルダに書き込めません。"))) << said();
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_TRUE(dlg.isEnabled());
    }
    PutDt(QStringLiteral("T_保守"), QStringLiteral("HTML_PATH"), Value(out_));
    frm公開用HTML作成 dlg;
    dlg.show();
    const size_t before = ui_.messages().size();
    CloseAllCn();
    {
        ScopedDiskFault full(QString(), ScopedDiskFault::Mode::Full);
        dlg.startButton()->click();  // through the handlers' guard, as a click
    }
    ASSERT_GT(ui_.messages().size(), before) << "the error is told";
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(dlg.isEnabled());
    EXPECT_TRUE(dlg.startButton()->isEnabled());
    EXPECT_FALSE(QFileInfo::exists(QDir(out_).filePath(QStringLiteral("ShiftHtml")))) << "no run";
    PressEsc(&dlg);
    EXPECT_FALSE(dlg.isVisible());
}

// The windows of the site run, with the reads made so far noted as each
// section whose windows read the database begins (by the label its box
// gives it).
class StagesNoted : public SiteWindows {
public:
    StagesNoted(SiteWindows& w, std::function<int()> reads) : w_(w), reads_(std::move(reads)) {}
    Picture saveRangePicture(const xl::Range& block, const QString& gifPath) override
    {
        return w_.saveRangePicture(block, gifPath);
    }
    void openTable(int which) override
    {
        note(which == 0 ? "不可勤務" : "予約勤務");
        w_.openTable(which);
    }
    bool tableFilled(int which) override { return w_.tableFilled(which); }
    GridData tableGrid(int which) override { return w_.tableGrid(which); }
    void closeTable(int which) override { w_.closeTable(which); }
    QString shiftKindsPage() override
    {
        note("勤務種別表");
        return w_.shiftKindsPage();
    }
    void takeWindowPictures(int section, const QString& folder) override
    {
        note(section == 0 ? "勤務種別表" : section == 1 ? "要員設定" : "各種設定値");
        w_.takeWindowPictures(section, folder);
    }
    // Each section begun: its label and the reads made before it.
    std::vector<std::pair<QString, int>> begun;

private:
    void note(const char* label) { begun.emplace_back(QString::fromUtf8(label), reads_()); }
    SiteWindows& w_;
    std::function<int()> reads_;
};

// The site run with the database's reads failing part-way, in each section
// whose windows read it (the settings windows of the staffing and the
// operation settings among them, as the program opens them): one box that
// names the section, says that the site was not made and that the site
// made before is still there, and what to do once the publishing window
// has closed; no box of the windows on the way, no success box; that site
// as it was with no half-made one beside it, and no window of the run left
// on the screen.
TEST_F(PublishTest, ARunWhoseReadsFailInAnySectionLeavesTheSiteBeforeAndNoWindow)
{
    InstallPublishingPeers();
    fillRoster();
    PutDt(QStringLiteral("T_保守"), QStringLiteral("HTML_PATH"), Value(out_));
    PutDt(QStringLiteral("T_保守"), QStringLiteral("HTML_ITEM"), Value(QStringLiteral("10000111111")));
    const QString root = QDir(out_).filePath(QStringLiteral("ShiftHtml"));
    const auto files = [&] {
        QStringList out;
        QDirIterator it(out_, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            QFile file(f);
            out << QDir(out_).relativeFilePath(f) + u' ' +
                       (QFileInfo(f).isDir() || !file.open(QIODevice::ReadOnly)
                            ? QString()
                            : QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex()));
        }
        out.sort();
        return out;
    };
    const auto windowsUp = [] {
        QStringList up;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->objectName().startsWith(QStringLiteral("frm"))) up << w->objectName();
        return up;
    };
    QLabel picture;
    // The site made before, on a sound disk: the reads of a run counted,
    // and where each section began.
    constexpr int kSound = 1 << 28;
    int reads = 0;
    std::vector<std::pair<QString, int>> begun;
    {
        ScopedDiskFault disk(QString(), ScopedDiskFault::Mode::Unreadable);
        disk.setReadsLeft(kSound);
        CloseAllCn();
        QtSiteWindows windows(nullptr, &picture);
        StagesNoted noted(windows, [&disk] { return kSound - disk.readsLeft(); });
        CreateWebsite(noted);
        reads = kSound - disk.readsLeft();
        begun = noted.begun;
    }
    CloseAllCn();
    ASSERT_TRUE(ui_.messages().back().prompt.contains(QStringLiteral("合計ファイルサイズ"))) << said();
    const QStringList before = files();
    // Every run starts from the database as the sound run left it: a run
    // whose failure met a write leaves its journal, whose rollback at the
    // next open would move the next run's reads off the sections counted.
    QFile db(CurrentDbFile());
    ASSERT_TRUE(db.open(QIODevice::ReadOnly));
    const QByteArray kept = db.readAll();
    db.close();
    const auto putBack = [&] {
        CloseAllCn();
        QFile::remove(CurrentDbFile() + QStringLiteral("-journal"));
        QFile file(CurrentDbFile());
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(kept) == kept.size();
    };
    ASSERT_TRUE(QFile::exists(QDir(root).filePath(QStringLiteral("setting/shift_customize.gif"))));
    // The sections in the order they ran: the run's own start (the
    // settings it reads), then each section whose windows read (勤務種別表:
    // shifts.html, then the window's pictures).
    const char* const sections[] = {nullptr, "不可勤務", "予約勤務", "勤務種別表", "要員設定", "各種設定値"};
    ASSERT_EQ(begun.size(), 6u);
    const auto firstBegun = [&](const char* label) {
        for (const auto& [l, r] : begun)
            if (l == QString::fromUtf8(label)) return r;
        return -1;
    };
    for (size_t s = 0; s < std::size(sections); ++s) {
        const char* label = sections[s];
        const int first = label ? firstBegun(label) : 0;
        const int end = s + 1 < std::size(sections) ? firstBegun(sections[s + 1]) : reads;
        ASSERT_GE(first, 0) << s;
        ASSERT_LT(first, end) << "every section reads: " << s;
        // Each run takes a second or two with the windows: every read at
        // full density; else three points of each section, and every
        // eighth read of the settings windows' (their grids show the
        // database's rows: a failure there met a window deleted while its
        // grid still asked rows that had gone, a span of some ten reads).
        const bool grids = label && QString::fromUtf8(label) == QStringLiteral("各種設定値");
        for (const long k : SweepRange(first, end - 1, grids ? static_cast<size_t>(end - first) / 8 : 3)) {
            SCOPED_TRACE(std::string(label ? label : "the start") + ": the reads failing after the first " +
                         std::to_string(k) + " of " + std::to_string(reads));
            ASSERT_TRUE(putBack());
            const size_t told = ui_.messages().size();
            int faults = 0;
            {
                ScopedDiskFault disk(QString(), ScopedDiskFault::Mode::Unreadable);
                disk.setReadsLeft(static_cast<int>(k));
                CloseAllCn();
                QtSiteWindows windows(nullptr, &picture);
                CreateWebsite(windows);
                faults = disk.faults();
            }
            CloseAllCn();
            ASSERT_GT(faults, 0);
            ASSERT_EQ(ui_.messages().size(), told + 1) << said();
            const MsgBoxRequest& box = ui_.messages().back();
            const std::string text = box.prompt.toStdString();
            EXPECT_EQ(box.title, QStringLiteral("エラー発生！")) << text;
            const QString during = label ? QStringLiteral("公開用HTMLの「%1」の作成中に").arg(QString::fromUtf8(label))
                                         : QStringLiteral("公開用HTMLの作成中に");
            EXPECT_TRUE(box.prompt.startsWith(during + QStringLiteral("データベースを読み込めませんでした。"))) << text;
            // Once the run has read where to write, it tells the site made before kept.
            EXPECT_TRUE(box.prompt.contains(label ? QStringLiteral("公開用HTMLは作成されていません。前回作成したHTML")
                                                  : QStringLiteral("公開用HTMLは作成されていません。")))
                << text;
            EXPECT_TRUE(box.prompt.contains(QStringLiteral("ファイル → 公開用HTML生成 をもう一度実行して下さい。"))) << text;
            EXPECT_FALSE(box.prompt.contains(QStringLiteral("［作成開始］"))) << text;
            EXPECT_FALSE(box.prompt.contains(QStringLiteral("合計ファイルサイズ"))) << text;
            EXPECT_FALSE(box.prompt.contains(QStringLiteral("お知らせ"))) << text;
            EXPECT_EQ(windowsUp(), QStringList());
            EXPECT_EQ(files(), before) << said();
            if (HasFailure()) return;
        }
    }
}

TEST_F(PublishTest, NoRosterOffersTheStoredPeriodsOnceAndClosesWhenNoneIsLoaded)
{
    int shown = 0;
    SetPublishingPeers({[&] { ++shown; }, {}, {}});
    const xl::Range table = named("Time_Table");
    for (int r = 1; r <= gModel.Mem_Rows; ++r)
        for (int d = 1; d <= gModel.Day_Cnt; ++d) table.cell(r, d).setValue(Value());
    xlSheet->calculate();
    ASSERT_EQ(cellInt(named("shift_データ数").value()), 0);
    frm公開用HTML作成 dlg;
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(ui_.messages().size(), 1u);
    EXPECT_EQ(ui_.messages()[0].prompt, QStringLiteral("作成済みデータを読み込みます。"));
    EXPECT_EQ(ui_.messages()[0].title, QStringLiteral("シフトデータが表示されていません！"));
    EXPECT_TRUE(dlg.closing());
    dlg.show();
    for (int i = 0; i < 100 && dlg.isVisible(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents();
    }
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(ui_.messages().size(), 1u);
}

TEST_F(PublishTest, SheetPicturesAreGifFilesOfTheBlocksSize)
{
    fillRoster();
    PutDt(QStringLiteral("T_保守"), QStringLiteral("HTML_PATH"), Value(out_));
    PutDt(QStringLiteral("T_保守"), QStringLiteral("HTML_ITEM"), Value(QStringLiteral("11000000000")));
    QLabel picture;
    QtSiteWindows windows(nullptr, &picture);
    CreateWebsite(windows);
    const QString root = QDir(out_).filePath(QStringLiteral("ShiftHtml"));
    const QImage roster(QDir(root).filePath(QStringLiteral("shift/shift_1.gif")));
    ASSERT_FALSE(roster.isNull()) << said();
    EXPECT_EQ(roster.size(), xl::SheetWindow::renderPicture(xlSheet->range(QStringLiteral("A3:EW228"))).size());
    xl::Worksheet& byShift = xlBook->sheet(QStringLiteral("シフト別"));
    for (int i = 1; i <= gModel.Type_Cnt; ++i) {
        byShift.range(QStringLiteral("SelectShift")).setValue(Value(i));
        const QString block = QStringLiteral("B4:") + ColumnLetters(static_cast<int>(cellInt(byShift.range(QStringLiteral("A4")).value()) + 4)) +
                              QString::number(gModel.Day_Cnt + 4);
        const QImage gif(QDir(root).filePath(QStringLiteral("shift_betu/shift_%1.gif").arg(i)));
        ASSERT_FALSE(gif.isNull()) << i;
        EXPECT_EQ(gif.size(), xl::SheetWindow::renderPicture(byShift.range(block)).size()) << i;
    }
    EXPECT_TRUE(QFile::exists(QDir(root).filePath(QStringLiteral("index.html"))));
}

// The impossible-shift editor left in abbreviation input warns of mixed
// kinds as it loads: publishing, which loads it unattended, shows no box of
// it and waits for no answer; the warning is told in the run's own report.
TEST_F(PublishTest, TheLoadedEditorsBoxesGoIntoTheRunsOwnReport)
{
    fillRoster();
    QDir(gPaths.MyPath).mkpath(QStringLiteral("log"));
    PutDt(QStringLiteral("T_設定値"), QStringLiteral("不可勤務入力方法"), Value(QStringLiteral("略称入力")));
    PutDt(QStringLiteral("T_保守"), QStringLiteral("HTML_PATH"), Value(out_));
    PutDt(QStringLiteral("T_保守"), QStringLiteral("HTML_ITEM"), Value(QStringLiteral("00000110000")));
    QLabel picture;
    QtSiteWindows windows(nullptr, &picture);
    CreateWebsite(windows);
    ASSERT_FALSE(ui_.messages().empty());
    for (const MsgBoxRequest& m : ui_.messages()) EXPECT_NE(m.title, QStringLiteral("勤務混在")) << said();
    EXPECT_EQ(ui_.messages().size(), 1u) << said();
    const QString report = ui_.messages().back().prompt;
    EXPECT_TRUE(report.contains(QStringLiteral("合計ファイルサイズ"))) << said();
    EXPECT_TRUE(report.contains(QStringLiteral("【画面読込時のお知らせ】"))) << said();
    EXPECT_TRUE(report.contains(QStringLiteral("・勤務混在: 勤務が混在しています。"))) << said();
    EXPECT_EQ(report.count(QStringLiteral("勤務混在")), 1) << "told once, as the editor tells it";
    const QString root = QDir(out_).filePath(QStringLiteral("ShiftHtml"));
    EXPECT_TRUE(QFile::exists(QDir(root).filePath(QStringLiteral("fuka/index.html"))));
    EXPECT_TRUE(QFile::exists(QDir(root).filePath(QStringLiteral("yoyaku/index.html"))));
    // The log keeps it too.
    EXPECT_TRUE(LogText(QStringLiteral("log.txt")).contains(QStringLiteral("公開用HTML生成 勤務混在: 勤務が混在しています。")));
}

// A member excluded and one deleted, each with impossible shifts and a
// reservation: the editors loaded for the site tell nothing of their rows
// (the excluded member's come back with him; the deleted one's are told
// where 保存 removes them, in the editor opened by the planner), so the
// run's last box has no note, and the rows stay stored.
TEST_F(PublishTest, RowsOfMembersTheEditorsDoNotShowAreNoNoteOfTheSite)
{
    fillRoster();
    PutDt(QStringLiteral("T_設定値"), QStringLiteral("不可勤務入力方法"), Value(QStringLiteral("フラグ入力")));
    PutDt(QStringLiteral("T_保守"), QStringLiteral("HTML_PATH"), Value(out_));
    PutDt(QStringLiteral("T_保守"), QStringLiteral("HTML_ITEM"), Value(QStringLiteral("00000110000")));
    const auto rows = [] {
        return Cn().scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM \"T_Work_不可\" WHERE \"ID\" IN (3001, 3002)) * 1000 + "
                                          "(SELECT COUNT(*) FROM \"T_Work_予約\" WHERE \"ID\" IN (3001, 3002))"))
            .toInt64();
    };
    const qint64 before = rows();
    ASSERT_GT(before % 1000, 1);
    Cn().execute(QStringLiteral("UPDATE \"T_名簿\" SET \"除外\" = -1 WHERE \"ID\" = 3001"));
    Cn().execute(QStringLiteral("DELETE FROM \"T_名簿\" WHERE \"ID\" = 3002"));
    QLabel picture;
    QtSiteWindows windows(nullptr, &picture);
    CreateWebsite(windows);
    ASSERT_EQ(ui_.messages().size(), 1u) << said();
    const QString report = ui_.messages().back().prompt;
    EXPECT_TRUE(report.contains(QStringLiteral("合計ファイルサイズ"))) << said();
    EXPECT_FALSE(report.contains(QStringLiteral("【画面読込時のお知らせ】"))) << said();
    EXPECT_TRUE(QFile::exists(QDir(out_).filePath(QStringLiteral("ShiftHtml/fuka/index.html"))));
    EXPECT_EQ(rows(), before);
}

TEST_F(PublishTest, EditorWindowsGiveTheTablesAndTheShiftKindPictures)
{
    fillRoster();
    PutDt(QStringLiteral("T_保守"), QStringLiteral("HTML_PATH"), Value(out_));
    PutDt(QStringLiteral("T_保守"), QStringLiteral("HTML_ITEM"), Value(QStringLiteral("00000110100")));
    QLabel picture;
    QtSiteWindows windows(nullptr, &picture);
    CreateWebsite(windows);
    const QString root = QDir(out_).filePath(QStringLiteral("ShiftHtml"));
    const QString fuka = enc::fromCp932([&] {
        QFile f(QDir(root).filePath(QStringLiteral("fuka/index.html")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }());
    EXPECT_TRUE(fuka.contains(QStringLiteral("<h2>不可勤務</h2>")));
    EXPECT_GT(fuka.count(QStringLiteral("<TR>")), 1);
    EXPECT_TRUE(fuka.contains(MemberNameOf(1)));
    EXPECT_TRUE(QFile::exists(QDir(root).filePath(QStringLiteral("yoyaku/index.html"))));
    QFile shifts(QDir(root).filePath(QStringLiteral("syubetu/shifts.html")));
    ASSERT_TRUE(shifts.open(QIODevice::ReadOnly));
    const QString shiftsText = enc::fromCp932(shifts.readAll());
    EXPECT_TRUE(shiftsText.contains(QStringLiteral("charset=Shift_JIS")));
    EXPECT_TRUE(shiftsText.contains(QStringLiteral("早番")));
    for (const char* name : {"shift_syubetu.gif", "shift_seigenu.gif"}) {
        const QImage gif(QDir(root).filePath(QStringLiteral("syubetu/") + QString::fromUtf8(name)));
        EXPECT_FALSE(gif.isNull()) << name;
        EXPECT_GT(gif.width(), 100) << name;
    }
    EXPECT_TRUE(picture.pixmap().isNull());
    // No editor window is left open.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && w->objectName().startsWith(QStringLiteral("frm"))) << w->objectName().toStdString();
}

}  // namespace
