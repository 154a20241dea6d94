// frmベストシフトリスト: the candidates of the best-shift store with their
// figures in the block 今期 or 累計, the warnings of the restored candidate
// as links to their reports, restore by button or double-click, sort by
// any column, and a copy of the visible columns. One modeless window at a
// time, unloaded with the other windows of a run.
#pragma once

#include <QString>
#include <QWidget>

#include <array>
#include <vector>

class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace ros {

struct BestShiftStore;

// A figure as the list shows it: cut (never rounded) after the third
// decimal, "0.000"; a text that is not a number stays as it is.
QString BestShiftFigureText(const QString& stored);

class frmベストシフトリスト : public QWidget {
public:
    // The candidates of shown, which outlives the window; analysis: the
    // window's analysis form ("シフト表解析", no restore button); the
    // opener decides it.
    explicit frmベストシフトリスト(const BestShiftStore& shown, bool analysis = false, QWidget* parent = nullptr);

    void Form_Load();
    void OptVar_Click(int b);
    void DspAlertLink(int row);
    void alert_Click(const QString& caption);
    void cmdRestore_Click();
    void lstBestShiftList_Click();
    void ColumnClick(int column);
    void cmdCopyflx_Click();
    // The text of the visible columns, TAB after each cell, CR LF after
    // each line, the headers first.
    QString VisibleText() const;
    int columnOf(const QString& header) const;

    std::array<QRadioButton*, 2> OptVar{};
    QFrame* frOpt = nullptr;
    int optTag = 0;
    QLabel* lblHeading = nullptr;
    QLabel* lblValue = nullptr;
    QPushButton* cmdRestore = nullptr;
    QTreeWidget* lstBestShiftList = nullptr;
    QLabel* lblStatus = nullptr;
    QFrame* frAlert = nullptr;
    QLabel* alertTemplate = nullptr;
    std::vector<QLabel*> alert;  // the links, template excluded
    QPushButton* cmdClose = nullptr;
    QPushButton* cmdCopyflx = nullptr;
    int lastSortColumn = -1;
    int lastSortOrder = 0;

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void paintOption(int b);
    // The work of a link and of シフト復元, inside their commands.
    void openWarning(const QString& caption);
    void restoreSelected();
    bool working_ = false;  // a command of its own asks or works
    const BestShiftStore* shown_;
    bool analysis_;
};

// The window in use (nullptr when none).
frmベストシフトリスト* bestShiftListWindow();
// Shows the list of shown's candidates modeless (a new window replaces an
// open one); analysis gives the analysis form.
void ShowBestShiftList(const BestShiftStore& shown, bool analysis = false);
// Unloads the window when it is open.
void UnloadBestShiftList();

}  // namespace ros
