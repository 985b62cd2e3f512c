#pragma once

// Paths of the Linux side as a Windows program under Wine names them, for the suites whose
// fixtures the Linux side makes.

#include <QByteArray>
#include <QString>

#include <windows.h>

namespace ZQtUtilTest {

// The Windows path of the Unix path `unixPath`, from Wine's own conversion; empty on a
// real Windows, which has no such paths.
inline QString WindowsPathOfUnixPath(const QByteArray& unixPath)
{
    using Convert = WCHAR*(CDECL*)(const char*);
    // Through void*: a function pointer of one type is no other, which GCC checks.
    const auto convert = reinterpret_cast<Convert>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
    WCHAR* converted = convert ? convert(unixPath.constData()) : nullptr;
    if (!converted)
        return {};
    const QString path = QString::fromWCharArray(converted);
    HeapFree(GetProcessHeap(), 0, converted);
    return path;
}

} // namespace ZQtUtilTest
