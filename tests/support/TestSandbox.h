#pragma once

#include <memory>
#include <string>
#include <vector>

namespace ZQtUtilTest {

// What every suite runs in, set up before the QApplication so that nothing in the suite
// can reach the machine's own desktop state.
//
// On Linux: a private home folder (HOME and the XDG_CONFIG_HOME, XDG_DATA_HOME,
// XDG_CACHE_HOME and XDG_RUNTIME_DIR folders inside it), and the private servers the suite
// asks for in the words of ZQTUTIL_TEST_SANDBOX:
//   "session-bus", "system-bus"  a dbus-daemon of its own, its address in
//                                DBUS_SESSION_BUS_ADDRESS or DBUS_SYSTEM_BUS_ADDRESS
//   "x11"                        an Xvfb of its own, named by DISPLAY; QT_QPA_PLATFORM
//                                becomes "xcb", without OpenGL; without "session-bus",
//                                DBUS_SESSION_BUS_ADDRESS names a socket nobody serves
//   "no-bus"                     no bus at all: DBUS_SESSION_BUS_ADDRESS and DISPLAY (through
//                                which a session bus could be started) are removed, and
//                                DBUS_SYSTEM_BUS_ADDRESS names a socket nobody serves
//   "wayland"                    a headless Weston of its own (socket in the private
//                                XDG_RUNTIME_DIR, named by WAYLAND_DISPLAY); QT_QPA_PLATFORM
//                                becomes "wayland" and DISPLAY is removed; without
//                                "session-bus", DBUS_SESSION_BUS_ADDRESS names a socket
//                                nobody serves
//   "flatpak"                    the private XDG_RUNTIME_DIR holds the link to the sandbox's
//                                description that Flatpak makes there (flatpak-info), so
//                                that the library takes itself to run inside a sandbox
//   "screens=<W>x<H>,..."        the X server's screens (one 1280x1024 by default);
//                                several form one desktop, side by side from left
//                                to right, top-aligned (QGuiApplication::screens()
//                                lists them in that order); Weston's one output
//   "scale=<N>"                  the scale of Weston's output (1 by default): <W>x<H>
//                                stays its size in Qt's logical pixels
//
// On Windows: a private temporary folder (TEMP and TMP), and
//   "registry"                   the suite writes the user's and the machine's registry
//                                (the Run key among them): it runs only under Wine, in
//                                the private prefix the test script makes
//   "windows"                    the "windows" platform rather than "offscreen": the
//                                system's fonts and real windows (which Wine draws on the
//                                X server named by DISPLAY, when there is one)
// Any other word fails the sandbox there.
class TestSandbox
{
public:
    TestSandbox();
    ~TestSandbox();

    // Empty when the folders are made and every requested server is running, else what
    // failed.
    const std::string& failure() const;

private:
    struct Impl; // the platform's folders and servers
    std::unique_ptr<Impl> m_impl;
};

// Whether QSettings() writes inside the sandbox: a file under its XDG_CONFIG_HOME on Linux;
// on Windows the user's registry, only under Wine with the "registry" word (a private
// prefix).
bool settingsStayInSandbox();

// The words of ZQTUTIL_TEST_SANDBOX.
std::vector<std::string> sandboxWords();

// The value of the sandbox word "<name>=<value>" the suite asked for, or `fallback`.
std::string sandboxSetting(const std::string& name, const std::string& fallback);

} // namespace ZQtUtilTest
