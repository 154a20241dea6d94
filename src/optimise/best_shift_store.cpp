/*
 * Records the rosters found by a run, with their figures and warnings, and serves them to the
 * list. ベストシフト追加 computes the fields, runs the checks and appends fields and cells at the same
 * index. PublishBestShifts brings another store up to date with the run's store, and the accessors
 * read by candidate number. Numbering starts at 1: slot 0 of both vectors is a filler, so their
 * size is BestShift_Cnt + 1 once something is stored.
 */
#include "optimise/best_shift_store.h"

#include "common/not_built.h"
#include "engine/count_minimum.h"
#include "engine/flex_staff.h"
#include "engine/run_host.h"
#include "engine/scans.h"
#include "engine/warnings.h"
#include "model/day_counting.h"
#include "model/model_types.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/run_context.h"
#include "optimise/objective.h"
#include "platform/os/value_utils.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace ros {

namespace {

// The warning checks of a candidate, on its problem and roster.
bool staffingShort(const Problem& p, const Roster& r, RunContext&) { return !要員確保状況(p, r).isEmpty(); }
bool memberMinimumShort(const Problem& p, const Roster& r, RunContext&) { return !勤務回数下限不足(p, r).isEmpty(); }
bool groupMinimumShort(const Problem& p, const Roster& r, RunContext&) { return !勤務回数下限Grp不足(p, r).isEmpty(); }
// The report returns a signed result: this check takes the positive side and workDaysBelow the
// negative. Both carry the same label, and as at most one can fail, the label appears once at
// most.
bool workDaysAbove(const Problem& p, const Roster& r, RunContext&)
{
    if (!p.settings.Sw_勤務日数調整) return false;
    QString text;
    return WorkDayDeviationReport(p, r, text) > 0;
}
bool workDaysBelow(const Problem& p, const Roster& r, RunContext&)
{
    if (!p.settings.Sw_勤務日数調整) return false;
    QString text;
    return WorkDayDeviationReport(p, r, text) < 0;
}
bool workRunsLong(const Problem& p, const Roster& r, RunContext&)
{
    std::vector<WorkRunEntry> list;
    return ConsecutiveWorkScan(p, r, list) != 0;
}
bool restRunsLong(const Problem& p, const Roster& r, RunContext&)
{
    std::vector<OffRunEntry> list;
    return ConsecutiveOffScan(p, r, list) != 0;
}
bool memberCombinationMissing(const Problem& p, const Roster& r, RunContext&) { return !DayStaffingReport(p, r).isEmpty(); }
bool flexShort(const Problem& p, const Roster& r, RunContext&) { return !フレックス割当チェック(p, r).isEmpty(); }
// The two scans empty cells for their test and put them back: they work on
// a copy, so that the candidate's roster is only read.
bool forbiddenPattern(const Problem& p, const Roster& r, RunContext& c)
{
    Roster scratch = r;
    int to = -1, from = 1;
    return !RuleViolationScan(p, scratch, c, to, from).isEmpty();
}
bool requiredPatternMissing(const Problem& p, const Roster& r, RunContext& c)
{
    Roster scratch = r;
    return !HissuPatternScan(p, scratch, c).isEmpty();
}

// The position of the member-minimum check, whose report also goes to the
// warning log.
constexpr size_t kMemberMinimumCheck = 1;

// The shift number of kind position k of p (0 outside the kind table).
qint32 shiftNoAt(const Problem& p, int k)
{
    if (k < 1 || k > p.Type_Table.rowUpper()) return 0;
    return static_cast<qint32>(cellInt(p.Type_Table(k, tcol::No)));
}

std::function<void(const BestShiftStore&)>& listOpener()
{
    static std::function<void(const BestShiftStore&)> open;
    return open;
}

}  // namespace

// Appends what is new when shown is an earlier state of run, which saves copying the rosters
// already there. With 4 entries shown and 6 in run, entries 4 and 5 are added. Otherwise, as after
// the start of another run, the whole store is replaced.
void PublishBestShifts(BestShiftStore& shown, const BestShiftStore& run)
{
    const size_t have = shown.BestShift_List.size();
    // The earlier state is recognised by equal field records; of the roster tables just the number
    // of entries is compared.
    const bool prefix = have <= run.BestShift_List.size() && shown.BestShift_Table.size() == have &&
                        run.BestShift_Table.size() == run.BestShift_List.size() &&
                        std::equal(shown.BestShift_List.begin(), shown.BestShift_List.end(), run.BestShift_List.begin());
    if (!prefix) {
        shown = run;
        return;
    }
    shown.BestShift_List.insert(shown.BestShift_List.end(), run.BestShift_List.begin() + static_cast<std::ptrdiff_t>(have),
                                run.BestShift_List.end());
    shown.BestShift_Table.insert(shown.BestShift_Table.end(), run.BestShift_Table.begin() + static_cast<std::ptrdiff_t>(have),
                                 run.BestShift_Table.end());
    shown.BestShift_Cnt = run.BestShift_Cnt;
    shown.BestShift_OkCnt = run.BestShift_OkCnt;
    shown.BestShift_NgCnt = run.BestShift_NgCnt;
}

// Gives the shortest text that reads back as the same float: 0.1f becomes "0.1", without the extra
// digits its value has as a double.
QString BestShiftNumber(float v)
{
    if (!std::isfinite(v)) return QString::number(static_cast<double>(v));
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    // to_chars writes no terminating zero, so the length comes from the end pointer.
    return QString::fromLatin1(buf, static_cast<qsizetype>(r.ptr - buf));
}

// The ranking value, smaller being better. Priority 0 adds the two totals, so "12" and "9" give
// "21"; 1 to 4 take the field of that number. An unknown priority gives an empty text, which
// BestShiftChoice reads as 0 for all candidates.
QString BestShiftKey(qint32 priority, const BestShiftFields& f)
{
    switch (priority) {
    case 0: return QString::number(f[1].toDouble() + f[2].toDouble());
    case 1:
    case 2:
    case 3:
    case 4: return f[static_cast<size_t>(priority)];
    case 5: return f[20];
    default: return QString();
    }
}

// The order is significant: it sets the order of the labels in the warning text, and
// kMemberMinimumCheck refers to a position in it.
const std::array<BestShiftCheck, 11>& BestShiftChecks()
{
    static const std::array<BestShiftCheck, 11> checks{{
        {"要員確保状況", staffingShort},
        {"勤務回数下限", memberMinimumShort},
        {"回数下限_Grp", groupMinimumShort},
        {"休み数過不足", workDaysAbove},
        {"休み数過不足", workDaysBelow},
        {"連続勤務上限", workRunsLong},
        {"連続休み上限", restRunsLong},
        {"メンバー組合せ必須", memberCombinationMissing},
        {"フレックス割当", flexShort},
        {"禁止パターン", forbiddenPattern},
        {"必須パターン", requiredPatternMissing},
    }};
    return checks;
}

// Adds the roster as the next candidate. The figures come first, then the checks, then the record
// is appended; stored is called once the store is complete, so it may read the new candidate.
void ベストシフト追加(BestShiftStore& st, const Problem& p, const Roster& r, RunContext& c, RunHost& host,
                  const std::function<void()>& stored)
{
    BestShiftFields f{};
    const auto put = [&f](int i, float v) { f[static_cast<size_t>(i)] = BestShiftNumber(v); };
    // The terms of the objective as the reports show them, all from one count.
    const Objective o(p, r);
    f[1] = QString::number(o.singleTotal(true));
    f[2] = QString::number(o.singleTotal(false));
    put(3, o.singleDeviation(true));
    put(4, o.singleDeviation(false));
    put(5, o.holiday(false));
    put(7, 休み曜日分散_今期(p, r));
    put(8, o.perKind(false, -1));
    put(20, 分散値計算(p, r));
    for (int k = 1; k <= p.Type_Cnt; ++k) {
        const qint32 n = shiftNoAt(p, k);
        // The 今期 kinds end at field 79, because 80 starts the 累計 block.
        if (n >= 0 && 30 + n < 80) put(30 + n, o.perKind(false, n));
    }
    // These four have no separate 累計 figure, so fields 81 to 84 repeat 1 to 4.
    for (int i = 81; i <= 84; ++i) f[static_cast<size_t>(i)] = f[static_cast<size_t>(i - 80)];
    put(85, o.holiday(true));
    f[87] = f[7];
    put(88, o.perKind(true, -1));
    f[100] = f[20];
    for (int k = 0; k <= p.Type_Cnt; ++k) {
        // Unlike the 今期 loop, this one also covers shift number 0, which goes to field 110.
        const qint32 n = k == 0 ? 0 : shiftNoAt(p, k);
        if (n >= 0 && 110 + n < kBestShiftFields) put(110 + n, o.perKind(true, n));
    }
    // The key is built from the fields above, so it must come after fields 1 to 4 and 20 are
    // filled.
    f[0] = BestShiftKey(p.settings.優先項目, f);
    f[80] = f[0];

    // The checks may rebuild the context's shortage report; that report is
    // the run's own and stays as it was.
    const auto& checks = BestShiftChecks();
    std::array<bool, 11> failed{};
    const QString shortage = c.ShortageMsg;
    for (size_t i = 0; i < checks.size(); ++i) failed[i] = checks[i].failed(p, r, c);
    c.ShortageMsg = shortage;
    if (failed[kMemberMinimumCheck])
        host.logWarningText(QStringLiteral("「勤務回数下限」不足発生\r\n"
                                           "------------------------------------------------\r\n") +
                            勤務回数下限不足(p, r));
    const QString warnings = BestShiftWarningText([&failed](int i) { return failed[static_cast<size_t>(i)]; });
    if (!warnings.isEmpty()) {
        f[21] = QStringLiteral("?");
        f[22] = warnings;
        ++st.BestShift_NgCnt;
    } else {
        ++st.BestShift_OkCnt;
    }
    f[23] = QString::number(c.乱数系列);

    ++st.BestShift_Cnt;
    // The resize creates the filler slot for the first candidate: the count is 1, the vector grows
    // to one empty entry, and the push lands at index 1. Later it changes nothing as long as the
    // sizes fit the count.
    st.BestShift_List.resize(static_cast<size_t>(st.BestShift_Cnt));
    st.BestShift_List.push_back(f);
    st.BestShift_Table.resize(static_cast<size_t>(st.BestShift_Cnt));
    st.BestShift_Table.push_back(r.Time_Table);
    if (stored) stored();
    host.setMenuEnabled(QStringLiteral("mnuRestoreBestTimeTable"), true);
    host.setStatus(warnings);
}

// Joins the labels of the failed checks with " / " and cuts the last separator, three characters.
// The test comes as a function, so the caller decides what counts as failed.
QString BestShiftWarningText(const std::function<bool(int index)>& failedAt)
{
    QString text;
    const auto& checks = BestShiftChecks();
    for (int i = 0; i < static_cast<int>(checks.size()); ++i)
        if (failedAt(i)) text += QString::fromUtf8(checks[static_cast<size_t>(i)].label) + QStringLiteral(" / ");
    if (text.endsWith(QStringLiteral(" / "))) text.chop(3);
    return text;
}

QString BestShiftField(const BestShiftStore& st, int k, int f)
{
    if (k < 0 || k > st.BestShift_Cnt || f < 0 || f >= kBestShiftFields) return QString();
    return st.BestShift_List[static_cast<size_t>(k)][static_cast<size_t>(f)];
}

// The pointer leads into the store's vector; adding a candidate or replacing the store can
// invalidate it, so it should not be kept.
const Array2<qint32>* BestShiftCells(const BestShiftStore& st, int k)
{
    if (k < 1 || k > st.BestShift_Cnt) return nullptr;
    return &st.BestShift_Table[static_cast<size_t>(k)];
}

void setBestShiftListOpener(std::function<void(const BestShiftStore&)> open) { listOpener() = std::move(open); }

void ShowBestShiftListWindow(const BestShiftStore& shown)
{
    if (listOpener())
        listOpener()(shown);
    else
        NotBuilt(QStringLiteral("ベストシフトリスト"));
}

}  // namespace ros
