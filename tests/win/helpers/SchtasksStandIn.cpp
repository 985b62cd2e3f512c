// schtasks.exe as the task-form suite needs it: appends "<process id>\t<its command line>"
// in UTF-8 to the file named by ZQTUTIL_TEST_SCHTASKS_LOG, then waits
// ZQTUTIL_TEST_SCHTASKS_DELAY_MS milliseconds and exits with ZQTUTIL_TEST_SCHTASKS_EXIT.
#include <windows.h>

#include <string>

namespace {

std::wstring variable(const wchar_t* name)
{
    wchar_t value[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(value, length) : std::wstring();
}

std::string utf8(const std::wstring& text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), bytes.data(), size, nullptr, nullptr);
    return bytes;
}

} // namespace

int main()
{
    const HANDLE log = CreateFileW(variable(L"ZQTUTIL_TEST_SCHTASKS_LOG").c_str(), FILE_APPEND_DATA,
        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (log == INVALID_HANDLE_VALUE)
        return 100;
    const std::string line = std::to_string(GetCurrentProcessId()) + '\t' + utf8(GetCommandLineW()) + '\n';
    DWORD written = 0;
    WriteFile(log, line.data(), DWORD(line.size()), &written, nullptr);
    CloseHandle(log);

    Sleep(DWORD(_wtoi(variable(L"ZQTUTIL_TEST_SCHTASKS_DELAY_MS").c_str())));
    return _wtoi(variable(L"ZQTUTIL_TEST_SCHTASKS_EXIT").c_str());
}
