// Enter and Esc in the real pickers and input dialogs: Enter confirms from
// the dialog's own control, Esc answers as its cancel button does (the
// answers the callers read as Ok and as Cancel).
#include "common/colour_palette_ui.h"
#include "common/flex_grid_ui.h"
#include "common/state.h"
#include "editors/conditions/condition_dialogs_ui.h"
#include "editors/conditions/pickers_ui.h"
#include "platform/ui/qt_ui_ui.h"
#include "ward_sample.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QTimer>

#include <vector>

namespace ros::test {
namespace {

struct KeyCase {
    const char* dialog;
    const char* request;
    const char* inputList;  // gDialog.InputFields, TAB between fields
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
        {"frm入力_リストボックス", "一覧", "A\tB", "", "lstItem", Qt::Key_Return, "0\t0"},
        {"frm入力_リストボックス", "一覧", "A\tB", "", "lstItem", Qt::Key_Escape, "1\t0"},
        {"frmグループ", "グループ一覧", "", "", "flx_Groupe", Qt::Key_Escape, ""},
        {"frm入力_勤務リスト", "緩和不可リスト", "", "", "lstKinmu", Qt::Key_Escape, "false"},
    };
    for (const KeyCase& c : cases) {
        gDialog.InputFields = QString::fromUtf8(c.inputList).split(QLatin1Char('\t'));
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

// Each picker and input dialog opens with the keyboard in its field: the
// arrow keys and typing act at once, Enter still confirms.
TEST_F(DialogKeys, EveryPickerAndInputDialogOpensWithTheFocusInItsField)
{
    ScopedUi scoped(&qtUi);
    InstallConditionDialogs(qtUi);
    InstallPickerWindows(qtUi);
    const struct {
        const char* dialog;
        const char* request;
        const char* inputList;
        const char* value;
        const char* field;
    } cases[] = {
        {"frm入力_時刻", "時刻入力", "08:30", "", "時"},
        {"frm入力_リスト", "リスト入力", "\t1\t2\t3", "", "cmbリスト"},
        {"frm入力_文字", "文字入力", "ab\t0\t10", "", "Text1"},
        {"frm入力_略称", "略称入力", "\t早\t日", "早", "cmb勤務名リスト"},
        {"frm入力_リストボックス", "一覧", "A\tB", "", "lstItem"},
        {"frmグループ", "グループ一覧", "", "", "flx_Groupe"},
        {"frm入力_勤務リスト", "緩和不可リスト", "", "", "lstKinmu"},
        {"frmグループ_Multi", "", "", "", "lst_Groupe"},
    };
    for (const auto& c : cases) {
        gDialog.InputFields = QString::fromUtf8(c.inputList).split(QLatin1Char('\t'));
        gDialog.InputValue = *c.value ? Value(QString::fromUtf8(c.value)) : Value();
        gDialog.InputTarget = nullptr;
        gDialog.DialogParam = QStringLiteral("1");
        QString focused = QStringLiteral("(no dialog)");
        QTimer::singleShot(0, [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w) return;
            QWidget* f = w->focusWidget();
            // a control's own inner editor counts as the control
            while (f && f != w && f->objectName() != QString::fromUtf8(c.field)) f = f->parentWidget();
            focused = f && f != w ? f->objectName() : (w->focusWidget() ? w->focusWidget()->objectName() : QString());
            if (auto* d = qobject_cast<QDialog*>(w)) d->done(QDialog::Rejected);
        });
        qtUi.decide(QString::fromUtf8(c.dialog), Value(QString::fromUtf8(c.request)));
        EXPECT_EQ(focused, QString::fromUtf8(c.field)) << c.dialog;
    }

    // The keys act at once: Down moves the abbreviation list to the next
    // entry, digits replace the hours, End goes to the list's last line.
    const struct {
        const char* dialog;
        const char* inputList;
        const char* value;
        std::vector<int> keys;
        const char* answer;
    } typed[] = {
        {"frm入力_略称", "\t早\t日", "早", {Qt::Key_Down, Qt::Key_Return}, "日"},
        {"frm入力_時刻", "08:30", "", {Qt::Key_9, Qt::Key_Return}, "9\t30"},
        {"frm入力_時刻", "08:30", "", {Qt::Key_Up, Qt::Key_Return}, "9\t30"},
        // A line holding a line break is one row: the last row is the last line.
        {"frm入力_リストボックス", "  1 早\n番\t  2 日勤", "", {Qt::Key_End, Qt::Key_Return}, "0\t1"},
    };
    for (const auto& t : typed) {
        gDialog.InputFields = QString::fromUtf8(t.inputList).split(QLatin1Char('\t'));
        gDialog.InputValue = *t.value ? Value(QString::fromUtf8(t.value)) : Value();
        bool stuck = false;
        QTimer::singleShot(0, [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w) return;
            for (int key : t.keys) {
                QWidget* f = w->focusWidget() ? w->focusWidget() : w;
                const QString text = key == Qt::Key_9 ? QStringLiteral("9") : QString();
                QKeyEvent k(QEvent::KeyPress, key, Qt::NoModifier, text);
                QApplication::sendEvent(f, &k);
                if (!w->isVisible()) break;
            }
            if (w->isVisible()) {
                stuck = true;
                if (auto* d = qobject_cast<QDialog*>(w)) d->done(QDialog::Rejected);
            }
        });
        const Value a = qtUi.decide(QString::fromUtf8(t.dialog), Value(QStringLiteral("入力")));
        EXPECT_FALSE(stuck) << t.dialog;
        EXPECT_EQ(a.toText(), QString::fromUtf8(t.answer)) << t.dialog;
    }
}

// Enter in the colour palette is Ok: the colour of the current row is
// chosen, as with a double-click.
TEST_F(DialogKeys, EnterInTheColourPaletteChoosesTheCurrentColour)
{
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        gDialog.DialogValue = Value(3);
        gDialog.DialogOk = false;
        frmColorPalette w;
        w.show();
        QApplication::processEvents();
        ASSERT_EQ(w.focusWidget(), w.flx_ColorPalette()) << "the colours have the keyboard";
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(w.focusWidget(), &down);
        QKeyEvent enter(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(w.focusWidget(), &enter);
        EXPECT_FALSE(w.isVisible()) << key;
        EXPECT_EQ(w.result(), Value(4)) << key;
        EXPECT_TRUE(gDialog.DialogOk) << key;
    }
}

}  // namespace
}  // namespace ros::test
