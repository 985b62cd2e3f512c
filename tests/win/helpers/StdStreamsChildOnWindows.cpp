// zqtutil-test-std-streams-child SCENARIO [REPORT]: writes kStreamsChildText through the
// console streams to standard output or error, wherever the test put them.
//
//   output           *qoutPtr << text
//   error            *qerrPtr << text
//   console REPORT   *qoutPtr << text into the console the test gave it, then writes what
//                    the console's first line now shows, as UTF-8, to the file REPORT
//   closed-output FOLDER, closed-error FOLDER
//                    closes its standard output or error first, makes the streams, then
//                    opens FOLDER\data (the application's own file) until a handle of it
//                    gets the closed handle's value, writes through both output streams
//                    both ways, and writes "reused" or "not reused" to FOLDER\report
#include "helpers/StdStreamsChild.h"

#include <Util/StdStreams.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <windows.h>

#include <string>
#include <vector>

namespace {

QString text()
{
    return QString::fromUtf8(ZQtUtilTest::kStreamsChildText);
}

// The characters at the start of the console's screen buffer, trailing blanks dropped.
QString consoleFirstLine()
{
    const HANDLE screen = GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(screen, &info))
        return QStringLiteral("no console screen buffer: error %1").arg(GetLastError());
    std::wstring cells(size_t(info.dwSize.X), L' ');
    DWORD read = 0;
    if (!ReadConsoleOutputCharacterW(screen, cells.data(), DWORD(cells.size()), COORD{0, 0}, &read))
        return QStringLiteral("unreadable console");
    return QString::fromWCharArray(cells.data(), int(read)).trimmed();
}

bool writeReport(const QString& path, const QByteArray& text)
{
    QFile report(path);
    return report.open(QIODevice::WriteOnly) && report.write(text) == text.size();
}

// A standard handle closed at start, whose value Windows gives to a file opened later.
int closedHandle(const std::string& scenario, const QString& folder)
{
    const HANDLE closed = GetStdHandle(scenario == "closed-output" ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    CloseHandle(closed);
    QtStdStreamsInitializer streams;
    const std::wstring data = (folder + QStringLiteral("\\data")).toStdWString();
    std::vector<HANDLE> files;
    bool reused = false;
    for (int i = 0; i < 64 && !reused; ++i) {
        const HANDLE file = CreateFileW(data.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return 3;
        files.push_back(file);
        reused = file == closed;
    }
    *qoutPtr << text();
    *qerrPtr << text();
    *qoutPtr << 1 << " buffered";
    *qerrPtr << 2 << " buffered";
    qoutPtr->flush();
    qerrPtr->flush();
    for (const HANDLE file : files)
        CloseHandle(file);
    return writeReport(folder + QStringLiteral("\\report"), reused ? "reused" : "not reused") ? 0 : 3;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string scenario = argc > 1 ? argv[1] : "";
    if (scenario == "closed-output" || scenario == "closed-error")
        return argc < 3 ? 2 : closedHandle(scenario, QString::fromLocal8Bit(argv[2]));
    QtStdStreamsInitializer streams;
    if (scenario == "output" || scenario == "console") {
        *qoutPtr << text();
    } else if (scenario == "error") {
        *qerrPtr << text();
    } else {
        return 2;
    }
    if (scenario == "console") {
        if (argc < 3)
            return 2;
        if (!writeReport(QString::fromLocal8Bit(argv[2]), consoleFirstLine().toUtf8()))
            return 3;
    }
    return 0;
}
