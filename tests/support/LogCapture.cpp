/*
 * Registers itself with glog for as long as it lives. Each record glog passes to send is appended
 * under a mutex, and readers get copies taken under that same mutex.
 */
#include "support/LogCapture.h"

namespace ZQtUtilTest {

LogCapture::LogCapture()
{
    google::AddLogSink(this);
}

LogCapture::~LogCapture()
{
    google::RemoveLogSink(this);
}

std::vector<LogCapture::Record> LogCapture::records() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_records;
}

std::vector<std::string> LogCapture::messages(google::LogSeverity severity) const
{
    std::vector<std::string> result;
    // Filters the copy that records() returns, so the mutex is free during the loop.
    for (const Record& record : records()) {
        if (record.severity == severity)
            result.push_back(record.message);
    }
    return result;
}

void LogCapture::send(google::LogSeverity severity, const char* fullFilename, const char* baseFilename, int line,
    const google::LogMessageTime&, const char* message, size_t messageLength)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The given length decides where the text ends; nothing here relies on a terminating null.
    m_records.push_back({severity, baseFilename, fullFilename, line, std::string(message, messageLength)});
}

} // namespace ZQtUtilTest
