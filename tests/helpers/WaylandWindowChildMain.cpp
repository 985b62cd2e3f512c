// zqtutil-test-wayland-window STEP...: one window on the Wayland compositor of the test's
// sandbox, put through the steps in order, so that the test can read from the child's
// WAYLAND_DEBUG output (its standard error) which requests each step sent. Before a
// step it writes "zqtutil-step <step>" there, after it "zqtutil-state <step> <state>",
// where <state> is getIgnoresMouseEvents of the window (1 or 0), or "-" while the window
// has no native window. In between, before any event can run, it writes
// "zqtutil-unsent <step> <bytes>": how much of what the step asked of the compositor was
// still waiting in the client's buffer, rather than sent (it sends it then). Steps:
//
//   native        gives the window its native window (winId()), without showing it
//   show, hide    shows the window and waits until it is exposed; hides it
//   on, off       setIgnoresMouseEvents on the widget
//   id-on, id-off setIgnoresMouseEvents on the window's id
//   other-id-on   setIgnoresMouseEvents(true) on an id that no window here has
//   no-shadow     setHasShadow(false) on the window's id
//   dialog        runs a dialog without parent with ExecDialogInCenterWindow on the window
//                 until it is the modal widget, then ends it with 5; writes
//                 "zqtutil-result <exec result>"
//   settle        lets events run for a moment
#include <Util/SystemUtils.h>
#include <Util/WindowPlacement.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <qpa/qplatformnativeinterface.h>

#include <wayland-client.h>

#include <cstdio>
#include <string>

namespace {

constexpr int settleMs = 200;
constexpr int dialogTimeoutMs = 5000;

unsigned int idOf(QWidget& widget)
{
    return static_cast<unsigned int>(widget.winId());
}

int runDialog(QWidget& window)
{
    QDialog dialog;
    dialog.resize(200, 100);
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &dialog, [&] {
        if (QApplication::activeModalWidget() == &dialog)
            dialog.done(5);
        else if (waited.elapsed() > dialogTimeoutMs)
            dialog.done(-2);
    });
    poll.start(10);
    return Zelvan::Util::ExecDialogInCenterWindow(&dialog, &window);
}

// What was still waiting to be sent to the compositor, in bytes, sent now; -1 without Qt's
// display. Qt hands its display out through its platform native interface alone.
int sendWaitingRequests()
{
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    auto* display = native ? static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display")) : nullptr;
    return display ? wl_display_flush(display) : -1;
}

// False for a step it does not know.
bool run(const std::string& step, QWidget& window)
{
    using namespace Zelvan::Util;
    if (step == "native")
        window.winId();
    else if (step == "show") {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            std::fprintf(stderr, "zqtutil-error the window was not exposed\n");
    } else if (step == "hide") {
        window.hide();
        QTest::qWait(settleMs);
    } else if (step == "on" || step == "off")
        setIgnoresMouseEvents(&window, step == "on");
    else if (step == "id-on" || step == "id-off")
        setIgnoresMouseEvents(idOf(window), step == "id-on");
    else if (step == "other-id-on")
        setIgnoresMouseEvents(idOf(window) + 1000, true);
    else if (step == "no-shadow")
        setHasShadow(idOf(window), false);
    else if (step == "dialog")
        std::fprintf(stderr, "zqtutil-result %d\n", runDialog(window));
    else if (step == "settle")
        QTest::qWait(settleMs);
    else
        return false;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(300, 200);
    for (int i = 1; i < argc; ++i) {
        const std::string step = argv[i];
        std::fprintf(stderr, "zqtutil-step %s\n", step.c_str());
        if (!run(step, window)) {
            std::fprintf(stderr, "zqtutil-error unknown step %s\n", step.c_str());
            return 2;
        }
        std::fprintf(stderr, "zqtutil-unsent %s %d\n", step.c_str(), sendWaitingRequests());
        const char* state = window.internalWinId() ? (Zelvan::Util::getIgnoresMouseEvents(&window) ? "1" : "0") : "-";
        std::fprintf(stderr, "zqtutil-state %s %s\n", step.c_str(), state);
    }
    return 0;
}
