/*
 * Builds small grids, lists and recordsets, exports them as text or HTML, and compares the result,
 * often after it has passed through the clipboard. A dialog answer is queued in ScriptedUi before
 * the call that will ask for it. The placement and colour tests share gDialog, which carries fixed
 * positions and the start colour in, and the chosen value with its OK flag out, so their steps
 * depend on the order in which they set it.
 */
#include "common/clipboard.h"
#include "common/colour_palette_ui.h"
#include "common/colour_pick.h"
#include "common/dialog_place.h"
#include "common/flex_grid_ui.h"
#include "common/grid_export.h"
#include "common/list_copy_ui.h"
#include "common/colour_codes.h"
#include "platform/os/encoding.h"
#include "store/db_fixture.h"
#include "support/fixture.h"
#include "support/scripted_ui.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace ros::test {
namespace {

class ExportTest : public StateFixture {
protected:
    // A grid set of row headers beside the data: row 2 hidden, colours,
    // a cell holding "<&", and a row whose first data cell is empty.
    ExportTest() : names_(4, 1), days_(4, 2)
    {
        // Both grids have four rows, so row r of the names belongs to row r of the days; row 0
        // holds the headings.
        const char* n[] = {"氏名", "001 山田", "002 秘密", "003 鈴木"};
        for (int r = 0; r < 4; ++r) names_.setTextMatrix(r, 0, QString::fromUtf8(n[r]));
        // Height 0 is what hides a row. It is set in the names grid alone; the days grid keeps its
        // row height.
        names_.setRowHeight(2, 0);
        names_.setBackColour(1, 0, RgbValue(255, 255, 204));
        const char* d[4][2] = {{"1日", "2日"}, {"日", "夜<&"}, {"秘", "密"}, {"", "休"}};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 2; ++c) days_.setTextMatrix(r, c, QString::fromUtf8(d[r][c]));
        days_.setForeColour(1, 0, RgbValue(255, 0, 0));
        days_.setBackColour(1, 0, RgbValue(0, 0, 255));
    }
    static QString golden(const QString& name)
    {
        // A fatal assertion needs a void function, so a failed open is recorded here and the read
        // goes on.
        QFile f(dataPath(QStringLiteral("export/") + name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        return QString::fromUtf8(f.readAll());
    }
    // Every line break of an export is CR LF; compared with a golden file
    // written with LF.
    static void expectGolden(const QString& actual, const QString& name)
    {
        // With the CR LF pairs taken out, an LF that is left had no CR: "a\r\nb\nc" becomes
        // "ab\nc" and fails. Without this check the replacement below would hide such a line end.
        EXPECT_FALSE(QString(actual).remove(QStringLiteral("\r\n")).contains(QLatin1Char('\n'))) << name.toStdString();
        QString lf = actual;
        lf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        EXPECT_EQ(lf, golden(name)) << name.toStdString();
    }
    // The set holds pointers to the fixture's own grids, so it must not outlive the test. The
    // names come first to stand left of the days.
    GridSet set() const { return {&names_, &days_}; }

    GridData names_;
    GridData days_;
};

TEST_F(ExportTest, GoldenTextsOfATwoGridSet)
{
    expectGolden(GridsToText(set()), QStringLiteral("grids.txt"));
    expectGolden(GridsToHtmlPage(set()), QStringLiteral("grids_page.html"));
    expectGolden(GridsToHtmlTable(set()), QStringLiteral("grids_table.html"));
    // Empty grid sets and empty grids give empty tables, no crash.
    EXPECT_EQ(GridsToText({}), QString());
    GridData empty(0, 0);
    EXPECT_EQ(GridsToText({&empty}), QString());
    EXPECT_TRUE(GridsToHtmlPage({&empty}).endsWith(QStringLiteral("</table></body></html>")));
}

TEST_F(ExportTest, CopiesTellTheUserAndTheBrowserPageLeavesTheClipboardAlone)
{
    ScriptedUi ui;
    ui.answerMsg(answer::Ok, QStringLiteral("テキスト形式"));
    CopyGridsAsText(set());
    EXPECT_EQ(ClipboardGetTextRetry(), GridsToText(set()));

    ClipboardSetText(QStringLiteral("the user's own text"));
    // The page of the browser: title and caption escaped, the body as it is.
    qputenv("HOME", tmp_.path().toUtf8());
    // Set before the page is written, so that a location taken from these variables falls inside
    // the test's folder.
    qputenv("XDG_CONFIG_HOME", path(QStringLiteral("config")).toUtf8());
    const QString file = WriteHtmlPage(GridsToHtmlPage(set()), QStringLiteral("要員設定表<&>"),
                                       QStringLiteral("2026年04月"), QString());
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(file.contains(QStringLiteral("tmp-ロスタリオ")));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is in code page 932; read as UTF-8, the Japanese text below would not match.
    const QString page = enc::fromCp932(f.readAll());
    EXPECT_TRUE(page.contains(QStringLiteral("<title>要員設定表&lt;&amp;&gt;</title >")));
    EXPECT_TRUE(page.contains(QStringLiteral("<h2>要員設定表&lt;&amp;&gt;</h2>")));
    // The body arrives already escaped; escaping it again would give "&amp;lt;" here.
    EXPECT_TRUE(page.contains(QStringLiteral("夜&lt;&amp;<br>")));
    EXPECT_TRUE(page.endsWith(QStringLiteral("</html>\r\n")));
    EXPECT_EQ(ClipboardGetTextRetry(), QStringLiteral("the user's own text"));
}

TEST_F(ExportTest, ListAndRecordsetText)
{
    // Values are trimmed, " 3 " to "3", and a tab follows the last cell too. A null value still
    // takes its place, hence the two tabs after 鈴木.
    EXPECT_EQ(ListViewText({QStringLiteral("名前"), QStringLiteral("回数")},
                           {{QStringLiteral("山田"), QStringLiteral(" 3 ")}, {QStringLiteral("鈴木"), QString()}}),
              QStringLiteral("名前\t回数\t\r\n山田\t3\t\r\n鈴木\t\t\r\n"));
    ScriptedUi ui;
    ui.answerMsg(answer::Ok, QStringLiteral("現在、コピー不可"));
    db::Recordset closed;
    CopyRecordsetToClipboard(closed);

    QTreeWidget list;
    list.setHeaderLabels({QStringLiteral("名前"), QStringLiteral("回数")});
    // The list owns the item, as its parent, and deletes it.
    new QTreeWidgetItem(&list, QStringList{QStringLiteral("山田"), QStringLiteral(" 3 ")});
    ui.answerMsg(answer::Ok, QStringLiteral("リストをクリップボードにコピーしました。"));
    CopyListViewToClipboard(&list);
    EXPECT_EQ(ClipboardGetTextRetry(), QStringLiteral("名前\t回数\t\r\n山田\t3\t\r\n"));
}

class RecordsetExportTest : public DbFixture {};

TEST_F(RecordsetExportTest, HeaderEndsWithATabDataLinesDoNot)
{
    // False means success here, as 0 does for OpenRsIdentity; the connection must be open before
    // Cn() is used.
    ASSERT_FALSE(OpenCn());
    db::Recordset rs;
    ASSERT_EQ(OpenRsIdentity(Cn(), rs, QStringLiteral("SELECT * FROM \"T_名簿\"")), 0);
    // The row of 乙 ends with a tab because its last field is empty: that tab is the separator
    // before the field, not one added at the line's end.
    EXPECT_EQ(RecordsetText(rs), QStringLiteral("職員番号\t氏名\tコード\t\r\n3\t丙\tC\r\n1\t甲\tA\r\n2\t乙\t\r\n1\t甲二\tA2\r\n"));
    ScriptedUi ui;
    ui.answerMsg(answer::Ok, QStringLiteral("データ無し"));
    // This recordset is open but has no rows, a case with its own message, apart from that of a
    // closed one.
    db::Recordset none;
    ASSERT_EQ(OpenRsIdentity(Cn(), none, QStringLiteral("SELECT * FROM \"T_空\"")), 0);
    CopyRecordsetToClipboard(none);
}

TEST_F(ExportTest, DialogPlacementNextToThePointerOrAtTheFixedPlace)
{
    // x = pointer × 15; right of it unless the screen ends there.
    EXPECT_EQ(DialogLeftAt(2000, 100, 28800), 1510);
    // 1800 × 15 = 27000; a width of 2000 from 27010 would end at 29010, past 28800, so the dialog
    // goes left of the pointer, to 24990.
    EXPECT_EQ(DialogLeftAt(2000, 1800, 28800), 27000 - 2000 - 10);
    EXPECT_EQ(DialogTopAt(5000, 100, 16200), 1510);
    EXPECT_EQ(DialogTopAt(5000, 1000, 16200), 15000 - 5000 - 10);
    gDialog.DialogPosX = 3000;
    gDialog.DialogPosY = 4000;
    // A fixed place replaces the pointer's and gets the same offset of 10: 3000 gives 3010.
    EXPECT_EQ(DialogLeftAt(2000, 1800, 28800), 3010);
    EXPECT_EQ(DialogTopAt(5000, 1000, 16200), 4010);
    gDialog.DialogPosY = 0;  // both must be set
    // With y at 0 the x of 3000 is ignored as well, and the pointer decides again.
    EXPECT_EQ(DialogLeftAt(2000, 100, 28800), 1510);
}

TEST_F(ExportTest, ColourPickerMarksTheCurrentColourAndReturnsItsNumber)
{
    gDialog.DialogValue = Value(12);
    // Starts false, so that the true checked after the click must come from the dialog.
    gDialog.DialogOk = false;
    frmColorPalette w;
    w.show();
    QApplication::processEvents();
    const GridData& g = w.flx_ColorPalette()->data();
    EXPECT_EQ(g.Rows(), 47);
    // Number n stands in row n + 1, so 12 is in row 13.
    EXPECT_EQ(g.Row(), 13);
    EXPECT_EQ(g.TopRow(), 13);
    EXPECT_EQ(g.TextMatrix(13, 0), QStringLiteral("★12"));
    EXPECT_EQ(g.TextMatrix(12, 0), QStringLiteral("11"));
    EXPECT_EQ(g.backColour(13, 1), ColorCodeToRgb(12));
    EXPECT_EQ(w.lblNo()->text(), QStringLiteral("12"));
    w.cmdClose(0)->click();
    EXPECT_EQ(gDialog.DialogValue, Value(12));
    EXPECT_TRUE(gDialog.DialogOk);

    gDialog.DialogValue = Value(QStringLiteral("abc"));  // not a number: the first colour
    frmColorPalette first;
    EXPECT_EQ(first.flx_ColorPalette()->data().Row(), 1);
    // Button 1 cancels: the value becomes an empty string, and the flag left true by the first
    // dialog goes back to false.
    first.cmdClose(1)->click();
    EXPECT_EQ(gDialog.DialogValue, Value(QString()));
    EXPECT_FALSE(gDialog.DialogOk);

    ScriptedUi ui;
    ui.answerDecision(QStringLiteral("frmColorPalette"), Value(7));
    ui.answerDecision(QStringLiteral("frmColorPalette"), Value());  // Esc
    EXPECT_EQ(PickColour(Value(3)), Value(7));
    EXPECT_TRUE(gDialog.DialogOk);
    // The second answer is empty, so the caller gets back the colour it passed in.
    EXPECT_EQ(PickColour(Value(5)), Value(5));
    EXPECT_FALSE(gDialog.DialogOk);
}

}  // namespace
}  // namespace ros::test

namespace ros::test {
namespace {

TEST_F(RecordsetExportTest, CopyGridsAsHtmlFollowsTheSetting)
{
    {
        // The setting's column is added and switched on through a connection of its own, whose
        // life ends with this block, before OpenCn and the first GetDt.
        db::Connection cn;
        ASSERT_TRUE(cn.open(BaseDbFile(), gPaths.Db_Password).ok());
        cn.execute(QStringLiteral("ALTER TABLE \"T_設定値\" ADD COLUMN \"HTML_SheetData\" YESNO;"
                                  "UPDATE \"T_設定値\" SET \"HTML_SheetData\" = -1;"));
    }
    ASSERT_FALSE(OpenCn());
    GridData g(2, 2);
    // Tells the two formats apart: HTML escapes these characters, text leaves them as they are.
    g.setTextMatrix(1, 1, QStringLiteral("<&"));
    ScriptedUi ui;
    ui.answerMsg(answer::Ok, QStringLiteral("HTML形式"));
    CopyGridsAsHtml({&g}, GetDt(QStringLiteral("T_設定値"), QStringLiteral("HTML_SheetData"), true).toBool());
    EXPECT_EQ(ClipboardGetTextRetry(), GridsToHtmlTable({&g}));
    EXPECT_TRUE(ClipboardGetTextRetry().contains(QStringLiteral("&lt;&amp;<br>")));
    // The setting is read anew for the next call, so the same grid now goes out as text.
    PutDt(QStringLiteral("T_設定値"), QStringLiteral("HTML_SheetData"), Value(0));
    ui.answerMsg(answer::Ok, QStringLiteral("テキスト形式"));
    CopyGridsAsHtml({&g}, GetDt(QStringLiteral("T_設定値"), QStringLiteral("HTML_SheetData"), true).toBool());
    // The first row is two empty cells, each closed by a tab.
    EXPECT_EQ(ClipboardGetTextRetry(), QStringLiteral("\t\t\r\n\t<&\t\r\n"));
}

}  // namespace
}  // namespace ros::test
