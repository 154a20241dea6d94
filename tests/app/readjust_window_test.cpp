// The re-adjustment window on the ward roster after a run: it follows the
// selected cell, its button proposes and applies, 戻す takes the exchanges
// back; the roster sheet's context menu opens it and offers it disabled
// while a command runs.
#include "ward_run.h"
#include "app/commands.h"
#include "app/editor_frame.h"
#include "app/main_form_ui.h"
#include "app/readjust_ui.h"
#include "common/main_busy.h"
#include "common/stop_wait.h"
#include "model/model_state.h"
#include "model/problem.h"
#include "model/roster.h"
#include "model/run_context.h"
#include "optimise/optimiser.h"
#include "support/best_shift_candidate.h"
#include "support/program_held.h"
#include "model/lookups.h"
#include "model/shift_kinds.h"
#include "model/workbook/roster_colouring.h"
#include "pictures/picture_path.h"
#include "platform/sheet/sheet_window_ui.h"
#include "store/connections.h"
#include "support/faulty_vfs.h"
#include "support/utf8_text.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include <functional>

namespace ros::test {
namespace {

class ReadjustWindowTest : public WardRunFixture {
protected:
    void SetUp() override
    {
        WardRunFixture::SetUp();
        if (HasFatalFailure()) return;
        makeRosterByRun();
        if (HasFatalFailure()) return;
        ui_.allowAnyMsg(false);
    }
    void TearDown() override
    {
        if (frm再調整* w = ReadjustWindow()) delete w;
        ClearCommands();
        WardRefreshFixture::TearDown();
    }
    // The window shown on the first unreserved 日勤 cell before the last day
    // that the search finds an adjustment for.
    frm再調整& onADayShift()
    {
        frm再調整& w = ShowReadjustWindow();
        w.controller().load();
        const qint32 day = ShiftNoOfName(S("日勤"));
        int m = 0, d = 0;
        for (int dd = 1; dd < gModel.Day_Cnt && !m; ++dd)
            for (int mm = 1; mm <= gModel.Mem_Rows; ++mm)
                if (gModel.Time_Table(mm, dd) == day && gModel.Reserve_Table(mm, dd) == 0) {
                    Roster r = CurrentRoster();
                    RunScope run;
                    if (ReadjustSearch(CurrentProblem(), r, run.ctx()).Search(dd, mm) <= 0) continue;
                    m = mm;
                    d = dd;
                    break;
                }
        EXPECT_GT(m, 0);
        sheet().userSelect(NamedRange(S("Time_Table")).cell(std::max(m, 1), std::max(d, 1)));
        w.Timer1_Timer();
        return w;
    }
    // 休みに変更 clicked, its question and its proposal answered OK.
    void applyOne(frm再調整& w)
    {
        ui_.answerMsg(answer::Ok, S("再調整")).answerMsg(answer::Ok, S("入れ替えますか？"));
        w.cmd再調整->click();
        EXPECT_EQ(ui_.pending(), 0u);
    }
};

TEST_F(ReadjustWindowTest, FollowsTheSelectionProposesAppliesAndUndoes)
{
    const qint32 day = ShiftNoOfName(S("日勤"));
    int m = 0, d = 0;
    for (int dd = 1; dd < gModel.Day_Cnt && !m; ++dd)
        for (int mm = 1; mm <= gModel.Mem_Rows; ++mm)
            if (gModel.Time_Table(mm, dd) == day && gModel.Reserve_Table(mm, dd) == 0) {
                m = mm;
                d = dd;
                break;
            }
    ASSERT_GT(m, 0);

    InstallReadjustMenu(sheet());
    InstallReadjustMenu(sheet());  // once only
    const xl::ContextMenuItem* item = nullptr;
    int items = 0;
    for (const xl::ContextMenuItem& i : sheet().contextMenuItems())
        if (i.caption == S("スケジュール再調整")) {
            item = &i;
            ++items;
        }
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(items, 1);
    EXPECT_TRUE(item->enabled());
    bool enabledWhileBusy = true;
    RegisterCommand(S("busy"), [&](int) { enabledWhileBusy = item->enabled(); });
    RunCommand(S("busy"));
    EXPECT_FALSE(enabledWhileBusy);

    item->action();
    frm再調整* w = ReadjustWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), S("スケジュール再調整"));
    sheet().userSelect(NamedRange(S("Time_Table")).cell(m, d));
    w->Timer1_Timer();
    EXPECT_EQ(w->txt勤務名->text(), S("日勤"));
    EXPECT_EQ(w->txtID->text(), QString::number(MemberIdOf(m)));
    EXPECT_FALSE(w->txtTargetDay->text().isEmpty());
    EXPECT_FALSE(w->cmd戻す->isEnabled());

    const Array2<qint32> before = gModel.Time_Table;
    ui_.answerMsg(answer::Ok, S("再調整")).answerMsg(answer::Ok, S("入れ替えますか？"));
    w->cmd再調整->click();
    EXPECT_EQ(ui_.pending(), 0u);
    EXPECT_TRUE(w->cmd戻す->isEnabled());
    EXPECT_EQ(gModel.Time_Table(m, d), 0);
    EXPECT_TRUE(w->Timer1.isActive()) << "the timer follows the selection again";

    // The proposal as the planner sees it, beside the window.
    {
        xl::SheetWindow sheetWindow(*xlApp, *xlBook);
        sheetWindow.resize(1100, 700);
        sheetWindow.show();
        sheetWindow.flush();
        w->show();
        const QImage left = sheetWindow.grab().toImage();
        const QImage right = w->grab().toImage();
        QImage shot(left.width() + right.width(), std::max(left.height(), right.height()), QImage::Format_RGB32);
        shot.fill(Qt::white);
        QPainter p(&shot);
        p.drawImage(0, 0, left);
        p.drawImage(left.width(), 0, right);
        p.end();
        EXPECT_TRUE(shot.save(PicturePath(S("readjust_window.png"))));
    }

    w->cmd戻す->click();
    EXPECT_FALSE(w->cmd戻す->isEnabled());
    EXPECT_TRUE(gModel.Time_Table == before);
    w->cmd閉じる->click();
    QApplication::processEvents();
}

// Its buttons are commands of the planner's. Clicked inside a run (the
// creation's) or inside a command that holds the program, 休みに変更 and 戻す
// ask nothing and change nothing. While 休みに変更 asks and works it holds
// the program under the window's name: the planner's clicks that its boxes
// deliver (シフト表作成, 休みに変更 again) start nothing, and the window
// stays to its end. Afterwards the main window's commands start again.
TEST_F(ReadjustWindowTest, ItsButtonsStartNothingInsideAnotherCommandAndHoldTheProgramWhileTheyWork)
{
    InstallMainCommands();
    int creations = 0;
    RegisterCommand(S("cmd勤務表作成"), [&](int) { ++creations; });
    frm再調整& w = onADayShift();
    const size_t boxes = ui_.messages().size();  // the creation's
    const Array2<qint32> before = gModel.Time_Table;
    const auto clickInside = [&](QPushButton* button, bool run) {
        const ProgramHeldBy held(run);
        QMetaObject::invokeMethod(button, &QPushButton::click, Qt::QueuedConnection);
        DoEvents();
    };
    for (bool run : {true, false}) {
        clickInside(w.cmd再調整, run);
        EXPECT_EQ(ui_.messages().size(), boxes) << (run ? "inside a run" : "inside a held command");
        EXPECT_TRUE(gModel.Time_Table == before);
    }

    QStringList heldAs;
    ui_.atMsg = [&](const MsgBoxRequest&) {
        heldAs << HeldRunName();
        EXPECT_FALSE(PlannerMayStart());
        QMetaObject::invokeMethod(
            &w, [] { RunCommand(S("cmd勤務表作成")); }, Qt::QueuedConnection);
        QMetaObject::invokeMethod(w.cmd再調整, &QPushButton::click, Qt::QueuedConnection);
        w.cmd閉じる->click();
        DoEvents();
        EXPECT_TRUE(w.isVisible()) << "closed while its command asks";
    };
    applyOne(w);
    ui_.atMsg = nullptr;
    EXPECT_EQ(heldAs, QStringList({S("スケジュール再調整"), S("スケジュール再調整")}));
    EXPECT_EQ(ui_.messages().size(), boxes + 2) << "休みに変更 clicked again inside its own command asked";
    EXPECT_EQ(creations, 0);
    EXPECT_FALSE(ProgramHeld());
    const Array2<qint32> applied = gModel.Time_Table;
    EXPECT_FALSE(applied == before);
    ASSERT_TRUE(w.cmd戻す->isEnabled());

    for (bool run : {true, false}) {
        clickInside(w.cmd戻す, run);
        EXPECT_TRUE(gModel.Time_Table == applied) << (run ? "戻す inside a run" : "戻す inside a held command");
        EXPECT_TRUE(w.cmd戻す->isEnabled());
    }
    w.cmd戻す->click();
    EXPECT_TRUE(gModel.Time_Table == before);
    EXPECT_TRUE(RunCommand(S("cmd勤務表作成")));
    EXPECT_EQ(creations, 1);
}

// An undo belongs to the roster it was made on. Once that roster gives way
// to another (強制更新 reloads the month, a best-shift candidate is
// restored, a creation makes a new one, the sheet is cleared) 戻す is
// offered no more, and a click that reaches it changes nothing of the new
// roster and says why. A cell the planner edits meanwhile keeps it.
TEST_F(ReadjustWindowTest, AnUndoBelongsToTheRosterItWasMadeOn)
{
    {
        frm再調整& w = onADayShift();
        applyOne(w);
        const xl::Range other = NamedRange(S("Time_Table")).cell(gModel.Mem_Rows, gModel.Day_Cnt);
        sheet().userSelect(other);
        sheet().userEdit(other.row(), other.column(), Value(ShiftAbbr(ShiftNoOfName(S("日勤")))));
        w.Timer1_Timer();
        EXPECT_TRUE(w.cmd戻す->isEnabled()) << "an edit of the planner's keeps it";
        w.cmd戻す->click();
        EXPECT_FALSE(w.cmd戻す->isEnabled());
    }
    struct Replacement {
        const char* name;
        std::function<void()> replace;
    };
    const Replacement replacements[] = {
        {"強制更新",
         [&] {
             ui_.answerMsg(answer::Ok, S("強制更新完了"));
             ForcedRefreshAfterAsking();
         }},
        {"a best-shift candidate restored",
         [&] {
             Array2<qint32> other = gModel.Time_Table;
             for (int m = 1; m <= gModel.Mem_Rows; ++m) other(m, 1) = 0;
             InstallOptimiser();
             KeepOneBestShiftCandidate(other);
             ASSERT_TRUE(RestoreBestShiftNo(1));
         }},
        {"a creation",
         [&] {
             ui_.answerDecision(S("frm分析結果"), Value());
             cmd勤務表作成_Click();
             ASSERT_EQ(gRun.CreateResult, 1);
         }},
        {"the sheet cleared", [] { cmd勤務表クリア_Click(); }},
    };
    for (const Replacement& r : replacements) {
        SCOPED_TRACE(r.name);
        frm再調整& w = onADayShift();
        applyOne(w);
        ASSERT_TRUE(w.cmd戻す->isEnabled());
        ui_.allowAnyMsg(true);  // the replacement's own boxes
        r.replace();
        w.Timer1_Timer();
        EXPECT_FALSE(w.cmd戻す->isEnabled());
        const Array2<qint32> replaced = gModel.Time_Table;
        const size_t boxes = ui_.messages().size();
        w.controller().cmd戻す_Click();
        ASSERT_EQ(ui_.messages().size(), boxes + 1);
        EXPECT_TRUE(ui_.messages().back().prompt.contains(S("戻せません")));
        EXPECT_TRUE(gModel.Time_Table == replaced);
        EXPECT_FALSE(w.controller().canUndo());
        ui_.allowAnyMsg(false);
    }
}

// The window's first load failing (a disk that cannot be read) leaves no
// window behind for a later open to show unloaded: the next open, on a
// sound disk, loads.
TEST_F(ReadjustWindowTest, AWindowWhoseLoadFailedIsNotKept)
{
    ASSERT_FALSE(gCreation.ReadjustLoaded);
    {
        ScopedDiskFault disk(QString(), ScopedDiskFault::Mode::Unreadable);
        CloseAllCn();
        EXPECT_THROW(ShowReadjustWindow(), RosError);
        disk.setMode(ScopedDiskFault::Mode::Free);
    }
    EXPECT_EQ(ReadjustWindow(), nullptr);
    EXPECT_FALSE(gCreation.ReadjustLoaded);
    ShowReadjustWindow();
    ASSERT_NE(ReadjustWindow(), nullptr);
    EXPECT_TRUE(gCreation.ReadjustLoaded);
}

TEST_F(ReadjustWindowTest, TheExitUnloadsTheWindow)
{
    frm勤務管理 form;
    ShowReadjustWindow();
    ASSERT_NE(ReadjustWindow(), nullptr);
    EXPECT_EQ(&ShowReadjustWindow(), ReadjustWindow()) << "one window at a time";
    form.closeMain();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ReadjustWindow(), nullptr);
}

}  // namespace
}  // namespace ros::test
