// A window whose handlers are kept in members given their lambdas here and
// connected in its .cpp file: one as it is, one through a header of its
// base, one wrapped in guardedSlot where it is kept.
#pragma once

#include "editors/captures_base_ui.h"

#include <functional>

class frmCaptures : public frmCapturesBase {
    void Form_Load();
    std::function<void()> onCancel_ = [this] { cmdCancel_Click(); };
    std::function<void()> onApply_ = guardedSlot(QStringLiteral("frmCaptures.cmdApply_Click"), [this] { cmdApply_Click(); });
};
