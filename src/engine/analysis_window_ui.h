// frm分析結果: the analysis window shown before a creation attempt. It draws
// what AnalysisPanel decides (figures, warning, countdown) and answers 0
// (start) or 1 (stop). The countdown timer ticks every 100 ms; a mouse press
// anywhere on the window (labels, frame, details) pauses it for good.
#pragma once

#include "engine/demand_analysis.h"

#include <QDialog>

#include <array>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QGroupBox;

namespace ros {

class QtUi;

class frm分析結果 : public QDialog {
public:
    explicit frm分析結果(QWidget* parent = nullptr);

    // Fills the window from AnalyzeStat and starts the countdown.
    void Form_Load();
    // One countdown tick (the timer's handler; tests call it directly).
    void Timer1_Timer();
    void cmdEnd_Click(int index);
    void cmd一時停止_Click();

    // The answer once closed: 0 start, 1 stop.
    int answer() const { return answer_; }
    const AnalysisPanel& panel() const { return panel_; }
    QLabel* valueLabel(int i) const { return lblDt_[static_cast<size_t>(i)]; }
    QLabel* resultLabel() const { return lblResult_; }
    QLabel* secondsLabel() const { return lblAskTime_; }
    QPushButton* endButton(int i) const { return cmdEnd_[static_cast<size_t>(i)]; }
    QPushButton* pauseButton() const { return cmd一時停止_; }
    QTimer* timer() const { return Timer1_; }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override {}  // no Escape: buttons or countdown only

private:
    void pauseByMouse();
    AnalysisPanel panel_;
    int answer_ = 0;
    std::array<QLabel*, 10> lbl_{};
    std::array<QLabel*, 10> lblDt_{};
    QLabel* lblResult_ = nullptr;
    QLabel* lblAsk_ = nullptr;
    QLabel* lblAsk2_ = nullptr;
    QLabel* lblAskTime_ = nullptr;
    QPlainTextEdit* txt詳細分析_ = nullptr;
    std::array<QPushButton*, 2> cmdEnd_{};
    QPushButton* cmd一時停止_ = nullptr;
    QGroupBox* Frame1_ = nullptr;
    QTimer* Timer1_ = nullptr;
    bool closing_ = false;
};

// Shows the window until it closes and gives its answer. Only the run's
// first pass (gRun.BestTryNo 1, or 0 outside a run) brings it to the
// front, modal; a later pass (best-shift mode) opens it without asking
// for the focus, under the main window and the windows kept above the
// roster window, and without blocking them.
int ShowAnalysisWindow();
// Registers the window behind decide("frm分析結果").
void InstallAnalysisWindow(QtUi& ui);

}  // namespace ros
