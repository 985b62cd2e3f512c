#include "Util/Platforms/SystemInfoBackend_p.h"

#include "Util/Platforms/linux/GraphicsAdapter_p.h"
#include "Util/Platforms/linux/ProcInfo_p.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>

#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace Zelvan::Util::Backend {

namespace {

QByteArray readProcFile(const char* path)
{
    // /proc files report a size of 0: read to the end, not by size.
    QFile file(QString::fromLatin1(path));
    // An unreadable file becomes empty text, which the parsers treat as a missing key.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray machineName()
{
    utsname names{};
    return uname(&names) == 0 ? QByteArray(names.machine) : QByteArray();
}

QScreen* primaryScreen()
{
    // The cast gives null without an application object or with a plain QCoreApplication, and the
    // screen figures are then 0.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
}

} // namespace

MemoryStatus QueryMemoryStatus()
{
    MemoryStatus status;
    struct sysinfo info
    {
    };
    if (sysinfo(&info) != 0)
        return status;
    // sysinfo counts in blocks of mem_unit bytes; the wide type keeps 1048576 blocks of 4096 from
    // overflowing a 32-bit long.
    const unsigned long long unit = info.mem_unit;
    status.totalPhysical = info.totalram * unit;
    status.totalPageFile = (info.totalram + info.totalswap) * unit;
    // What can still be allocated without reclaiming the impossible: MemAvailable counts
    // the page cache that can be dropped; kernels before 3.14 lack it.
    const std::optional<unsigned long long> available =
        Internal::MemInfoBytes(readProcFile("/proc/meminfo"), "MemAvailable");
    // MemInfoBytes has already converted to bytes, so only the fallback and the swap are scaled by
    // unit.
    status.availablePageFile = (available ? *available : (info.freeram + info.bufferram) * unit) + info.freeswap * unit;
    return status;
}

VersionRecord QueryVersionRecord()
{
    return VersionRecord();
}

const char* OperatingSystemName()
{
    return "Linux";
}

bool Is32BitProcessOn64BitSystem()
{
    if (sizeof(void*) == 8)
        return false;
    const QByteArray machine = machineName();
    // "s390x" is a 64-bit machine name without "64" in it.
    return machine.contains("64") || machine == "s390x";
}

ProcessorArchitecture NativeProcessorArchitecture()
{
    const QByteArray machine = machineName();
    if (machine == "x86_64")
        return ProcessorArchitecture::X64;
    if (machine.size() == 4 && machine.startsWith('i') && machine.endsWith("86"))
        return ProcessorArchitecture::X86;
    if (machine == "aarch64" || machine == "arm64")
        return ProcessorArchitecture::Arm64;
    if (machine.startsWith("arm"))
        return ProcessorArchitecture::Arm;
    if (machine == "ia64")
        return ProcessorArchitecture::Itanium;
    return ProcessorArchitecture::Unknown;
}

unsigned int LogicalProcessorCount()
{
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf answers -1 on failure, which the cast would turn into a huge count.
    return count > 0 ? static_cast<unsigned int>(count) : 0;
}

QString FirstProcessorName()
{
    return Internal::CpuInfoValue(readProcFile("/proc/cpuinfo"), "model name");
}

std::optional<unsigned int> FirstProcessorMHz()
{
    return Internal::RoundedMHz(Internal::CpuInfoValue(readProcFile("/proc/cpuinfo"), "cpu MHz"));
}

QString GraphicsAdapterName()
{
    return Internal::GraphicsAdapterName(QStringLiteral("/sys/class/drm"),
        {QStringLiteral("/usr/share/hwdata/pci.ids"), QStringLiteral("/usr/share/misc/pci.ids")});
}

double PrimaryScreenWidth()
{
    const QScreen* screen = primaryScreen();
    // Geometry is in device-independent pixels: a width of 1280 at ratio 1.5 gives 1920.
    return screen ? screen->geometry().width() * screen->devicePixelRatio() : 0;
}

double PrimaryScreenHeight()
{
    const QScreen* screen = primaryScreen();
    return screen ? screen->geometry().height() * screen->devicePixelRatio() : 0;
}

unsigned int ScreenCount()
{
    return primaryScreen() ? static_cast<unsigned int>(QGuiApplication::screens().size()) : 0;
}

} // namespace Zelvan::Util::Backend
