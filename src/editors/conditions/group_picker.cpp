/*
 * Lists the groups for a picker window and carries the choice through a decision that takes and
 * returns a single value. PickGroup packs the caption and the every-group switch into one text,
 * which the two request readers split again at the TAB. The row for all members is "*" in the list
 * and 999 as a value, so preselection and answer convert in opposite directions.
 */
#include "editors/conditions/group_picker.h"

#include "common/state.h"
#include "platform/os/value_utils.h"
#include "platform/os/array2.h"
#include "platform/ui/ui.h"
#include "store/settings.h"

namespace ros {

std::vector<GroupRow> GroupPickerRows(bool everyGroup)
{
    Array2<Value> a;
    const int n = ReadTableToArray(a, QStringLiteral("SELECT \"グループNo\", \"グループ名\" FROM \"T_グループ\" ORDER BY \"グループNo\""));
    std::vector<GroupRow> rows;
    if (everyGroup) rows.push_back({QStringLiteral("*"), QStringLiteral("全員（全グループ）")});
    // The array's data rows count from 1, its columns from 0.
    for (int i = 1; i <= n; ++i) rows.push_back({NullToSpc(a.get(i, 0)), NullToSpc(a.get(i, 1))});
    return rows;
}

int GroupPickerPreselect(const std::vector<GroupRow>& rows, const Value& dialogValue)
{
    QString v = NullToSpc(dialogValue).trimmed();
    if (v == QLatin1String("999")) v = QStringLiteral("*");
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].no == v) return static_cast<int>(i);
    return -1;
}

Value GroupPickerAnswer(const QString& noText)
{
    if (noText.isEmpty()) return Value(QString());
    if (noText == QLatin1String("*")) return Value(999);
    return Value(noText.toLongLong());
}

QString GroupPickerRequest(const QString& caption, bool everyGroup)
{
    // The caption is only shown: a TAB in it becomes a blank, so that it
    // never reads as the mark that follows it.
    QString shown = caption;
    shown.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return everyGroup ? shown + QStringLiteral("\t*") : shown;
}

QString GroupPickerCaption(const QString& request) { return request.section(QLatin1Char('\t'), 0, 0); }

bool GroupPickerOffersEvery(const QString& request) { return request.section(QLatin1Char('\t'), 1, 1) == QLatin1String("*"); }

Value PickGroup(const Value& current, const QString& caption, bool everyGroup)
{
    gDialog.DialogValue = current;
    const Value a = ui().decide(QStringLiteral("frmグループ"), Value(GroupPickerRequest(caption, everyGroup)));
    bool ok = false;
    // An answer that is neither number nor text leaves ok false, so it ends as empty text like
    // キャンセル, not as group 0.
    const qint64 no = a.isNumeric() || a.isText() ? a.toInt64(&ok) : 0;
    gDialog.DialogValue = ok && !NullToSpc(a).isEmpty() ? Value(no) : Value(QString());
    return gDialog.DialogValue;
}

}  // namespace ros
