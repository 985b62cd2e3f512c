// TemporaryDir decides once per process, so every case runs the helper program
// zqtutil-test-temporary-dir (support/TemporaryDirChildMain.cpp) with a temporary folder of
// its own as TMPDIR, and looks at what it reports and what it leaves behind.
#include "support/QtPrinters.h"
#include "support/ReportingProcess.h"
#include "support/SecondUser.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using ZQtUtilTest::ReportingProcess;
using ZQtUtilTest::SecondUser;
using ZQtUtilTest::treeListing;

namespace {

// Each test prepares a scene in a fresh temporary folder, gives the helper a list of commands, and
// compares the JSON objects it prints, one per line, with what is on disk once it has exited.
// TemporaryDirTest::run carries this exchange and returns an empty list on failure, so a test that
// indexes the reports asserts their count first. The parameterized suites vary the version text,
// links and foreign folders on the path, the mode of a shared folder, and files or pipes in the
// way. Cases that need another owner, a second account or a mount are skipped where the system
// refuses these.
const QString s_helper = QStringLiteral(ZQTUTIL_TEST_TEMPORARY_DIR);
const QString s_mixedUse = "Using TemporaryDir before and after applicationName and applicationVersion are set";

// Makes the missing parent folders first. The result of mkpath is not looked at, since without the
// folder the open fails and the function returns false.
bool WriteFile(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("left behind") > 0;
}

class TemporaryDirTest : public ::testing::Test
{
protected:
    // Runs the helper with these commands; its reports, or nothing if it failed.
    QList<QJsonObject> run(const QStringList& commands) { return run(commands, m_temp.path()); }
    // With `temp` as the system's temporary folder, and the helper started by `launcher`
    // (a program and its arguments, which then run the helper) when it is not empty.
    QList<QJsonObject> run(const QStringList& commands, const QString& temp, const QStringList& launcher = {})
    {
        QProcess helper;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Qt reads TMPDIR for the system's temporary folder, so the rest of the environment can
        // stay as it is.
        environment.insert("TMPDIR", temp);
        helper.setProcessEnvironment(environment);
        // The helper's errors show up in the test's own output, and its standard output is left to
        // the reports.
        helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (launcher.isEmpty())
            helper.start(s_helper, commands);
        else
            helper.start(launcher.first(), launcher.mid(1) + QStringList(s_helper) + commands);
        // A helper that could not start, hung for 30 seconds, crashed or returned nonzero ends
        // here, and its partial reports are dropped.
        if (!helper.waitForFinished(30000) || helper.exitStatus() != QProcess::NormalExit || helper.exitCode() != 0) {
            // ADD_FAILURE records the failure and goes on; the ASSERT macros return without a
            // value and cannot be used in a function that returns a list.
            ADD_FAILURE() << "the helper failed: " << commands.join(' ').toStdString();
            return {};
        }
        // A line that is not a JSON object is kept as an empty object, so the count still tells
        // how many lines came, and its fields read as false or empty.
        QList<QJsonObject> reports;
        for (const QByteArray& line : helper.readAllStandardOutput().split('\n')) {
            // Splitting after the last newline yields one empty piece, which is no report.
            if (!line.isEmpty())
                reports.append(QJsonDocument::fromJson(line).object());
        }
        return reports;
    }

    // <temp>/MyApp/<major>/<the helper's executable name>
    QString base(const QString& major = "21") const
    {
        // With /tmp/x as the temporary folder this gives
        // /tmp/x/MyApp/21/zqtutil-test-temporary-dir. The default "21" belongs to the version in
        // s_named.
        return QStringLiteral("%1/MyApp/%2/%3").arg(m_temp.path(), major, QFileInfo(s_helper).completeBaseName());
    }

    // The folder a report of the helper names.
    static QString folderOf(const QJsonObject& report) { return report["path"].toString(); }

    static const QStringList s_named;

    // GoogleTest makes a new fixture object for each test, so no test sees another's leftovers;
    // its destructor removes the whole tree.
    QTemporaryDir m_temp;
};

// Goes before "create" in the command list, because the helper works through the commands in order
// and the names must be set by then.
const QStringList TemporaryDirTest::s_named = {"name=MyApp", "version=21.3.1"};

struct LayoutCase
{
    const char* name;
    const char* version;
    // The folder name expected from the version: "21.3.1" gives "21", and "beta", which starts
    // with no number, gives "0".
    const char* major;

    friend void PrintTo(const LayoutCase& row, std::ostream* os) { *os << row.name; }
};

class Layout : public TemporaryDirTest, public ::testing::WithParamInterface<LayoutCase>
{
};

TEST_P(Layout, FolderLiesUnderTheApplicationsBaseFolder)
{
    // Only "create" and "exists" print a report, so four commands give two. "exists=0" asks about
    // the first folder while its object is still alive.
    const QList<QJsonObject> reports =
        run({"name=MyApp", QString("version=") + GetParam().version, "create", "exists=0"});
    ASSERT_EQ(reports.size(), 2);
    EXPECT_TRUE(reports[0]["valid"].toBool()) << reports[0]["error"].toString().toStdString();
    const QString path = reports[0]["path"].toString();
    // The path is escaped because it may hold characters with a meaning in a pattern. The six
    // characters at the end are the random part of the folder's name.
    const QRegularExpression expected("^" + QRegularExpression::escape(base(GetParam().major)) + "/[A-Za-z0-9]{6}$");
    EXPECT_TRUE(expected.match(path).hasMatch()) << path.toStdString();
    EXPECT_TRUE(reports[1]["exists"].toBool());
    // Removed with its object; the base folder stays for the next run.
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(QFileInfo(base(GetParam().major)).isDir());
}

INSTANTIATE_TEST_SUITE_P(TemporaryDir, Layout,
    ::testing::Values(LayoutCase{"ThreeNumbers", "21.3.1", "21"}, LayoutCase{"TwoNumbers", "7.0", "7"},
        LayoutCase{"NoLeadingNumber", "beta", "0"}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST_F(TemporaryDirTest, EveryObjectGetsAFolderOfItsOwn)
{
    const QList<QJsonObject> reports = run(s_named + QStringList{"create", "create", "exists=0", "exists=1"});
    ASSERT_EQ(reports.size(), 4);
    // The number in "exists=0" and "exists=1" counts the created folders from zero, so these two
    // paths are the ones asked about afterwards.
    const QString first = reports[0]["path"].toString();
    const QString second = reports[1]["path"].toString();
    EXPECT_NE(first, second);
    EXPECT_EQ(QFileInfo(first).path(), base());
    EXPECT_EQ(QFileInfo(second).path(), base());
    // The second construction does not clean the first one's folder away.
    EXPECT_TRUE(reports[2]["exists"].toBool());
    EXPECT_TRUE(reports[3]["exists"].toBool());
}

// The first constructions of a process, on eight threads at once: the base folder is
// prepared once (its leftovers go), and every thread gets a folder of its own. Run under
// ThreadSanitizer too, which sees a preparation that is not under its lock.
TEST_F(TemporaryDirTest, ConstructionsOnManyThreadsAtOnce)
{
    ASSERT_TRUE(WriteFile(base() + "/Ab12Cd/output.tmp"));
    QStringList commands = s_named + QStringList{"threads=8"};
    for (int i = 0; i < 8; ++i)
        commands << QString("exists=%1").arg(i);
    const QList<QJsonObject> reports = run(commands);
    EXPECT_FALSE(QFileInfo::exists(base() + "/Ab12Cd"));
    ASSERT_EQ(reports.size(), 16);
    QSet<QString> paths;
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(reports[i]["valid"].toBool());
        EXPECT_EQ(QFileInfo(reports[i]["path"].toString()).path(), base());
        paths.insert(reports[i]["path"].toString());
        EXPECT_TRUE(reports[8 + i]["exists"].toBool()) << "folder " << i << " was cleaned away";
    }
    EXPECT_EQ(paths.size(), 8);
}

// Another instance of the application, running meanwhile, keeps its folders; those of an
// instance that was killed go with the next start.
TEST_F(TemporaryDirTest, FoldersOfRunningInstancesStayThoseOfKilledOnesGo)
{
    ReportingProcess::Options options;
    options.environment.insert("TMPDIR", m_temp.path());
    ReportingProcess running(s_helper, s_named + QStringList{"create", "create", "wait"}, options);
    const QStringList runningFolders = {folderOf(running.object()), folderOf(running.object())};
    ReportingProcess killed(s_helper, s_named + QStringList{"create", "wait"}, options);
    const QString killedFolder = folderOf(killed.object());
    for (const QString& folder : runningFolders + QStringList(killedFolder)) {
        ASSERT_EQ(QFileInfo(folder).path(), base());
        ASSERT_TRUE(WriteFile(folder + "/work.txt")) << folder.toStdString();
    }
    killed.kill();

    const QList<QJsonObject> reports = run(s_named + QStringList{"create"});
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0]["valid"].toBool());
    for (const QString& folder : runningFolders)
        EXPECT_TRUE(QFileInfo::exists(folder + "/work.txt")) << folder.toStdString();
    EXPECT_FALSE(QFileInfo::exists(killedFolder));

    EXPECT_TRUE(running.finish());
    for (const QString& folder : runningFolders)
        EXPECT_FALSE(QFileInfo::exists(folder)) << "removed by its object";
}

TEST_F(TemporaryDirTest, LeftoversOfAnEarlierRunGoHiddenOnesStay)
{
    ASSERT_TRUE(WriteFile(base() + "/Ab12Cd/output.tmp"));
    ASSERT_TRUE(WriteFile(base() + "/stale.txt"));
    ASSERT_TRUE(WriteFile(base() + "/.hidden"));
    ASSERT_TRUE(WriteFile(m_temp.filePath("outside/keep.txt")));
    // The files above have already made the base folder, which QFile::link would not do. Cleaning
    // must remove the links themselves; following one would delete keep.txt outside.
    ASSERT_TRUE(QFile::link(m_temp.filePath("outside"), base() + "/to folder"));
    ASSERT_TRUE(QFile::link(m_temp.filePath("outside/keep.txt"), base() + "/to file"));

    const QList<QJsonObject> reports = run(s_named + QStringList{"create"});
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0]["valid"].toBool());
    // The folder made in this run is missing too, since its object was gone before the helper
    // exited.
    EXPECT_EQ(treeListing(base()), QStringList{".hidden"});
    EXPECT_EQ(treeListing(m_temp.filePath("outside")), QStringList{"keep.txt"});
}

TEST_F(TemporaryDirTest, UnnamedUseForbidsNamedUseLater)
{
    const QList<QJsonObject> reports =
        run(QStringList{"create"} + s_named + QStringList{"create", "version=", "create"});
    ASSERT_EQ(reports.size(), 3);
    EXPECT_TRUE(reports[0]["valid"].toBool());
    // Without names there is no base folder, so the new folder lies directly in the temporary one.
    EXPECT_EQ(QFileInfo(reports[0]["path"].toString()).path(), m_temp.path());

    EXPECT_EQ(reports[1]["exception"].toString(), "logic_error");
    // Only the first line of the message is compared; what follows it may change freely.
    EXPECT_EQ(reports[1]["what"].toString().section('\n', 0, 0), s_mixedUse);
    // The refused construction must not have begun to make the named folders.
    EXPECT_FALSE(QFileInfo::exists(m_temp.filePath("MyApp")));

    // Without the names it goes on working.
    EXPECT_TRUE(reports[2]["valid"].toBool());
    EXPECT_EQ(QFileInfo(reports[2]["path"].toString()).path(), m_temp.path());
}

TEST_F(TemporaryDirTest, WithoutAutoRemovalTheFolderOutlivesItsObject)
{
    // "keep" acts on the folder made just before it. The second folder, made afterwards, is still
    // removed, so the setting belongs to one object.
    const QList<QJsonObject> reports = run(s_named + QStringList{"create", "keep", "create"});
    ASSERT_EQ(reports.size(), 2);
    EXPECT_TRUE(QFileInfo(reports[0]["path"].toString()).isDir());
    EXPECT_FALSE(QFileInfo::exists(reports[1]["path"].toString()));
}

// The system's temporary folder is shared by every local user, who could make the base
// folder, or a link on its way, before us.

TEST_F(TemporaryDirTest, NewLevelsArePrivateToTheUser)
{
    // value(0) gives an empty object if the run failed, so this assertion fails where an index
    // would go out of range.
    ASSERT_TRUE(run(s_named + QStringList{"create"}).value(0)["valid"].toBool());
    for (const QString& level : {m_temp.filePath("MyApp"), m_temp.filePath("MyApp/21"), base()}) {
        struct stat info;
        ASSERT_EQ(::stat(QFile::encodeName(level).constData(), &info), 0) << level.toStdString();
        // The mask keeps the set-id and sticky bits along with the permissions, so the mode must
        // be exactly 0700. All three levels are checked, since a wide one higher up would let
        // others replace what is below.
        EXPECT_EQ(info.st_mode & 07777, 0700u) << level.toStdString();
    }
}

struct HostileCase
{
    const char* name;
    const char* level; // below the temporary folder
    bool link;         // a link to someone's folder, or a folder of another user
    // The middle of the expected error message, between the path of the level and the common
    // ending.
    const char* reason;

    friend void PrintTo(const HostileCase& row, std::ostream* os) { *os << row.name; }
};

class HostileTemp : public TemporaryDirTest, public ::testing::WithParamInterface<HostileCase>
{
};

TEST_P(HostileTemp, RefusesWhatIsNotOursAndTouchesNothingThere)
{
    const QString level = m_temp.filePath(GetParam().level);
    // With a link the foreign folder stands elsewhere and the level points to it; otherwise the
    // level itself is the foreign folder.
    const QString theirs = GetParam().link ? m_temp.filePath("theirs") : level;
    // Whichever level leads there, the base folder would be inside theirs.
    const QString program = QFileInfo(s_helper).completeBaseName();
    ASSERT_TRUE(WriteFile(theirs + "/precious.txt"));
    // Behind a link at MyApp the base folder would be theirs/21/<program>; behind one at MyApp/21
    // it would be theirs/<program>. A file waits in both places, so cleaning through either link
    // would be noticed.
    ASSERT_TRUE(WriteFile(theirs + "/21/" + program + "/precious.txt"));
    ASSERT_TRUE(WriteFile(theirs + "/" + program + "/precious.txt"));
    if (GetParam().link) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(level).path()));
        ASSERT_TRUE(QFile::link(theirs, level));
    } else {
        // The owner must differ from the user running the test, so 65533 stands in when that user
        // is 65534 itself.
        const uid_t someoneElse = ::geteuid() == 65534 ? 65533 : 65534;
        // Changes the owner of this one folder and not of its contents, so the level's owner alone
        // has to cause the refusal.
        if (::chown(QFile::encodeName(level).constData(), someoneElse, someoneElse) != 0)
            GTEST_SKIP() << "giving a folder to another user needs root";
    }
    const QStringList before = treeListing(theirs);

    // Two constructions, because the second must be refused with the same error and not slip
    // through once the first has done the checking.
    const QList<QJsonObject> reports = run(s_named + QStringList{"create", "create"});
    ASSERT_EQ(reports.size(), 2);
    for (const QJsonObject& report : reports) {
        EXPECT_FALSE(report["valid"].toBool());
        EXPECT_TRUE(report["path"].toString().isEmpty());
        EXPECT_EQ(report["error"].toString(),
            QString("%1 %2, so temporary folders are not made under it").arg(level, GetParam().reason));
    }
    EXPECT_EQ(treeListing(theirs), before);
}

INSTANTIATE_TEST_SUITE_P(TemporaryDir, HostileTemp,
    ::testing::Values(HostileCase{"LinkAsApplicationFolder", "MyApp", true, "is a symbolic link"},
        HostileCase{"LinkAsVersionFolder", "MyApp/21", true, "is a symbolic link"},
        HostileCase{"ApplicationFolderOfAnotherUser", "MyApp", false, "belongs to another user"}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

// Changes a link itself and not its target. Ask exists() first: for an id of -1 lchown leaves the
// owner as it is and still reports success.
bool GiveTo(const SecondUser& user, const QString& path)
{
    return ::lchown(QFile::encodeName(path).constData(), user.uid(), user.gid()) == 0;
}

struct SharedLevelCase
{
    const char* name;
    mode_t mode; // of the application folder, which is the runner's own
    bool refused;

    friend void PrintTo(const SharedLevelCase& row, std::ostream* os) { *os << row.name; }
};

class SharedLevel : public TemporaryDirTest, public ::testing::WithParamInterface<SharedLevelCase>
{
};

// One user runs the application; the other (this test, as root) prepared the temporary
// folder: the runner's application folder there is writable by others, and they brought
// a folder of the runner's own, with its files, in the place of the base folder. Through
// such a folder they could as well swap what is in it for links between the checks and
// the cleaning, into the runner's own files.
TEST_P(SharedLevel, RefusedUnlessOnlyItsOwnerMayChangeIt)
{
    const SecondUser runner;
    if (!runner.exists())
        GTEST_SKIP() << "adding a second local user needs root (useradd)";
    const QString temp = m_temp.filePath("shared");
    ASSERT_TRUE(QDir().mkpath(temp));
    // QTemporaryDir makes its folder with mode 0700, which would stop the other user right here.
    // 0711 lets them pass through without listing it.
    ASSERT_EQ(::chmod(QFile::encodeName(m_temp.path()).constData(), 0711), 0);
    // The usual mode of /tmp: all users may create entries, and the sticky bit keeps them from
    // removing those of others.
    ASSERT_EQ(::chmod(QFile::encodeName(temp).constData(), 01777), 0);
    const QString level = temp + "/MyApp";
    const QString program = QFileInfo(s_helper).completeBaseName();
    // Not hidden and inside the base folder, so the cleaning of leftovers would take it if the
    // level were accepted.
    const QString precious = level + "/21/" + program + "/documents/precious.txt";
    ASSERT_TRUE(WriteFile(precious));
    // Everything below becomes the runner's own and private, so the mode set afterwards on the
    // application folder is the only thing that can cause a refusal.
    for (const QString& mine :
        {level, level + "/21", level + "/21/" + program, level + "/21/" + program + "/documents", precious}) {
        ASSERT_TRUE(GiveTo(runner, mine));
        ASSERT_EQ(::chmod(QFile::encodeName(mine).constData(), mine == precious ? 0600 : 0700), 0);
    }
    // Has to follow the loop, which sets this same folder to 0700.
    ASSERT_EQ(::chmod(QFile::encodeName(level).constData(), GetParam().mode), 0);

    const QList<QJsonObject> reports = run(s_named + QStringList{"create"}, temp, runner.launcher());
    ASSERT_EQ(reports.size(), 1);
    // An accepted level ends the test here. Its old contents are ordinary leftovers then, which
    // may be cleaned away, so precious.txt is not looked for.
    if (!GetParam().refused) {
        EXPECT_TRUE(reports[0]["valid"].toBool()) << reports[0]["error"].toString().toStdString();
        return;
    }
    EXPECT_FALSE(reports[0]["valid"].toBool());
    EXPECT_TRUE(reports[0]["path"].toString().isEmpty());
    EXPECT_EQ(reports[0]["error"].toString(),
        QString("%1 can be changed by other users, so temporary folders are not made under it").arg(level));
    EXPECT_TRUE(QFileInfo::exists(precious));
}

INSTANTIATE_TEST_SUITE_P(TemporaryDir, SharedLevel,
    ::testing::Values(SharedLevelCase{"WritableByAll", 0777, true}, SharedLevelCase{"WritableByItsGroup", 0770, true},
        SharedLevelCase{"WritableByOthersNotItsGroup", 0707, true},
        SharedLevelCase{"WritableByOthersReadByItsGroup", 0757, true},
        SharedLevelCase{"WritableByAllWithTheStickyBit", 01777, false},
        SharedLevelCase{"WritableByOthersWithTheStickyBit", 01707, false},
        SharedLevelCase{"PrivateToItsOwner", 0700, false}),
    [](const ::testing::TestParamInfo<SharedLevelCase>& info) { return std::string(info.param.name); });

// What is in the way of a level is not ours to touch: the folder is simply not made.
struct BlockedCase
{
    const char* name;
    const char* level; // below the temporary folder
    bool fifo;         // a pipe, which must never be opened, or a plain file

    friend void PrintTo(const BlockedCase& row, std::ostream* os) { *os << row.name; }
};

class BlockedLevel : public TemporaryDirTest, public ::testing::WithParamInterface<BlockedCase>
{
};

TEST_P(BlockedLevel, GivesNoFolderAndLeavesItAlone)
{
    const QString level = m_temp.filePath(GetParam().level);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(level).path()));
    // Opening a pipe for reading waits until someone writes to it, so a helper that opened this
    // one would hang and fail by run's time limit.
    if (GetParam().fifo)
        ASSERT_EQ(::mkfifo(QFile::encodeName(level).constData(), 0600), 0);
    else
        ASSERT_TRUE(WriteFile(level));
    const QStringList before = treeListing(m_temp.path());

    const QList<QJsonObject> reports = run(s_named + QStringList{"create"});
    ASSERT_EQ(reports.size(), 1);
    EXPECT_FALSE(reports[0]["valid"].toBool());
    EXPECT_TRUE(reports[0]["path"].toString().isEmpty());
    EXPECT_FALSE(reports[0]["error"].toString().isEmpty());
    EXPECT_EQ(treeListing(m_temp.path()), before);
    struct stat info;
    // lstat looks at the entry itself, so a link put in its place would not pass for the old file
    // or pipe.
    ASSERT_EQ(::lstat(QFile::encodeName(level).constData(), &info), 0);
    EXPECT_EQ(GetParam().fifo ? S_ISFIFO(info.st_mode) : S_ISREG(info.st_mode), true);
}

INSTANTIATE_TEST_SUITE_P(TemporaryDir, BlockedLevel,
    ::testing::Values(BlockedCase{"FileAsApplicationFolder", "MyApp", false},
        BlockedCase{"PipeAsApplicationFolder", "MyApp", true}, BlockedCase{"FileAsVersionFolder", "MyApp/21", false},
        BlockedCase{"PipeAsBaseFolder", "MyApp/21/zqtutil-test-temporary-dir", true}),
    [](const ::testing::TestParamInfo<BlockedCase>& info) { return std::string(info.param.name); });

TEST_F(TemporaryDirTest, TemporaryFolderThatIsAFileGivesNoFolder)
{
    const QString temp = m_temp.filePath("not a folder");
    ASSERT_TRUE(WriteFile(temp));
    // The empty list covers use without names, where the folder would be made directly in the
    // temporary one.
    for (const QStringList& names : {s_named, QStringList()}) {
        const QList<QJsonObject> reports = run(names + QStringList{"create"}, temp);
        ASSERT_EQ(reports.size(), 1);
        EXPECT_FALSE(reports[0]["valid"].toBool());
        EXPECT_TRUE(reports[0]["path"].toString().isEmpty());
    }
    EXPECT_EQ(treeListing(m_temp.path()), QStringList{"not a folder"});
}

TEST_F(TemporaryDirTest, NamesLongerThanTheSystemTakesGiveNoFolder)
{
    // Linux file systems take at most 255 bytes for one name, so the application folder with its
    // 300 letters cannot be made.
    const QList<QJsonObject> reports = run({"name=" + QString(300, 'n'), "version=1.0", "create"});
    ASSERT_EQ(reports.size(), 1);
    EXPECT_FALSE(reports[0]["valid"].toBool());
    EXPECT_TRUE(reports[0]["path"].toString().isEmpty());
    EXPECT_EQ(treeListing(m_temp.path()), QStringList());
}

// A temporary folder on a volume with no inode left; mounting needs root.
TEST_F(TemporaryDirTest, FullTemporaryFolderGivesNoFolder)
{
    const QString full = m_temp.filePath("full");
    ASSERT_TRUE(QDir().mkpath(full));
    const QByteArray target = QFile::encodeName(full);
    // Four inodes in all, one of them taken by the root folder, so a few filler files use up the
    // rest.
    if (::mount("tmpfs", target.constData(), "tmpfs", 0, "size=64k,nr_inodes=4") != 0)
        GTEST_SKIP() << "mounting not permitted here";
    int files = 0;
    // Ends when a filler can no longer be created. The limit of 100 stops the loop on a volume
    // that does not fill up, and the assertion below reports that.
    while (files < 100 && WriteFile(full + QString("/filler%1").arg(files)))
        ++files;
    const QStringList before = treeListing(full);

    const QList<QJsonObject> reports = run(s_named + QStringList{"create", "create"}, full);
    // Read while the volume is still mounted. The assertions wait until after the unmount, because
    // one that returned early would leave the mount behind.
    const QStringList after = treeListing(full);
    ::umount2(target.constData(), MNT_DETACH);
    ASSERT_LT(files, 100) << "the volume never filled up";
    EXPECT_EQ(after, before);
    ASSERT_EQ(reports.size(), 2);
    for (const QJsonObject& report : reports) {
        EXPECT_FALSE(report["valid"].toBool());
        EXPECT_TRUE(report["path"].toString().isEmpty());
        EXPECT_FALSE(report["error"].toString().isEmpty());
    }
}

} // namespace
