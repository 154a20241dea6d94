/*
 * Maps warning texts to menu names through two constant tables and passes a menu name to one
 * shared runner. A caller looks its label up first and runs the result only when it is not empty.
 * With no runner installed, the menu name goes to NotBuilt instead.
 */
#include "optimise/analysis_links.h"

#include "common/not_built.h"

namespace ros {

namespace {

std::function<void(const QString&)>& runner()
{
    static std::function<void(const QString&)> run;
    return run;
}

struct Link {
    const char* label;
    const char* menu;
};

QString lookup(const Link* links, size_t n, const QString& label)
{
    for (size_t i = 0; i < n; ++i)
        if (label == QString::fromUtf8(links[i].label)) return QString::fromUtf8(links[i].menu);
    return QString();
}

// The labels must equal those of BestShiftChecks() character for character, since lookup compares
// whole strings.
constexpr Link kBestShift[] = {
    {"要員確保状況", "mnuChkYoin"},        {"勤務回数下限", "mnuChkWorkLowLimit"},
    {"回数下限_Grp", "mnuChkWorkLowLimitGrp"}, {"連続勤務上限", "mnuChkDayOnCnt"},
    {"連続休み上限", "mnuChkDayOffCnt"},     {"メンバー組合せ必須", "mnuHissuMember"},
    {"フレックス割当", "mnuChkFlexYoin"},     {"禁止パターン", "mnuChkKinsiPattern"},
    {"必須パターン", "mnuChkHissuPattern"},
};

// Three labels are worded differently from kBestShift (for example 連続勤務禁止パターン for 禁止パターン), so the
// two tables cannot be merged although they lead to the same menu items.
constexpr Link kResultList[] = {
    {"要員確保状況", "mnuChkYoin"},
    {"勤務回数下限", "mnuChkWorkLowLimit"},
    {"回数下限_Grp", "mnuChkWorkLowLimitGrp"},
    {"連続勤務上限", "mnuChkDayOnCnt"},
    {"連続休み上限", "mnuChkDayOffCnt"},
    {"連続勤務禁止パターン", "mnuChkKinsiPattern"},
    {"連続勤務必須パターン", "mnuChkHissuPattern"},
    {"メンバー組み合わせ必須", "mnuHissuMember"},
    {"フレックス割当", "mnuChkFlexYoin"},
};

}  // namespace

void setAnalysisCommandRunner(std::function<void(const QString&)> run) { runner() = std::move(run); }

void RunAnalysisCommand(const QString& menuName)
{
    if (runner())
        runner()(menuName);
    else
        NotBuilt(menuName);
}

QString AnalysisCommandOfBestShiftWarning(const QString& label)
{
    return lookup(kBestShift, std::size(kBestShift), label);
}

QString AnalysisCommandOfResultLine(const QString& name) { return lookup(kResultList, std::size(kResultList), name); }

}  // namespace ros
