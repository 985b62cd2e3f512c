// "Don't ask again" against the settings file QSettings writes on Linux: values that
// QSettings would decode, files of other kinds, and a file that cannot be written.
#include <Util/AlertBox.h>

#include "support/ForkedChild.h"
#include "support/LogCapture.h"
#include "support/SerializedValues.h"
#include "support/TestSandbox.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <string>
#include <vector>

using Zelvan::Util::AlertBox;

namespace {

// Each case works in a settings folder of its own. A test that mounts something over that folder
// has it recorded in m_mounts, because the folder can be deleted only after the mounts are gone.
class AlertBoxSettingsFile : public ::testing::Test
{
protected:
    void SetUp() override { useOrganization(QString()); }

    // QSettings keeps the files it read for the whole process: each case gets a file of
    // its own, in an organisation's folder of its own.
    void useOrganization(const QString& suffix)
    {
        // A default-constructed QSettings derives its path from the organisation name, so a new
        // name moves the settings of the whole process to another file from here on.
        QCoreApplication::setOrganizationName("ZQtUtil Tests " + ZQtUtilTest::currentTestId() + suffix);
        // This comes before the folder is made or a file written. When it fails during SetUp,
        // gtest does not run the test body.
        ASSERT_TRUE(ZQtUtilTest::settingsStayInSandbox()) << QSettings().fileName().toStdString();
        m_file = QSettings().fileName();
        m_folder = QFileInfo(m_file).absolutePath();
        ASSERT_TRUE(QDir().mkpath(m_folder));
    }

    void TearDown() override
    {
        // Mounts are undone newest first, in case one lies on top of another. MNT_DETACH takes a
        // mount out of the tree even while a file in it is still open, for example after an
        // assertion left a test early.
        for (auto target = m_mounts.rbegin(); target != m_mounts.rend(); ++target)
            ::umount2(target->constData(), MNT_DETACH);
        QDir(m_folder).removeRecursively();
    }

    // Replaces the whole file, so a table row never sees what the row before it wrote. The data
    // reach the file at the latest when the local QFile closes on return.
    void writeFile(const QByteArray& contents) const
    {
        QFile file(m_file);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(contents), contents.size());
    }

    // GetStoredAnswer in a process of its own, so that a lookup that ends the process (an
    // abort, a stack overflow) fails its case instead of the suite; nothing if it did.
    static std::optional<QMessageBox::StandardButton> storedInAChild(const QString& key)
    {
        // The button crosses the process border as decimal text: QMessageBox::Yes is 0x4000, so
        // the child reports "16384" and toInt() turns it back. Whatever QSettings caches during
        // the lookup ends with the child.
        const std::optional<QByteArray> report =
            ZQtUtilTest::RunInForkedChild([&] { return QByteArray::number(int(AlertBox::GetStoredAnswer(key))); });
        if (!report)
            return std::nullopt;
        return QMessageBox::StandardButton(report->toInt());
    }

    // Mounting needs root (CAP_SYS_ADMIN); false without it.
    bool mountReadOnly()
    {
        // The folder is bound onto itself first, because Linux ignores MS_RDONLY in the call that
        // creates a bind mount; only the remount makes it read-only. Permission bits would not do,
        // since root writes in spite of them.
        const QByteArray folder = QFile::encodeName(m_folder);
        if (::mount(folder.constData(), folder.constData(), nullptr, MS_BIND, nullptr) != 0)
            return false;
        // Recorded before the remount, so that TearDown detaches the bind mount even if the second
        // call fails.
        m_mounts.push_back(folder);
        return ::mount(nullptr, folder.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

    // Lays an empty 64 KiB tmpfs over the folder. Files written there earlier are hidden while it
    // is mounted and come back after unmount(). False if mounting is not permitted.
    bool mountSmallVolume()
    {
        const QByteArray folder = QFile::encodeName(m_folder);
        if (::mount("tmpfs", folder.constData(), "tmpfs", 0, "size=64k") != 0)
            return false;
        m_mounts.push_back(folder);
        return true;
    }

    // Takes off the newest mount and forgets it, so that TearDown does not detach it a second
    // time.
    void unmount()
    {
        ASSERT_FALSE(m_mounts.empty());
        ASSERT_EQ(::umount2(m_mounts.back().constData(), MNT_DETACH), 0);
        m_mounts.pop_back();
    }

    QString m_file;
    QString m_folder;
    // Encoded paths of the mounts still in place, oldest first.
    std::vector<QByteArray> m_mounts;
};

struct StoredCase
{
    const char* name;
    QByteArray contents;
    // What the lookup must return; NoButton stands for "no answer stored".
    QMessageBox::StandardButton kept;
};

} // namespace

TEST_F(AlertBoxSettingsFile, HostileStoredAnswersAreNoAnswers)
{
    // QSettings splits an unquoted value at its commas, so "Yes, No" arrives as a list and not as
    // a text. The padded row holds 17 << 20 = 17,825,792 extra bytes beside a valid Yes, so its
    // size alone is the reason for NoButton. The last row is the control: without it, a lookup
    // that refused everything would pass the other NoButton rows.
    const StoredCase cases[] = {
        {"a serialized list claiming 2^31 elements",
            "[DontAskAgain]\nquestion=" + ZQtUtilTest::SerializedClaimedList(0x7fffffff) + "\n", QMessageBox::NoButton},
        {"serialized lists nested 100,000 deep",
            "[DontAskAgain]\nquestion=" + ZQtUtilTest::SerializedNestedLists(100000) + "\n", QMessageBox::NoButton},
        {"a list of answers", "[DontAskAgain]\nquestion=Yes, No\n", QMessageBox::NoButton},
        {"a text written as a serialized text", "[DontAskAgain]\nquestion=@String(Yes)\n", QMessageBox::Yes},
        {"a text larger than the file may be",
            "[DontAskAgain]\nquestion=Yes\n[Padding]\nvalue=" + QByteArray(17 << 20, 'x') + "\n",
            QMessageBox::NoButton},
        {"a plain answer", "[DontAskAgain]\nquestion=Yes\n", QMessageBox::Yes},
    };
    for (const StoredCase& row : cases) {
        SCOPED_TRACE(row.name);
        writeFile(row.contents);
        const std::optional<QMessageBox::StandardButton> kept = storedInAChild("question");
        // Has to be fatal, since the next line dereferences the result.
        ASSERT_TRUE(kept.has_value()) << "the lookup ended the process";
        EXPECT_EQ(*kept, row.kept);
    }
}

TEST_F(AlertBoxSettingsFile, SettingsFilesOfOtherKindsHoldNoAnswers)
{
    // The files a device stands for are not read: /dev/zero would never end.
    ASSERT_TRUE(QFile::link("/dev/zero", m_file));
    // m_file itself is now a link to the device. The lookup runs in a child, so that an endless
    // read would not take the suite down with it.
    const std::optional<QMessageBox::StandardButton> kept = storedInAChild("question");
    ASSERT_TRUE(kept.has_value()) << "the lookup ended the process";
    EXPECT_EQ(*kept, QMessageBox::NoButton);
}

namespace {

struct UnsavedCase
{
    const char* name;
    bool fullVolume; // else a read-only one
};

} // namespace

// A ticked answer that cannot reach the disk must leave no trace: one logged error, no stored
// answer, nothing pending in QSettings, and nothing that slips into the file with a later write.
TEST_F(AlertBoxSettingsFile, AnAnswerThatCannotBeSavedIsNotKept)
{
    const UnsavedCase cases[] = {
        {"a read-only settings file", false},
        {"a full volume", true},
    };
    for (const UnsavedCase& row : cases) {
        SCOPED_TRACE(row.name);
        // QSettings shares its state per file across the process, so the second row needs another
        // folder, here one ending in " a full volume".
        useOrganization(QString(" ") + row.name);
        // Written before the mount, while the folder still accepts files. The read-only row keeps
        // seeing it; in the full-volume row the tmpfs hides it until the unmount.
        writeFile("[Unrelated]\nvalue=kept\n");
        if (!(row.fullVolume ? mountSmallVolume() : mountReadOnly()))
            GTEST_SKIP() << "mounting not permitted here";
        // Fills the volume until a block no longer fits; 64 KiB hold at most 16 blocks of 4096
        // bytes. The flush is needed because QFile buffers, and write() alone would report success
        // for data the volume cannot take.
        if (row.fullVolume) {
            QFile filler(m_folder + "/filler");
            ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
            const QByteArray block(4096, 'x');
            while (filler.write(block) == block.size() && filler.flush()) {}
        }

        // Has to exist before the click, which is what triggers the attempt to save.
        ZQtUtilTest::LogCapture capture;
        AlertBox box(AlertBox::Question, QString(), "Go on?", QMessageBox::Yes | QMessageBox::No);
        box.SetDontAskAgain("question");
        // Show(false) comes back with the box still open, as the next check confirms, so the test
        // can tick and click it itself.
        box.Show(false);
        ASSERT_TRUE(box.isVisible());
        box.checkBox()->setChecked(true);
        box.button(QMessageBox::Yes)->click();

        const std::vector<std::string> errors = capture.messages(google::GLOG_ERROR);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors.front(), "Don't ask again answer cannot be saved: " + m_file.toStdString());
        EXPECT_EQ(AlertBox::GetStoredAnswer("question"), QMessageBox::NoButton);
        // QSettings keeps unsaved values in memory and serves them to each new object for the same
        // file, so an empty lookup alone would not show that the value was taken back.
        EXPECT_FALSE(QSettings().contains("DontAskAgain/question")) << "not even in QSettings' memory";

        // Once the file can be written again, a later write of the application's own does
        // not carry the answer along.
        unmount();
        {
            // sync() writes all changes pending for this file, not just this one. An answer left
            // in QSettings' memory would therefore end up on disk here.
            QSettings settings;
            settings.setValue("Unrelated/other", "written");
            settings.sync();
            ASSERT_EQ(settings.status(), QSettings::NoError);
        }
        QFile written(m_file);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QByteArray contents = written.readAll();
        // Shows that the write went through; otherwise the absence of "question" below would prove
        // nothing.
        EXPECT_TRUE(contents.contains("other=written")) << contents.toStdString();
        EXPECT_FALSE(contents.contains("question")) << contents.toStdString();
        EXPECT_EQ(AlertBox::GetStoredAnswer("question"), QMessageBox::NoButton);
    }
}

// The reverse of the case above: if the removal cannot be saved, the answer must stay in force, so
// that the running program and the file agree.
TEST_F(AlertBoxSettingsFile, ForgettingThatCannotBeSavedLeavesTheAnswer)
{
    writeFile("[DontAskAgain]\nquestion=Yes\n");
    if (!mountReadOnly())
        GTEST_SKIP() << "mounting not permitted here";
    // The single answer comes first. It must survive that attempt, or the pass for all answers
    // would have nothing left to keep.
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "every answer" : "one answer");
        // A new capture for each pass, so that the comparison with exactly one message does not
        // count the message of the pass before.
        ZQtUtilTest::LogCapture capture;
        if (all)
            AlertBox::ForgetAllAnswers();
        else
            AlertBox::ForgetAnswer("question");
        EXPECT_EQ(capture.messages(google::GLOG_ERROR),
            std::vector<std::string>{std::string(all ? "Don't ask again answers cannot be forgotten: "
                                                     : "Don't ask again answer cannot be forgotten: ")
                + m_file.toStdString()});
        EXPECT_EQ(AlertBox::GetStoredAnswer("question"), QMessageBox::Yes) << "still in force, as the file says";
    }
}
