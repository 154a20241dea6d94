// The objective's reports: its components, the objective report of a run
// (with or without the values before it), and the weight block. Widths
// count CP932 bytes (full-width characters 2, half-width 1).
#pragma once

#include "engine/engine_types.h"
#include "platform/os/array2.h"

#include <QString>
#include <QtGlobal>

#include <vector>

namespace ros {

// The components of the score, as the reports compare them.
struct ObjectiveParts {
    float score = 0;                   // this period only
    float perKind = 0, perKindCum = 0;  // all kinds
    std::vector<float> kind, kindCum;   // by kind position 1..K (0 unused)
    float holiday = 0, holidayCum = 0;
    qint16 singleWork = 0, singleRest = 0;
    float singleWorkDev = 0, singleRestDev = 0;
};

ObjectiveParts 分散値内訳(const Problem& p, const Roster& r);

// The value with at least one decimal, its whole part right-aligned in 4
// (only its last 4 characters kept), a point and 3 decimals left-aligned.
QString 数値桁揃え(float v);

// The report of the roster now; before is compared when given. elapsedMs
// is the time the work took.
QString 分散値レポート(const Problem& p, const Roster& r, qint64 elapsedMs, const ObjectiveParts* before,
                      const QString& intro);
QString 荷重パラメータ表示(const Problem& p);

// An array as text for the debug dump: cells right-aligned in 3 (longer
// texts whole), rows 0..min(lastRow, the array's last row), columns
// 0..min(lastCol, its last column); a two-dimensional array under a header
// of its column numbers and a rule of "-". Empty when the problem has no
// members or no kinds.
QString 配列テキスト(const Problem& p, const Array2<float>& a, int lastRow, int lastCol);
QString 配列テキスト(const Problem& p, const Array2<qint32>& a, int lastRow, int lastCol);
QString 配列テキスト(const Problem& p, const std::vector<float>& a, int lastRow);
// The debug dump: the member tallies, the past tallies, the holiday counts
// and the roster.
QString 配列ダンプ(const Problem& p, const Roster& r);

}  // namespace ros
