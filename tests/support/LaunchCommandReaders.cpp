// Readers of what the launchers write; see support/LaunchCommandReaders.h.
#include "support/LaunchCommandReaders.h"

namespace ZQtUtilTest {

namespace {

// Key-file readers drop the ASCII blanks around keys and values, and keep any other space.
QString trimBlanks(const QString& text)
{
    // QString::trimmed() would also drop Unicode spaces such as U+00A0, which have to survive
    // here.
    const auto blank = [](QChar c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
    int begin = 0;
    int end = text.size();
    // Stopping at `end` makes a text of nothing but blanks come out empty.
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

// Each turn of the outer loop reads one argument, character by character, with `quoted` telling
// whether blanks belong to it.
std::optional<QStringList> parseWindowsArguments(const QString& text)
{
    QStringList arguments;
    int i = 0;
    const int n = text.size();
    while (true) {
        while (i < n && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        // Trailing blanks end here and add no argument, while a pair of quotes with nothing inside
        // still yields an empty one.
        if (i == n)
            return arguments;
        QString argument;
        bool quoted = false;
        // Quotes may open and close inside an argument: a" "b is the single argument `a b`.
        while (i < n && (quoted || (text[i] != ' ' && text[i] != '\t'))) {
            if (text[i] == '\\') {
                int backslashes = 0;
                while (i < n && text[i] == '\\') {
                    ++backslashes;
                    ++i;
                }
                // Backslashes are special only in front of a quote. Three and a quote give 3 / 2 =
                // 1 backslash and, as 3 is odd, a literal quote. After an even number the quote is
                // left at i, and the next pass treats it as a delimiter.
                if (i < n && text[i] == '"') {
                    argument += QString(backslashes / 2, '\\');
                    if (backslashes % 2 == 1) {
                        argument += '"';
                        ++i;
                    }
                } else {
                    argument += QString(backslashes, '\\');
                }
            } else if (text[i] == '"') {
                // Inside quotes a doubled quote is a literal one and the quoting goes on: "a""b"
                // reads as a"b.
                if (quoted && i + 1 < n && text[i + 1] == '"') {
                    argument += '"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                argument += text[i++];
            }
        }
        // Reaching the end of the text while still quoted means the closing quote is missing.
        if (quoted)
            return std::nullopt;
        arguments << argument;
    }
}

std::optional<QStringList> parseWindowsCommandLine(const QString& text)
{
    int end;
    QString program;
    if (text.startsWith('"')) {
        // No escapes here: in "C:\dir\" x the quote after the last backslash closes the name,
        // which is C:\dir\.
        end = text.indexOf('"', 1);
        if (end < 0)
            return std::nullopt;
        program = text.mid(1, end - 1);
        ++end;
    } else {
        end = 0;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t')
            ++end;
        // An empty text gives an empty program name, so the result is then a list of one empty
        // string.
        program = text.left(end);
    }
    // Only a quoted name can fail this: "a"b has text directly after the closing quote.
    if (end < text.size() && text[end] != ' ' && text[end] != '\t')
        return std::nullopt;
    std::optional<QStringList> arguments = parseWindowsArguments(text.mid(end));
    if (!arguments)
        return std::nullopt;
    arguments->prepend(program);
    return arguments;
}

std::optional<std::map<QString, std::map<QString, QString>>> parseKeyFile(const QByteArray& contents)
{
    // An unterminated last line is refused, and so are empty contents. The final newline leaves an
    // empty last piece after the split, which the loop skips.
    if (!contents.endsWith('\n'))
        return std::nullopt;
    std::map<QString, std::map<QString, QString>> groups;
    QString group;
    for (const QString& line : QString::fromUtf8(contents).split('\n')) {
        if (line.isEmpty())
            continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            group = line.mid(1, line.size() - 2);
            if (groups.count(group))
                return std::nullopt;
            // Creates the entry even if no key follows, so that a repeated header is noticed and
            // an empty group still counts in the callers' size checks.
            groups[group];
            continue;
        }
        // The first sign separates, so the value may hold more of them: Exec=a=b has the value
        // a=b. Without any sign, equals is -1 and the check below refuses the line.
        const int equals = line.indexOf('=');
        const QString key = trimBlanks(line.left(equals));
        // group.isEmpty() has to come first: groups[group] would otherwise create a group with an
        // empty name.
        if (group.isEmpty() || equals <= 0 || groups[group].count(key))
            return std::nullopt;
        groups[group][key] = trimBlanks(line.mid(equals + 1));
    }
    return groups;
}

std::optional<QString> unescapeDesktopValue(const QString& value)
{
    QString result;
    for (int i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            result += value[i];
            continue;
        }
        // Steps on to the escaped letter, and refuses a lone backslash at the end. As both
        // characters are consumed together, \\n reads as a backslash and an n, not as a newline.
        if (++i == value.size())
            return std::nullopt;
        const std::map<QChar, QChar> escapes = {{'s', ' '}, {'n', '\n'}, {'t', '\t'}, {'r', '\r'}, {'\\', '\\'}};
        const auto escape = escapes.find(value[i]);
        if (escape == escapes.end())
            return std::nullopt;
        result += escape->second;
    }
    return result;
}

std::optional<QStringList> parseExec(const QString& exec)
{
    // Bare words end only at a space, so a tab in one is refused as reserved instead of splitting
    // it.
    static const QString s_reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QStringList words;
    int i = 0;
    const int n = exec.size();
    while (i < n) {
        if (exec[i] == ' ') {
            ++i;
            continue;
        }
        QString word;
        if (exec[i] == '"') {
            ++i;
            while (i < n && exec[i] != '"') {
                if (exec[i] == '\\') {
                    // Inside quotes a backslash must precede one of these four characters, which
                    // is then taken literally below, so an escaped quote does not end the word.
                    if (i + 1 == n || !QStringLiteral("\"`$\\").contains(exec[i + 1]))
                        return std::nullopt;
                    ++i;
                }
                word += exec[i++];
            }
            if (i == n)
                return std::nullopt;
            ++i;
            // The closing quote has to end the word: "a"b is refused.
            if (i < n && exec[i] != ' ')
                return std::nullopt;
        } else {
            while (i < n && exec[i] != ' ') {
                if (s_reserved.contains(exec[i]))
                    return std::nullopt;
                word += exec[i++];
            }
        }
        QString expanded;
        for (int j = 0; j < word.size(); ++j) {
            // The increment moves to the second percent sign, which is then appended once: 50%%
            // becomes 50%, while %f or a lone sign at the end is refused. This runs after
            // unquoting, so quotes do not protect a percent sign.
            if (word[j] == '%' && (j + 1 == word.size() || word[++j] != '%'))
                return std::nullopt;
            expanded += word[j];
        }
        words << expanded;
    }
    return words;
}

std::optional<QStringList> parseExecStart(const QString& line)
{
    QStringList words;
    int i = 0;
    const int n = line.size();
    while (i < n) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        QString word;
        // A null QChar marks a bare word, which ends at a blank instead of at its quote.
        const QChar quote = (line[i] == '"' || line[i] == '\'') ? line[i] : QChar();
        if (!quote.isNull())
            ++i;
        while (i < n && (quote.isNull() ? (line[i] != ' ' && line[i] != '\t') : line[i] != quote)) {
            if (line[i] != '\\') {
                word += line[i++];
                continue;
            }
            if (++i == n)
                return std::nullopt;
            // These apply to bare and quoted words alike; any other escape, such as \x41, is
            // refused.
            const std::map<QChar, QChar> escapes = {
                {'n', '\n'}, {'t', '\t'}, {'r', '\r'}, {'\\', '\\'}, {'"', '"'}, {'\'', '\''}, {'s', ' '}};
            const auto escape = escapes.find(line[i]);
            if (escape == escapes.end())
                return std::nullopt;
            word += escape->second;
            ++i;
        }
        if (!quote.isNull()) {
            if (i == n)
                return std::nullopt;
            ++i;
        } else if (word == ";") {
            // Only a bare semicolon separates commands; a quoted one is an ordinary word and
            // passes.
            return std::nullopt;
        }
        QString expanded;
        for (int j = 0; j < word.size(); ++j) {
            // Each sign must be followed by its own twin: $$HOME becomes $HOME, while $HOME and %$
            // are refused.
            if ((word[j] == '%' || word[j] == '$') && (j + 1 == word.size() || word[j + 1] != word[j]))
                return std::nullopt;
            if (word[j] == '%' || word[j] == '$')
                ++j;
            expanded += word[j];
        }
        words << expanded;
    }
    // Tests the first character after unquoting, so quotes do not hide a prefix. An empty program
    // name is refused too, because contains() is true for an empty string.
    if (words.isEmpty() || QStringLiteral("@-:+!").contains(words.first().left(1)))
        return std::nullopt;
    return words;
}

std::optional<QStringList> parseSystemdCommandLine(const QString& line, Variables variables)
{
    QStringList words;
    int i = 0;
    const int n = line.size();
    while (i < n) {
        if (line[i] == ' ') {
            ++i;
            continue;
        }
        QString word;
        if (line[i] == '"') {
            ++i;
            while (i < n && line[i] != '"') {
                if (line[i] == '\\') {
                    if (++i == n)
                        return std::nullopt;
                    const std::map<QChar, QChar> escapes = {
                        {'"', '"'}, {'\\', '\\'}, {'`', '`'}, {'$', '$'}, {'n', '\n'}, {'t', '\t'}, {'r', '\r'}};
                    const auto escape = escapes.find(line[i]);
                    if (escape == escapes.end())
                        return std::nullopt;
                    word += escape->second;
                    ++i;
                } else {
                    word += line[i++];
                }
            }
            // The first test catches a missing closing quote and steps past the one found; the
            // second requires a space or the end of the line after it.
            if (i++ == n || (i < n && line[i] != ' '))
                return std::nullopt;
        } else {
            while (i < n && line[i] != ' ') {
                // A word with either character would have to stand in quotes.
                if (line[i] == '"' || line[i] == '\\')
                    return std::nullopt;
                word += line[i++];
            }
        }
        // `words` is still empty for the program, whose dollar signs stay as they are: /bin/a$b
        // $$x gives /bin/a$b and $x.
        if (!words.isEmpty() && variables == Variables::Expanded) {
            QString expanded;
            for (int j = 0; j < word.size(); ++j) {
                if (word[j] == '$' && (++j == word.size() || word[j] != '$'))
                    return std::nullopt;
                expanded += word[j];
            }
            word = expanded;
        }
        words << word;
    }
    return words;
}

std::optional<QStringList> readDesktopEntry(const QByteArray& contents, const QString& name)
{
    const auto groups = parseKeyFile(contents);
    if (!groups || groups->size() != 1 || !groups->count("Desktop Entry"))
        return std::nullopt;
    const std::map<QString, QString>& keys = groups->at("Desktop Entry");
    // Three keys in all, each of the three present, leaves no room for another. A Name with a bad
    // escape unescapes to nothing, which equals no name.
    if (keys.size() != 3 || keys.count("Type") != 1 || keys.at("Type") != "Application" || !keys.count("Name")
        || unescapeDesktopValue(keys.at("Name")) != name || !keys.count("Exec"))
        return std::nullopt;
    // Two layers of escaping are undone from the outside in: \\" in the file is \" after the
    // first, and a plain quote after parseExec() within a quoted word.
    const std::optional<QString> exec = unescapeDesktopValue(keys.at("Exec"));
    return exec ? parseExec(*exec) : std::nullopt;
}

std::optional<QStringList> readUnit(const QByteArray& contents, const QString& name)
{
    const auto groups = parseKeyFile(contents);
    if (!groups || groups->size() != 3)
        return std::nullopt;
    // The name's percent signs are doubled, as a unit file reads single ones as specifiers: 50%
    // becomes "50%% (started at logon)". Trimming matches parseKeyFile(), which has already
    // dropped blanks around the value, so a name that starts with one still compares equal.
    const std::map<QString, std::map<QString, QString>> expected = {
        {"Unit",
            {{"Description", trimBlanks(QString(name).replace('%', "%%") + " (started at logon)")},
                {"PartOf", "graphical-session.target"}, {"After", "graphical-session.target"}}},
        {"Install", {{"WantedBy", "graphical-session.target"}}}};
    // Comparing whole maps refuses additional keys as well as missing or different ones.
    for (const auto& [group, keys] : expected) {
        if (!groups->count(group) || groups->at(group) != keys)
            return std::nullopt;
    }
    const std::map<QString, QString>& service = groups->at("Service");
    if (service.size() != 1 || !service.count("ExecStart"))
        return std::nullopt;
    // Passed on as it stands, since parseExecStart() undoes quoting and escapes in one pass.
    return parseExecStart(service.at("ExecStart"));
}

} // namespace ZQtUtilTest
