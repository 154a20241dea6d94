// What the tally window's lists and grids show and remember, apart from
// the widgets: the item texts of a list fill (numbers given leading blanks
// up to the widest whole part of their field, so that sorting the texts
// sorts the values), the column-width texts in twips ("1200,800,") with
// their saving and applying rules, and the window's three settings in
// T_設定値. QtCore only.
#pragma once

#include "platform/os/value.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace ros {

inline constexpr int kTallyTabs = 9;

// One list fill: the headings ("No" first, then the fields) and one text
// row per result row ("No" text first).
struct ListFill {
    QStringList headings;
    std::vector<QStringList> rows;
};
// Empty (no headings, no rows) when the result has no rows.
ListFill BuildListFill(const QStringList& fields, const std::vector<std::vector<Value>>& rows);

// Whether a value counts as numeric for the padding: a number, or a text
// that reads wholly as one.
bool IsNumericValue(const Value& v);

// The entries of a width text, one per column: a width in twips above 0,
// or 0 where the column is to be fitted. Missing entries count as 0,
// entries beyond `columns` are dropped.
std::vector<int> WidthEntries(const QString& text, int columns);

// The width text after saving a control's column widths (twips, fraction
// dropped): a list with 2 columns or fewer, a grid with 3 or fewer, keeps
// the old text.
QString SavedWidthText(const QString& old, const std::vector<double>& widthsTwips, bool isList);

// Column widths of a list fill in twips: "No" 500, a field whose stored
// entry (entry j + 1) is above 0 gets it, any other is fitted by measure
// (field index), which returns the twips of the content.
std::vector<int> ListColumnWidths(const QString& stored, int fields, const std::function<int(int)>& measure);

// The three settings of the tally window.
struct TallySettings {
    int tab = 1;  // 1..9
    int widthTwips = 11500;
    int heightTwips = 10000;
    QStringList widths;  // kTallyTabs texts
};
// From the stored values of 集計表Tab, 集計表幅高 and 集計表列幅.
TallySettings ParseTallySettings(const Value& tab, const Value& size, const Value& widths);
// The stored form of the size: "width,height", each kept within
// [400 pixels, the screen] (all in twips).
QString TallySizeText(int widthTwips, int heightTwips, int screenWidthTwips, int screenHeightTwips, int twipsPerPixel);
// The stored form of the nine width texts: each followed by CR LF.
QString TallyWidthsText(const QStringList& widths);

// Read from and write to T_設定値 on the main connection (GetDt, PutDt).
TallySettings ReadTallySettings();
void WriteTallySettings(int tab, const QString& sizeText, const QStringList& widths);

}  // namespace ros
