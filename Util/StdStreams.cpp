#include "Util/StdStreams.h"

#include "Util/Failure.h"
#include "Util/Platforms/StdStreamsBackend_p.h"

#include <QIODevice>

QTextStream* qinPtr = nullptr;
ConsoleOutputStream* qoutPtr = nullptr;
ConsoleOutputStream* qerrPtr = nullptr;

namespace Backend = Zelvan::Util::Backend;

namespace {

// Takes every write and gives no input: what a stream reads and writes instead of a
// standard handle that was closed, so that nothing reaches whoever owns its number now.
// A closed device would refuse the writes, but Qt would warn on standard error and keep
// the text in the stream's buffer.
class DiscardingDevice final : public QIODevice
{
public:
    DiscardingDevice() { open(QIODevice::ReadWrite | QIODevice::Unbuffered); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 length) override { return length; }
};

// One for every such stream: it keeps nothing. Made before the streams that use it, so
// it outlives them.
QIODevice* discardingDevice()
{
    static DiscardingDevice s_device;
    return &s_device;
}

} // namespace

// stdHandleId must stay declared before isConsole: it is zeroed first, and the call that
// initializes isConsole then stores the real handle in it, which a later zeroing would wipe out.
ConsoleOutputStream::ConsoleOutputStream(FILE* stream)
    : QTextStream(stream, QIODevice::WriteOnly), stdHandleId(0), isConsole(IsStreamMappedToConsole(stream))
{}

ConsoleOutputStream::~ConsoleOutputStream() = default;

ConsoleOutputStream& ConsoleOutputStream::operator<<(const QString& text)
{
    if (isConsole) {
        if (!Backend::WriteConsoleText(stdHandleId, text))
            ZQTUTIL_THROW_LOGIC_ERROR("Failed to write to console");
    } else if (stdHandleId != Backend::s_noHandle) {
        Backend::WriteRedirectedBytes(stdHandleId, text.toUtf8());
    }
    return *this;
}

bool ConsoleOutputStream::IsStreamMappedToConsole(FILE* stream)
{
    Backend::StandardStream standardStream;
    if (stream == stdout)
        standardStream = Backend::StandardStream::Output;
    else if (stream == stderr)
        standardStream = Backend::StandardStream::Error;
    else
        ZQTUTIL_THROW_INVALID_ARGUMENT("Invalid output stream");

    stdHandleId = Backend::StandardHandleId(standardStream);
    switch (Backend::ClassifyStandardHandle(stdHandleId)) {
    case Backend::StandardHandleKind::Invalid:
        ZQTUTIL_THROW_LOGIC_ERROR("Failed to obtain stream handle, not a valid output stream");
    case Backend::StandardHandleKind::Closed:
        // Its number may belong to one of the application's files by the time anything is
        // written: neither way of writing may reach it.
        stdHandleId = Backend::s_noHandle;
        setDevice(discardingDevice());
        break;
    case Backend::StandardHandleKind::Console:
        return true;
    case Backend::StandardHandleKind::NotConsole:
        break;
    }
    return false;
}

QtStdStreamsInitializer::QtStdStreamsInitializer()
    : m_input(stdin, QIODevice::ReadWrite), m_output(stdout), m_error(stderr)
{
    // A closed standard input is treated as the output streams are: the null device takes
    // its number, or else the stream reads nothing.
    const unsigned long input = Backend::StandardHandleId(Backend::StandardStream::Input);
    if (Backend::ClassifyStandardHandle(input) == Backend::StandardHandleKind::Closed)
        m_input.setDevice(discardingDevice());
    qinPtr = &m_input;
    qoutPtr = &m_output;
    qerrPtr = &m_error;
}

QtStdStreamsInitializer::~QtStdStreamsInitializer()
{
    // This body runs before the members are destroyed, so the pointers are null by the time the
    // streams go.
    qinPtr = nullptr;
    qoutPtr = nullptr;
    qerrPtr = nullptr;
}
