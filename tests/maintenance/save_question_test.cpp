/*
 * Checks when シフト保存確認 asks about an unsaved roster and what each answer does to gApp.ShiftUnsaved.
 * The fixture names cell B2 shift_データ数 and hands its sheet over through the global xlSheet. The
 * tests then vary that count and the flag, and script the answer.
 */
#include "maintenance/save_question.h"
#include "common/state.h"
#include "model/workbook/workbook_handles.h"
#include "platform/sheet/workbook.h"

#include "support/fixture.h"
#include "support/scripted_ui.h"

using namespace ros;

class SaveQuestionTest : public test::StateFixture {
protected:
    SaveQuestionTest() : book(app.addWorkbook(QStringLiteral("shift.xlsm"))), sheet(book.addSheet(QStringLiteral("人員配置表")))
    {
        book.addName(QStringLiteral("shift_データ数"), sheet.range(QStringLiteral("B2")));
        xlSheet = &sheet;
    }
    // xlSheet points into app's workbook, so the global handles are reset before the members are
    // destroyed.
    ~SaveQuestionTest() override { resetWorkbookHandles(); }
    // Declared first because book is made from app and sheet from book, and members are
    // initialised in this order.
    xl::Application app;
    xl::Workbook& book;
    xl::Worksheet& sheet;
};

TEST_F(SaveQuestionTest, AsksOnlyForAShownRosterThatIsNotStored)
{
    struct Case {
        Value count;
        bool unsaved;
    };
    const Case quiet[] = {{Value(0), true}, {Value(), true}, {Value("abc"), true}, {Value(12), false}};
    for (const Case& c : quiet) {
        sheet.range(QStringLiteral("B2")).setValue(c.count);
        gApp.ShiftUnsaved = c.unsaved;
        test::ScriptedUi ui;
        EXPECT_EQ(シフト保存確認(), answer::Ok) << c.count.debugText().toStdString();
        EXPECT_EQ(gApp.ShiftUnsaved, c.unsaved);
    }
    // No workbook at all: nothing to ask.
    xlSheet = nullptr;
    gApp.ShiftUnsaved = true;
    EXPECT_EQ(シフト保存確認(), answer::Ok);
}

TEST_F(SaveQuestionTest, NoUsesTheStoredDataAndCancelAbandons)
{
    sheet.range(QStringLiteral("B2")).setValue(Value(30));
    gApp.ShiftUnsaved = true;
    {
        test::ScriptedUi ui;
        ui.answerMsg(answer::Cancel, QStringLiteral("保存確認"));
        EXPECT_EQ(シフト保存確認(), answer::Cancel);
        EXPECT_TRUE(gApp.ShiftUnsaved);
        // The mask keeps the low three bits, so other flags in buttons do not disturb the
        // comparison.
        EXPECT_EQ(ui.messages().at(0).buttons & 7, btn::YesNoCancel);
    }
    test::ScriptedUi ui;
    ui.answerMsg(answer::No, QStringLiteral("シフトデータが保存されていません。"));
    EXPECT_EQ(シフト保存確認(), answer::No);
    EXPECT_FALSE(gApp.ShiftUnsaved);
}
