#include "Util/AutoLauncherRules_p.h"

#include "support/LaunchCommandReaders.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace Zelvan::Util;
using ZQtUtilTest::LogCapture;
using ZQtUtilTest::parseWindowsArguments;
using ZQtUtilTest::parseWindowsCommandLine;

namespace {

QString withNul(const char* before, const char* after)
{
    return QString::fromUtf8(before) + QChar(0) + QString::fromUtf8(after);
}

} // namespace

// The Windows forms, written on every platform by the rules the Windows backend uses.

TEST(WindowsCommandLine, RunValueKeepsPlainArgumentsAsGiven)
{
    EXPECT_EQ(Internal::WindowsCommandLine("C:/Apps/tool.exe", {"--tray", "--silent"}),
        "\"C:/Apps/tool.exe\" --tray --silent");
    EXPECT_EQ(Internal::WindowsCommandLine("C:/Apps/tool.exe", {}), "\"C:/Apps/tool.exe\"");
    EXPECT_EQ(
        Internal::WindowsCommandLine("C:\\Program Files\\Tool\\tool.exe", {"C:\\dir\\", "a\\\\b", "/x:y", "100%"}),
        "\"C:\\Program Files\\Tool\\tool.exe\" C:\\dir\\ a\\\\b /x:y 100%");
    EXPECT_EQ(Internal::WindowsCommandLine("C:/t.exe", {"a b", "", "say \"hi\"", "end\\ x"}),
        "\"C:/t.exe\" \"a b\" \"\" \"say \\\"hi\\\"\" \"end\\ x\"");
}

TEST(WindowsCommandLine, RunValueReadsBackExactly)
{
    const QStringList arguments[] = {
        {"--tray"},
        {"a b", "", "\t", "x"},
        {"say \"hi\"", "\"", "\\\"", "a\\\\\"b"},
        {"trailing\\", "trailing space\\", "\\\\server\\share\\", "C:\\Program Files\\"},
        {"%PATH%", "^&|<>", QString::fromUtf8("\xE6\x97\xA5\xE6\x9C\xAC")},
    };
    for (const QStringList& list : arguments) {
        SCOPED_TRACE(list.join('|').toStdString());
        const QString program = "C:\\Program Files\\Tool\\tool.exe";
        EXPECT_EQ(parseWindowsCommandLine(Internal::WindowsCommandLine(program, list)), QStringList(program) + list);
    }
}

TEST(WindowsCommandLine, TaskParametersQuoteNameAndPath)
{
    EXPECT_EQ(Internal::SchtasksCreateParameters("Tool", "C:\\Apps\\tool.exe", {"--tray"}),
        "/create /f /sc onlogon /rl highest /tn \"Tool\" /tr \"\\\"C:\\Apps\\tool.exe\\\" --tray\"");
    EXPECT_EQ(Internal::SchtasksQueryParameters("Tool"), "/query /tn \"Tool\"");
    EXPECT_EQ(Internal::SchtasksDeleteParameters("Tool"), "/delete /f /tn \"Tool\"");

    // A name with a space or an option in it stays one name; a path under Program Files
    // stays one program, and so does each argument.
    const QString name = "My Tool /f /delete";
    const QString program = "C:\\Program Files\\Tool\\tool.exe";
    const QStringList arguments = {"--tray", "a b", "C:\\dir\\", ""};
    const std::optional<QStringList> create =
        parseWindowsArguments(Internal::SchtasksCreateParameters(name, program, arguments));
    ASSERT_TRUE(create);
    ASSERT_EQ(create->size(), 10);
    EXPECT_EQ(
        create->mid(0, 9), QStringList({"/create", "/f", "/sc", "onlogon", "/rl", "highest", "/tn", name, "/tr"}));
    EXPECT_EQ(parseWindowsCommandLine(create->at(9)), QStringList(program) + arguments);

    for (const QString& odd : {name, QString("Folder\\Task\\"), QString(" ")}) {
        EXPECT_EQ(parseWindowsArguments(Internal::SchtasksQueryParameters(odd)), QStringList({"/query", "/tn", odd}));
        EXPECT_EQ(
            parseWindowsArguments(Internal::SchtasksDeleteParameters(odd)), QStringList({"/delete", "/f", "/tn", odd}));
    }
}

TEST(WindowsCommandLine, TaskRefusesQuotesAndControlCharacters)
{
    struct Case
    {
        const char* label;
        QString name;
        QString program;
        QStringList arguments;
    };
    const Case refused[] = {
        {"empty name", "", "C:\\t.exe", {}},
        {"quote in the name", "a\"b", "C:\\t.exe", {}},
        {"line feed in the name", "a\nb", "C:\\t.exe", {}},
        {"quote in the path", "Tool", "C:\\t\".exe", {}},
        {"tab in the path", "Tool", "C:\\t\t.exe", {}},
        {"quote in an argument", "Tool", "C:\\t.exe", {"ok", "a\"b"}},
        {"carriage return in an argument", "Tool", "C:\\t.exe", {"a\rb"}},
        {"NUL in an argument", "Tool", "C:\\t.exe", {withNul("a", "b")}},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.label);
        const LogCapture capture;
        EXPECT_FALSE(Internal::AcceptTaskCommand(c.name, c.program, c.arguments));
        EXPECT_EQ(capture.messages(google::GLOG_ERROR).size(), 1u);
    }
    const LogCapture capture;
    EXPECT_TRUE(Internal::AcceptTaskCommand("My Tool", "C:\\Program Files\\t.exe", {"a b", "", "C:\\x\\"}));
    EXPECT_TRUE(Internal::AcceptTaskName("Folder\\Task"));
    EXPECT_FALSE(Internal::AcceptTaskName("a\"b"));
    EXPECT_EQ(
        capture.messages(google::GLOG_ERROR), std::vector<std::string>{"Autorun entry name is refused: \"a\"b\""});
}
