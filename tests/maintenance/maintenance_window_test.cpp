// The maintenance window on a ward workplace: its tabs, the table list,
// the palette and the random series, the shared-folder refusals and the
// repair and compaction of several files, answered through the UI seam.
#include "maintenance/maintenance_commands.h"
#include "maintenance/maintenance_window_ui.h"

#include "common/state.h"
#include "common/share_path.h"
#include "platform/db/connection.h"
#include "store/connections.h"
#include "store/db_release.h"
#include "store/password_file.h"
#include "support/fake_main_window.h"
#include "support/scripted_ui.h"
#include "support/ward_data.h"
#include "support/window_keys.h"
#include "support/workplace_fixture.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace ros::test {
namespace {

// Each test starts from a ward just filled into the fixture's database, with the global paths
// pointing into its temporary folder. Those paths are program-wide state, so they are set before a
// window or command reads them.
class MaintenanceWindowTest : public WorkplaceFixture {
protected:
    MaintenanceWindowTest()
    {
        fillWard(cn());
        gPaths.MyPath = tmp_.path();
        gPaths.SharePath = QDir(tmp_.path()).filePath(QStringLiteral("Shift"));
    }
    FakeMainWindow main_;
};

TEST_F(MaintenanceWindowTest, EachMenuIndexOpensItsTabWithEveryPageFilled)
{
    ScriptedUi ui;
    for (int tab = 0; tab < 4; ++tab) {
        // A new window for each index, since the constructor takes the opening tab. The pages are
        // read straight away, so they must be filled during construction and not when their tab is
        // first shown.
        frm保守 w(tab);
        EXPECT_EQ(w.tabs()->currentIndex(), tab);
        EXPECT_EQ(w.tableList()->rowCount(), 16);
        EXPECT_GT(w.colourTable()->rowCount(), 0);
        // Eleven is the count of whole numbers from -9 to 1, the bounds to which RandomSeriesText
        // holds a stored value further down.
        EXPECT_EQ(w.randomSeries()->count(), 11);
        EXPECT_TRUE(w.pathInfo()->toPlainText().contains(QStringLiteral(" | ShareDB   ")));
    }
    frm保守 w(3);
    EXPECT_EQ(w.tabs()->tabText(3), QStringLiteral("　その他"));
    EXPECT_EQ(w.tabs()->tabText(0), QStringLiteral("データベース　"));
}

// The footer under every page: the database path label and its box (left
// empty, as the window has it) beside the progress bar.
TEST_F(MaintenanceWindowTest, TheFooterShowsTheDatabasePathLabelUnderEveryPage)
{
    ScriptedUi ui;
    frm保守 w(0);
    // isVisible() is true only when the window itself is shown, and the geometry compared below is
    // settled by the layout then.
    w.show();
    auto* label = w.findChild<QLabel*>(QStringLiteral("lblDbPath"));
    auto* box = w.findChild<QLineEdit*>(QStringLiteral("txtDbPath"));
    auto* footer = w.findChild<QFrame*>(QStringLiteral("frmFooter"));
    ASSERT_NE(label, nullptr);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("データベースのパス："));
    EXPECT_TRUE(box->isReadOnly());
    EXPECT_TRUE(box->text().isEmpty());
    EXPECT_NE(w.findChild<QProgressBar*>(QStringLiteral("Prgb")), nullptr);
    for (int tab = 0; tab < 4; ++tab) {
        w.tabs()->setCurrentIndex(tab);
        EXPECT_TRUE(label->isVisible()) << tab;
        EXPECT_GE(footer->geometry().top(), w.tabs()->geometry().bottom()) << tab;
    }
}

TEST_F(MaintenanceWindowTest, AListRowMarkedNotNeededHasNoInitialiseCellAndIgnoresIt)
{
    // The mark is set before the window exists, because the list is read while the window is
    // built.
    exec(QStringLiteral("UPDATE \"T_TableList\" SET \"初期化タイプ\" = '不要' WHERE \"テーブル名\" = 'T_名簿'"));
    const qint64 members = scalar(QStringLiteral("SELECT count(*) FROM \"T_名簿\"")).toInt64();
    ScriptedUi ui;
    frm保守 w(2);
    // The row is found by the table name in column 1, so the order of the list does not matter. If
    // it is still -1 after the search, the test stops before item() is asked for a row that is not
    // there.
    int row = -1;
    for (int r = 0; r < w.tableList()->rowCount(); ++r)
        if (w.tableList()->item(r, 1)->text() == QStringLiteral("T_名簿")) row = r;
    ASSERT_GE(row, 0);
    EXPECT_TRUE(w.tableList()->item(row, 5)->text().isEmpty());
    EXPECT_EQ(w.tableList()->item(row, 6)->text(), QStringLiteral("インポート"));
    w.flx_TableList_DblClick(row, 5);
    EXPECT_TRUE(ui.messages().empty());
    ASSERT_FALSE(OpenCn());
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM \"T_名簿\"")).toInt64(), members);
    // The shift-data row opens the member panel instead of a question.
    for (int r = 0; r < w.tableList()->rowCount(); ++r)
        if (w.tableList()->item(r, 1)->text() == QStringLiteral("T_勤務表")) w.flx_TableList_DblClick(r, 5);
    // The window was never shown, so isVisible() would be false even for an open panel; isHidden()
    // looks at the panel's own state alone.
    EXPECT_FALSE(w.memberPanel()->isHidden());
    EXPECT_EQ(w.memberCombo()->itemText(0), QStringLiteral("*"));
    EXPECT_FALSE(w.tableList()->isEnabled());
    w.lblClose_Click();
    EXPECT_TRUE(w.tableList()->isEnabled());
}

// The members and their planned days off are initialised together: when
// the second step fails on something other than the file (here its table
// is missing), the members stay as they were, and the box says the
// initialisation failed.
TEST_F(MaintenanceWindowTest, TheMembersInitialisationIsUndoneWholeWhenItsSecondStepFails)
{
    exec(QStringLiteral("DROP TABLE \"T_Work_予定休み数\""));
    const qint64 members = scalar(QStringLiteral("SELECT count(*) FROM \"T_名簿\"")).toInt64();
    // With no members the final comparison would be 0 against 0 and pass even if the deletion had
    // stood.
    ASSERT_GT(members, 0);
    ScriptedUi ui;
    // Three boxes are expected: the confirmation, the error naming the dropped table and the
    // failure notice. pending() at zero below shows that all three came up; an answer left over
    // would mean a missing box.
    ui.answerMsg(answer::Ok, QStringLiteral("初期化します。よろしいですか？"));
    ui.answerMsg(answer::Ok, QStringLiteral("T_Work_予定休み数"));
    ui.answerMsg(answer::Ok, QStringLiteral("初期化に失敗しました。"));
    frm保守 w(2);
    int row = -1;
    for (int r = 0; r < w.tableList()->rowCount(); ++r)
        if (w.tableList()->item(r, 1)->text() == QStringLiteral("T_名簿")) row = r;
    ASSERT_GE(row, 0);
    w.flx_TableList_DblClick(row, 5);
    EXPECT_EQ(ui.pending(), 0u);
    ASSERT_FALSE(OpenCn());
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM \"T_名簿\"")).toInt64(), members);
}

TEST_F(MaintenanceWindowTest, UnsavedColoursAskBeforeClosingAndAHintGuardsTheBackgroundColumn)
{
    ScriptedUi ui;
    frm保守 w(1);
    ui.answerMsg(answer::Ok, QStringLiteral("文字色の変更は"));
    w.flxColorTable_DblClick(0, 0);
    ui.answerDecision(QStringLiteral("frmColorPalette"), Value(7));
    const QString before = w.colourTable()->item(0, 1)->text();
    w.flxColorTable_DblClick(0, 1);
    EXPECT_EQ(w.colourTable()->item(0, 1)->text(), QStringLiteral("7"));
    // Picking the colour the row already has leaves nothing to save, so the page is marked only
    // when 7 differs from the old text. Without a mark there is no closing question to test, and
    // the test ends.
    EXPECT_EQ(w.marked(1), before != QStringLiteral("7"));
    if (!w.marked(1)) return;
    gFlags.DataChanged = 0;
    ui.answerMsg(answer::Cancel, QStringLiteral("保存されていません"));
    // Leaving the palette first makes the return visible: Cancel must bring tab 1 back to the
    // front.
    w.tabs()->setCurrentIndex(0);
    w.cmdCLose_Click();
    EXPECT_EQ(w.result(), 0);
    EXPECT_EQ(w.tabs()->currentIndex(), 1);
    ui.answerMsg(answer::Ok, QStringLiteral("保存されていません"));
    w.cmdCLose_Click();
    EXPECT_EQ(gFlags.DataChanged, 0);  // nothing else was marked
}

// Esc and the close box ask about the unsaved colours as 閉じる does: the
// question's キャンセル keeps the window open on the palette, OK closes it.
// The close box pressed twice in one pass of the event loop asks once.
TEST_F(MaintenanceWindowTest, EscAndTheCloseBoxAskAboutUnsavedColoursAs閉じるDoes)
{
    // The leave lambda compares how with this pointer, not with its characters, so the list has to
    // hold this very variable.
    const char* const twice = "close box twice in one pass";
    for (const char* how : {kWaysToLeave[0], kWaysToLeave[1], twice}) {
        SCOPED_TRACE(how);
        ScriptedUi ui;
        frm保守 w(1);
        w.show();
        const QString before = w.colourTable()->item(0, 1)->text();
        // A colour that surely differs: a cell at 7 gets 8 and any other gets 7, so the mark can
        // be asserted.
        ui.answerDecision(QStringLiteral("frmColorPalette"), Value(before == QStringLiteral("7") ? 8 : 7));
        w.flxColorTable_DblClick(0, 1);
        ASSERT_TRUE(w.marked(1));
        w.tabs()->setCurrentIndex(0);
        const auto leave = [&] {
            if (how != twice) return PressToLeave(&w, how);
            // sendEvent delivers at once, so both closes arrive before processEvents lets queued
            // work run. If each raised a question, the message count at the end would pass 2, one
            // for Cancel and one for OK.
            QCloseEvent first, second;
            QApplication::sendEvent(w.windowHandle(), &first);
            QApplication::sendEvent(w.windowHandle(), &second);
            QApplication::processEvents();
        };
        ui.answerMsg(answer::Cancel, QStringLiteral("保存されていません"));
        leave();
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.tabs()->currentIndex(), 1);
        ui.answerMsg(answer::Ok, QStringLiteral("保存されていません"));
        leave();
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(ui.pending(), 0u);
        EXPECT_EQ(ui.messages().size(), 2u);
    }
}

TEST_F(MaintenanceWindowTest, TheRandomSeriesIsShownInRangeAndChoosingBelowZeroFixesIt)
{
    // Stored values are held between -9 and 1 and padded on the right to three characters: 5
    // becomes "1  " and -20 becomes "-9 ". Null counts as 0.
    const struct {
        Value stored;
        const char* shown;
    } cases[] = {{Value(5), "1  "}, {Value(-20), "-9 "}, {Value::null(), "0  "}, {Value(-3), "-3 "}};
    for (const auto& c : cases) {
        put("T_プログラム設定値", "乱数系列", c.stored);
        EXPECT_EQ(RandomSeriesText(), QString::fromUtf8(c.shown)) << c.stored.debugText().toStdString();
    }
    ScriptedUi ui;
    ui.answerMsg(answer::Ok, QStringLiteral("常に同一シフト表"));
    // A value below zero brings the box about a constant shift table and checks the menu item; 0
    // clears the check without a box, so the count stays at 1.
    ChooseRandomSeries(QStringLiteral("-3 "));
    EXPECT_TRUE(main_.IsMenuChecked(QStringLiteral("mnuNoRandomize")));
    ChooseRandomSeries(QStringLiteral("0  "));
    EXPECT_FALSE(main_.IsMenuChecked(QStringLiteral("mnuNoRandomize")));
    EXPECT_EQ(ui.messages().size(), 1u);
    ASSERT_FALSE(OpenCn());
    EXPECT_EQ(scalar(QStringLiteral("SELECT \"乱数系列\" FROM \"T_プログラム設定値\"")).toInt64(), 0);
}

TEST_F(MaintenanceWindowTest, AFolderWithoutABaseDatabaseOrTheSameFolderIsRefusedAndAskedAgain)
{
    const QString same = gPaths.SharePath;
    // The current folder gets a base file, so that it is refused for being the same one and not
    // for lacking a database. An empty file is enough for that.
    QDir(same).mkpath(QStringLiteral("App_Data"));
    QFile(QDir(same).filePath(QStringLiteral("App_Data/Shift_Db.mde"))).open(QIODevice::WriteOnly);
    const QString empty = QDir(tmp_.path()).filePath(QStringLiteral("empty"));
    QDir().mkpath(empty);
    ScriptedUi ui;
    ui.answerFile(empty).answerMsg(answer::Ok, QStringLiteral("が存在しません"));
    ui.answerFile(same).answerMsg(answer::Ok, QStringLiteral("同じパスを選択しています"));
    // Each refusal opens the folder dialog again; the empty answer is the cancel that ends the
    // round with false.
    ui.answerFile(QString());
    EXPECT_FALSE(ChooseSharedFolder());
    ASSERT_EQ(ui.messages().size(), 2u);
    EXPECT_EQ(ui.messages()[0].title, QStringLiteral("参照フォルダ不正"));
    EXPECT_EQ(ui.messages()[1].title, QStringLiteral("変更無し"));
    // The base database is found whatever the letter case.
    EXPECT_FALSE(SharedBaseDatabase(same).isEmpty());

    ScriptedUi ui2;
    ui2.answerMsg(answer::Ok, QStringLiteral("すでに解除されています"));
    EXPECT_FALSE(ReleaseSharedFolder());
    EXPECT_EQ(ui2.messages().size(), 1u);
}

// The new folder's database is checked before anything changes: one that
// does not open with the password in use, or a folder whose password file
// names another password, is refused with the reason, and share_path.txt,
// the shared folder and the database in use stay as they were (no question
// about share_path.txt is asked).
TEST_F(MaintenanceWindowTest, ASharedFolderWhoseDatabaseDoesNotOpenChangesNothing)
{
    const QString current = CurrentDbFile();
    CloseAllCn();
    enum class Spoil { TextFile, KeyedOtherwise, PasswordFileDiffers, Damaged };
    const struct {
        const char* name;
        Spoil spoil;
        const char* says;
    } cases[] = {
        {"not a database file", Spoil::TextFile, "データベースファイルではありません"},
        {"keyed with another password", Spoil::KeyedOtherwise, "パスワードが違います"},
        {"its DbPass names another password", Spoil::PasswordFileDiffers, "パスワードと違います"},
        {"cut inside a page", Spoil::Damaged, "壊れています"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The enum's number gives each case its own folder, other_0 to other_3. QFile::copy does
        // not overwrite, so a shared folder would fail at the second case.
        const QString folder = QDir(tmp_.path()).filePath(QStringLiteral("other_%1").arg(static_cast<int>(c.spoil)));
        QDir(folder).mkpath(QStringLiteral("App_Data"));
        const QString base = QDir(folder).filePath(QStringLiteral("App_Data/shift_db.mde"));
        ASSERT_TRUE(QFile::copy(current, base));
        QFile::setPermissions(base, QFile::ReadOwner | QFile::WriteOwner);
        // Up to here the folder is sound and its DbPass matches; the switch then spoils one thing,
        // so that each reason is told apart.
        SaveDbPasswordTo(QDir(folder).filePath(QStringLiteral("DbPass")), gPaths.Db_Password);
        switch (c.spoil) {
        case Spoil::TextFile: {
            QFile f(base);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray(8192, 'a'));
            break;
        }
        case Spoil::KeyedOtherwise: {
            db::Connection cn;
            ASSERT_TRUE(cn.open(base, gPaths.Db_Password).ok());
            // The file's key changes while DbPass still names the old password.
            // PasswordFileDiffers is the reverse: a file that opens, beside a DbPass that
            // disagrees.
            cn.rekey(QStringLiteral("another"));
            break;
        }
        case Spoil::PasswordFileDiffers:
            SaveDbPasswordTo(QDir(folder).filePath(QStringLiteral("DbPass")), QStringLiteral("another"));
            break;
        case Spoil::Damaged: {
            QFile f(base);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            // A database page is at least 512 bytes and the file a whole number of them, so 300
            // bytes less ends inside the last page.
            f.resize(f.size() - 300);
            break;
        }
        }
        const QString sharePath = gPaths.SharePath, dbPath = gPaths.DbPath, dbName = gPaths.DbName;
        ScriptedUi ui;
        ui.answerFile(folder).answerMsg(answer::Ok, QString::fromUtf8(c.says));
        EXPECT_FALSE(ChooseSharedFolder());
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_TRUE(ui.messages()[0].prompt.contains(QStringLiteral("共有フォルダは変更しません"))) << ui.messages()[0].prompt.toStdString();
        EXPECT_FALSE(QFile::exists(SharePathFile()));
        EXPECT_EQ(gPaths.SharePath, sharePath);
        EXPECT_EQ(gPaths.DbPath, dbPath);
        EXPECT_EQ(gPaths.DbName, dbName);
        EXPECT_FALSE(HoldsDbLock(base));
    }
}

TEST_F(MaintenanceWindowTest, CompactionStopsAtTheFirstDamagedFileAndLeavesTheRestUntouched)
{
    QStringList files;
    for (int i = 1; i <= 3; ++i) {
        const QString f = QDir(tmp_.path()).filePath(QStringLiteral("c%1.mde").arg(i));
        db::Connection c;
        ASSERT_TRUE(c.open(f, gPaths.Db_Password, db::OpenMode::CreateIfMissing).ok());
        c.execute(QStringLiteral("CREATE TABLE t(a); INSERT INTO t VALUES (1)"));
        files << f;
    }
    {
        // The block closes the file, so the damage is written out before the compaction opens it.
        // Bytes 100 to 2099 of c2 are overwritten; c1 and c3 stay sound.
        QFile f(files[1]);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(100);
        f.write(QByteArray(2000, '\x5a'));
    }
    const QDateTime third = QFileInfo(files[2]).lastModified();
    ScriptedUi ui;
    // Several chosen files come back from the dialog as one string, parted by NUL characters.
    ui.answerFile(files.join(QChar(0)));
    ui.answerMsg(answer::Ok, QStringLiteral("修復/最適化を開始します"));
    ui.answerMsg(answer::Ok, QStringLiteral("c2.mde"));
    EXPECT_EQ(RepairAndCompact(), 1);
    // The start and the error are the sole boxes: nothing is said of c3, whose unchanged time
    // shows that it was not rewritten.
    ASSERT_EQ(ui.messages().size(), 2u);
    EXPECT_EQ(ui.messages()[1].title, QStringLiteral("エラー発生"));
    EXPECT_EQ(QFileInfo(files[2]).lastModified(), third);
}

}  // namespace
}  // namespace ros::test
