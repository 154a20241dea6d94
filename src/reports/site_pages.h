// The pages of the published roster site as text: the header block every
// section page shares, the shift-kind pane, the root pages (frame page,
// menu, start page), the section index and print pages, the table pages of
// the condition grids and the pages of the settings-window pictures. Pure
// functions; the generator (site_generator.h) writes them in CP932.
//
// Every text that comes from data (names, IDs, shift names, grid cells,
// option texts, titles) goes through HtmlText before it enters a page.
#pragma once

#include "common/grid_data.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

namespace ros::site {

inline const QString kCrLf = QStringLiteral("\r\n");

// The text escaped for a page: & < > " ' as entities, then CR LF as
// "<br>", and every character that CP932 cannot hold as "&#xHEX;".
QString HtmlText(const QString& text);

// The eight lines of the section header block, each with CR LF.
QString SectionHeader();
// The shift-kind pane's two lines (the second without CR LF), the pane's
// height not yet filled in.
QString ShiftKindPane();
// Fills in the pane height: typeCount × 28 + 100 pixels.
QString iframe高さスタイル(const QString& text, int typeCount);

// "作成時間：M分S秒" for the milliseconds elapsed (seconds rounded half to even).
QString ElapsedText(qint64 elapsedMs);

// The root pages.
QString FramePage();
// selection: the 11-character selection string.
QString MenuPage(const QString& selection, const QDate& firstDate);
QString StartPage(const QDate& firstDate, const QDate& lastDate, int memberCount, const QDateTime& now,
                  const QString& version, const QString& elapsed);

// One option of a section index page: value and text (raw).
struct SiteOption {
    int value = 0;
    QString text;
};
// The section index page. before and after are the program's own markup.
QString SectionIndexPage(const QString& title, const std::vector<SiteOption>& options, const QString& before,
                         const QString& after, int typeCount);
// The print page of the member section; one entry per member row: the ID
// and the name (raw).
struct SiteMember {
    QString id;
    QString name;
};
QString PrintPage(const std::vector<SiteMember>& members, const QDate& firstDate, const QDate& lastDate,
                  int typeCount);

// The table rows of a grid: every row with a height above 0, every column.
QString HTML行作成(const GridData& grid);
// The thirteen lines of the table pages' style block.
QString HTMLスタイル作成();
// The page of the impossible or reserved shifts.
QString TablePage(const QString& title, const QString& rows, int typeCount);

// The pictures of a settings-window section, in the order they are taken.
struct WindowPicture {
    int tab = 0;  // the tab selected before the picture; 0 none
    int part = 0; // the frame index (-1: the window's main grid)
    QString name; // the file is "shift_" + name
    QString heading;
};
// Section 0 "syubetu", 1 "yoin", 2 "setting".
const std::vector<WindowPicture>& WindowPictures(int section);
QString WindowSectionPage(int section, int typeCount);

}  // namespace ros::site
