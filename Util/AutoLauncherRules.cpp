#include "Util/AutoLauncherRules_p.h"

#include <Util/Conversions.h>

#include <glog/logging.h>

#include <cstring>

namespace Zelvan::Util::Internal {

const char* const s_taskAddFailedText = "Application add to startup is failed: ";
const char* const s_taskQueryFailedText = "Checking whether the app is in autorun is failed: ";
const char* const s_taskRemoveFailedText = "Removing application from startup is failed: ";

namespace {

bool isControl(QChar c)
{
    return c.category() == QChar::Other_Control;
}

// A character of a refused text as a reason names it: quoted, or in words.
QString named(QChar c)
{
    if (c == '"')
        return QStringLiteral("a double quote");
    if (isControl(c))
        return QStringLiteral("the control character \\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
    return QStringLiteral("\"%1\"").arg(c);
}

// The refused text as one quoted line of the log, control characters written as \xNN.
std::string printable(const QString& text)
{
    QString result = QStringLiteral("\"");
    for (const QChar c : text) {
        if (isControl(c))
            result += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            result += c;
    }
    return QStringToUtf8(result + '"');
}

// Each refusal is one ERROR line that says which rule the text broke, for example
// `Autorun command is refused: "/opt/a$b" (the program path holds "$", ...)`.
bool refuseName(const QString& name, const QString& reason)
{
    LOG(ERROR) << "Autorun entry name is refused: " << printable(name) << " (the name " << QStringToUtf8(reason) << ')';
    return false;
}

bool refuseProgram(const QString& programPath, const QString& reason)
{
    LOG(ERROR) << "Autorun command is refused: " << printable(programPath) << " (the program path "
               << QStringToUtf8(reason) << ')';
    return false;
}

bool refuseArgument(const QString& argument, const QString& reason)
{
    LOG(ERROR) << "Autorun command is refused: " << printable(argument) << " (the argument " << QStringToUtf8(reason)
               << ')';
    return false;
}

// Why "schtasks" cannot carry `text` safely, whatever the quoting; empty if it can.
QString taskUnsafety(const QString& text)
{
    for (const QChar c : text) {
        if (c == '"' || isControl(c))
            return QStringLiteral("holds ") + named(c) + QStringLiteral(", which no quoting carries through schtasks");
    }
    return QString();
}

// The Linux files hold UTF-8: half of a surrogate pair has no form there, and would be
// written as some other character (another entry's name, another argument).
bool holdsLoneSurrogate(const QString& text)
{
    for (int i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return true;
    }
    return false;
}

// Why `text` cannot be written to the Linux files; empty if it can. Tab, line feed and
// carriage return have escapes in both formats; nothing else below the space (NUL above
// all) can be written.
QString unwritability(const QString& text)
{
    for (const QChar c : text) {
        if (isControl(c) && c != '\t' && c != '\n' && c != '\r')
            return QStringLiteral("holds ") + named(c);
    }
    return holdsLoneSurrogate(text) ? QStringLiteral("holds half of a surrogate pair") : QString();
}

// Why `text` breaks a rule of `refused` characters, followed by `why`; empty if it does not.
QString holdingAnyOf(const QString& text, const QString& refused, const char* why)
{
    for (const QChar c : text) {
        if (refused.contains(c))
            return QStringLiteral("holds ") + named(c) + QLatin1String(why);
    }
    return QString();
}

// `name` as systemd writes a unit name: every character but ASCII letters, digits and
// those of `plain` as \xNN per UTF-8 byte.
QString escapedUnitName(const QString& name, const char* plain)
{
    QString unit;
    for (const char byte : name.toUtf8()) {
        const auto c = static_cast<unsigned char>(byte);
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || (c != 0 && std::strchr(plain, c));
        unit += kept ? QString(QLatin1Char(byte)) : QStringLiteral("\\x%1").arg(c, 2, 16, QLatin1Char('0'));
    }
    return unit;
}

// Appends `c` to `text`, written as its C escape if it is a backslash, line feed, tab or
// carriage return (the escapes both Linux formats read); false if it is none of those.
bool appendEscaped(QString& text, QChar c)
{
    switch (c.unicode()) {
    case '\\':
        text += QLatin1String("\\\\");
        return true;
    case '\n':
        text += QLatin1String("\\n");
        return true;
    case '\t':
        text += QLatin1String("\\t");
        return true;
    case '\r':
        text += QLatin1String("\\r");
        return true;
    default:
        return false;
    }
}

// The general escapes of a desktop entry value, after which a line holds no raw line
// break or tab and starts and ends with no blank.
QString escapeDesktopValue(const QString& value)
{
    QString result;
    for (const QChar c : value) {
        if (!appendEscaped(result, c))
            result += c;
    }
    // Readers drop the blanks around a value.
    if (result.endsWith(' '))
        result.replace(result.size() - 1, 1, QLatin1String("\\s"));
    if (result.startsWith(' '))
        result.replace(0, 1, QLatin1String("\\s"));
    return result;
}

// One word of an Exec line. Field codes are expanded everywhere, so "%" is always
// doubled; the rest needs quotes only with a reserved character.
QString execWord(const QString& word)
{
    static const QString s_reserved = QStringLiteral(" \t\n\r\"'\\><~|&;$*?#()`");
    bool quote = word.isEmpty();
    QString quoted;
    for (const QChar c : word) {
        if (s_reserved.contains(c))
            quote = true;
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
        if (c == '%')
            quoted += '%';
    }
    if (!quote)
        return QString(word).replace('%', QLatin1String("%%"));
    return '"' + quoted + '"';
}

// One word of ExecStart: always quoted, C escapes inside, "$" and "%" doubled so that no
// variable or specifier is expanded.
QString execStartWord(const QString& word)
{
    QString result = QStringLiteral("\"");
    for (const QChar c : word) {
        if (appendEscaped(result, c))
            continue;
        if (c == '"')
            result += QLatin1String("\\\"");
        else if (c == '$' || c == '%')
            result += QString(2, c);
        else
            result += c;
    }
    return result + '"';
}

} // namespace

QString QuotedWindowsArgument(const QString& argument)
{
    QString result = QStringLiteral("\"");
    int backslashes = 0;
    for (const QChar c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are literal except before a quote, where each pair gives one.
        if (c == '"')
            result += QString(backslashes * 2 + 1, '\\');
        else
            result += QString(backslashes, '\\');
        result += c;
        backslashes = 0;
    }
    return result + QString(backslashes * 2, '\\') + '"';
}

QString WindowsArgument(const QString& argument)
{
    const bool needsQuotes =
        argument.isEmpty() || argument.contains(' ') || argument.contains('\t') || argument.contains('"');
    return needsQuotes ? QuotedWindowsArgument(argument) : argument;
}

QString WindowsCommandLine(const QString& programPath, const QStringList& arguments)
{
    QString command = '"' + programPath + '"';
    for (const QString& argument : arguments)
        command += ' ' + WindowsArgument(argument);
    return command;
}

QString SchtasksCreateParameters(const QString& name, const QString& programPath, const QStringList& arguments)
{
    // /f: a task of that name is replaced rather than asked about on a console nobody sees.
    return QStringLiteral("/create /f /sc onlogon /rl highest /tn ") + QuotedWindowsArgument(name)
        + QStringLiteral(" /tr ") + QuotedWindowsArgument(WindowsCommandLine(programPath, arguments));
}

QString SchtasksQueryParameters(const QString& name)
{
    return QStringLiteral("/query /tn ") + QuotedWindowsArgument(name);
}

QString SchtasksDeleteParameters(const QString& name)
{
    return QStringLiteral("/delete /f /tn ") + QuotedWindowsArgument(name);
}

bool AcceptTaskName(const QString& name)
{
    if (name.isEmpty())
        return refuseName(name, QStringLiteral("is empty"));
    const QString unsafety = taskUnsafety(name);
    return unsafety.isEmpty() ? true : refuseName(name, unsafety);
}

bool AcceptTaskCommand(const QString& name, const QString& programPath, const QStringList& arguments)
{
    if (!AcceptTaskName(name))
        return false;
    if (const QString unsafety = taskUnsafety(programPath); !unsafety.isEmpty())
        return refuseProgram(programPath, unsafety);
    for (const QString& argument : arguments) {
        if (const QString unsafety = taskUnsafety(argument); !unsafety.isEmpty())
            return refuseArgument(argument, unsafety);
    }
    return true;
}

bool AcceptEntryName(const QString& name)
{
    if (name.isEmpty())
        return refuseName(name, QStringLiteral("is empty"));
    if (name.startsWith('.'))
        return refuseName(name, QStringLiteral("starts with \".\""));
    for (const QChar c : name) {
        if (c == '/' || isControl(c))
            return refuseName(name, QStringLiteral("holds ") + named(c));
    }
    if (holdsLoneSurrogate(name))
        return refuseName(name, QStringLiteral("holds half of a surrogate pair"));
    return true;
}

bool AcceptDesktopEntryName(const QString& name)
{
    if (!AcceptEntryName(name))
        return false;
    // Sessions run by systemd start the entry as the unit "app-<name>@autostart.service",
    // and make none when that is longer than a unit name (a file name) may be.
    if (AutostartUnitName(name).size() > 255)
        return refuseName(
            name, QStringLiteral("is too long: systemd would start it as a unit of more than 255 characters"));
    return true;
}

bool AcceptEntryCommand(const QString& programPath, const QStringList& arguments)
{
    if (programPath.isEmpty())
        return refuseProgram(programPath, QStringLiteral("is empty"));
    if (const QString unwritable = unwritability(programPath); !unwritable.isEmpty())
        return refuseProgram(programPath, unwritable);
    for (const QString& argument : arguments) {
        if (const QString unwritable = unwritability(argument); !unwritable.isEmpty())
            return refuseArgument(argument, unwritable);
    }
    return true;
}

bool AcceptDesktopEntryCommand(const QString& programPath, const QStringList& arguments)
{
    if (!AcceptEntryCommand(programPath, arguments))
        return false;
    // Launchers look the program up before they expand field codes: a program path written
    // with "%%" is never found.
    if (const QString percent =
            holdingAnyOf(programPath, QStringLiteral("%"), ", with which launchers never find the program");
        !percent.isEmpty())
        return refuseProgram(programPath, percent);
    // Sessions run by systemd start entries through its autostart generator. systemd
    // refuses the unit it makes for a program path with these characters (a back slash
    // makes no unit at all), and the generator reads the arguments once more than the
    // entry's own rules do: it changes back slashes, and writes "$" and back quotes as
    // escapes that the unit keeps. No form of them reaches the program through both the
    // generator and GLib's launcher.
    if (const QString special = holdingAnyOf(
            programPath, QStringLiteral("$'\"`\\\t\n\r"), ", which systemd's autostart generator does not take");
        !special.isEmpty())
        return refuseProgram(programPath, special);
    for (const QString& argument : arguments) {
        if (const QString changed =
                holdingAnyOf(argument, QStringLiteral("$`\\"), ", which systemd's autostart generator changes");
            !changed.isEmpty())
            return refuseArgument(argument, changed);
        // The generator also puts the home folder in place of a leading "~".
        if (argument == QLatin1String("~") || argument.startsWith(QLatin1String("~/")))
            return refuseArgument(argument,
                QStringLiteral("starts with \"~\", which systemd's autostart generator replaces with the home folder"));
    }
    return true;
}

QString DesktopEntryExec(const QString& programPath, const QStringList& arguments)
{
    QString exec = execWord(programPath);
    for (const QString& argument : arguments)
        exec += ' ' + execWord(argument);
    return escapeDesktopValue(exec);
}

QByteArray DesktopEntry(const QString& name, const QString& programPath, const QStringList& arguments)
{
    const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=") + escapeDesktopValue(name)
        + QStringLiteral("\nExec=") + DesktopEntryExec(programPath, arguments) + '\n';
    return entry.toUtf8();
}

QString AutostartUnitName(const QString& name)
{
    // A leading dot would be escaped too, but no entry name starts with one.
    return QStringLiteral("app-") + escapedUnitName(name, ":_.") + QStringLiteral("@autostart.service");
}

QString SystemdUnitName(const QString& name)
{
    return escapedUnitName(name, ":_.-") + QStringLiteral(".service");
}

bool AcceptUnitName(const QString& name)
{
    if (!AcceptEntryName(name))
        return false;
    if (SystemdUnitName(name).size() > 255)
        return refuseName(name, QStringLiteral("is too long: its unit name would be longer than 255 characters"));
    return true;
}

bool AcceptUnitCommand(const QString& programPath, const QStringList& arguments)
{
    if (!AcceptEntryCommand(programPath, arguments))
        return false;
    static const QString s_execStartPrefixes = QStringLiteral("@-:+!");
    if (s_execStartPrefixes.contains(programPath.at(0)))
        return refuseProgram(programPath,
            QStringLiteral("starts with ") + named(programPath.at(0)) + QStringLiteral(", a prefix of ExecStart"));
    // systemd takes no quote, back slash or control character in an executable's name, and
    // expands no "$$" there, so "$" has no form either.
    if (const QString special = holdingAnyOf(
            programPath, QStringLiteral("\"'\\$\t\n\r"), ", which systemd does not take in a program path");
        !special.isEmpty())
        return refuseProgram(programPath, special);
    return true;
}

QString SystemdExecStart(const QString& programPath, const QStringList& arguments)
{
    QString exec = execStartWord(programPath);
    for (const QString& argument : arguments)
        exec += ' ' + execStartWord(argument);
    return exec;
}

QByteArray SystemdUnit(const QString& name, const QString& programPath, const QStringList& arguments)
{
    // The description is not unescaped, but expands specifiers and would join the next
    // line after a final backslash: the name never ends it.
    const QString unit = QStringLiteral("[Unit]\nDescription=") + QString(name).replace('%', QLatin1String("%%"))
        + QStringLiteral(" (started at logon)\n"
                         "PartOf=graphical-session.target\n"
                         "After=graphical-session.target\n"
                         "\n"
                         "[Service]\n"
                         "ExecStart=")
        + SystemdExecStart(programPath, arguments)
        + QStringLiteral("\n"
                         "\n"
                         "[Install]\n"
                         "WantedBy=graphical-session.target\n");
    return unit.toUtf8();
}

} // namespace Zelvan::Util::Internal
