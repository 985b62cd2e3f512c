// The swap race of the folder walk: while a tree is pruned, the Linux side moves folders of
// it away and puts Unix symbolic links to a folder outside the tree in their place
// (helpers/SwapRace.sh runs this program and does the swapping). Walking by path would go
// through those links and empty the folder outside; nothing outside the tree may go.
#include <Util/FileUtils.h>

#include "helpers/WinePaths.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QThread>

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

using namespace Zelvan::Util;

namespace {

constexpr int s_outsideFiles = 2000;
constexpr int s_treeFolders = 200;
constexpr int s_filesPerFolder = 20;

bool writeFile(const QString& path)
{
    const HANDLE file = CreateFileW(
        QDir::toNativeSeparators(path).toStdWString().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    WriteFile(file, "data", 4, &written, nullptr);
    CloseHandle(file);
    return written == 4;
}

int filesIn(const QString& folder)
{
    return int(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).size());
}

} // namespace

TEST(FolderSwapRaceOnWindows, FoldersSwappedForLinksDuringThePruneLeaveWhatTheyLeadToUntouched)
{
    const QString folder = ZQtUtilTest::WindowsPathOfUnixPath(ZQTUTIL_TEST_SWAP_RACE);
    if (folder.isEmpty() || !QDir(folder + "/away").exists())
        GTEST_SKIP() << "runs under Wine through helpers/SwapRace.sh, which swaps from the Linux side";
    ASSERT_TRUE(QDir().mkpath(folder + "/outside"));
    for (int i = 0; i < s_outsideFiles; ++i)
        ASSERT_TRUE(writeFile(QStringLiteral("%1/outside/victim%2").arg(folder).arg(i)));
    for (int d = 0; d < s_treeFolders; ++d) {
        const QString inner = QStringLiteral("%1/tree/d%2").arg(folder).arg(d, 3, 10, QLatin1Char('0'));
        ASSERT_TRUE(QDir().mkpath(inner));
        for (int i = 0; i < s_filesPerFolder; ++i)
            ASSERT_TRUE(writeFile(QStringLiteral("%1/f%2").arg(inner).arg(i)));
    }

    ASSERT_TRUE(writeFile(folder + "/ready"));
    RemoveDir(QDir::toNativeSeparators(folder + "/tree"), 0, true);

    QFile swapped(folder + "/swapped");
    for (int waited = 0; waited < 600 && !swapped.exists(); ++waited)
        QThread::msleep(100);
    ASSERT_TRUE(swapped.open(QIODevice::ReadOnly)) << "the swapping side never finished";
    const int swaps = swapped.readAll().trimmed().toInt();
    ASSERT_GT(swaps, 0) << "the prune was over before a folder could be swapped: the race was not run";
    EXPECT_EQ(filesIn(folder + "/outside"), s_outsideFiles) << swaps << " folders were swapped for links";
}
