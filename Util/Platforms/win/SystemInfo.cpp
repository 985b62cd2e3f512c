#include "Util/Platforms/SystemInfoBackend_p.h"

#include "Util/Platforms/win/RegistryKey_p.h"
#include "Util/Platforms/win/SystemFolder_p.h"

#include <QOperatingSystemVersion>
#include <QProcess>

#include <windows.h>

#include <algorithm>
#include <iterator>

namespace Zelvan::Util::Backend {

namespace {

const wchar_t* const s_processorKey = L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0\\";

SYSTEM_INFO nativeSystemInfo()
{
    SYSTEM_INFO info{};
    // The native variant describes the real machine even when a 32-bit process runs under WOW64,
    // where GetSystemInfo would describe the emulated one.
    GetNativeSystemInfo(&info);
    return info;
}

ProductType productType(BYTE type)
{
    switch (type) {
    case VER_NT_WORKSTATION:
        return ProductType::Workstation;
    case VER_NT_DOMAIN_CONTROLLER:
        return ProductType::DomainController;
    case VER_NT_SERVER:
        return ProductType::Server;
    default:
        return ProductType::Unknown;
    }
}

} // namespace

MemoryStatus QueryMemoryStatus()
{
    MEMORYSTATUSEX status{};
    static_assert(sizeof(status) == 64, "the record the system fills is 64 bytes");
    // The size must be set before the call, which fails without it. The record starts zeroed, so a
    // failure yields zero totals.
    status.dwLength = sizeof(status);
    GlobalMemoryStatusEx(&status);
    MemoryStatus result;
    result.totalPhysical = status.ullTotalPhys;
    result.availablePageFile = status.ullAvailPageFile;
    result.totalPageFile = status.ullTotalPageFile;
    return result;
}

VersionRecord QueryVersionRecord()
{
    OSVERSIONINFOEXW info{};
    static_assert(sizeof(info) == 284, "the record the system fills is 284 bytes");
    info.dwOSVersionInfoSize = sizeof(info);
#ifdef _MSC_VER
#pragma warning(suppress : 4996) // deprecated; the record it fills is what is reported
#endif
    GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info));
    VersionRecord record;
    record.productType = productType(info.wProductType);
    record.servicePackName = QString::fromWCharArray(info.szCSDVersion,
        int(std::find(std::begin(info.szCSDVersion), std::end(info.szCSDVersion), L'\0') - info.szCSDVersion));
    record.servicePackMajor = info.wServicePackMajor;
    record.servicePackMinor = info.wServicePackMinor;
    return record;
}

const char* OperatingSystemName()
{
    return "Windows";
}

bool Is32BitProcessOn64BitSystem()
{
    BOOL wow64 = FALSE;
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

ProcessorArchitecture NativeProcessorArchitecture()
{
    switch (nativeSystemInfo().wProcessorArchitecture) {
    case PROCESSOR_ARCHITECTURE_INTEL:
        return ProcessorArchitecture::X86;
    case PROCESSOR_ARCHITECTURE_ARM:
        return ProcessorArchitecture::Arm;
    case PROCESSOR_ARCHITECTURE_IA64:
        return ProcessorArchitecture::Itanium;
    case PROCESSOR_ARCHITECTURE_AMD64:
        return ProcessorArchitecture::X64;
    case PROCESSOR_ARCHITECTURE_ARM64:
        return ProcessorArchitecture::Arm64;
    default:
        return ProcessorArchitecture::Unknown;
    }
}

unsigned int LogicalProcessorCount()
{
    return nativeSystemInfo().dwNumberOfProcessors;
}

QString FirstProcessorName()
{
    // 1024 bytes.
    const Internal::RegistryKey key(HKEY_LOCAL_MACHINE, s_processorKey, KEY_READ);
    return key.readText<512>(L"ProcessorNameString").value_or(QString());
}

std::optional<unsigned int> FirstProcessorMHz()
{
    const Internal::RegistryKey key(HKEY_LOCAL_MACHINE, s_processorKey, KEY_READ);
    DWORD mhz = 0;
    // Goes in as the room available, 4 bytes; a larger value makes the query fail instead of
    // overrunning mhz.
    DWORD size = sizeof(mhz);
    if (!key.isOpen()
        || RegQueryValueExW(key.handle(), L"~MHz", nullptr, nullptr, reinterpret_cast<BYTE*>(&mhz), &size)
            != ERROR_SUCCESS)
        return std::nullopt;
    return mhz;
}

QString GraphicsAdapterName()
{
    const auto displayDeviceName = [] {
        DISPLAY_DEVICEW device{};
        device.cb = sizeof(device);
        EnumDisplayDevicesW(nullptr, 0, &device, EDD_GET_DEVICE_INTERFACE_NAME);
        return QString::fromWCharArray(device.DeviceString);
    };
    if (QOperatingSystemVersion::current() < QOperatingSystemVersion(QOperatingSystemVersion::Windows, 6))
        return displayDeviceName();

    // Prints a header line, then one description per video controller. Started by its full
    // path, as a search would find a wmic.exe in the current folder first. Windows 11 has it
    // only as an optional feature (off by default since 24H2): where it does not start or
    // prints nothing, the display devices answer, as on systems older than Vista.
    QProcess process;
    process.start(QString::fromStdWString(Internal::SystemFolder() + L"\\wbem\\wmic.exe"),
        {QStringLiteral("path"), QStringLiteral("win32_VideoController"), QStringLiteral("get"),
            QStringLiteral("description")},
        QIODevice::ReadWrite);
    process.waitForFinished(30000);
    process.readLine();
    const QString name = QString::fromUtf8(process.readLine()).trimmed();
    return name.isEmpty() ? displayDeviceName() : name;
}

double PrimaryScreenWidth()
{
    return GetSystemMetrics(SM_CXSCREEN);
}

double PrimaryScreenHeight()
{
    return GetSystemMetrics(SM_CYSCREEN);
}

unsigned int ScreenCount()
{
    return static_cast<unsigned int>(GetSystemMetrics(SM_CMONITORS));
}

} // namespace Zelvan::Util::Backend
