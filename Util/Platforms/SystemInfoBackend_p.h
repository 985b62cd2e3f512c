#pragma once

// What Util/SystemInfo.cpp asks of the platform backend (Platforms/*/SystemInfo.cpp).
// The portable file owns the caches, the texts and the number formats.

#include <QString>

#include <optional>
#include <string>

namespace Zelvan::Util::Backend {

// In bytes.
struct MemoryStatus
{
    unsigned long long totalPhysical = 0;
    unsigned long long availablePageFile = 0;
    unsigned long long totalPageFile = 0;
};

struct VersionRecord
{
    unsigned int productType = 0; // 1 workstation, 2 domain controller, 3 server
    QString servicePackName;
    unsigned int servicePackMajor = 0;
    unsigned int servicePackMinor = 0;
};

// The Windows numbering of processor architectures, which the texts are chosen by.
namespace Architecture {
constexpr unsigned int X86 = 0;
constexpr unsigned int Arm = 5;
constexpr unsigned int Itanium = 6;
constexpr unsigned int X64 = 9;
constexpr unsigned int Arm64 = 12;
constexpr unsigned int Unknown = 0xffff;
} // namespace Architecture

MemoryStatus QueryMemoryStatus();
VersionRecord QueryVersionRecord();
const char* OperatingSystemName();
bool Is32BitProcessOn64BitSystem();
unsigned int NativeProcessorArchitecture();
unsigned int LogicalProcessorCount();
QString FirstProcessorName();
std::optional<unsigned int> FirstProcessorMHz();
QString GraphicsAdapterName();
double PrimaryScreenWidth();
double PrimaryScreenHeight();
unsigned int ScreenCount();

} // namespace Zelvan::Util::Backend

namespace Zelvan::Util {

// Bytes as whole mebibytes, rounded down, in decimal digits: 1048575 gives "0".
inline std::string WholeMebibytesText(unsigned long long bytes)
{
    return std::to_string(bytes >> 20);
}

} // namespace Zelvan::Util
