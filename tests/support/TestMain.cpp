#include "support/TestSandbox.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <glog/logging.h>
#include <gtest/gtest.h>

// Every suite runs inside a QApplication, in a sandbox (a private home folder, and the
// private buses and X server it asks for; see TestSandbox) that is ready before anything
// can look for them, on the offscreen platform unless it asked for X. glog is initialised
// here as a host application would, writing to standard error only.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    google::InitGoogleLogging(argv[0]);
    FLAGS_logtostderr = true;

    // Listing the tests (as CTest's discovery does) runs nothing and needs no application.
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();

    const ZQtUtilTest::TestSandbox sandbox;
    if (!sandbox.failure().empty()) {
        std::fprintf(stderr, "test sandbox: %s\n", sandbox.failure().c_str());
        return 1;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    int status = 0;
    {
        QApplication application(argc, argv);
        status = RUN_ALL_TESTS();
        // Qt 5.15's Wayland client now and then deadlocks while the application goes (its
        // event thread waits in wl_display_read_events for a read that the main thread,
        // waiting for that thread, never makes). The results are in by then: a teardown
        // that hangs ends the process with them instead of running into CTest's time limit.
        if (QGuiApplication::platformName() == QLatin1String("wayland")) {
            std::thread([status] {
                std::this_thread::sleep_for(std::chrono::seconds(30));
                std::fprintf(
                    stderr, "test main: Qt's Wayland client did not shut down in 30 s; exiting with the results\n");
                std::_Exit(status);
            }).detach();
        }
    }
    google::ShutdownGoogleLogging();
    return status;
}
