#include "common/grid_export.h"

#include "common/text_utils.h"
#include "common/folders.h"
#include "common/clipboard.h"
#include "common/files.h"
#include "common/state.h"
#include "common/colour_codes.h"
#include "platform/os/value_utils.h"
#include "platform/os/encoding.h"
#include "platform/os/error.h"
#include "platform/ui/ui.h"

#include <QDir>

#include <exception>

namespace ros {

namespace {

// The rows every grid export writes: those the first grid shows.
std::vector<int> shownRows(const GridSet& grids)
{
    std::vector<int> rows;
    if (grids.empty() || !grids.front()) return rows;
    const GridData& first = *grids.front();
    for (int r = 0; r < first.Rows(); ++r)
        if (first.RowHeight(r) > 0) rows.push_back(r);
    return rows;
}

QString cellHtml(const QString& text) { return (text.isEmpty() ? QStringLiteral("&nbsp;") : HtmlEscape(text)) + QStringLiteral("<br>"); }

}  // namespace

QString HtmlEscape(const QString& text) { return text.toHtmlEscaped().replace(QLatin1Char('\''), QStringLiteral("&#39;")); }

QString GridsToText(const GridSet& grids)
{
    QString out;
    for (int r : shownRows(grids)) {
        for (const GridData* g : grids) {
            if (!g) continue;
            for (int c = 0; c < g->Cols(); ++c) {
                out += g->TextMatrix(r, c);
                out += QLatin1Char('\t');
            }
        }
        out += kCrLf;
    }
    return out;
}

QString GridsToHtmlPage(const GridSet& grids)
{
    QString out = QStringLiteral(
        "<!DOCTYPE html><html lang='ja'><head><link rel='stylesheet' type='text/css' "
        "href='../html-parts/style2.css'></head><body><table class='tbl-common'><tbody>");
    out += kCrLf;
    bool ended = false;
    for (int r : shownRows(grids)) {
        out += QStringLiteral("  <tr>") + kCrLf;
        for (const GridData* g : grids) {
            if (!g) continue;
            // A grid whose first cell is empty ends the data.
            if (g->TextMatrix(r, 0).isEmpty()) {
                ended = true;
                break;
            }
            for (int c = 0; c < g->Cols(); ++c) {
                const QString fore = ColorToHtmlHex(g->foreColour(r, c));
                const QString back = ColorToHtmlHex(g->backColour(r, c));
                QString style;
                if (fore != QLatin1String("000000")) style += QStringLiteral("color:#") + fore + QLatin1Char(';');
                if (back != QLatin1String("0F0000") && back != QLatin1String("000000"))
                    style += QStringLiteral("background-color:#") + back + QLatin1Char(';');
                out += QStringLiteral("    <td");
                if (!style.isEmpty()) out += QStringLiteral(" style='") + style + QLatin1Char('\'');
                out += QLatin1Char('>') + cellHtml(g->TextMatrix(r, c)) + QStringLiteral("</td>") + kCrLf;
            }
            out += QStringLiteral("<td class='sepalator-table'>&nbsp;</td>") + kCrLf;
        }
        out += QStringLiteral("  </tr>") + kCrLf;
        if (ended) break;
    }
    out += kCrLf + QStringLiteral("</tbody>") + QStringLiteral("</table></body></html>");
    return out;
}

QString GridsToHtmlTable(const GridSet& grids)
{
    QString out = QStringLiteral("<table><tbody>") + kCrLf;
    for (int r : shownRows(grids)) {
        out += QStringLiteral("  <tr>") + kCrLf;
        for (const GridData* g : grids) {
            if (!g) continue;
            for (int c = 0; c < g->Cols(); ++c) {
                QString back = ColorToHtmlHex(g->backColour(r, c));
                if (back == QLatin1String("000000")) back = QStringLiteral("FFFFFF");
                out += QStringLiteral("    <td style='color:#") + ColorToHtmlHex(g->foreColour(r, c)) +
                       QStringLiteral(";background-color:#") + back + QStringLiteral(";'>") +
                       cellHtml(g->TextMatrix(r, c)) + QStringLiteral("</td>") + kCrLf;
            }
        }
        out += QStringLiteral("  </tr>") + kCrLf;
    }
    out += kCrLf + QStringLiteral("</tbody></table>");
    return out;
}

void ShowCopiedMessage(const QString& format)
{
    MsgBox(QStringLiteral("表示データを ") + format + QStringLiteral("形式 として、クリップボードにコピーしました。") + kCrLf +
               QStringLiteral("エクセル／メモ帳／HTMLエディタなどに貼り付けて御利用下さい。"),
           btn::OkOnly | btn::SystemModal, QStringLiteral("クリップボードにデータ転送完了"));
}

void CopyGridsAsHtml(const GridSet& grids, bool asHtml)
{
    const bool html = asHtml;
    const QString text = html ? GridsToHtmlTable(grids) : GridsToText(grids);
    ClipboardSetTextRetry(text);
    ShowCopiedMessage(html ? QStringLiteral("HTML") : QStringLiteral("テキスト"));
}

void CopyGridsAsText(const GridSet& grids)
{
    ClipboardSetTextRetry(GridsToText(grids));
    ShowCopiedMessage(QStringLiteral("テキスト"));
}

void CopyGridsAsHtmlPage(const GridSet& grids)
{
    ClipboardSetTextRetry(GridsToHtmlPage(grids));
    ShowCopiedMessage(QStringLiteral("HTML"));
}

QString HtmlPageFor(const QString& body, const QString& title, const QString& caption, const QString& extraStyle)
{
    const QString t = HtmlEscape(title);
    const QStringList lines{
        QStringLiteral("<!DOCTYPE html>"),
        QStringLiteral("<html lang='ja'>"),
        QStringLiteral("<head>"),
        QStringLiteral("<meta content='text/html; charset=Shift_JIS' http-equiv='Content-Type'>"),
        QStringLiteral("<title>") + t + QStringLiteral("</title >"),
        QStringLiteral("<link rel='stylesheet' type='text/css' href='html-parts/style.css'>"),
        QStringLiteral("<script type='text/javascript' src='html-parts/jquery.js'></script>"),
        QStringLiteral("<script type='text/javascript' src='html-parts/js.js'></script>"),
        QStringLiteral("<style>"),
        QStringLiteral("table,td{"),
        QStringLiteral("border: 1px silver solid;"),
        QStringLiteral("border-collapse: collapse;"),
        QStringLiteral("}"),
        extraStyle,
        QStringLiteral("</style>"),
        QStringLiteral("</head>"),
        QStringLiteral("<body>"),
        QStringLiteral("<h2>") + t + QStringLiteral("</h2>"),
        QStringLiteral("<div>") + HtmlEscape(caption) + QStringLiteral("</div>"),
        body,
        QStringLiteral("</body>"),
        QStringLiteral("</html>"),
    };
    return lines.join(kCrLf) + kCrLf;
}

QString WriteHtmlPage(const QString& body, const QString& title, const QString& caption, const QString& extraStyle)
{
    const QString folder = QDir(GetCsidlFolder(csidl::DesktopDirectory)).filePath(QStringLiteral("tmp-") + TiTle());
    const QString made = MakeFolders(folder);
    if (!made.isEmpty()) {
        MsgBox(made + kCrLf + folder, btn::OkOnly, TiTle());
        return QString();
    }
    try {
        CopyFolderIfExists(InProgramFolder(QStringLiteral("parts/html-parts")),
                           QDir(folder).filePath(QStringLiteral("html-parts")));
    } catch (const RosError& e) {
        // The page still shows without its parts.
        MsgBox(QStringLiteral("html-parts をコピーできませんでした。") + kCrLf + e.text(), btn::OkOnly, TiTle());
    }
    // The title names the file: keep it to characters a file name may hold.
    QString name = title;
    static const QString bad = QStringLiteral("\\/:*?\"<>|");
    for (QChar& ch : name)
        if (bad.contains(ch) || ch.unicode() < 0x20) ch = QLatin1Char('_');
    const QString path = QDir(folder).filePath(QStringLiteral("tmp-") + name + QStringLiteral(".html"));
    if (!MyFileWrite(path, HtmlPageFor(body, title, caption, extraStyle), enc::Encoding::Cp932)) return QString();
    return path;
}

void ShowHtmlInBrowser(const QString& body, const QString& title, const QString& caption, const QString& extraStyle)
{
    const QString path = WriteHtmlPage(body, title, caption, extraStyle);
    if (!path.isEmpty()) ShellOpen(path);
}

void ShowGridsInBrowser(const GridSet& grids, const QString& title, const QString& caption)
{
    ShowHtmlInBrowser(GridsToHtmlPage(grids), title, caption, QString());
}

QString ListViewText(const QStringList& headers, const std::vector<QStringList>& rows)
{
    QString out;
    for (const QString& h : headers) out += h + QLatin1Char('\t');
    out += kCrLf;
    for (const QStringList& row : rows) {
        for (int i = 0; i < row.size(); ++i) out += (i == 0 ? row.at(i) : row.at(i).trimmed()) + QLatin1Char('\t');
        out += kCrLf;
    }
    return out;
}

void CopyListTextToClipboard(const QStringList& headers, const std::vector<QStringList>& rows)
{
    ClipboardSetTextRetry(ListViewText(headers, rows));
    MsgBox(QStringLiteral("リストをクリップボードにコピーしました。") + kCrLf + kCrLf +
               QStringLiteral("エクセルなどに貼り付けてご利用下さい。"),
           btn::OkOnly, QStringLiteral("コピー完了"));
}

QString RecordsetText(const db::Recordset& rs)
{
    std::vector<int> cols;
    for (int i = 0; i < rs.fieldCount(); ++i)
        if (rs.field(i).name.compare(QLatin1String(db::kRowIdAlias), Qt::CaseInsensitive) != 0) cols.push_back(i);
    QString out;
    for (int i : cols) out += rs.field(i).name + QLatin1Char('\t');
    out += kCrLf;
    for (int r = 0; r < rs.rows(); ++r) {
        if (rs.rowDeleted(r)) continue;
        QStringList values;
        for (int i : cols) values << NullToSpc(rs.cell(r, i));
        out += values.join(QLatin1Char('\t')) + kCrLf;
    }
    return out;
}

void CopyRecordsetToClipboard(const db::Recordset& rs)
{
    static const QString title = QStringLiteral("クリップボード転記エラー");
    try {
        if (!rs.isOpen()) {
            MsgBox(QStringLiteral("現在、コピー不可"), btn::OkOnly, title);
            return;
        }
        if (rs.recordCount() <= 0) {
            MsgBox(QStringLiteral("データ無し"), btn::OkOnly, title);
            return;
        }
        ClipboardSetTextRetry(RecordsetText(rs));
        MsgBox(QStringLiteral("クリップボードにコピーしました。エクセルなどに貼り付けて御利用下さい。"), btn::OkOnly,
               QStringLiteral("クロップボードに転記完了"));
    } catch (const RosError& e) {
        MsgBox(e.text(), btn::OkOnly, title);
    } catch (const std::exception& e) {
        MsgBox(QStringLiteral("0 ") + QString::fromLocal8Bit(e.what()), btn::OkOnly, title);
    }
}

}  // namespace ros
