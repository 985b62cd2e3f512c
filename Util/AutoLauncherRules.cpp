#include "Util/AutoLauncherRules_p.h"

#include <Util/Conversions.h>

#include <glog/logging.h>

namespace Zelvan::Util::Internal {

const char* const s_taskAddFailedText = "Application add to startup is failed: ";
const char* const s_taskQueryFailedText = "Checking whether the app is in autorun is failed: ";
const char* const s_taskRemoveFailedText = "Removing application from startup is failed: ";

namespace {

bool isControl(QChar c)
{
    return c.category() == QChar::Other_Control;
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

bool refuseName(const QString& name)
{
    LOG(ERROR) << "Autorun entry name is refused: " << printable(name);
    return false;
}

bool refuseCommandPart(const QString& part)
{
    LOG(ERROR) << "Autorun command is refused: " << printable(part);
    return false;
}

bool holdsQuoteOrControl(const QString& text)
{
    for (const QChar c : text) {
        if (c == '"' || isControl(c))
            return true;
    }
    return false;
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

// Tab, line feed and carriage return have escapes in both Linux formats; nothing else
// below the space (NUL above all) can be written.
bool holdsUnwritable(const QString& text)
{
    for (const QChar c : text) {
        if (isControl(c) && c != '\t' && c != '\n' && c != '\r')
            return true;
    }
    return holdsLoneSurrogate(text);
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
    return name.isEmpty() || holdsQuoteOrControl(name) ? refuseName(name) : true;
}

bool AcceptTaskCommand(const QString& name, const QString& programPath, const QStringList& arguments)
{
    if (!AcceptTaskName(name))
        return false;
    if (holdsQuoteOrControl(programPath))
        return refuseCommandPart(programPath);
    for (const QString& argument : arguments) {
        if (holdsQuoteOrControl(argument))
            return refuseCommandPart(argument);
    }
    return true;
}

bool AcceptEntryName(const QString& name)
{
    if (name.isEmpty() || name.startsWith('.') || name.contains('/') || holdsLoneSurrogate(name))
        return refuseName(name);
    for (const QChar c : name) {
        if (isControl(c))
            return refuseName(name);
    }
    return true;
}

bool AcceptEntryCommand(const QString& programPath, const QStringList& arguments)
{
    if (programPath.isEmpty() || holdsUnwritable(programPath))
        return refuseCommandPart(programPath);
    for (const QString& argument : arguments) {
        if (holdsUnwritable(argument))
            return refuseCommandPart(argument);
    }
    return true;
}

bool AcceptDesktopEntryCommand(const QString& programPath, const QStringList& arguments)
{
    // Launchers look the program up before they expand field codes: a program path written
    // with "%%" is never found.
    if (programPath.contains('%'))
        return refuseCommandPart(programPath);
    return AcceptEntryCommand(programPath, arguments);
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

QString SystemdUnitName(const QString& name)
{
    QString unit;
    for (const char byte : name.toUtf8()) {
        const auto c = static_cast<unsigned char>(byte);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':'
            || c == '_' || c == '.' || c == '-';
        unit += plain ? QString(QLatin1Char(byte)) : QStringLiteral("\\x%1").arg(c, 2, 16, QLatin1Char('0'));
    }
    return unit + QStringLiteral(".service");
}

bool AcceptUnitName(const QString& name)
{
    if (!AcceptEntryName(name))
        return false;
    return SystemdUnitName(name).size() > 255 ? refuseName(name) : true;
}

bool AcceptUnitCommand(const QString& programPath, const QStringList& arguments)
{
    static const QString s_execStartPrefixes = QStringLiteral("@-:+!");
    // systemd takes no quote, back slash or control character in an executable's name, and
    // expands no "$$" there, so "$" has no form either.
    static const QString s_unsafeInProgram = QStringLiteral("\"'\\$\t\n\r");
    if (!programPath.isEmpty() && s_execStartPrefixes.contains(programPath.at(0)))
        return refuseCommandPart(programPath);
    for (const QChar c : programPath) {
        if (s_unsafeInProgram.contains(c))
            return refuseCommandPart(programPath);
    }
    return AcceptEntryCommand(programPath, arguments);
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
