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

// The NUL has to be joined on as a QChar: fromUtf8 on a plain char pointer stops at the first zero
// byte, so a literal with one inside would lose its tail.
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
    // The hard cases are backslashes that end up before a quote. "trailing space\" needs its last
    // backslash doubled, or it would escape the closing quote. Two backslashes and a quote must be
    // written as five backslashes and a quote.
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
    // The value of /tr is itself a command line, so the quotes around the program appear escaped
    // inside the outer pair.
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
    // Nine fixed tokens, /create up to /tr, plus the command as the tenth. This is an ASSERT
    // because at(9) below needs that element to exist.
    ASSERT_EQ(create->size(), 10);
    EXPECT_EQ(
        create->mid(0, 9), QStringList({"/create", "/f", "/sc", "onlogon", "/rl", "highest", "/tn", name, "/tr"}));
    // The second layer: the tenth token is parsed again as a command line of its own.
    EXPECT_EQ(parseWindowsCommandLine(create->at(9)), QStringList(program) + arguments);

    // The name ending in a backslash would swallow its closing quote if that backslash were not
    // doubled, and the single space would be lost without quotes.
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
        std::string error;
    };
    // The ERROR line says which rule the text broke.
    const Case refused[] = {
        {"empty name", "", "C:\\t.exe", {}, R"(Autorun entry name is refused: "" (the name is empty))"},
        {"quote in the name", "a\"b", "C:\\t.exe", {},
            R"(Autorun entry name is refused: "a"b" (the name holds a double quote, which no quoting carries through schtasks))"},
        {"line feed in the name", "a\nb", "C:\\t.exe", {},
            R"(Autorun entry name is refused: "a\x0ab" (the name holds the control character \x0a, which no quoting carries through schtasks))"},
        {"quote in the path", "Tool", "C:\\t\".exe", {},
            R"(Autorun command is refused: "C:\t".exe" (the program path holds a double quote, which no quoting carries through schtasks))"},
        {"tab in the path", "Tool", "C:\\t\t.exe", {},
            R"(Autorun command is refused: "C:\t\x09.exe" (the program path holds the control character \x09, which no quoting carries through schtasks))"},
        {"quote in an argument", "Tool", "C:\\t.exe", {"ok", "a\"b"},
            R"(Autorun command is refused: "a"b" (the argument holds a double quote, which no quoting carries through schtasks))"},
        {"carriage return in an argument", "Tool", "C:\\t.exe", {"a\rb"},
            R"(Autorun command is refused: "a\x0db" (the argument holds the control character \x0d, which no quoting carries through schtasks))"},
        {"NUL in an argument", "Tool", "C:\\t.exe", {withNul("a", "b")},
            R"(Autorun command is refused: "a\x00b" (the argument holds the control character \x00, which no quoting carries through schtasks))"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.label);
        const LogCapture capture;
        EXPECT_FALSE(Internal::AcceptTaskCommand(c.name, c.program, c.arguments));
        EXPECT_EQ(capture.messages(google::GLOG_ERROR), std::vector<std::string>{c.error});
    }
    const LogCapture capture;
    EXPECT_TRUE(Internal::AcceptTaskCommand("My Tool", "C:\\Program Files\\t.exe", {"a b", "", "C:\\x\\"}));
    EXPECT_TRUE(Internal::AcceptTaskName("Folder\\Task"));
    EXPECT_TRUE(capture.messages(google::GLOG_ERROR).empty());
}
