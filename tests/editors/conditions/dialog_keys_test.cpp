// Enter and Esc in the real pickers and input dialogs: Enter confirms from
// the dialog's own control, Esc answers as its cancel button does (the
// answers the callers read as Ok and as Cancel).
#include "common/state.h"
#include "editors/conditions/condition_dialogs_ui.h"
#include "editors/conditions/pickers_ui.h"
#include "platform/ui/qt_ui_ui.h"
#include "ward_sample.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QTimer>

namespace ros::test {
namespace {

struct KeyCase {
    const char* dialog;
    const char* request;
    const char* inputList;  // gDialog.InputList
    const char* value;      // gDialog.InputValue
    const char* control;    // the child that has the key; "" the focused one
    int key;
    const char* answer;     // the answer as text; "false" for Cancel
};

class DialogKeys : public WardSampleFixture {
protected:
    // Runs the dialog; once it shows, the key goes to its control. A
    // dialog the key did not close is closed, and the test fails.
    Value press(const KeyCase& c, bool* stuck)
    {
        *stuck = false;
        QTimer::singleShot(0, [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w) return;
            QWidget* target = *c.control ? w->findChild<QWidget*>(QString::fromUtf8(c.control)) : w->focusWidget();
            if (!target) target = w;
            QKeyEvent k(QEvent::KeyPress, c.key, Qt::NoModifier);
            QApplication::sendEvent(target, &k);
            if (w->isVisible()) {
                *stuck = true;
                if (auto* d = qobject_cast<QDialog*>(w)) d->done(QDialog::Rejected);
            }
        });
        return qtUi.decide(QString::fromUtf8(c.dialog), Value(QString::fromUtf8(c.request)));
    }
    QtUi qtUi;
};

TEST_F(DialogKeys, EnterConfirmsAndEscCancelsInEveryPickerAndInputDialog)
{
    ScopedUi scoped(&qtUi);
    InstallConditionDialogs(qtUi);
    InstallPickerWindows(qtUi);
    const KeyCase cases[] = {
        {"frm入力_時刻", "時刻入力", "08:30", "", "時", Qt::Key_Return, "8\t30"},
        {"frm入力_時刻", "時刻入力", "08:30", "", "分", Qt::Key_Escape, "false"},
        {"frm入力_リスト", "リスト入力", "\t1\t2\t3", "", "cmbリスト", Qt::Key_Enter, "1"},
        {"frm入力_リスト", "リスト入力", "\t1\t2\t3", "", "cmbリスト", Qt::Key_Escape, "false"},
        {"frm入力_文字", "文字入力", "ab\t0\t10", "", "Text1", Qt::Key_Return, "ab"},
        {"frm入力_文字", "文字入力", "ab\t0\t10", "", "Text1", Qt::Key_Escape, "false"},
        {"frm入力_略称", "略称入力", "\t早\t日", "早", "cmb勤務名リスト", Qt::Key_Return, "早"},
        {"frm入力_略称", "略称入力", "\t早\t日", "早", "cmb勤務名リスト", Qt::Key_Escape, "false"},
        {"frm入力_リストボックス", "一覧\nA\nB", "", "", "lstItem", Qt::Key_Return, "0\t0"},
        {"frm入力_リストボックス", "一覧\nA\nB", "", "", "lstItem", Qt::Key_Escape, "1\t0"},
        {"frmグループ", "グループ一覧", "", "", "flx_Groupe", Qt::Key_Escape, ""},
        {"frm入力_勤務リスト", "緩和不可リスト", "", "", "lstKinmu", Qt::Key_Escape, "false"},
    };
    for (const KeyCase& c : cases) {
        gDialog.InputList = QString::fromUtf8(c.inputList);
        gDialog.InputValue = *c.value ? Value(QString::fromUtf8(c.value)) : Value();
        gDialog.InputTarget = nullptr;
        gDialog.DialogParam = QStringLiteral("1");
        bool stuck = false;
        const Value a = press(c, &stuck);
        const std::string what = std::string(c.dialog) + (c.key == Qt::Key_Escape ? " Esc" : " Enter");
        EXPECT_FALSE(stuck) << what << ": the key left the dialog open";
        if (std::string(c.answer) == "false")
            EXPECT_TRUE(a.kind() == Value::Kind::Bool && !a.asBool()) << what << ": " << a.debugText().toStdString();
        else
            EXPECT_EQ(a.toText(), QString::fromUtf8(c.answer)) << what;
    }
    // The kinds list confirms with the ticks as they are.
    bool stuck = false;
    const Value ticks = press({"frm入力_勤務リスト", "緩和不可リスト", "", "", "lstKinmu", Qt::Key_Return, ""}, &stuck);
    EXPECT_FALSE(stuck);
    EXPECT_TRUE(ticks.toText().contains(QLatin1Char(','))) << ticks.toText().toStdString();
    // The multiple group choice: Enter is Ok (0), Esc Cancel (1).
    for (const auto& [key, first] : {std::pair{int(Qt::Key_Return), QStringLiteral("0")}, std::pair{int(Qt::Key_Escape), QStringLiteral("1")}}) {
        const Value g = press({"frmグループ_Multi", "", "", "", "lst_Groupe", key, ""}, &stuck);
        EXPECT_FALSE(stuck) << key;
        EXPECT_EQ(g.toText().section(QLatin1Char('\t'), 0, 0), first) << key;
    }
}

}  // namespace
}  // namespace ros::test
