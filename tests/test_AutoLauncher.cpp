/*
 * Runs two autostart launchers and checks the files they leave, the systemctl calls they make and
 * the ERROR lines they log. One launcher writes desktop entries below autostart, the other writes
 * user units below systemd/user and enables them through systemctl. The base fixture points
 * XDG_CONFIG_HOME and PATH at temporary folders, and its launchers have to notice that when they
 * are called, because they are created before SetUp runs. The command table is used twice: the
 * written files are first read back by the parsers of the test support, then handed to gio,
 * systemd's generator and systemd-analyze. Those peer tests skip where a tool is not installed.
 */
#include <Util/AutoLauncher.h>

#include "Util/AutoLauncherRules_p.h"

#include "support/LaunchCommandReaders.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/mount.h>
#include <vector>

using namespace Zelvan::Util;
using ZQtUtilTest::LogCapture;
using ZQtUtilTest::ScopedEnvironmentVariable;

namespace {

// A file that cannot be opened gives the same empty array as an empty file. calls() relies on
// this: before the first systemctl run there is no record, and the result is an empty list.
QByteArray fileContents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A C string ends at its first NUL, so the NUL has to be put in as a QChar between two literals.
// withNul("a", "b") is three characters long.
QString withNul(const char* before, const char* after)
{
    return QString::fromUtf8(before) + QChar(0) + QString::fromUtf8(after);
}

// One row serves the read-back tests and the peer test. The peer test takes just the arguments and
// puts a program of its own in place of `program`.
struct Command
{
    const char* label;
    QString program;
    QStringList arguments;
    // Why an autostart entry refuses it (the end of the ERROR line); empty if it is kept.
    // systemd's autostart generator, which starts the entries of sessions run by systemd,
    // changes these arguments before the program sees them. Units take every command.
    const char* entryRefusal = "";
};

// Programs and arguments that must reach the program exactly as given.
const Command s_commands[] = {
    {"plain", "/opt/app/bin/tool", {"--tray", "--silent"}},
    {"no arguments", "/opt/app/bin/tool", {}},
    {"spaces and an empty argument", "/opt/My Apps/tool", {"a b", "", "  ", "x"}},
    {"quotes", "/opt/app/tool", {"say \"hi\"", "\"", "'single'", "it's"}},
    {"back slashes", "/opt/app/tool", {"back\\slash", "trailing\\", "\\\\server\\share\\", "\\\"", "C:\\temp"},
        R"((the argument holds "\", which systemd's autostart generator changes))"},
    {"shell syntax", "/opt/app/tool",
        {"a;b", ";", "|", "&&", "*?", "#no comment", "<in", ">out", "(x)", "~user", "a~", "x ~", "~~"}},
    {"variables", "/opt/app/tool", {"$HOME", "${PATH}", "$$"},
        R"((the argument holds "$", which systemd's autostart generator changes))"},
    {"commands", "/opt/app/tool", {"`id`", "$(id)"},
        R"((the argument holds "`", which systemd's autostart generator changes))"},
    {"home folder", "/opt/app/tool", {"~"},
        R"((the argument starts with "~", which systemd's autostart generator replaces with the home folder))"},
    {"home subfolder", "/opt/app/tool", {"~/x"},
        R"((the argument starts with "~", which systemd's autostart generator replaces with the home folder))"},
    {"field codes and specifiers", "/opt/app/tool", {"%f", "%%", "100%", "%u%U", "%n", "%h"}},
    {"added lines", "/opt/app/tool",
        {"line\nExec=/bin/evil", "\n[Desktop Entry]\nExec=evil", "\nExecStartPre=/bin/evil", "tab\there", "cr\rhere"}},
    {"other text", "/opt/app/tool",
        {QString::fromUtf8("\xC3\x9Cn\xC3\xAF c\xC3\xB8"
                           "d\xC3\xA9 \xE2\x9C\x93"),
            "=", "key=value"}},
};

// Program paths that a launcher either starts exactly as given or refuses: systemd takes
// no quote, back slash, "$" or control character in an executable's name (nor, in an
// autostart entry, a back quote), and GLib's launcher looks a desktop entry's program up
// before it expands "%%".
struct ProgramPath
{
    // Names the row in the failure output through SCOPED_TRACE.
    const char* label;
    // Has to start with "/", because placeProgram appends it to the path of a temporary folder
    // without adding a separator.
    QString path;
    bool entry; // accepted for an autostart entry
    bool unit;  // accepted for a systemd unit
};

// The back quote and percent rows are the ones where the two launchers differ: refused as an
// entry, accepted as a unit. The last literal is split before its "d" because a hex escape takes
// in every hex digit that follows, so "\xB8d" would be read as one escape.
const ProgramPath s_programPaths[] = {
    {"spaces", "/opt/My Apps/tool", true, true},
    {"dollar", "/opt/odd$dir/$HOME", false, false},
    {"single quote", "/opt/it's/tool", false, false},
    {"double quote", "/opt/\"here\"/tool", false, false},
    {"back slash", "/opt/back\\slash/tool\\", false, false},
    {"back quote", "/opt/`id`/tool", false, true},
    {"percent", "/opt/100%/%tool", false, true},
    {"line feed", "/opt/a\nb/tool", false, false},
    {"tab", "/opt/a\tb/tool", false, false},
    {"carriage return", "/opt/a\rb/tool", false, false},
    {"shell syntax", "/opt/;(x)|&<in>out*?#~=[a]!/tool", true, true},
    {"other text",
        QString::fromUtf8("/opt/\xC3\x9Cn\xC3\xAF c\xC3\xB8"
                          "d\xC3\xA9 \xE2\x9C\x93/tool"),
        true, true},
};

// Names that are refused everywhere on Linux, as file names, with the reason the ERROR
// line gives.
struct RefusedName
{
    const char* label;
    QString name;
    // Compared with the end of the ERROR line, so it has to hold the closing text in full,
    // parentheses included.
    const char* reason;
};

// Control characters appear in the reasons as written-out codes such as \x0a, never raw; the test
// also checks that the logged line holds no line feed.
const RefusedName s_refusedNames[] = {
    {"empty", "", "(the name is empty)"},
    {"slash", "a/b", R"((the name holds "/"))"},
    {"parent folder", "../escape", R"((the name starts with "."))"},
    {"hidden", ".hidden", R"((the name starts with "."))"},
    {"dot", ".", R"((the name starts with "."))"},
    {"dot dot", "..", R"((the name starts with "."))"},
    {"line feed", "a\nb", R"((the name holds the control character \x0a))"},
    {"carriage return", "a\rb", R"((the name holds the control character \x0d))"},
    {"NUL", withNul("a", "b"), R"((the name holds the control character \x00))"},
    {"tab", "tab\tname", R"((the name holds the control character \x09))"},
    {"bell", "bell\x07", R"((the name holds the control character \x07))"},
    // UTF-8 has no form for it: the file would take another name's place.
    {"half a surrogate pair", QString(QChar(0xd83d)) + "x", "(the name holds half of a surrogate pair)"},
};

// Names that are fine, however odd.
const QString s_oddNames[] = {"My Tool", QString::fromUtf8("Zw\xC3\xB6lf \xC3\x84pfel"), "a\\b", "-x", "a;b=c",
    "[Desktop Entry]", "trailing\\", " spaces around ", "percent%f", "$HOME", "a@b",
    QString::fromUtf8("\xF0\x9F\x98\x80 outside the BMP")};

// Every test gets its own XDG_CONFIG_HOME, and a stand-in systemctl first on PATH: it
// records its arguments and answers with the exit code and delay the test asks for per
// verb. The real systemctl is never reached.
class AutoLauncherTest : public ::testing::Test
{
protected:
    // The variables are set before the script is written, so that the last two assertions can
    // check what Qt finds through them.
    void SetUp() override
    {
        ASSERT_TRUE(m_config.isValid() && m_bin.isValid());
        m_configVariable = std::make_unique<ScopedEnvironmentVariable>("XDG_CONFIG_HOME", m_config.path().toUtf8());
        m_pathVariable =
            std::make_unique<ScopedEnvironmentVariable>("PATH", m_bin.path().toUtf8() + ':' + qgetenv("PATH"));

        // The folder of this script stands first in PATH, so a lookup of systemctl ends here
        // before it gets to the folders that were on PATH already.
        QFile script(m_bin.filePath(QStringLiteral("systemctl")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Each run appends one line to "calls", every argument followed by the byte 0x1f (octal
        // 037), before any delay, so a run that is stopped early is recorded too. The verb is the
        // first argument without a leading "-": for "--user enable -- Tool.service" it is
        // "enable", and "answer-enable" gives the exit code and delay. Without such a file both
        // are 0. The sleep has its streams redirected so that it does not hold the caller's pipe
        // open after the shell has been killed.
        script.write("#!/bin/sh\n"
                     "dir=$(dirname \"$0\")\n"
                     "for argument in \"$@\"; do printf '%s\\037' \"$argument\"; done >>\"$dir/calls\"\n"
                     "printf '\\n' >>\"$dir/calls\"\n"
                     "verb=\n"
                     "for argument in \"$@\"; do case $argument in -*) ;; *) verb=$argument; break ;; esac; done\n"
                     "code=0\n"
                     "delay=0\n"
                     "[ -f \"$dir/answer-$verb\" ] && read -r code delay <\"$dir/answer-$verb\"\n"
                     "[ \"$delay\" = 0 ] || sleep \"$delay\" </dev/null >/dev/null 2>&1\n"
                     "exit \"$code\"\n");
        // Closing flushes the text, and Linux refuses to execute a file that is still open for
        // writing.
        script.close();
        // findExecutable passes over files without execute permission, so without this the lookup
        // would go on to a systemctl elsewhere on PATH.
        ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // These two checks stop a test before it could reach the systemctl or the autostart folder
        // of the user who runs it.
        ASSERT_EQ(QStandardPaths::findExecutable(QStringLiteral("systemctl")), script.fileName());
        ASSERT_EQ(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation), m_config.path());
    }

    // Writes the line that the script reads for this verb: answer("is-enabled", 0, 8) stores "0
    // 8", which is exit code 0 after eight seconds. Opening for writing truncates, so a later
    // answer replaces the earlier one; until then it holds for all runs with that verb.
    void answer(const char* verb, int exitCode, int delaySeconds = 0)
    {
        QFile file(m_bin.filePath(QStringLiteral("answer-") + verb));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::number(exitCode) + ' ' + QByteArray::number(delaySeconds) + '\n');
    }

    // The arguments of every systemctl run, in order.
    std::vector<QStringList> calls() const
    {
        std::vector<QStringList> result;
        // The record ends with a line feed, which makes the last piece of the split empty; it is
        // no call and is skipped.
        for (const QByteArray& line : fileContents(m_bin.filePath(QStringLiteral("calls"))).split('\n')) {
            if (line.isEmpty())
                continue;
            QStringList arguments = QString::fromUtf8(line).split(QChar(0x1f));
            // Every argument ends with the separator, so the split yields one empty element too
            // many: "enable", 0x1f, "--", 0x1f gives "enable", "--" and "". An argument that is
            // itself empty is still kept.
            arguments.removeLast();
            result.push_back(arguments);
        }
        return result;
    }

    QString desktopFile(const QString& name) const { return m_config.filePath("autostart/" + name + ".desktop"); }
    QString unitFile(const QString& unit) const { return m_config.filePath("systemd/user/" + unit); }

    // Every file below XDG_CONFIG_HOME.
    QStringList configFiles() const
    {
        QStringList files;
        // Hidden and System widen the listing to dot files and broken links, so a leftover
        // temporary file with such a name is noticed as well.
        QDirIterator it(m_config.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        return files;
    }

    // Makes an empty file, along with the folders above it. Tests use it to add foreign files, or
    // to put a file where a launcher needs a folder.
    void occupyWithFile(const QString& relative)
    {
        QFile file(m_config.filePath(relative));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // An empty optional compares unequal to any QStringList, so an entry that cannot be read fails
    // the caller's EXPECT_EQ without a separate check. readUnit works the same way.
    std::optional<QStringList> readDesktopEntry(const QString& name) const
    {
        return ZQtUtilTest::readDesktopEntry(fileContents(desktopFile(name)), name);
    }
    std::optional<QStringList> readUnit(const QString& unit, const QString& name) const
    {
        return ZQtUtilTest::readUnit(fileContents(unitFile(unit)), name);
    }

    // Members are destroyed in reverse order: the two scoped variables go before the folders that
    // they point to. Keep the folders declared first.
    QTemporaryDir m_config;
    QTemporaryDir m_bin;
    std::unique_ptr<ScopedEnvironmentVariable> m_configVariable;
    std::unique_ptr<ScopedEnvironmentVariable> m_pathVariable;
    // Created with the fixture, at which time XDG_CONFIG_HOME and PATH still have their outer
    // values. The tests can pass only if a launcher looks up its folder and systemctl at the time
    // of a call, not in its constructor.
    std::shared_ptr<IAutoLauncher> m_entries = GetAutoLauncherImpl(AutoLauncherImplType::Registry);
    std::shared_ptr<IAutoLauncher> m_units = GetAutoLauncherImpl(AutoLauncherImplType::TaskScheduler);
};

} // namespace

TEST_F(AutoLauncherTest, FactoryPicksTheKind)
{
    // 1 has to give the unit launcher. 0 has to give the entry launcher, and so does 7, which
    // stands for a value outside the two kinds used by the fixture.
    for (const int type : {0, 1, 7}) {
        SCOPED_TRACE(type);
        const QString name = QStringLiteral("Kind%1").arg(type);
        ASSERT_TRUE(GetAutoLauncherImpl(static_cast<AutoLauncherImplType>(type))->AddToAutorun(name, "/bin/true", {}));
        EXPECT_EQ(QFile::exists(desktopFile(name)), type != 1);
        EXPECT_EQ(QFile::exists(unitFile(name + ".service")), type == 1);
    }
    // Three adds but one call: writing an entry does not involve systemctl.
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0], QStringList({"--user", "enable", "--", "Kind1.service"}));
}

// ---- Registry kind: XDG autostart entries

TEST_F(AutoLauncherTest, EntryIsFoundByItsExactName)
{
    ASSERT_TRUE(m_entries->AddToAutorun("A", "/opt/app/bin/tool", {}));
    EXPECT_EQ(fileContents(desktopFile("A")), "[Desktop Entry]\nType=Application\nName=A\nExec=/opt/app/bin/tool\n");
    EXPECT_TRUE(m_entries->IsInAutorun("A"));
    EXPECT_FALSE(m_entries->IsInAutorun("a"));
    // The name is taken without its suffix, so "A.desktop" asks for a file called
    // "A.desktop.desktop".
    EXPECT_FALSE(m_entries->IsInAutorun("A.desktop"));
    EXPECT_EQ(m_entries->GetAutorunNames(), QStringList{"A"});

    // Added again, the entry is replaced.
    ASSERT_TRUE(m_entries->AddToAutorun("A", "/opt/app/bin/tool", {"--tray", "--silent"}));
    // The whole file is compared, which shows that a second add replaces the Exec line and does
    // not append another.
    EXPECT_EQ(fileContents(desktopFile("A")),
        "[Desktop Entry]\nType=Application\nName=A\nExec=/opt/app/bin/tool --tray --silent\n");
    EXPECT_EQ(m_entries->GetAutorunNames(), QStringList{"A"});
    EXPECT_TRUE(calls().empty());
}

// Pins the exact bytes, where the other tests only read the command back. A quote inside a quoted
// argument is escaped for Exec as \" and its back slash is then doubled for the desktop file's
// string value, so the file holds \\" for each quote. "50%" becomes "50%%" because a single "%"
// starts a field code. Words without special characters stay unquoted.
TEST_F(AutoLauncherTest, EntryQuotingAsWritten)
{
    ASSERT_TRUE(m_entries->AddToAutorun("Q", "/opt/My Apps/tool", {"a b", "say \"hi\"", "50%", "x"}));
    EXPECT_EQ(fileContents(desktopFile("Q")),
        "[Desktop Entry]\nType=Application\nName=Q\nExec=\"/opt/My Apps/tool\" \"a b\" \"say \\\\\"hi\\\\\"\" 50%% "
        "x\n");
}

TEST_F(AutoLauncherTest, RemovingEntries)
{
    ASSERT_TRUE(m_entries->AddToAutorun("A", "/opt/app/bin/tool", {}));
    // The empty name is an error, whereas a name without an entry counts as success, since what
    // the caller wants already holds.
    EXPECT_FALSE(m_entries->RemoveFromAutorun(""));
    EXPECT_TRUE(m_entries->RemoveFromAutorun("missing"));
    // Succeeds because there is no entry "a"; the next line makes sure that "A" was not taken for
    // it.
    EXPECT_TRUE(m_entries->RemoveFromAutorun("a"));
    EXPECT_TRUE(QFile::exists(desktopFile("A")));
    EXPECT_TRUE(m_entries->RemoveFromAutorun("A"));
    EXPECT_FALSE(QFile::exists(desktopFile("A")));
    EXPECT_FALSE(m_entries->IsInAutorun("A"));
    EXPECT_TRUE(m_entries->GetAutorunNames().isEmpty());
}

// Listing goes by the files in the folder, whoever wrote them: "other" is reported although this
// launcher never added it. Left out are another suffix, the suffix in capitals, a hidden file, and
// a folder whose name ends in .desktop together with the file inside it.
TEST_F(AutoLauncherTest, NamesListEveryEntryOfTheFolder)
{
    EXPECT_TRUE(m_entries->GetAutorunNames().isEmpty());
    ASSERT_TRUE(m_entries->AddToAutorun("mine", "/opt/app/bin/tool", {}));
    for (const char* file : {"autostart/other.desktop", "autostart/notes.txt", "autostart/Upper.DESKTOP",
             "autostart/.hidden.desktop", "autostart/folder.desktop/inside.desktop"})
        occupyWithFile(file);
    EXPECT_EQ(m_entries->GetAutorunNames(), QStringList({"mine", "other"}));
    EXPECT_TRUE(m_entries->IsInAutorun("other"));
    EXPECT_FALSE(m_entries->IsInAutorun("folder"));
}

TEST_F(AutoLauncherTest, EntryCommandReadsBackExactlyOrIsRefusedWithItsReason)
{
    for (const Command& command : s_commands) {
        SCOPED_TRACE(command.label);
        // All rows use the same name. Without this, the file of the previous row would still be
        // there when a refused row checks that none was written.
        QFile::remove(desktopFile("Entry"));
        // A new capture for each row, so that the count of one error below belongs to this row
        // alone.
        const LogCapture capture;
        // Reads the first character of the reason: an empty string starts with its NUL, which
        // makes this false.
        const bool refused = *command.entryRefusal;
        ASSERT_EQ(m_entries->AddToAutorun("Entry", command.program, command.arguments), !refused);
        if (refused) {
            const std::vector<std::string> errors = capture.messages(google::GLOG_ERROR);
            ASSERT_EQ(errors.size(), 1u);
            // rfind with position 0 can match only at the start, so this is a test for the
            // beginning of the line. The end is compared separately, which leaves the logged
            // command in the middle unchecked.
            EXPECT_EQ(errors[0].rfind("Autorun command is refused: \"", 0), 0u) << errors[0];
            EXPECT_TRUE(QString::fromStdString(errors[0]).endsWith(command.entryRefusal)) << errors[0];
            EXPECT_FALSE(QFile::exists(desktopFile("Entry")));
            continue;
        }
        EXPECT_EQ(readDesktopEntry("Entry"), QStringList(command.program) + command.arguments);
    }
}

TEST_F(AutoLauncherTest, OddEntryNamesAreKept)
{
    for (const QString& name : s_oddNames) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(m_entries->AddToAutorun(name, "/opt/app/tool", {"--x"}));
        EXPECT_EQ(readDesktopEntry(name), QStringList({"/opt/app/tool", "--x"}));
        EXPECT_TRUE(m_entries->IsInAutorun(name));
    }
    // The entries of all rows pile up in one folder. The count equals the number of names only if
    // no two of them were mapped to the same file.
    EXPECT_EQ(m_entries->GetAutorunNames().size(), int(std::size(s_oddNames)));
}

// Both launchers have to refuse the same names with the same words. Every operation takes part in
// the refusal, not just adding, and at the end neither a file nor a systemctl call may be there.
TEST_F(AutoLauncherTest, HostileNamesAreRefused)
{
    for (const auto& [label, name, reason] : s_refusedNames) {
        for (const auto& launcher : {m_entries, m_units}) {
            SCOPED_TRACE(label);
            const LogCapture capture;
            EXPECT_FALSE(launcher->AddToAutorun(name, "/opt/app/tool", {}));
            const std::vector<std::string> errors = capture.messages(google::GLOG_ERROR);
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0].rfind("Autorun entry name is refused: \"", 0), 0u) << errors[0];
            EXPECT_TRUE(QString::fromStdString(errors[0]).endsWith(reason)) << errors[0];
            // The refused name is quoted in the log; a line feed in it must not break the message
            // into two lines.
            EXPECT_EQ(errors[0].find('\n'), std::string::npos);
            EXPECT_FALSE(launcher->IsInAutorun(name));
            // A refused name gives false here, unlike a valid name without an entry, for which
            // removal reports success. The errors were copied before these two calls, so whatever
            // they log does not count.
            EXPECT_FALSE(launcher->RemoveFromAutorun(name));
        }
    }
    EXPECT_TRUE(configFiles().isEmpty()) << configFiles().join(", ").toStdString();
    EXPECT_TRUE(calls().empty());
}

// Covers commands that neither file format is given, whichever launcher is asked. Line feed, tab
// and carriage return in an argument are absent on purpose: the "added lines" row of s_commands
// expects both launchers to keep them.
TEST_F(AutoLauncherTest, UnwritableCommandsAreRefused)
{
    struct Unwritable
    {
        const char* label;
        QString program;
        QStringList arguments;
        const char* reason; // the same for both launchers
    };
    // 0xde00 is the second half of a surrogate pair and 0xd83d a first half. Each stands alone
    // here, so one row covers either half.
    const Unwritable commands[] = {
        {"empty program", "", {}, "(the program path is empty)"},
        {"NUL in the program", withNul("/opt/a", "b"), {}, R"((the program path holds the control character \x00))"},
        {"NUL in an argument", "/opt/app/tool", {"ok", withNul("a", "b")},
            R"((the argument holds the control character \x00))"},
        {"bell in an argument", "/opt/app/tool", {"bell\x07"}, R"((the argument holds the control character \x07))"},
        {"escape in an argument", "/opt/app/tool", {"\x1b[31m"}, R"((the argument holds the control character \x1b))"},
        {"delete in an argument", "/opt/app/tool", {"del\x7f"}, R"((the argument holds the control character \x7f))"},
        {"half a surrogate pair in the program", QString("/opt/app/") + QChar(0xde00), {},
            "(the program path holds half of a surrogate pair)"},
        {"half a surrogate pair in an argument", "/opt/app/tool", {QString("end") + QChar(0xd83d)},
            "(the argument holds half of a surrogate pair)"},
    };
    for (const Unwritable& command : commands) {
        for (const auto& launcher : {m_entries, m_units}) {
            SCOPED_TRACE(command.label);
            const LogCapture capture;
            EXPECT_FALSE(launcher->AddToAutorun("Tool", command.program, command.arguments));
            const std::vector<std::string> errors = capture.messages(google::GLOG_ERROR);
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0].rfind("Autorun command is refused: \"", 0), 0u) << errors[0];
            EXPECT_TRUE(QString::fromStdString(errors[0]).endsWith(command.reason)) << errors[0];
            EXPECT_EQ(errors[0].find('\n'), std::string::npos);
        }
    }
    EXPECT_TRUE(configFiles().isEmpty()) << configFiles().join(", ").toStdString();
    EXPECT_TRUE(calls().empty());
}

TEST_F(AutoLauncherTest, EntryWriteAndRemoveFailuresAreReported)
{
    // With a plain file called "autostart", the folder of that name cannot be made and the write
    // has to fail.
    occupyWithFile("autostart");
    // Stays open over both failures, which is why the second check looks at the last message
    // instead of the whole list.
    LogCapture capture;
    EXPECT_FALSE(m_entries->AddToAutorun("Tool", "/opt/app/tool", {}));
    EXPECT_EQ(capture.messages(google::GLOG_ERROR),
        std::vector<std::string>{"Autostart entry cannot be written: " + desktopFile("Tool").toStdString()});

    // Frees the name again, because the next step needs "autostart" as a folder.
    ASSERT_TRUE(QFile::remove(m_config.filePath("autostart")));
    // A folder in the entry's place cannot be removed as a file.
    occupyWithFile("autostart/Stuck.desktop/keep");
    EXPECT_FALSE(m_entries->RemoveFromAutorun("Stuck"));
    EXPECT_EQ(capture.messages(google::GLOG_ERROR).back(),
        "Autostart entry cannot be removed: " + desktopFile("Stuck").toStdString());
}

// A small volume as XDG_CONFIG_HOME, unmounted however the test ends. Mounting needs
// root (CAP_SYS_ADMIN); without it the tests below skip.
class FullConfigVolume
{
public:
    explicit FullConfigVolume(const QString& folder) : m_folder(QFile::encodeName(folder))
    {
        // The new volume covers the folder and hides what was in it, so it has to be mounted
        // before a test writes anything there. If mounting fails, m_mounted stays false and the
        // destructor leaves the folder alone.
        m_mounted = ::mount("tmpfs", m_folder.constData(), "tmpfs", 0, "size=64k") == 0;
    }
    ~FullConfigVolume()
    {
        // MNT_DETACH takes the volume out of the tree even if a file on it is still open. As a
        // local of the test, this object goes before the fixture removes its temporary folder.
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    // A copy would unmount the same folder a second time.
    FullConfigVolume(const FullConfigVolume&) = delete;
    FullConfigVolume& operator=(const FullConfigVolume&) = delete;

    bool mounted() const { return m_mounted; }
    // Fills every byte, leaving inodes to spare: files can still be made, not written.
    bool fill() const
    {
        QFile filler(QFile::decodeName(m_folder) + "/filler");
        if (!filler.open(QIODevice::WriteOnly))
            return false;
        // At most 64 blocks of 4096 bytes are written, 262144 bytes, four times the 64k of the
        // volume, so a write has to fail well before the loop ends. Returning false means that the
        // size limit did not take effect.
        const QByteArray block(4096, 'x');
        for (int i = 0; i < 64; ++i) {
            // QFile buffers its writes, so a full volume may show up only in flush; both results
            // have to be looked at.
            if (filler.write(block) != block.size() || !filler.flush())
                return true;
        }
        return false;
    }

private:
    const QByteArray m_folder;
    bool m_mounted = false;
};

TEST_F(AutoLauncherTest, WritersOnAFullVolumeFailAndKeepWhatWasThere)
{
    const FullConfigVolume volume(m_config.path());
    if (!volume.mounted())
        GTEST_SKIP() << "mounting not permitted here";
    ASSERT_TRUE(m_entries->AddToAutorun("Tool", "/opt/app/tool", {"--old"}));
    ASSERT_TRUE(m_units->AddToAutorun("Tool", "/opt/app/tool", {"--old"}));
    const QByteArray entry = fileContents(desktopFile("Tool"));
    const QByteArray unit = fileContents(unitFile("Tool.service"));
    ASSERT_TRUE(volume.fill()) << "the volume never filled up";
    // Taken after filling, so it includes the filler. Comparing it again later reveals temporary
    // files that a failed write left behind.
    const QStringList before = configFiles();

    const LogCapture capture;
    for (const auto& launcher : {m_entries, m_units}) {
        EXPECT_FALSE(launcher->AddToAutorun("Tool", "/opt/app/tool", {"--new"}));
        EXPECT_FALSE(launcher->AddToAutorun("Other", "/opt/app/tool", {}));
    }
    // Two launchers with two names each, one error per failed add.
    EXPECT_EQ(capture.messages(google::GLOG_ERROR).size(), 4u);
    // The old contents have to survive a failed replacement, so a launcher must not truncate the
    // existing file before the new text is stored.
    EXPECT_EQ(fileContents(desktopFile("Tool")), entry);
    EXPECT_EQ(fileContents(unitFile("Tool.service")), unit);
    EXPECT_EQ(configFiles(), before);
    // Only the first unit was enabled.
    EXPECT_EQ(calls().size(), 1u);

    // Removing needs no room.
    EXPECT_TRUE(m_entries->RemoveFromAutorun("Tool"));
    EXPECT_TRUE(m_units->RemoveFromAutorun("Tool"));
    EXPECT_FALSE(QFile::exists(desktopFile("Tool")));
    EXPECT_FALSE(QFile::exists(unitFile("Tool.service")));
}

// systemd starts an entry as the unit "app-<name>@autostart.service", with the name
// escaped as in a unit name, and makes no unit of a longer name than a file name may be.
TEST_F(AutoLauncherTest, EntryNameLengthIsLimitedByTheUnitThatStartsIt)
{
    const LogCapture capture;
    // "app-" takes 4 characters and "@autostart.service" 18, which leaves 255 - 22 = 233 for the
    // escaped name. In the loop below, 234 letters make 256, and 59 dashes at four characters each
    // make 236 + 22 = 258.
    const QString longest(233, 'n');
    EXPECT_EQ(Internal::AutostartUnitName(longest).size(), 255);
    EXPECT_TRUE(m_entries->AddToAutorun(longest, "/opt/app/tool", {}));
    EXPECT_TRUE(m_entries->IsInAutorun(longest));
    // Each of "-" and " " takes four characters in a unit name.
    for (const QString& tooLong : {QString(234, 'n'), QString(59, '-'), QString(300, 'n')}) {
        SCOPED_TRACE(tooLong.size());
        EXPECT_FALSE(m_entries->AddToAutorun(tooLong, "/opt/app/tool", {}));
        EXPECT_EQ(capture.messages(google::GLOG_ERROR).back(),
            "Autorun entry name is refused: \"" + tooLong.toStdString()
                + "\" (the name is too long: systemd would start it as a unit of more than 255 characters)");
        EXPECT_FALSE(QFile::exists(desktopFile(tooLong)));
        // An entry of that name written before can still be removed.
        EXPECT_TRUE(m_entries->RemoveFromAutorun(tooLong));
    }
    EXPECT_EQ(capture.messages(google::GLOG_ERROR).size(), 3u);
    // The names that were refused left nothing in the folder.
    EXPECT_EQ(configFiles(), QStringList{desktopFile(longest)});
}

// ---- TaskScheduler kind: systemd user units

TEST_F(AutoLauncherTest, UnitIsWrittenAndEnabled)
{
    ASSERT_TRUE(m_units->AddToAutorun("Tool", "/opt/app/bin/tool", {"--tray"}));
    // Unlike in an entry, program and arguments are quoted even when they hold nothing special.
    EXPECT_EQ(fileContents(unitFile("Tool.service")),
        "[Unit]\n"
        "Description=Tool (started at logon)\n"
        "PartOf=graphical-session.target\n"
        "After=graphical-session.target\n"
        "\n"
        "[Service]\n"
        "ExecStart=\"/opt/app/bin/tool\" \"--tray\"\n"
        "\n"
        "[Install]\n"
        "WantedBy=graphical-session.target\n");
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0], QStringList({"--user", "enable", "--", "Tool.service"}));
    // This launcher lists no names, not even the unit just added, and the unchanged call count
    // shows that it does not ask systemctl either.
    EXPECT_TRUE(m_units->GetAutorunNames().isEmpty());
    EXPECT_EQ(calls().size(), 1u);
}

// Goes through the rows that an entry refuses as well; entryRefusal has no meaning for units. Each
// add replaces the unit of the row before.
TEST_F(AutoLauncherTest, UnitCommandReadsBackExactly)
{
    for (const Command& command : s_commands) {
        SCOPED_TRACE(command.label);
        ASSERT_TRUE(m_units->AddToAutorun("Unit", command.program, command.arguments));
        EXPECT_EQ(readUnit("Unit.service", "Unit"), QStringList(command.program) + command.arguments);
    }
}

TEST_F(AutoLauncherTest, UnitNamesAreEscaped)
{
    // Escaping works on the UTF-8 bytes, so one letter can give two escapes, as \xc3\xb6 does in
    // the second row. Letters, digits and ":", "_", "." and "-" stay as they are. The back slash
    // itself is escaped, which keeps a name that already looks like an escape distinct.
    const std::pair<QString, QString> names[] = {
        {"My Tool", "My\\x20Tool.service"},
        {QString::fromUtf8("Zw\xC3\xB6lf"), "Zw\\xc3\\xb6lf.service"},
        {"a\\b", "a\\x5cb.service"},
        {"-x", "-x.service"},
        {"a@b", "a\\x40b.service"},
        {"percent%f", "percent\\x25f.service"},
        {"trailing\\", "trailing\\x5c.service"},
        {"ok:_.-9", "ok:_.-9.service"},
    };
    for (const auto& [name, unit] : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(Internal::SystemdUnitName(name), unit);
        ASSERT_TRUE(m_units->AddToAutorun(name, "/opt/app/tool", {}));
        EXPECT_EQ(readUnit(unit, name), QStringList{"/opt/app/tool"});
        // "--" ends the options. Without it, systemctl would take the unit "-x.service" for one.
        EXPECT_EQ(calls().back(), QStringList({"--user", "enable", "--", unit}));
    }
    // Every odd name that is kept as an entry is kept as a unit too.
    for (const QString& name : s_oddNames)
        EXPECT_TRUE(m_units->AddToAutorun(name, "/opt/app/tool", {})) << name.toStdString();
}

TEST_F(AutoLauncherTest, UnitNameLengthIsLimited)
{
    const LogCapture capture;
    // Exactly 255 characters with ".service", the longest a unit name may be.
    const QString longest(247, 'n');
    ASSERT_TRUE(m_units->AddToAutorun(longest, "/opt/app/tool", {}));
    EXPECT_EQ(readUnit(longest + ".service", longest), QStringList{"/opt/app/tool"});
    // 256 characters, once escaped (a blank takes four).
    for (const QString& tooLong : {QString(248, 'n'), QString(62, ' ')}) {
        SCOPED_TRACE(tooLong.size());
        EXPECT_FALSE(m_units->AddToAutorun(tooLong, "/opt/app/tool", {}));
        EXPECT_EQ(capture.messages(google::GLOG_ERROR).back(),
            "Autorun entry name is refused: \"" + tooLong.toStdString()
                + "\" (the name is too long: its unit name would be longer than 255 characters)");
    }
    EXPECT_EQ(capture.messages(google::GLOG_ERROR).size(), 2u);
    // Both refusals happen before anything is written or enabled: one unit file and one call
    // remain, from the longest name.
    EXPECT_EQ(configFiles(), QStringList{unitFile(longest + ".service")});
    EXPECT_EQ(calls().size(), 1u);
}

TEST_F(AutoLauncherTest, ProgramsThatReadAsPrefixesAreRefused)
{
    // systemd reads these characters in front of an ExecStart path as modifiers and not as part of
    // the path.
    for (const char* program : {"-/opt/tool", "@/opt/tool", "+/opt/tool", "!/opt/tool", "!!/opt/tool", ":/opt/tool"}) {
        SCOPED_TRACE(program);
        const LogCapture capture;
        EXPECT_FALSE(m_units->AddToAutorun("Tool", program, {}));
        // The message names a single character, so "!!/opt/tool" is reported with "!" like the row
        // before it.
        EXPECT_EQ(capture.messages(google::GLOG_ERROR),
            std::vector<std::string>{"Autorun command is refused: \"" + std::string(program)
                + "\" (the program path starts with \"" + program[0] + "\", a prefix of ExecStart)"});
        // An autostart entry has no such prefixes.
        EXPECT_TRUE(m_entries->AddToAutorun("Tool", program, {}));
        EXPECT_EQ(readDesktopEntry("Tool"), QStringList{program});
    }
    EXPECT_TRUE(calls().empty());
}

// The enabled unit is started from its file: a failed add leaves the program that was
// there, or no unit at all.
TEST_F(AutoLauncherTest, AddingFailsWhenEnablingFailsAndKeepsWhatWasThere)
{
    // With no answer set, the script exits with 0, so this add succeeds and leaves a unit for the
    // failing one to replace.
    ASSERT_TRUE(m_units->AddToAutorun("Tool", "/opt/app/tool", {"--old"}));
    const QByteArray old = fileContents(unitFile("Tool.service"));
    // From here on enabling fails for both names: "Tool" has an earlier file to go back to,
    // "Fresh" has none.
    answer("enable", 1);
    const LogCapture capture;
    EXPECT_FALSE(m_units->AddToAutorun("Tool", "/opt/app/tool", {"--new"}));
    EXPECT_FALSE(m_units->AddToAutorun("Fresh", "/opt/app/tool", {}));
    EXPECT_EQ(capture.messages(google::GLOG_ERROR),
        std::vector<std::string>(2, "Application add to startup is failed: systemctl exited with code 1"));
    EXPECT_EQ(fileContents(unitFile("Tool.service")), old);
    EXPECT_EQ(configFiles(), QStringList{unitFile("Tool.service")});
    // One successful call and two failing ones. Enabling was tried in both cases, so the files are
    // put right after systemctl has failed.
    EXPECT_EQ(calls().size(), 3u);
}

TEST_F(AutoLauncherTest, UnitWriteFailureIsReported)
{
    // A plain file called "systemd" prevents the folder systemd/user from being made. The launcher
    // has to stop there, without asking systemctl to enable a unit that was not written.
    occupyWithFile("systemd");
    const LogCapture capture;
    EXPECT_FALSE(m_units->AddToAutorun("Tool", "/opt/app/tool", {}));
    EXPECT_EQ(capture.messages(google::GLOG_ERROR),
        std::vector<std::string>{"Application add to startup is failed: the unit cannot be written to "
            + unitFile("Tool.service").toStdString()});
    EXPECT_TRUE(calls().empty());
}

// No unit is ever added here, so the answer comes from the exit code and not from the presence of
// a file. Exit code 1 means "not enabled" and must not be logged as a failure.
TEST_F(AutoLauncherTest, QueryAnswersByTheExitCode)
{
    const LogCapture capture;
    answer("is-enabled", 0);
    EXPECT_TRUE(m_units->IsInAutorun("My Tool"));
    answer("is-enabled", 1);
    EXPECT_FALSE(m_units->IsInAutorun("My Tool"));
    EXPECT_TRUE(capture.messages(google::GLOG_ERROR).empty());
    ASSERT_EQ(calls().size(), 2u);
    EXPECT_EQ(calls()[0], QStringList({"--user", "is-enabled", "--", "My\\x20Tool.service"}));
}

TEST_F(AutoLauncherTest, CommandsAreStoppedAfterFiveSeconds)
{
    // Eight seconds is longer than the launcher waits. Exit code 0 would mean "enabled", so false
    // can only come from giving up.
    answer("is-enabled", 0, 8);
    const LogCapture capture;
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(m_units->IsInAutorun("Slow"));
    // The lower bound sits a little below 5000 ms to allow for timer differences; the upper one
    // stays below the eight seconds that the script would take.
    EXPECT_GE(timer.elapsed(), 4900);
    EXPECT_LT(timer.elapsed(), 7000);
    EXPECT_EQ(capture.messages(google::GLOG_ERROR),
        std::vector<std::string>{
            "Checking whether the app is in autorun is failed: systemctl did not finish within 5000 ms"});
}

TEST_F(AutoLauncherTest, ASystemctlThatIgnoresSignalsAndLeavesAChildIsStoppedToo)
{
    // Deaf to SIGTERM, and with a child of its own that holds its output open: only
    // SIGKILL ends it, and its output never ends while the child lives.
    QFile script(m_bin.filePath(QStringLiteral("systemctl")));
    // Replaces the text of the fixture's script. The file keeps its permissions, so it can still
    // be executed.
    ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Signals ignored through trap stay ignored in the child as well. The child's process id goes
    // to a file so that the test can end it.
    script.write("#!/bin/sh\n"
                 "trap '' TERM INT HUP\n"
                 "sleep 60 &\n"
                 "echo $! >\"$(dirname \"$0\")/child\"\n"
                 "while :; do sleep 1; done\n");
    script.close();
    const LogCapture capture;
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(m_units->IsInAutorun("Deaf"));
    // A launcher that waited for the end of the output would be held up by the child for 60
    // seconds.
    EXPECT_LT(timer.elapsed(), 7000);
    EXPECT_EQ(capture.messages(google::GLOG_ERROR),
        std::vector<std::string>{
            "Checking whether the app is in autorun is failed: systemctl did not finish within 5000 ms"});
    const int child = fileContents(m_bin.filePath(QStringLiteral("child"))).trimmed().toInt();
    // toInt gives 0 for a missing or unreadable file, and kill with 0 would signal the whole
    // process group of the test itself.
    ASSERT_GT(child, 0);
    ::kill(child, SIGKILL);
}

TEST_F(AutoLauncherTest, RemovingUnits)
{
    ASSERT_TRUE(m_units->AddToAutorun("Tool", "/opt/app/tool", {}));
    // Opened after the add and kept to the end: neither the failing disable nor the empty name may
    // log an error.
    const LogCapture capture;
    // No such unit: systemctl fails, and there is nothing to remove.
    answer("disable", 1);
    EXPECT_TRUE(m_units->RemoveFromAutorun("Other"));
    EXPECT_TRUE(QFile::exists(unitFile("Tool.service")));

    // Now the unit has a file, and disabling has to work before that file is removed.
    answer("disable", 0);
    EXPECT_TRUE(m_units->RemoveFromAutorun("Tool"));
    EXPECT_FALSE(QFile::exists(unitFile("Tool.service")));
    EXPECT_FALSE(m_units->RemoveFromAutorun(""));
    EXPECT_TRUE(capture.messages(google::GLOG_ERROR).empty());

    // The complete list also shows that removing the empty name never got as far as systemctl.
    const std::vector<QStringList> expected = {{"--user", "enable", "--", "Tool.service"},
        {"--user", "disable", "--", "Other.service"}, {"--user", "disable", "--", "Tool.service"}};
    EXPECT_EQ(calls(), expected);
}

TEST_F(AutoLauncherTest, WithoutSystemctlEveryOperationFails)
{
    // Declared before the variable that names it, so it still exists when that variable is
    // destroyed.
    const QTemporaryDir empty;
    const ScopedEnvironmentVariable path("PATH", empty.path().toUtf8());
    const LogCapture capture;
    EXPECT_FALSE(m_units->AddToAutorun("Tool", "/opt/app/tool", {}));
    EXPECT_FALSE(m_units->IsInAutorun("Tool"));
    EXPECT_FALSE(m_units->RemoveFromAutorun("Tool"));
    const std::vector<std::string> errors = capture.messages(google::GLOG_ERROR);
    ASSERT_EQ(errors.size(), 3u);
    // Just the beginning is compared, because the reason after the colon is not fixed by this
    // test.
    EXPECT_EQ(errors[0].rfind("Application add to startup is failed: systemctl cannot be started: ", 0), 0u);
    EXPECT_EQ(
        errors[1].rfind("Checking whether the app is in autorun is failed: systemctl cannot be started: ", 0), 0u);
    EXPECT_EQ(errors[2].rfind("Removing application from startup is failed: systemctl cannot be started: ", 0), 0u);
    EXPECT_TRUE(calls().empty());
    // A failed add has to take back its unit file, also when systemctl could not even be started.
    EXPECT_TRUE(configFiles().isEmpty()) << configFiles().join(", ").toStdString();
}

// ---- What the peers that start the written files make of them

// Program paths inside a folder of the test's own, each a link to the stand-in program
// that records how it was started; GLib's launcher starts the entries, systemd-analyze
// parses the units.
class LaunchPeerTest : public AutoLauncherTest
{
protected:
    void SetUp() override
    {
        // Has to come first: the base class sets up the folders and PATH, and its PATH keeps the
        // earlier folders behind the script's own, so the peers can still be found.
        AutoLauncherTest::SetUp();
        ASSERT_TRUE(m_programs.isValid());
        for (const char* peer : {"gio", "desktop-file-validate", "systemd-analyze"}) {
            if (QStandardPaths::findExecutable(peer).isEmpty())
                GTEST_SKIP() << peer << " is not installed (scripts/setup installs it)";
        }
        // Checked by its full path, since generators are not installed in a folder on PATH.
        if (!QFileInfo(QStringLiteral("/usr/lib/systemd/user-generators/systemd-xdg-autostart-generator"))
                 .isExecutable())
            GTEST_SKIP() << "systemd's autostart generator is not installed (scripts/setup installs it)";
    }

    // `path` made absolute inside the test's folder, with the stand-in program there.
    QString placeProgram(const QString& path)
    {
        const QString program = m_programs.path() + path;
        EXPECT_TRUE(QDir().mkpath(QFileInfo(program).path()));
        // QFile::link does not replace an existing file, so a path can be placed just once per
        // test.
        EXPECT_TRUE(QFile::link(ZQTUTIL_TEST_ARGV_RECORDER, program)) << program.toStdString();
        return program;
    }

    // The entry checked by desktop-file-validate, then started by `gio launch`: the words
    // the program was started with; nothing, with the peer's complaint, if either failed.
    std::optional<QStringList> launchEntry(const QString& name)
    {
        const QString recorded = m_programs.filePath("argv");
        // A record left by an earlier launch would end the wait below at once and be taken for
        // this one.
        QFile::remove(recorded);
        if (!runPeer("desktop-file-validate", {desktopFile(name)}) || !runPeer("gio", {"launch", desktopFile(name)}))
            return std::nullopt;
        // gio returns once the program is started, not when it ends.
        for (int waited = 0; waited < 10000 && !QFile::exists(recorded); waited += 20)
            QThread::msleep(20);
        const QByteArray words = fileContents(recorded);
        // The recorder ends each word with a NUL. A missing or empty file has none and counts as a
        // program that did not run.
        if (!words.endsWith('\0')) {
            ADD_FAILURE() << "the program did not run";
            return std::nullopt;
        }
        QStringList argv;
        // The last NUL is cut off before splitting, since it would add an empty word. Empty
        // arguments in between survive: "a", NUL, NUL, "b", NUL gives "a", "" and "b".
        for (const QByteArray& word : words.left(words.size() - 1).split('\0'))
            argv << QString::fromUtf8(word);
        return argv;
    }

    // The command line of the unit as `systemd-analyze verify` parses it (its debug dump);
    // nothing, with its complaint, if it found a fault.
    std::optional<QStringList> verifyUnit(const QString& unit) { return verifyUnitFile(unitFile(unit)); }

    // The unit that systemd's autostart generator, as a session run by systemd starts it,
    // makes of the entry `name` (into a folder of the test's own, from XDG_CONFIG_HOME
    // only), as verifyUnit reads it; nothing, with the reason, if it made none.
    std::optional<QStringList> generateUnit(const QString& name)
    {
        const QString generator = QStringLiteral("/usr/lib/systemd/user-generators/systemd-xdg-autostart-generator");
        const QTemporaryDir units;
        // Stays empty and serves as XDG_CONFIG_DIRS, which keeps entries installed system-wide
        // away from the generator.
        const QTemporaryDir noOtherEntries;
        for (const char* folder : {"normal", "early", "late"})
            EXPECT_TRUE(QDir(units.path()).mkdir(folder));
        QString output;
        if (!runPeer(generator, {units.filePath("normal"), units.filePath("early"), units.filePath("late")}, &output,
                {{"XDG_CONFIG_DIRS", noOtherEntries.path()}}))
            return std::nullopt;
        const QString unit = units.filePath("late/" + Internal::AutostartUnitName(name));
        // The generator's units expand no variables ("$" stays as it is).
        if (!fileContents(unit).contains("\nExecStart=:")) {
            ADD_FAILURE() << "no unit with an ExecStart of its usual form, " << unit.toStdString() << ":\n"
                          << output.toStdString();
            return std::nullopt;
        }
        return verifyUnitFile(unit, ZQtUtilTest::Variables::Kept);
    }

    QTemporaryDir m_programs;

private:
    std::optional<QStringList> verifyUnitFile(
        const QString& path, ZQtUtilTest::Variables variables = ZQtUtilTest::Variables::Expanded)
    {
        QString output;
        if (!runPeer("systemd-analyze", {"--user", "verify", path}, &output))
            return std::nullopt;
        // The dump shows the command on the line after "-> ExecStart:", so the loop looks at pairs
        // of lines and stops one short of the end.
        const QString marker = QStringLiteral("Command Line: ");
        const QStringList lines = output.split('\n');
        for (int i = 0; i + 1 < lines.size(); ++i) {
            if (lines[i].trimmed() == "-> ExecStart:" && lines[i + 1].trimmed().startsWith(marker)) {
                // Taken untrimmed: trimming serves to recognise the line, but must not take blanks
                // from the end of the command itself.
                const QString line = lines[i + 1];
                const auto words =
                    ZQtUtilTest::parseSystemdCommandLine(line.mid(line.indexOf(marker) + marker.size()), variables);
                if (!words)
                    ADD_FAILURE() << "unreadable: " << line.toStdString();
                return words;
            }
        }
        ADD_FAILURE() << "no command line in the output of systemd-analyze:\n" << output.toStdString();
        return std::nullopt;
    }

    bool runPeer(const QString& peer, const QStringList& arguments, QString* output = nullptr,
        const std::map<QString, QString>& variables = {})
    {
        QProcess process;
        // Starts from the current environment, so the peers see the fixture's XDG_CONFIG_HOME and
        // PATH.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Passed down through the peer to the program it starts, which tells the recorder where to
        // write. launchEntry reads the same file.
        environment.insert("ZQTUTIL_TEST_ARGV_FILE", m_programs.filePath("argv"));
        // Without debug output systemd-analyze prints no "Command Line:" for verifyUnitFile to
        // find.
        environment.insert("SYSTEMD_LOG_LEVEL", "debug");
        // Inserted last, so a caller's value wins over an inherited one.
        for (const auto& [variable, value] : variables)
            environment.insert(variable, value);
        process.setProcessEnvironment(environment);
        // Puts both streams into one text, so that a complaint or dump is found whichever stream
        // the peer uses.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(peer, arguments);
        const bool finished = process.waitForFinished(30000);
        const QString said = QString::fromUtf8(process.readAll());
        if (output)
            *output = said;
        // waitForFinished also returns false if the peer could not be started, so that case ends
        // here too, with whatever output there is.
        if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            ADD_FAILURE() << peer.toStdString() << " failed: " << said.toStdString();
            return false;
        }
        // desktop-file-validate exits with 0 after hints; a clean entry gets none.
        if (peer == "desktop-file-validate" && !said.isEmpty()) {
            ADD_FAILURE() << peer.toStdString() << " complained: " << said.toStdString();
            return false;
        }
        return true;
    }
};

TEST_F(LaunchPeerTest, EntriesAndUnitsStartTheProgramWithExactlyItsArguments)
{
    // Placed once for all rows, which differ just in their arguments.
    const QString program = placeProgram("/opt/app/bin/tool");
    for (const Command& command : s_commands) {
        SCOPED_TRACE(command.label);
        if (!*command.entryRefusal) {
            ASSERT_TRUE(m_entries->AddToAutorun("Tool", program, command.arguments));
            EXPECT_EQ(launchEntry("Tool"), QStringList(program) + command.arguments);
            // The same entry goes through a second reader, since a session run by systemd starts
            // the generated unit instead of using gio.
            EXPECT_EQ(generateUnit("Tool"), QStringList(program) + command.arguments);
        }
        ASSERT_TRUE(m_units->AddToAutorun("Tool", program, command.arguments));
        EXPECT_EQ(verifyUnit("Tool.service"), QStringList(program) + command.arguments);
    }
}

// Each path goes through the entry launcher and then the unit launcher. An accepted path has to
// come back unchanged from the test's own parser and from the peers, and a refused one has to log
// a single error.
TEST_F(LaunchPeerTest, ProgramPathsAreStartedAsGivenOrRefused)
{
    for (const ProgramPath& row : s_programPaths) {
        SCOPED_TRACE(row.label);
        const QString program = placeProgram(row.path);
        const QStringList command = {program, "--x", "a b"};
        for (const bool unit : {false, true}) {
            const std::shared_ptr<IAutoLauncher>& launcher = unit ? m_units : m_entries;
            const bool accepted = unit ? row.unit : row.entry;
            SCOPED_TRACE(unit ? "unit" : "entry");
            const LogCapture capture;
            ASSERT_EQ(launcher->AddToAutorun("Tool", program, command.mid(1)), accepted);
            if (!accepted) {
                const std::vector<std::string> errors = capture.messages(google::GLOG_ERROR);
                ASSERT_EQ(errors.size(), 1u);
                // The logged command begins with the program, and the program with the test's own
                // folder. The text after that depends on the row and is not compared.
                EXPECT_EQ(errors[0].rfind("Autorun command is refused: \"" + m_programs.path().toStdString(), 0), 0u);
                continue;
            }
            EXPECT_EQ(unit ? readUnit("Tool.service", "Tool") : readDesktopEntry("Tool"), command);
            EXPECT_EQ(unit ? verifyUnit("Tool.service") : launchEntry("Tool"), command);
            if (!unit) {
                EXPECT_EQ(generateUnit("Tool"), command);
            }
        }
        // Removal succeeds for a name without a file as well, so this also holds after a refusal,
        // and the next row starts without files from this one.
        ASSERT_TRUE(m_entries->RemoveFromAutorun("Tool"));
        ASSERT_TRUE(m_units->RemoveFromAutorun("Tool"));
    }
}
