#include "common/grid_utils.h"

#include "common/clipboard.h"
#include "common/state.h"
#include "common/colour_codes.h"
#include "common/shift_colours.h"
#include "platform/os/error.h"
#include "platform/ui/tab_text.h"
#include "platform/ui/ui.h"

#include <exception>

namespace ros {

namespace {

int tppX() { return gApp.TwipsPerPixelX > 0 ? gApp.TwipsPerPixelX : 15; }

// Restores the grid's drawing switch on every exit.
class RedrawOff {
public:
    explicit RedrawOff(GridData& g) : g_(g), was_(g.Redraw()) { g.setRedraw(false); }
    ~RedrawOff() { g_.setRedraw(was_); }
    RedrawOff(const RedrawOff&) = delete;
    RedrawOff& operator=(const RedrawOff&) = delete;

private:
    GridData& g_;
    bool was_;
};

}  // namespace

float GridTotalHeight(const GridData& g)
{
    float h = 0;
    for (int r = 0; r < g.Rows(); ++r) h += static_cast<float>(g.RowHeight(r));
    return h;
}

float GridTotalWidth(const GridData& g)
{
    float w = 0;
    for (int c = 0; c < g.Cols(); ++c) w += static_cast<float>(g.ColWidth(c));
    return w;
}

int GridColAtX(const GridData& g, int x, int gridLeftPx)
{
    if (g.Cols() <= 0) return -1;
    int sum = 0;
    for (int c = 0; c < g.Cols(); ++c) {
        if (c < g.FixedCols() || c >= g.LeftCol()) sum += g.ColWidth(c) / tppX();
        if (gridLeftPx + sum > x) return c;
    }
    return g.Cols() - 1;
}

void GridSetCellMark(GridData& g, int code, int lineWidth)
{
    const QString text = g.Text();
    const int fillCode = ColourCodeOfAbbr(text);
    if (!text.isEmpty() && code != 0) {
        GridData::Mark m;
        m.markColour = ColorCodeToRgb(code);
        m.fillColour = ColorCodeToRgb(fillCode);
        m.lineWidth = lineWidth;
        g.setCellAlignment(GridData::CenterTop);
        g.setCellForeColor(ColorCodeToRgb(PaletteTextColourOf(fillCode)));
        g.setCellMark(g.Row(), g.Col(), m);
    } else {
        g.setCellMark(g.Row(), g.Col(), GridData::Mark());
        g.setCellBackColor(ColorCodeToRgb(fillCode));
    }
}

void GridRepaintMarks(GridData& g, int code)
{
    RedrawOff off(g);
    for (int r = g.FixedRows(); r < g.Rows(); ++r)
        for (int c = g.FixedCols(); c < g.Cols(); ++c) {
            g.setRow(r);
            g.setCol(c);
            GridSetCellMark(g, code, 3);
        }
}

QString FlexGridsToText(const std::vector<const GridData*>& grids)
{
    QString out;
    for (const GridData* g : grids) {
        if (!g) continue;
        for (int r = 0; r < g->Rows(); ++r) {
            for (int c = 0; c < g->Cols(); ++c) {
                out += g->TextMatrix(r, c);
                out += QLatin1Char('\t');
            }
            out += QStringLiteral("\r\n");
        }
    }
    return out;
}

qint32 HighlightColour(qint32 v)
{
    // Clamp to 1..16777214, then complement each of red, green and blue.
    const qint32 clamped = v < 1 ? 1 : (v > 0xFFFFFE ? 0xFFFFFE : v);
    return ComplementColor(clamped);
}

void HighlightGridRowCol(GridData& g, int row, int col, int flags)
{
    RedrawOff off(g);
    auto highlight = [&g](int r, int c) {
        if (g.TextMatrix(r, c).isEmpty()) return;
        g.setBackColour(r, c, HighlightColour(g.backColour(r, c)));
        g.setForeColour(r, c, HighlightColour(g.foreColour(r, c)));
    };
    if ((flags & 1) && row >= 0 && row < g.Rows()) highlight(row, g.ColWidth(0) == 0 ? 1 : 0);
    if ((flags & 2) && col >= 0 && col < g.Cols()) highlight(0, col);
}

QString FlexSelectionText(const GridData& g)
{
    QStringList lines;
    for (int r = g.selTop(); r <= g.selBottom(); ++r) {
        QStringList cells;
        for (int c = g.selLeft(); c <= g.selRight(); ++c) cells << g.TextMatrix(r, c);
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QStringLiteral("\r\n"));
}

void FlexCopy(GridData& g)
{
    try {
        const QString text = FlexSelectionText(g);
        ClipboardClearRetry();
        ClipboardSetTextRetry(text);
    } catch (const RosError& e) {
        MsgBox(e.text());
    } catch (const std::exception& e) {
        MsgBox(QStringLiteral("0 ") + QString::fromLocal8Bit(e.what()));
    }
}

std::vector<PastedCell> FlexPasteCells(const GridData& g, const QString& text, const QString& accept, int maxCols)
{
    std::vector<PastedCell> out;
    const int row0 = g.Row();
    const int col0 = g.Col();
    // Only lines and cells that can land are kept: no line below the grid,
    // no cell right of it or past maxCols; each cell as long as a field.
    TabTextBounds bounds;
    bounds.rows = std::max(0, g.Rows() - row0);
    bounds.cols = std::max(0, std::min(maxCols, g.Cols() - col0));
    bounds.cellChars = kGridCellChars;
    const TabText block = ReadTabText(text, bounds);
    if (block.lines.empty()) return out;
    // A block with more lines or cells than the grid shows from here is
    // larger than any selection, so never tiled.
    const int nLines = static_cast<int>(block.lines.size()) + (block.moreLines ? 1 : 0);
    const int nCols = block.lines.front().fields;
    const int selRows = g.RowSel() - g.Row() + 1;
    const int selCols = g.ColSel() - g.Col() + 1;
    int vRep = 1;
    int hRep = 1;
    if (selRows > 0 && selCols > 0 && selRows % nLines == 0 && selCols % nCols == 0) {
        vRep = selRows / nLines;
        hRep = selCols / nCols;
    }
    for (int h = 0; h < hRep; ++h)
        for (int j = 0; j < static_cast<int>(block.lines.size()); ++j) {
            const TabTextLine& line = block.lines[static_cast<size_t>(j)];
            // The tiles of a line are as wide as the line was.
            const int n = line.fields;
            const int last = qMin(maxCols, static_cast<int>(line.cells.size())) - 1;
            for (int v = 0; v < vRep; ++v)
                for (int l = 0; l <= last; ++l) {
                    const int r = row0 + v * nLines + j;
                    const int c = col0 + h * n + l;
                    // Never the fixed header row and column, never outside.
                    if (r <= 0 || c <= 0 || r >= g.Rows() || c >= g.Cols()) continue;
                    const QString& value = line.cells.at(l);
                    if (!accept.isEmpty() && !value.isEmpty() && value != accept) continue;
                    out.push_back({r, c, value});
                }
        }
    return out;
}

int FlexPasteText(GridData& g, const QString& text, const QString& accept, int maxCols)
{
    const std::vector<PastedCell> cells = FlexPasteCells(g, text, accept, maxCols);
    if (cells.empty()) return 0;
    RedrawOff off(g);
    for (const PastedCell& p : cells) g.setTextMatrix(p.row, p.col, p.text);
    return static_cast<int>(cells.size());
}

void FlexPaste(GridData& g, bool flag, const QString& accept, int maxCols)
{
    Q_UNUSED(flag);
    try {
        FlexPasteText(g, ClipboardGetTextRetry(), accept, maxCols);
    } catch (const RosError& e) {
        MsgBox(e.text(), btn::OkOnly, QStringLiteral("貼り付けエラー"));
    } catch (const std::exception& e) {
        MsgBox(QStringLiteral("0 ") + QString::fromLocal8Bit(e.what()), btn::OkOnly, QStringLiteral("貼り付けエラー"));
    }
}

}  // namespace ros
