#include "Util/SingleInstanceMessage_p.h"

#include <QtEndian>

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
    if (bytes.size() > wanted())
        return m_status = Status::Malformed;
    m_buffer += bytes;
    if (m_payloadSize < 0) {
        if (m_buffer.size() < s_headerSize)
            return m_status;
        const quint32 claimed = lengthAt(m_buffer, 4);
        if (!m_buffer.startsWith(QByteArray::fromRawData(s_magic, 4)) || claimed > quint32(s_maxPayload))
            return m_status = Status::Malformed;
        m_payloadSize = int(claimed);
        m_buffer.clear();
    }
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
        if (length > quint32(m_buffer.size() - offset))
            return Status::Malformed;
        const QByteArray utf8 = m_buffer.mid(offset, int(length));
        offset += int(length);
        // Only valid UTF-8 comes back unchanged from a round trip through UTF-16.
        QString text = QString::fromUtf8(utf8);
        if (text.toUtf8() != utf8)
            return Status::Malformed;
        fields.append(std::move(text));
    }
    if (fields.size() < 2)
        return Status::Malformed;
    m_message.workingFolder = fields.takeFirst();
    m_message.activationToken = fields.takeFirst();
    m_message.arguments = std::move(fields);
    m_buffer.clear();
    return Status::Complete;
}

} // namespace Zelvan::Util::SingleInstanceMessage
