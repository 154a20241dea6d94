// The single-day tools: exchanges that remove isolated work days (a work
// day between two rest days moved to another day, with a partner) and
// isolated rest days (a rest day between two work days handed to a
// partner). The candidates are found on the roster as it is; before each
// listed exchange is carried out it is checked again on the roster as it
// then stands (two listed exchanges sharing a member or a day may together
// break a rule), and a refused one is skipped and named.
#pragma once

#include "engine/engine_types.h"

#include <QString>
#include <QtGlobal>

#include <vector>

namespace ros {

struct SingleDaySwap {
    int d = 0;  // the single day
    int q = 0;  // the second day (work tool only)
    int m = 0;  // the member with the single day
    int p = 0;  // the partner
};

std::vector<SingleDaySwap> 単日勤務入替候補(const Problem& pr, Roster& r, RunContext& c);
std::vector<SingleDaySwap> 単日休み入替候補(const Problem& pr, Roster& r, RunContext& c);

// " 3日 &  7日 : " CRLF "     101 ⇔      104" CRLF per candidate (work);
// " 3日 : " CRLF "     101 ⇔      104" CRLF (rest).
QString 入替一覧テキスト(const Problem& pr, const std::vector<SingleDaySwap>& list, bool work);

// Carry the listed exchanges out, each checked again first; the refused
// ones are returned.
std::vector<SingleDaySwap> 単日入替実行(const Problem& pr, Roster& r, RunContext& c,
                                       const std::vector<SingleDaySwap>& list, bool work);

}  // namespace ros
