/*
 * Holds the logic of three pickers apart from their windows: it builds the text lines, asks
 * through ui().decide, and turns the answer text back into results. The group and list pickers
 * leave their results in gDialog, whose fields are filled before the question is asked and
 * rewritten after the answer. The kinds picker works on the database instead, reading the ticks,
 * asking, and then storing them in one transaction. Numbers are recovered from the displayed
 * lines, so each line format and its reader must change together.
 */
#include "editors/conditions/pickers.h"

#include "common/logs.h"
#include "common/state.h"
#include "editors/conditions/grid_frame.h"
#include "common/text_utils.h"
#include "model/model_state.h"
#include "model/shift_kinds.h"
#include "platform/os/value_utils.h"
#include "platform/os/array2.h"
#include "platform/os/vb.h"
#include "platform/db/recordset.h"
#include "platform/os/error.h"
#include "platform/ui/ui.h"
#include "store/connections.h"
#include "store/recordset_access.h"
#include "store/settings.h"

#include <QHash>
#include <QRegularExpression>

namespace ros {

// The number right-aligned in three characters, never cut: a group 1000
// keeps its four digits, so that the line reads back as its own group.
QString GroupMultiLine(const QString& no, const QString& name)
{
    // Number 5 becomes two blanks and "5", then two more blanks and the name.
    return no.rightJustified(3, QLatin1Char(' ')) + QStringLiteral("  ") + name;
}

QStringList GroupMultiLines()
{
    Array2<Value> a;
    // Rows of the array count from 1 and its columns from 0.
    const int n = ReadTableToArray(a, QStringLiteral("SELECT \"グループNo\", \"グループ名\" FROM \"T_グループ\" ORDER BY \"グループNo\""));
    QStringList lines;
    for (int i = 1; i <= n; ++i) lines << GroupMultiLine(NullToSpc(a.get(i, 0)), NullToSpc(a.get(i, 1)));
    return lines;
}

double グループNo抽出(const QString& line)
{
    // Trimming removes the padding that GroupMultiLine put in front; without it the first section
    // would be empty for a short number. "  5  A" gives 5.
    return vb::Val(line.trimmed().section(QLatin1Char(' '), 0, 0));
}

QString 選択グループ一覧(const QStringList& lines, const std::vector<bool>& selected)
{
    QStringList out;
    // A line beyond the end of selected counts as not selected.
    for (int i = 0; i < lines.size(); ++i)
        if (static_cast<size_t>(i) < selected.size() && selected[static_cast<size_t>(i)])
            out << QString::number(グループNo抽出(lines[i]));
    return out.join(QLatin1Char(','));
}

std::vector<bool> GroupMultiPreselect(const QStringList& lines, const Value& dialogValue)
{
    std::vector<bool> sel(static_cast<size_t>(lines.size()), false);
    for (const QString& part : NullToSpc(dialogValue).split(QLatin1Char(','))) {
        // Blank parts are skipped because their value would be 0 and would select a line numbered
        // 0. "3,,12" selects the lines of 3 and 12; a number without a line selects nothing.
        if (part.trimmed().isEmpty()) continue;
        const double n = vb::Val(part.trimmed());
        for (int i = 0; i < lines.size(); ++i)
            if (グループNo抽出(lines[i]) == n) sel[static_cast<size_t>(i)] = true;
    }
    return sel;
}

void GroupMultiClose(int button, const QString& label)
{
    // Cleared first, so that Cancel, or Ok with an empty label, leaves an empty text and not the
    // value the picker was opened with.
    gDialog.DialogValue = Value(QString());
    gDialog.DialogButton = static_cast<qint16>(button);
    if (button == 0 && !label.isEmpty()) gDialog.DialogValue = Value(label);
}

int PickGroups(const Value& current)
{
    gDialog.DialogValue = current;
    const Value a = ui().decide(QStringLiteral("frmグループ_Multi"), current);
    // DialogValue still holds current here, since GroupMultiClose has not run.
    if (a.isEmpty()) return -1;
    const QString t = a.toText();
    // Only the first TAB divides the answer: "0<TAB>3,12" is button 0 with the list "3,12".
    GroupMultiClose(t.section(QLatin1Char('\t'), 0, 0).toInt(), t.section(QLatin1Char('\t'), 1));
    return gDialog.DialogButton;
}

double ListBoxLineValue(const QString& line) { return vb::Val(line.section(QLatin1Char('\t'), 0, 0)); }

int ListBoxPreselect(const QString& dialogParam, int lineCount)
{
    const int p = ShiftPosOf(vb::ValLong(dialogParam));
    const int row = p - 1;
    // Position 1 is row 0; a position of 0, or one past the last line, gives -1.
    return row >= 0 && row < lineCount ? row : -1;
}

void ListBoxClose(int button, const QString& selectedLine)
{
    gDialog.DialogOk = button == 0;
    // Written for Cancel as well, so DialogOk has to be looked at before DialogParam is used.
    gDialog.DialogParam = QString::number(ListBoxLineValue(selectedLine));
}

bool PickListLine(const QString& caption, const QStringList& lines)
{
    // The lines travel as a list: a name holding a line break stays on its
    // own line, so the row answered is the line shown.
    gDialog.InputFields = lines;
    const Value a = ui().decide(QStringLiteral("frm入力_リストボックス"), Value(caption));
    // DialogOk is not touched on this path and may hold an earlier dialog's result, hence the
    // plain false.
    if (a.isEmpty()) return false;
    const QString t = a.toText();
    const int row = t.section(QLatin1Char('\t'), 1).toInt();
    // A row outside the list, such as -1 for no selection, is passed as an empty line, which makes
    // DialogParam "0".
    ListBoxClose(t.section(QLatin1Char('\t'), 0, 0).toInt(), row >= 0 && row < lines.size() ? lines[row] : QString());
    return gDialog.DialogOk;
}

QString KinmuListText(const QString& abbr, qint32 no)
{
    const QString number = QString::number(no);
    // Pads the line to ten units: "AB" with 12 takes four, so six blanks go between. At least one
    // blank remains however long the abbreviation is, because 勤務リスト番号取得 finds the number by it.
    const int blanks = qMax(1, 10 - LenAnsiB(Value(abbr + number)));
    return abbr + QString(blanks, QLatin1Char(' ')) + number;
}

qint32 勤務リスト番号取得(const QString& line)
{
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The last word is taken, not the second, so an abbreviation that itself holds blanks still
    // gives the right number: "A B   12" gives 12. An empty line gives 0.
    return words.isEmpty() ? 0 : vb::ValLong(words.last());
}

std::vector<KinmuListLine> KinmuListLines()
{
    // The ticks as stored, read at once: a read that fails raises, never a
    // list of unticked kinds that Ok would then store.
    QHash<qint64, bool> exempt;
    db::Recordset rs;
    rs.open(OpenedCn(), QStringLiteral("SELECT \"No\", \"緩和対象外\" FROM \"T_勤務種別表\""));
    for (; !rs.eof(); rs.moveNext()) {
        const qint64 no = cellInt(rs.value(0));
        // If a number occurs twice in the table, the first row read decides its tick.
        if (!exempt.contains(no)) exempt.insert(no, IsTrueText(rs.value(1)));
    }
    std::vector<KinmuListLine> out;
    for (int p = 1; p <= gModel.Type_Cnt; ++p) {
        const qint32 no = ShiftNoAt(p);
        // Rest kinds are left out of the list, so KinmuListSave leaves their stored ticks alone.
        if (IsRestShift(no)) continue;
        KinmuListLine l;
        l.no = no;
        l.text = KinmuListText(ShiftAbbr(no), no);
        // A kind of the model without a row in the table shows as unticked.
        l.ticked = exempt.value(no, false);
        out.push_back(l);
    }
    return out;
}

void KinmuListSave(const std::vector<KinmuListLine>& lines, const std::vector<bool>& ticks)
{
    // Every kind's tick in one transaction: stored whole or not at all.
    ReplaceInOneTransaction(
        [&](db::Connection& cn) {
            for (size_t i = 0; i < lines.size(); ++i) {
                // Ticks belong to lines by index; a line without a tick is stored as off.
                const bool on = i < ticks.size() && ticks[i];
                cn.execute(QStringLiteral("UPDATE \"T_勤務種別表\" SET \"緩和対象外\" = ?1 WHERE \"No\" = ?2"),
                           {Value(on ? -1 : 0), Value(勤務リスト番号取得(lines[i].text))});
            }
        },
        {});
}

bool PickKinmuList(const QString& editor)
{
    const QString list = QStringLiteral("緩和不可リスト");
    // A step that failed, in the window's box: nothing was stored.
    const auto tell = [&](const QString& step, const RosError& e, const QString& outcome) {
        LogOut(editor + u' ' + list + step + u' ' + e.text());
        ShowEditorFailure(EditorFailureText(editor + u'の' + list + u'の' + step + QStringLiteral("中に"), e,
                                            outcome + QStringLiteral("\r\n") + FileFaultAdvice(e) +
                                                QStringLiteral("もう一度やり直して下さい。")));
        return false;
    };
    std::vector<KinmuListLine> lines;
    Value a;
    try {
        // Read before the question is asked, because the answer carries only ticks by position.
        // The window fills its list from KinmuListLines too, and both must give the same order for
        // a tick to reach its own kind.
        lines = KinmuListLines();
        a = ui().decide(QStringLiteral("frm入力_勤務リスト"), Value(list));
    } catch (const RosError& e) {
        return tell(QStringLiteral("読み込み"), e, list + QStringLiteral("は開いていません（変更されていません）。"));
    }
    if (a.isEmpty() || (a.kind() == Value::Kind::Bool && !a.asBool())) return false;
    std::vector<bool> ticks;
    // "1,0,1" becomes true, false, true; a part other than "1" counts as off.
    for (const QString& t : a.toText().split(QLatin1Char(','))) ticks.push_back(t.trimmed() == QStringLiteral("1"));
    try {
        KinmuListSave(lines, ticks);
    } catch (const RosError& e) {
        return tell(QStringLiteral("保存"), e,
                    list + QStringLiteral("の変更はデータベースに保存されていません（データベースは保存前のままです）。"));
    }
    return true;
}

}  // namespace ros
