#include "editors/conditions/group_picker.h"

#include "common/state.h"
#include "platform/os/value_utils.h"
#include "platform/os/array2.h"
#include "platform/ui/ui.h"
#include "store/settings.h"

namespace ros {

std::vector<GroupRow> GroupPickerRows()
{
    Array2<Value> a;
    const int n = ReadTableToArray(a, QStringLiteral("SELECT \"グループNo\", \"グループ名\" FROM \"T_グループ\" ORDER BY \"グループNo\""));
    std::vector<GroupRow> rows;
    for (int i = 1; i <= n; ++i) rows.push_back({NullToSpc(a.get(i, 0)), NullToSpc(a.get(i, 1))});
    return rows;
}

int GroupPickerPreselect(const std::vector<GroupRow>& rows, const Value& dialogValue)
{
    const QString v = NullToSpc(dialogValue);
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].no == v) return static_cast<int>(i);
    return -1;
}

Value PickGroup(const Value& current, const QString& caption)
{
    gDialog.DialogValue = current;
    const Value a = ui().decide(QStringLiteral("frmグループ"), Value(caption));
    bool ok = false;
    const qint64 no = a.isNumeric() || a.isText() ? a.toInt64(&ok) : 0;
    gDialog.DialogValue = ok && !NullToSpc(a).isEmpty() ? Value(no) : Value(QString());
    return gDialog.DialogValue;
}

}  // namespace ros
