// The in-process roster workbook: application, workbooks, worksheets,
// ranges, names, macros and events. QtCore only; the window that shows a
// sheet is sheet_view_ui.h.
//
// In brief
// - Application: screen updating, events, calculation mode, status bar,
//   display options (formula bar, status bar), window state, the replace
//   format, the macro runner (run("shift.xlsm!Module.Macro", args)) and the
//   event connections (onSheetChange, onSheetCalculate,
//   onSheetSelectionChange). Events are raised only while events are on.
// - Workbook: sheets by name, names (workbook-wide, each naming a block of
//   one sheet), registered macros, the workbook's own recalculation hook,
//   window options (workbook tabs).
// - Worksheet: cells (value, format), column widths, row heights, hidden
//   rows and columns, merged blocks, protection, selection, frozen panes,
//   zoom, headings, shapes, background picture, conditional formats,
//   context-menu items, the sheet's own hooks. Rows and columns are 1-based.
// - Range: a rectangular block of one sheet, a cheap handle. Block reads and
//   writes use 1-based Array2<Value> (element (1, 1) is the first cell; row
//   and column 0 are unused), as the program's tables are indexed.
//
// Who writes, and what follows
// - Program writes (every Range/Worksheet setter) are silent: no event, no
//   protection check (as if the sheet were protected for the user interface
//   only). They mark the sheet for recalculation: while calculation is
//   automatic the first read afterwards runs the recalculation hooks; in
//   manual mode nothing is recomputed until calculate().
// - User edits (Worksheet::userEdit / userPaste, called by the window) are
//   refused for locked cells of a sheet whose contents are protected. An
//   accepted edit runs the sheet's edit hook, recalculates at once while
//   calculation is automatic (SheetCalculate while events are on) and raises
//   SheetChange while events are on.
// - The workbook's own buttons and menu items write trigger cells with
//   buttonWrite(): like a user edit, but past protection.
// - Internal hooks (recalculation, edit, selection) model the workbook's own
//   formulas and always run; the Application events are for the program and
//   respect events on/off.
//
// Errors: a missing name, an address that does not parse or a block outside
// the sheet raises RosError(1004, …) in the caller; Workbook::hasName tests
// an optional name first. A macro that throws makes Application::run raise
// RosError: its own number for a RosError, 1004 for anything else.
#pragma once

#include "platform/os/array2.h"
#include "platform/os/value.h"
#include "platform/sheet/sheet_format.h"

#include <QHash>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ros::xl {

class Application;
class Workbook;
class Worksheet;
class CfFormula;

// Error number of a call the application refused because it is busy (a
// cell editor is open in the window).
constexpr long kCallRejected = -2147418111;

// A rectangular block of one sheet (1-based, inclusive corners).
class Range {
public:
    Range() = default;
    Range(Worksheet* sheet, int row1, int col1, int row2, int col2);

    bool isValid() const { return sheet_ != nullptr; }
    Worksheet& worksheet() const;
    Worksheet* sheet() const { return sheet_; }
    int row() const { return r1_; }
    int column() const { return c1_; }
    int lastRow() const { return r2_; }
    int lastColumn() const { return c2_; }
    int rowCount() const { return r2_ - r1_ + 1; }
    int columnCount() const { return c2_ - c1_ + 1; }
    qint64 count() const { return qint64(rowCount()) * columnCount(); }
    bool contains(int row, int col) const { return row >= r1_ && row <= r2_ && col >= c1_ && col <= c2_; }
    QRect rect() const { return QRect(c1_, r1_, columnCount(), rowCount()); }  // x = column, y = row

    // Cells(r, c) relative to the first cell (1, 1); may lie outside the
    // block, never outside the sheet (RosError 1004).
    Range cell(int row, int col) const;
    Range offset(int rows, int cols) const;
    Range resize(int rows, int cols) const;
    Range entireRows() const;
    Range entireColumns() const;
    // "$C$5" or "$C$5:$AG$40" (dollar signs as asked).
    QString address(bool rowAbsolute = true, bool columnAbsolute = true) const;

    // Values: value() and text() are those of the first cell; setValue
    // writes every cell of the block.
    Value value() const;
    QString text() const;
    void setValue(const Value& v) const;
    Array2<Value> values() const;
    // Writes the block: element (i, j) goes to cell (i, j) of the range; the
    // part of the array outside the range is ignored and cells of the range
    // beyond the array keep their values.
    void setValues(const Array2<Value>& block) const;
    template <class T>
    void setValuesFrom(const Array2<T>& block) const
    {
        Array2<Value> v(block.rowUpper(), block.colUpper());
        for (int r = 1; r <= block.rowUpper(); ++r)
            for (int c = 1; c <= block.colUpper(); ++c) v(r, c) = Value(block(r, c));
        setValues(v);
    }
    void clearContents() const;
    void clearFormats() const;

    // Formats (setters apply to every cell; getters read the first cell).
    const CellFormat& format() const;
    void setFill(Color c) const;
    void setFontColor(Color c) const;
    void setFont(const Font& f) const;
    void setBold(bool on) const;
    void setFontSize(double size) const;
    void setHAlign(int a) const;
    void setVAlign(int a) const;
    void setWrap(bool on) const;
    void setNumberFormat(const QString& f) const;
    void setLocked(bool on) const;
    void applyFormat(const FormatPatch& p) const;
    // One border of the block; the inside borders fall between its cells.
    // A cell edge and the touching edge of its neighbour are kept equal.
    void setBorder(BorderIndex which, const Border& b) const;
    Border border(BorderIndex which) const;
    // Outer edges and inside lines at once.
    void setAllBorders(const Border& b) const;
    void borderAround(const Border& b) const;

    // Sizes in the application's units: column width in characters, row
    // height in points. Apply to every column / row of the block.
    void setColumnWidth(double chars) const;
    void setRowHeight(double points) const;
    void setColumnsHidden(bool hidden) const;
    void setRowsHidden(bool hidden) const;
    void merge() const;

    // Find: the first cell, row by row, whose text matches (the whole cell
    // text unless wholeCell is false; case-insensitive unless matchCase),
    // and whose format matches the search format when one is given.
    struct FindOptions {
        bool wholeCell = true;
        bool matchCase = false;
        const FormatPatch* searchFormat = nullptr;
    };
    std::optional<Range> find(const QString& what, const FindOptions& o) const;
    std::optional<Range> find(const QString& what) const { return find(what, FindOptions()); }
    // Replace in every matching cell. With a replace format, the cell takes
    // that format; its text becomes the replacement, except that an empty
    // replacement with a replace format leaves the text as it is (the
    // colouring idiom "Replace What:=abbr, Replacement:="", ReplaceFormat").
    // Returns the number of cells changed. Matching as find().
    int replace(const QString& what, const QString& replacement, const FindOptions& o,
                const FormatPatch* replaceFormat = nullptr) const;
    int replace(const QString& what, const QString& replacement) const
    {
        return replace(what, replacement, FindOptions());
    }

    // The displayed texts as tab-separated lines (what Copy puts on the
    // clipboard); copy() hands them to the application's clipboard sink.
    QString toTabText() const;
    void copy() const;
    // Program selection (the window follows); no event.
    void select() const;

    bool operator==(const Range& o) const
    {
        return sheet_ == o.sheet_ && r1_ == o.r1_ && c1_ == o.c1_ && r2_ == o.r2_ && c2_ == o.c2_;
    }
    bool operator!=(const Range& o) const { return !(*this == o); }

private:
    Worksheet* sheet_ = nullptr;
    int r1_ = 0, c1_ = 0, r2_ = 0, c2_ = 0;
};

// The common block of two ranges of the same sheet, or nothing.
std::optional<Range> intersect(const Range& a, const Range& b);
// "A", "Z", "AA" … "XFD" (1..16384); empty outside.
QString columnName(int column);
// "AG" -> 33; 0 when the text is not a column name.
int columnNumber(const QString& letters);

struct Cell {
    Value value;
    CellFormat format;
};

// A drawing object: a rectangle anchored at a cell, with an optional fill
// and text; onClick makes it one of the workbook's buttons.
struct Shape {
    QString name;
    int row = 1, column = 1;     // anchor cell (top-left corner)
    int width = 60, height = 20;  // in pixels at 100 % zoom
    Color fill = rgb(255, 255, 255);
    bool fillVisible = true;
    Color lineColor = rgb(64, 64, 64);
    bool lineVisible = true;
    QString text;
    Color textColor = rgb(0, 0, 0);
    bool visible = true;
    std::function<void()> onClick;
    // A check box linked to a cell, as a spreadsheet's form control: ticked
    // while the cell's value is true; a click writes the other value into
    // the cell as a user edit (past protection). text is its caption.
    bool checkBox = false;
    int linkRow = 0, linkColumn = 0;
    // Drawn into pictures of the sheet; the buttons and check boxes are
    // the screen's only.
    bool printObject = true;
};

// A conditional format: cells of appliesTo where the formula is true take
// the font and fill colours.
struct FormatCondition {
    Range appliesTo;
    QString formulaText;
    std::shared_ptr<const CfFormula> formula;
    std::optional<Color> fontColor;
    std::optional<Color> fill;
};

// What a sheet holds, taken whole by Worksheet::contents() and put back
// whole by setContents(): its cells, sizes, hidden rows and columns,
// merges, drawing objects, background picture, conditional formats and
// view. Protection, selection, hooks and context menu are the sheet's own
// and stay as they are.
struct SheetContents {
    int allocRows = 0, allocCols = 0;
    std::vector<Cell> cells;
    int usedRows = 0, usedCols = 0;
    std::vector<double> colWidths, rowHeights;
    std::vector<char> colHidden, rowHidden;
    double standardWidth = 0, standardHeight = 0;
    Font standardFont;
    QList<QRect> merges;
    int splitRow = 0, splitCol = 0;
    int zoom = 100;
    bool headings = true, gridlines = true;
    int scrollRow = 1, scrollCol = 1;
    std::vector<Shape> shapes;
    QString background;
    std::vector<FormatCondition> conditions;
};

struct ContextMenuItem {
    QString caption;
    std::function<void()> action;
    // When given, the item is offered disabled while it answers false.
    std::function<bool()> enabled = {};
};

struct Protection {
    bool contents = false;
    bool drawingObjects = false;
    bool scenarios = false;
    bool userInterfaceOnly = false;
    bool allowFormattingColumns = false;
    bool allowFormattingRows = false;
    QString password;
};

// What a cell looks like once conditional formats are applied.
struct DisplayStyle {
    const CellFormat* format = nullptr;
    Color fill = kNone;
    Color fontColor = kAutomatic;
};

// A notice to windows: cells or layout of a sheet changed, or the
// application's display state. The window coalesces them.
struct Notice {
    enum Kind { Cells, Layout, Sheets, Display, Selection } kind = Cells;
    Workbook* workbook = nullptr;
    Worksheet* sheet = nullptr;
    int row1 = 0, col1 = 0, row2 = 0, col2 = 0;  // Cells only
};

class Worksheet {
public:
    Worksheet(Workbook* book, const QString& name, int maxRows, int maxCols);
    Worksheet(const Worksheet&) = delete;
    Worksheet& operator=(const Worksheet&) = delete;

    Workbook& workbook() const { return *book_; }
    Application& application() const;
    const QString& name() const { return name_; }
    void setName(const QString& n);
    bool isVisible() const { return visible_; }
    void setVisible(bool v);
    int maxRows() const { return maxRows_; }
    int maxColumns() const { return maxCols_; }
    // The last row and column that hold a value or a format (0 when none).
    int usedRows() const { return usedRows_; }
    int usedColumns() const { return usedCols_; }

    // Ranges: an A1 address ("C5", "$A$3:$EW$228") or a name of this
    // sheet; RosError 1004 when it is neither.
    Range range(const QString& ref);
    std::optional<Range> tryRange(const QString& ref);
    Range cells(int row, int col);
    Range block(int row1, int col1, int row2, int col2);
    Range all() { return block(1, 1, maxRows_, maxCols_); }

    // Cell access without a Range (fast paths; program writes).
    const Cell& cellAt(int row, int col);
    Value value(int row, int col);
    QString text(int row, int col);
    void setValue(int row, int col, const Value& v);
    const CellFormat& format(int row, int col);
    CellFormat& formatForWrite(int row, int col);  // marks the cell changed
    DisplayStyle displayStyle(int row, int col);

    // Column widths (characters) and row heights (points).
    double columnWidth(int col) const;
    double rowHeight(int row) const;
    void setColumnWidth(int col, double chars);
    void setRowHeight(int row, double points);
    double standardWidth() const { return standardWidth_; }
    double standardHeight() const { return standardHeight_; }
    void setStandardWidth(double chars);
    void setStandardHeight(double points);
    bool isColumnHidden(int col) const;
    bool isRowHidden(int row) const;
    void setColumnHidden(int col, bool hidden);
    void setRowHidden(int row, bool hidden);
    // Standard font of the sheet (cells with an empty font name use it).
    const Font& standardFont() const { return standardFont_; }
    void setStandardFont(const Font& f);

    // Merged blocks (the value lives in the first cell).
    void merge(const Range& r);
    const QList<QRect>& merges() const { return merges_; }  // x = column, y = row

    // Protection.
    // Default: contents, drawing objects and scenarios, as Protect without
    // arguments.
    void protect(const Protection& p = defaultProtection());
    static Protection defaultProtection()
    {
        Protection p;
        p.contents = p.drawingObjects = p.scenarios = true;
        return p;
    }
    void unprotect(const QString& password = QString());  // RosError 1004 on a wrong password
    const Protection& protection() const { return protection_; }
    bool protectContents() const { return protection_.contents; }
    bool protectDrawingObjects() const { return protection_.drawingObjects; }
    bool isProtected() const { return protection_.contents || protection_.drawingObjects || protection_.scenarios; }
    int enableSelection() const { return enableSelection_; }
    void setEnableSelection(int mode) { enableSelection_ = mode; }
    // May the user edit / select this cell now?
    bool userCanEdit(int row, int col);
    bool userCanSelect(int row, int col);

    // User edits (the window). Refused (false) when a locked cell of the
    // block is protected; see the header comment for what follows.
    bool userEdit(int row, int col, const Value& v);
    // Paste a block at (row, col), clipped at the sheet's last row and
    // column; false when refused by protection (nothing written).
    bool userPaste(int row, int col, const Array2<Value>& block);
    // The same with a block given as its lines (a pasted text's): as wide
    // as its longest line, the cells right of a shorter line emptied. Only
    // the cells given and the cells that hold something are visited, so a
    // ragged block costs what its lines hold, not its width times its
    // height.
    bool userPasteLines(int row, int col, const std::vector<std::vector<Value>>& lines);
    // The workbook's own buttons: like a user edit, past protection.
    void buttonWrite(const Range& target, const Value& v);
    // The user selects a block (the window), with its active cell (0: the
    // first cell); false when selection is not allowed. Runs the selection
    // hook and SheetSelectionChange.
    bool userSelect(const Range& r, int activeRow = 0, int activeCol = 0);

    // Selection and active cell (program side; no event).
    const Range& selection() const { return selection_; }
    int activeRow() const { return activeRow_; }
    int activeColumn() const { return activeCol_; }
    void select(const Range& r, int activeRow = 0, int activeCol = 0);

    // View: frozen panes, zoom, headings, gridlines, scroll position.
    bool freezePanes() const { return splitRow_ > 0 || splitCol_ > 0; }
    int splitRow() const { return splitRow_; }      // frozen rows above the scroll area
    int splitColumn() const { return splitCol_; }   // frozen columns left of it
    void freezeAt(int row, int col);                 // rows above `row`, columns left of `col`
    void unfreeze() { freezeAt(1, 1); }
    int zoom() const { return zoom_; }
    void setZoom(int percent);  // 10..400
    bool displayHeadings() const { return headings_; }
    void setDisplayHeadings(bool on);
    bool displayGridlines() const { return gridlines_; }
    void setDisplayGridlines(bool on);
    int scrollRow() const { return scrollRow_; }
    int scrollColumn() const { return scrollCol_; }
    void setScroll(int row, int col);

    // Drawing objects and background picture (a file path; empty: none).
    Shape& addShape(const Shape& s);
    Shape* shape(const QString& name);  // nullptr when missing
    Shape& shapeRequired(const QString& name);  // RosError 1004 when missing
    std::vector<Shape>& shapes() { return shapes_; }
    void shapeChanged();
    const QString& backgroundPicture() const { return background_; }
    void setBackgroundPicture(const QString& path);

    // Conditional formats. add… compiles the formula (RosError 1004 when it
    // cannot be read or names a missing cell).
    void addFormatCondition(const Range& appliesTo, const QString& formula, std::optional<Color> fontColor,
                            std::optional<Color> fill);
    // Removes the conditions whose block meets r.
    void deleteFormatConditions(const Range& r);
    const std::vector<FormatCondition>& formatConditions() const { return conditions_; }

    // Context-menu items the window offers on this sheet.
    void addContextMenuItem(const QString& caption, std::function<void()> action);
    void addContextMenuItem(const QString& caption, std::function<void()> action, std::function<bool()> enabled);
    const QList<ContextMenuItem>& contextMenuItems() const { return menu_; }

    // The sheet's own hooks (the workbook's formulas and built-in
    // behaviour); they always run, events on or off.
    void setRecalcHook(std::function<void(Worksheet&)> fn) { recalcHook_ = std::move(fn); }
    void setEditHook(std::function<void(Worksheet&, const Range&)> fn) { editHook_ = std::move(fn); }
    void setSelectionHook(std::function<void(Worksheet&, const Range&)> fn) { selectionHook_ = std::move(fn); }

    // Recalculate now (the Calculate method): hooks, then SheetCalculate
    // while events are on.
    // A hook that throws: calculate() and user edits raise its error; a
    // recalculation started by a read keeps it here instead.
    void calculate();
    bool needsCalculation() const { return dirty_; }
    const QString& lastCalculationError() const { return calcError_; }

    // Everything the sheet holds, and the same put back (the windows
    // redraw it; the next read recalculates).
    SheetContents contents() const;
    void setContents(SheetContents c);

    // Internal: the grid changed (block of cells) / layout changed.
    // valuesChanged: false for a format-only change (no recalculation due).
    void noteCells(int row1, int col1, int row2, int col2, bool valuesChanged = true);
    void noteLayout();

private:
    friend class Range;
    friend class Workbook;
    void ensureCalculated();
    void recalc(bool raiseEvent);
    Cell& cellForWrite(int row, int col);
    void grow(int rows, int cols);
    void checkCell(int row, int col) const;
    void setEdge(int row, int col, Edge e, const Border& b);
    void afterUserWrite(const Range& target);
    bool blockEditable(int row1, int col1, int row2, int col2);

    Workbook* book_;
    QString name_;
    bool visible_ = true;
    int maxRows_, maxCols_;
    int allocRows_ = 0, allocCols_ = 0;
    std::vector<Cell> cells_;  // allocRows_ x allocCols_, row-major
    int usedRows_ = 0, usedCols_ = 0;
    std::vector<double> colWidths_, rowHeights_;  // 0 = standard
    std::vector<char> colHidden_, rowHidden_;
    double standardWidth_ = 8.38, standardHeight_ = 13.5;
    Font standardFont_;
    QList<QRect> merges_;
    Protection protection_;
    int enableSelection_ = selection::NoRestrictions;
    Range selection_;
    int activeRow_ = 1, activeCol_ = 1;
    int splitRow_ = 0, splitCol_ = 0;
    int zoom_ = 100;
    bool headings_ = true, gridlines_ = true;
    int scrollRow_ = 1, scrollCol_ = 1;
    std::vector<Shape> shapes_;
    QString background_;
    std::vector<FormatCondition> conditions_;
    QList<ContextMenuItem> menu_;
    std::function<void(Worksheet&)> recalcHook_;
    std::function<void(Worksheet&, const Range&)> editHook_, selectionHook_;
    bool dirty_ = false;
    bool inRecalc_ = false;
    QString calcError_;
};

using MacroArgs = QList<Value>;
using Macro = std::function<Value(const MacroArgs&)>;

class Workbook {
public:
    Workbook(Application* app, const QString& name);
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    Application& application() const { return *app_; }
    const QString& name() const { return name_; }

    // Sheets. The limits default to the application's (1048576 x 16384).
    Worksheet& addSheet(const QString& name, int maxRows = 1048576, int maxCols = 16384);
    Worksheet& sheet(const QString& name);    // RosError 9 when missing
    Worksheet* findSheet(const QString& name);
    Worksheet& sheet(int index);               // 1-based; RosError 9 outside
    int sheetCount() const { return int(sheets_.size()); }
    int indexOf(const Worksheet* s) const;     // 1-based, 0 when not ours
    Worksheet& activeSheet();
    void activate(Worksheet& s);

    // Names: workbook-wide, case-insensitive, each for a block of one sheet.
    void addName(const QString& name, const Range& r);
    void removeName(const QString& name);
    bool hasName(const QString& name) const;
    std::optional<Range> findName(const QString& name) const;
    Range name(const QString& name) const;  // RosError 1004 when missing
    QStringList names() const;

    // Macros: "Module.Macro" (or just "Macro"); run through
    // Application::run.
    void registerMacro(const QString& name, Macro fn);
    const Macro* findMacro(const QString& moduleAndMacro) const;

    // The workbook's recalculation hook, run for every sheet recalculated
    // (after the sheet's own hook).
    void setRecalcHook(std::function<void(Worksheet&)> fn) { recalcHook_ = std::move(fn); }
    void calculate();

    // What every sheet holds, as Worksheet::contents() takes it, and the
    // same put back on the sheets it was taken from.
    using Contents = std::vector<std::pair<Worksheet*, SheetContents>>;
    Contents contents() const;
    void setContents(Contents c);

    // Window options of the workbook.
    bool displayWorkbookTabs() const { return tabs_; }
    void setDisplayWorkbookTabs(bool on);

    void notify(const Notice& n);

private:
    friend class Worksheet;
    Application* app_;
    QString name_;
    std::vector<std::unique_ptr<Worksheet>> sheets_;
    int active_ = 0;
    struct NamedRange {
        QString name;
        Worksheet* sheet;
        QRect rect;
    };
    QHash<QString, NamedRange> names_;  // key: case-folded name
    struct MacroEntry {
        QString module, macro;
        Macro fn;
    };
    std::vector<MacroEntry> macros_;
    std::function<void(Worksheet&)> recalcHook_;
    bool tabs_ = true;
};

class Application {
public:
    Application();
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Workbooks.
    Workbook& addWorkbook(const QString& name);
    QList<Workbook*> workbooks() const;
    Workbook* activeWorkbook() const;
    void activate(Workbook& b);

    // State.
    bool screenUpdating() const { return screenUpdating_; }
    void setScreenUpdating(bool on);
    bool enableEvents() const { return events_; }
    void setEnableEvents(bool on) { events_ = on; }
    int calculation() const { return calculation_; }
    void setCalculation(int mode);  // back to automatic recalculates what is stale
    bool displayAlerts() const { return alerts_; }
    void setDisplayAlerts(bool on) { alerts_ = on; }
    // Status bar text; empty: the default text of the window ("準備完了").
    const QString& statusBar() const { return statusBar_; }
    void setStatusBar(const QString& text);
    void resetStatusBar() { setStatusBar(QString()); }
    bool displayFormulaBar() const { return formulaBar_; }
    void setDisplayFormulaBar(bool on);
    bool displayStatusBar() const { return statusBarShown_; }
    void setDisplayStatusBar(bool on);
    int windowState() const { return windowState_; }
    void setWindowState(int state);
    bool isVisible() const { return visible_; }
    void setVisible(bool on);
    bool cutCopyMode() const { return cutCopy_; }
    void setCutCopyMode(bool on) { cutCopy_ = on; }
    // Busy while the window has a cell editor open: the bridge's single
    // tries fail then and its retry loops wait.
    bool isBusy() const { return busy_; }
    void setBusy(bool b) { busy_ = b; }
    // Interactive, as a spreadsheet's: false while the program keeps the
    // planner out (a long run works on the workbook): its windows take no
    // click or key of the planner's and refuse the user's edits without a
    // word; the program's own writes go on.
    bool interactive() const { return interactive_; }
    void setInteractive(bool on) { interactive_ = on; }
    FormatPatch& replaceFormat() { return replaceFormat_; }
    FormatPatch& findFormat() { return findFormat_; }

    // Run a macro: "file!Module.Macro", "file!Macro", "Module.Macro" or
    // "Macro". A missing workbook or macro raises RosError 1004 with the
    // application's text; a macro that throws raises RosError (its own
    // number for a RosError, 1004 otherwise).
    Value run(const QString& reference, const MacroArgs& args = {});

    // Events (only while events are on). Connections return an id.
    int onSheetChange(std::function<void(Worksheet&, const Range&)> fn);
    int onSheetCalculate(std::function<void(Worksheet&)> fn);
    int onSheetSelectionChange(std::function<void(Worksheet&, const Range&)> fn);
    void disconnect(int id);
    void raiseSheetChange(Worksheet& s, const Range& target);
    void raiseSheetCalculate(Worksheet& s);
    void raiseSheetSelectionChange(Worksheet& s, const Range& target);

    // Windows listen to notices; the clipboard sink receives Copy texts.
    int subscribe(std::function<void(const Notice&)> fn);
    void unsubscribe(int id);
    void notify(const Notice& n);
    void setClipboardSink(std::function<void(const QString&)> fn) { clipboard_ = std::move(fn); }
    void toClipboard(const QString& text);

private:
    std::vector<std::unique_ptr<Workbook>> books_;
    int active_ = -1;
    bool screenUpdating_ = true, events_ = true, alerts_ = true;
    int calculation_ = calc::Automatic;
    QString statusBar_;
    bool formulaBar_ = true, statusBarShown_ = true, visible_ = false, cutCopy_ = false, busy_ = false,
         interactive_ = true;
    int windowState_ = window::Normal;
    FormatPatch replaceFormat_, findFormat_;
    int nextId_ = 1;
    std::vector<std::pair<int, std::function<void(Worksheet&, const Range&)>>> change_, select_;
    std::vector<std::pair<int, std::function<void(Worksheet&)>>> calculate_;
    std::vector<std::pair<int, std::function<void(const Notice&)>>> listeners_;
    std::function<void(const QString&)> clipboard_;
};

// Parse "C5", "$C$5", "A3:EW228", whole columns "A:C" and whole rows
// "3:5" (dollar signs allowed; whole lines run to 16384 / 1048576); false
// when the text is no address.
bool parseAddress(const QString& text, int& row1, int& col1, int& row2, int& col2);
// The displayed text of a value under a number format.
QString formatValue(const Value& v, const QString& numberFormat);

}  // namespace ros::xl
