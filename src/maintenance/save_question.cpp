#include "maintenance/save_question.h"

#include "common/state.h"
#include "maintenance/snapshots.h"
#include "model/model_state.h"
#include "model/workbook/workbook_handles.h"
#include "platform/ui/ui.h"

namespace ros {

namespace {

// The roster count the sheet keeps in its cell shift_データ数; 0 while no
// workbook is open or the cell holds no number.
double shiftDataCount()
{
    if (!xlSheet) return 0;
    const std::optional<xl::Range> r = xlSheet->tryRange(QStringLiteral("shift_データ数"));
    if (!r) return 0;
    bool ok = false;
    const double n = r->value().toReal(&ok);
    return ok ? n : 0;
}

// Whether the sheet shows a roster: a shift in a cell, or the rows of the
// loaded members over a period with every cell rest (a deleted kind's cells
// emptied, the planner's clear), which is no more the stored roster than any
// other edit.
bool showsRoster() { return shiftDataCount() > 0 || (xlSheet && gModel.Mem_Rows > 0 && gModel.Day_Cnt > 0); }

}  // namespace

int シフト保存確認()
{
    if (!(gApp.ShiftUnsaved && showsRoster())) return answer::Ok;
    const int a = MsgBox(QStringLiteral("シフトデータが保存されていません。保存しますか？\r\n\r\n"
                                        "「はい」　－保存します。\r\n\r\n"
                                        "「いいえ」－前回保存したデータが表示されます。注意して下さい！"),
                         btn::YesNoCancel, QStringLiteral("保存確認"));
    switch (a) {
    case answer::Yes:
        // A save that was cancelled or failed keeps the caller from going
        // on, so the unsaved roster is not lost behind its back.
        return SaveShiftData(false, true) == 0 ? answer::Yes : answer::Cancel;
    case answer::No:
        gApp.ShiftUnsaved = false;
        return answer::No;
    default:
        return answer::Cancel;
    }
}

bool SaveQuestionBeforeReplacing()
{
    const bool unsaved = gApp.ShiftUnsaved;
    switch (シフト保存確認()) {
    case answer::Cancel: return false;
    case answer::No:
        gApp.ShiftUnsaved = unsaved;
        return true;
    default: return true;
    }
}

}  // namespace ros
