// The shift-kind window on the ward sample (both tabs), each input dialog
// opened on one of its cells, and the group picker, written to
// <build>/screenshots/shift_kind_*.png.
#include "common/flex_grid_ui.h"
#include "editors/conditions/condition_dialogs_ui.h"
#include "editors/conditions/group_picker.h"
#include "editors/conditions/input_dialogs.h"
#include "editors/conditions/sequence_grids.h"
#include "editors/conditions/shift_kind_editor_ui.h"
#include "editors/conditions/shift_kind_table.h"
#include "editors/conditions/ward_sample.h"  // the tests' fixture
#include "pictures/picture_path.h"
#include "platform/ui/qt_ui_ui.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

namespace ros::test {
namespace {

// Grabs the main window directly and its dialogs through a timer, since a modal call does not
// return until its dialog closes. The dialogs take their input from the shared gDialog: the test
// selects a cell, fills the target, fields or value, arms grabNextDialog and then opens the
// dialog. Values left in gDialog carry over to the next dialog, so each step resets what differs.
// Every dialog is rejected, never accepted.
class ShiftKindPicture : public WardSampleFixture {
protected:
    // Grabs the dialog the next modal call opens, then closes it with Esc.
    void grabNextDialog(const QString& file)
    {
        // The 50 ms count starts here but the timer fires only in an event loop, normally the
        // dialog's own. The name is copied because the argument may be a temporary.
        QTimer::singleShot(50, [file] {
            QWidget* w = QApplication::activeModalWidget();
            // With no modal widget up, nothing is written and the test does not fail here.
            if (!w) return;
            w->grab().toImage().save(PicturePath(file));
            if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
        });
    }
    QtUi qtUi;
};

TEST_F(ShiftKindPicture, TabsDialogsAndGroupPicker)
{
    ScopedUi scoped(&qtUi);
    InstallConditionDialogs(qtUi);
    frm勤務種別 w;
    w.resize(1100, 640);
    w.show();
    QApplication::processEvents();
    ASSERT_TRUE(w.grab().toImage().save(PicturePath(QStringLiteral("shift_kind_tab1.png"))));
    w.selectTab(2);
    QApplication::processEvents();
    ASSERT_TRUE(w.grab().toImage().save(PicturePath(QStringLiteral("shift_kind_tab2.png"))));

    GridData& k = w.editor().kinds;
    // Text() reads the current cell, so row and column must be set before the fields are built
    // from it.
    k.setRow(4);  // 夜勤
    k.setCol(kcol::勤務名);
    // The text dialog runs without a target grid; the list and time dialogs below get k.
    gDialog.InputTarget = nullptr;
    gDialog.InputFields = TextDialogFields(k.Text(), 0, 10, QStringLiteral("勤務名"));
    grabNextDialog(QStringLiteral("shift_kind_text_dialog.png"));
    OpenTextDialog();
    gDialog.InputTarget = &k;
    // The row stays at 4, so the text, list and time dialogs show three columns of one shift kind.
    k.setCol(kcol::区分);
    gDialog.InputFields = {QString(), QString(), QStringLiteral("半"), QStringLiteral("休")};
    gDialog.InputValue = Value(k.Text());
    grabNextDialog(QStringLiteral("shift_kind_list_dialog.png"));
    OpenListDialog();
    k.setCol(kcol::開始時刻);
    // The cell text and six numbers split into seven fields, so the text itself must not contain a
    // tab.
    gDialog.InputFields = (k.Text() + QStringLiteral("\t0\t23\t1\t0\t55\t5")).split(QLatin1Char('\t'));
    grabNextDialog(QStringLiteral("shift_kind_time_dialog.png"));
    OpenTimeDialog();

    GridData& kinsi = w.editor().kinsi;
    kinsi.setRow(1);
    kinsi.setCol(1);
    gDialog.InputTarget = &kinsi;
    gDialog.InputValue = Value(kinsi.Text());
    gDialog.InputFields = QStringLiteral("*\t-\t早\t日\t遅\t夜\t明\t公\t有\t半").split(QLatin1Char('\t'));
    grabNextDialog(QStringLiteral("shift_kind_abbr_dialog.png"));
    OpenAbbrDialog();

    // The flag dialog on a block of masks (1 and 3: 早 ticked, 日 grey).
    GridData flags(3, 3);
    flags.setFillStyle(GridData::Fill::Repeat);
    // 1 is binary 01 and 3 is 11: the first flag is set in both cells and so ticked, the second in
    // only one and so grey.
    flags.setTextMatrix(1, 1, QStringLiteral("1"));
    flags.setTextMatrix(1, 2, QStringLiteral("3"));
    flags.setRow(1);
    flags.setCol(1);
    // Extends the block from (1, 1) to (1, 2); without it only the mask 1 would be selected and no
    // flag would be mixed.
    flags.setColSel(2);
    gDialog.InputTarget = &flags;
    grabNextDialog(QStringLiteral("shift_kind_flag_dialog.png"));
    OpenFlagDialog();

    // The group picker is modal too, so it needs its own timer; the earlier ones each fired once.
    grabNextDialog(QStringLiteral("shift_kind_group_picker.png"));
    QTimer::singleShot(30, [] {});
    PickGroup(Value(2), QStringLiteral("グループ一覧"));
    w.hide();
}

}  // namespace
}  // namespace ros::test
