// The planned days-off window frm予定休み without its widgets: per member the
// planned days off (or work days) and the tolerance, the complement, the
// period length, the past total and the cumulative total with the column
// totals, the mode switch, input by list and by typed digits, the save in
// one transaction and the closing that hands the caller its DataChanged.
// The window (planned_days_off_editor_ui.cpp) shows it.
#pragma once

#include "common/grid_data.h"

#include <QString>
#include <QStringList>

#include <array>
#include <memory>

namespace ros {

// Columns of flx予定休み数.
namespace pdcol {
enum : int { 氏名 = 0, 日数 = 1, 許容 = 2, 補数 = 3, 要求 = 4, 過計 = 5, 累計 = 6, Count = 7 };
}

// The choices of cmb許容適用再試行回数.
QStringList RetryChoices();
// The tolerance as stored: the smaller of 31 and the cell's number when it
// is not 0, else the empty text.
QString ToleranceToStore(const QString& cellText);
// A column total as the window accumulates it: a 16-bit whole number
// rounded half to even after each addition (held at the 16-bit bounds
// instead of overflowing); empty when not above 0.
QString ColumnTotalText(const GridData& g, int col, int firstRow, int lastRow);

// The window as every box of it names it: its caption as designed, which
// the days-off and work-days modes change on the screen only.
inline const QString kPlannedDaysOffEditorName = QStringLiteral("予定休み");

class PlannedDaysOffEditor {
    std::unique_ptr<GridData> own_;

public:
    PlannedDaysOffEditor();
    explicit PlannedDaysOffEditor(GridData& grid);
    ~PlannedDaysOffEditor();
    PlannedDaysOffEditor(const PlannedDaysOffEditor&) = delete;
    PlannedDaysOffEditor& operator=(const PlannedDaysOffEditor&) = delete;

    GridData& grid;  // flx予定休み数

    bool workDaysMode = false;  // Chk勤務日数指定
    QString retryText;          // cmb許容適用再試行回数
    std::array<QString, pdcol::Count> sums;  // lblSum 0..6
    QString caption = QStringLiteral("予定休み");
    QString lead[2] = {QStringLiteral("月間予定休み日数"), QStringLiteral("月内の予定休み日数を入力。空白も可。")};
    QString dateText;      // lblDate
    QString workDaysText;  // lblWorkDays
    static QString limitText();   // lbl上限
    static QString retryLabel();  // lbl許容適用再試行回数

    // Form_Load's steps that need no window: settings and members, the
    // grid, the stored figures, the requirements and the totals. The
    // caller's DataChanged is remembered and DataChanged becomes 0. The
    // past totals (過去結果読込) are the window's to load first.
    void load();
    void Load予定休み数();
    void Calc予定休み合計();
    // Chk勤務日数指定_Click with the box's new state.
    void setWorkDaysMode(bool on);
    // 予定休み数入力: the list of 1..Day_Cnt in columns 1 and 2. True after OK.
    bool 予定休み数入力();
    // flx予定休み数_KeyDown with a Qt key code; true when the key was taken.
    bool keyDown(int key);
    // 貼り付け of the shortcut menu with the clipboard's text.
    void paste(const QString& text);
    // The cell typed into last is forgotten (closing).
    void forgetTyped() { typedRow_ = typedCol_ = -1; }

    // Save予定休み数 in one transaction: the shown members' rows, the mode
    // and the attempt. False after its message (nothing written).
    bool Save予定休み数();
    // cmd閉じる_Click: 0 保存, 1 キャンセル. True when the window may unload.
    bool cmd閉じる_Click(int index);

private:
    void typeDigit(QChar digit);
    void edited();
    int typedRow_ = -1, typedCol_ = -1;
    qint32 callerDataChanged_ = 0;
};

}  // namespace ros
