// The impossible-shift window frm不可勤務 without its widgets: the
// member-by-day grid of masks in abbreviation or flag input, the
// permitted-shift aid, typed digits, the overlap check against the
// reservations, the save (one transaction, other members' rows kept) and
// the closing. The window (impossible_shift_editor_ui.cpp) shows it.
#pragma once

#include "common/grid_data.h"
#include "editors/conditions/grid_frame.h"

#include <QString>

#include <memory>
#include <vector>

namespace ros {

namespace fmethod {
inline const QString 略称入力 = QStringLiteral("略称入力");
inline const QString フラグ入力 = QStringLiteral("フラグ入力");
}  // namespace fmethod

// Whether a stored impossible-shift mask holds the shift with this number,
// read as the creation run's loader reads it (bit of the number, or of the
// table position, as フラグNo基準 says). Every overlap check goes by it.
bool ImpossibleMaskHolds(qint32 mask, qint32 shiftNo, int byNumber);
// A stored mask in the current form: with numFlag 1 as it is, else its
// table-position bits moved to the bits of the kinds' numbers.
qint32 不可勤務値変換(qint32 v, int numFlag);
// The font size of a reservation or impossible-shift cell.
float CellFontSize(const QString& value, const QString& method);
// The mask of every kind but shiftNo, in the bit reading of byNumber.
qint32 PermittedShiftMask(qint32 shiftNo, int byNumber);

// The window as every box of it names it (its caption).
inline const QString kImpossibleEditorName = QStringLiteral("不可勤務設定");

class ImpossibleShiftEditor {
    std::unique_ptr<GridData> own_;

public:
    ImpossibleShiftEditor();
    explicit ImpossibleShiftEditor(GridData& grid);
    ~ImpossibleShiftEditor();
    ImpossibleShiftEditor(const ImpossibleShiftEditor&) = delete;
    ImpossibleShiftEditor& operator=(const ImpossibleShiftEditor&) = delete;

    GridData& grid;  // flx不可勤務
    QString method = fmethod::略称入力;  // lbl入力方法
    QString caption;
    QString overlapText;  // lbl重複
    int overlaps = 0;
    QString snapshot;     // the grid as loaded (Tag)
    int fontSize = 9;

    bool flagInput() const { return method != fmethod::略称入力; }
    static constexpr int kFirstDayCol = 2;

    // Form_Load's steps that need no window; reads the stored method.
    void load();
    void Load不可勤務();
    void SetSelectColor(int r, int c, bool mark);
    void 不可勤務色更新(bool mark);
    void 不可勤務セル設定(bool whole);
    void 不可勤務選択消去();
    // True when impossible shifts meet reservations (cells painted).
    bool Check不可予約重複();
    // Input不可勤務 on the current cell. True after a dialog's OK.
    bool Input不可勤務();
    // flx不可勤務_KeyDown with a Qt key code; true when taken.
    bool keyDown(int key, bool ctrl);
    // Save不可勤務 in one transaction. False after its message.
    bool Save不可勤務();
    // cmd閉じる_Click: 0 保存, 1 キャンセル. True when the window may unload.
    bool cmd閉じる_Click(int index);
    // Click of Opt入力方法 (0 略称入力, 1 フラグ入力). False when the
    // user cancelled (the option goes back).
    bool switchMethod(int index);
    void forgetTyped() { typedRow_ = typedCol_ = -1; }
    // The rows of IDs in no row of the roster, read by each load: told by
    // the window opened from the main window, removed by the save after.
    // An excluded member's rows load quietly into nothing and stay.
    RowsOfNoMember noMember{QStringLiteral("T_Work_不可"), QStringLiteral("不可勤務"), kImpossibleEditorName};

private:
    // Turns the stored masks of the table into the current form (every row
    // the grid does not replace) and sets 不可_NUM_FLAG to 1.
    // tell: a failure is told in the editor's box; else only logged.
    bool convertStored(bool withGrid, bool tell = true);
    qint32 cellMask(int r, int c) const;
    // Per cell (row * Cols + col): the stored mask of a cell shown as
    // [混] in abbreviation input; saved as it is while the text stays.
    std::vector<qint32> kept_;
    int byNumber_ = 0;
    int typedRow_ = -1, typedCol_ = -1;
};

}  // namespace ros
