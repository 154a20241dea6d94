// The single-group picker frmグループ as core code asks for it, and the
// rows its window lists.
#pragma once

#include "platform/os/value.h"

#include <QString>

#include <vector>

namespace ros {

struct GroupRow {
    QString no;    // グループNo as text
    QString name;  // グループ名
};
// Every row of T_グループ, by group number.
std::vector<GroupRow> GroupPickerRows();
// The row (0-based) whose number text equals the value as text; -1 none.
int GroupPickerPreselect(const std::vector<GroupRow>& rows, const Value& dialogValue);

// Sets DialogValue to current and asks the decision "frmグループ" (the
// window's caption in the request). The answer is the chosen number, or
// "" for キャンセル, for Ok without a choice, and for Esc or the title
// bar's close box. Returns DialogValue: the number, or "".
Value PickGroup(const Value& current, const QString& caption = QString());

}  // namespace ros
