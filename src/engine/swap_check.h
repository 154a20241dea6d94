// The swap-feasibility check: may the exchange of the shifts of members A
// and B on day d stand? The caller exchanges the two cells first (勤務入替)
// and undoes the exchange when the check refuses; the check judges the
// roster as it is after the exchange. Rules run in a fixed order, cheap
// mask tests first; the first that fails gives -1 and a reason code
// (rule + 1000 × A's row when it failed on A's side + 1000000 × B's row
// when on B's side). No database read, no allocation.
//
// Required-pair masks that name no single kind are told once when the
// conditions load (ReportInvalidSequenceMasks); the check skips them. The
// day after the last day of the period reads as empty and unreserved.
#pragma once

#include "engine/engine_types.h"

#include <QString>
#include <QtGlobal>

namespace ros {

// The check's modes: "勤務日数判定要" adds the day-count rules 60..67,
// "連続休み判定不要" leaves out the rest-run rule 100, any other text neither.
enum class SwapMode : qint8 { Plain, DayCounts, NoRestRun };
SwapMode SwapModeOf(const QString& mode);

// The rule numbers of the reason codes, in the order the rules run.
namespace swaprule {
enum : qint32 {
    必須パターン = 10, 不可勤務 = 20, 連続不可前日 = 30, 連続不可翌日 = 31, 禁止パターン当日 = 40,
    禁止パターン前日 = 41, 連続勤務日数 = 50, 予定時間超過 = 60, 時間日数上限 = 61, 予定日数超過 = 62,
    予定日数不足 = 65, 予定日数超過_調整 = 66, 週間日数_日数判定 = 67, 予約済み = 70, メンバー組合せ = 80,
    必須メンバー = 90, 連続休み数 = 100, 勤務最少間隔 = 110, 勤務不集中 = 120, 勤務回数上限 = 130,
    勤務回数下限 = 140, 週間勤務日数 = 150, ユーザースクリプト = 160, フレックス要員 = 170, 優先割り当て = 180
};
}

// 0 when the exchange may stand (reason 0), -1 with reason set when not.
// pairedDay: the day of a second exchange of the same two members made
// with this one (0: none), checked by a call of its own. The judgement
// function is then asked again once for the whole move, about the cells
// either exchange reaches with all four cells changed against all four put
// back, by the check of the later of the two days.
qint16 入替可否判定(const Problem& p, Roster& r, RunContext& c, SwapMode mode, int d, int a, int b, qint32& reason,
                    int pairedDay = 0);

// Exchange a and b on d, ask the check and undo the exchange when it
// refuses; true when the exchange stands.
bool TrySwap(const Problem& p, Roster& r, RunContext& c, SwapMode mode, int d, int a, int b, qint32& reason);

// 勤務入替 with only the two members' tallies recounted (the others cannot
// change); no check.
void ExchangeCells(const Problem& p, Roster& r, int a, int b, int d);

constexpr qint32 理由コード作成(qint32 code, qint32 x, qint32 y) { return code + 1000 * x + 1000000 * y; }

// The rule's name of reason code v ("" for codes no rule has); code, the
// IDs of the second side (v div 1000000) and the first side (v div 1000
// mod 1000) out, -1 for row 0.
QString 理由コード名称(const Problem& p, qint32 v, qint32& code, qint32& secondId, qint32& firstId);

}  // namespace ros
