// The commands of the maintenance window that need no window: the path
// information, the choice and release of the shared data folder, repair and
// compaction of database files, the text colours of the palette and the
// random series. Questions, boxes and dialogs go through the UI seam.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace ros {

// Two lines joined by CR LF: the shared data folder in use, then the one
// share_path.txt names (empty when none), each with its label.
QString BuildPathInfo();

// The base database of a shared data folder: App_Data/shift_db.mde, found
// without regard to letter case; empty when there is none.
QString SharedBaseDatabase(const QString& folder);

// Choose the shared data folder (the save question when the sheet holds
// an unsaved roster, browser, checks, question); true when the database in
// use was switched to the chosen folder's base database.
bool ChooseSharedFolder();
// Release the shared data folder: share_path.txt becomes empty and the
// default folder's base database is opened (after the save question when
// the sheet holds an unsaved roster). True when released.
bool ReleaseSharedFolder();

// Repair and compaction of database files the user chooses: question,
// then each file in turn; the first failure ends it in a box "エラー発生".
// Returns the number of files compacted.
int RepairAndCompact();

// One row of the palette: a colour and the colour of text drawn on it.
struct PaletteRow {
    int no = 0;
    int text = 0;
};
std::vector<PaletteRow> LoadPalette();
// Write the text colours (row k of the list to record k), add the change
// key "文字色"; 0, or -1 after a failure (shown as "number description").
int SavePalette(const std::vector<PaletteRow>& rows);

// The eleven choices of the random series: "1  ", "0  ", "-1 " … "-9 ".
QStringList RandomSeriesItems();
// The stored random series brought into -9..1, as its choice text.
QString RandomSeriesText();
// Store a chosen random series; the main window's "乱数を初期化しない"
// carries its mark exactly when the value is below 0, and then a box says
// that every run makes the same roster.
void ChooseRandomSeries(const QString& text);

}  // namespace ros
