#include <Util/RegistryHelper.h>

#include "support/ForkedChild.h"
#include "support/QtVersions.h"
#include "support/SerializedValues.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <malloc.h>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using Zelvan::Util::RegistryHelper;
using ZQtUtilTest::ScopedEnvironmentVariable;

namespace {

// MachineFirst and MachineSecond are the folders in the order XDG_CONFIG_DIRS lists them, so the
// first takes precedence when both hold a value.
enum class Store { User, MachineFirst, MachineSecond };

// Values written the way an application writes its settings: through QSettings, for the
// current user under the sandbox's XDG_CONFIG_HOME, for the machine into two folders of
// XDG_CONFIG_DIRS. Each test has an organisation of its own.
class RegistryHelperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs with a broken
        // search path.
        ASSERT_TRUE(m_first.isValid() && m_second.isValid());
        m_dirs = std::make_unique<ScopedEnvironmentVariable>(
            "XDG_CONFIG_DIRS", (m_first.path() + ':' + m_second.path()).toUtf8());
        // The name ends up as a folder and file name and as one part of a key path, so dots and
        // slashes from the test's id are replaced.
        m_organization = ZQtUtilTest::currentTestId().replace('.', '_').replace('/', '_');
    }

    // "SOFTWARE\<organisation>\<rest>"
    QString path(const QString& rest) const
    {
        // An empty `rest` names the organisation's own key and leaves no trailing backslash:
        // "SOFTWARE\Org" rather than "SOFTWARE\Org\".
        return "SOFTWARE\\" + m_organization + (rest.isEmpty() ? "" : "\\" + rest);
    }

    // Writes `key` (with "/" between groups) for application `application` of the test's
    // organisation.
    void write(Store store, const QString& application, const QString& key, const QVariant& value)
    {
        // The ASSERT macros in here leave only this function. The calling test is marked as failed
        // but runs on.
        std::unique_ptr<QSettings> settings;
        if (store == Store::User) {
            settings =
                std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, m_organization, application);
            // Stops before anything is written if QSettings resolved the user's file outside the
            // sandbox.
            ASSERT_TRUE(settings->fileName().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME") + '/'))
                << settings->fileName().toStdString();
        } else {
            const QTemporaryDir& folder = store == Store::MachineFirst ? m_first : m_second;
            // The layout QSettings uses for the user too: an application's file is "Org/App.conf"
            // inside the folder, the organisation's own is "Org.conf" beside it.
            const QString file =
                application.isEmpty() ? m_organization + ".conf" : m_organization + '/' + application + ".conf";
            settings = std::make_unique<QSettings>(folder.filePath(file), QSettings::NativeFormat);
        }
        settings->setValue(key, value);
        // Forces the value onto disk now, so that the lookup finds it there and status() below
        // reports a failed write.
        settings->sync();
        ASSERT_EQ(settings->status(), QSettings::NoError);
    }

    // The current user's file of `application`, written as given.
    QString writeUserFile(const QString& application, const QByteArray& contents)
    {
        // Goes round QSettings, which would normalise quoting and escapes, so the parser under
        // test meets exactly these bytes. Failures use ADD_FAILURE because ASSERT macros need a
        // function returning void.
        const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME") + '/' + m_organization;
        QFile file(folder + '/' + application + ".conf");
        if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
            ADD_FAILURE() << "cannot write " << file.fileName().toStdString();
        return file.fileName();
    }

    // Both folders are declared before m_dirs. Members are destroyed in reverse order, so the
    // environment override ends before the folders it names are deleted.
    QTemporaryDir m_first;
    QTemporaryDir m_second;
    std::unique_ptr<ScopedEnvironmentVariable> m_dirs;
    // Used by path(), write() and writeUserFile() alike. A test that changes it must do so before
    // it writes, or the lookup searches a different key from the one written.
    QString m_organization;
};

const auto CU = RegistryHelper::CurrentUser;
const auto LM = RegistryHelper::LocalMachine;
const auto LM32 = RegistryHelper::LocalMachine32;
const auto LM64 = RegistryHelper::LocalMachine64;

// One value to store before the search, always under the name "Value".
struct Placed
{
    Store store;
    const char* application;
    const char* value;
};

struct SearchCase
{
    const char* label;
    std::vector<Placed> values; // of the key "Value"
    QStringList applications;   // the paths searched, as applications of the organisation
    RegistryHelper::AccessFlags flags;
    const char* expected;
};

// The rows fix the nesting of the search. In "paths outside, locations inside", A exists only for
// the machine and B only for the user; the answer "A machine" shows that all locations are tried
// for A before B is looked at, as the opposite nesting would give "B user". In "an empty value is
// a hit", the user's empty text ends the search, so "machine" isn't returned. The flags 0x10
// select nothing, while 0x11 finds the user's value, so unknown bits neither add a location nor
// spoil a known one.
const SearchCase s_searchCases[] = {
    {"current user before local machine", {{Store::User, "A", "user"}, {Store::MachineFirst, "A", "machine"}}, {"A"},
        CU | LM, "user"},
    {"local machine alone", {{Store::User, "A", "user"}, {Store::MachineFirst, "A", "machine"}}, {"A"}, LM, "machine"},
    {"current user alone", {{Store::User, "A", "user"}, {Store::MachineFirst, "A", "machine"}}, {"A"}, CU, "user"},
    {"paths outside, locations inside", {{Store::MachineFirst, "A", "A machine"}, {Store::User, "B", "B user"}},
        {"A", "B"}, CU | LM, "A machine"},
    {"second path when the first lacks it", {{Store::User, "B", "B user"}}, {"A", "B"}, CU | LM, "B user"},
    {"second path in the local machine", {{Store::MachineSecond, "B", "B machine"}}, {"A", "B"}, CU | LM, "B machine"},
    {"first XDG folder first", {{Store::MachineFirst, "A", "first"}, {Store::MachineSecond, "A", "second"}}, {"A"}, LM,
        "first"},
    {"second XDG folder", {{Store::MachineSecond, "A", "second"}}, {"A"}, LM, "second"},
    {"32-bit view reads the machine's store", {{Store::MachineFirst, "A", "machine"}}, {"A"}, LM32, "machine"},
    {"64-bit view reads the machine's store", {{Store::MachineFirst, "A", "machine"}}, {"A"}, LM64, "machine"},
    {"the current user is no machine view", {{Store::User, "A", "user"}}, {"A"}, LM | LM32 | LM64, ""},
    {"an empty value is a hit", {{Store::User, "A", ""}, {Store::MachineFirst, "A", "machine"}}, {"A"}, CU | LM, ""},
    {"no flags", {{Store::User, "A", "user"}, {Store::MachineFirst, "A", "machine"}}, {"A"}, {}, ""},
    {"other bits ignored", {{Store::User, "A", "user"}}, {"A"}, RegistryHelper::AccessFlags(0x10), ""},
    {"other bits beside a known one", {{Store::User, "A", "user"}}, {"A"}, RegistryHelper::AccessFlags(0x11), "user"},
    {"no paths", {{Store::User, "A", "user"}}, {}, CU | LM | LM32 | LM64, ""},
    {"nowhere", {}, {"A", "B"}, CU | LM | LM32 | LM64, ""},
};

} // namespace

TEST_F(RegistryHelperTest, SearchOrder)
{
    for (const SearchCase& c : s_searchCases) {
        SCOPED_TRACE(c.label);
        // A new organisation for each row. With a shared one, a value left by an earlier row could
        // answer a later row that expects nothing.
        m_organization = ZQtUtilTest::currentTestId().replace('.', '_') + '_' + QString(c.label).replace(' ', '_');
        for (const Placed& placed : c.values)
            write(placed.store, placed.application, "Value", placed.value);
        // Another value beside, so that every key that is searched exists.
        for (const QString& application : c.applications) {
            write(Store::User, application, "Other", "other");
            write(Store::MachineFirst, application, "Other", "other");
        }
        QStringList paths;
        for (const QString& application : c.applications)
            paths << path(application);
        EXPECT_EQ(RegistryHelper(paths, c.flags).GetValue("Value"), QString::fromUtf8(c.expected));
    }
}

// Files written by other programs, or by hand, in the store's own text form.
TEST_F(RegistryHelperTest, HandWrittenTextsAreReadAsQSettingsReadsThem)
{
    // The same four letters in three spellings: here as UTF-8, in the first row as the escapes for
    // U+00FC and U+00DF, in the second as raw bytes. Read as Latin-1, the raw bytes C3 BC C3 9F
    // become four characters instead of two, which makes six in all.
    const QString word = QString::fromUtf8("Gr\xC3\xBC\xC3\x9F");
    // Each row in a file of its own: QSettings may keep a file it has read.
    const struct
    {
        const char* application;
        QByteArray line;
        QString expected;
    } rows[] = {
        {"Escaped", "Value=Gr\\xfc\\x00df\n", word},
        // Qt 5 reads the bytes of a settings file as Latin-1, Qt 6 as UTF-8 (which it writes).
        {"RawUtf8", "Value=Gr\xC3\xBC\xC3\x9F\n",
            ZQtUtilTest::byQtVersion(QString::fromLatin1("Gr\xC3\xBC\xC3\x9F"), word)},
        {"Quoted", "Value=\"a, b\"\n", "a, b"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.application);
        // The QSettings object is a temporary that only tells where the user's file belongs; the
        // contents are then written directly.
        QFile file(
            QSettings(QSettings::NativeFormat, QSettings::UserScope, m_organization, row.application).fileName());
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[General]\n" + row.line);
        file.close();
        EXPECT_EQ(RegistryHelper({path(row.application)}, CU).GetValue("Value"), row.expected);
    }
}

// A text over the limit counts as absent and the search goes on, rather than being cut. A holds
// 261 characters and is passed over, B holds exactly 260 and is returned.
TEST_F(RegistryHelperTest, LongerThan260CharactersIsMissing)
{
    write(Store::User, "A", "Value", QString(261, 'a'));
    write(Store::User, "B", "Value", QString(260, 'b'));
    EXPECT_EQ(RegistryHelper({path("A"), path("B")}, CU).GetValue("Value"), QString(260, 'b'));

    // The user's A still has 261 characters, so with 261 for the machine as well both locations
    // are passed over and nothing is left to return.
    write(Store::MachineFirst, "A", "Value", QString(261, 'm'));
    EXPECT_EQ(RegistryHelper({path("A")}, CU | LM).GetValue("Value"), QString());
    // The check mark takes three bytes in UTF-8, so this value is 780 bytes but 260 characters.
    // Finding it shows that the limit counts characters, not bytes.
    write(Store::MachineFirst, "A", "Value", QString::fromUtf8("\xE2\x9C\x93").repeated(260));
    EXPECT_EQ(RegistryHelper({path("A")}, CU | LM).GetValue("Value"), QString::fromUtf8("\xE2\x9C\x93").repeated(260));
}

TEST_F(RegistryHelperTest, KeyPathsNameFilesAndGroups)
{
    // The values differ by depth, so a path resolved to the wrong file or group shows up as a
    // wrong text. The user's file has "Group" only as the parent of "Sub", with no "Value"
    // directly in it, which is why "App\Group" is answered by the machine's file.
    write(Store::User, "App", "Group/Sub/Value", "deep");
    write(Store::User, "App", "Value", "top");
    write(Store::User, "", "Value", "organisation");
    write(Store::MachineFirst, "App", "Group/Value", "machine group");

    // The first part must be "SOFTWARE", in either of the spellings used here, and must be
    // followed by an organisation. Doubled and trailing backslashes are ignored. Other roots, and
    // paths without a root, find nothing.
    const std::pair<QString, const char*> cases[] = {
        {path("App\\Group\\Sub"), "deep"},
        {path("App"), "top"},
        {"Software\\" + m_organization + "\\App", "top"},
        {path("App\\"), "top"},
        {"SOFTWARE\\\\" + m_organization + "\\\\App", "top"},
        {path(""), "organisation"},
        {path("App\\Group"), "machine group"},
        {path("App\\Missing"), ""},
        // The organisation's own file is another key, not a fallback of its applications.
        {path("NoSuchApp"), ""},
        {"HARDWARE\\" + m_organization + "\\App", ""},
        {m_organization + "\\App", ""},
        {"SOFTWARE", ""},
        {"", ""},
    };
    for (const auto& [keyPath, expected] : cases)
        EXPECT_EQ(RegistryHelper({keyPath}, CU | LM).GetValue("Value"), QString::fromUtf8(expected))
            << keyPath.toStdString();
    // An empty name finds nothing although the key exists. QString compares null and empty as
    // equal, so callers can't rely on this check to tell which of them comes back.
    EXPECT_EQ(RegistryHelper({path("App")}, CU | LM).GetValue(""), QString());
}

// A holds only a user value and the flags allow only the machine, so the search must pass A and
// reach B. A copy that lost its second path would return nothing, and one that gained the user's
// location would return "user".
TEST_F(RegistryHelperTest, CopiesKeepPathsAndFlags)
{
    write(Store::User, "A", "Value", "user");
    write(Store::MachineFirst, "B", "Value", "machine");
    RegistryHelper original({path("A"), path("B")}, LM);
    const RegistryHelper copy(original);
    const RegistryHelper moved(std::move(original));
    EXPECT_EQ(copy.GetValue("Value"), "machine");
    EXPECT_EQ(moved.GetValue("Value"), "machine");
    // Reads the moved-from object on purpose: moving must leave the source with its paths and
    // flags, just as copying does.
    EXPECT_EQ(original.GetValue("Value"), "machine");
}

TEST_F(RegistryHelperTest, ReadsFromSeveralThreads)
{
    for (int i = 0; i < 8; ++i)
        write(Store::User, QString("App%1").arg(i), "Value", QString("value %1").arg(i));
    std::vector<std::thread> threads;
    // One counter for each thread. The vector has its full size before the threads start and each
    // thread touches only its own element, so no lock is needed; the counters are read after the
    // joins.
    std::vector<int> wrong(8, 0);
    for (int i = 0; i < 8; ++i) {
        // `i` is captured by value because the loop changes it while the threads run.
        threads.emplace_back([this, i, &wrong] {
            // The missing first path makes each lookup go through a failed search before it
            // succeeds. The helper is built inside the thread, so the threads share no helper
            // object.
            const RegistryHelper helper({path(QString("Missing%1").arg(i)), path(QString("App%1").arg(i))}, CU | LM);
            for (int round = 0; round < 50; ++round)
                wrong[i] += helper.GetValue("Value") == QString("value %1").arg(i) ? 0 : 1;
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(8, 0));
}

namespace {

// A file as an application or a person may have written it, and where the key is read.
struct StoredCase
{
    const char* label;
    QByteArray contents;
    const char* group; // below the application, "\\" between groups
    const char* name;
};

// Texts read as QSettings reads them: its quoting, escapes, comments, groups and keys.
const StoredCase s_texts[] = {
    {"plain", "Value=plain text\n", "", "Value"},
    {"quoted with a comma", "Value=\"a, b\"\n", "", "Value"},
    {"named escapes", "Value=tab\\there\\nnew \\\"q\\\" \\\\ \\? \\' \\a\n", "", "Value"},
    {"numeric escapes", "Value=\\x41\\102\\x263a \\x\\9\n", "", "Value"},
    {"blanks at the ends", "Value=   padded \t \n", "", "Value"},
    {"blanks kept in quotes", "Value=\"  padded  \"\n", "", "Value"},
    // Blanks after an escape go, the escaped character stays.
    {"blank after a named escape", "Value=\\t \n", "", "Value"},
    {"blank after a hex escape", "Value=\\x41 \n", "", "Value"},
    {"comment after the value", "Value=text ; a comment\n", "", "Value"},
    {"comment and blank lines", "; first\n\n  ; second\nValue=after comments\n", "", "Value"},
    {"continued line", "Value=first \\\n second\n", "", "Value"},
    {"quotes over two lines", "Value=\"first\nsecond\"\n", "", "Value"},
    {"group and sub-group", "[Group]\nSub\\Value=deep\n", "Group\\Sub", "Value"},
    {"escaped key", "caf%U00e9=accented\n", "", "caf\xC3\xA9"},
    {"escaped group", "[G%20H]\nValue=spaced group\n", "G H", "Value"},
    {"explicit general part", "[General]\nValue=general\n", "", "Value"},
    {"group named General", "[%General]\nValue=group\n", "General", "Value"},
    {"last of two entries", "Value=first\nValue=second\n", "", "Value"},
    {"part given twice", "[G]\nValue=first\n[H]\nOther=x\n[G]\nValue=second\n", "G", "Value"},
    {"UTF-8 after a byte order mark", "\xEF\xBB\xBF[G]\nValue=caf\xC3\xA9\n", "G", "Value"},
    {"Latin-1 without one", "Value=caf\xC3\xA9\n", "", "Value"},
    {"at signs", "Value=@@at\n", "", "Value"},
    {"string form", "Value=@String(wrapped)\n", "", "Value"},
    {"byte array form", "Value=@ByteArray(bytes)\n", "", "Value"},
    {"bare at sign", "Value=@home\n", "", "Value"},
    {"no line end", "Value=last", "", "Value"},
};

// Values that are no texts: the search goes on to the local machine's "fallback".
const StoredCase s_otherValues[] = {
    {"list", "Value=a, b\n", "", "Value"},
    {"serialized int", "Value=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\n", "", "Value"},
    {"date and time", "Value=@DateTime(\\0\\0\\0\\x10\\0)\n", "", "Value"},
    {"rectangle", "Value=@Rect(1 2 3 4)\n", "", "Value"},
    {"malformed rectangle", "Value=@Rect(1 2)\n", "", "Value"},
    {"size", "Value=@Size(1 2)\n", "", "Value"},
    {"point", "Value=@Point(1 2)\n", "", "Value"},
    {"invalid", "Value=@Invalid()\n", "", "Value"},
};

// An empty group gives "App", the file's general part; "Group\Sub" gives "App\Group\Sub".
QString GroupPath(const StoredCase& row)
{
    return QString("App") + (*row.group ? "\\" + QString::fromUtf8(row.group) : QString());
}

} // namespace

// The table holds no expected texts. Each file is read by QSettings and by RegistryHelper, and the
// two must agree, which also keeps the test correct where Qt versions read the same bytes
// differently.
TEST_F(RegistryHelperTest, StoredTextsReadAsQSettingsReadsThem)
{
    for (const StoredCase& row : s_texts) {
        SCOPED_TRACE(row.label);
        m_organization = ZQtUtilTest::currentTestId().replace('.', '_') + '_' + QString(row.label).replace(' ', '_');
        const QString file = writeUserFile("App", row.contents);
        // With an empty group this gives "/Value"; QSettings drops the leading slash.
        const QString key = QString::fromUtf8(row.group).replace('\\', '/') + '/' + QString::fromUtf8(row.name);
        const QVariant stored = QSettings(file, QSettings::IniFormat).value(key);
        // Keeps rows that aren't texts out of this table. For a list of several elements,
        // toString() would be empty and the comparison would match a lookup that found nothing.
        // Byte arrays are accepted because of the "@ByteArray" row.
        ASSERT_TRUE(stored.userType() == QMetaType::QString || stored.userType() == QMetaType::QByteArray);
        EXPECT_EQ(RegistryHelper({path(GroupPath(row))}, CU).GetValue(QString::fromUtf8(row.name)), stored.toString());
    }
}

// Each row is looked up twice: first only the user's file holds the value that is no text, then
// the first machine folder holds it as well.
TEST_F(RegistryHelperTest, ValuesThatAreNoTextMoveTheSearchOn)
{
    for (const StoredCase& row : s_otherValues) {
        SCOPED_TRACE(row.label);
        m_organization = ZQtUtilTest::currentTestId().replace('.', '_') + '_' + QString(row.label).replace(' ', '_');
        writeUserFile("App", row.contents);
        write(Store::MachineFirst, "App", "Value", "first fallback");
        EXPECT_EQ(RegistryHelper({path("App")}, CU | LM).GetValue("Value"), "first fallback");
        // Within the local machine too, the next folder is asked.
        write(Store::MachineSecond, "App", "Value", "second fallback");
        // Replaces the "first fallback" file with the row's own contents. The search now has to
        // pass two unusable values before it reaches the second folder.
        const QString machineFile = m_first.filePath(m_organization + "/App.conf");
        QFile::remove(machineFile);
        QFile file(machineFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(row.contents);
        file.close();
        EXPECT_EQ(RegistryHelper({path("App")}, CU | LM).GetValue("Value"), "second fallback");
    }
}

namespace {

// What one lookup did in a process of its own, so that a lookup that crashes (an abort on
// a huge claimed list, a stack overflow) fails its case instead of the suite: whether it
// returned, its text, how far it raised the process's peak memory, how long it took.
struct IsolatedLookup
{
    bool returned = false;
    QString text;
    qint64 peakGrowth = 0; // bytes
    qint64 bytesRead = 0;  // by read(2) and its kind, all files together
    double seconds = 0;
};

// What the process has read so far through system calls ("rchar" of /proc/self/io).
qint64 BytesReadSoFar()
{
    QFile io("/proc/self/io");
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

IsolatedLookup LookUpInAChild(const RegistryHelper& helper, const QString& name)
{
    const std::optional<QByteArray> report = ZQtUtilTest::RunInForkedChild([&] {
        // Memory the parent freed would serve the lookup without raising the peak: give it
        // back, and start the peak from what is in use now.
        ::malloc_trim(0);
        QFile clearRefs("/proc/self/clear_refs");
        if (clearRefs.open(QIODevice::WriteOnly))
            clearRefs.write("5");
        clearRefs.close();
        // A lookup that waits for ever (on a pipe, say) ends the child, failing its case
        // instead of holding up the suite.
        ::alarm(60);
        rusage before{};
        ::getrusage(RUSAGE_SELF, &before);
        const qint64 readBefore = BytesReadSoFar();
        QElapsedTimer timer;
        timer.start();
        const QString text = helper.GetValue(name);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        const qint64 readAfter = BytesReadSoFar();
        rusage after{};
        ::getrusage(RUSAGE_SELF, &after);
        return QJsonDocument(QJsonObject{{"text", text}, {"growth", double(after.ru_maxrss - before.ru_maxrss) * 1024},
                                 {"read", double(readAfter - readBefore)}, {"seconds", seconds}})
            .toJson(QJsonDocument::Compact);
    });
    IsolatedLookup lookup;
    if (!report)
        return lookup;
    const QJsonObject object = QJsonDocument::fromJson(*report).object();
    lookup.returned = object.contains("text");
    lookup.text = object.value("text").toString();
    lookup.peakGrowth = qint64(object.value("growth").toDouble());
    lookup.bytesRead = qint64(object.value("read").toDouble());
    lookup.seconds = object.value("seconds").toDouble();
    return lookup;
}

// A large image in little room: as QSettings writes it, compressed.
QByteArray LargeImage()
{
    QTemporaryDir folder;
    const QString file = folder.filePath("image.conf");
    {
        // Decoded, the image takes 4096 * 4096 * 4 bytes, which is 64 MiB, while a single colour
        // compresses to a small file. Decoding it therefore exceeds the memory limit of the test
        // below.
        QImage image(4096, 4096, QImage::Format_RGB32);
        image.fill(Qt::white);
        // The scope ends before the file is read, because the destructor of QSettings writes out
        // pending changes.
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue("Value", image);
    }
    QFile written(file);
    // An unreadable file gives empty contents, which the test rejects before it looks anything up.
    return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
}

// Many parts and entries, the key asked for in the last part.
QByteArray ManyEntries(int parts, int entriesPerPart)
{
    // The quoted values contain a comma, escaped quotes and a trailing comment, so a reader can't
    // find the end of an entry without following the quoting. 4000 parts of 25 entries make the
    // hundred thousand in the table.
    QByteArray contents;
    for (int part = 0; part < parts; ++part) {
        contents += "[Part" + QByteArray::number(part) + "]\n";
        for (int entry = 0; entry < entriesPerPart; ++entry)
            contents += "Entry" + QByteArray::number(entry) + "=\"value, with \\\"escapes\\\"\" ; and a comment\n";
    }
    return contents + "[ZZZ]\nValue=found at the end\n";
}

// Lines that open a group and never close it, a million bytes of them.
QByteArray UnclosedGroups()
{
    return "[G]\nValue=found\n" + QByteArray("[xy\n").repeated(250000);
}

struct HostileCase
{
    const char* label;
    QByteArray contents;
    const char* group;
    const char* expected;
};

} // namespace

TEST_F(RegistryHelperTest, HostileFilesCostNoMoreThanReadingThem)
{
    const HostileCase cases[] = {
        {"a list claiming 2^31 elements", "Value=" + ZQtUtilTest::SerializedClaimedList(0x7fffffff) + "\n", "",
            "fallback"},
        {"lists nested 100,000 deep", "Value=" + ZQtUtilTest::SerializedNestedLists(100000) + "\n", "", "fallback"},
        {"a large image", LargeImage(), "", "fallback"},
        {"a list of a million elements", "Value=" + QByteArray("a,").repeated(1000000) + "\n", "", "fallback"},
        {"a text of four megabytes", "Value=" + QByteArray(4 << 20, 'x') + "\n", "", "fallback"},
        {"a hundred thousand entries", ManyEntries(4000, 25), "ZZZ", "found at the end"},
        {"a million bytes of groups never closed", UnclosedGroups(), "G", "found"},
        {"invalid UTF-8 after a byte order mark", "\xEF\xBB\xBF\nValue=\xC3\x28 \xFF\xFE \xF0\x9F end\n", "", nullptr},
        {"invalid UTF-8 without one", "Value=\xC3\x28 \xFF\xFE \xF0\x9F end\n", "", nullptr},
    };
    for (const HostileCase& row : cases) {
        SCOPED_TRACE(row.label);
        ASSERT_FALSE(row.contents.isEmpty());
        m_organization = ZQtUtilTest::currentTestId().replace('.', '_') + '_' + QString(row.label).replace(' ', '_');
        const QString file = writeUserFile("App", row.contents);
        const QString group = QString::fromUtf8(row.group);
        write(Store::MachineFirst, "App", group.isEmpty() ? "Value" : group + "/Value", "fallback");
        // No value to decode here: QSettings itself tells what the text is.
        const QString expected = row.expected ? QString::fromUtf8(row.expected)
                                              : QSettings(file, QSettings::IniFormat).value("Value").toString();

        const IsolatedLookup lookup =
            LookUpInAChild(RegistryHelper({path(group.isEmpty() ? "App" : "App\\" + group)}, CU | LM), "Value");
        ASSERT_TRUE(lookup.returned);
        EXPECT_EQ(lookup.text, expected);
        // The file, the text made of it and a few buffers; room for the allocator's slack.
        EXPECT_LE(lookup.peakGrowth, 4 * row.contents.size() + (16 << 20)) << row.contents.size() << " bytes";
        std::printf("%s: %d bytes read in %.3f s, peak memory %+lld bytes\n", row.label, int(row.contents.size()),
            lookup.seconds, static_cast<long long>(lookup.peakGrowth));
    }
}

namespace {

// Something in the place of a settings file that must not be read as one: made at `file`.
struct PlaceCase
{
    const char* label;
    std::function<bool(const QString& file)> make;
    const char* expected;
    qint64 bytesReadAtMost; // of the file itself
};

bool MakeSparse(const QString& file, qint64 size, const QByteArray& start = {})
{
    QFile sparse(file);
    return sparse.open(QIODevice::WriteOnly | QIODevice::Truncate) && sparse.write(start) == start.size()
        && sparse.resize(size);
}

} // namespace

// Only a regular file of at most 16 MiB is read; anything else is missing, and costs no
// more memory or reading than a missing file.
TEST_F(RegistryHelperTest, OnlyOrdinaryFilesWithinTheLimitAreRead)
{
    constexpr qint64 limit = 16 << 20;
    const QByteArray value = "[General]\nValue=found\n";
    const PlaceCase cases[] = {
        {"a named pipe", [](const QString& file) { return ::mkfifo(QFile::encodeName(file).constData(), 0600) == 0; },
            "fallback", 0},
        {"a link to /dev/zero", [](const QString& file) { return QFile::link("/dev/zero", file); }, "fallback", 0},
        {"a sparse file of 1 GiB", [](const QString& file) { return MakeSparse(file, qint64(1) << 30); }, "fallback",
            0},
        {"a file one byte over the limit", [&value](const QString& file) { return MakeSparse(file, limit + 1, value); },
            "fallback", 0},
        {"a file at the limit", [&value](const QString& file) { return MakeSparse(file, limit, value); }, "found",
            limit},
        {"a link to a file at the limit",
            [&value](const QString& file) {
                return MakeSparse(file + ".target", limit, value) && QFile::link(file + ".target", file);
            },
            "found", limit},
    };
    for (const PlaceCase& row : cases) {
        SCOPED_TRACE(row.label);
        m_organization = ZQtUtilTest::currentTestId().replace('.', '_') + '_' + QString(row.label).replace(' ', '_');
        write(Store::MachineFirst, "App", "Value", "fallback");
        const QString folder = qEnvironmentVariable("XDG_CONFIG_HOME") + '/' + m_organization;
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(row.make(folder + "/App.conf"));

        const IsolatedLookup lookup = LookUpInAChild(RegistryHelper({path("App")}, CU | LM), "Value");
        EXPECT_TRUE(lookup.returned);
        EXPECT_EQ(lookup.text, QString::fromUtf8(row.expected));
        // Beside the file itself, only the small file of the fallback is read.
        EXPECT_LE(lookup.bytesRead, row.bytesReadAtMost + (64 << 10));
        EXPECT_LE(lookup.peakGrowth, 2 * row.bytesReadAtMost + (16 << 20));
        QFile::remove(folder + "/App.conf.target");
    }
}
