// Handing a table on: a grid set (grids standing side by side that form
// one table) as tab-separated text, as an HTML page or HTML table, shown in
// the browser; a recordset's rows as tab-separated text. Cell texts, titles
// and captions are escaped in every HTML output; only the program's own
// markup stays markup.
#pragma once

#include "common/grid_data.h"
#include "platform/db/recordset.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace ros {

using GridSet = std::vector<const GridData*>;

// The grid set as text: every shown row (the first grid's row height > 0)
// as each cell's text followed by a TAB, then CR LF.
QString GridsToText(const GridSet& grids);
// The grid set as a whole HTML page (the class "tbl-common" table, colours
// as inline styles, a separator cell after each grid; a row whose first
// cell is empty in some grid ends the table).
QString GridsToHtmlPage(const GridSet& grids);
// The grid set as a plain HTML table with every cell's colours.
QString GridsToHtmlTable(const GridSet& grids);
// Puts the grid set on the clipboard as an HTML table (asHtml: the caller
// passes the setting T_設定値.HTML_SheetData) or as text, and tells the user.
void CopyGridsAsHtml(const GridSet& grids, bool asHtml);
// The editors' "全コピー（テキスト）" and "全コピー（HTML）".
void CopyGridsAsText(const GridSet& grids);
void CopyGridsAsHtmlPage(const GridSet& grids);
// The message that a copy is on the clipboard, in the given format word.
void ShowCopiedMessage(const QString& format);

// Text with the five HTML specials escaped.
QString HtmlEscape(const QString& text);
// The page ShowHtmlInBrowser writes (lines joined by CR LF).
QString HtmlPageFor(const QString& body, const QString& title, const QString& caption, const QString& extraStyle);
// Writes the page into the folder "tmp-ロスタリオ" on the desktop (with a
// copy of the page parts) as "tmp-<title>.html" in Shift-JIS; the path, or
// "" after telling the user why it could not be written.
QString WriteHtmlPage(const QString& body, const QString& title, const QString& caption, const QString& extraStyle);
// WriteHtmlPage, then the page opens in the default browser. The user's
// clipboard is not touched.
void ShowHtmlInBrowser(const QString& body, const QString& title, const QString& caption, const QString& extraStyle);
// The editors' "既定のブラウザに表示": the grid set's page under the title
// and the caption.
void ShowGridsInBrowser(const GridSet& grids, const QString& title, const QString& caption);

// A list of headers and rows as text: each header and a TAB, CR LF; each
// row as its first text and a TAB, then the further texts trimmed, each
// with a TAB, CR LF.
QString ListViewText(const QStringList& headers, const std::vector<QStringList>& rows);
// ListViewText onto the clipboard, and the "コピー完了" message.
void CopyListTextToClipboard(const QStringList& headers, const std::vector<QStringList>& rows);

// The recordset's rows under its current state as text: the field names
// each followed by a TAB and CR LF, then every live row with its values
// TAB-separated (Null as ""), CR LF. The program's row-identity field is
// left out. The recordset does not move.
QString RecordsetText(const db::Recordset& rs);
// RecordsetText onto the clipboard and the message; a closed recordset or
// one without rows is refused in a box titled "クリップボード転記エラー".
void CopyRecordsetToClipboard(const db::Recordset& rs);

}  // namespace ros
