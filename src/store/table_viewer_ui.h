// frmTable: a table (or one of the program's own queries) of the current
// database in a data grid, read-only until "編集可" is ticked; edits go
// straight to the database through the shared recordset.
#pragma once

#include <QDialog>

class QCheckBox;
class QTableView;

namespace ros {

class RecordsetModel;

class frmTable : public QDialog {
public:
    enum class Source { Table, Query };
    // A table is accepted only when the database's catalogue has it; a
    // query text must come from the program itself, never from the user.
    frmTable(Source kind, const QString& text, QWidget* parent = nullptr);
    ~frmTable() override;

    QCheckBox* chkAllowEdit() const { return chk_; }
    QTableView* DataGrid_Table() const { return grid_; }
    RecordsetModel* model() const { return model_; }
    // Whether the rows could be read.
    bool opened() const { return opened_; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void applyEditSwitch();
    void deleteSelectedRows();

    QCheckBox* chk_;
    QTableView* grid_;
    RecordsetModel* model_ = nullptr;
    bool opened_ = false;
};

// The maintenance window's table list: shows the table modally. Afterwards
// gDialog.DialogValue is "change" when the user clicked into the grid, else
// the empty text.
void ShowTableViewer(const QString& tableName);
// The same on a query text of the program's own.
void ShowQueryViewer(const QString& selectText);

}  // namespace ros
