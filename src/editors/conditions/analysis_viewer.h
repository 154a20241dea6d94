// The impossible-shift analysis frmDispDt without its widgets: the four
// analyses of the impossible-shift editor's grid (masks as the editor
// shows them, reservations from Reserve_Table), the selector, and in
// "個人別不可勤務" the edits written back into the editor's grid.
#pragma once

#include "common/grid_data.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace ros {

// The bit that stands for the kind numbered n in a mask, read as the
// creation run reads masks (フラグNo基準).
qint32 ImpossibleBitOf(qint32 shiftNo, int byNumber);

class AnalysisViewer {
    std::unique_ptr<GridData> own_;

public:
    // source: the impossible-shift editor's grid (member r in row r, day d
    // in column d + 1).
    AnalysisViewer(GridData& source, const QString& mode);
    AnalysisViewer(GridData& source, const QString& mode, GridData& grid);

    GridData& grid;  // flxDt
    QString mode;
    QString listLabel;      // lblリスト
    QStringList listItems;  // cmbリスト
    int listIndex = -1;
    bool editable() const { return mode == QStringLiteral("個人別不可勤務"); }

    // Form_Load: the mode's layout, the first entry selected and filled.
    void load();
    // cmbリスト_Click.
    void select(int index);
    // Edits of "個人別不可勤務" (nothing in other modes).
    void toggleInput();          // double-click, 入力(×/消去)
    void deleteKey();            // Delete or Backspace
    void ctrlPaste(const QString& text);  // Ctrl+V: only "×" and empty
    void menuPaste(const QString& text);  // 貼り付け: any value
    void cut();                  // Ctrl+X, 切り取り (after the copy)
    void 不可表示切替();

private:
    qint32 sourceMask(int r, int d) const;
    void headers();
    void fill();
    GridData& source_;
    bool loading_ = false;
    int byNumber_ = 0;
};

}  // namespace ros
