// The reader of the messages a secondary instance hands to the primary, on bytes from the
// input fed in pieces of sizes the input chooses: it never takes more than it asked for nor
// more than the header and the 4 MiB cap, and a message it reads is the one whose encoding
// is exactly the bytes it took. Messages made from the input's texts, encoded and fed in
// pieces, read back as they were.
#include "FuzzInput.h"

#include "Util/SingleInstanceMessage_p.h"

#include <QStringList>

#include <algorithm>

namespace Message = Zelvan::Util::SingleInstanceMessage;

namespace {

// No lone surrogates: what UTF-8 can carry.
bool validUtf16(const QString& text)
{
    for (int i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return false;
    }
    return true;
}

// Feeds `bytes` in pieces the input sizes, as a socket would hand them over; what it took.
QByteArray feed(Message::Reader& reader, const QByteArray& bytes, FuzzInput& input)
{
    QByteArray taken;
    int offset = 0;
    while (reader.status() == Message::Reader::Status::NeedMore && offset < bytes.size()) {
        const int wanted = reader.wanted();
        FUZZ_REQUIRE(wanted > 0);
        FUZZ_REQUIRE(taken.size() + wanted <= Message::s_headerSize + Message::s_maxPayload);
        const int piece = std::min({wanted, int(bytes.size()) - offset, 1 + int(input.number<uint16_t>() % 4096)});
        const QByteArray chunk = bytes.mid(offset, piece);
        offset += piece;
        taken += chunk;
        reader.feed(chunk);
    }
    return taken;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    if (input.flag()) {
        // Bytes of any kind.
        const QByteArray bytes = QByteArray::fromStdString(input.bytes(65536));
        Message::Reader reader;
        const QByteArray taken = feed(reader, bytes, input);
        if (reader.status() == Message::Reader::Status::Complete) {
            FUZZ_REQUIRE(Message::Encode(reader.message()) == taken);
            FUZZ_REQUIRE(reader.wanted() == 0);
        }
        if (reader.status() == Message::Reader::Status::NeedMore)
            FUZZ_REQUIRE(taken == bytes);
        // Nothing is taken once it is done.
        FUZZ_REQUIRE(
            reader.status() == Message::Reader::Status::NeedMore || reader.feed(QByteArray(1, 'x')) == reader.status());
        return 0;
    }

    // A message made of texts from the input.
    Message::Message message;
    message.workingFolder = input.utf16(64);
    message.activationToken = input.utf16(32);
    for (int count = input.number<uint8_t>() % 16; count > 0; --count)
        message.arguments << input.utf16(64);
    const bool valid = validUtf16(message.workingFolder) && validUtf16(message.activationToken)
        && validUtf16(message.arguments.join(QString()));
    const QByteArray bytes = Message::Encode(message);
    FUZZ_REQUIRE(!bytes.isEmpty());
    Message::Reader reader;
    FUZZ_REQUIRE(feed(reader, bytes, input) == bytes);
    FUZZ_REQUIRE(reader.status() == Message::Reader::Status::Complete);
    if (valid) {
        FUZZ_REQUIRE(reader.message().arguments == message.arguments);
        FUZZ_REQUIRE(reader.message().workingFolder == message.workingFolder);
        FUZZ_REQUIRE(reader.message().activationToken == message.activationToken);
    }
    return 0;
}
