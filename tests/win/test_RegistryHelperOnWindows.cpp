// RegistryHelper against values this suite writes itself with RegSetValueExW.
#include <Util/RegistryHelper.h>

#include "support/TestSupport.h"

#include <QString>

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

using Zelvan::Util::RegistryHelper;

namespace {

// Writes test values with raw Win32 calls and reads them back through RegistryHelper, so the
// writing side never depends on the class under test. Each test has a key of its own below
// SOFTWARE\ZQtUtilTest: the fixture's write functions fill it, path() builds the full paths handed
// to RegistryHelper, and TearDown deletes it. The search order is driven by a table whose rows
// name the values placed, the paths and flags searched and the text expected. The remaining tests
// cover missing values, the 260-character limit and expandable texts.
const auto CU = RegistryHelper::CurrentUser;
const auto LM = RegistryHelper::LocalMachine;
const auto LM32 = RegistryHelper::LocalMachine32;
const auto LM64 = RegistryHelper::LocalMachine64;

// A root key together with the registry view to use below it. The view is or-ed into the access
// mask on both writing and opening, so a value is cleaned up in the view it was written to.
struct Root
{
    HKEY key;
    REGSAM view; // 0: the process's own
};
const Root s_user{HKEY_CURRENT_USER, 0};
const Root s_machine{HKEY_LOCAL_MACHINE, 0};
// There is no separate 64-bit root: the table expects LocalMachine64 to find what s_machine writes
// through the process's own view.
const Root s_machine32{HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY};

std::wstring wide(const QString& text)
{
    return text.toStdWString();
}

// Keys under SOFTWARE\ZQtUtilTest\<test>, written with the registry calls themselves and
// deleted, in every root and view, when the test ends.
class RegistryHelperOnWindows : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // A test may write to any of the three roots, so all of them are cleared whatever it used.
        // Only the test's own key goes; the shared parent stays for the others.
        for (const Root& root : {s_user, s_machine, s_machine32})
            RegDeleteTreeW(openKey(root, "SOFTWARE\\ZQtUtilTest", KEY_ALL_ACCESS), wide(testKey()).c_str());
    }

    // Dots and slashes in the test's id become underscores, which makes it a single key name.
    static QString testKey() { return ZQtUtilTest::currentTestId().replace('.', '_').replace('/', '_'); }

    // "SOFTWARE\ZQtUtilTest\<test>[\<rest>]"
    static QString path(const QString& rest)
    {
        return "SOFTWARE\\ZQtUtilTest\\" + testKey() + (rest.isEmpty() ? "" : "\\" + rest);
    }

    // Raw bytes as the value's data: the text's UTF-16 units, with or without its NUL.
    static void writeBytes(const Root& root, const QString& rest, const QString& name, const QString& text,
        bool terminated = true, DWORD type = REG_SZ)
    {
        HKEY key = nullptr;
        // Creates the missing keys along the path too, so "App\Group\Sub" needs no preparation. A
        // failed ASSERT leaves only this function, not the calling test.
        ASSERT_EQ(RegCreateKeyExW(root.key, wide(path(rest)).c_str(), 0, nullptr, 0, KEY_SET_VALUE | root.view, nullptr,
                      &key, nullptr),
            ERROR_SUCCESS)
            << path(rest).toStdString();
        const std::wstring data = wide(text);
        // The registry stores the length it is told, in bytes. "short" without its NUL is 5 * 2 =
        // 10 bytes, with it 12. Counting the extra unit stays in bounds because c_str() ends in a
        // NUL.
        const DWORD bytes = DWORD((data.size() + (terminated ? 1 : 0)) * sizeof(wchar_t));
        const LSTATUS written =
            RegSetValueExW(key, wide(name).c_str(), 0, type, reinterpret_cast<const BYTE*>(data.c_str()), bytes);
        // Closed before the result is asserted, since a failing ASSERT returns at once and would
        // leave the key open.
        RegCloseKey(key);
        ASSERT_EQ(written, ERROR_SUCCESS);
    }

    static void write(const Root& root, const QString& rest, const QString& text)
    {
        writeBytes(root, rest, "Value", text);
    }

private:
    // Takes the full path below the root, unlike path(), which adds the test's own key.
    static HKEY openKey(const Root& root, const char* path, REGSAM access)
    {
        HKEY key = nullptr;
        RegOpenKeyExW(root.key, wide(path).c_str(), 0, access | root.view, &key);
        return key;
    }
};

struct Placed
{
    const Root* root;
    const char* key; // below the test's own
    const char* value;
};

// One row of the search table: what is stored beforehand, where the search looks, and the text it
// must return. An empty expected text stands for nothing found, except in the row where the stored
// value is itself empty.
struct SearchCase
{
    const char* label;
    std::vector<Placed> values;
    QStringList keys; // the paths searched, below the test's own key
    RegistryHelper::AccessFlags flags;
    const char* expected;
};

// Where several values match, the rows fix the order: each path is tried in all locations before
// the next path, and within a path the current user comes before the local machine, and that
// before its 32-bit view. With "A" only in the machine root and "B" only in the user root,
// searching A then B gives "A machine", although the user root is preferred within one path.
const SearchCase s_searchCases[] = {
    {"current user before local machine", {{&s_user, "A", "user"}, {&s_machine, "A", "machine"}}, {"A"}, CU | LM,
        "user"},
    {"local machine alone", {{&s_user, "A", "user"}, {&s_machine, "A", "machine"}}, {"A"}, LM, "machine"},
    {"current user alone", {{&s_user, "A", "user"}, {&s_machine, "A", "machine"}}, {"A"}, CU, "user"},
    {"paths outside, locations inside", {{&s_machine, "A", "A machine"}, {&s_user, "B", "B user"}}, {"A", "B"}, CU | LM,
        "A machine"},
    {"second path when the first lacks it", {{&s_user, "B", "B user"}}, {"A", "B"}, CU | LM, "B user"},
    {"deeper keys", {{&s_machine, "App\\Group\\Sub", "deep"}}, {"App\\Group\\Sub"}, LM, "deep"},
    {"64-bit view is the process's own", {{&s_machine, "A", "native"}}, {"A"}, LM64, "native"},
    {"32-bit view sees its own keys", {{&s_machine32, "A", "32-bit"}, {&s_machine, "A", "native"}}, {"A"}, LM32,
        "32-bit"},
    {"the 32-bit view comes after the own one", {{&s_machine32, "A", "32-bit"}, {&s_machine, "A", "native"}}, {"A"},
        LM | LM32, "native"},
    {"the current user is no machine view", {{&s_user, "A", "user"}}, {"A"}, LM | LM32 | LM64, ""},
    {"an empty value is a hit", {{&s_user, "A", ""}, {&s_machine, "A", "machine"}}, {"A"}, CU | LM, ""},
    {"no flags", {{&s_user, "A", "user"}}, {"A"}, {}, ""},
    {"nowhere", {}, {"A", "B"}, CU | LM | LM32 | LM64, ""},
};

} // namespace

TEST_F(RegistryHelperOnWindows, SearchOrderOverBothRoots)
{
    for (const SearchCase& c : s_searchCases) {
        SCOPED_TRACE(c.label);
        // All rows share this test's key, so the previous row's values must go first. Otherwise
        // the machine's "A" from the row on paths and locations would answer the next one, which
        // expects "B user".
        TearDown();
        for (const Placed& placed : c.values)
            write(*placed.root, placed.key, QString::fromUtf8(placed.value));
        QStringList paths;
        for (const QString& key : c.keys)
            paths << path(key);
        EXPECT_EQ(RegistryHelper(paths, c.flags).GetValue("Value"), QString::fromUtf8(c.expected));
    }
}

TEST_F(RegistryHelperOnWindows, MissingValueOrKeyIsEmpty)
{
    // The key exists but holds only "Other", which tells a missing value from a missing key. The
    // last check reads "Other" itself, so the empty results above it can't come from an unreadable
    // key.
    writeBytes(s_user, "A", "Other", "other");
    EXPECT_EQ(RegistryHelper({path("A")}, CU | LM).GetValue("Value"), QString());
    EXPECT_EQ(RegistryHelper({path("Missing")}, CU | LM).GetValue("Other"), QString());
    EXPECT_EQ(RegistryHelper({path("A")}, CU | LM).GetValue("Other"), "other");
}

TEST_F(RegistryHelperOnWindows, TextsUpTo260CharactersAreRead)
{
    struct Case
    {
        const char* label;
        QString text;
        bool terminated;
        QString expected;
    };
    // The limit counts characters without the NUL: 260 pass with or without one, 261 give the
    // empty text and not a shortened one. The last row takes 780 bytes in UTF-8 for its 260
    // characters, so a limit counted in such bytes would fail it.
    const Case cases[] = {
        {"260 characters", QString(260, 'a'), true, QString(260, 'a')},
        {"261 characters", QString(261, 'b'), true, QString()},
        {"a long text", QString(4000, 'c'), true, QString()},
        {"260 characters without their NUL", QString(260, 'd'), false, QString(260, 'd')},
        {"261 characters without their NUL", QString(261, 'e'), false, QString()},
        {"a short text without its NUL", "short", false, "short"},
        {"text after a NUL is not read", QString("before") + QChar(0) + "after", true, "before"},
        {"260 characters outside the Latin range", QString::fromUtf8("\xE2\x9C\x93").repeated(260), true,
            QString::fromUtf8("\xE2\x9C\x93").repeated(260)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Writing the same value again replaces its data and length, so no clean-up is needed
        // between the cases.
        writeBytes(s_user, "A", "Value", c.text, c.terminated);
        EXPECT_EQ(RegistryHelper({path("A")}, CU).GetValue("Value"), c.expected);
    }
}

TEST_F(RegistryHelperOnWindows, ATooLongTextMovesTheSearchOn)
{
    // One character over the limit in the preferred root: the value counts as not found there, and
    // the search goes on to the local machine instead of ending with an empty text.
    write(s_user, "A", QString(261, 'u'));
    write(s_machine, "A", "machine");
    EXPECT_EQ(RegistryHelper({path("A")}, CU | LM).GetValue("Value"), "machine");
}

TEST_F(RegistryHelperOnWindows, ExpandableTextsAreReadAsStored)
{
    // The type asks readers to expand the variable, and RegGetValueW does so unless told not to.
    // The helper must hand back the percent signs untouched.
    writeBytes(s_user, "A", "Value", "%SystemRoot%\\x", true, REG_EXPAND_SZ);
    EXPECT_EQ(RegistryHelper({path("A")}, CU).GetValue("Value"), "%SystemRoot%\\x");
}
