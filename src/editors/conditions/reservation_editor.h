// The reservation window frm予約勤務 without its widgets: the member-by-day
// grid of reserved shifts, their colours and frame marks, the overlap check
// against the impossible shifts, input, keys, the paste of a whole table
// from a spreadsheet, the border colour and the save (one transaction,
// other members' rows kept). The window (reservation_editor_ui.cpp) shows it.
#pragma once

#include "common/grid_data.h"
#include "editors/conditions/grid_frame.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace ros {

// A pasted reservation table: its lines (cell 0 the ID, cells 1..31 the
// days) up to the first line whose first cell is empty.
struct PastedReservations {
    std::vector<QStringList> lines;
    QString errors;  // "ID<TAB>reason<CR LF>" per refused line
};
// Splits the text into lines at CR LF, LF or CR and cells at TAB (at most
// 151 lines of 32 cells, a cell at most kGridCellChars characters: the
// rest is not read) and checks each line.
PastedReservations ParseReservationPaste(const QString& text);

// The window as every box of it names it (its caption).
inline const QString kReservationEditorName = QStringLiteral("予約勤務設定");

class ReservationEditor {
    std::unique_ptr<GridData> own_;

public:
    ReservationEditor();
    explicit ReservationEditor(GridData& grid);
    ~ReservationEditor();
    ReservationEditor(const ReservationEditor&) = delete;
    ReservationEditor& operator=(const ReservationEditor&) = delete;

    GridData& grid;  // flx予約勤務
    QString caption;
    QString overlapText;  // lbl重複
    int overlaps = 0;
    QString borderText = QStringLiteral("0");  // cmb予約罫線色
    QString snapshot;
    bool loading = false;

    int borderCode() const;
    void load();
    void Load予約勤務();
    // Colours of one cell from its text (marked: the mark colours).
    void 予約セル色設定(int r, int c, bool mark = false);
    void 予約選択色更新();
    bool Check予約不可重複();
    // 予約勤務入力: the abbreviation dialog. True after OK.
    bool 予約勤務入力();
    bool keyDown(int key, bool ctrl);
    void 予約選択消去();
    // The paste from a spreadsheet with the clipboard's text. True when
    // the grid was rewritten.
    bool pasteTable(const QString& text);
    // The border colour combo changed. A text beyond a Long (&H or &O of
    // more than 8 or 11 digits, a decimal too large) is refused with a box
    // naming the field and the text: false, nothing changed.
    bool setBorder(const QString& text);
    bool Save予約勤務();
    bool cmd閉じる_Click(int index);
    // The rows of IDs in no row of the roster, read by each load: told by
    // the window opened from the main window, removed by the save after.
    // An excluded member's rows load quietly into nothing and stay.
    RowsOfNoMember noMember{QStringLiteral("T_Work_予約"), QStringLiteral("予約勤務"), kReservationEditorName};

private:
    void redrawSelectionMarks();
};

}  // namespace ros
