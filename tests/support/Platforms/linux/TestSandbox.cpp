#include "support/TestSandbox.h"

#include "support/ChildProcess.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace ZQtUtilTest {

namespace {

constexpr int reportFd = 3;
constexpr int startTimeoutMs = 10000;

// The words of ZQTUTIL_TEST_SANDBOX.
std::vector<std::string> sandboxWords()
{
    const char* sandbox = std::getenv("ZQTUTIL_TEST_SANDBOX");
    std::istringstream stream(sandbox ? sandbox : "");
    std::vector<std::string> words;
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

bool requested(const std::string& server)
{
    const std::vector<std::string> words = sandboxWords();
    return std::find(words.begin(), words.end(), server) != words.end();
}

// The sizes given by "screens=<W>x<H>,<W>x<H>...", or one default screen.
std::vector<std::string> screenSizes()
{
    const std::string prefix = "screens=";
    for (const std::string& word : sandboxWords()) {
        if (word.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::vector<std::string> sizes;
        std::istringstream list(word.substr(prefix.size()));
        for (std::string size; std::getline(list, size, ',');)
            sizes.push_back(size);
        return sizes;
    }
    return {"1280x1024"};
}

} // namespace

// A private home folder, buses and an X server, each as the words of ZQTUTIL_TEST_SANDBOX
// ask.
struct TestSandbox::Impl
{
    Impl();
    ~Impl();

    void makeHome();
    void startBus(const char* addressVariable);
    void startXServer();

    std::string folder;
    std::unique_ptr<ChildProcess> sessionBus;
    std::unique_ptr<ChildProcess> systemBus;
    std::unique_ptr<ChildProcess> xServer;
    std::string failure;
};

TestSandbox::Impl::Impl()
{
    char pattern[] = "/tmp/zqtutil-test-sandbox-XXXXXX";
    if (!mkdtemp(pattern)) {
        failure = "cannot create the sandbox folder";
        return;
    }
    folder = pattern;
    makeHome();
    if (requested("session-bus"))
        startBus("DBUS_SESSION_BUS_ADDRESS");
    if (requested("system-bus"))
        startBus("DBUS_SYSTEM_BUS_ADDRESS");
    if (requested("x11"))
        startXServer();
    if (requested("no-bus")) {
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        unsetenv("DISPLAY");
        setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + folder + "/no-system-bus").c_str(), 1);
    }
}

TestSandbox::Impl::~Impl()
{
    xServer.reset();
    systemBus.reset();
    sessionBus.reset();
    if (!folder.empty()) {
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
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, error);
        if (error) {
            failure += "cannot create " + path + "; ";
            return;
        }
        setenv(variable, path.c_str(), 1);
    }
}

void TestSandbox::Impl::startBus(const char* addressVariable)
{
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
    // monitors; the X server reports those through its Xinerama interface, which Qt reads
    // once told not to use RandR itself (it would see Xvfb's single output). Xvfb's own
    // Xinerama would put every screen at the origin.
    std::vector<std::pair<int, int>> sizes;
    int width = 0;
    int height = 0;
    for (const std::string& size : screenSizes()) {
        int w = 0;
        int h = 0;
        char separator = 0;
        std::istringstream parse(size);
        if (!(parse >> w >> separator >> h) || separator != 'x' || w <= 0 || h <= 0) {
            failure += "bad screen size " + size + "; ";
            return;
        }
        sizes.emplace_back(w, h);
        width += w;
        height = std::max(height, h);
    }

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
    // Qt's xcb platform looks for the accessibility bus on the session bus; without a
    // private one it must find none, neither the machine's nor an autolaunched one.
    if (!requested("session-bus"))
        setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + folder + "/no-session-bus").c_str(), 1);
    xServer = std::move(server);

    if (sizes.size() < 2)
        return;
    setenv("QT_XCB_NO_XRANDR", "1", 1);
    int x = 0;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const auto [w, h] = sizes[i];
        const auto millimetres = [](int pixels) { return std::to_string(pixels * 254 / 960); }; // 96 dpi
        const std::string geometry = std::to_string(w) + "/" + millimetres(w) + "x" + std::to_string(h) + "/"
            + millimetres(h) + "+" + std::to_string(x) + "+0";
        // The first monitor takes over Xvfb's output "screen", so that no monitor spans the whole desktop.
        ChildProcess xrandr(
            {"xrandr", "--setmonitor", "screen" + std::to_string(i), geometry, i == 0 ? "screen" : "none"}, reportFd);
        if (xrandr.waitForExit(startTimeoutMs) != 0) {
            failure += "xrandr could not divide the X screen into monitors; ";
            return;
        }
        x += w;
    }
}

TestSandbox::TestSandbox() : m_impl(std::make_unique<Impl>()) {}

TestSandbox::~TestSandbox() = default;

const std::string& TestSandbox::failure() const
{
    return m_impl->failure;
}

} // namespace ZQtUtilTest
