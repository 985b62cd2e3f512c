#pragma once

// What a secondary instance hands to the primary, as bytes on their channel: the magic
// "ZQSI", the payload's length (32 bits, big-endian), then the payload, fields one after
// the other, each its length (32 bits, big-endian) and its UTF-8 text: the working folder,
// the activation token, then each argument. The primary greets each connection it takes
// with the one byte "A", which the secondary waits for before it sends its message, and
// answers a message it took with the one byte "K".

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Zelvan::Util::SingleInstanceMessage {

struct Message
{
    QStringList arguments;
    QString workingFolder;
    // What the desktop gave the secondary for bringing a window forward; empty for none.
    QString activationToken;
};

// Far above what a command line can hold on either system (Linux: 2 MiB of arguments by
// default; Windows: 32,767 characters), and a bound on what the primary buffers per peer.
constexpr int s_maxPayload = 4 << 20;
constexpr int s_headerSize = 8;
constexpr char s_accepted = 'A';
constexpr char s_confirmation = 'K';

// The bytes of `message`; empty when they would be longer than the cap. Texts that are not
// valid UTF-16 (lone surrogates) are encoded as Qt does, with replacement characters.
QByteArray Encode(const Message& message);

// Reads one message from bytes as they come, asking for no more than it needs.
class Reader
{
public:
    enum class Status {
        NeedMore,  // give it wanted() bytes, or fewer
        Complete,  // message() holds the message
        Malformed, // the bytes are not a message: drop the peer
    };

    // How many bytes it takes next (0 once it is done).
    int wanted() const;
    // Takes `bytes`, at most wanted() of them (more is malformed).
    Status feed(const QByteArray& bytes);
    Status status() const { return m_status; }
    const Message& message() const { return m_message; }

private:
    Status parsePayload();

    Status m_status = Status::NeedMore;
    QByteArray m_buffer;
    int m_payloadSize = -1; // unknown until the header is read
    Message m_message;
};

} // namespace Zelvan::Util::SingleInstanceMessage
