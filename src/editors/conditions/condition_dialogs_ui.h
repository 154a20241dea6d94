// The windows of the condition editors' dialogs: the five input dialogs
// and the group picker, installed as the answers of their named decisions.
#pragma once

namespace ros {

class QtUi;

void InstallConditionDialogs(QtUi& ui);

}  // namespace ros
