#pragma once

// Where the Windows backends start the system's own programs from.

#include <string>

namespace Zelvan::Util::Internal {

// The system folder (GetSystemDirectoryW, typically C:\Windows\System32), without a closing
// separator. The system programs the library runs (schtasks, wmic) are started by their
// full path in it: a search by name would find a program of that name in the current
// folder or the application's first. The suites give their own definition, naming a folder
// of stand-ins.
std::wstring SystemFolder();

} // namespace Zelvan::Util::Internal
