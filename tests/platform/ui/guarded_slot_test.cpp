// The one guard of the event handlers: what a handler throws becomes
// "number description" in the box of the seam, a log line and a recovery,
// whatever was thrown and however the signal calls the handler.
#include "platform/ui/guarded_slot.h"

#include "platform/os/error.h"
#include "support/scripted_ui.h"

#include <QCheckBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace ros::test {
namespace {

// Checks what RunGuarded and guardedSlot do when a handler throws, with the message box scripted
// and the hooks recording instead of acting. The fixture's hooks put log lines in logged_ and
// count recoveries in recovered_, while ui_ keeps the boxes shown. A test queues the answer for an
// expected box before the failing handler runs, and pending() at 0 then tells that the answer was
// used. The hooks outlive a single test, so the fixture saves those it replaces and puts them
// back.
class GuardedSlotTest : public ::testing::Test {
protected:
    GuardedSlotTest()
    {
        SlotGuardHooks h;
        h.title = [] { return QStringLiteral("ロスタリオ"); };
        h.log = [this](const QString& line) { logged_ << line; };
        h.recover = [this] { ++recovered_; };
        previous_ = SetSlotGuardHooks(std::move(h));
    }
    // The installed hooks capture this, so they must be replaced before the fixture is gone;
    // restoring here also covers a test that installed hooks of its own.
    ~GuardedSlotTest() override { SetSlotGuardHooks(previous_); }

    SlotGuardHooks previous_;
    QStringList logged_;
    int recovered_ = 0;
    ScriptedUi ui_;
};

TEST_F(GuardedSlotTest, WhateverIsThrownIsShownAsNumberAndDescriptionLoggedAndRecovered)
{
    struct Case {
        const char* what;
        std::function<void()> fn;
        QString text;
    };
    // std::bad_alloc is itself a std::exception, so its 7 instead of 1004 shows that the guard
    // tells it apart from the general case.
    const Case cases[] = {
        {"project error", [] { throw RosError(3265, QStringLiteral("項目が見つかりません。")); },
         QStringLiteral("3265 項目が見つかりません。")},
        {"standard exception", [] { throw std::runtime_error("列がありません"); }, QStringLiteral("1004 列がありません")},
        {"out of memory", [] { throw std::bad_alloc(); }, QStringLiteral("7 メモリが不足しています。")},
        {"anything else", [] { throw 42; }, QStringLiteral("1004 不明なエラーです。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Log and counter start afresh, so each case can expect exactly one entry and one
        // recovery.
        logged_.clear();
        recovered_ = 0;
        ui_.answerMsg(answer::Ok, c.text);
        EXPECT_FALSE(RunGuarded(QStringLiteral("frmX.cmdOK_Click"), c.fn));
        ASSERT_FALSE(ui_.messages().empty());
        const MsgBoxRequest& box = ui_.messages().back();
        EXPECT_EQ(box.prompt, c.text);
        EXPECT_EQ(box.title, QStringLiteral("ロスタリオ"));
        EXPECT_EQ(box.buttons, btn::OkOnly | btn::Critical);
        EXPECT_EQ(logged_, QStringList{QStringLiteral("frmX.cmdOK_Click: ") + c.text});
        EXPECT_EQ(recovered_, 1);
    }
    EXPECT_EQ(ui_.pending(), 0u);

    // A handler that ends normally shows, logs and recovers nothing.
    bool ran = false;
    EXPECT_TRUE(RunGuarded(QStringLiteral("ok"), [&] { ran = true; }));
    EXPECT_TRUE(ran);
    // Still the 1 from the loop's last case, as nothing has reset the counter since.
    EXPECT_EQ(recovered_, 1);
    EXPECT_EQ(logged_.size(), 1);
}

TEST_F(GuardedSlotTest, ConnectedSlotsGetTheSignalsArgumentsAndNoExceptionLeavesTheSignal)
{
    QPushButton button;
    QCheckBox box;
    int clicks = 0;
    bool lastState = false;
    QObject::connect(&button, &QPushButton::clicked, &button, guardedSlot(QStringLiteral("button"), [&] {
                         ++clicks;
                         throw RosError(5, QStringLiteral("プロシージャの呼び出し、または引数が不正です。"));
                     }));
    // The button's handler takes no argument although clicked carries a bool; this one takes the
    // bool of toggled, so guardedSlot is tried with both shapes.
    QObject::connect(&box, &QCheckBox::toggled, &box, guardedSlot(QStringLiteral("box"), [&](bool on) {
                         lastState = on;
                         if (on) throw std::runtime_error("boom");
                     }));
    ui_.answerMsg(answer::Ok, QStringLiteral("5 プロシージャの呼び出し、または引数が不正です。"));
    button.click();
    ui_.answerMsg(answer::Ok, QStringLiteral("1004 boom"));
    box.setChecked(true);
    // Switching off throws nothing and needs no queued answer; lastState turning false shows that
    // the slot is still called after its earlier exception.
    box.setChecked(false);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(lastState);
    EXPECT_EQ(ui_.pending(), 0u);
    EXPECT_EQ(recovered_, 2);
}

TEST_F(GuardedSlotTest, AHandlerFailingInsideAnotherLeavesTheRecoveryToTheOuterOne)
{
    ui_.allowAnyMsg();
    // A stop button pressed while a run is going: its error is shown, but
    // the run's state is not touched under the run's feet.
    EXPECT_TRUE(RunGuarded(QStringLiteral("run"), [] {
        RunGuarded(QStringLiteral("stop"), [] { throw RosError(5, QStringLiteral("x")); });
    }));
    // The inner call dealt with its error, so the outer handler ended normally, returned true and
    // had nothing to recover from either.
    EXPECT_EQ(recovered_, 0);
    EXPECT_EQ(ui_.messages().size(), 1u);
    EXPECT_FALSE(RunGuarded(QStringLiteral("run"), [] { throw RosError(6, QStringLiteral("オーバーフローしました。")); }));
    EXPECT_EQ(recovered_, 1);
}

TEST_F(GuardedSlotTest, AFailingLogOrBoxSkipsNoOtherStep)
{
    // The title hook stays unset on purpose. The replaced hooks need no saving here, because the
    // fixture's destructor restores from previous_.
    SlotGuardHooks h;
    h.log = [](const QString&) { throw std::runtime_error("disk full"); };
    h.recover = [this] { ++recovered_; };
    SetSlotGuardHooks(std::move(h));
    ui_.answerMsg(answer::Ok, QStringLiteral("53 ファイルが見つかりません。"));
    EXPECT_FALSE(RunGuarded(QStringLiteral("x"), [] { throw RosError(53, QStringLiteral("ファイルが見つかりません。")); }));
    EXPECT_EQ(ui_.pending(), 0u);
    EXPECT_TRUE(ui_.messages().back().title.isEmpty());  // no title hook
    EXPECT_EQ(recovered_, 1);

    // A box that cannot be shown still leaves the recovery to run.
    struct BrokenUi final : Ui {
        int msgBox(const MsgBoxRequest&) override { throw std::runtime_error("no display"); }
        QString inputBox(const InputBoxRequest&, bool*) override { return {}; }
        QString fileDialog(const FileDialogRequest&) override { return {}; }
        Value decide(const QString&, const Value&) override { return {}; }
    } broken;
    ScopedUi scope(&broken);
    EXPECT_FALSE(RunGuarded(QStringLiteral("x"), [] { throw RosError(53, QStringLiteral("ファイルが見つかりません。")); }));
    // The log hook from above still throws, so here both the log and the box fail and the recovery
    // runs all the same.
    EXPECT_EQ(recovered_, 2);
}

}  // namespace
}  // namespace ros::test
