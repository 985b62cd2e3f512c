#pragma once

#include <glog/logging.h>

#include <mutex>
#include <string>
#include <vector>

namespace ZQtUtilTest {

// Records the glog records written, from any thread, while it lives: the real log
// output the code under test produces, not a mock.
class LogCapture : public google::LogSink
{
public:
    struct Record
    {
        google::LogSeverity severity;
        std::string file; // as glog names it: the base name of the source file
        std::string path; // the source file as the writer named it (__FILE__, "Util/FileUtils.cpp")
        int line;
        std::string message;
    };

    LogCapture();
    ~LogCapture() override;

    std::vector<Record> records() const;
    // The messages of the records of one severity, in order.
    std::vector<std::string> messages(google::LogSeverity severity) const;

    void send(google::LogSeverity severity, const char* fullFilename, const char* baseFilename, int line,
        const google::LogMessageTime& time, const char* message, size_t messageLength) override;

private:
    mutable std::mutex m_mutex;
    std::vector<Record> m_records;
};

} // namespace ZQtUtilTest
