// The member-condition windows on the ward sample (planned days off,
// impossible shifts in both input methods, reservations with frames) and
// the three pickers, written to <build>/screenshots/member_*.png.
#include "common/flex_grid_ui.h"
#include "common/state.h"
#include "editors/conditions/analysis_viewer_ui.h"
#include "editors/conditions/condition_dialogs_ui.h"
#include "editors/conditions/impossible_shift_editor_ui.h"
#include "editors/conditions/pickers.h"
#include "editors/conditions/pickers_ui.h"
#include "editors/conditions/planned_days_off_editor_ui.h"
#include "editors/conditions/reservation_editor_ui.h"
#include "editors/conditions/ward_sample.h"  // the tests' fixture
#include "pictures/picture_path.h"
#include "platform/ui/qt_ui_ui.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

namespace ros::test {
namespace {

// Drives windows of two sorts. Plain windows go through shoot, which shows, paints and saves them
// directly. Modal ones block their caller, so grabNextDialog arms a timer first, and the timer
// grabs and closes the dialog from inside its own event loop. Between pictures the test changes
// the settings tables and gDialog.DialogParam, so each change must come before the window or call
// meant to show it.
class MemberConditionPicture : public WardSampleFixture {
protected:
    // Call it just before the modal call, once per dialog. If no modal widget is up after 50 ms it
    // writes nothing, and a dialog appearing later would stay open.
    void grabNextDialog(const QString& file)
    {
        // The name is captured by value, because the caller's temporary string is gone when the
        // timer fires.
        QTimer::singleShot(50, [file] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w) return;
            w->grab().toImage().save(PicturePath(file));
            // Rejecting ends the dialog's event loop and lets the blocked call in the test return.
            if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
        });
    }
    // A failed assertion returns from shoot only; the test body carries on with the next window.
    template <class W>
    void shoot(W& w, const QString& file, int width, int height)
    {
        w.resize(width, height);
        w.show();
        QApplication::processEvents();
        ASSERT_TRUE(w.grab().toImage().save(PicturePath(file)));
    }
    // A fixture member, so it outlives each ScopedUi in the test body that points to it.
    QtUi qtUi;
};

TEST_F(MemberConditionPicture, EditorsAndPickers)
{
    ScopedUi scoped(&qtUi);
    InstallConditionDialogs(qtUi);
    InstallPickerWindows(qtUi);
    // Messages the windows raise on the sample are answered silently.
    ScriptedUi quiet;
    quiet.allowAnyMsg();
    {
        frm予定休み w;
        shoot(w, QStringLiteral("member_planned_days_off.png"), 760, 640);
    }
    Cn().execute(QStringLiteral("UPDATE \"T_基本設定\" SET \"不可_NUM_FLAG\" = 1"));
    Cn().execute(QStringLiteral("UPDATE \"T_設定値\" SET \"不可勤務入力方法\" = 'フラグ入力'"));
    Cn().execute(QStringLiteral("INSERT INTO \"T_Work_予約\" (\"ID\", \"日付\", \"勤務\") VALUES (3001, 3, 4)"));
    {
        frm不可勤務 w;
        shoot(w, QStringLiteral("member_impossible_flags.png"), 1280, 760);
        // Changed after the flags picture is taken, so the 5 is absent there but present in the
        // data both analysis calls receive.
        w.grid()->data().setTextMatrix(1, 2, QStringLiteral("5"));
        ScopedUi real(&qtUi);
        gDialog.DialogParam = QStringLiteral("個人別不可勤務");
        grabNextDialog(QStringLiteral("member_analysis_personal.png"));
        ShowAnalysisViewer(w.grid()->data());
        gDialog.DialogParam = QStringLiteral("勤務可能人数");
        grabNextDialog(QStringLiteral("member_analysis_counts.png"));
        ShowAnalysisViewer(w.grid()->data());
    }
    // The first frm不可勤務 is already destroyed; the next one is constructed under the other input
    // method.
    Cn().execute(QStringLiteral("UPDATE \"T_設定値\" SET \"不可勤務入力方法\" = '略称入力'"));
    {
        frm不可勤務 w;
        shoot(w, QStringLiteral("member_impossible_abbreviations.png"), 1280, 760);
    }
    {
        frm予約勤務 w;
        w.editor().setBorder(QStringLiteral("12"));
        w.refresh();
        shoot(w, QStringLiteral("member_reservations.png"), 1280, 760);
    }
    ScopedUi back(&qtUi);
    grabNextDialog(QStringLiteral("member_group_multi.png"));
    PickGroups(Value(QStringLiteral("1, 3")));
    grabNextDialog(QStringLiteral("member_list_box.png"));
    // Setting this after arming the timer is fine: the timer cannot fire until PickListLine runs
    // an event loop.
    gDialog.DialogParam = QStringLiteral("4");
    PickListLine(QStringLiteral("勤務番号リスト"), {QStringLiteral("  1\t早\t早番"), QStringLiteral("  2\t日\t日勤"),
                                                    QStringLiteral("  3\t遅\t遅番"), QStringLiteral("  4\t夜\t夜勤")});
    grabNextDialog(QStringLiteral("member_kinmu_list.png"));
    PickKinmuList(QStringLiteral("要員設定"));
}

}  // namespace
}  // namespace ros::test
