#include "Util/Platforms/win/SystemFolder_p.h"

#include <windows.h>

namespace Zelvan::Util::Internal {

std::wstring SystemFolder()
{
    wchar_t folder[MAX_PATH + 1] = {};
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH + 1);
    return length > 0 && length <= MAX_PATH ? std::wstring(folder, length) : std::wstring();
}

} // namespace Zelvan::Util::Internal
