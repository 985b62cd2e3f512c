// The families that reach the desktop, as inside a Flatpak sandbox: through the portals
// (org.freedesktop.portal.Desktop on the session bus), never the host's files, file manager
// or login manager.
#include <Util/AutoLauncher.h>
#include <Util/FileUtils.h>
#include <Util/SleepBlocker.h>

#include "support/FakeDBusService.h"
#include "support/LogCapture.h"
#include "support/OpenedUrls.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Zelvan::Util;
using ZQtUtilTest::FakeDBusService;
using ZQtUtilTest::LogCapture;

namespace {

// Runs autostart, file revealing and sleep blocking against fake D-Bus services, and checks both
// the result the caller sees and the exact calls the fake recorded. The base fixture first
// confirms that the environment is the test sandbox. A test then starts a fake with a chosen
// answer, makes the library call and reads the fake's call list. The fake must be running before
// the library call and stay in scope while calls are expected. Tables of cases run one test body
// over grants, refusals, D-Bus errors and an absent portal.
const QString s_requestPrefix = "/org/freedesktop/portal/desktop/request/";
const QString s_background = "org.freedesktop.portal.Background";
const QString s_openUri = "org.freedesktop.portal.OpenURI";
const QString s_inhibit = "org.freedesktop.portal.Inhibit";

// The answers of a portal request: {"response": 0, "results": {...}}, as FakeDBusService takes them.
QJsonObject granted(const QJsonObject& results = {})
{
    return {{"response", 0}, {"results", results}};
}
// Any response other than 0 has to count as not granted, so these answers carry no results.
const QJsonObject s_cancelled{{"response", 1}};
const QJsonObject s_refused{{"response", 2}};
const QJsonObject s_vanishes{{"vanish", true}};
const QString s_accessDenied = "org.freedesktop.DBus.Error.AccessDenied";

class Sandboxed : public ::testing::Test
{
protected:
    // A failed assertion here keeps the test body from running, so the tests do not go on against
    // a real session bus or outside the sandbox layout.
    void SetUp() override
    {
        ASSERT_TRUE(qgetenv("DBUS_SESSION_BUS_ADDRESS").contains("/tmp/zqtutil-test-sandbox-"));
        ASSERT_TRUE(QFile::exists(qEnvironmentVariable("XDG_RUNTIME_DIR") + "/flatpak-info"))
            << "the suite's sandbox is not a Flatpak one";
    }

    // A portal offering `interface`, whose `member` answers as `answer` says, or with the
    // D-Bus error `error`.
    static std::unique_ptr<FakeDBusService> startPortal(
        const QString& interface, const QString& member, const QJsonObject& answer, const QString& error = {})
    {
        // Only one of the two maps is filled: a non-empty error wins and the answer is then
        // ignored.
        FakeDBusService::Options options = FakeDBusService::portal(interface);
        if (error.isEmpty())
            options.requests.insert(member, answer);
        else
            options.errors.insert(member, error);
        auto fake = std::make_unique<FakeDBusService>(options);
        // Null tells the caller that the fake did not come up, which its own assertion then
        // reports. The move is needed because a conditional expression would otherwise copy the
        // unique_ptr.
        return fake->isReady() ? std::move(fake) : nullptr;
    }

    // The handle token the caller put into the options (the last argument) of `call`.
    static QString tokenOf(const FakeDBusService::Call& call)
    {
        // A missing key gives an empty string, so callers can test for absence. The call must have
        // at least one argument, so check the count first.
        return call.arguments.last().toObject().value("handle_token").toString();
    }
};

// --- launch at logon, through the background portal

struct AutostartCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters and digits.
    const char* name;
    QJsonObject answer;
    QString error; // a D-Bus error instead
    // When false, the answer and the error are not used.
    bool portal;   // false: nobody serves the portal's name
    // Expected return value, and also whether a record must exist afterwards.
    bool added;
};

// Found by googletest through the namespace of the type; without it a failure would print the raw
// bytes of the row.
void PrintTo(const AutostartCase& row, std::ostream* os)
{
    *os << row.name;
}

// Serves the table-driven test and plain TEST_F tests alike; the plain ones have no parameter and
// must not call GetParam().
class Autostart : public Sandboxed, public ::testing::WithParamInterface<AutostartCase>
{
protected:
    // Path of the entry kept inside the sandbox: "Player" gives autostart/Player.desktop under the
    // generic config folder.
    static QString record(const QString& name)
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/autostart/" + name
            + ".desktop";
    }

    // Records outlive a test object, so the whole folder goes after each test, even a failed one;
    // a leftover would show up in the next test's GetAutorunNames().
    void TearDown() override
    {
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/autostart")
            .removeRecursively();
        Sandboxed::TearDown();
    }

    // Obtained while the fixture is constructed, before any fake portal starts, so the portal has
    // to be found at the time of each call.
    std::shared_ptr<IAutoLauncher> m_launcher = GetAutoLauncherImpl(AutoLauncherImplType::Registry);
};

const QJsonObject s_autostartOn{{"autostart", true}, {"background", true}};
// A response of 0 with autostart false: a failure when adding, but exactly the confirmation wanted
// when removing.
const QJsonObject s_autostartOff{{"autostart", false}, {"background", true}};

// Response 0 alone is not enough: the results must hold autostart as a boolean true. Hence the
// string "true", an empty result and background without autostart all expect false. The 400 ms row
// checks that the call waits for a late answer, and the vanishing portal that it stops waiting
// when none can come.
const AutostartCase s_autostartCases[] = {
    {"Granted", granted(s_autostartOn), {}, true, true},
    {"GrantedAfterTheUserThought", QJsonObject{{"response", 0}, {"results", s_autostartOn}, {"delayMs", 400}}, {}, true,
        true},
    {"Refused", s_refused, {}, true, false},
    {"CancelledByTheUser", s_cancelled, {}, true, false},
    {"BackgroundOnly", granted(s_autostartOff), {}, true, false},
    {"AutostartOfAnotherType", granted({{"autostart", "true"}}), {}, true, false},
    {"NoResults", granted(), {}, true, false},
    {"PortalLeavesTheBus", s_vanishes, {}, true, false},
    {"ErrorReply", {}, s_accessDenied, true, false},
    {"NoPortal", {}, {}, false, false},
};

} // namespace

TEST_P(Autostart, AddingAsksThePortalAndRecordsWhatItGranted)
{
    const AutostartCase& row = GetParam();
    // Held in a local so that the fake stays on the bus for the whole test; null in the row
    // without a portal.
    const auto portal = row.portal ? startPortal(s_background, "RequestBackground", row.answer, row.error) : nullptr;
    ASSERT_EQ(bool(portal), row.portal);
    const LogCapture log;

    // The argument with a space must arrive as one element, so the command line checked below has
    // three entries, not four.
    EXPECT_EQ(m_launcher->AddToAutorun("Player", "/app/bin/player", {"--tray", "two words"}), row.added);
    // The return value, the file, the lookup and the list must agree: a refused request may leave
    // no record behind.
    EXPECT_EQ(QFile::exists(record("Player")), row.added);
    EXPECT_EQ(m_launcher->IsInAutorun("Player"), row.added);
    EXPECT_EQ(m_launcher->GetAutorunNames(), row.added ? QStringList{"Player"} : QStringList{});
    // A failure logs exactly one error whatever its cause, and a success logs none.
    EXPECT_EQ(log.messages(google::GLOG_ERROR),
        row.added ? std::vector<std::string>{}
                  : std::vector<std::string>{"Autostart was not granted by the background portal: Player"});
    if (!portal)
        return;
    const QList<FakeDBusService::Call> calls = portal->calls();
    // One request per attempt: a refusal must not lead to a second question to the user.
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].member, "RequestBackground");
    ASSERT_EQ(calls[0].arguments.size(), 2);
    EXPECT_EQ(calls[0].arguments[0], "") << "no parent window";
    const QJsonObject options = calls[0].arguments[1].toObject();
    EXPECT_EQ(options.value("autostart"), true);
    EXPECT_EQ(options.value("dbus-activatable"), false);
    EXPECT_EQ(options.value("commandline"), (QJsonArray{"/app/bin/player", "--tray", "two words"}));
    // The token ends the path of the request object, as the sleep block test checks.
    EXPECT_FALSE(tokenOf(calls[0]).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(FlatpakSandbox, Autostart, ::testing::ValuesIn(s_autostartCases),
    [](const ::testing::TestParamInfo<AutostartCase>& info) { return std::string(info.param.name); });

// Goes through grant, refused withdrawal and accepted withdrawal. The record may go only once the
// portal confirms, or the application would forget an entry that still starts it.
TEST_F(Autostart, RemovingWithdrawsWhatWasGranted)
{
    {
        // The block ends this fake before the next one takes the same bus name; the record written
        // here stays for the later steps.
        const auto portal = startPortal(s_background, "RequestBackground", granted(s_autostartOn));
        ASSERT_TRUE(portal);
        ASSERT_TRUE(m_launcher->AddToAutorun("Player", "/app/bin/player", {}));
    }
    {
        const auto refusing = startPortal(s_background, "RequestBackground", s_refused);
        ASSERT_TRUE(refusing);
        EXPECT_FALSE(m_launcher->RemoveFromAutorun("Player"));
        EXPECT_TRUE(m_launcher->IsInAutorun("Player")) << "still on the host";
    }
    const auto portal = startPortal(s_background, "RequestBackground", granted(s_autostartOff));
    ASSERT_TRUE(portal);
    // Success here means response 0 with autostart false, the reverse of what adding needs.
    EXPECT_TRUE(m_launcher->RemoveFromAutorun("Player"));
    EXPECT_FALSE(m_launcher->IsInAutorun("Player"));
    EXPECT_FALSE(QFile::exists(record("Player")));
    const QList<FakeDBusService::Call> calls = portal->calls();
    ASSERT_EQ(calls.size(), 1);
    const QJsonObject options = calls[0].arguments[1].toObject();
    EXPECT_EQ(options.value("autostart"), false);
    EXPECT_FALSE(options.contains("commandline"));
}

// The second name replaces the first, so the older record must be dropped for the list to match
// the host's single entry.
TEST_F(Autostart, ThePortalKeepsOneEntryPerApplication)
{
    const auto portal = startPortal(s_background, "RequestBackground", granted(s_autostartOn));
    ASSERT_TRUE(portal);
    ASSERT_TRUE(m_launcher->AddToAutorun("Player", "/app/bin/player", {}));
    ASSERT_TRUE(m_launcher->AddToAutorun("Player in the tray", "/app/bin/player", {"--tray"}));
    EXPECT_EQ(m_launcher->GetAutorunNames(), QStringList{"Player in the tray"});
    EXPECT_FALSE(m_launcher->IsInAutorun("Player"));

    // The host's entry is the other name's: nothing to withdraw, nothing asked.
    EXPECT_TRUE(m_launcher->RemoveFromAutorun("Player"));
    // Both calls come from the two additions; the removal added none.
    EXPECT_EQ(portal->calls().size(), 2);
    EXPECT_TRUE(m_launcher->IsInAutorun("Player in the tray"));
}

// Unlike the case where another name is recorded, no record at all leaves the host's state
// unknown, so one request is sent.
TEST_F(Autostart, RemovingWithoutARecordStillAsksThePortal)
{
    // The sandbox's records may be gone (its data cleared) while the host's entry stays.
    const auto portal = startPortal(s_background, "RequestBackground", granted(s_autostartOff));
    ASSERT_TRUE(portal);
    EXPECT_TRUE(m_launcher->RemoveFromAutorun("Player"));
    ASSERT_EQ(portal->calls().size(), 1);
    EXPECT_EQ(portal->calls()[0].arguments[1].toObject().value("autostart"), false);
}

// The portal would grant everything, so only the launcher's own checks can produce these failures.
// A slash would point the record into a subfolder, a null character would cut the command short in
// a C string, and an empty name identifies no entry.
TEST_F(Autostart, RefusedNamesAndCommandsNeverReachThePortal)
{
    const auto portal = startPortal(s_background, "RequestBackground", granted(s_autostartOn));
    ASSERT_TRUE(portal);
    EXPECT_FALSE(m_launcher->AddToAutorun("a/b", "/app/bin/player", {}));
    EXPECT_FALSE(m_launcher->AddToAutorun("Player", QString("/app/bin/play") + QChar(0) + "er", {}));
    EXPECT_FALSE(m_launcher->RemoveFromAutorun(QString()));
    EXPECT_TRUE(portal->calls().isEmpty());
}

// --- showing files, through the OpenURI portal

namespace {

// Has no flag for an absent portal, because that situation ends in a different result and has its
// own test.
struct RevealCase
{
    const char* name;
    QJsonObject answer;
    QString error;
    bool shown;
};

void PrintTo(const RevealCase& row, std::ostream* os)
{
    *os << row.name;
}

class Reveal : public Sandboxed, public ::testing::WithParamInterface<RevealCase>
{
protected:
    void SetUp() override
    {
        Sandboxed::SetUp();
        ASSERT_TRUE(m_root.isValid());
        ASSERT_TRUE(QDir(m_root.path()).mkpath("folder"));
        // An empty file is enough, since only its path matters; the destructor closes it. The
        // space in its name shows up any splitting or escaping on the way.
        QFile file(filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QString folder() const { return m_root.filePath("folder"); }
    QString filePath() const { return m_root.filePath("folder/clip one.mp4"); }
    static Zelvan::ioPath at(const QString& path) { return Zelvan::ioPath(path.toUtf8().constData()); }

    // The host's file manager, which the sandbox must leave alone.
    static std::unique_ptr<FakeDBusService> startFileManager()
    {
        // It has to be really running: an empty call list proves something only if the service
        // could have been called.
        auto fake = std::make_unique<FakeDBusService>(FakeDBusService::fileManager());
        return fake->isReady() ? std::move(fake) : nullptr;
    }

    QTemporaryDir m_root;
    // Collects the URLs given to the desktop to open, so an empty list shows that the fallback was
    // not used.
    ZQtUtilTest::OpenedUrls m_opened;
};

const RevealCase s_revealCases[] = {
    {"Granted", granted(), {}, true},
    {"CancelledByTheUser", s_cancelled, {}, false},
    {"Refused", s_refused, {}, false},
    {"ErrorReply", {}, s_accessDenied, false},
};

} // namespace

TEST_P(Reveal, HandsTheFileToThePortalAsADescriptor)
{
    const RevealCase& row = GetParam();
    const auto fileManager = startFileManager();
    ASSERT_TRUE(fileManager);
    const auto portal = startPortal(s_openUri, "OpenDirectory", row.answer, row.error);
    ASSERT_TRUE(portal);

    // A refusal or an error is final: the call returns false and tries neither the file manager
    // nor the desktop.
    EXPECT_EQ(ExploreSingleFile(filePath()), row.shown);
    const QList<FakeDBusService::Call> calls = portal->calls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].member, "OpenDirectory");
    ASSERT_EQ(calls[0].arguments.size(), 3);
    EXPECT_EQ(calls[0].arguments[0], "");
    EXPECT_EQ(calls[0].arguments[1], filePath()) << "the descriptor names the file";
    EXPECT_TRUE(fileManager->calls().isEmpty());
    EXPECT_TRUE(m_opened.urls.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(FlatpakSandbox, Reveal, ::testing::ValuesIn(s_revealCases),
    [](const ::testing::TestParamInfo<RevealCase>& info) { return std::string(info.param.name); });

// All items are checked before anything is sent, though only the first reaches the portal.
TEST_F(Reveal, SeveralItemsShowTheFirst)
{
    QFile second(m_root.filePath("folder/clip two.mp4"));
    ASSERT_TRUE(second.open(QIODevice::WriteOnly));
    const auto portal = startPortal(s_openUri, "OpenDirectory", granted());
    ASSERT_TRUE(portal);
    EXPECT_TRUE(ExploreFile(at(folder()), {at(filePath()), at(second.fileName())}));
    ASSERT_EQ(portal->calls().size(), 1);
    EXPECT_EQ(portal->calls()[0].arguments[1], filePath());

    // The first item exists, yet the missing second one makes the whole call fail, so the count
    // stays at 1 from the call above.
    EXPECT_FALSE(ExploreFile(at(folder()), {at(filePath()), at(m_root.filePath("folder/missing.mp4"))}));
    EXPECT_EQ(portal->calls().size(), 1) << "a missing item shows nothing";
}

// With no item to point out, the folder itself is passed, through OpenFile instead of
// OpenDirectory.
TEST_F(Reveal, AFolderAloneIsOpenedAsAFile)
{
    const auto portal = startPortal(s_openUri, "OpenFile", granted());
    ASSERT_TRUE(portal);
    EXPECT_TRUE(ExploreFile(at(folder()), {}));
    const QList<FakeDBusService::Call> calls = portal->calls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].member, "OpenFile");
    EXPECT_EQ(calls[0].arguments[1], folder());
}

// Only an absent portal leads to the fallback, which opens the parent: "folder/clip one.mp4" gives
// "folder". The running file manager must still be passed over.
TEST_F(Reveal, WithoutThePortalTheDesktopOpensTheFolder)
{
    const auto fileManager = startFileManager();
    ASSERT_TRUE(fileManager);
    EXPECT_TRUE(ExploreSingleFile(filePath()));
    ASSERT_EQ(m_opened.urls.size(), 1);
    EXPECT_EQ(m_opened.urls[0].toLocalFile(), folder());
    EXPECT_TRUE(fileManager->calls().isEmpty());
}

// --- sleep blocks, through the Inhibit portal

namespace {

// Has no answer field, since a granted block gets no response; only a D-Bus error or an absent
// portal makes it fail.
struct InhibitCase
{
    const char* name;
    QString error;
    bool portal;
    bool granted;
};

void PrintTo(const InhibitCase& row, std::ostream* os)
{
    *os << row.name;
}

class Inhibit : public Sandboxed, public ::testing::WithParamInterface<InhibitCase>
{
protected:
    // The host's login manager, out of the sandbox's reach.
    static std::unique_ptr<FakeDBusService> startLoginManager()
    {
        FakeDBusService::Options options = FakeDBusService::loginManager();
        // Makes the fake answer Inhibit with a descriptor, as the real login manager does.
        options.descriptors = QStringList{"Inhibit"};
        auto fake = std::make_unique<FakeDBusService>(options);
        return fake->isReady() ? std::move(fake) : nullptr;
    }
};

} // namespace

TEST_P(Inhibit, BlocksUntilTheRequestIsClosed)
{
    const InhibitCase& row = GetParam();
    const auto logind = startLoginManager();
    ASSERT_TRUE(logind);
    // The block lasts as long as the request: the portal sends no response.
    const auto portal = row.portal ? startPortal(s_inhibit, "Inhibit", QJsonObject(), row.error) : nullptr;
    ASSERT_EQ(bool(portal), row.portal);
    {
        // The inner block sets the blocker's lifetime: its destructor at the closing brace must
        // send Close. It needs a name, as a temporary would end the block at once.
        const SleepBlocker blocker("Exporting the film");
        EXPECT_EQ(blocker.IsGranted(), row.granted);
        if (portal) {
            // Read while the blocker lives, so the count of 1 also shows that nothing was closed
            // early.
            const QList<FakeDBusService::Call> calls = portal->calls();
            ASSERT_EQ(calls.size(), 1);
            EXPECT_EQ(calls[0].member, "Inhibit");
            ASSERT_EQ(calls[0].arguments.size(), 3);
            EXPECT_EQ(calls[0].arguments[0], "");
            // The flags are combined into one number, 4 | 8 = 12, so a single request covers both.
            EXPECT_EQ(calls[0].arguments[1], 4 | 8) << "suspend and idle";
            EXPECT_EQ(calls[0].arguments[2].toObject().value("reason"), "Exporting the film");
        }
    }
    EXPECT_TRUE(logind->calls().isEmpty()) << "the host's login manager is never asked";
    if (!portal)
        return;
    const QList<FakeDBusService::Call> calls = portal->calls();
    // A granted block gives Inhibit and then Close, so 2 calls; after an error there is no request
    // to close, so 1.
    ASSERT_EQ(calls.size(), row.granted ? 2 : 1);
    if (row.granted) {
        EXPECT_EQ(calls[1].member, "Close");
        // Only the start and the end of the path are compared; the part between them depends on
        // the caller's bus connection.
        EXPECT_TRUE(calls[1].path.startsWith(s_requestPrefix) && calls[1].path.endsWith('/' + tokenOf(calls[0])))
            << "the request the block was granted by: " << calls[1].path.toStdString();
    }
}

// The row without a portal also checks that the blocker does not turn to the login manager
// instead.
INSTANTIATE_TEST_SUITE_P(FlatpakSandbox, Inhibit,
    ::testing::Values(InhibitCase{"Granted", {}, true, true}, InhibitCase{"ErrorReply", s_accessDenied, true, false},
        InhibitCase{"NoPortal", {}, false, false}),
    [](const ::testing::TestParamInfo<InhibitCase>& info) { return std::string(info.param.name); });
