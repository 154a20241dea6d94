// frm最適化荷重設定: the weights of the objective and the trial counts of
// the three stand-alone optimiser runs, with a seven-second countdown that
// starts the run of the opener's menu index unless the user clicks into
// the window; キャンセル, Esc and the close box close it without a run,
// during the countdown as after it. The weights are bound to the one row
// of T_基本設定 on the program's own connection: read when the window
// opens, written before a run and when it closes; a write the database
// refuses is shown and keeps the window open.
#pragma once

#include "optimise/weight_window_runs.h"

#include <QWidget>
#include <QStringList>

#include <array>
#include <functional>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QTimer;

namespace ros {


// The 13 weight columns in box order, with their default values.
struct WeightBox {
    const char* column;
    int defaultValue;
    bool shown;
};
const std::array<WeightBox, 13>& WeightBoxes();

// The trial entries of a stored 最適化試行回数: six places, missing ones
// empty.
QStringList TrialEntries(const QString& stored);
// The count a trial text stands for: its leading number (blanks skipped),
// 0 when there is none, at most 32767 and at least 0.
int TrialCount(const QString& text);
// The stored form of the buttons' counts: each entry as its count
// (empty ones stay empty), followed by ",".
QString TrialStoreText(const QStringList& entries);

class frm最適化荷重設定 : public QWidget {
public:
    explicit frm最適化荷重設定(QWidget* parent = nullptr);
    ~frm最適化荷重設定() override;

    void Form_Load();
    void Timer_Load_Timer();
    void Timer_Go_Timer();
    void カウントダウン停止();
    // キャンセル (also Esc and the close box): closes the window, no run
    // starts; the weights are written as on every close but the one at a
    // run's end (the run's start wrote them).
    void cmdClose_Click();
    void cmd最適化_Click(int i);
    void cmd値設定_荷重_Click(int i);
    void cmb優先勤務_Click();
    void cmb優先勤務倍率_Click(int i);
    void lblHlp_Click();
    // Writes the weight boxes to the row; false after showing the error.
    bool WriteBoundRow();
    bool countdownRunning() const;

    std::array<QComboBox*, 13> cmb最適化荷重{};
    std::array<QLabel*, 13> weightLabels{};
    QComboBox* cmb優先勤務 = nullptr;
    std::array<QComboBox*, 2> cmb優先勤務倍率{};
    QComboBox* cmd試行回数 = nullptr;
    std::array<QPushButton*, 3> cmd最適化{};
    std::array<int, 3> runTrials{};          // the tags of the run buttons
    std::array<QString, 3> runTrialTexts{};  // the entries as stored
    QPushButton* cmdClose = nullptr;
    std::array<QPushButton*, 2> cmd値設定_荷重{};
    QLabel* lblTime = nullptr;
    int lblTimeTag = 7000;
    QLabel* lblHlp = nullptr;
    QLabel* lbl最適化荷重 = nullptr;
    QLabel* lbl試行回数 = nullptr;
    QFrame* fr開閉メニュー = nullptr;
    QFrame* fr最適化 = nullptr;
    QFrame* fr優先勤務 = nullptr;
    QTimer* Timer_Go = nullptr;
    QTimer* Timer_Load = nullptr;
    int current = 0;  // the run of the opener's index

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void paintCurrent(int i);
    void refreshPriorityTip();
    // Stores count n for run i with the other runs' counts; false after
    // the window's box told the refused write.
    bool writeTrials(int i, int n);
    QStringList storedTrials_;  // the trial entries as the opening read them
    bool loaded_ = false;
    bool running_ = false;
    bool armed_ = false;    // the start-up step has run
    bool stopped_ = false;  // stopped by the user: nothing starts the countdown again
    bool ended_ = false;  // the run has returned: the window closes
    bool closing_ = false;  // a close is being handled
    bool closed_ = false;   // a close was accepted
};

// mnuOptimize(index): opens the window for run index (0..2), modal, and
// returns when it is gone.
void ShowOptimiseWeights(int index);

}  // namespace ros
