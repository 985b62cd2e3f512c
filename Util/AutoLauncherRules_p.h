#pragma once

// The launchers' rules, shared by both backends: which names and commands are accepted,
// how a command is written for each place that runs it, and the log texts. The backends
// (Util/Platforms/*/AutoLauncher*Impl.cpp) only read and write the system's stores.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Zelvan::Util::Internal {

// What each logon-task operation writes to the log when its command fails.
extern const char* const s_taskAddFailedText;
extern const char* const s_taskQueryFailedText;
extern const char* const s_taskRemoveFailedText;
// How long each logon-task command may take.
constexpr int s_taskCommandTimeoutMs = 5000;

// Every refusal is one ERROR line that quotes the refused text and says which rule it
// broke: "Autorun entry name is refused: "<name>" (the name <reason>)", or "Autorun
// command is refused: "<part>" (the program path <reason>)" or "(the argument <reason>)".

// --- Windows command lines, as the C runtime and CommandLineToArgvW split them

// `argument` in double quotes, with the backslashes before a quote (or the end) doubled
// and its quotes escaped: it reads back as exactly one argument.
QString QuotedWindowsArgument(const QString& argument);
// `argument` unchanged unless it is empty or holds a space, a tab or a double quote, then
// QuotedWindowsArgument.
QString WindowsArgument(const QString& argument);
// The quoted program path (a program name is read up to the closing quote, backslashes
// and all), then a space and WindowsArgument for each argument.
QString WindowsCommandLine(const QString& programPath, const QStringList& arguments);

// The "schtasks" parameters that make, query and delete the logon task `name`.
QString SchtasksCreateParameters(const QString& name, const QString& programPath, const QStringList& arguments);
QString SchtasksQueryParameters(const QString& name);
QString SchtasksDeleteParameters(const QString& name);

// False, with one ERROR line, if the name is empty, or the name, the path or an argument
// holds a double quote or a control character, which no quoting carries safely through
// "schtasks".
bool AcceptTaskCommand(const QString& name, const QString& programPath, const QStringList& arguments);
bool AcceptTaskName(const QString& name);

// --- Linux autostart entries and systemd user units

// False, with one ERROR line, for a name that is empty, starts with a dot, or holds a
// "/", a control character (a NUL and line breaks included) or half of a surrogate pair:
// it becomes a file name.
bool AcceptEntryName(const QString& name);
// AcceptEntryName, and an AutostartUnitName no longer than 255 characters.
bool AcceptDesktopEntryName(const QString& name);
// False, with one ERROR line, for an empty program path, or a program path or argument
// holding a NUL, a control character other than tab, line feed and carriage return, or
// half of a surrogate pair, which the files (UTF-8) cannot hold.
bool AcceptEntryCommand(const QString& programPath, const QStringList& arguments);
// AcceptEntryCommand, and what an entry that systemd's autostart generator starts passes
// through it exactly as through GLib's launcher: a program path without "%" (launchers
// never find it), "$", a quote, a back quote, a back slash, a tab or a line break, and
// arguments without "$", a back quote or a back slash that are not "~" and do not start
// with "~/".
bool AcceptDesktopEntryCommand(const QString& programPath, const QStringList& arguments);

// The Exec value of a desktop entry running the program with the arguments, quoted and
// escaped so that it reads back as exactly them.
QString DesktopEntryExec(const QString& programPath, const QStringList& arguments);
// The autostart entry: [Desktop Entry] with Type=Application, Name and Exec.
QByteArray DesktopEntry(const QString& name, const QString& programPath, const QStringList& arguments);

// The unit that systemd's autostart generator makes of the entry's file:
// "app-<name>@autostart.service", every character of the name but ASCII letters, digits,
// ":", "_" and "." written as \xNN per UTF-8 byte.
QString AutostartUnitName(const QString& name);

// The unit name of the entry: "<name>.service", every character but ASCII letters,
// digits, ":", "_", "." and "-" written as \xNN per UTF-8 byte.
QString SystemdUnitName(const QString& name);
// AcceptEntryName, and the unit name no longer than 255 characters; with one ERROR line.
bool AcceptUnitName(const QString& name);
// AcceptEntryCommand, and a program path that ExecStart cannot take for a prefix, with no
// quote, back slash, "$", tab or line break, which systemd cannot start.
bool AcceptUnitCommand(const QString& programPath, const QStringList& arguments);
// The ExecStart value: every word quoted and escaped so that it reads back as exactly
// the program and the arguments, with no variable or specifier expanded.
QString SystemdExecStart(const QString& programPath, const QStringList& arguments);
// The unit file, wanted by graphical-session.target.
QByteArray SystemdUnit(const QString& name, const QString& programPath, const QStringList& arguments);

} // namespace Zelvan::Util::Internal
