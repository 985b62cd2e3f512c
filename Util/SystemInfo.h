#pragma once

#include <Util/ZQtUtilExport.h>

#include <QString>

#include <string>

/// @file
/// Facts about the machine and the operating system. No function fails loudly: a fact that
/// cannot be found gives the empty text, 0, or the value named below. Callable from any
/// thread, except the monitor functions on Linux (below).
///
/// Memory figures come from one snapshot taken at the first call of any of the four memory
/// functions, and the version record behind OSEdition, SPName and SPVersion is read once;
/// both live for the process. Everything else is asked afresh on each call.
namespace Zelvan::Util {

/// Name of the (first) graphics adapter.
/// Windows: the description column of the video controllers, as the system's management
/// command (wmic, started from the system folder) prints it; may block for up to 30
/// seconds. Where that command does not start or prints no description (Windows 11 has it
/// only as an optional feature, off by default since 24H2), and on systems older than
/// Vista, the name the display-device query gives the first adapter.
/// Linux: the first /sys/class/drm/cardN with a device, named from the PCI id database
/// ("<vendor> <device>"); the driver's name for a device that is not on PCI; the empty
/// text where there is no adapter.
ZQTUTIL_EXPORT QString GetGPUModel();

/// The primary screen's width in pixels.
/// Linux: from the screens of the running QGuiApplication (device pixels), so call it on
/// its thread; 0 without a QGuiApplication. The same holds for the next two.
ZQTUTIL_EXPORT double MainMonitorWidth();
/// The primary screen's height in pixels (see MainMonitorWidth).
ZQTUTIL_EXPORT double MainMonitorHeight();
/// The number of monitors (see MainMonitorWidth).
ZQTUTIL_EXPORT unsigned int MonitorsCount();

/// Total physical memory in BYTES, in spite of the name.
ZQTUTIL_EXPORT unsigned long long MemoryPhysicalMb();
/// Memory that can still be committed, in BYTES, in spite of the name.
/// Windows: the available page file (commit) memory. Linux: MemAvailable plus SwapFree.
ZQTUTIL_EXPORT unsigned long long MemoryVirtualMb();
/// MemoryVirtualMb() in whole mebibytes (rounded down), as decimal digits.
ZQTUTIL_EXPORT std::string PagefileMb();
/// The commit limit in whole mebibytes (rounded down), as decimal digits.
/// Windows: the total page file (commit) memory. Linux: MemTotal plus SwapTotal.
ZQTUTIL_EXPORT std::string TotalPagefileMb();

/// "Windows" on Windows, "Linux" on Linux.
ZQTUTIL_EXPORT std::string OSName();
/// QSysInfo::productVersion(): "10" on Windows 10, the distribution's version on Linux.
ZQTUTIL_EXPORT QString OSVersion();
/// Windows: "Workstation", "Domain controller" or "Server" by the product type, else the
/// empty text. Linux: always the empty text.
ZQTUTIL_EXPORT std::string OSEdition();
/// "64" when the operating system is 64-bit (a 64-bit build, or a 32-bit process on a
/// 64-bit system), else "32".
ZQTUTIL_EXPORT std::string OSBits();
/// The word size of the library's own build: "32" or "64".
ZQTUTIL_EXPORT std::string AppBits();
/// Windows: the installed service pack's name ("" without one). Linux: always "".
ZQTUTIL_EXPORT QString SPName();
/// Windows: "<major>.<minor>" of the installed service pack ("0.0" without one).
/// Linux: always "0.0".
ZQTUTIL_EXPORT QString SPVersion();

/// The machine's processor architecture: "x86", "ARM", "Intel Itanium-based", "x64", or the
/// empty text for any other (64-bit ARM included).
/// Linux: from the machine name uname reports (i386..i686, arm*, ia64, x86_64).
ZQTUTIL_EXPORT std::string ProcessorArchitect();
/// The number of logical processors. Linux: the processors online.
ZQTUTIL_EXPORT unsigned int ProcessorCount();
/// The first processor's name; the empty text if unknown.
/// Linux: the "model name" of the first processor in /proc/cpuinfo.
ZQTUTIL_EXPORT QString ProcessorName();
/// The first processor's clock in MHz as decimal digits; the empty text if unknown.
/// Linux: the "cpu MHz" of the first processor in /proc/cpuinfo, rounded to the nearest
/// whole number (absent on most ARM kernels, giving the empty text).
ZQTUTIL_EXPORT std::string ProcessorMHz();

} // namespace Zelvan::Util
