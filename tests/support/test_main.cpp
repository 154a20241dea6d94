// The main of every test binary: a QApplication for the tests of windows
// (ROSTARIO_TEST_WIDGETS), a QGuiApplication for the tests of the logic, on
// the platform that CTest sets (offscreen), with the sheet host as the runs'
// fallback host and, for the windows, the guard of their handlers and the
// bound on the waits for a window (support/bounded_waits.h). Listing the
// tests needs no application.
#include "sheet_runs/install.h"

#include <gtest/gtest.h>

#ifdef ROSTARIO_TEST_WIDGETS
#include "platform/os/clock.h"
#include "platform/ui/window_handlers_ui.h"
#include "platform/ui/window_wait_ui.h"
#include "support/bounded_waits.h"

#include <QApplication>
#include <QWidget>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

#include <cstring>

#ifdef ROSTARIO_TEST_WIDGETS
namespace {

// A window waited for that does not go within the bound fails its test,
// which names the window; the wait ends as if it had gone, and the test
// goes on to its end.
bool windowWaitedTooLong(QWidget* window, qint64 waitedMs)
{
    const bool fake = dynamic_cast<ros::FakeClock*>(&ros::clock()) != nullptr;
    const qint64 most = fake ? ros::test::kMostWindowWaitMs : ros::test::kMostRealWindowWaitMs;
    if (waitedMs < most) return false;
    ADD_FAILURE() << "waited " << waitedMs / 1000 << " s (on the " << (fake ? "fake" : "system") << " clock) for the window "
                  << window->metaObject()->className() << " \"" << window->windowTitle().toStdString()
                  << "\" to go: it still stands" << (window->isVisible() ? ", shown" : ", hidden")
                  << " (the step that was to close it did not, or its close was refused)";
    return true;
}

}  // namespace
#endif

int main(int argc, char** argv)
{
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0) listing = true;
    ::testing::InitGoogleTest(&argc, argv);
    if (listing) return RUN_ALL_TESTS();
    TestApplication app(argc, argv);
    // Runs without the main form reach the sheet host, as in the program.
    ros::installSheetRuns();
#ifdef ROSTARIO_TEST_WIDGETS
    // The windows' handlers and ends as the program has them.
    ros::InstallWindowHandlerGuard();
    // No window is waited for past the bound.
    ros::SetWindowWaitBound(windowWaitedTooLong);
#endif
    return RUN_ALL_TESTS();
}
