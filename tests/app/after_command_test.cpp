// What a command's windows leave behind once it has returned. Every window
// made anew (the box that ends シフト表作成, its notices, its progress) comes
// with a palette of its own, and the style keeps the pictures of its
// buttons and frames by palette, up to 10 MB: the pictures of a closed
// window are never drawn again. After each command they are let go, so
// that a day of runs keeps no more memory than its first runs did.
#include "app/commands.h"
#include "app/commands_ui.h"
#include "common/msgbox_ui.h"

#include <gtest/gtest.h>

#include <QPushButton>

#if defined(__SANITIZE_ADDRESS__)
#include <cstddef>
// The sanitizer's own count (its header is not always installed).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace ros::test {
namespace {

// The bytes the program's heap holds now.
long long heapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 m = mallinfo2();
    return static_cast<long long>(m.uordblks + m.hblkhd);
#endif
}

class AfterCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearCommands();
        InstallWindowCommands();
        // A command that shows the box a run ends with, drawn whole, and
        // closes it.
        RegisterCommand(QStringLiteral("test.box"), [](int) {
            MsgBoxRequest r;
            r.kind = MsgBoxRequest::Kind::Own;
            r.prompt = QStringLiteral("シフト表の作成が完了しました。");
            r.title = QStringLiteral("作成完了");
            r.buttons = btn::YesNoCancel;
            frmMsgBox box(r);
            ASSERT_NE(box.button(2), nullptr);
            EXPECT_FALSE(box.grab().isNull());
        });
    }
    void TearDown() override { ClearCommands(); }
};

// Kept, each box's pictures took about 22 KB. What a box may leave is the
// names of its pictures in the cache's index, about 1.6 KB, which the
// cache's own timer drops within a minute of a running program.
TEST_F(AfterCommandTest, ACommandsWindowsKeepNoPicturesOnceItHasReturned)
{
    // The first commands make what stays for good (fonts, the style).
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(RunCommand(QStringLiteral("test.box")));
    const long long before = heapInUse();
    constexpr int kCommands = 40;
    for (int i = 0; i < kCommands; ++i) ASSERT_TRUE(RunCommand(QStringLiteral("test.box")));
    const long long kept = heapInUse() - before;
    EXPECT_LT(kept, kCommands * 4 * 1024) << kept << " bytes kept after " << kCommands << " boxes";
}

}  // namespace
}  // namespace ros::test
