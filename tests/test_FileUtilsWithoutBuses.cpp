// Revealing files where there is no session bus at all: the file manager cannot be asked,
// so the folder is opened the desktop's way, at once.
#include <Util/FileUtils.h>

#include "support/OpenedUrls.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace Zelvan::Util;
using Zelvan::ioPath;

namespace {

TEST(FileUtilsWithoutBuses, RevealOpensTheFolderInstead)
{
    ASSERT_FALSE(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"));
    ASSERT_FALSE(qEnvironmentVariableIsSet("DISPLAY"));
    QTemporaryDir folder;
    QFile file(folder.filePath("file.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    ZQtUtilTest::OpenedUrls opened;
    EXPECT_TRUE(ExploreSingleFile(file.fileName()));
    EXPECT_TRUE(ExploreFile(ioPath(folder.path().toUtf8().constData()), {}));
    EXPECT_FALSE(ExploreSingleFile(folder.filePath("missing.txt")));

    ASSERT_EQ(opened.urls.size(), 2);
    for (const QUrl& url : opened.urls)
        EXPECT_EQ(url.toLocalFile(), folder.path());
}

} // namespace
