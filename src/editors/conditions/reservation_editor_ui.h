// The reservation window frm予約勤務 (caption "予約勤務設定"): the
// member-by-day grid, "Excel から貼り付け", the border colour with the
// palette picker, 月間休み日数設定, 保存 and キャンセル.
#pragma once

#include "editors/conditions/member_day_window_ui.h"
#include "editors/conditions/reservation_editor.h"

#include <memory>

class QComboBox;
class QLabel;

namespace ros {

class FlexGrid;

class frm予約勤務 : public MemberDayWindow {
public:
    explicit frm予約勤務(QWidget* parent = nullptr);
    ~frm予約勤務() override;

    ReservationEditor& editor() { return *ed_; }
    FlexGrid* grid() const { return flx予約勤務; }
    void cmd閉じる_Click(int index);
    void refresh();

private:
    void popupMenu(const QPoint& at);
    void pasteFromClipboard();

    FlexGrid* flx予約勤務 = nullptr;
    std::unique_ptr<ReservationEditor> ed_;
    QComboBox* cmb予約罫線色 = nullptr;
    QLabel* lblColorPaletteNo = nullptr;
    QLabel* Shape予約罫線色 = nullptr;
    QLabel* lbl重複 = nullptr;
};

void ShowReservationEditor();

}  // namespace ros
