// The main of every test binary: a QApplication for the tests of windows
// (ROSTARIO_TEST_WIDGETS), a QGuiApplication for the tests of the logic, on
// the platform that CTest sets (offscreen), with the sheet host as the runs'
// fallback host and, for the windows, the guard of their handlers. Listing
// the tests needs no application.
#include "sheet_runs/install.h"

#include <gtest/gtest.h>

#ifdef ROSTARIO_TEST_WIDGETS
#include "platform/ui/window_handlers_ui.h"

#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

#include <cstring>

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
#endif
    return RUN_ALL_TESTS();
}
