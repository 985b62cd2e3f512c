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

#include <gtest/gtest.h>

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

} // namespace
