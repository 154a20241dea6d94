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
// Every row of T_グループ, by group number; with everyGroup first the row
// 「*」 (every active member, number 999) that a minimum count may name.
std::vector<GroupRow> GroupPickerRows(bool everyGroup = false);
// The row (0-based) whose number text equals the value as text (the row
// 「*」 for "*" and 999); -1 none.
int GroupPickerPreselect(const std::vector<GroupRow>& rows, const Value& dialogValue);
// The number a chosen row's number text stands for: 999 for 「*」.
Value GroupPickerAnswer(const QString& noText);

// The request of the decision "frmグループ": the window's caption, and
// with everyGroup a TAB and "*" (the window then offers 「*」 first).
QString GroupPickerRequest(const QString& caption, bool everyGroup);
// The caption and the switch of a request.
QString GroupPickerCaption(const QString& request);
bool GroupPickerOffersEvery(const QString& request);

// Sets DialogValue to current and asks the decision "frmグループ". The
// answer is the chosen number (999 for 「*」), or "" for キャンセル, for Ok
// without a choice, and for Esc or the title bar's close box. Returns
// DialogValue: the number, or "".
Value PickGroup(const Value& current, const QString& caption = QString(), bool everyGroup = false);

}  // namespace ros
