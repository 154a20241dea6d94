// The roster the planner changed on the sheet is never lost on exit: a
// typed, pasted or cleared cell, a restored best shift and a cell still
// being typed in when the window is closed make the exit ask; No leaves the
// stored roster as it was, Yes stores the sheet's.
#include "app/commands.h"
#include "app/editor_frame.h"
#include "app/main_form_ui.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "app/workbook_events.h"
#include "common/change_keys.h"
#include "common/program_end.h"
#include "common/state.h"
#include "common/window_utils_ui.h"
#include "engine/run_entries.h"
#include "model/lookups.h"
#include "model/model_state.h"
#include "model/shift_kinds.h"
#include "model/workbook/workbook_bridge.h"
#include "model/workbook/workbook_handles.h"
#include "optimise/best_shift_store.h"
#include "optimise/optimiser.h"
#include "platform/sheet/sheet_window_ui.h"
#include "sheet_runs/loaded_optimiser.h"
#include "store/connections.h"
#include "store/db_release.h"
#include "store/password_file.h"
#include "support/best_shift_candidate.h"
#include "support/build_paths.h"
#include "support/fixture.h"
#include "support/scripted_ui.h"
#include "program_folder.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace ros::test {
namespace {

QString editsText(const char* s) { return QString::fromUtf8(s); }

// The ward sample with its newest month (December 2026) loaded at start,
// the roster window beside the main window; the cell of member row 1 on
// the 3rd is the one the planner changes.
class RosterEditsExitTest : public StateFixture {
public:
    RosterEditsExitTest() : endHandler_([this](int code) { exitCodes.push_back(code); })
    {
        setMainWindow(&form);
        setAppWindow(&form);
        InstallOptimiser();
    }
    ~RosterEditsExitTest() override
    {
        stop();
        shownBestShifts() = BestShiftStore{};
        setOptimiserMaker(nullptr);
        setMainWindow(nullptr);
        setAppWindow(nullptr);
        ClearCommands();
    }
    void stop()
    {
        form.closeRosterWindow();
        UnbindWorkbookEvents();
        ReleaseXlApps();
        CloseAllCn();
        ReleaseAllDbLocks();
    }
    // A fresh start on a fresh copy of the sample.
    void start()
    {
        stop();
        gStart = StartupState();
        gApp.ShiftUnsaved = false;
        exitCodes.clear();
        if (!QFileInfo::exists(baseDbFile(tmp_.path()))) makeProgramFolder(tmp_.path(), false);
        const QString sample = path(editsText("rezevu/ward.mde"));
        QDir().mkpath(path(editsText("rezevu")));
        QFile::remove(sample);
        ASSERT_TRUE(QFile::copy(BuildAppDir(u"/rezevu/病棟_30名.mdb"), sample));
        QFile::setPermissions(sample, QFile::ReadOwner | QFile::WriteOwner);
        {
            db::Connection cn;
            ASSERT_TRUE(cn.open(sample, DefaultDbPassword()).ok());
            cn.execute(editsText("UPDATE \"T_設定値\" SET \"最新シフト自動読込\" = -1"));
            // On December, the newest stored month, which the start loads.
            cn.execute(editsText("UPDATE \"T_PrimeData\" SET \"作成年\" = 2026, \"作成月\" = 12"));
        }
        ScriptedUi ui;
        ui.allowAnyMsg();
        ASSERT_EQ(RunStartup(editsText("ward.mde")), StartupOutcome::Idle);
        ASSERT_EQ(gModel.作成月, 12);
        ASSERT_TRUE(xlSheet);
        id = MemberIdOf(1);
        before = stored();
        ASSERT_NE(before, 0) << "a work shift stored on 12/3";
        // A work shift other than the stored one.
        for (int t = 1; t <= gModel.Type_Cnt && other == 0; ++t)
            if (ShiftNoAt(t) != before && !ShiftAbbr(ShiftNoAt(t)).isEmpty()) other = ShiftNoAt(t);
        ASSERT_NE(other, 0);
        ASSERT_FALSE(gApp.ShiftUnsaved) << "a loaded roster is the stored one";
    }
    // The stored shift of member row 1 on 12/3.
    qint32 stored()
    {
        db::Connection cn;
        EXPECT_TRUE(cn.open(path(editsText("rezevu/ward.mde")), gPaths.Db_Password).ok());
        return static_cast<qint32>(cn.scalar(editsText("SELECT \"勤務No\" FROM \"T_勤務表\" WHERE \"ID\" = ?1 AND \"日付\" = ?2"),
                                             {Value(id), Value(QDate(2026, 12, 3))})
                                       .toInt64());
    }
    xl::Range cell() const { return xlBook->name(editsText("Time_Table")).cell(1, 3); }
    xl::SheetWindow* rosterWindow() const { return dynamic_cast<xl::SheetWindow*>(RosterWindow()); }
    // The exit with the save question answered; the questions it asked.
    QStringList exitAnswering(int answer, const std::function<void()>& how)
    {
        ScriptedUi ui;
        ui.answerMsg(answer, editsText("保存しますか"));
        if (answer == answer::Yes) ui.answerMsg(answer::Ok, editsText("既に存在します")).answerMsg(answer::Ok, editsText("保存完了！"));
        ui.allowAnyMsg();
        how();
        QStringList asked;
        for (const MsgBoxRequest& m : ui.messages()) asked << m.title;
        return asked;
    }

    // The cell of 12/3 opened in the pane that shows it and another kind
    // typed into its editor, the cell not left; the pane.
    xl::SheetPane* typeWithoutLeaving()
    {
        xl::SheetWindow* w = rosterWindow();
        EXPECT_NE(w, nullptr);
        if (!w) return nullptr;
        const xl::Range c = cell();
        EXPECT_TRUE(w->userSelect(c.row(), c.column()));
        for (auto role : {xl::SheetPane::Main, xl::SheetPane::Left, xl::SheetPane::Top, xl::SheetPane::Corner}) {
            xl::SheetPane* p = w->pane(role);
            if (!p || p->isColumnHidden(c.column() - 1) || p->isRowHidden(c.row() - 1)) continue;
            const QModelIndex i = p->model()->index(c.row() - 1, c.column() - 1);
            if (!p->visualRect(i).isValid()) continue;
            p->setCurrentIndex(i);
            p->edit(i);
            auto* editor = qobject_cast<QLineEdit*>(p->indexWidget(i));
            EXPECT_NE(editor, nullptr);
            if (!editor) return nullptr;
            editor->setText(ShiftAbbr(other));
            EXPECT_FALSE(gApp.ShiftUnsaved) << "nothing is edited before the cell is left";
            return p;
        }
        ADD_FAILURE() << "no pane shows the cell";
        return nullptr;
    }

    std::vector<int> exitCodes;
    ScopedEndProgramHandler endHandler_;
    struct Commands {
        Commands() { InstallMainCommands(); }
    } commands_;
    frm勤務管理 form;
    qint32 id = 0, before = 0, other = 0;
};

TEST_F(RosterEditsExitTest, EveryEditOfTheSheetMakesTheExitAskAndNoKeepsTheStoredRoster)
{
    struct Case {
        const char* name;
        std::function<void(RosterEditsExitTest&)> edit;
        bool cleared;
    };
    const Case cases[] = {
        {"typed", [](RosterEditsExitTest& t) {
             const xl::Range c = t.cell();
             ASSERT_TRUE(t.rosterWindow()->userType(c.row(), c.column(), ShiftAbbr(t.other)));
         }, false},
        {"pasted", [](RosterEditsExitTest& t) {
             const xl::Range c = t.cell();
             ASSERT_TRUE(t.rosterWindow()->userSelect(c.row(), c.column()));
             ASSERT_TRUE(t.rosterWindow()->userPasteText(ShiftAbbr(t.other) + editsText("\t") + ShiftAbbr(t.other)));
         }, false},
        {"cleared", [](RosterEditsExitTest& t) {
             const xl::Range c = t.cell();
             ASSERT_TRUE(t.rosterWindow()->userSelect(c.row(), c.column()));
             t.rosterWindow()->userDeleteSelection();
         }, true},
        {"restored", [](RosterEditsExitTest& t) {
             // A best shift of the last run that differs from the sheet on 12/3.
             Array2<qint32> cells = gModel.Time_Table;
             cells(1, 3) = t.other;
             KeepOneBestShiftCandidate(cells);
             ASSERT_TRUE(RunCommand(editsText("mnuRestoreBestTimeTable")));
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        if (HasFatalFailure()) return;
        ScriptedUi edits;
        edits.allowAnyMsg();
        c.edit(*this);
        if (HasFatalFailure()) return;
        EXPECT_EQ(cell().text(), c.cleared ? QString() : ShiftAbbr(other));
        EXPECT_TRUE(gApp.ShiftUnsaved);

        const QStringList asked = exitAnswering(answer::No, [] { EXPECT_TRUE(cmd閉じる_Click()); });
        EXPECT_TRUE(asked.contains(editsText("保存確認"))) << asked.join(editsText(",")).toStdString();
        EXPECT_EQ(exitCodes, std::vector<int>{0});
        EXPECT_EQ(stored(), before) << "No: the stored roster as before";
    }
}

TEST_F(RosterEditsExitTest, YesStoresTheTypedAndTheRestoredRoster)
{
    const std::function<void(RosterEditsExitTest&)> edits[] = {
        [](RosterEditsExitTest& t) {
            const xl::Range c = t.cell();
            ASSERT_TRUE(xlSheet->userEdit(c.row(), c.column(), Value(ShiftAbbr(t.other))));
        },
        [](RosterEditsExitTest& t) {
            BestShiftStore& st = shownBestShifts();
            st = BestShiftStore{};
            st.BestShift_Cnt = st.BestShift_OkCnt = 1;
            st.BestShift_List.push_back(BestShiftFields{});
            Array2<qint32> cells = gModel.Time_Table;
            cells(1, 3) = t.other;
            st.BestShift_Table.push_back(cells);
            ASSERT_TRUE(RunCommand(editsText("mnuRestoreBestTimeTable")));
        },
    };
    for (size_t i = 0; i < std::size(edits); ++i) {
        SCOPED_TRACE(i);
        start();
        if (HasFatalFailure()) return;
        {
            ScriptedUi ui;
            ui.allowAnyMsg();
            edits[i](*this);
        }
        if (HasFatalFailure()) return;
        const QStringList asked = exitAnswering(answer::Yes, [] { EXPECT_TRUE(cmd閉じる_Click()); });
        EXPECT_TRUE(asked.contains(editsText("保存確認")));
        EXPECT_EQ(exitCodes, std::vector<int>{0});
        EXPECT_EQ(stored(), other) << "Yes: the sheet's roster stored";
    }
}

// The planner types into a cell and closes the main window through its
// title bar without leaving the cell: the typed text is an edit like any
// other. Cancel keeps the program running with the cell as typed.
TEST_F(RosterEditsExitTest, TheCloseButtonWithACellStillBeingTypedInAsksAndKeepsIt)
{
    start();
    if (HasFatalFailure()) return;
    typeWithoutLeaving();
    if (HasFatalFailure()) return;

    // Cancel: the exit is abandoned, the typed cell stays on the sheet.
    QStringList asked = exitAnswering(answer::Cancel, [this] { form.close(); });
    EXPECT_TRUE(asked.contains(editsText("保存確認"))) << asked.join(editsText(",")).toStdString();
    EXPECT_TRUE(exitCodes.empty());
    EXPECT_EQ(cell().text(), ShiftAbbr(other));
    EXPECT_EQ(stored(), before);

    // Yes through the close button again: stored.
    asked = exitAnswering(answer::Yes, [this] { form.close(); });
    EXPECT_TRUE(asked.contains(editsText("保存確認")));
    EXPECT_EQ(exitCodes, std::vector<int>{0});
    EXPECT_EQ(stored(), other);
}

// The main window's 閉じる clicked while the roster sheet's context menu is
// open (the menu's loop delivers the click, posted here from inside it):
// the exit runs to its end and keeps the cell still being typed in, and the
// sheet window, hidden at once, is deleted only once the menu's loop and
// the pane's handler that ran it have returned, never under them.
TEST_F(RosterEditsExitTest, TheExitClickedWhileTheSheetsContextMenuIsOpenDeletesTheSheetAfterTheMenu)
{
    start();
    if (HasFatalFailure()) return;
    xl::SheetPane* pane = typeWithoutLeaving();
    if (HasFatalFailure()) return;
    const QPointer<xl::SheetWindow> sheet = rosterWindow();
    bool inMenu = false, hiddenInMenu = false;
    const QStringList asked = exitAnswering(answer::Yes, [&] {
        QTimer::singleShot(0, &form, [&] {
            inMenu = QApplication::activePopupWidget() != nullptr;
            form.button(editsText("cmd閉じる"))->click();
            hiddenInMenu = sheet && !sheet->isVisible() && !QApplication::activePopupWidget();
        });
        const QPoint at(60, 40);
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, pane->viewport()->mapToGlobal(at));
        QApplication::sendEvent(pane->viewport(), &e);
    });
    EXPECT_TRUE(inMenu) << "the click did not come inside the menu's loop";
    EXPECT_TRUE(hiddenInMenu) << "the sheet window or its menu stayed on the screen";
    EXPECT_TRUE(asked.contains(editsText("保存確認"))) << asked.join(editsText(",")).toStdString();
    EXPECT_EQ(exitCodes, std::vector<int>{0}) << "the exit did not complete";
    EXPECT_EQ(stored(), other) << "the typed cell was lost";
    EXPECT_EQ(RosterWindow(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(sheet.isNull()) << "the sheet window was never deleted";
}

// Text that names no kind (a slip, a number, a note) typed or pasted into
// the roster stays on the sheet as typed, and one box names its cell at
// once. No save stores it as rest: シフト表保存 and the exit's はい name every
// such cell and store nothing, the exit does not go on, and the roster
// stays unsaved. Put right, the roster is saved.
TEST_F(RosterEditsExitTest, TextThatNamesNoKindStaysOnTheSheetAndNoSaveStoresIt)
{
    start();
    if (HasFatalFailure()) return;
    const xl::Range first = cell();  // member row 1, 12/3
    const QString member = editsText("%1 ").arg(id);
    // The last member's row on the last day too: no check stops short of
    // the block's edge.
    const int lastRow = first.row() + gModel.Mem_Rows - 1;
    const QString lastMember = editsText("%1 ").arg(MemberIdOf(gModel.Mem_Rows));
    const struct {
        const char* text;
        bool pasted;
        int day;
        bool lastMember;
    } typed[] = {{"zz", false, 3, false}, {"1e9", false, 4, false}, {"😀", true, 5, false}, {"zz", false, 31, true}};
    for (const auto& t : typed) {
        SCOPED_TRACE(t.text);
        const int col = first.column() + t.day - 3;
        const int row = t.lastMember ? lastRow : first.row();
        ScriptedUi ui;
        ui.answerMsg(answer::Ok, editsText("勤務種別の略称ではありません"));
        if (t.pasted) {
            ASSERT_TRUE(rosterWindow()->userSelect(row, col));
            ASSERT_TRUE(rosterWindow()->userPasteText(editsText(t.text)));
        } else {
            ASSERT_TRUE(rosterWindow()->userType(row, col, editsText(t.text)));
        }
        ASSERT_EQ(ui.pending(), 0u);
        const QString prompt = ui.messages().back().prompt;
        EXPECT_TRUE(prompt.contains(editsText("12月%1日 ").arg(t.day) + (t.lastMember ? lastMember : member))) << prompt.toStdString();
        EXPECT_FALSE(xlSheet->text(row, col).isEmpty()) << "kept on the sheet as typed";
    }
    EXPECT_TRUE(gApp.ShiftUnsaved);
    const auto namesEveryCell = [&](const QString& prompt) {
        for (int day : {3, 4, 5})
            EXPECT_TRUE(prompt.contains(editsText("12月%1日 ").arg(day) + member)) << prompt.toStdString();
        EXPECT_TRUE(prompt.contains(editsText("12月31日 ") + lastMember)) << prompt.toStdString();
        EXPECT_TRUE(prompt.contains(editsText("「zz」"))) << prompt.toStdString();
    };
    {
        ScriptedUi ui;
        ui.answerMsg(answer::Ok, editsText("シフト表を保存できません"));
        ASSERT_TRUE(RunCommand(editsText("mnuシフト表保存")));
        ASSERT_EQ(ui.pending(), 0u);
        EXPECT_EQ(ui.messages().size(), 1u) << "no question before, no 保存完了 after";
        EXPECT_EQ(ui.messages().back().title, editsText("入力エラー"));
        namesEveryCell(ui.messages().back().prompt);
    }
    EXPECT_EQ(stored(), before);
    EXPECT_TRUE(gApp.ShiftUnsaved);
    {
        ScriptedUi ui;
        ui.answerMsg(answer::Yes, editsText("保存しますか"));
        ui.answerMsg(answer::Ok, editsText("シフト表を保存できません"));
        cmd閉じる_Click();
        ASSERT_EQ(ui.pending(), 0u);
        namesEveryCell(ui.messages().back().prompt);
    }
    EXPECT_TRUE(exitCodes.empty()) << "the exit stays for the roster";
    EXPECT_EQ(stored(), before);
    EXPECT_TRUE(gApp.ShiftUnsaved);

    // Put right (cleared: rest), the roster is saved.
    {
        ScriptedUi ui;
        ASSERT_TRUE(rosterWindow()->userSelect(first.row(), first.column(), first.row(), first.column() + 2));
        rosterWindow()->userDeleteSelection();
        ASSERT_TRUE(rosterWindow()->userSelect(lastRow, first.column() + 28));
        rosterWindow()->userDeleteSelection();
        EXPECT_EQ(ui.messages().size(), 0u);
    }
    const QStringList asked = exitAnswering(answer::Yes, [] { cmd閉じる_Click(); });
    EXPECT_TRUE(asked.contains(editsText("保存確認")));
    EXPECT_EQ(exitCodes, std::vector<int>{0});
    EXPECT_EQ(stored(), 0) << "12/3 stored as rest, as the sheet shows it";
}

// The period moved on in the file (作成日・動作設定 stored January 2027) and
// the refresh of the window's close failed, keeping its change for the
// next one: the sheet still shows December, and the planner edits it. No
// door drops the edit without 保存確認: the exit's はい says the save cannot
// store December under January and stays; an editor's after-step and
// 強制更新, which would put January on the sheet, ask first and keep the
// sheet on はい (the same refusal) and on キャンセル; いいえ gives it up.
TEST_F(RosterEditsExitTest, AnEditAfterAPeriodChangeWhoseRefreshFailedIsAskedForBeforeAnyDoorDropsIt)
{
    start();
    if (HasFatalFailure()) return;
    {
        db::Connection cn;
        ASSERT_TRUE(cn.open(path(editsText("rezevu/ward.mde")), gPaths.Db_Password).ok());
        cn.execute(editsText("UPDATE \"T_PrimeData\" SET \"作成年\" = 2027, \"作成月\" = 1, \"月日数\" = 31"));
    }
    gFlags.DataChanged = 1;
    gFlags.PeriodChanged = 1;
    KeepUnappliedChanges();
    gFlags.DataChanged = 0;
    gFlags.PeriodChanged = 0;
    {
        ScriptedUi ui;
        ui.allowAnyMsg();
        const xl::Range c = cell();
        ASSERT_TRUE(rosterWindow()->userType(c.row(), c.column(), ShiftAbbr(other)));
    }
    ASSERT_TRUE(gApp.ShiftUnsaved);
    const auto kept = [this](const char* after) {
        SCOPED_TRACE(after);
        EXPECT_EQ(gModel.作成月, 12);
        EXPECT_EQ(cell().text(), ShiftAbbr(other));
        EXPECT_TRUE(gApp.ShiftUnsaved);
        EXPECT_EQ(stored(), before);
    };
    const auto refused = [](ScriptedUi& ui) {
        ASSERT_EQ(ui.messages().size(), 2u);
        EXPECT_EQ(ui.messages()[0].title, editsText("保存確認"));
        EXPECT_EQ(ui.messages()[1].title, editsText("期間の不一致"));
        const QString why = ui.messages()[1].prompt;
        EXPECT_TRUE(why.contains(editsText("シートの期間（2026年12月）がデータベースの期間（2027年1月）と合いません"))) << why.toStdString();
        EXPECT_TRUE(why.contains(editsText("シートにはそのまま残ります"))) << why.toStdString();
    };
    {
        ScriptedUi ui;
        ui.answerMsg(answer::Yes, editsText("保存しますか")).answerMsg(answer::Ok, editsText("保存できません"));
        cmd閉じる_Click();
        EXPECT_EQ(ui.pending(), 0u);
        refused(ui);
    }
    EXPECT_TRUE(exitCodes.empty());
    kept("the exit");
    for (const int answer : {answer::Yes, answer::Cancel}) {
        ScriptedUi ui;
        ui.answerMsg(answer, editsText("保存しますか"));
        if (answer == answer::Yes) ui.answerMsg(answer::Ok, editsText("保存できません"));
        共通キー後処理(false);
        EXPECT_EQ(ui.pending(), 0u);
        if (answer == answer::Yes) refused(ui);
        EXPECT_TRUE(ChangesUnapplied());
        kept("an editor's after-step");
    }
    for (const int answer : {answer::Yes, answer::Cancel}) {
        ScriptedUi ui;
        ui.answerMsg(answer, editsText("保存しますか"));
        if (answer == answer::Yes) ui.answerMsg(answer::Ok, editsText("保存できません"));
        ASSERT_TRUE(RunCommand(editsText("mnul強制情報更新")));
        EXPECT_EQ(ui.pending(), 0u);
        if (answer == answer::Yes) refused(ui);
        kept("強制更新");
    }
    {
        ScriptedUi ui;
        ui.answerMsg(answer::No, editsText("保存しますか")).answerMsg(answer::Ok, editsText("強制更新完了"));
        ui.allowAnyMsg();
        ASSERT_TRUE(RunCommand(editsText("mnul強制情報更新")));
        EXPECT_EQ(ui.pending(), 0u);
    }
    EXPECT_EQ(gModel.作成月, 1);
    EXPECT_FALSE(gApp.ShiftUnsaved);
    EXPECT_FALSE(ChangesUnapplied());
    EXPECT_EQ(stored(), before);
}

}  // namespace
}  // namespace ros::test
