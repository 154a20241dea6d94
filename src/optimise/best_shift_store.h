// The best-shift candidates of a timed creation run: for each candidate a
// column of 151 fields (its figures, warning mark and text, random series)
// and a deep copy of the roster's cells. Each run keeps its own store (its
// optimiser, engine/run_entries.h): emptied at the start of a best-shift
// run, grown by ベストシフト追加 after each successful try. What the list
// window and the restore command read is the windows' view, into which the
// runs publish theirs (sheet_runs/loaded_optimiser.h).
//
// Fields of a candidate (all kept as text, empty when not written):
//   0 / 80   ranking key by 優先項目 (lower is better)
//   1..4     single work / rest totals and their dispersions (81..84 again)
//   5 / 85   holiday-work term, this period / cumulative
//   7 / 87   weekday-rest term (this period in both)
//   8 / 88   per-kind term over all kinds, this period / cumulative
//   20 / 100 the objective
//   21       "?" when a warning check failed, 22 the failed labels
//   23       the random series when stored
//   30 + n / 110 + n  per-kind term of shift number n
#pragma once

#include "platform/os/array2.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <functional>
#include <vector>

namespace ros {

constexpr int kBestShiftFields = 151;
using BestShiftFields = std::array<QString, kBestShiftFields>;

struct BestShiftStore {
    qint32 BestShift_Cnt = 0;
    qint32 BestShift_OkCnt = 0;
    qint32 BestShift_NgCnt = 0;
    // Candidates 0..BestShift_Cnt; candidate 0 stays empty.
    std::vector<BestShiftFields> BestShift_List{BestShiftFields{}};
    std::vector<Array2<qint32>> BestShift_Table{Array2<qint32>{}};
};
// A run's store into the shown one: the candidates the shown store lacks
// are added when it holds the run's earlier ones (a run publishes as it
// goes), else the shown store becomes the run's.
void PublishBestShifts(BestShiftStore& shown, const BestShiftStore& run);

struct Problem;
struct Roster;
struct RunContext;
class RunHost;

// Appends roster r to st as candidate BestShift_Cnt + 1 with its figures
// and warnings counted on p and r, the series c.乱数系列 and the ranking
// key by p's 優先項目; enables the restore menu item and shows the warning
// text in the status bar through host. The checks run on c (its shortage
// report is kept as it was); a member below its minimum count is also
// written to the warning log. The loaded model is not read. stored, when
// given, runs once the candidate is in st, before the host is told.
void ベストシフト追加(BestShiftStore& st, const Problem& p, const Roster& r, RunContext& c, RunHost& host,
                  const std::function<void()>& stored = {});

// Field f of candidate k of st ("" outside it).
QString BestShiftField(const BestShiftStore& st, int k, int f);
// The cells of candidate k of st; nullptr when there is none.
const Array2<qint32>* BestShiftCells(const BestShiftStore& st, int k);

// The ranking key of fields 1..4 and 20 by 優先項目 (0: the number
// field 1 + field 2; 1..5: the text of that field; otherwise empty).
QString BestShiftKey(qint32 priority, const BestShiftFields& f);

// The eleven warning checks in order: label and test of a roster (true
// when it found something). The labels of those that failed, joined by
// " / ".
struct BestShiftCheck {
    const char* label;
    bool (*failed)(const Problem& p, const Roster& r, RunContext& c);
};
const std::array<BestShiftCheck, 11>& BestShiftChecks();
QString BestShiftWarningText(const std::function<bool(int index)>& failedAt);

// Decimal text of a single-precision figure, as the store keeps it.
QString BestShiftNumber(float v);

// The list window on the candidates of shown, installed by the windows
// library; until then showing it tells that it is missing.
void setBestShiftListOpener(std::function<void(const BestShiftStore& shown)> open);
void ShowBestShiftListWindow(const BestShiftStore& shown);

}  // namespace ros
