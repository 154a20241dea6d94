// The page pieces of the published site: escaping of data texts for a
// CP932 page, the pane height, the elapsed text, the table rows of a grid
// with their colours, and the shapes of the section pages.
#include "reports/site_pages.h"

#include "common/grid_data.h"
#include "platform/os/encoding.h"

#include <gtest/gtest.h>

using namespace ros;
using namespace ros::site;

namespace {

TEST(SitePages, DataTextsAreEscapedAndKeptReadableInCp932)
{
    // Characters CP932 cannot hold must come out as one hexadecimal reference per code point, not
    // per UTF-16 unit: 𠮷 is a surrogate pair in a QString, yet yields the single &#x20BB7;.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"<b>&\"'𠮷", "&lt;b&gt;&amp;&quot;&#39;&#x20BB7;"},
        {"一行目\r\n二行目", "一行目<br>二行目"},
        {"<a>\r\n&", "&lt;a&gt;<br>&amp;"},  // escaped first, then the line break
        {"髙橋 ①", "髙橋 ①"},                  // CP932 holds these
        {"😀x", "&#x1F600;x"},
        {"", ""},
    };
    for (const Case& c : cases) {
        const QString out = HtmlText(QString::fromUtf8(c.in));
        EXPECT_EQ(out, QString::fromUtf8(c.out)) << c.in;
        // Whatever the input, the page text survives CP932 unchanged.
        EXPECT_EQ(enc::fromCp932(enc::toCp932(out)), out) << c.in;
    }
}

TEST(SitePages, PaneHeightFollowsTheShiftKinds)
{
    // The two heights fit 100px plus 28px per shift kind: 100 + 8 * 28 = 324 and 100 + 10 * 28 =
    // 380.
    EXPECT_TRUE(iframe高さスタイル(ShiftKindPane(), 8).contains(QStringLiteral("iframe style='height:324px;'")));
    EXPECT_TRUE(iframe高さスタイル(ShiftKindPane(), 10).contains(QStringLiteral("iframe style='height:380px;'")));
    // The pane text carries no closing line break, so whoever joins it to more page text has to
    // supply one.
    EXPECT_FALSE(ShiftKindPane().endsWith(kCrLf));
}

TEST(SitePages, ElapsedTextRoundsHalfToEven)
{
    // The argument is in milliseconds. The ties show the rounding: 2.5 s goes down to 2 and 3.5 s
    // up to 4, where plain half-up would give 3 and 4. Minutes do not roll over into hours, so
    // 3600.499 s reads as 60 minutes 0 seconds.
    EXPECT_EQ(ElapsedText(75000), QStringLiteral("作成時間：1分15秒"));
    EXPECT_EQ(ElapsedText(2500), QStringLiteral("作成時間：0分2秒"));
    EXPECT_EQ(ElapsedText(3500), QStringLiteral("作成時間：0分4秒"));
    EXPECT_EQ(ElapsedText(3600499), QStringLiteral("作成時間：60分0秒"));
}

TEST(SitePages, TableRowsCarryColoursAndLeaveHiddenRowsOut)
{
    GridData g(4, 3);
    g.setTextMatrix(0, 0, QStringLiteral("ID"));
    g.setBackColour(0, 1, 255);  // empty cell with a colour: no style
    g.setTextMatrix(1, 0, QStringLiteral("白赤"));
    g.setForeColour(1, 0, 0xFFFFFF);
    // Colours keep red in the low byte, so 255 must become #FF0000 in the page; reading it as RGB
    // would give blue.
    g.setBackColour(1, 0, 255);
    g.setTextMatrix(1, 1, QStringLiteral("黒"));
    g.setBackColour(1, 1, 0xFFFFFF);  // black on white: no style
    g.setTextMatrix(1, 2, QStringLiteral("<x>\r\ny"));
    g.setTextMatrix(2, 0, QStringLiteral("hidden"));
    // Height zero is what marks a row as hidden. Row 2 has text, yet no TR for it appears in the
    // expected output.
    g.setRowHeight(2, 0);
    g.setTextMatrix(3, 0, QStringLiteral("z"));
    const QString rows = HTML行作成(g);
    // The match is exact, so indentation, CRLFs and the trailing space inside the style attribute
    // all count. Cells without text become &nbsp;.
    const QString expected = QStringLiteral(
        "<TR>\r\n  <td>ID</td>\r\n  <td>&nbsp;</td>\r\n  <td>&nbsp;</td>\r\n</TR>\r\n"
        "<TR>\r\n  <td style='color:#FFFFFF; background-color:#FF0000; '>白赤</td>\r\n  <td>黒</td>\r\n"
        "  <td>&lt;x&gt;<br>y</td>\r\n</TR>\r\n"
        "<TR>\r\n  <td>z</td>\r\n  <td>&nbsp;</td>\r\n  <td>&nbsp;</td>\r\n</TR>\r\n");
    EXPECT_EQ(rows, expected);
    // A long cell goes through whole.
    GridData big(1, 1);
    big.setTextMatrix(0, 0, QString(10000, QChar(u'あ')));
    EXPECT_EQ(HTML行作成(big).count(QChar(u'あ')), 10000);
}

TEST(SitePages, TablePageOfAnEmptyGridClosesTheTableOnItsLine)
{
    // A 0 x 0 grid gives no row text, so the tbody tags must meet with no line break between them.
    const QString page = TablePage(QStringLiteral("不可勤務"), HTML行作成(GridData(0, 0)), 8);
    EXPECT_TRUE(page.contains(QStringLiteral("\r\n<table style='margin-left:20px;'><tbody></tbody></table>\r\n")));
    EXPECT_TRUE(page.endsWith(QStringLiteral("</div>\r\n</BODY></HTML>")));
    EXPECT_EQ(page.count(QStringLiteral("<STYLE type='text/css'>")), 1);
}

TEST(SitePages, WindowSectionPagesSeparatePicturesAsTheSectionsSay)
{
    // A rule either only separates pictures (section 0: 2 pictures, 1 rule; section 2: 7 and 6) or
    // also follows the last one (section 1: 6 and 6).
    struct Case {
        int section;
        int pictures;
        int rules;
        bool ruleAfterLast;
    } cases[] = {{0, 2, 1, false}, {1, 6, 6, true}, {2, 7, 6, false}};
    for (const Case& c : cases) {
        const QString page = WindowSectionPage(c.section, 8);
        EXPECT_EQ(page.count(QStringLiteral("<img src='shift_")), c.pictures) << c.section;
        EXPECT_EQ(page.count(QStringLiteral("<hr>")), c.rules) << c.section;
        const qsizetype lastImg = page.lastIndexOf(QStringLiteral("<img src='shift_"));
        // Searching from the last picture onwards tells a trailing rule from the separators before
        // it, which the count alone cannot place.
        EXPECT_EQ(page.indexOf(QStringLiteral("<hr>"), lastImg) >= 0, c.ruleAfterLast) << c.section;
    }
    EXPECT_TRUE(WindowSectionPage(0, 8).contains(QStringLiteral("<BODY>\r\n<h2>勤務種別表</h2><img src='shift_syubetu.gif'>\r\n<hr>\r\n")));
    EXPECT_EQ(WindowPictures(2).back().part, 6);
}

TEST(SitePages, SectionIndexPageWithAndWithoutList)
{
    const QString withList = SectionIndexPage(QStringLiteral("シフト別人員一覧"), {{1, QStringLiteral("日勤")}, {3, QStringLiteral("<夜>")}},
                                              QString(), QString(), 8);
    // The option value is the number passed with the entry, not its position: the second entry
    // keeps 3. Its name is escaped like other data text.
    EXPECT_TRUE(withList.contains(QStringLiteral("<OPTION value=3>&lt;夜&gt;</OPTION>\r\n\r\n</SELECT></form>\r\n")));
    const QString noList = SectionIndexPage(QStringLiteral("総合シフト表"), {}, QString(), QString(), 8);
    // An empty list drops the SELECT but keeps the form around the heading, and the picture shown
    // is shift_1.gif.
    EXPECT_TRUE(noList.contains(QStringLiteral("<Form><h2>総合シフト表</h2>\r\n</form>\r\n<img style='margin-left:20px;' src='shift_1.gif' id='myImg'>\r\n")));
    EXPECT_FALSE(noList.contains(QStringLiteral("SELECT")));
    // Here a CRLF stands between the closing BODY and HTML tags, whereas TablePage writes them on
    // one line.
    EXPECT_TRUE(noList.endsWith(QStringLiteral("</div>\r\n</BODY>\r\n</HTML>")));
}

}  // namespace
