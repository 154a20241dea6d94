// The demand analysis before a creation attempt: the staff a problem
// requires against the member-days its members can give, and the logic of
// the analysis window frm分析結果 that shows the figures, warns above 97 %
// and 100 %, and counts down to an automatic start or stop. The window
// itself (analysis_window_ui) only draws what AnalysisPanel decides; the
// sheet's host (sheet_runs/loaded_demand_analysis.h) computes the figures of the
// run's problem, hands them to the window (AnalyzeStat) and asks through
// the UI seam (decide("frm分析結果")), so tests never block.
#pragma once

#include <QString>
#include <QtGlobal>

#include <array>

namespace ros {

struct AnalyzeStatRec {
    qint64 要求人員総数 = 0;
    double 既定休み総数 = 0;
    double 要求休み総数 = 0;
    double 動員可能人日 = 0;
    double 許容日数計 = 0;
    // Required / available. Set on every run: 0 without required staff,
    // +infinity when staff is required and nothing is available.
    double 要求率 = 0;
    double 許容込み要求率 = 0;
    // Weekly-limit member-days, -1 when no weekly limit applies.
    double 週間上限動員可能人日 = -1;
    // Required / weekly-limit member-days, computed by the window (-1: none).
    double 週間上限要求率 = -1;
};
// The figures the analysis window shows: set by whoever asks it, before
// it opens.
extern AnalyzeStatRec AnalyzeStat;

struct Problem;

// Required / available with the rule for an empty denominator: 0 without
// required staff, +infinity (a demand that cannot be met) when staff is
// required and the denominator is 0 or less.
double DemandRatio(double required, double available);

// The figures of problem p: its requirements, impossible days and planned
// days; toleranceDays is the sum of the members' tolerance days as the
// workplace stores them (T_Work_予定休み数).
AnalyzeStatRec ComputeAnalyzeStat(const Problem& p, double toleranceDays);

// The window's preset answer: 1 (stop) when a ratio it checks is above
// 100 %, else 0 (start).
int AnalysisPreset(const AnalyzeStatRec& s);

// Why the analysis stopped a creation, for the box at the run's end: the
// ratio over 100 % with its figures (the weekly limit's when that is over,
// as the window warns), or, at a demand that can be met, that 中止 was
// chosen.
QString AnalysisStopText(const AnalyzeStatRec& s);

// What the analysis window shows and decides, without any widget.
class AnalysisPanel {
public:
    enum class Tone { Normal, Magenta, Red };
    struct Row {
        QString label;
        QString value;
        Tone tone = Tone::Normal;
    };
    static constexpr int kTimerMs = 100;

    // Fills the rows from the figures (stores the weekly ratio back into
    // `stat`), the warning and the preset answer. `waitMs` is the 自動開始
    // wait (-1 when missing).
    void load(AnalyzeStatRec& stat, int waitMs);

    // One countdown tick; true when the window must close now.
    bool tick();
    // A press on the pause button or a mouse press on the window: the
    // countdown stops for good.
    void pause() { running_ = false; secondsText_.clear(); }

    bool noStaff() const { return noStaff_; }  // 要求人員総数 = 0: the box was asked
    const std::array<Row, 10>& rows() const { return rows_; }
    const QString& warning() const { return warning_; }
    Tone warningTone() const { return warningTone_; }
    int preset() const { return preset_; }  // 1 stop, 0 start
    const QString& countdownKind() const { return kind_; }  // "開始まで " / "中止まで "
    const QString& secondsText() const { return secondsText_; }
    bool running() const { return running_; }

private:
    std::array<Row, 10> rows_{};
    QString warning_;
    Tone warningTone_ = Tone::Normal;
    int preset_ = 0;
    QString kind_;
    QString secondsText_;
    qint64 tag_ = 0;
    bool running_ = false;
    bool noStaff_ = false;
};

// Percent text of a ratio in the window's "0.0%" form ("∞%" for an
// infinite one).
QString PercentText(double ratio);

}  // namespace ros
