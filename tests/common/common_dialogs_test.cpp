// The open, save-as and folder dialogs as the callers see them: the
// answers of the seam turned into the results the callers expect.
#include "common/common_dialogs.h"
#include "support/fixture.h"
#include "support/scripted_ui.h"
#include "support/utf8_text.h"

#include <QDir>

namespace ros::test {
namespace {

QString nul(std::initializer_list<const char*> items)
{
    QStringList l;
    for (const char* i : items) l << S(i);
    return l.join(QChar(0));
}

using CommonDialogs = StateFixture;

TEST_F(CommonDialogs, FiltersBecomeTheSeamsFilterText)
{
    EXPECT_EQ(QtFilterText(DefaultOpenFilter()),
              S("データファイル (*.dat);;CSVファイル (*.csv);;ピクチャファイル (*.bmp *.gif *.jpg *.png);;EXEファイル (*.exe);;"
                "すべてのファイル (*)"));
    EXPECT_EQ(QtFilterText(DefaultSaveFilter()), S("データファイル (*.dat);;Exeファイル (*.exe);;すべてのファイル (*)"));
    // A description without its own pattern list, and a lone description.
    EXPECT_EQ(QtFilterText(nul({"台帳", "*.mde;*.mdb", "余り"})), S("台帳 (*.mde *.mdb)"));
}

TEST_F(CommonDialogs, OpenGivesOnePathOrTheFolderAndTheNames)
{
    ScriptedUi ui;
    ui.answerFile(S("/data/勤務/a.csv") + QChar(0) + S("/data/勤務/b c.csv"));
    ui.answerFile(S("/data/勤務/a.csv"));
    ui.answerFile(S("/data/勤務/a.csv"));
    ui.answerFile(QString());

    EXPECT_EQ(OpenFileDialog(S("/data"), 2, QString(), QString(), ofn::AllowMultiSelect),
              S("/data/勤務") + QChar(0) + S("a.csv") + QChar(0) + S("b c.csv"));
    EXPECT_EQ(OpenFileDialog(S("/data"), 0, QString(), QString(), ofn::AllowMultiSelect), S("/data/勤務/a.csv"));
    EXPECT_EQ(OpenFileDialog(S("/data"), 0, S("取込"), QString(), 0, S("x.csv")), S("/data/勤務/a.csv"));
    EXPECT_EQ(OpenFileDialog(S("/data")), QString());

    const auto& r = ui.fileRequests();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].kind, FileDialogRequest::Kind::Open);
    EXPECT_TRUE(r[0].multiple);
    EXPECT_EQ(r[0].filterIndex, 2);
    EXPECT_EQ(r[0].title, S("ファイルを開く"));
    EXPECT_EQ(r[0].initialDir, S("/data"));
    EXPECT_EQ(r[1].filterIndex, 1);
    EXPECT_FALSE(r[2].multiple);
    EXPECT_EQ(r[2].title, S("取込"));
    EXPECT_EQ(r[2].fileName, S("x.csv"));
}

TEST_F(CommonDialogs, OpenAnswerLongerThanTheBufferIsRefused)
{
    ScriptedUi ui;
    QStringList many;
    for (int i = 0; i < 2000; ++i) many << S("/data/") + QString(60, u'x') + QString::number(i) + S(".csv");
    ui.answerFile(many.join(QChar(0)));
    ui.answerMsg(answer::Ok, S("ファイル数（総ファイル文字数）オーバー"));
    // A path of several hundred characters still fits.
    const QString longPath = S("/data/") + QString(600, u'長') + S(".csv");
    ui.answerFile(longPath);

    EXPECT_EQ(OpenFileDialog(S("/data"), 0, QString(), QString(), ofn::AllowMultiSelect), QString());
    EXPECT_EQ(ui.messages().back().title, S("エラー発生"));
    EXPECT_EQ(OpenFileDialog(S("/data"), 0, QString(), QString(), 0, QString(40, u'a')), longPath);
}

TEST_F(CommonDialogs, SaveCompletesTheChosenFiltersExtension)
{
    const QString mde = nul({"MDEファイル(*.mde)", "*.mde", "すべてのファイル(*.*)", "*.*"});
    struct Case {
        const char* typed;
        int chosenFilter;
        const char* result;
    } cases[] = {
        {"/w/x", 1, "/w/x.mde"},
        {"/w/x.mde", 1, "/w/x.mde"},
        {"/w/x.MDE", 1, "/w/x.MDE.mde"},
        {"/w/x", 2, "/w/x"},          // "*.*" never appends
        {"/w.d/x", 1, "/w.d/x.mde"},  // a dot in a folder is no extension
    };
    for (const Case& c : cases) {
        ScriptedUi ui;
        ui.answerFile(S(c.typed), c.chosenFilter);
        EXPECT_EQ(SaveFileDialog(QString(), 0, QString(), mde), S(c.result)) << c.typed;
    }
    // Unanswered filter choice: the filter the dialog was opened with.
    ScriptedUi ui;
    ui.answerFile(S("/w/y"));
    EXPECT_EQ(SaveFileDialog(QString(), 2, QString(), DefaultSaveFilter()), S("/w/y.exe"));
}

TEST_F(CommonDialogs, SaveStartsInAFolderOrProposesAPath)
{
    ScriptedUi ui;
    ui.answerFile(QString()).answerFile(QString());
    EXPECT_EQ(SaveFileDialog(tmp_.path()), QString());
    EXPECT_EQ(SaveFileDialog(S("/nowhere/案.dat"), 0, S("保存先")), QString());
    const auto& r = ui.fileRequests();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].kind, FileDialogRequest::Kind::Save);
    EXPECT_EQ(r[0].initialDir, tmp_.path());
    EXPECT_TRUE(r[0].fileName.isEmpty());
    EXPECT_EQ(r[0].title, S("名前を付けて保存"));
    EXPECT_EQ(r[1].initialDir, gPaths.MyPath);
    EXPECT_EQ(r[1].fileName, S("/nowhere/案.dat"));
    EXPECT_EQ(r[1].title, S("保存先"));
}

TEST_F(CommonDialogs, FolderBrowserStartsOnTheFolderAndGivesFileSystemFoldersOnly)
{
    ScriptedUi ui;
    ui.answerFile(tmp_.path()).answerFile(QString()).answerFile(S("/no/such/folder"));
    EXPECT_EQ(BrowseForFolder(S("保存先フォルダ"), tmp_.path(), bif::NoNewFolderButton), tmp_.path());
    EXPECT_EQ(BrowseForFolder(S("保存先フォルダ"), tmp_.path()), QString());
    EXPECT_EQ(BrowseForFolder(S("保存先フォルダ")), QString());
    const auto& r = ui.fileRequests();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].kind, FileDialogRequest::Kind::Folder);
    EXPECT_EQ(r[0].initialDir, tmp_.path());
    EXPECT_TRUE(r[0].noNewFolder);
    EXPECT_FALSE(r[1].noNewFolder);
}

}  // namespace
}  // namespace ros::test
