/*
 * Builds the HTML text of the roster site's pages and returns each as a QString; nothing here
 * writes a file or converts a page to CP932. Plain text passes through HtmlText, which escapes
 * markup and turns characters CP932 lacks into numeric references, so a later conversion does not
 * lose them. The page functions join fixed lines, escaped values and ready-made markup, and the
 * pages with a shift-kind pane set its height from typeCount. Pictures are referred to by file
 * name, so whoever saves them must use the same names and numbering. The functions need no order
 * of calls; the state kept between them is a cache of CP932 answers and constant tables.
 */
#include "reports/site_pages.h"

#include "common/colour_codes.h"
#include "platform/os/encoding.h"
#include "platform/os/jdate.h"

#include <cmath>
#include <vector>

namespace ros::site {

namespace {

// Each literal is read as UTF-8 and ended with kCrLf, the last one too. A caller that adds kCrLf
// after the result, as the pages do after SectionHeader(), therefore gets an empty line.
QString lines(std::initializer_list<const char*> ls)
{
    QString out;
    for (const char* l : ls) out += QString::fromUtf8(l) + kCrLf;
    return out;
}

// The character is converted to CP932 and back and must return unchanged. Comparing the text as
// well as ok catches a conversion that succeeds by putting a substitute in its place.
bool cp932HoldsUncached(char32_t cp)
{
    const QString s = QString::fromUcs4(&cp, 1);
    bool ok = false;
    return enc::fromCp932(enc::toCp932(s), &ok) == s && ok;
}

// Whether CP932 has the character; the answers for the basic plane are
// kept (0 unknown, 1 yes, 2 no), since a page asks for the same few
// hundred characters again and again.
bool cp932Holds(char32_t cp)
{
    if (cp < 0x80) return true;
    // The table has one entry for each value up to 0xFFFF, so a higher code point must leave here
    // before it is used as an index.
    if (cp > 0xFFFF) return cp932HoldsUncached(cp);
    // The table lives as long as the program and is filled without a lock, so pages are to be
    // built on one thread at a time.
    static std::vector<unsigned char> known(0x10000, 0);
    unsigned char& k = known[cp];
    if (k == 0) k = cp932HoldsUncached(cp) ? 1 : 2;
    return k == 1;
}

// An invalid date gives an empty string, so a period made of two such dates would read just "～".
QString slashDate(const QDate& d) { return d.toString(QStringLiteral("yyyy/MM/dd")); }

}  // namespace

// Works on whole code points, not UTF-16 units, so a character stored as a surrogate pair becomes
// one reference: U+1F600 gives &#x1F600; and not two halves. The result is markup; passing it
// through again would escape its ampersands a second time.
QString HtmlText(const QString& text)
{
    QString out;
    out.reserve(text.size() + 16);
    const QList<uint> cps = text.toUcs4();
    for (int i = 0; i < cps.size(); ++i) {
        const char32_t cp = cps[i];
        switch (cp) {
        case U'&': out += QStringLiteral("&amp;"); break;
        case U'<': out += QStringLiteral("&lt;"); break;
        case U'>': out += QStringLiteral("&gt;"); break;
        case U'"': out += QStringLiteral("&quot;"); break;
        case U'\'': out += QStringLiteral("&#39;"); break;
        // CR and LF together become one <br>, and the extra step of i skips the LF. A CR alone
        // stays as it is, and an LF alone falls to the default branch and is copied, so neither
        // makes a visible line break.
        case U'\r':
            if (i + 1 < cps.size() && cps[i + 1] == U'\n') {
                out += QStringLiteral("<br>");
                ++i;
            } else {
                out += QLatin1Char('\r');
            }
            break;
        default:
            // A character the page's charset cannot hold is written as its hexadecimal code: é,
            // U+00E9, gives &#xE9;. Kanji and kana that CP932 has stay as they are.
            if (cp >= 0x80 && !cp932Holds(cp))
                out += QStringLiteral("&#x") + QString::number(static_cast<uint>(cp), 16).toUpper() + QLatin1Char(';');
            else
                out += QString::fromUcs4(&cp, 1);
        }
    }
    return out;
}

// The paths climb one folder, so they fit pages in a section folder beside html-parts. The charset
// named here must agree with the encoding the finished page is written in.
QString SectionHeader()
{
    return lines({"<!DOCTYPE html>", "<html lang='ja'>", "<HEAD>",
                  "<META http-equiv='Content-Type' content='text/html; charset=Shift_JIS'>",
                  "<META http-equiv='Content-Style-Type' content='text/css'>",
                  "<link rel='stylesheet' type='text/css' href='../html-parts/style.css'>",
                  "<script type='text/javascript' src='../html-parts/jquery.js'></script>",
                  "<script type='text/javascript' src='../html-parts/js.js'></script>"});
}

// The empty "height:;" is the mark that iframe高さスタイル searches for. If its spelling or quotes
// change here, that search finds nothing and the pane gets no height, without any error.
QString ShiftKindPane()
{
    return QStringLiteral("<div id='syubetu-img'><iframe style='height:;' src='../syubetu/shifts.html'></iframe></div>") +
           kCrLf + QStringLiteral("<div id='syubetu-link'><a href='javascript:void(0);'>勤務種別表</a></div>");
}

// The height is 28 pixels for each kind plus 100: ten kinds give 10 * 28 + 100 = 380px, none gives
// 100px. Text without the mark comes back unchanged.
QString iframe高さスタイル(const QString& text, int typeCount)
{
    QString out = text;
    return out.replace(QStringLiteral("iframe style='height:;'"),
                       QStringLiteral("iframe style='height:") + QString::number(typeCount * 28 + 100) +
                           QStringLiteral("px;'"));
}

// Rounds to whole seconds before splitting, so the seconds never show 60: 119600 ms becomes 120 s
// and reads 2分0秒. In the default rounding mode a half goes to the even second, so 2500 ms counts
// as 2 s. Minutes are not carried into hours; one hour reads 60分0秒.
QString ElapsedText(qint64 elapsedMs)
{
    const qint64 seconds = static_cast<qint64>(std::nearbyint(static_cast<double>(elapsedMs) / 1000.0));
    return QStringLiteral("作成時間：") + QString::number(seconds / 60) + QStringLiteral("分") +
           QString::number(seconds % 60) + QStringLiteral("秒");
}

// The frame names matter beyond this page: the links of MenuPage aim at the frame called bottom,
// so renaming it here would make them open elsewhere.
QString FramePage()
{
    return SectionHeader() + kCrLf +
           lines({"<TITLE>シフト表</TITLE>", "</HEAD>", "<FRAMESET rows='40,*' frameborder='NO' border='0'>",
                  "<FRAME name='top' src='top.html' scrolling='no'>", "<FRAME name='bottom' src='bottom.html'>",
                  "<NOFRAMES>", "<BODY>", "<P>このページを表示するには、フレームをサポートしているブラウザが必要です。</P>",
                  "</BODY>", "</NOFRAMES>", "</FRAMESET>"}) +
           QStringLiteral("</HTML>");
}

// Character n of selection, counted from 1, switches the item with position n, and just "1" turns
// it on. "11100000100" has it at 1, 2, 3 and 9, giving 総合シフト表, シフト別人員, 日別シフト and 勤務種別. A string
// that is too short leaves out the items past its end, as mid() then returns an empty string.
QString MenuPage(const QString& selection, const QDate& firstDate)
{
    struct Item {
        int position;
        const char* line;
    };
    // The order here is the order of the menu, while position ties an item to its character in the
    // stored selection. Items may be moved freely, but a changed position would give existing
    // selections another meaning.
    static const Item items[] = {
        {1, "<TD><A href='shift/index.html' target='bottom'>総合シフト表</A></TD>"},
        {2, "<TD><A href='shift_betu/index.html' target='bottom'>シフト別人員</A></TD>"},
        {8, "<TD><A href='shift_list/index.html' target='bottom'>シフト一覧</A></TD>"},
        {3, "<TD><A href='hibetu_shift/index.html' target='bottom'>日別シフト</A></TD>"},
        {4, "<TD><A href='jikantai_betu/index.html' target='bottom'>時間帯別</A></TD>"},
        {5, "<TD><A href='kojin_betu/index.html' target='bottom'>個人別シフト</A></TD>"},
        {6, "<TD><A href='fuka/index.html' target='bottom'>不可勤務</A></TD>"},
        {7, "<TD><A href='yoyaku/index.html' target='bottom'>予約勤務</A></TD>"},
        {9, "<TD><A href='syubetu/index.html' target='bottom'>勤務種別</A></TD>"},
        {10, "<TD><A href='yoin/index.html' target='bottom'>要員設定</A></TD>"},
        {11, "<TD><A href='setting/index.html' target='bottom'>各種設定</A></TD>"},
    };
    // The menu's links start in the folder that holds the section folders, so the style sheet is
    // linked again without the climb that SectionHeader's paths make.
    QString out = SectionHeader() + kCrLf +
                  lines({"<TITLE>シフト表</TITLE>",
                         "<link rel='stylesheet' type='text/css' href='html-parts/style.css'>", "</HEAD>",
                         "<BODY id='frame-top'>", "<TABLE id='menu-top'>", "<TBODY>", "<TR>"});
    // This cell does not depend on the selection, so the way back to bottom.html is there even
    // when no section is chosen.
    out += QStringLiteral("<TD><FONT color='#009900'><A href='bottom.html' target='bottom'>") +
           firstDate.toString(QStringLiteral("yyyy年MM月")) + QStringLiteral("</A></FONT></TD>") + kCrLf;
    for (const Item& it : items)
        if (selection.mid(it.position - 1, 1) == QLatin1String("1")) out += QString::fromUtf8(it.line) + kCrLf;
    out += lines({"</TR>", "</TBODY>", "</TABLE>", "</BODY>", "</HTML>"});
    return out;
}

// Written without SectionHeader because its paths start at html-parts directly; the page must lie
// in the folder that contains html-parts. The version is escaped, but elapsed goes in as given and
// must already be fit for HTML, as the result of ElapsedText is.
QString StartPage(const QDate& firstDate, const QDate& lastDate, int memberCount, const QDateTime& now,
                  const QString& version, const QString& elapsed)
{
    QString out = lines({"<!DOCTYPE html>", "<html lang='ja'>", "<head>",
                         "<meta http-equiv='Content-Type' content='text/html; charset=Shift_JIS'>",
                         "<link rel='stylesheet' type='text/css' href='html-parts/style.css'>",
                         "<script type='text/javascript' src='html-parts/jquery.js'></script>",
                         "<script type='text/javascript' src='html-parts/js.js'></script>", "<TITLE></TITLE>",
                         "</HEAD>", "<BODY id='main_body'>", "<div  id='main_title'>",
                         "   <IMG src='html-parts/kinmu_shift.gif'>", "</div>", "<div id='main_info'>"});
    out += QStringLiteral("   期間：") + slashDate(firstDate) + QStringLiteral("～") + slashDate(lastDate) +
           QStringLiteral("<br><br>") + kCrLf;
    out += QStringLiteral("   要員：") + QString::number(memberCount) + QStringLiteral("名<br><br>") + kCrLf;
    out += QStringLiteral("   ") + now.toString(QStringLiteral("yyyy/MM/dd HH:mm")) + QStringLiteral("作成<br><br>") + kCrLf;
    out += QStringLiteral("   ロスタリオ 　") + HtmlText(version) + QStringLiteral("<br>") + kCrLf;
    out += QStringLiteral("   ") + elapsed + kCrLf;
    out += lines({"</div>", "</BODY>"}) + QStringLiteral("</HTML>");
    return out;
}

// The title and the option texts are plain text and escaped here; before and after are markup and
// go in untouched. With no options the whole selection is left out, and before and after with it.
QString SectionIndexPage(const QString& title, const std::vector<SiteOption>& options, const QString& before,
                         const QString& after, int typeCount)
{
    const QString t = HtmlText(title);
    QString out = SectionHeader() + kCrLf;
    out += QStringLiteral("<Title>") + t + QStringLiteral("</TITLE>") + kCrLf;
    out += lines({"</HEAD>", "<BODY>"});
    out += QStringLiteral("<Form><h2>") + t + QStringLiteral("</h2>") + kCrLf;
    if (!options.empty()) {
        out += before + QStringLiteral("<SELECT name='Sel' onChange='replaceImg(Sel.value)'>") + kCrLf;
        for (const SiteOption& o : options)
            out += QStringLiteral("<OPTION value=") + QString::number(o.value) + QLatin1Char('>') + HtmlText(o.text) +
                   QStringLiteral("</OPTION>") + kCrLf;
        out += kCrLf;
        out += QStringLiteral("</SELECT>") + after + QStringLiteral("</form>") + kCrLf;
    } else {
        out += QStringLiteral("</form>") + kCrLf;
    }
    // The page opens with shift_1.gif whatever values the options have. The id belongs to the
    // picture that replaceImg is meant to exchange, so it must stay in step with the script.
    out += QStringLiteral("<img style='margin-left:20px;' src='shift_1.gif' id='myImg'>") + kCrLf;
    out += iframe高さスタイル(ShiftKindPane(), typeCount) + kCrLf;
    out += QStringLiteral("</BODY>") + kCrLf + QStringLiteral("</HTML>");
    return out;
}

// Pictures are matched by place in the list, not by member id: the third member shows shift_3.gif.
// The list must therefore have the order in which the pictures were numbered.
QString PrintPage(const std::vector<SiteMember>& members, const QDate& firstDate, const QDate& lastDate,
                  int typeCount)
{
    (void)typeCount;
    QString out = SectionHeader() + kCrLf;
    out += QStringLiteral("<Title>印刷用-個人別</TITLE>") + kCrLf;
    out += lines({"</HEAD>", "<BODY id='印刷-個人別'>"});
    const QString period = slashDate(firstDate) + QStringLiteral("～") + slashDate(lastDate);
    for (size_t i = 0; i < members.size(); ++i) {
        out += kCrLf + QStringLiteral("<div>") + kCrLf;
        out += QStringLiteral("  <h3>") + HtmlText(members[i].id + QLatin1Char(' ') + members[i].name) +
               QStringLiteral("<span>") + period + QStringLiteral("</span></h3>") + kCrLf;
        out += QStringLiteral("  <img src='shift_") + QString::number(i + 1) + QStringLiteral(".gif' id='myImg'>") + kCrLf;
        out += QStringLiteral("</div>") + kCrLf;
    }
    out += QStringLiteral("</BODY>") + kCrLf + QStringLiteral("</HTML>");
    return out;
}

// Makes just the rows, which TablePage can take as its rows argument. Cell texts are escaped here,
// so they must be handed over by the grid as plain text.
QString HTML行作成(const GridData& grid)
{
    QString out;
    for (int r = 0; r < grid.Rows(); ++r) {
        // A row without height is hidden in the grid and is left out of the page as well.
        if (grid.RowHeight(r) <= 0) continue;
        out += QStringLiteral("<TR>") + kCrLf;
        for (int c = 0; c < grid.Cols(); ++c) {
            QString text = HtmlText(grid.TextMatrix(r, c));
            if (text.isEmpty()) text = QStringLiteral("&nbsp;");
            QString stylePart;
            // Escaping turns a typed "&nbsp;" into "&amp;nbsp;", so this test matches just the
            // filler set for an empty cell. Such a cell gets no colours.
            if (text != QLatin1String("&nbsp;")) {
                QString fore = ColorToHtmlHex(grid.foreColour(r, c));
                QString back = ColorToHtmlHex(grid.backColour(r, c));
                // A back colour of 000000 is taken as white, and white is not written. Red text on
                // such a cell gives style='color:#FF0000; ', and black text gives no style at all.
                if (back == QLatin1String("000000")) back = QStringLiteral("FFFFFF");
                QString style;
                if (fore != QLatin1String("000000")) style += QStringLiteral("color:#") + fore + QStringLiteral("; ");
                // The comparison is case-sensitive, so it counts on ColorToHtmlHex giving capital
                // letters; otherwise every white cell would carry a style of its own.
                if (back != QLatin1String("FFFFFF"))
                    style += QStringLiteral("background-color:#") + back + QStringLiteral("; ");
                if (!style.isEmpty()) stylePart = QStringLiteral(" style='") + style + QLatin1Char('\'');
            }
            out += QStringLiteral("  <td") + stylePart + QLatin1Char('>') + text + QStringLiteral("</td>") + kCrLf;
        }
        out += QStringLiteral("</TR>") + kCrLf;
    }
    return out;
}

QString HTMLスタイル作成()
{
    return lines({"<STYLE type='text/css'>", "<!--", "TABLE{", "   font-weight : 100;", "   font-size : x-small;",
                  "   text-align : center;", "}", "table,table td{", "   border-collapse: collapse;",
                  "   border:1px solid silver;", "}", "-->", "</STYLE>"});
}

// rows goes between the tbody tags unescaped, in the form HTML行作成 makes; title is plain text. The
// height is set on the pane alone before joining, so cell text is never searched for the mark.
QString TablePage(const QString& title, const QString& rows, int typeCount)
{
    const QString t = HtmlText(title);
    QString out = SectionHeader() + kCrLf;
    out += QStringLiteral("<Title>") + t + QStringLiteral("</TITLE>") + kCrLf;
    out += HTMLスタイル作成() + kCrLf;
    out += lines({"</HEAD>", "<BODY>"});
    out += QStringLiteral("<h2>") + t + QStringLiteral("</h2>") + kCrLf;
    out += QStringLiteral("<table style='margin-left:20px;'><tbody>") + rows + QStringLiteral("</tbody></table>") + kCrLf;
    out += iframe高さスタイル(ShiftKindPane(), typeCount) + kCrLf;
    out += QStringLiteral("</BODY></HTML>");
    return out;
}

// One list serves both the taking of the pictures and the page that shows them, so a name changed
// here changes on both sides. Order in a list is order on the page. Any section other than 0 and 1
// yields the settings list, and the reference stays valid until the program ends.
const std::vector<WindowPicture>& WindowPictures(int section)
{
    static const std::vector<WindowPicture> kinds{
        {1, 0, QStringLiteral("syubetu.gif"), QStringLiteral("<h2>勤務種別表</h2>")},
        {2, 1, QStringLiteral("seigenu.gif"), QStringLiteral("<h2>勤務制限表</h2>")},
    };
    static const std::vector<WindowPicture> staffing{
        {0, -1, QStringLiteral("yoin.gif"), QStringLiteral("<h2>要員設定</h2>")},
        {1, 0, QStringLiteral("yoin-kinsi.gif"), QStringLiteral("<h2>メンバー組み合わせ禁止</h2>")},
        {2, 1, QStringLiteral("yoin-hissu.gif"), QStringLiteral("<h2>メンバー組み合わせ必須</h2>")},
        {3, 2, QStringLiteral("yoin-youbi.gif"), QStringLiteral("<h2>曜日別条件</h2>")},
        {4, 3, QStringLiteral("yoin-script.gif"), QStringLiteral("<h2>ユーザースクリプト</h2>")},
        {5, 4, QStringLiteral("yoin-kobetu.gif"), QStringLiteral("<h2>個別条件設定</h2>")},
    };
    static const std::vector<WindowPicture> settings{
        {1, 0, QStringLiteral("hiduke.gif"), QStringLiteral("<h2>日付設定</h2>")},
        {2, 1, QStringLiteral("sakusei.gif"), QStringLiteral("<h2>シフト作成時設定</h2>")},
        {3, 2, QStringLiteral("dousa.gif"), QStringLiteral("<h2>書式・動作設定</h2>")},
        {4, 3, QStringLiteral("kyujitu.gif"), QStringLiteral("<h2>休日設定</h2>")},
        {5, 4, QStringLiteral("holiday.gif"), QStringLiteral("<h2>祝日表</h2>")},
        {6, 5, QStringLiteral("alldata.gif"), QStringLiteral("<h2>全勤務データ</h2>")},
        {7, 6, QStringLiteral("customize.gif"), QStringLiteral("<h2>カスタマイズ</h2>")},
    };
    return section == 0 ? kinds : (section == 1 ? staffing : settings);
}

// section must be 0, 1 or 2, because it indexes titles directly, while WindowPictures would accept
// other values. Headings are ready markup and are not escaped. The "shift_" prefix must match the
// one the pictures are saved with.
QString WindowSectionPage(int section, int typeCount)
{
    static const char* titles[] = {"勤務種別表", "要員設定", "各種設定値"};
    QString out = SectionHeader() + kCrLf;
    out += QStringLiteral("<Title>") + QString::fromUtf8(titles[section]) + QStringLiteral("</TITLE>") + kCrLf;
    out += lines({"</HEAD>", "<BODY>"});
    const auto& pics = WindowPictures(section);
    for (size_t i = 0; i < pics.size(); ++i) {
        // A rule stands between pictures, not before the first: the two pictures of section 0 get
        // one.
        if (i > 0) out += QStringLiteral("<hr>") + kCrLf;
        out += pics[i].heading + QStringLiteral("<img src='shift_") + pics[i].name + QStringLiteral("'>") + kCrLf;
    }
    if (section == 1) out += QStringLiteral("<hr>") + kCrLf;
    out += iframe高さスタイル(ShiftKindPane(), typeCount) + kCrLf;
    out += QStringLiteral("</BODY>") + kCrLf + QStringLiteral("</HTML>");
    return out;
}

}  // namespace ros::site
