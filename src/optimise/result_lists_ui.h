// The two list windows the creation subsystem fills: frmリスト結果, the
// run's warning summary with a click on a marked line opening its report,
// and frmリストボックス_交換, the exchange partners of one member with the
// exchange and its undo carried out on the roster and the sheet.
#pragma once

#include <QDialog>
#include <QStringList>
#include <QWidget>

#include <array>

class QFrame;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace ros {

class frmリスト結果 : public QWidget {
public:
    explicit frmリスト結果(QWidget* parent = nullptr);
    void Form_Load();
    // Fill from the summary (the list cleared first).
    void Fill(const QString& desc, const QStringList& items);
    void lstResult_Click(int row);

    QPlainTextEdit* txtDesc = nullptr;
    QListWidget* lstResult = nullptr;
    QPushButton* cmdClose = nullptr;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void layOut();
    // The report of a marked line, inside the line's command.
    void openLine(int row);
};

class frmリストボックス_交換 : public QDialog {
public:
    explicit frmリストボックス_交換(QWidget* parent = nullptr);
    void Form_Load();
    // What the survey puts in: the target line, the lines, the list
    // enabled; the window's size follows refusedIncluded.
    void Fill(const QString& top, const QStringList& items, bool refusedIncluded);
    void lstItem_Click(int row);
    void cmdOk_Click(int index);
    void hlp_Click();
    // The placement at point p (global), kept on the available screen.
    void PlaceAt(const QPoint& p);

    QLabel* lblPromptTop = nullptr;
    QLabel* lblPromptBottom = nullptr;
    QFrame* frList = nullptr;
    QListWidget* lstItem = nullptr;
    std::array<QPushButton*, 3> cmdOk{};
    QLabel* hlp交換可能勤務リスト = nullptr;
    QString selected;
    int m = 0, i = 0, d = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QString fieldsText(int last) const;
    void setPrompt(const QString& text, const QColor& colour);
    void exchange();
    void blink();
    void setButton(int index, bool on);
};

// frmリスト結果 while it exists (nullptr when none).
frmリスト結果* resultListWindow();

}  // namespace ros
