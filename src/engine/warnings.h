// The warning summary of a roster (nine checks, each a fixed line with a
// mark when it found something) and the reports it gathers that have no
// home of their own: the staffing coverage by day and kind, and the
// mandatory-member report by day.
#pragma once

#include "engine/engine_types.h"
#include "platform/os/value.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace ros {

// The result list window (frmリスト結果) and the exchange list window
// (frmリストボックス_交換) belong to the optimiser's windows; until they are
// installed the defaults tell that they are missing.
class ResultListHooks {
public:
    virtual ~ResultListHooks() = default;
    // txtDesc and the items of lstResult; shown modeless.
    virtual void ShowListResult(const QString& desc, const QStringList& items);
    // The exchange list of member row m: lblPromptTop, the list lines (TAB
    // fields), whether refused exchanges are included; shown modal.
    virtual void ShowExchangeList(const QString& top, const QStringList& items, bool refusedIncluded);
};
ResultListHooks& resultLists();
void setResultLists(ResultListHooks* h);

// Days on which a kind is below its requirement ("" when none).
QString 要員確保状況(const Problem& p, const Roster& r);

// Mandatory-member rules broken, one line per day ("" when none).
QString DayStaffingReport(const Problem& p, const Roster& r);

// Days on which rows r1 and r2 both hold s; on day d (unless -1) member a
// is taken to hold x.
int 同一勤務日数(const Problem& p, const Roster& r, qint32 s, int r1, int r2, int d, int a, qint32 x);

// The nine lines of the summary ("▲" or nothing, TAB, label, CR LF) and
// the number of marks; progress, when given, is told after check n.
QString WarningSummary(const Problem& p, Roster& r, RunContext& c, int& count, void (*progress)(int n) = nullptr);
// txtDesc of the result list for count warnings.
QString WarningDescription(int count);

}  // namespace ros
