// frm保守 "保守": the housekeeping of the workplace database on four tabs:
// the database (path information, shared data folder, repair and
// compaction, import from the sibling product), the text colours of the
// palette, the table list (initialisation and imports, the members' stored
// shift data) and the random series.
#pragma once

#include <QDialog>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace ros {

class RosError;

class frm保守 : public QDialog {
public:
    // startTab: 0 データベース … 3 その他.
    explicit frm保守(int startTab, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return tabs_; }
    QTableWidget* tableList() const { return list_; }
    QTableWidget* colourTable() const { return colours_; }
    QComboBox* randomSeries() const { return random_; }
    QPlainTextEdit* pathInfo() const { return pathInfo_; }
    QFrame* memberPanel() const { return memberPanel_; }
    QComboBox* memberCombo() const { return memberCombo_; }
    bool marked(int page) const { return marks_[page]; }

    // The commands, as the controls call them (tests call them directly).
    void cmdCLose_Click();
    void cmd共有データベース指定_Click(int index);
    void cmdパス情報表示_Click();
    void cmdDbOptimize_Click();
    void cmdInportDataFromKalendra_Click();
    void flxColorTable_DblClick(int row, int col);
    void cmdSaveColor_Click();
    void cmb乱数系列_Click();
    void flx_TableList_DblClick(int row, int col);
    void cmd全て初期化_Click();
    void cmd全てインポート_Click();
    void cmd勤務初期化_Click();
    void cmd勤務インポート_Click();
    void lblClose_Click();

protected:
    void done(int r) override;

private:
    void buildDatabasePage(QWidget* page);
    void buildColourPage(QWidget* page);
    void buildTablePage(QWidget* page);
    void buildOtherPage(QWidget* page);
    void loadColours();
    void loadTableList();
    void loadRandomSeries();
    void openMemberPanel(bool importMode, const QString& source);
    QString chooseSource();
    QString colourSnapshot() const;
    void progress(int value, int max, const QString& status);
    // The box of a step of the table list (column col of table's row) that
    // an error ended.
    static void tableStepFailed(const QString& table, int col, const RosError& e);

    QTabWidget* tabs_ = nullptr;
    QPlainTextEdit* pathInfo_ = nullptr;
    QTableWidget* colours_ = nullptr;
    QTableWidget* list_ = nullptr;
    QComboBox* random_ = nullptr;
    QLabel* status_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QFrame* memberPanel_ = nullptr;
    QComboBox* memberCombo_ = nullptr;
    QPushButton* memberInit_ = nullptr;
    QPushButton* memberImport_ = nullptr;
    QFrame* sourceFrame_ = nullptr;
    QLineEdit* sourcePath_ = nullptr;
    QString colourLoaded_;
    bool loading_ = false;
    bool marks_[4] = {false, false, false, false};
};

// Show the window modally on a start tab; DataChanged is 1 afterwards when
// a page was marked.
void ShowMaintenanceWindow(int startTab);

}  // namespace ros
