// The tally window frm集計 ("集計表"): nine tabs over the stored rosters of
// a date range: the staff of one day, one member's days, six crosstabs
// per member in report lists whose numbers sort by value, and all stored
// shift rows in a grid that edits T_勤務表. Each tab copies to the
// clipboard; the window remembers its tab, size and column widths in
// T_設定値. It reads through a connection of its own, keyed like every
// other, and never yields while a query runs.
#pragma once

#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "reports/tally_queries.h"
#include "store/schema.h"

#include <QDialog>
#include <QStringList>

#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QTableView;
class QTimer;
class QTreeWidget;
class QWidget;

namespace ros {

class RecordsetModel;

class frm集計 : public QDialog {
public:
    explicit frm集計(QWidget* parent = nullptr);
    ~frm集計() override;

    void Form_Load();
    void Timer_Bigin_Timer();
    void TabStrip1_Click();
    // The refresh of a tab's date pickers (index 0 or 1: the same query).
    void DTP_Change(int tab);
    void cmb個人別_Click();
    void cmb勤務_Click();
    void cmb氏名_Click();
    // A list's column heading clicked (0 is the "No" column).
    void LstV_ColumnClick(int tab, int column);
    // A grid's column heading clicked (-1: no order).
    void DataGrid_HeadClick(int tab, int column);
    void cmdCopy_Click(int index);
    // Keys of the all-shift-data grid; false when the key is to be dropped.
    bool DataGrid_全勤務データ_KeyDown(int keyCode);
    void cmdClose_Click(int index);

    // Column widths of every tab into the width texts; the stored widths of
    // a grid tab laid on it (or its columns fitted).
    void SaveColumnWidths();
    void ApplyColumnWidths(int tabIndex);
    void FillListView(QTreeWidget* list, const schema::CrosstabQuery& q, const QString& widths);
    // The progress bar: "show" (value, min, max), "disp" or "" (row), "close".
    void ShowProgress(const QString& mode, int a = 0, int b = 0, int c = 0);

    int tabNo() const { return tabNo_; }
    bool switching() const { return switching_; }
    const QStringList& widthTexts() const { return widths_; }
    db::Recordset& currentResult() { return rs_; }
    QTableView* grid(int tab) const { return DataGrid[tab]; }
    QTreeWidget* list(int tab) const { return LstV[tab]; }

    QTabBar* TabStrip1 = nullptr;
    QStackedWidget* stack = nullptr;
    QWidget* fraTabStrip[9] = {};
    QDateEdit* DTP[9][2] = {};
    QComboBox* cmb個人別 = nullptr;
    QComboBox* cmb勤務 = nullptr;
    QComboBox* cmb氏名 = nullptr;
    QTreeWidget* LstV[9] = {};
    QTableView* DataGrid[9] = {};
    QPushButton* cmdCopy[9] = {};
    QPushButton* cmdClose[2] = {};
    QLabel* lblBottom = nullptr;
    QProgressBar* Prg = nullptr;
    QTimer* Timer_Bigin = nullptr;
    QTimer* Timer_Unload = nullptr;

protected:
    // Esc and the close box press 閉じる; a reject() that reaches the
    // window otherwise closes it through its unload step too (and the wait
    // for the window ends).
    void reject() override { close(); }
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void build();
    void loadTab(int index);
    TallyRange range(int tab) const;
    void setRange(int tab, const TallyRange& r);
    // Open a query into the current result set (detaching the grids shown
    // from it) or into a grid's own throw-away result set, and bind it.
    bool openCurrent(const TallyQuery& q, bool readOnly);
    void bindGrid(int tab, db::Recordset& rs, bool editable);
    void detachGridsOf(const db::Recordset& rs);
    TallyQuery gridQuery(int tab) const;
    void refreshList(int tab, bool saveWidths);
    void Form_Unload();

    int tabNo_ = 1;
    bool switching_ = false;
    bool loaded_ = false;
    bool unloaded_ = false;
    QStringList widths_;
    db::Connection cn_;
    db::Recordset rs_;
    db::Recordset sortRs_[9];
    std::unique_ptr<RecordsetModel> models_[9];
    const db::Recordset* boundTo_[9] = {};
    int gridTag_[9] = {};
    int listTag_[9] = {};
};

// The menu command's window: shown modeless and waited for until closed
// (the editor frame's show step).
void ShowTallyWindow();

}  // namespace ros
