// The single-day exchange commands of the menus on the loaded model: the
// candidates listed, asked for, exchanged and written back to the sheet.
#include "sheet_runs/loaded_optimiser.h"
#include "optimise/single_day.h"
#include "optimise/text_internal.h"

#include "common/state.h"
#include "model/day_counting.h"
#include "engine/pass_support.h"
#include "model/count_limits.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/run_context.h"
#include "platform/ui/ui.h"
#include "sheet_runs/repairs.h"

namespace ros {

namespace {

using optimise_text::crlf;

// Finds the candidates, shows them with the present count, and exchanges them only after a Yes.
// Counting before and after uses the same RunCountAll arguments, so the two figures the user sees
// can be compared.
void runTool(bool work)
{
    const QString kind = work ? QStringLiteral("勤務") : QStringLiteral("休み");
    const QString label = work ? QStringLiteral("単日勤務個数 =") : QStringLiteral("単日休み個数 =");
    std::vector<SingleDaySwap> list;
    qint32 before = 0;
    {
        // The scope ends before any message box opens, so this one is not held while the user
        // decides; the list and the count are declared outside to outlive it.
        RunScope scope;
        const Problem& pr = CurrentProblem();
        Roster& r = CurrentRoster();
        list = work ? 単日勤務入替候補(pr, r, scope.ctx()) : 単日休み入替候補(pr, r, scope.ctx());
        int end = 0;
        before = RunCountAll(pr, r, kind, 1, 1, end);
    }
    const QString text = 入替一覧テキスト(CurrentProblem(), list, work);
    if (list.empty()) {
        MsgBox(label + QString::number(before) + crlf + crlf + QStringLiteral("入れ替え可能な箇所はありませんでした。"),
               btn::OkOnly, TiTle());
        return;
    }
    if (MsgBox(label + QString::number(before) + crlf + crlf + text + crlf + QStringLiteral("入替可能です。実行しますか？"),
               btn::YesNo, TiTle()) != answer::Yes)
        return;
    std::vector<SingleDaySwap> refused;
    qint32 after = 0;
    {
        // A second scope fetches the problem and roster anew instead of keeping references across
        // the question.
        RunScope scope;
        const Problem& pr = CurrentProblem();
        Roster& r = CurrentRoster();
        // Returns the exchanges it did not make: an earlier one in the list can leave a later one
        // against the rules.
        refused = 単日入替実行(pr, r, scope.ctx(), list, work);
        int end = 0;
        after = RunCountAll(pr, r, kind, 1, 1, end);
    }
    // With 5 candidates and 2 refused, 2 < 5 marks the shift unsaved; with all 5 refused the flag
    // stays as it was.
    if (refused.size() < list.size()) gApp.ShiftUnsaved = true;  // exchanged, not stored yet
    WriteRosterRange();
    QString done = text + crlf + crlf + QStringLiteral("を入れ替えました。") + crlf + crlf + label + QString::number(after);
    if (!refused.empty())
        done += crlf + crlf + QStringLiteral("次の入れ替えは、先の入れ替えの後では規則に合わないため行いませんでした。") + crlf +
                入替一覧テキスト(CurrentProblem(), refused, work);
    MsgBox(done, btn::OkOnly, TiTle());
}

}  // namespace

void 単日勤務入替() { runTool(true); }
void 単日休み入替() { runTool(false); }

}  // namespace ros
