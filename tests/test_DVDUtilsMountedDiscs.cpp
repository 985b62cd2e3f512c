#include <Util/DVDUtils.h>

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

using Zelvan::ioPath;
using Zelvan::Util::DVDLabel;
using Zelvan::Util::MountedDVD;
using ZQtUtilTest::createEntries;

namespace {

ioPath toPath(const QString& path)
{
    return ioPath(path.toUtf8().constData());
}

// Disc images mounted in a mount namespace of the test's own, so that they never show in
// the machine's mount table and vanish with the process whatever happens to it:
//   <folder>/z-first   an image labelled "HOLIDAY_2023" holding VIDEO_TS and AUDIO_TS
//   <folder>/plain     an image labelled "DATA" without VIDEO_TS
//   <folder>/a-second  an image without a label holding VIDEO_TS only
// mounted in that order. Qt reads labels from udev's /dev/disk/by-label links; /dev is
// overlaid (in this namespace only) to hold the link udev would make for the first one.
class MountedDiscs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "mounting disc images needs root";
        static const bool isolated =
            unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        if (!isolated)
            GTEST_SKIP() << "no mount namespace of our own here: " << std::strerror(errno);
        ASSERT_TRUE(m_folder.isValid());

        makeImage("first.img", "HOLIDAY_2023", {"VIDEO_TS/VIDEO_TS.IFO", "AUDIO_TS/"});
        makeImage("plain.img", "DATA", {"notes.txt"});
        makeImage("second.img", "", {"VIDEO_TS/VIDEO_TS.IFO"});
        if (HasFatalFailure())
            return;
        for (const auto& [image, mountPoint] : {std::pair{"first.img", firstRoot()},
                 std::pair{"plain.img", plainRoot()}, std::pair{"second.img", secondRoot()}}) {
            QDir().mkpath(mountPoint);
            QString output;
            if (!run("mount", {"-o", "loop,ro", m_folder.filePath(image), mountPoint}, &output))
                GTEST_SKIP() << "mounting a disc image is not permitted here: " << output.toStdString();
            m_mounts.prepend(mountPoint);
        }

        const QString device = QStorageInfo(firstRoot()).device();
        const QString upper = m_folder.filePath("dev-upper");
        const QString work = m_folder.filePath("dev-work");
        QDir().mkpath(upper);
        QDir().mkpath(work);
        const QByteArray options = QFile::encodeName("lowerdir=/dev,upperdir=" + upper + ",workdir=" + work);
        if (mount("overlay", "/dev", "overlay", 0, options.constData()) != 0)
            GTEST_SKIP() << "cannot overlay /dev for the label link: " << std::strerror(errno);
        m_mounts.prepend("/dev");
        // Where udev runs, it may have made the link already.
        const QString link = "/dev/disk/by-label/HOLIDAY_2023";
        ASSERT_TRUE(QDir().mkpath(QFileInfo(link).path()));
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(device, link));
    }

    void TearDown() override
    {
        for (const QString& mountPoint : m_mounts)
            EXPECT_EQ(umount(QFile::encodeName(mountPoint).constData()), 0)
                << mountPoint.toStdString() << ": " << std::strerror(errno);
    }

    QString folder() const { return m_folder.path(); }
    QString firstRoot() const { return m_folder.filePath("z-first"); }
    QString plainRoot() const { return m_folder.filePath("plain"); }
    QString secondRoot() const { return m_folder.filePath("a-second"); }

private:
    static bool run(const QString& program, const QStringList& arguments, QString* output = nullptr)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        const bool done =
            process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        if (output)
            *output = QString::fromLocal8Bit(process.readAll()).trimmed();
        return done;
    }

    // An ext2 image of the entries; without lost+found, which no disc has.
    void makeImage(const QString& name, const QString& label, const QStringList& entries)
    {
        const QString content = m_folder.filePath(name + ".content");
        createEntries(content, entries);
        const QString image = m_folder.filePath(name);
        QStringList arguments{"-q", "-d", content, image, "1M"};
        if (!label.isEmpty())
            arguments << "-L" << label;
        QString output;
        ASSERT_TRUE(run("mkfs.ext2", arguments, &output)) << output.toStdString();
        ASSERT_TRUE(run("debugfs", {"-w", "-R", "rmdir lost+found", image}, &output)) << output.toStdString();
    }

    QTemporaryDir m_folder;
    QStringList m_mounts; // innermost first
};

TEST_F(MountedDiscs, AreListedInMountOrderWhenTheyHoldVideoTs)
{
    std::vector<std::string> ours;
    for (const ioPath& root : MountedDVD()) {
        if (root.utf8string().rfind(folder().toStdString(), 0) == 0)
            ours.push_back(root.utf8string());
    }
    EXPECT_EQ(ours, (std::vector<std::string>{firstRoot().toStdString() + "/", secondRoot().toStdString() + "/"}));
}

TEST_F(MountedDiscs, RootAndVideoFolderCarryTheVolumeLabel)
{
    EXPECT_EQ(DVDLabel(toPath(firstRoot())), "HOLIDAY_2023");
    EXPECT_EQ(DVDLabel(toPath(firstRoot() + "/")), "HOLIDAY_2023");
    EXPECT_EQ(DVDLabel(toPath(firstRoot() + "/VIDEO_TS")), "HOLIDAY_2023");
    // Not a disc folder: the volume does not name it.
    EXPECT_EQ(DVDLabel(toPath(firstRoot() + "/AUDIO_TS")), "AUDIO_TS");
}

TEST_F(MountedDiscs, WithoutLabelTheFolderNamesStandIn)
{
    EXPECT_EQ(DVDLabel(toPath(secondRoot())), "a-second");
    EXPECT_EQ(DVDLabel(toPath(secondRoot() + "/VIDEO_TS")), "VIDEO_TS");
}

} // namespace
