/*
 * Turns a message into one length-prefixed run of bytes and rebuilds it from pieces as they
 * arrive. Encode() builds the whole run at once, while Reader gathers bytes in m_buffer, first for
 * the header and then for the payload. A negative m_payloadSize marks the header phase. The caller
 * passes at most wanted() bytes to feed() until the status leaves NeedMore, which is final.
 */
#include "Util/SingleInstanceMessage_p.h"

#include <QtEndian>

#include <optional>

namespace Zelvan::Util::SingleInstanceMessage {

namespace {

const char s_magic[4] = {'Z', 'Q', 'S', 'I'};

void appendLength(QByteArray& bytes, quint32 length)
{
    char big[4];
    qToBigEndian(length, big);
    bytes.append(big, 4);
}

quint32 lengthAt(const QByteArray& bytes, int offset)
{
    return qFromBigEndian<quint32>(bytes.constData() + offset);
}

// The text of well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF),
// decoded here: Qt's own decoders drop a leading byte order mark, and some stop at a NUL,
// both of which an argument may hold.
std::optional<QString> decodeUtf8(const char* bytes, int size)
{
    QString text;
    text.reserve(size);
    for (int i = 0; i < size;) {
        const auto lead = uchar(bytes[i]);
        // A stray continuation byte (0x80 to 0xbf) or a lead of 0xf8 and above gets length 0 and
        // is refused.
        const int length = lead < 0x80 ? 1
            : (lead >> 5) == 0x6       ? 2
            : (lead >> 4) == 0xe       ? 3
            : (lead >> 3) == 0x1e      ? 4
                                       : 0;
        if (length == 0 || size - i < length)
            return std::nullopt;
        // The mask keeps the lead's own bits: for e2 82 ac the length is 3, 0x7f >> 3 is 0x0f, and
        // 2 grows to 0x82, then 0x20ac.
        char32_t code = length == 1 ? lead : lead & (0x7f >> length);
        for (int k = 1; k < length; ++k) {
            const auto next = uchar(bytes[i + k]);
            if ((next & 0xc0) != 0x80)
                return std::nullopt;
            code = (code << 6) | (next & 0x3f);
        }
        // Indexed by length, so an overlong c0 80 decodes to 0, below 0x80, and fails.
        static const char32_t s_smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < s_smallest[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return std::nullopt;
        if (code >= 0x10000) {
            text.append(QChar(QChar::highSurrogate(code)));
            text.append(QChar(QChar::lowSurrogate(code)));
        } else {
            text.append(QChar(char16_t(code)));
        }
        i += length;
    }
    return text;
}

} // namespace

QByteArray Encode(const Message& message)
{
    QByteArray payload;
    qint64 size = 0;
    QList<QByteArray> fields{message.workingFolder.toUtf8(), message.activationToken.toUtf8()};
    for (const QString& argument : message.arguments)
        fields.append(argument.toUtf8());
    for (const QByteArray& field : fields)
        size += 4 + field.size();
    // An empty result can only mean too long: even a message of empty texts takes 16 bytes.
    if (size > s_maxPayload)
        return QByteArray();
    payload.reserve(int(size));
    for (const QByteArray& field : fields) {
        appendLength(payload, quint32(field.size()));
        payload.append(field);
    }
    QByteArray bytes(s_magic, 4);
    appendLength(bytes, quint32(payload.size()));
    return bytes + payload;
}

int Reader::wanted() const
{
    if (m_status != Status::NeedMore)
        return 0;
    if (m_payloadSize < 0)
        return s_headerSize - m_buffer.size();
    return m_payloadSize - m_buffer.size();
}

Reader::Status Reader::feed(const QByteArray& bytes)
{
    if (m_status != Status::NeedMore)
        return m_status;
    // One call never spans header and payload, so clearing the buffer after the header loses
    // nothing.
    if (bytes.size() > wanted())
        return m_status = Status::Malformed;
    m_buffer += bytes;
    if (m_payloadSize < 0) {
        if (m_buffer.size() < s_headerSize)
            return m_status;
        const quint32 claimed = lengthAt(m_buffer, 4);
        // Compared unsigned, before the cast: 0xffffffff would become -1, which means the header
        // is still unread.
        if (!m_buffer.startsWith(QByteArray::fromRawData(s_magic, 4)) || claimed > quint32(s_maxPayload))
            return m_status = Status::Malformed;
        m_payloadSize = int(claimed);
        m_buffer.clear();
    }
    // A claimed size of 0 goes straight to parsePayload(), which refuses it for its missing
    // fields.
    if (m_buffer.size() < m_payloadSize)
        return m_status;
    return m_status = parsePayload();
}

Reader::Status Reader::parsePayload()
{
    QStringList fields;
    for (int offset = 0; offset < m_buffer.size();) {
        if (m_buffer.size() - offset < 4)
            return Status::Malformed;
        const quint32 length = lengthAt(m_buffer, offset);
        offset += 4;
        // Checked against what is left, since offset + length could overflow.
        if (length > quint32(m_buffer.size() - offset))
            return Status::Malformed;
        std::optional<QString> text = decodeUtf8(m_buffer.constData() + offset, int(length));
        offset += int(length);
        if (!text)
            return Status::Malformed;
        fields.append(std::move(*text));
    }
    if (fields.size() < 2)
        return Status::Malformed;
    // The same order as in Encode(); m_message is filled only once every field has decoded.
    m_message.workingFolder = fields.takeFirst();
    m_message.activationToken = fields.takeFirst();
    m_message.arguments = std::move(fields);
    m_buffer.clear();
    return Status::Complete;
}

} // namespace Zelvan::Util::SingleInstanceMessage
