// The impossible-shift window frm不可勤務 (caption "不可勤務設定"): the
// member-by-day grid, the input-method options, the detail analysis combo,
// 月間休み日数設定, 保存 and キャンセル.
#pragma once

#include "editors/conditions/impossible_shift_editor.h"
#include "editors/conditions/member_day_window_ui.h"

#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QRadioButton;

namespace ros {

class FlexGrid;

class frm不可勤務 : public MemberDayWindow {
public:
    explicit frm不可勤務(QWidget* parent = nullptr);
    ~frm不可勤務() override;

    ImpossibleShiftEditor& editor() { return *ed_; }
    FlexGrid* grid() const { return flx不可勤務; }
    void cmd閉じる_Click(int index);
    void refresh();

private:
    void Form_Load();
    void Opt入力方法_Click(int index);
    void popupMenu(const QPoint& at);

    FlexGrid* flx不可勤務 = nullptr;
    std::unique_ptr<ImpossibleShiftEditor> ed_;
    QRadioButton* Opt入力方法[2] = {nullptr, nullptr};
    QLabel* lbl入力方法 = nullptr;
    QLabel* lbl重複 = nullptr;
    QFrame* frDetail = nullptr;
    QComboBox* cmb不可勤務詳細 = nullptr;
    bool loading_ = false;
};

void ShowImpossibleShiftEditor();

}  // namespace ros
