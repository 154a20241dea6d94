// The compiled rule tables: what the rule checks read of the shift kinds,
// the next-day masks, the forbidden sequences and required pairs (with
// their exemptions resolved per member row), the combination rules, the
// period's calendar and the reason texts, in flat arrays by shift number
// and member row. Built once per problem (rule_tables.h); the checks read
// nothing else of the master tables and never allocate.
#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <utility>
#include <vector>

namespace ros {

// What the checks need of one shift number.
struct KindFacts {
    int pos = 0;           // table position, 0 when no kind has the number
    bool rest = true;      // IsRestShift
    float hours = 0;       // ShiftHours
    float dayValue = 0;    // ShiftDayValue (区分)
    qint32 interval = 0;   // ShiftInterval
    qint32 upper = 0;      // 回数上限 (0: none)
    // Hours and day value are multiples of 1/256 well inside a float's
    // mantissa: tallies of them add and take away exactly, in any order.
    bool exactTally = true;
};

// How a day condition of a combination rule reads.
enum class DayCond : qint8 { Always, Ordinary, Holiday, Pattern, Never };

struct CompiledKinsi {
    int inUse = 0;              // non-zero entries among cnt and d1..d6
    int cnt = 0;                // the sequence's length
    std::array<qint32, 8> d{};  // d[1..7] the day masks (all-shifts mask for 999)
    std::array<quint32, 8> hits{};  // hits[1..7]: bit n set when shift number n (0 an empty day) matches d[i]
    qint32 no = 0;              // the sequence's No
    std::vector<char> exempt;   // by member row: member of the exemption group
    QString reasonCheck;        // "不可:禁止パターン No=" & No
    QString reasonShort;        // "禁止パターン：" & No
};

struct CompiledHissu {
    qint32 d1 = 0, d2 = 0;
    std::vector<char> exempt;  // by member row
};

struct CompiledComb {
    qint32 shift = 0;  // 勤務 (999 any shift in prohibitions)
    qint32 count = 0;  // 人数
    qint32 effort = 0; // 努力
    DayCond cond = DayCond::Always;
    int pattern = 0;                // 1..8 for A..H
    int entries = 0;                // list entries (element 0 of the list)
    std::vector<int> rows;          // member row of entry i (index 0 unused), -1 when none
    std::vector<char> listed;       // by member row: some entry names it
};

struct RuleTables {
    bool ready = false;
    // What the tables were built from (see the header comment).
    int typeCnt = -1, memRows = -1, dayCnt = -1, kinsiCnt = -1, hissuCnt = -1;
    size_t ngSize = 0, mustSize = 0;
    qint64 startJd = 0;
    std::array<QString, 3> flexSource;  // the three flexible-staff texts

    std::array<KindFacts, 32> kinds{};                 // by shift number 0..31
    std::vector<std::pair<qint32, KindFacts>> extra;   // kinds numbered outside 0..31
    std::array<qint32, 33> dayBefore{};                // next-day mask by shift number 0..32
    qint32 allMask = 0;
    std::vector<CompiledKinsi> kinsi;  // rows 1..Kinsi_Cnt
    std::vector<CompiledHissu> hissu;  // rows 1..Hissu_Cnt
    std::vector<CompiledComb> ng, must;  // indexes as in CombNg_Table / CombMust_Table
    std::vector<float> plannedHours;     // by member row (予定総勤務時間)
    std::array<qint8, 34> weekday{};     // 1 = Sunday .. 7 by day index 0..33
    std::array<qint8, 34> dayOfMonth{};
    std::array<qint8, 34> month{};

    std::vector<qint32> memberId;        // by member row: the member's ID (-1 outside 1..Mem_Cnt)

    // Priority groups of the kinds (優先GRP), by table position 0..Type_Cnt:
    // whether the kind names one, and by member row whether the member
    // belongs to it.
    std::vector<char> hasPriority;
    std::vector<std::vector<char>> priorityIn;

    // The flexible-staff conditions 0..2 by day index 1..32: whether the day
    // names a group, its members by row, and the numbers of attribute lines
    // 1..5 (set[i] false for an empty line).
    struct FlexDay {
        bool active = false;
        std::vector<char> in;
        std::array<double, 6> value{};
        std::array<bool, 6> set{};
    };
    std::array<std::vector<FlexDay>, 3> flex;

    // Reason texts, built once.
    std::array<std::array<QString, 3>, 32> filled;  // "(n:abbr)" + note, by shift number and note
    std::array<QString, 32> minInterval;            // "不可:最少勤務間隔 " & abbr
};

// The facts of a shift number (the fixed no-match facts when no kind has it).
inline const KindFacts& kindOf(const RuleTables& r, qint32 n)
{
    if (n >= 0 && n <= 31) return r.kinds[static_cast<size_t>(n)];
    for (const auto& e : r.extra)
        if (e.first == n) return e.second;
    static const KindFacts none;
    return none;
}
inline bool isRest(const RuleTables& r, qint32 n) { return kindOf(r, n).rest; }
inline bool isWork(const RuleTables& r, qint32 n) { return !kindOf(r, n).rest; }
// The next-day mask of a shift number; 0 for numbers without one.
inline qint32 dayBeforeMask(const RuleTables& r, qint32 n)
{
    return (n >= 0 && n <= 32) ? r.dayBefore[static_cast<size_t>(n)] : 0;
}
inline qint32 bitOf(qint32 n) { return (n >= 1 && n <= 31) ? static_cast<qint32>(1u << (n - 1)) : 0; }
// The pair that a required chain takes after the mask cur, as the fill
// lays the chain: the first row in table order, whatever its No, whose
// first mask is cur and whose group does not exempt member row `row`
// (row < 0: nobody exempted); 0 when none (an empty day ends a chain).
inline size_t NextChainPair(const std::vector<CompiledHissu>& h, qint32 cur, int row)
{
    if (cur == 0) return 0;
    const size_t i = static_cast<size_t>(row);
    for (size_t e = 1; e < h.size(); ++e) {
        if (h[e].d1 != cur) continue;
        if (row >= 0 && i < h[e].exempt.size() && h[e].exempt[i]) continue;
        return e;
    }
    return 0;
}

}  // namespace ros
