// The two progress windows of a creation run, drawn from the panels of
// run_progress: frm処理中 (try display, progress over the days, note line,
// remaining time, stop button) and frm最適化 (message, score, progress,
// stop button, fade-in). Both are modeless tool windows that can be dragged
// by their bodies and whose close is their stop button; they only draw,
// the time limit and the fade are decided by the panels on the clock.
#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace ros {

class frm処理中 : public QWidget {
public:
    explicit frm処理中(QWidget* parent = nullptr);
    void Form_Load();
    QLineEdit* txt試行 = nullptr;
    QProgressBar* PBar = nullptr;
    QLineEdit* txtMsg = nullptr;
    QLineEdit* txtErr = nullptr;
    QLineEdit* txt残分 = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* cmd中止 = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    // The close box is the stop button (refused once the stop is taken).
    void closeEvent(QCloseEvent* e) override;

private:
    QPoint dragFrom_;
};

class frm最適化 : public QWidget {
public:
    explicit frm最適化(QWidget* parent = nullptr);
    void Form_Load();
    QLabel* lblMsg = nullptr;
    QLabel* lblHensati = nullptr;
    QLabel* lbl標準偏差 = nullptr;
    QProgressBar* Prg = nullptr;
    QPushButton* cmd中止 = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    // The close box is the stop button.
    void closeEvent(QCloseEvent* e) override;

private:
    QPoint dragFrom_;
};

// Install the windows behind the panels (the program does at start).
void InstallRunWindows();
// The windows while they exist (tests and screenshots).
frm処理中* processingWindow();
frm最適化* optimiseWindow();

}  // namespace ros
