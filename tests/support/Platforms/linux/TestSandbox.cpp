/*
 * Gives the test process an environment of its own: a temporary home and, as requested, D-Bus
 * daemons, an X server or Weston as child processes, announced through environment variables. All
 * of it happens while a TestSandbox is constructed, which must be before the Qt application
 * object, since Qt picks its platform from those variables then. Problems are gathered as text
 * instead of thrown, so failure() has to be read afterwards. Destruction stops the servers, then
 * deletes the folder they used.
 */
#include "support/TestSandbox.h"

#include "support/ChildProcess.h"
#include "support/QtVersions.h"

#include <QSettings>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace ZQtUtilTest {

namespace {

// The descriptor on which the servers are told to report their address or display number.
constexpr int reportFd = 3;
constexpr int startTimeoutMs = 10000;

bool requested(const std::string& server)
{
    const std::vector<std::string> words = sandboxWords();
    return std::find(words.begin(), words.end(), server) != words.end();
}

// The sizes given by "screens=<W>x<H>,<W>x<H>...", or one default screen; empty after a
// bad size, which `failure` then names.
std::vector<std::pair<int, int>> screenSizes(std::string& failure)
{
    std::vector<std::pair<int, int>> sizes;
    std::istringstream list(sandboxSetting("screens", "1280x1024"));
    for (std::string size; std::getline(list, size, ',');) {
        int width = 0;
        int height = 0;
        char separator = 0;
        std::istringstream parse(size);
        // "800x600" reads as 800, 'x' and 600; "800x" fails to parse, and "0x600" fails the range
        // check.
        if (!(parse >> width >> separator >> height) || separator != 'x' || width <= 0 || height <= 0) {
            failure += "bad screen size " + size + "; ";
            return {};
        }
        sizes.emplace_back(width, height);
    }
    return sizes;
}

// A datagram socket at `path` for the "READY=1" a service sends once it serves (the
// systemd notification protocol, which Weston speaks through its systemd-notify module).
class ReadinessSocket
{
public:
    explicit ReadinessSocket(const std::string& path)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The path must leave room for its terminating zero, which the zeroed structure supplies.
        // A longer one leaves the socket closed, as isOpen() tells.
        if (path.size() >= sizeof address.sun_path)
            return;
        path.copy(address.sun_path, path.size());
        m_fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (m_fd >= 0 && bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            close(m_fd);
            m_fd = -1;
        }
    }
    ~ReadinessSocket()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    ReadinessSocket(const ReadinessSocket&) = delete;
    ReadinessSocket& operator=(const ReadinessSocket&) = delete;

    bool isOpen() const { return m_fd >= 0; }

    bool waitForReady(int timeoutMs)
    {
        pollfd watched{m_fd, POLLIN, 0};
        // The timeout starts again after each message, so it limits the silence between messages,
        // not the whole wait. Messages without READY=1 are passed over.
        while (poll(&watched, 1, timeoutMs) > 0) {
            char message[256];
            const ssize_t length = recv(m_fd, message, sizeof message, 0);
            if (length < 0)
                return false;
            // Several assignments a line; READY=1 among them.
            std::istringstream lines(std::string(message, std::size_t(length)));
            for (std::string line; std::getline(lines, line);) {
                if (line == "READY=1")
                    return true;
            }
        }
        return false;
    }

private:
    int m_fd = -1;
};

} // namespace

// A private home folder, buses, an X server and a Wayland compositor, each as the words
// of ZQTUTIL_TEST_SANDBOX ask.
struct TestSandbox::Impl
{
    Impl();
    ~Impl();

    void makeHome();
    void describeFlatpakSandbox();
    void startBus(const char* addressVariable);
    void startXServer();
    void startWaylandCompositor();
    void withoutSessionBus();

    // Empty if the folder could not be created, which the destructor checks before deleting.
    std::string folder;
    // Each pointer is set only once its server has proved ready, and stays null otherwise.
    std::unique_ptr<ChildProcess> sessionBus;
    std::unique_ptr<ChildProcess> systemBus;
    std::unique_ptr<ChildProcess> xServer;
    std::unique_ptr<ChildProcess> compositor;
    // Empty as long as nothing went wrong; most steps append, so several problems can add up.
    std::string failure;
};

TestSandbox::Impl::Impl()
{
    // mkdtemp() writes the final name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/zqtutil-test-sandbox-XXXXXX";
    if (!mkdtemp(pattern)) {
        failure = "cannot create the sandbox folder";
        return;
    }
    folder = pattern;
    // Comes before the rest: flatpak-info goes into the runtime folder made here, and so does
    // Weston's socket.
    makeHome();
    if (requested("flatpak"))
        describeFlatpakSandbox();
    if (requested("session-bus"))
        startBus("DBUS_SESSION_BUS_ADDRESS");
    if (requested("system-bus"))
        startBus("DBUS_SYSTEM_BUS_ADDRESS");
    if (requested("x11"))
        startXServer();
    if (requested("wayland"))
        startWaylandCompositor();
    // Comes last to override the addresses set above. DISPLAY goes too, as libdbus could
    // autolaunch a session bus through it. The system bus gets a socket that does not exist,
    // because an unset variable would mean the machine's own bus.
    if (requested("no-bus")) {
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        unsetenv("DISPLAY");
        setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + folder + "/no-system-bus").c_str(), 1);
    }
}

TestSandbox::Impl::~Impl()
{
    // The servers have to be gone before the folder is deleted, since their sockets, configuration
    // and log are in it.
    compositor.reset();
    xServer.reset();
    systemBus.reset();
    sessionBus.reset();
    if (!folder.empty()) {
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
}

void TestSandbox::Impl::makeHome()
{
    const std::string home = folder + "/home";
    const std::pair<const char*, const char*> folders[] = {
        {"HOME", ""},
        {"XDG_CONFIG_HOME", "/.config"},
        {"XDG_DATA_HOME", "/.local/share"},
        {"XDG_CACHE_HOME", "/.cache"},
        {"XDG_RUNTIME_DIR", "/runtime"},
    };
    for (const auto& [variable, relative] : folders) {
        const std::string path = home + relative;
        std::error_code error;
        std::filesystem::create_directories(path, error);
        // Owner-only access is what XDG_RUNTIME_DIR requires. This call overwrites the error of
        // the one before, but it fails as well if the folder was not created.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, error);
        if (error) {
            failure += "cannot create " + path + "; ";
            return;
        }
        setenv(variable, path.c_str(), 1);
    }
}

void TestSandbox::Impl::describeFlatpakSandbox()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime) {
        failure += "no runtime folder for flatpak-info; ";
        return;
    }
    const std::string path = std::string(runtime) + "/flatpak-info";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the next line looks for it.
    std::ofstream(path) << "[Application]\nname=org.zqtutil.Test\n";
    if (!std::filesystem::exists(path))
        failure += "cannot write " + path + "; ";
}

void TestSandbox::Impl::startBus(const char* addressVariable)
{
    // The variable's name selects everything else: the bus type, the configuration file and the
    // member that keeps the daemon.
    const bool system = std::strcmp(addressVariable, "DBUS_SYSTEM_BUS_ADDRESS") == 0;
    const std::string name = system ? "system" : "session";
    const std::string config = folder + "/" + name + "-bus.conf";
    std::ofstream(config) << "<busconfig>\n"
                             "  <type>"
                          << name << "</type>\n  <listen>unix:dir=" << folder
                          << "</listen>\n"
                             "  <auth>EXTERNAL</auth>\n"
                             "  <policy context=\"default\">\n"
                             "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                             "    <allow eavesdrop=\"true\"/>\n"
                             "    <allow own=\"*\"/>\n"
                             "  </policy>\n"
                             "</busconfig>\n";
    auto daemon =
        std::make_unique<ChildProcess>(std::vector<std::string>{"dbus-daemon", "--nofork", "--nopidfile",
                                           "--config-file=" + config, "--print-address=" + std::to_string(reportFd)},
            reportFd);
    // Reading the address also waits for the daemon. Without one, the variable is left alone and
    // the daemon is dropped on return.
    const std::string address = daemon->isRunning() ? daemon->readLine(startTimeoutMs) : std::string();
    if (address.empty()) {
        failure += "the private " + name + " bus did not start; ";
        return;
    }
    setenv(addressVariable, address.c_str(), 1);
    (system ? systemBus : sessionBus) = std::move(daemon);
}

void TestSandbox::Impl::startXServer()
{
    // Several screens are one X screen of their bounding size, divided into RandR
    // monitors. Qt 6 reads those monitors from RandR; Qt 5 reads them through the X
    // server's Xinerama interface, once told not to use RandR itself (it would see Xvfb's
    // single output). Xvfb's own Xinerama would put every screen at the origin.
    const std::vector<std::pair<int, int>> sizes = screenSizes(failure);
    // screenSizes() has already recorded the reason.
    if (sizes.empty())
        return;
    int width = 0;
    int height = 0;
    // The screens stand side by side: 1280x1024 and 800x600 need 2080x1024.
    for (const auto& [w, h] : sizes) {
        width += w;
        height = std::max(height, h);
    }

    // With -displayfd the server picks a free display number and writes it when it is ready.
    // Without -noreset it would reset when its last client leaves, and the monitors set by xrandr
    // below would be lost.
    auto server = std::make_unique<ChildProcess>(
        std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(reportFd), "-nolisten", "tcp", "-noreset",
            "-screen", "0", std::to_string(width) + "x" + std::to_string(height) + "x24"},
        reportFd);
    const std::string display = server->isRunning() ? server->readLine(startTimeoutMs) : std::string();
    if (display.empty()) {
        failure += "the private X server did not start; ";
        return;
    }
    setenv("DISPLAY", (":" + display).c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // Suites draw no OpenGL, and Mesa's GLX keeps allocations until exit.
    setenv("QT_XCB_GL_INTEGRATION", "none", 1);
    withoutSessionBus();
    xServer = std::move(server);

    // A single screen already fills the X screen and needs no dividing.
    if (sizes.size() < 2)
        return;
    if (byQtVersion(true, false))
        setenv("QT_XCB_NO_XRANDR", "1", 1);
    int x = 0;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const auto [w, h] = sizes[i];
        // An inch is 25.4 mm, hence 254 / 960 in whole numbers: 1280 pixels give 338 mm, rounded
        // down.
        const auto millimetres = [](int pixels) { return std::to_string(pixels * 254 / 960); }; // 96 dpi
        // The form is width/mm x height/mm + x + y. An 800x600 screen to the right of a 1280 wide
        // one is 800/211x600/158+1280+0.
        const std::string geometry = std::to_string(w) + "/" + millimetres(w) + "x" + std::to_string(h) + "/"
            + millimetres(h) + "+" + std::to_string(x) + "+0";
        // The first monitor takes over Xvfb's output "screen", so that no monitor spans the whole desktop.
        ChildProcess xrandr(
            {"xrandr", "--setmonitor", "screen" + std::to_string(i), geometry, i == 0 ? "screen" : "none"}, reportFd);
        // Each call finishes before the next starts, so the monitors are added in the order of the
        // list.
        if (xrandr.waitForExit(startTimeoutMs) != 0) {
            failure += "xrandr could not divide the X screen into monitors; ";
            return;
        }
        x += w;
    }
}

void TestSandbox::Impl::startWaylandCompositor()
{
    const std::vector<std::pair<int, int>> sizes = screenSizes(failure);
    // A bad size gives an empty list and ends here too, with both messages in `failure`.
    if (sizes.size() != 1) {
        failure += "Weston's headless output is one screen; ";
        return;
    }
    // No panel, no on-screen keyboard and no screen lock: nothing but the suite's windows.
    const std::string config = folder + "/weston.ini";
    std::ofstream(config) << "[core]\nidle-time=0\n[shell]\npanel-position=none\n[input-method]\npath=\n";
    // Bound before Weston starts, or its message would find no receiver.
    ReadinessSocket readiness(folder + "/weston-ready");
    if (!readiness.isOpen()) {
        failure += "cannot make the socket Weston reports its readiness on; ";
        return;
    }
    const std::string socketName = "wayland-zqtutil-test";
    // Set only around the start, for Weston to inherit; afterwards neither the test nor later
    // children should report to this socket.
    setenv("NOTIFY_SOCKET", (folder + "/weston-ready").c_str(), 1);
    auto weston = std::make_unique<ChildProcess>(
        std::vector<std::string>{"weston", "--backend=headless-backend.so", "--socket=" + socketName,
            "--config=" + config, "--log=" + folder + "/weston.log", "--modules=systemd-notify.so",
            "--width=" + std::to_string(sizes[0].first), "--height=" + std::to_string(sizes[0].second),
            "--scale=" + sandboxSetting("scale", "1")},
        reportFd);
    unsetenv("NOTIFY_SOCKET");
    if (!weston->isRunning() || !readiness.waitForReady(startTimeoutMs)) {
        // Its log goes with the sandbox's folder: keep what it said.
        std::ostringstream log;
        log << std::ifstream(folder + "/weston.log").rdbuf();
        failure += "the private Wayland compositor did not start; its log:\n" + log.str();
        return;
    }
    // Published only now that the compositor serves. If an X server was requested as well, these
    // settings replace its platform and display.
    setenv("WAYLAND_DISPLAY", socketName.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "wayland", 1);
    unsetenv("DISPLAY");
    withoutSessionBus();
    compositor = std::move(weston);
}

void TestSandbox::Impl::withoutSessionBus()
{
    // Qt's xcb and wayland platforms look for the accessibility bus on the session bus;
    // without a private one they must find none, neither the machine's nor an autolaunched one.
    if (!requested("session-bus"))
        setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + folder + "/no-session-bus").c_str(), 1);
}

bool settingsStayInSandbox()
{
    // The added slash keeps a sibling folder whose name merely begins the same from matching.
    return QSettings().fileName().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME") + '/');
}

TestSandbox::TestSandbox() : m_impl(std::make_unique<Impl>()) {}

// Defaulted here, where Impl is complete, as the unique_ptr needs to delete it.
TestSandbox::~TestSandbox() = default;

const std::string& TestSandbox::failure() const
{
    return m_impl->failure;
}

} // namespace ZQtUtilTest
