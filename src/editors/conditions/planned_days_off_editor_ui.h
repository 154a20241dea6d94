// The planned days-off window frm予定休み: the member grid with its totals,
// the mode box, the attempt combo, 保存 and キャンセル (also pressed by Esc
// and the close box).
#pragma once

#include "editors/conditions/member_day_window_ui.h"
#include "editors/conditions/planned_days_off_editor.h"

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QWidget;

namespace ros {

class FlexGrid;

class frm予定休み : public MemberDayWindow {
public:
    explicit frm予定休み(QWidget* parent = nullptr);
    ~frm予定休み() override;

    PlannedDaysOffEditor& editor() { return *ed_; }
    FlexGrid* grid() const { return flx予定休み数; }
    void cmd閉じる_Click(int index);
    // The labels, caption and totals from the editor.
    void refresh();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void leaving() override { ed_->forgetTyped(); }
    void Form_Load();
    void 予定休み合計欄配置();
    void popupMenu(const QPoint& at);

    FlexGrid* flx予定休み数 = nullptr;
    std::unique_ptr<PlannedDaysOffEditor> ed_;
    QCheckBox* Chk勤務日数指定 = nullptr;
    QComboBox* cmb許容適用再試行回数 = nullptr;
    QLabel* lblDate = nullptr;
    QLabel* lblWorkDays = nullptr;
    QLabel* lb日数指定[2] = {nullptr, nullptr};
    QWidget* sumFrame_ = nullptr;
    std::array<QLabel*, pdcol::Count> lblSum{};
};

// Shows the window modally; returns once it is closed.
void ShowPlannedDaysOffEditor();

}  // namespace ros
