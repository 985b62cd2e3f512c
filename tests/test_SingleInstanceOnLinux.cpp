#include <Util/SingleInstance.h>

#include "support/ReportingProcess.h"
#include "support/SecondUser.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using Zelvan::Util::SingleInstance;

namespace {

const QString s_helper = QStringLiteral(ZQTUTIL_TEST_SINGLE_INSTANCE);

TEST(SingleInstance, AnotherUserNeitherReachesThePrimaryNorSharesItsElection)
{
    const ZQtUtilTest::SecondUser other;
    if (!other.exists())
        GTEST_SKIP() << "adding a second local user needs root (useradd)";
    const QString key = ZQtUtilTest::currentTestId();
    SingleInstance primary(key);
    ASSERT_TRUE(primary.isPrimary());
    QSignalSpy received(&primary, &SingleInstance::received);
    const QString socket = primary.serverName();
    ZQtUtilTest::ReportingProcess::Options asOther;
    asOther.launcher = other.launcher();
    asOther.workingFolder = "/";

    // The runtime folder keeps the other user out.
    {
        ZQtUtilTest::ReportingProcess intruder(s_helper, {"--connect", socket, "intruding"}, asOther);
        EXPECT_EQ(intruder.line(), "unreachable");
    }

    // Even where the folders and the socket let everyone in, the primary drops the peer.
    QStringList opened;
    for (QString path = QFileInfo(socket).path(); path != "/" && path != "/tmp"; path = QFileInfo(path).path())
        opened << path;
    std::vector<std::pair<QByteArray, mode_t>> modes;
    for (const QString& path : opened + QStringList{socket}) {
        struct stat status = {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
        modes.emplace_back(QFile::encodeName(path), status.st_mode & 07777);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0777), 0);
    }
    {
        ZQtUtilTest::ReportingProcess intruder(s_helper, {"--connect", socket, "intruding"}, asOther);
        EXPECT_EQ(intruder.line(), "unconfirmed");
    }
    for (const auto& [path, mode] : modes)
        ::chmod(path.constData(), mode);
    QTest::qWait(200);
    EXPECT_EQ(received.count(), 0);

    // The other user's instances elect their own primary.
    QTemporaryDir otherRuntime;
    ASSERT_EQ(::chmod(QFile::encodeName(otherRuntime.path()).constData(), 0700), 0);
    ASSERT_EQ(::chown(QFile::encodeName(otherRuntime.path()).constData(), other.uid(), other.gid()), 0);
    asOther.environment.insert("XDG_RUNTIME_DIR", otherRuntime.path());
    ZQtUtilTest::ReportingProcess ownPrimary(s_helper, {key}, asOther);
    EXPECT_EQ(ownPrimary.line(), "primary");
}

struct FolderCase
{
    const char* name;
    std::function<void(const QString& runtime, const QString& temp)> prepare;
    bool alone;
    const char* where; // of the socket: "runtime" or "temp"

    friend void PrintTo(const FolderCase& row, std::ostream* os) { *os << row.name; }
};

class PrivateFolder : public ::testing::TestWithParam<FolderCase>
{
};

TEST_P(PrivateFolder, HoldsTheLockAndTheSocketOrTheInstanceWorksAlone)
{
    const FolderCase& row = GetParam();
    QTemporaryDir scratch;
    const QString runtime = scratch.filePath("runtime");
    const QString temp = scratch.filePath("temp");
    ASSERT_TRUE(QDir().mkpath(runtime) && QDir().mkpath(temp));
    ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
    row.prepare(runtime, temp);
    const ZQtUtilTest::ScopedEnvironmentVariable runtimeVariable("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    const ZQtUtilTest::ScopedEnvironmentVariable tempVariable("TMPDIR", QFile::encodeName(temp));

    SingleInstance instance(ZQtUtilTest::currentTestId());
    EXPECT_TRUE(instance.isPrimary());
    EXPECT_EQ(instance.errorString().isEmpty(), !row.alone) << instance.errorString().toStdString();
    const QString own = QDir(temp).filePath(QStringLiteral("zqtutil-%1").arg(::geteuid()));
    const QString expected = QString(row.where) == "runtime" ? runtime : QString(row.where) == "temp" ? own : QString();
    for (const QString& folder : {runtime, own}) {
        const bool holds = !QDir(folder).entryList({"zqtutil-*.socket"}, QDir::System).isEmpty();
        EXPECT_EQ(holds, folder == expected) << folder.toStdString();
    }
    if (!expected.isEmpty()) {
        SingleInstance second(ZQtUtilTest::currentTestId());
        EXPECT_FALSE(second.isPrimary());
    }
}

void setMode(const QString& path, mode_t mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

INSTANTIATE_TEST_SUITE_P(SingleInstance, PrivateFolder,
    ::testing::Values(FolderCase{"TheRuntimeFolder", [](const QString&, const QString&) {}, false, "runtime"},
        FolderCase{"NotARuntimeFolderOthersMayEnter",
            [](const QString& runtime, const QString&) { setMode(runtime, 0755); }, false, "temp"},
        FolderCase{"NotALinkToOne",
            [](const QString& runtime, const QString& temp) {
                ASSERT_TRUE(QDir(runtime).removeRecursively());
                ASSERT_TRUE(QFile::link(temp, runtime));
            },
            false, "temp"},
        FolderCase{"NotAFolderOfOursOthersMayEnterInTemp",
            [](const QString& runtime, const QString& temp) {
                setMode(runtime, 0777);
                const QString own = QDir(temp).filePath(QStringLiteral("zqtutil-%1").arg(::geteuid()));
                ASSERT_TRUE(QDir().mkpath(own));
                setMode(own, 0777);
            },
            true, ""},
        FolderCase{"NotAFileInTheFoldersPlace",
            [](const QString& runtime, const QString& temp) {
                setMode(runtime, 0777);
                QFile file(QDir(temp).filePath(QStringLiteral("zqtutil-%1").arg(::geteuid())));
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            },
            true, ""}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return found;
}

// On X11 the startup id a secondary was started with becomes the raised window's
// _NET_STARTUP_ID, and the launch feedback it started is ended, as the startup
// notification protocol has it: a "remove" message to the root window.
TEST(SingleInstance, RaisesTheWindowWithTheSecondarysStartupId)
{
    ASSERT_EQ(qgetenv("QT_QPA_PLATFORM"), "xcb");
    xcb_connection_t* const x = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(x), 0);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t begin = atom(x, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atom(x, "_NET_STARTUP_INFO");
    const xcb_atom_t startupId = atom(x, "_NET_STARTUP_ID");
    xcb_flush(x);

    const QString key = ZQtUtilTest::currentTestId();
    SingleInstance primary(key);
    ASSERT_TRUE(primary.isPrimary());
    QWidget window;
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.showMinimized();
    QObject::connect(&primary, &SingleInstance::received, &window, [&] { primary.raiseWindow(&window); });

    ZQtUtilTest::ReportingProcess::Options options;
    options.environment.remove("XDG_ACTIVATION_TOKEN");
    options.environment.insert("DESKTOP_STARTUP_ID", "launcher-42 \"quoted\"_TIME1234");
    ZQtUtilTest::ReportingProcess secondary(s_helper, {key, "raise"}, options);
    ASSERT_EQ(secondary.line(), "secondary");
    EXPECT_EQ(secondary.line(), "confirmed");

    // The message as the window manager would read it: pieces of 20 bytes up to a NUL.
    QByteArray feedback;
    const bool ended = QTest::qWaitFor(
        [&] {
            while (xcb_generic_event_t* event = xcb_poll_for_event(x)) {
                if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                    const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
                    if (message->type == begin)
                        feedback.clear();
                    if (message->type == begin || message->type == more)
                        feedback.append(reinterpret_cast<const char*>(message->data.data8), 20);
                }
                std::free(event);
            }
            return feedback.contains('\0');
        },
        5000);
    ASSERT_TRUE(ended) << "no launch feedback was ended";
    EXPECT_EQ(QByteArray(feedback.constData()), "remove: ID=\"launcher-42 \\\"quoted\\\"_TIME1234\"");

    xcb_get_property_reply_t* property = xcb_get_property_reply(
        x, xcb_get_property(x, 0, xcb_window_t(window.winId()), startupId, XCB_ATOM_ANY, 0, 256), nullptr);
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(
        QByteArray(static_cast<const char*>(xcb_get_property_value(property)), xcb_get_property_value_length(property)),
        "launcher-42 \"quoted\"_TIME1234");
    std::free(property);
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());
    xcb_disconnect(x);
}

} // namespace
