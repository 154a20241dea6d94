// The create and stop buttons of the main window: the create button is
// wired once the start-up enables it; the stop button, enabled while busy,
// asks first and disables itself after Yes.
#include "app/commands.h"
#include "app/commands_ui.h"
#include "app/main_form_ui.h"
#include "common/main_busy.h"
#include "common/main_window_services.h"
#include "common/state.h"
#include "support/fixture.h"
#include "support/scripted_ui.h"

#include <QPushButton>

namespace ros::test {
namespace {

class CreationWiringTest : public StateFixture {
protected:
    CreationWiringTest() { InstallMainCommands(); }
    ~CreationWiringTest() override { ClearCommands(); }
};

TEST_F(CreationWiringTest, CreateButtonIsWiredAndStopAsksFirst)
{
    frm勤務管理 form;
    setMainWindow(&form);
    EXPECT_TRUE(IsCommandWired(QStringLiteral("cmd勤務表作成")));
    QPushButton* create = form.button(QStringLiteral("cmd勤務表作成"));
    ASSERT_NE(create, nullptr);
    EXPECT_FALSE(create->isEnabled());  // until the start-up is through
    form.SetMenuEnabled(QStringLiteral("cmd勤務表作成"), true);
    EXPECT_TRUE(create->isEnabled());

    const RunHold run(QStringLiteral("シフト表作成"), RunStop::StopRequest);
    QPushButton* stop = form.button(QStringLiteral("cmd停止"));
    ASSERT_NE(stop, nullptr);
    ASSERT_TRUE(stop->isEnabled());
    ScriptedUi ui;
    ui.answerMsg(answer::No, QStringLiteral("中止しますか？"));
    EXPECT_TRUE(RunCommand(QStringLiteral("cmd停止")));
    EXPECT_FALSE(gFlags.StopFlag);
    EXPECT_TRUE(stop->isEnabled());
    ui.answerMsg(answer::Yes, QStringLiteral("中止しますか？"));
    EXPECT_TRUE(RunCommand(QStringLiteral("cmd停止")));
    EXPECT_TRUE(gFlags.StopFlag);
    EXPECT_FALSE(stop->isEnabled());
    ASSERT_EQ(ui.messages().size(), 2u);
    EXPECT_EQ(ui.messages().back().title, QStringLiteral("中止"));
    EXPECT_EQ(ui.messages().back().buttons, btn::YesNo | btn::DefaultButton2);
    setMainWindow(nullptr);
}

}  // namespace
}  // namespace ros::test
