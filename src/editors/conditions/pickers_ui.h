// The windows of the three pickers (frmグループ_Multi,
// frm入力_リストボックス, frm入力_勤務リスト), installed as the answers of
// their named decisions.
#pragma once

namespace ros {

class QtUi;

void InstallPickerWindows(QtUi& ui);

}  // namespace ros
