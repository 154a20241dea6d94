/*
 * Weighs the staff a problem requires against the member-days its members can give, and turns the
 * result into ratios, texts and a timed start-or-stop answer. ComputeAnalyzeStat fills the record;
 * AnalysisPanel::load turns it into rows, a warning and a preset and writes the weekly ratio back;
 * tick then counts down, which it does only after a load with required staff. AnalysisPreset and
 * AnalysisStopText work out the weekly ratio from its member-days themselves, so neither needs
 * load to have run first.
 */
#include "engine/demand_analysis.h"

#include "model/problem.h"
#include "model/shift_kinds.h"
#include "platform/os/value.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ros {

AnalyzeStatRec AnalyzeStat;

double DemandRatio(double required, double available)
{
    if (required == 0) return 0;
    if (available > 0) return required / available;
    return std::numeric_limits<double>::infinity();
}

int AnalysisPreset(const AnalyzeStatRec& s)
{
    if (s.要求人員総数 == 0) return 0;
    double weekly = -1;
    if (s.週間上限動員可能人日 >= 0) weekly = DemandRatio(static_cast<double>(s.要求人員総数), s.週間上限動員可能人日);
    // Both tests are strict, so a ratio of exactly 1 still starts; an infinite ratio stops.
    return (s.許容込み要求率 > 1 || weekly > 1) ? 1 : 0;
}

QString AnalysisStopText(const AnalyzeStatRec& s)
{
    const double required = static_cast<double>(s.要求人員総数);
    const double weekly = s.週間上限動員可能人日 >= 0 ? DemandRatio(required, s.週間上限動員可能人日) : -1;
    const QString stopped = QStringLiteral("が100%を超えているため、シフト表の作成を中止しました。\r\n（要求人員総数 ") +
                            QString::number(s.要求人員総数);
    // Tested before the overall ratio, so when both are above 1 the text gives the weekly figures.
    if (s.要求人員総数 != 0 && weekly > 1)
        return QStringLiteral("週間勤務日数上限からの要求率") + stopped + QStringLiteral("、週間勤務日数上限からの動員可能人日 ") +
               QString::number(std::llround(s.週間上限動員可能人日)) + QStringLiteral("、要求率 ") + PercentText(weekly) +
               QStringLiteral("）");
    if (s.要求人員総数 != 0 && s.許容込み要求率 > 1) {
        QString text = QStringLiteral("要求率") + stopped + QStringLiteral("、動員可能人日 ") + Value(s.動員可能人日).toText();
        if (s.許容日数計 > 0) text += QStringLiteral(" (+") + Value(s.許容日数計).toText() + QStringLiteral(" 許容日数計)");
        text += QStringLiteral("、要求率 ") + PercentText(s.要求率);
        if (s.許容日数計 > 0) text += QStringLiteral(" (") + PercentText(s.許容込み要求率) + QLatin1Char(')');
        return text + QStringLiteral("）");
    }
    return QStringLiteral("分析結果で「中止」が選ばれたため、シフト表の作成を中止しました。");
}

AnalyzeStatRec ComputeAnalyzeStat(const Problem& p, double toleranceDays)
{
    AnalyzeStatRec s;
    for (int k = 1; k <= p.Type_Cnt; ++k) {
        if (IsRestShift(p, ShiftNoAt(p, k))) continue;
        for (int d = 1; d <= p.Day_Cnt; ++d) s.要求人員総数 += p.Require_Table.get(k, d, 0);
    }
    const qint32 all = AllShiftsMask(p);
    for (int r = 1; r <= p.Mem_Rows; ++r) {
        int f = 0;
        // With an empty mask the test below would hold on every day and count them all as
        // impossible, hence the guard.
        if (all != 0)
            for (int d = 1; d <= p.Day_Cnt; ++d)
                if ((p.Fuka_Table.get(r, d, 0) & all) == all) ++f;
        // A member without an entry counts as 0 planned days and so adds no member-days.
        const double plan = r < static_cast<int>(p.Member_PlanDays.size()) ? p.Member_PlanDays[static_cast<size_t>(r)] : 0.0;
        const double off = p.Day_Cnt - plan;
        s.要求休み総数 += f;
        s.既定休み総数 += off;
        // Planned days off can fall on impossible days, so the larger of the two is taken, not
        // their sum: of 30 days with 22 planned, 5 impossible days leave 22 and 10 leave 20.
        s.動員可能人日 += p.Day_Cnt - std::max(off, static_cast<double>(f));
    }
    const double required = static_cast<double>(s.要求人員総数);
    s.要求率 = DemandRatio(required, s.動員可能人日);
    s.許容日数計 = toleranceDays;
    s.許容込み要求率 = DemandRatio(required, s.許容日数計 + s.動員可能人日);
    // Without both settings the field keeps its -1. A limit of 5 with 10 members over 28 days
    // gives 5 / 7 * 280 = 200.
    if (p.settings.基点曜日 > 0 && p.settings.週間勤務日数上限 > 0)
        s.週間上限動員可能人日 = p.settings.週間勤務日数上限 / 7.0 * (static_cast<double>(p.Mem_Rows) * p.Day_Cnt);
    return s;
}

QString PercentText(double ratio)
{
    if (std::isinf(ratio)) return QStringLiteral("∞%");
    return QString::number(ratio * 100.0, 'f', 1) + QLatin1Char('%');
}

void AnalysisPanel::load(AnalyzeStatRec& s, int waitMs)
{
    // Clears what an earlier load left, since the branches below fill only some rows.
    rows_ = {};
    warning_.clear();
    warningTone_ = Tone::Normal;
    secondsText_.clear();
    running_ = false;
    noStaff_ = s.要求人員総数 == 0;
    const QString names[] = {QStringLiteral("要求人員総数"), QStringLiteral("既定休み総数"), QStringLiteral("要求休み総数"),
                             QStringLiteral("動員可能人日"), QStringLiteral("要求率")};
    if (noStaff_) {
        MsgBox(QStringLiteral("要員設定数が０人となっています。\r\nご確認ください！"), btn::OkOnly | btn::SystemModal,
               QStringLiteral("要員未設定？"));
    } else {
        for (int i = 0; i < 5; ++i) rows_[static_cast<size_t>(i)].label = names[i];
        rows_[0].value = QString::number(s.要求人員総数);
        rows_[1].value = Value(s.既定休み総数).toText();
        rows_[2].value = Value(s.要求休み総数).toText();
        rows_[3].value = Value(s.動員可能人日).toText();
        rows_[4].value = PercentText(s.要求率);
        if (s.許容日数計 > 0) {
            rows_[3].value += QStringLiteral(" (+") + Value(s.許容日数計).toText() + QStringLiteral(" 許容日数計) ");
            rows_[4].value += QStringLiteral(" (") + PercentText(s.許容込み要求率) + QLatin1Char(')');
        }
        // The tone follows the ratio with tolerance days included: 100 required against 98
        // available plus 4 tolerance days shows 102.0% (98.0%) and warns in magenta, not red.
        const double r = s.許容込み要求率;
        if (r > 1) {
            rows_[4].tone = warningTone_ = Tone::Red;
            warning_ = QStringLiteral("要求率が100%を超えているため、作成は失敗します！");
        } else if (r > 0.97) {
            rows_[4].tone = warningTone_ = Tone::Magenta;
            warning_ = QStringLiteral("要求率が97%を超えているため、作成は微妙！");
        }
    }
    s.週間上限要求率 = -1;
    if (!noStaff_ && s.週間上限動員可能人日 >= 0) {
        const double rw = DemandRatio(static_cast<double>(s.要求人員総数), s.週間上限動員可能人日);
        s.週間上限要求率 = rw;
        // Row 5 stays blank between the two groups of figures.
        rows_[6] = {QStringLiteral("週間勤務日数上限からの動員可能人日"), QString::number(std::llround(s.週間上限動員可能人日))};
        rows_[7] = {QStringLiteral("同、要求率"), PercentText(rw)};
        if (rw > 1) {
            rows_[7].tone = warningTone_ = Tone::Red;
            warning_ = QStringLiteral("週間勤務日数上限からの要求率が100%を超えているため、作成は失敗します！");
        } else if (rw > 0.97) {
            rows_[7].tone = warningTone_ = Tone::Magenta;
            warning_ = QStringLiteral("週間勤務日数上限からの要求率が97%を超えているため、作成は微妙！");
        }
    }
    preset_ = AnalysisPreset(s);
    kind_ = preset_ == 1 ? QStringLiteral("中止まで ") : QStringLiteral("開始まで ");
    tag_ = waitMs;
    running_ = !noStaff_;
}

bool AnalysisPanel::tick()
{
    if (!running_) return false;
    tag_ -= kTimerMs;
    // Rounding down closes the window once less than a full second is left: from 3000 ms the first
    // tick shows 2秒 and the 21st, at 900 ms, returns true. A wait of 0 or -1 ends on the first
    // tick.
    const qint64 s = static_cast<qint64>(std::floor(static_cast<double>(tag_) / 1000.0));
    if (s > 0) {
        secondsText_ = QString::number(s) + QStringLiteral("秒");
        return false;
    }
    running_ = false;
    return true;
}

}  // namespace ros
