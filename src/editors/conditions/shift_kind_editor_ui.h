// The shift-kind window frm勤務種別 (caption "勤務種別表"): tab 1 the
// shift-kind table, tab 2 the next-day matrix and the two pattern grids.
#pragma once

#include "editors/conditions/shift_kind_editor.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QStackedWidget;
class QTabBar;

namespace ros {

class FlexGrid;

class frm勤務種別 : public QDialog {
public:
    explicit frm勤務種別(QWidget* parent = nullptr);
    ~frm勤務種別() override;

    ShiftKindEditor& editor() { return *ed_; }
    FlexGrid* kindGrid() const { return flx勤務種別表; }
    // The window's one public operation: close, asking when needed.
    void cmd閉じる_Click();
    void cmd保存_Click();
    void selectTab(int tabNo);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void Form_Load();
    void Timer_Bigin_Timer();
    void kindInput();
    void kindKeyDown(QKeyEvent* e, bool* handled);
    void ruleKeyDown(FlexGrid* grid, QKeyEvent* e, bool* handled);
    // fromMenu: the menu's 入力 (the matrix leaves DataChanged as it is).
    void ruleInput(FlexGrid* grid, bool fromMenu = false);
    void popupMenu(FlexGrid* grid, const QString& title, const QPoint& at);
    int kindColumnAtPress() const;

    FlexGrid* flx勤務種別表 = nullptr;
    FlexGrid* flx連続勤務禁止表 = nullptr;
    FlexGrid* flx連続勤務禁止パターン = nullptr;
    FlexGrid* flx連続勤務必須パターン = nullptr;
    std::unique_ptr<ShiftKindEditor> ed_;
    QTabBar* TabStrip1 = nullptr;
    QStackedWidget* frames_ = nullptr;
    QComboBox* cmbMinWorkHours = nullptr;
    QFrame* frMinWorkHours = nullptr;
    QLabel* lblDescMinWorkHours = nullptr;
    QCheckBox* chkSkipHoliday = nullptr;
    QPoint lastPress_;
    bool closing_ = false;
};

// Shows the window modally; returns once it is closed.
void ShowShiftKindEditor();

}  // namespace ros
