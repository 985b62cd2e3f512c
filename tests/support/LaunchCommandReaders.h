#pragma once

// Independent readers of what the launchers write: each reads a format by its published
// rules, and fails (nothing) on anything the writer should never produce. Shared by the
// AutoLauncher suite and its fuzz target.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

namespace ZQtUtilTest {

// How the C runtime splits the arguments of a Windows command line.
std::optional<QStringList> parseWindowsArguments(const QString& text);
// The program name comes first and is read differently: up to the closing quote, or the
// first blank, backslashes included.
std::optional<QStringList> parseWindowsCommandLine(const QString& text);
// Lines "Key=Value" grouped under "[Group]" headers, ASCII blanks around the key and the
// value dropped as readers do; nothing for any other line, a key outside a group, or a key
// given twice.
std::optional<std::map<QString, std::map<QString, QString>>> parseKeyFile(const QByteArray& contents);
// The escapes of a desktop entry string value.
std::optional<QString> unescapeDesktopValue(const QString& value);
// The Exec rules: words split at spaces, quoted words with \" \` \$ \\ escapes, reserved
// characters only inside quotes, "%%" for a percent sign and no other field code.
std::optional<QStringList> parseExec(const QString& exec);
// The ExecStart rules: words split at blanks, single- or double-quoted with C escapes,
// "%%" and "$$" for the bare signs and no specifier or variable, no ";" separator and no
// prefix before the program.
std::optional<QStringList> parseExecStart(const QString& line);

// Whether systemd expands variables in a command's arguments when it starts it: it does
// unless the ExecStart starts with ":".
enum class Variables { Expanded, Kept };
// The command line systemd prints for a parsed ExecStart (systemd-analyze's debug dump,
// "Command Line: ..."): words split at spaces, each bare or in double quotes with \" \\ \`
// \$ \n \t \r escapes; then, where variables are expanded, in the arguments "$$" made "$",
// as systemd does when it starts the command, with no other "$" left.
std::optional<QStringList> parseSystemdCommandLine(const QString& line, Variables variables = Variables::Expanded);

// The Exec words of a desktop entry for `name`, after checking that it holds exactly the
// keys Type=Application, Name and Exec in its one group.
std::optional<QStringList> readDesktopEntry(const QByteArray& contents, const QString& name);
// The ExecStart words of a user unit for `name`, after checking its sections and keys
// (wanted by and part of graphical-session.target, a description from the name).
std::optional<QStringList> readUnit(const QByteArray& contents, const QString& name);

} // namespace ZQtUtilTest
