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

// What the operating system is installed as; Unknown where it does not say.
enum class ProductType { Unknown, Workstation, DomainController, Server };

struct VersionRecord
{
    ProductType productType = ProductType::Unknown;
    QString servicePackName;
    unsigned int servicePackMajor = 0;
    unsigned int servicePackMinor = 0;
};

// The machine's processor architecture, which the texts are chosen by.
enum class ProcessorArchitecture { X86, Arm, Itanium, X64, Arm64, Unknown };

MemoryStatus QueryMemoryStatus();
VersionRecord QueryVersionRecord();
const char* OperatingSystemName();
bool Is32BitProcessOn64BitSystem();
ProcessorArchitecture NativeProcessorArchitecture();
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
