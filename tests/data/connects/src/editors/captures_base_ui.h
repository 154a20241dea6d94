// The base of a window, with a handler kept in a member.
#pragma once

#include <functional>

class frmCapturesBase : public QDialog {
protected:
    std::function<void()> onReset_ = [this] { cmdReset_Click(); };
};
