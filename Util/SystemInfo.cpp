/*
 * Translates platform facts into the public text and number types: each function asks the backend
 * or Qt, and the enum answers become fixed English words. Memory and version facts pass through
 * two function-local records, so values taken from the same record always belong to one moment.
 * Where a fact is unknown, the text functions here fall through to an empty string instead of
 * reporting an error.
 */
#include "Util/SystemInfo.h"

#include "Util/Platforms/SystemInfoBackend_p.h"

#include <QSysInfo>

namespace Zelvan::Util {

namespace {

// Filled once, at the first call; a racing first call waits for the filled record.
const Backend::MemoryStatus& memoryStatus()
{
    static const Backend::MemoryStatus s_status = Backend::QueryMemoryStatus();
    return s_status;
}

const Backend::VersionRecord& versionRecord()
{
    // Should the query throw, the static stays uninitialised and the next call tries again.
    static const Backend::VersionRecord s_record = Backend::QueryVersionRecord();
    return s_record;
}

} // namespace

QString GetGPUModel()
{
    return Backend::GraphicsAdapterName();
}

double MainMonitorWidth()
{
    return Backend::PrimaryScreenWidth();
}

double MainMonitorHeight()
{
    return Backend::PrimaryScreenHeight();
}

unsigned int MonitorsCount()
{
    return Backend::ScreenCount();
}

unsigned long long MemoryPhysicalMb()
{
    return memoryStatus().totalPhysical;
}

unsigned long long MemoryVirtualMb()
{
    return memoryStatus().availablePageFile;
}

std::string PagefileMb()
{
    // Takes the same byte count MemoryVirtualMb returns; 1572864 bytes, one and a half mebibytes,
    // gives "1".
    return WholeMebibytesText(memoryStatus().availablePageFile);
}

std::string TotalPagefileMb()
{
    return WholeMebibytesText(memoryStatus().totalPageFile);
}

std::string OSName()
{
    return Backend::OperatingSystemName();
}

QString OSVersion()
{
    return QSysInfo::productVersion();
}

std::string OSEdition()
{
    switch (versionRecord().productType) {
    case Backend::ProductType::Workstation:
        return "Workstation";
    case Backend::ProductType::DomainController:
        return "Domain controller";
    case Backend::ProductType::Server:
        return "Server";
    case Backend::ProductType::Unknown:
        break;
    }
    return std::string();
}

std::string OSBits()
{
    // The pointer size decides first, since a 64-bit build runs only on a 64-bit system; only a
    // 32-bit build has to ask the backend.
    return sizeof(void*) == 8 || Backend::Is32BitProcessOn64BitSystem() ? "64" : "32";
}

std::string AppBits()
{
    return std::to_string(sizeof(void*) * 8);
}

QString SPName()
{
    return versionRecord().servicePackName;
}

QString SPVersion()
{
    // Each arg() fills the lowest-numbered placeholder left, so major must come before minor: 3
    // and 0 give "3.0".
    return QStringLiteral("%1.%2").arg(versionRecord().servicePackMajor).arg(versionRecord().servicePackMinor);
}

std::string ProcessorArchitect()
{
    using Architecture = Backend::ProcessorArchitecture;
    switch (Backend::NativeProcessorArchitecture()) {
    case Architecture::X86:
        return "x86";
    case Architecture::Arm:
        return "ARM";
    case Architecture::Itanium:
        return "Intel Itanium-based";
    case Architecture::X64:
        return "x64";
    case Architecture::Arm64:
    case Architecture::Unknown:
        break;
    }
    return std::string();
}

unsigned int ProcessorCount()
{
    return Backend::LogicalProcessorCount();
}

QString ProcessorName()
{
    return Backend::FirstProcessorName();
}

std::string ProcessorMHz()
{
    const std::optional<unsigned int> mhz = Backend::FirstProcessorMHz();
    // Tests whether a value is present, not whether it is nonzero.
    return mhz ? std::to_string(*mhz) : std::string();
}

} // namespace Zelvan::Util
