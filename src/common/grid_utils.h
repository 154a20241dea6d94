// Routines that every grid of the program shares: sizes and hit tests,
// the colour marks drawn into cells, the highlight of a row's and a
// column's header cells, the whole grid as text, and the clipboard copy
// and paste of a selected block. They work on the grid's contents
// (GridData), so they need no window.
#pragma once

#include "common/grid_data.h"

#include <QString>

#include <vector>

namespace ros {

// Sums of all row heights and column widths (twips).
float GridTotalHeight(const GridData& g);
float GridTotalWidth(const GridData& g);
// The column under the screen x (pixels) of a grid whose left edge is at
// gridLeftPx on the screen: fixed columns and those from LeftCol on count;
// left of the grid column 0, right of every column Cols - 1.
int GridColAtX(const GridData& g, int x, int gridLeftPx);

// Draws (code != 0 and a non-empty text) or removes the mark of the
// current cell: a frame of the code's colour, lineWidth pixels wide, around
// the fill colour of the cell's shift abbreviation, the text centred at the
// top in the abbreviation's contrasting colour. Without a mark the cell's
// back colour is the abbreviation's colour.
void GridSetCellMark(GridData& g, int code, int lineWidth);
// GridSetCellMark with line width 3 on every non-fixed cell; drawn once.
void GridRepaintMarks(GridData& g, int code);

// All cells of all grids, one below the other: each cell's text and a TAB,
// CR LF after every row. Hidden rows count; current cells do not move.
QString FlexGridsToText(const std::vector<const GridData*>& grids);

// Highlight by complement of the header cell of a row (flag 1: (row, 0), or
// (row, 1) when column 0 is 0 wide) and of a column (flag 2: (0, col));
// header cells without text are left alone. A second call restores them.
void HighlightGridRowCol(GridData& g, int row, int col, int flags);
// A colour value highlighted by complement (clamped to 1..16777214 first).
qint32 HighlightColour(qint32 v);

// The selected block as tab-separated text (no line break after the last
// row) onto the clipboard. Errors are shown in a message box.
void FlexCopy(GridData& g);
// The selected block's text.
QString FlexSelectionText(const GridData& g);
// The characters a grid's cell takes from a paste: the widest text field
// a grid edits holds 255.
constexpr int kGridCellChars = 255;
// Pastes the clipboard's tab-separated text from the current cell (lines
// at CR LF, LF or CR, none after the last line end: platform/ui/tab_text.h);
// a selection that is an exact multiple of the block is tiled with it. The
// fixed header row and column and cells outside the grid are never
// written: what lies past them is not even read. A cell takes at most
// kGridCellChars characters. accept: "" takes every value, else only values equal to it and
// empty ones. maxCols limits the cells taken from each line. flag has no
// effect. Errors are shown in a box titled "貼り付けエラー".
void FlexPaste(GridData& g, bool flag, const QString& accept, int maxCols);
// The same with the text given (what FlexPaste does with the clipboard);
// returns the number of cells written.
int FlexPasteText(GridData& g, const QString& text, const QString& accept, int maxCols);
// The cells that paste would write, in its order, nothing written (a grid
// that checks the values first).
struct PastedCell {
    int row = 0;
    int col = 0;
    QString text;
};
std::vector<PastedCell> FlexPasteCells(const GridData& g, const QString& text, const QString& accept, int maxCols);

// Reloads the member conditions through the per-day count of unavailable
// members (called by the workbook refresh; defined with the refresh in
// model/workbook_refresh.cpp).
void 稼働可能人数();

}  // namespace ros
