// zqtutil-test-std-streams-child SCENARIO [REPORT]: writes kStreamsChildText through the
// console streams to standard output or error, wherever the test put them.
//
//   output           *qoutPtr << text
//   error            *qerrPtr << text
//   console REPORT   *qoutPtr << text into the console the test gave it, then writes what
//                    the console's first line now shows, as UTF-8, to the file REPORT
#include "helpers/StdStreamsChild.h"

#include <Util/StdStreams.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <windows.h>

#include <string>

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

} // namespace

int main(int argc, char** argv)
{
    const std::string scenario = argc > 1 ? argv[1] : "";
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
        QFile report(QString::fromLocal8Bit(argv[2]));
        if (!report.open(QIODevice::WriteOnly) || report.write(consoleFirstLine().toUtf8()) < 0)
            return 3;
    }
    return 0;
}
