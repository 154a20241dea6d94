// A cell of the roster sheet still being typed in when the planner clicks a
// button of the main window: the command first ends the edit, which runs
// as if the cell had been left, and then works on the sheet as the planner
// sees it. The edit runs once, before the command, whether the roster
// window lost the focus to the click first (the close that queued the
// edit came before the command) or not; nothing of it runs inside the
// command's own waits (a run that protects the sheet and shows its
// notices met the protection box there and stalled). An editor opened and
// left as it was writes nothing.
#include "app/app_window.h"
#include "app/commands.h"
#include "app/main_form_ui.h"
#include "common/window_order_ui.h"
#include "model/workbook/workbook_bridge.h"
#include "model/workbook/workbook_handles.h"
#include "platform/sheet/sheet_window_ui.h"
#include "support/fixture.h"
#include "support/scripted_ui.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

namespace ros::test {
namespace {

// A member's cell of the roster sheet.
constexpr int kEditRow = 12, kEditCol = 6;

class RosterCellEditCommandTest : public StateFixture {
protected:
    RosterCellEditCommandTest()
    {
        xlApp = GetXlApp();
        xlBook = &xlApp->addWorkbook(QStringLiteral("shift.xlsm"));
        xlSheet = &xlBook->addSheet(RosterSheetName(), 60, 40);
        xlSheet->setValue(kEditRow, kEditCol, Value(QStringLiteral("日")));
        xlApp->onSheetChange([this](xl::Worksheet& s, const xl::Range& r) {
            if (r.row() == kEditRow && r.column() == kEditCol) edits << s.text(kEditRow, kEditCol);
        });
        // The create button's command as a run meets the sheet: it reads
        // it, protects it and shows its notices (the event loop runs).
        RegisterCommand(QStringLiteral("cmd勤務表作成"), [this](int) {
            atStart = edits;
            seen = xlSheet->text(kEditRow, kEditCol);
            xlSheet->protect();
            for (int i = 0; i < 5; ++i) QApplication::processEvents();
            xlSheet->unprotect();
            during = edits.mid(atStart.size());
        });
    }
    ~RosterCellEditCommandTest() override
    {
        setAppWindow(nullptr);
        ClearCommands();
        ReleaseXlApps();
    }
    // The roster window beside the main window, the cell's editor open in
    // it with the focus.
    QLineEdit* openEditor(frm勤務管理& form)
    {
        setAppWindow(&form);
        form.showRosterWindow();
        auto* w = dynamic_cast<xl::SheetWindow*>(RosterWindow());
        if (!w) return nullptr;
        form.show();
        QApplication::setActiveWindow(w);
        w->flush();
        QApplication::processEvents();
        xl::SheetPane* main = w->pane(xl::SheetPane::Main);
        const QModelIndex at = w->model().index(kEditRow - 1, kEditCol - 1);
        main->setCurrentIndex(at);
        main->edit(at);
        auto* e = qobject_cast<QLineEdit*>(main->indexWidget(at));
        if (e) e->setFocus();
        return e;
    }

    QStringList edits, atStart, during;
    QString seen;
};

TEST_F(RosterCellEditCommandTest, TheCellBeingTypedInIsWrittenOnceBeforeTheCommand)
{
    const QString before = xlSheet->text(kEditRow, kEditCol);
    ASSERT_NE(before, QStringLiteral("夜"));
    struct Case {
        const char* name;
        bool typed;
        bool rosterLostTheFocus;  // to the click, before it reaches the button
    };
    const Case cases[] = {
        {"typed", true, false},
        {"typed, the roster window lost the focus first", true, true},
        {"left as it opened", false, false},
        {"left as it opened, the roster window lost the focus first", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edits.clear();
        atStart.clear();
        during.clear();
        seen.clear();
        ScriptedUi ui;  // no box: a refused edit would ask
        frm勤務管理 form;
        QLineEdit* e = openEditor(form);
        ASSERT_NE(e, nullptr);
        if (c.typed) e->setText(QStringLiteral("夜"));
        if (c.rosterLostTheFocus) QApplication::setActiveWindow(&form);
        const QStringList written = c.typed ? QStringList{QStringLiteral("夜")} : QStringList();

        form.SetMenuEnabled(QStringLiteral("cmd勤務表作成"), true);
        QPushButton* create = form.button(QStringLiteral("cmd勤務表作成"));
        ASSERT_TRUE(create && create->isEnabled());
        create->click();
        EXPECT_EQ(atStart, written) << "the edit ran before the command";
        EXPECT_EQ(seen, c.typed ? QStringLiteral("夜") : before);
        EXPECT_EQ(during, QStringList()) << "no edit inside the command";
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        EXPECT_EQ(edits, written) << "nothing later";
        EXPECT_EQ(ui.messages().size(), 0u);
        EXPECT_FALSE(xlApp->isBusy()) << "no editor left open";
        form.closeRosterWindow();
        setAppWindow(nullptr);
        xlSheet->setValue(kEditRow, kEditCol, Value(before));
    }
}

}  // namespace
}  // namespace ros::test
