// A stand-in for a system program (schtasks.exe, wbem\wmic.exe) in the suites' stand-in
// system folder: appends "<process id>\t<its own path>\t<its command line>" in UTF-8 to the
// file named by ZQTUTIL_TEST_STAND_IN_LOG, prints ZQTUTIL_TEST_STAND_IN_OUTPUT on standard
// output, waits ZQTUTIL_TEST_STAND_IN_DELAY_MS milliseconds and exits with
// ZQTUTIL_TEST_STAND_IN_EXIT. Unset variables: no line, no output, no wait, exit code 0.
#include <windows.h>

#include <string>

namespace {

std::wstring variable(const wchar_t* name)
{
    wchar_t value[4096] = {};
    const DWORD length = GetEnvironmentVariableW(name, value, 4096);
    return length > 0 && length < 4096 ? std::wstring(value, length) : std::wstring();
}

std::string utf8(const std::wstring& text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), bytes.data(), size, nullptr, nullptr);
    return bytes;
}

void write(HANDLE file, const std::string& bytes)
{
    DWORD written = 0;
    WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
}

} // namespace

int main()
{
    const std::wstring logPath = variable(L"ZQTUTIL_TEST_STAND_IN_LOG");
    if (!logPath.empty()) {
        const HANDLE log = CreateFileW(logPath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (log == INVALID_HANDLE_VALUE)
            return 100;
        wchar_t self[MAX_PATH] = {};
        const DWORD selfLength = GetModuleFileNameW(nullptr, self, MAX_PATH);
        write(log,
            std::to_string(GetCurrentProcessId()) + '\t' + utf8(std::wstring(self, selfLength)) + '\t'
                + utf8(GetCommandLineW()) + '\n');
        CloseHandle(log);
    }
    write(GetStdHandle(STD_OUTPUT_HANDLE), utf8(variable(L"ZQTUTIL_TEST_STAND_IN_OUTPUT")));
    Sleep(DWORD(_wtoi(variable(L"ZQTUTIL_TEST_STAND_IN_DELAY_MS").c_str())));
    return _wtoi(variable(L"ZQTUTIL_TEST_STAND_IN_EXIT").c_str());
}
