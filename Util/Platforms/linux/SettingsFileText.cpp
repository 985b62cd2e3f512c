// The rules below are those by which QSettings reads its INI files, so that a value is
// found where QSettings finds it and reads back as the text it wrote.
#include "Util/Platforms/linux/SettingsFileText_p.h"

#include "Util/Platforms/linux/SettingsFileBytes_p.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <sys/stat.h>
#include <unistd.h>

namespace Zelvan::Util::Internal {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The characters that end a run of plain text while lines are split.
bool IsLineSpecial(char c)
{
    return c == '\n' || c == '\r' || c == '"' || c == ';' || c == '=' || c == '\\';
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int HexValue(char c)
{
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

struct Line
{
    int start = 0;
    int length = 0;
    int equals = -1; // the first "=" outside quotes, or -1
};

// The next line from `position`: leading blanks and comment lines skipped, a line break
// kept inside quotes and after a back slash, an unquoted ";" ending the line. False at
// the end of the data.
bool ReadLine(const QByteArray& data, int& position, Line* line)
{
    const int size = data.size();
    bool inQuotes = false;
    line->equals = -1;
    line->start = position;
    while (line->start < size && IsBlank(data[line->start]))
        ++line->start;
    int i = line->start;
    bool ended = false;
    while (i < size && !ended) {
        while (i < size && !IsLineSpecial(data[i]))
            ++i;
        if (i == size)
            break;
        const char c = data[i++];
        switch (c) {
        case '=':
            if (!inQuotes && line->equals == -1)
                line->equals = i - 1;
            break;
        case '\n':
        case '\r':
            if (i == line->start + 1) {
                ++line->start;
            } else if (!inQuotes) {
                --i;
                ended = true;
            }
            break;
        case '\\':
            // The escaped character, and the second half of a two-character line break.
            if (i < size) {
                const char escaped = data[i++];
                if (i < size && ((escaped == '\n' && data[i] == '\r') || (escaped == '\r' && data[i] == '\n')))
                    ++i;
            }
            break;
        case '"':
            inQuotes = !inQuotes;
            break;
        default: // ';'
            if (i == line->start + 1) {
                while (i < size && data[i] != '\n' && data[i] != '\r')
                    ++i;
                while (i < size && IsBlank(data[i]))
                    ++i;
                line->start = i;
            } else if (!inQuotes) {
                --i;
                ended = true;
            }
        }
    }
    position = i;
    line->length = i - line->start;
    return line->length > 0;
}

// Keys and group names as QSettings reads them, into buffers that are kept from one line
// to the next: a file of many lines costs no allocation per line.
class KeyReader
{
public:
    void appendKey(const QByteArray& data, int from, int to, QString& key) { AppendKey(data, from, to, key, m_digits); }

    // The group a "[...]" line opens, ending in "/"; empty for the general part.
    const QString& sectionKey(const QByteArray& data, const Line& line)
    {
        // The name ends at the first "]" of the line, or with the line.
        const char* const lineStart = data.constData() + line.start;
        const void* const close = std::memchr(lineStart, ']', std::size_t(line.length));
        int end = close ? line.start + int(static_cast<const char*>(close) - lineStart) : line.start + line.length;
        int begin = line.start + 1;
        while (begin < end && IsTrimmed(data[begin]))
            ++begin;
        while (end > begin && IsTrimmed(data[end - 1]))
            --end;
        const char* const name = data.constData() + begin;
        const int size = end - begin;
        m_section.resize(0);
        if (size == 7 && qstrnicmp(name, "general", 7) == 0)
            return m_section;
        // "%General" is a group of that name, as QSettings writes it.
        if (size == 8 && qstrnicmp(name, "%general", 8) == 0)
            m_section += QLatin1String(name + 1, 7);
        else
            appendKey(data, begin, end, m_section);
        m_section += QLatin1Char('/');
        return m_section;
    }

private:
    // QByteArray::trimmed's white space.
    static bool IsTrimmed(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

    QByteArray m_digits;
    QString m_section;
};

void ChopTrailingBlanks(QString& text, int limit)
{
    int n = text.size() - 1;
    while (n >= limit && (text[n] == QLatin1Char(' ') || text[n] == QLatin1Char('\t')))
        text.truncate(n--);
}

// The value between `from` and `to` with its quotes and escapes undone; nothing for a
// list (an unquoted comma).
std::optional<QString> UnescapedValue(const QByteArray& data, int from, int to, bool byteOrderMark)
{
    enum class State { SkipBlanks, Plain, HexEscape, OctalEscape, End };
    QString text;
    bool inQuotes = false;
    bool quoted = false;
    uint escapeValue = 0;
    int chopLimit = 0;
    int i = from;
    State state = State::SkipBlanks;
    while (state != State::End) {
        switch (state) {
        case State::SkipBlanks:
            while (i < to && (data[i] == ' ' || data[i] == '\t'))
                ++i;
            state = State::Plain;
            break;
        case State::Plain:
            chopLimit = text.size();
            state = State::End;
            while (i < to && state == State::End) {
                const char c = data[i];
                if (c == '\\') {
                    if (++i >= to)
                        return text;
                    const char escaped = data[i++];
                    static const char s_escapes[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'}, {'r', '\r'},
                        {'t', '\t'}, {'v', '\v'}, {'"', '"'}, {'?', '?'}, {'\'', '\''}, {'\\', '\\'}};
                    bool named = false;
                    for (const auto& escape : s_escapes) {
                        if (escaped == escape[0]) {
                            text += QLatin1Char(escape[1]);
                            named = true;
                            break;
                        }
                    }
                    if (named) {
                        state = State::Plain;
                    } else if (escaped == 'x') {
                        escapeValue = 0;
                        if (i >= to)
                            return text;
                        if (IsHexDigit(data[i]))
                            state = State::HexEscape;
                    } else if (escaped >= '0' && escaped <= '7') {
                        escapeValue = uint(escaped - '0');
                        state = State::OctalEscape;
                    } else if ((escaped == '\n' || escaped == '\r') && i < to && (data[i] == '\n' || data[i] == '\r')
                        && data[i] != escaped) {
                        ++i; // a line continued after a two-character line break
                    }
                    // Any other escaped character is dropped.
                    if (state == State::End)
                        chopLimit = text.size();
                } else if (c == '"') {
                    ++i;
                    quoted = true;
                    inQuotes = !inQuotes;
                    if (!inQuotes)
                        state = State::SkipBlanks;
                } else if (c == ',' && !inQuotes) {
                    return std::nullopt;
                } else {
                    int end = i + 1;
                    while (end < to && data[end] != '\\' && data[end] != '"' && data[end] != ',')
                        ++end;
                    text += ValueText(data.constData() + i, end - i, byteOrderMark);
                    i = end;
                }
            }
            if (state == State::End && !quoted)
                ChopTrailingBlanks(text, chopLimit);
            break;
        case State::HexEscape:
        case State::OctalEscape: {
            const bool hex = state == State::HexEscape;
            if (i < to && (hex ? IsHexDigit(data[i]) : data[i] >= '0' && data[i] <= '7')) {
                escapeValue =
                    hex ? (escapeValue << 4) + uint(HexValue(data[i])) : (escapeValue << 3) + uint(data[i] - '0');
                ++i;
                break;
            }
            // Only the low 16 bits make the character, however many digits there were.
            text += QChar(ushort(escapeValue & 0xffff));
            state = i < to ? State::Plain : State::End;
            break;
        }
        case State::End:
            break;
        }
    }
    return text;
}

// The text a stored value stands for; nothing for a value that QSettings decodes into
// something that is no text.
std::optional<QString> TextOfValue(const QString& value)
{
    if (!value.startsWith(QLatin1Char('@')))
        return value;
    if (value.endsWith(QLatin1Char(')'))) {
        if (value.startsWith(QLatin1String("@ByteArray(")))
            return QString::fromUtf8(value.mid(11, value.size() - 12).toLatin1());
        if (value.startsWith(QLatin1String("@String(")))
            return value.mid(8, value.size() - 9);
        for (const char* decoded : {"@Variant(", "@DateTime(", "@Rect(", "@Size(", "@Point("}) {
            if (value.startsWith(QLatin1String(decoded)))
                return std::nullopt;
        }
        if (value == QLatin1String("@Invalid()"))
            return std::nullopt;
    }
    if (value.startsWith(QLatin1String("@@")))
        return value.mid(1);
    return value;
}

// Reads what is left of `fd`, up to one byte past MaxSettingsFileSize; false if that
// failed. `expected` (the size the file claims) is where the buffer starts.
bool ReadToEnd(int fd, qint64 expected, QByteArray* data)
{
    qint64 size = 0;
    qint64 capacity = std::min(std::max<qint64>(expected, 4096), MaxSettingsFileSize) + 1;
    data->resize(int(capacity));
    while (size <= MaxSettingsFileSize) {
        if (size == capacity) {
            capacity = std::min(2 * capacity, MaxSettingsFileSize + 1);
            data->resize(int(capacity));
        }
        const ssize_t count = ::read(fd, data->data() + size, std::size_t(capacity - size));
        if (count == 0)
            break;
        if (count < 0 && errno != EINTR)
            return false;
        size += count > 0 ? count : 0;
    }
    data->resize(int(size));
    return true;
}

} // namespace

std::optional<QByteArray> ReadSettingsFile(const QString& path)
{
    // O_NONBLOCK: opening a pipe with no writer, or a device, waits for nothing.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat status;
    QByteArray data;
    // The size a file claims may be wrong (a file of /proc, a file that grows): the read
    // itself stops one byte past the limit.
    const bool read = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= MaxSettingsFileSize
        && ReadToEnd(fd, status.st_size, &data);
    ::close(fd);
    if (!read || data.size() > MaxSettingsFileSize)
        return std::nullopt;
    return data;
}

std::optional<QString> StoredSettingsText(const QByteArray& contents, const QString& key)
{
    const bool byteOrderMark = contents.startsWith("\xEF\xBB\xBF");
    const int begin = byteOrderMark ? 3 : 0;
    KeyReader reader;
    Line line;

    // A key in a group is looked for in the part of the greatest group name not after it,
    // which must begin the key.
    const bool grouped = key.contains(QLatin1Char('/'));
    QString section;
    int firstSection = contents.size();
    for (int position = begin; ReadLine(contents, position, &line);) {
        if (contents[line.start] != '[')
            continue;
        firstSection = std::min(firstSection, line.start);
        if (!grouped)
            break;
        const QString& candidate = reader.sectionKey(contents, line);
        if (candidate <= key && section < candidate)
            section = QString(candidate.constData(), candidate.size());
    }
    if (grouped && (section.isEmpty() || !key.startsWith(section)))
        return std::nullopt;

    int valueStart = -1;
    int valueEnd = -1;
    QString entry;
    // The entries from `from`, those of the wanted part compared with the key; the last
    // that matches wins.
    const auto findEntry = [&](const QByteArray& data, int from, bool inSection) {
        for (int position = from; ReadLine(data, position, &line);) {
            if (data[line.start] == '[') {
                inSection = reader.sectionKey(data, line) == section;
                continue;
            }
            if (line.equals < 0 || !inSection)
                continue;
            int keyEnd = line.equals;
            while (keyEnd > line.start && (data[keyEnd - 1] == ' ' || data[keyEnd - 1] == '\t'))
                --keyEnd;
            entry.resize(0);
            entry += section;
            reader.appendKey(data, line.start, keyEnd, entry);
            if (entry == key) {
                valueStart = line.equals + 1;
                valueEnd = line.start + line.length;
            }
        }
    };
    // Qt 5 reads the general part before the first group from the file's first byte: a
    // byte order mark becomes part of the first key there.
    if (!grouped)
        findEntry(QByteArray::fromRawData(contents.constData(), firstSection),
            ByteOrderMarkStartsFirstKey() ? 0 : begin, true);
    findEntry(contents, firstSection, false);
    if (valueStart < 0)
        return std::nullopt;
    const std::optional<QString> value = UnescapedValue(contents, valueStart, valueEnd, byteOrderMark);
    return value ? TextOfValue(*value) : std::nullopt;
}

} // namespace Zelvan::Util::Internal
