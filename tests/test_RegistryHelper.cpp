#include <Util/RegistryHelper.h>

#include "support/QtVersions.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

using Zelvan::Util::RegistryHelper;
using ZQtUtilTest::ScopedEnvironmentVariable;

namespace {

enum class Store { User, MachineFirst, MachineSecond };

// Values written the way an application writes its settings: through QSettings, for the
// current user under the sandbox's XDG_CONFIG_HOME, for the machine into two folders of
// XDG_CONFIG_DIRS. Each test has an organisation of its own.
class RegistryHelperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_first.isValid() && m_second.isValid());
        m_dirs = std::make_unique<ScopedEnvironmentVariable>(
            "XDG_CONFIG_DIRS", (m_first.path() + ':' + m_second.path()).toUtf8());
        m_organization = ZQtUtilTest::currentTestId().replace('.', '_').replace('/', '_');
    }

    // "SOFTWARE\<organisation>\<rest>"
    QString path(const QString& rest) const
    {
        return "SOFTWARE\\" + m_organization + (rest.isEmpty() ? "" : "\\" + rest);
    }

    // Writes `key` (with "/" between groups) for application `application` of the test's
    // organisation.
    void write(Store store, const QString& application, const QString& key, const QVariant& value)
    {
        std::unique_ptr<QSettings> settings;
        if (store == Store::User) {
            settings =
                std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, m_organization, application);
            ASSERT_TRUE(settings->fileName().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME") + '/'))
                << settings->fileName().toStdString();
        } else {
            const QTemporaryDir& folder = store == Store::MachineFirst ? m_first : m_second;
            const QString file =
                application.isEmpty() ? m_organization + ".conf" : m_organization + '/' + application + ".conf";
            settings = std::make_unique<QSettings>(folder.filePath(file), QSettings::NativeFormat);
        }
        settings->setValue(key, value);
        settings->sync();
        ASSERT_EQ(settings->status(), QSettings::NoError);
    }

    QTemporaryDir m_first;
    QTemporaryDir m_second;
    std::unique_ptr<ScopedEnvironmentVariable> m_dirs;
    QString m_organization;
};

const auto CU = RegistryHelper::CurrentUser;
const auto LM = RegistryHelper::LocalMachine;
const auto LM32 = RegistryHelper::LocalMachine32;
const auto LM64 = RegistryHelper::LocalMachine64;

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
        QFile file(
            QSettings(QSettings::NativeFormat, QSettings::UserScope, m_organization, row.application).fileName());
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[General]\n" + row.line);
        file.close();
        EXPECT_EQ(RegistryHelper({path(row.application)}, CU).GetValue("Value"), row.expected);
    }
}

TEST_F(RegistryHelperTest, LongerThan260CharactersIsMissing)
{
    write(Store::User, "A", "Value", QString(261, 'a'));
    write(Store::User, "B", "Value", QString(260, 'b'));
    EXPECT_EQ(RegistryHelper({path("A"), path("B")}, CU).GetValue("Value"), QString(260, 'b'));

    write(Store::MachineFirst, "A", "Value", QString(261, 'm'));
    EXPECT_EQ(RegistryHelper({path("A")}, CU | LM).GetValue("Value"), QString());
    write(Store::MachineFirst, "A", "Value", QString::fromUtf8("\xE2\x9C\x93").repeated(260));
    EXPECT_EQ(RegistryHelper({path("A")}, CU | LM).GetValue("Value"), QString::fromUtf8("\xE2\x9C\x93").repeated(260));
}

TEST_F(RegistryHelperTest, KeyPathsNameFilesAndGroups)
{
    write(Store::User, "App", "Group/Sub/Value", "deep");
    write(Store::User, "App", "Value", "top");
    write(Store::User, "", "Value", "organisation");
    write(Store::MachineFirst, "App", "Group/Value", "machine group");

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
    EXPECT_EQ(RegistryHelper({path("App")}, CU | LM).GetValue(""), QString());
}

TEST_F(RegistryHelperTest, CopiesKeepPathsAndFlags)
{
    write(Store::User, "A", "Value", "user");
    write(Store::MachineFirst, "B", "Value", "machine");
    RegistryHelper original({path("A"), path("B")}, LM);
    const RegistryHelper copy(original);
    const RegistryHelper moved(std::move(original));
    EXPECT_EQ(copy.GetValue("Value"), "machine");
    EXPECT_EQ(moved.GetValue("Value"), "machine");
    EXPECT_EQ(original.GetValue("Value"), "machine");
}

TEST_F(RegistryHelperTest, ReadsFromSeveralThreads)
{
    for (int i = 0; i < 8; ++i)
        write(Store::User, QString("App%1").arg(i), "Value", QString("value %1").arg(i));
    std::vector<std::thread> threads;
    std::vector<int> wrong(8, 0);
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([this, i, &wrong] {
            const RegistryHelper helper({path(QString("Missing%1").arg(i)), path(QString("App%1").arg(i))}, CU | LM);
            for (int round = 0; round < 50; ++round)
                wrong[i] += helper.GetValue("Value") == QString("value %1").arg(i) ? 0 : 1;
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(8, 0));
}
