// The database chooser on a sample folder in the test's program folder:
// the list and its descriptions (also of files that are no database of
// ours), the folder watch, rename and delete, OK and Cancel, offscreen.
#include "store/sample_chooser.h"
#include "store/sample_chooser_ui.h"
#include "support/scripted_ui.h"
#include "support/url_catcher.h"
#include "store/db_fixture.h"
#include "support/utf8_text.h"
#include "platform/os/message_text.h"

#include <QCheckBox>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace ros::test {
namespace {

// Runs the chooser window and its free functions on real files in a folder below the fixture's
// path, and checks both the widgets and what is left on disk. A test usually writes its databases
// and the remembered choice first and then builds the window, whose load picks them up. Handlers
// are called directly in place of clicks and timer ticks, while a ScriptedUi holds the answers to
// the boxes they open. gPaths and gApp are state shared with the program, which the tests set as
// well as read.
class SampleChooserTest : public DbFixture {
protected:
    SampleChooserTest()
    {
        folder_ = path(S("rezevu"));
        QDir().mkpath(folder_);
    }
    QString sample(const QString& name) const { return QDir(folder_).filePath(name); }
    // A small workplace database with its description.
    void makeSample(const QString& name, const Value& description, const QString& key = QString())
    {
        db::Connection cn;
        // An empty key means the program's current password; another key gives a database that
        // this password cannot open. A failed ASSERT leaves just this helper, and the calling test
        // runs on.
        ASSERT_TRUE(cn.open(sample(name), key.isEmpty() ? gPaths.Db_Password : key, db::OpenMode::CreateIfMissing).ok());
        cn.execute(S("CREATE TABLE \"T_PrimeData\"(\"ID\" INTEGER, \"説明\" TEXT(255))"));
        // The description is bound as a parameter, so a null Value is stored as NULL and not as
        // text.
        cn.execute(S("INSERT INTO \"T_PrimeData\" VALUES (1, ?1)"), {description});
    }
    void writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(sample(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Call this before building the window, since the load reads both values. It closes the
    // connections, so a test can read the raw file next.
    void setLastUsed(const QString& name, bool autoStart)
    {
        ASSERT_TRUE(PutDtToBase(S("T_設定値"), S("前回使用DB"), Value(name)));
        ASSERT_TRUE(PutDtToBase(S("T_設定値"), S("前回使用DB自動起動"), Value(autoStart)));
        closeAll();
    }
    // The column name is put into the SQL text because SQLite binds values, not identifiers.
    Value stored(const char* column) { return peek(BaseDbFile(), S("SELECT \"%1\" FROM \"T_設定値\"").arg(S(column))); }
    // The texts come in row order, so comparing them checks the sorting too.
    static QStringList listed(const frm作成例& w)
    {
        QStringList out;
        for (int i = 0; i < w.lst作成例->count(); ++i) out << w.lst作成例->item(i)->text();
        return out;
    }

    QString folder_;
};

TEST_F(SampleChooserTest, ListsDatabasesWithTheirDescriptionsAndNotesForOtherFiles)
{
    makeSample(S("病棟A.mde"), Value(S("病棟Aの勤務表")));
    makeSample(S("b.MDB"), Value::null());
    // Sound database, different key: it must stay in the list and get a note.
    makeSample(S("other.mde"), Value(S("秘密")), S("another-key"));
    // 22 bytes times 200 give 4400, so this file is judged by its content and not by being short;
    // the empty file covers the short case.
    writeFile(S("notes.mdx"), QByteArray("これはメモです\n").repeated(200));
    writeFile(S("empty.mde"), QByteArray());
    writeFile(S("readme.txt"), "text");
    writeFile(S("README.md"), "# read me");
    // A folder whose name has a database extension must not be listed.
    QDir().mkpath(sample(S("sub.mde")));
    {
        db::Connection cn;
        ASSERT_TRUE(cn.open(sample(S("bare.mdb")), gPaths.Db_Password, db::OpenMode::CreateIfMissing).ok());
        cn.execute(S("CREATE TABLE \"T_x\"(\"a\" INTEGER)"));
    }

    // Nine entries exist and six are expected. The extension matches in either case and the name
    // keeps its spelling; .mdx counts, while .md, .txt and the folder do not.
    EXPECT_EQ(ListSampleFiles(folder_),
              QStringList({S("b.MDB"), S("bare.mdb"), S("empty.mde"), S("notes.mdx"), S("other.mde"), S("病棟A.mde")}));
    EXPECT_EQ(ReadSampleDescription(sample(S("病棟A.mde"))), S("病棟Aの勤務表"));
    // A NULL description reads as empty text, without a bracketed note.
    EXPECT_EQ(ReadSampleDescription(sample(S("b.MDB"))), QString());
    struct Note {
        const char* file;
        const char* says;
    } notes[] = {
        {"other.mde", "現在のデータベースパスワードでは開けません"},
        {"notes.mdx", "データベースファイルではありません"},
        {"empty.mde", "データベースファイルではありません"},
        {"bare.mdb", "T_PrimeData がありません"},
        {"gone.mde", "見つかりません"},
    };
    // The opening bracket 【 tells a note from a description stored in the database.
    for (const Note& n : notes) {
        const QString text = ReadSampleDescription(sample(S(n.file)));
        EXPECT_TRUE(text.startsWith(u'【') && text.contains(S(n.says))) << n.file << ": " << text.toStdString();
    }
    // Reading descriptions must leave the program's own shared connection closed.
    EXPECT_FALSE(Cn().isOpen());

    // The window selects them one by one without a box.
    ScriptedUi ui;
    frm作成例 w;
    // The rows include the unreadable files, whose notes must appear in the text field without
    // raising a message.
    for (int i = 0; i < w.lst作成例->count(); ++i) {
        w.lst作成例->setCurrentRow(i);
        EXPECT_EQ(w.txt説明->toPlainText(), w.chooser().description());
    }
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_TRUE(ListSampleFiles(path(S("no-such-folder"))).isEmpty());
}

TEST_F(SampleChooserTest, ACopiedDatabaseAppearsAfterOneTickWithTheSelectionKept)
{
    makeSample(S("a.mde"), Value(S("A")));
    makeSample(S("b.mde"), Value(S("B")));
    // The second entry is the remembered one, so its selection cannot be mistaken for a default to
    // the first row.
    setLastUsed(S("b.mde"), false);
    frm作成例 w;
    EXPECT_EQ(listed(w), QStringList({S("a.mde"), S("b.mde")}));
    EXPECT_EQ(w.lst作成例->currentItem()->text(), S("b.mde"));
    EXPECT_EQ(w.txt説明->toPlainText(), S("B"));
    EXPECT_TRUE(w.Timer1->isActive());
    EXPECT_EQ(w.Timer1->interval(), 100);

    w.Timer1_Timer();  // the first tick after the load always relists
    EXPECT_FALSE(w.chooser().tick());  // nothing changed

    // The copy sorts first and moves b.mde from row 1 to row 2. Keeping the row number would
    // select a.mde, so the selection has to follow the name.
    ASSERT_TRUE(QFile::copy(sample(S("a.mde")), sample(S("0-copy.mde"))));
    w.Timer1_Timer();
    EXPECT_EQ(listed(w), QStringList({S("0-copy.mde"), S("a.mde"), S("b.mde")}));
    EXPECT_EQ(w.lst作成例->currentItem()->text(), S("b.mde"));
    EXPECT_EQ(w.txt説明->toPlainText(), S("B"));

    // The selected file goes: nothing is selected any more.
    ASSERT_TRUE(QFile::remove(sample(S("b.mde"))));
    w.Timer1_Timer();
    EXPECT_EQ(listed(w), QStringList({S("0-copy.mde"), S("a.mde")}));
    EXPECT_EQ(w.chooser().selected(), -1);
    EXPECT_TRUE(w.txt説明->toPlainText().isEmpty());
}

TEST_F(SampleChooserTest, RenameTakesABareNewNameOnlyAndProposesARefusedOneAgain)
{
    makeSample(S("a.mde"), Value(S("A")));
    makeSample(S("b.mde"), Value(S("B")));
    setLastUsed(S("a.mde"), false);
    frm作成例 w;
    // Names with either kind of separator, the two dot names, and one that is already taken.
    const char* refused[] = {"a/b.mde", "../a.mde", "..", ".", "x\\y.mde", "b.mde"};
    for (const char* name : refused) {
        ScriptedUi ui;
        // Each round scripts a refused name, the message about it, and a cancelled second input
        // that ends the rename.
        ui.answerInput(S(name));
        ui.answerMsg(answer::Ok, QString::fromUtf8(name) == S("b.mde") ? S("既にあります") : S("リネームに失敗しました"));
        ui.answerInput(QString(), true);
        w.mnuRename_Click();
        ASSERT_EQ(ui.inputRequests().size(), 2u);
        // The first box proposes the current name, the second the refused text, so the user can
        // correct it.
        EXPECT_EQ(ui.inputRequests()[0].defaultText, S("a.mde"));
        EXPECT_EQ(ui.inputRequests()[1].defaultText, S(name)) << name;
        EXPECT_EQ(ui.inputRequests()[1].title, S("ファイル名変更"));
    }
    EXPECT_EQ(ListSampleFiles(folder_), QStringList({S("a.mde"), S("b.mde")}));
    // The description is still B, so a.mde was not moved over the existing file.
    EXPECT_EQ(peek(sample(S("b.mde")), S("SELECT \"説明\" FROM \"T_PrimeData\"")).toText(), S("B"));
    // The parent folder is checked because "../a.mde" would have landed there.
    EXPECT_FALSE(QFileInfo::exists(path(S("a.mde"))));
    EXPECT_FALSE(QFileInfo::exists(path(S("b.mde"))));

    // Declined at the confirmation: nothing moves.
    {
        ScriptedUi ui;
        ui.answerInput(S("c.mde")).answerMsg(answer::Cancel, S("リネーム確認"));
        w.mnuRename_Click();
        EXPECT_EQ(ui.messages().back().prompt, S("a.mde を\r\nc.mde\r\nに変更します。よろしいですか？"));
        EXPECT_TRUE(ui.messages().back().buttons & btn::DefaultButton2);
    }
    // A long typed name is quoted by its start.
    {
        // 150 letters and the extension make 154 characters; the prompt must show the form
        // QuotedValue gives.
        const QString name = QString(150, u'n') + S(".mde");
        ScriptedUi ui;
        ui.answerInput(name).answerMsg(answer::Cancel, S("リネーム確認"));
        w.mnuRename_Click();
        EXPECT_EQ(ui.messages().back().prompt, S("a.mde を\r\n") + QuotedValue(name) + S("\r\nに変更します。よろしいですか？"));
    }
    // Confirmed: renamed, the entry at the old position selected.
    ScriptedUi ui;
    ui.answerInput(S("z 病棟.mde")).answerMsg(answer::Ok, S("リネーム確認"));
    w.mnuRename_Click();
    // a.mde was row 0 and sorts last under its new name, so b.mde moves up into row 0 and is the
    // one selected.
    EXPECT_EQ(listed(w), QStringList({S("b.mde"), S("z 病棟.mde")}));
    EXPECT_EQ(w.chooser().selected(), 0);
    EXPECT_EQ(peek(sample(S("z 病棟.mde")), S("SELECT \"説明\" FROM \"T_PrimeData\"")).toText(), S("A"));
}

TEST_F(SampleChooserTest, DeleteAsksFirstAndNeverTakesTheDatabaseInUse)
{
    makeSample(S("a.mde"), Value(S("A")));
    // Taken as a pattern, this name would match b1.mde too, which is why that neighbour exists.
    makeSample(S("b*.mde"), Value(S("star")));
    makeSample(S("b1.mde"), Value(S("B1")));
    setLastUsed(S("a.mde"), true);
    frm作成例 w;
    {
        ScriptedUi ui;
        ui.answerMsg(answer::Cancel, S("削除確認"));
        w.mnuDelete_Click();
        EXPECT_EQ(ui.messages().back().prompt, S("a.mde を削除します。よろしいですか？"));
        EXPECT_TRUE(ui.messages().back().buttons & btn::DefaultButton2);
    }
    EXPECT_TRUE(QFile::exists(sample(S("a.mde"))));

    // A name with a wildcard character deletes that one file only.
    w.lst作成例->setCurrentRow(static_cast<int>(listed(w).indexOf(S("b*.mde"))));
    // Cleared in the window but still stored as true, so the check after the delete shows that the
    // switch was read again.
    w.chk次回自動起動->setChecked(false);
    {
        ScriptedUi ui;
        ui.answerMsg(answer::Ok, S("削除確認"));
        w.mnuDelete_Click();
    }
    EXPECT_EQ(ListSampleFiles(folder_), QStringList({S("a.mde"), S("b1.mde")}));
    // The load steps ran again: the entry used last, the stored switch.
    EXPECT_EQ(w.lst作成例->currentItem()->text(), S("a.mde"));
    EXPECT_TRUE(w.chk次回自動起動->isChecked());

    // The database the program works on stays.
    gPaths.DbPath = folder_;
    // With the folder set as well, gPaths now points at the selected a.mde, which makes it the
    // database in use.
    gPaths.DbName = S("a.mde");
    {
        ScriptedUi ui;
        // Delete asks for confirmation first and then reports the file as in use.
        ui.answerMsg(answer::Ok, S("削除確認")).answerMsg(answer::Ok, S("使用中"));
        w.mnuDelete_Click();
        // No input is scripted for the rename, which is expected to report the file in use before
        // asking for a name.
        ui.answerMsg(answer::Ok, S("使用中"));
        w.mnuRename_Click();
    }
    EXPECT_TRUE(QFile::exists(sample(S("a.mde"))));
}

TEST_F(SampleChooserTest, OkReturnsTheSelectionAndStoresTheSwitchCancelChangesNothing)
{
    makeSample(S("a.mde"), Value(S("A")));
    makeSample(S("b.mde"), Value(S("B")));
    setLastUsed(S("b.mde"), false);
    // The file's bytes are taken before a window exists; after both cancelled runs they must be
    // identical, so even a rewrite of equal values that altered the file would show.
    const QByteArray before = [&] {
        QFile f(BaseDbFile());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    {
        frm作成例 w;
        EXPECT_FALSE(w.chk次回自動起動->isChecked());
        w.lst作成例->setCurrentRow(0);
        w.chk次回自動起動->setChecked(true);
        // Argument 1 is the cancel path, and 0 further down is OK.
        w.cmd閉じる_Click(1);
        EXPECT_EQ(w.result(), QString());
        EXPECT_EQ(gApp.InputList, QString());
        EXPECT_EQ(w.result(), QString());
    }
    {
        // A value left from an earlier choice must be cleared by the close box, or the caller
        // would take it for a new selection.
        gApp.InputList = S("old.mde");
        frm作成例 w;
        w.chk次回自動起動->setChecked(true);
        w.show();
        w.close();  // the title bar's close box
        EXPECT_EQ(gApp.InputList, QString());
    }
    // Connections are closed before the bytes are read, so no open one is involved in the
    // comparison.
    closeAll();
    QFile f(BaseDbFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    f.close();

    frm作成例 w;
    w.lst作成例->setCurrentRow(0);
    w.chk次回自動起動->setChecked(true);
    w.cmd閉じる_Click(0);
    EXPECT_EQ(w.result(), S("a.mde"));
    EXPECT_EQ(gApp.InputList, S("a.mde"));
    // Closing first makes the checks below read what reached the file.
    closeAll();
    EXPECT_TRUE(stored("前回使用DB自動起動").toBool());
    EXPECT_EQ(stored("前回使用DB").toText(), S("b.mde"));  // recorded by the command that opens it
}

TEST_F(SampleChooserTest, LastUsedThatIsGoneSelectsNothingAndOkGivesEmpty)
{
    makeSample(S("a.mde"), Value(S("A")));
    setLastUsed(S("gone.mde"), true);
    frm作成例 w;
    EXPECT_EQ(w.chooser().selected(), -1);
    // The stored switch is loaded even though the remembered file does not exist.
    EXPECT_TRUE(w.chk次回自動起動->isChecked());
    w.cmd閉じる_Click(0);
    EXPECT_EQ(w.result(), QString());
}

TEST_F(SampleChooserTest, ShortcutMenuOnlyOnAListWithEntriesAndFolderOpensThroughTheDesktop)
{
    {
        // The folder is still empty here, so the press must be refused and no menu shown.
        frm作成例 w;
        EXPECT_FALSE(w.lst作成例_MouseDown(QPoint(5, 5)));
        EXPECT_FALSE(w.mnuShortcut->isVisible());
    }
    makeSample(S("a.mde"), Value(S("A")));
    frm作成例 w;
    EXPECT_TRUE(w.lst作成例_MouseDown(QPoint(5, 5)));
    w.mnuShortcut->hide();

    // Receives the URL, so the test can check which folder would be opened.
    UrlCatcher catcher;
    w.cmdフォルダを開く_Click();
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0].toLocalFile(), folder_);
    EXPECT_EQ(w.cmdフォルダを開く->toolTip(), S("rezevuのフォルダを開きます。"));
    EXPECT_EQ(w.windowTitle(), S("rezevuの読込"));
}

TEST_F(SampleChooserTest, ChooseSampleDatabaseAsksTheChooser)
{
    ScriptedUi ui;
    // Answers are used in order under the window's name; the empty Value stands for leaving
    // without a choice.
    ui.answerDecision(S("frm作成例"), Value(S("b.mde"))).answerDecision(S("frm作成例"), Value());
    EXPECT_EQ(ChooseSampleDatabase(), S("b.mde"));
    EXPECT_EQ(gApp.InputList, S("b.mde"));
    EXPECT_EQ(ChooseSampleDatabase(), QString());
    // The second call must also clear the b.mde that the first one left here.
    EXPECT_EQ(gApp.InputList, QString());
}

}  // namespace
}  // namespace ros::test
