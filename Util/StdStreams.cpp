#include "Util/StdStreams.h"

#include "Util/Failure.h"
#include "Util/Platforms/StdStreamsBackend_p.h"

#include <QIODevice>

QTextStream* qinPtr = nullptr;
ConsoleOutputStream* qoutPtr = nullptr;
ConsoleOutputStream* qerrPtr = nullptr;

namespace Backend = Zelvan::Util::Backend;

ConsoleOutputStream::ConsoleOutputStream(FILE* stream)
    : QTextStream(stream, QIODevice::WriteOnly), stdHandleId(0), isConsole(IsStreamMappedToConsole(stream))
{}

ConsoleOutputStream::~ConsoleOutputStream() = default;

ConsoleOutputStream& ConsoleOutputStream::operator<<(const QString& text)
{
    if (isConsole) {
        if (!Backend::WriteConsoleText(stdHandleId, text))
            ZQTUTIL_THROW_LOGIC_ERROR("Failed to write to console");
    } else {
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
    qinPtr = &m_input;
    qoutPtr = &m_output;
    qerrPtr = &m_error;
}

QtStdStreamsInitializer::~QtStdStreamsInitializer()
{
    qinPtr = nullptr;
    qoutPtr = nullptr;
    qerrPtr = nullptr;
}
