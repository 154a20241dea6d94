#include "app/readjust.h"

#include "common/roster_replace.h"
#include "common/state.h"
#include "engine/swap_check.h"
#include "model/assignment_check.h"
#include "model/count_limits.h"
#include "model/creation_conditions.h"
#include "model/day_counting.h"
#include "model/lookups.h"
#include "model/model_state.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/run_context.h"
#include "model/shift_kinds.h"
#include "model/stored_rosters.h"
#include "model/tallies.h"
#include "model/workbook/active_cell.h"
#include "model/workbook/roster_colouring.h"
#include "model/workbook/roster_transfer.h"
#include "model/workbook/roster_workbook.h"
#include "model/workbook/workbook_handles.h"
#include "platform/os/jdate.h"
#include "platform/ui/ui.h"

namespace ros {

// --- the search

ReadjustSearch::ReadjustSearch(const Problem& p, Roster& r, RunContext& c) : p_(p), r_(r), c_(c) {}

int ReadjustSearch::Search(int d, int m)
{
    list_.clear();
    trials_ = 0;
    searched_.assign(size_t(p_.Day_Cnt + 2) * size_t(p_.Mem_Rows + 1), 0);
    const int found = FindAdjustment(d, m);
    if (found <= 0) list_.clear();
    return found;
}

bool ReadjustSearch::AdjustListEdit(int d, int a, int b)
{
    if (d == -1) {
        if (!list_.empty()) list_.pop_back();
        return true;
    }
    if (d == 0) {
        list_.clear();
        return true;
    }
    if (int(list_.size()) >= kMaxEntries) return false;
    list_.push_back(ReadjustEntry{d, a, b});
    return true;
}

void ReadjustSearch::undo(int a, int b, int d) { 勤務入替(p_, r_, a, b, d); }

// The assignment rules for member m's (new) cell on d, leaving out the
// answer for an occupied cell: the cell is judged as if m were free that
// day. A rest is always allowed here; the swap check judges the rest runs.
bool ReadjustSearch::newCellAllowed(int m, int d)
{
    const qint32 s = r_.Time_Table(m, d);
    if (s <= 0 || IsRestShift(s)) return true;
    メンバー集計設定(p_, r_, m, s, d, -1);
    r_.Time_Table(m, d) = 0;
    QString reason;
    const int verdict = 不可理由(p_, r_, c_, s, d, m, p_.Day_Cnt, reason);
    r_.Time_Table(m, d) = s;
    // Counted afresh, the tallies are those of a full recount to the bit.
    if (!RecountMemberTallies(p_, r_, m)) メンバー集計設定(p_, r_, m, s, d, 1);
    return verdict == 0;
}

int ReadjustSearch::TryExchange(int a, int b, int d)
{
    if (a == b) return -1;
    ++trials_;
    勤務入替(p_, r_, a, b, d);
    if (!newCellAllowed(a, d)) {
        undo(a, b, d);
        return -1;
    }
    if (!newCellAllowed(b, d)) return 1;
    qint32 reason = 0;
    if (入替可否判定(p_, r_, c_, SwapMode::Plain, d, a, b, reason) != 0) {
        undo(a, b, d);
        return -1;
    }
    return 0;
}

int ReadjustSearch::FindRestPartner(int d, int m)
{
    for (int a = 1; a <= p_.Mem_Rows; ++a) {
        if (a == m || r_.Time_Table(a, d) != 0) continue;
        if (trials_ >= kTrialBudget) return 0;
        const int t = TryExchange(m, a, d);
        if (t == 1) {
            undo(m, a, d);
        } else if (t == 0) {
            undo(m, a, d);
            if (!AdjustListEdit(d, m, a)) return 0;
            return a;
        }
    }
    return 0;
}

int ReadjustSearch::FindAdjustment(int d, int m)
{
    // The period's last day cannot be re-adjusted.
    if (d < 1 || d >= p_.Day_Cnt || m < 1 || m > p_.Mem_Rows) return 0;
    // Only a cell that holds a shift can be turned into a rest.
    if (r_.Time_Table(m, d) <= 0) return 0;
    char& seen = searched_[size_t(d) * size_t(p_.Mem_Rows + 1) + size_t(m)];
    if (seen) return 0;
    seen = 1;

    int p = FindRestPartner(d, m);
    if (p > 0) return p;

    // Two steps: a resting member takes a working member's shift, and the
    // member set free takes over m's.
    for (int i = 1; i <= p_.Mem_Rows; ++i) {
        if (i == m || r_.Time_Table(i, d) != 0) continue;
        for (int j = 1; j <= p_.Mem_Rows; ++j) {
            if (j == m || j == i || r_.Time_Table(j, d) <= 0) continue;
            if (trials_ >= kTrialBudget) return 0;
            const int t = TryExchange(i, j, d);
            if (t == 1) {
                undo(i, j, d);
                continue;
            }
            if (t != 0) continue;
            if (!AdjustListEdit(d, i, j)) {
                undo(i, j, d);
                return 0;
            }
            p = FindRestPartner(d, m);
            undo(i, j, d);
            if (p > 0) return p;
            AdjustListEdit(-1, 0, 0);
        }
    }

    // The chain: m takes k's shift, and k's refused new cell is made right
    // by re-adjusting k on the next day. An exchange allowed outright does
    // not make m rest: it is undone.
    const qint32 own = r_.Time_Table(m, d);
    for (int k = 1; k <= p_.Mem_Rows; ++k) {
        if (k == m || r_.Time_Table(k, d) == own) continue;
        if (trials_ >= kTrialBudget) return 0;
        const int t = TryExchange(m, k, d);
        if (t == 0) {
            undo(m, k, d);
            continue;
        }
        if (t != 1) continue;
        if (!AdjustListEdit(d, m, k)) {
            undo(m, k, d);
            return 0;
        }
        p = FindAdjustment(d + 1, k);
        undo(m, k, d);
        if (p > 0) return p;
        AdjustListEdit(-1, 0, 0);
    }
    return 0;
}

// --- the sheet

namespace {

xl::Range timeTableCell(int r, int c) { return NamedRange(QStringLiteral("Time_Table")).cell(r, c); }

QString dateWithWeekday(int day)
{
    return jdate::format(DateOfDay(day), QStringLiteral("yyyy/m/d(aaa)"));
}

bool insideRoster(int row, int col)
{
    return row >= 1 && row <= gModel.Mem_Rows && col >= 1 && col <= gModel.Day_Cnt;
}

}  // namespace

void MarkCell(int r, int c, xl::Color fill, xl::Color border)
{
    if (!xlBook) return;
    const xl::Range cell = timeTableCell(r, c);
    const xl::Border b{xl::line::Continuous, xl::weight::Thin, border};
    for (xl::BorderIndex e : {xl::BorderIndex::EdgeLeft, xl::BorderIndex::EdgeTop, xl::BorderIndex::EdgeBottom,
                              xl::BorderIndex::EdgeRight})
        cell.setBorder(e, b);
    if (fill != xl::kAutomatic) cell.setFill(fill);
}

xl::Color CellColourIndex(int r, int c)
{
    if (!xlBook) return xl::kNone;
    return timeTableCell(r, c).format().fill;
}

// --- the window's logic

namespace {

// The roster as the sheet shows it now, tallies counted afresh: the user
// may have edited cells since the window read them, and an exchange
// written from a stale roster would overwrite those edits.
void readRosterFromSheet()
{
    if (!xlBook) return;
    int from = 1;
    int to = gModel.Day_Cnt;
    ReadTimeTable(from, to, false, true);
    RecountStatistics();
}

}  // namespace

void ReadjustController::load()
{
    if (gCreation.ReadjustLoaded) return;
    {
        // The conditions read, the sheet as it is: the exchanges it offers
        // change it, the load does not (no reservation over a stored cell).
        const StoredCellsFirst storedFirst(xlBook && ShownMonthOf(*xlBook).shown());
        作成条件読込(false);
    }
    readRosterFromSheet();
    gCreation.ReadjustLoaded = true;
}

bool ReadjustController::tick()
{
    if (!xlBook) return false;
    const int row = int(SheetCellInfo(QStringLiteral("row")).toInt64());
    const int col = int(SheetCellInfo(QStringLiteral("col")).toInt64());
    const QString text = SheetCellInfo(QStringLiteral("dt")).toText().trimmed();
    if (text.isEmpty() || !insideRoster(row, col)) {
        const bool changed = !sel_.cellText.isEmpty() || sel_.row != row || sel_.col != col;
        sel_ = ReadjustSelection{};
        sel_.row = row;
        sel_.col = col;
        lastRow_ = lastCol_ = -1;
        return changed;
    }
    if (row == lastRow_ && col == lastCol_ && text == sel_.cellText) return false;
    lastRow_ = row;
    lastCol_ = col;
    sel_.row = row;
    sel_.col = col;
    sel_.cellText = text;
    sel_.id = QString::number(MemberIdOf(row));
    sel_.name = MemberNameOf(row);
    const qint32 no = ShiftNoOfAbbr(text);
    sel_.kindName = no > 0 ? ShiftNameOfNo(no) : QString();
    sel_.kindIndex = no > 0 ? ShiftPosOf(no) : 0;
    sel_.dateText = dateWithWeekday(col);
    return true;
}

void ReadjustController::cmd再調整_Click()
{
    tick();
    if (sel_.row > gModel.Mem_Rows || sel_.col > gModel.Day_Cnt || sel_.row < 0 || sel_.col < 0) {
        MsgBox(QStringLiteral("選択セルはシフト表の範囲外です！"), btn::OkOnly | btn::SystemModal, QStringLiteral("無効"));
        return;
    }
    if (sel_.cellText.isEmpty()) {
        MsgBox(QStringLiteral("選択セルは空白(休み)です！"), btn::OkOnly | btn::SystemModal, QStringLiteral("無効"));
        return;
    }
    const QString q = sel_.dateText + QStringLiteral(" の < ") + sel_.name + QStringLiteral(" >さんの< ") + sel_.kindName +
                      QStringLiteral(" >を休みにしてスケジュールを再調整します！\r\nよろしいですか？");
    if (MsgBox(q, btn::OkCancel | btn::SystemModal, QStringLiteral("再調整")) != answer::Ok) return;
    RunReadjustment();
}

void ReadjustController::RunReadjustment()
{
    list_.clear();
    canUndo_ = false;
    // The conditions of the roster now shown (read again after a roster
    // replaced since the last load), then the roster as the sheet shows it.
    load();
    readRosterFromSheet();
    int found = 0;
    {
        RunScope run;
        ReadjustSearch search(CurrentProblem(), CurrentRoster(), run.ctx());
        found = search.Search(sel_.col, sel_.row);
        list_ = search.list();
    }
    if (found <= 0) {
        list_.clear();
        MsgBox(QStringLiteral("調整失敗"), btn::OkOnly | btn::SystemModal, QStringLiteral("ロスタリオ"));
        return;
    }
    using namespace readjust_colour;
    for (ReadjustEntry& e : list_) {
        e.fillA = CellColourIndex(e.a, e.d);
        e.fillB = CellColourIndex(e.b, e.d);
        MarkCell(e.a, e.d, kProposalFill, kMarkBorder);
        MarkCell(e.b, e.d, kProposalFill, kMarkBorder);
    }
    QString q = QStringLiteral("以下のように勤務を入れ替えて調整します\r\n\r\n");
    for (const ReadjustEntry& e : list_)
        q += jdate::format(DateOfDay(e.d), QStringLiteral("yyyy/mm/dd")) + QStringLiteral("日　<") +
             QString::number(MemberIdOf(e.a)) + QLatin1Char(' ') + MemberNameOf(e.a) + QStringLiteral("> ⇔ <") +
             QString::number(MemberIdOf(e.b)) + QLatin1Char(' ') + MemberNameOf(e.b) + QStringLiteral(">\r\n\r\n");
    q += QStringLiteral("\r\n入れ替えますか？");
    if (MsgBox(q, btn::OkCancel | btn::SystemModal, QStringLiteral("勤務調整")) != answer::Ok) {
        for (const ReadjustEntry& e : list_) {
            MarkCell(e.a, e.d, e.fillA, kPlainBorder);
            MarkCell(e.b, e.d, e.fillB, kPlainBorder);
        }
        list_.clear();
        return;
    }
    for (const ReadjustEntry& e : list_) {
        MarkCell(e.a, e.d, xl::kAutomatic, kMarkBorder);
        MarkCell(e.b, e.d, xl::kAutomatic, kMarkBorder);
        勤務入替(e.a, e.b, e.d);
        UpdateSwappedCells(e.a, e.b, e.d);
    }
    gApp.ShiftUnsaved = true;
    canUndo_ = true;
    appliedOn_ = RosterGeneration();
}

bool ReadjustController::canUndo() const { return canUndo_ && appliedOn_ == RosterGeneration(); }

void ReadjustController::cmd戻す_Click()
{
    if (!canUndo_) return;
    if (!canUndo()) {
        // Made on a roster the sheet no longer shows: its cells are another
        // roster's now.
        canUndo_ = false;
        list_.clear();
        MsgBox(QStringLiteral("休みに変更した後にシフト表が入れ替わったため、戻せません。"), btn::OkOnly | btn::Exclamation,
               QStringLiteral("戻す"));
        return;
    }
    readRosterFromSheet();
    for (auto it = list_.rbegin(); it != list_.rend(); ++it) {
        MarkCell(it->a, it->d, it->fillA, readjust_colour::kPlainBorder);
        MarkCell(it->b, it->d, it->fillB, readjust_colour::kPlainBorder);
        勤務入替(it->a, it->b, it->d);
        UpdateSwappedCells(it->a, it->b, it->d);
    }
    canUndo_ = false;
}

}  // namespace ros
