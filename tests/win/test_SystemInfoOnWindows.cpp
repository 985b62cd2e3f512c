// System information against what this suite asks Win32 for itself. The graphics adapter's
// name comes from wmic, which the backend starts from the system folder: this suite builds
// the backend again with a system folder of stand-ins (helpers/SystemFolderStandIn.cpp).
#include <Util/SystemInfo.h>

#include "Util/Platforms/SystemInfoBackend_p.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>

using namespace Zelvan::Util;

namespace {

MEMORYSTATUSEX memoryStatus()
{
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof(status);
    EXPECT_TRUE(GlobalMemoryStatusEx(&status));
    return status;
}

// The native variant describes the machine itself even to a process running under WOW64, where
// GetSystemInfo would describe the emulated one.
SYSTEM_INFO nativeSystemInfo()
{
    SYSTEM_INFO info{};
    GetNativeSystemInfo(&info);
    return info;
}

// A text value of the first processor's key, or the empty text.
QString processorText(const wchar_t* name)
{
    wchar_t buffer[512] = {};
    // One character less than the buffer holds, 1022 of 1024 bytes, so the last unit stays zero
    // and ends the text. A longer value, or one that is not REG_SZ, fails the query and gives the
    // empty text.
    DWORD size = sizeof(buffer) - sizeof(wchar_t);
    if (RegGetValueW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", name, RRF_RT_REG_SZ,
            nullptr, buffer, &size)
        != ERROR_SUCCESS)
        return QString();
    return QString::fromWCharArray(buffer);
}

// Whole mebibytes, rounded down: 1,572,864 bytes give "1".
std::string mebibytes(DWORDLONG bytes)
{
    return std::to_string(bytes / (1024 * 1024));
}

} // namespace

TEST(SystemInfoOnWindows, MemoryIsWhatGlobalMemoryStatusExReports)
{
    const MEMORYSTATUSEX status = memoryStatus();
    // Compared in bytes, without a division, whatever the function's name suggests; the page file
    // total below is a text in mebibytes.
    EXPECT_EQ(MemoryPhysicalMb(), status.ullTotalPhys);
    EXPECT_EQ(TotalPagefileMb(), mebibytes(status.ullTotalPageFile));
    // What can still be committed moves with every allocation on the machine: close is enough.
    const long long available = static_cast<long long>(MemoryVirtualMb());
    // 512 << 20 is 536,870,912 bytes, or 512 MiB of drift either way. The values are made signed
    // first, because an unsigned difference would wrap when the later reading is the smaller.
    EXPECT_LT(std::llabs(available - static_cast<long long>(status.ullAvailPageFile)), 512LL << 20);
    EXPECT_EQ(PagefileMb(), std::to_string(MemoryVirtualMb() / (1024 * 1024)));
}

TEST(SystemInfoOnWindows, ProcessorIsWhatTheSystemAndItsKeyReport)
{
    const SYSTEM_INFO info = nativeSystemInfo();
    EXPECT_EQ(ProcessorCount(), info.dwNumberOfProcessors);
    // The fixed "x64" below holds for this architecture only, so on another one the test stops
    // here.
    ASSERT_EQ(info.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_AMD64);
    EXPECT_EQ(ProcessorArchitect(), "x64");

    const QString name = processorText(L"ProcessorNameString");
    // Without this, two empty names would compare equal and the next check would prove nothing.
    ASSERT_FALSE(name.isEmpty()) << "the processor key names no processor";
    EXPECT_EQ(ProcessorName(), name);

    DWORD mhz = 0;
    DWORD size = sizeof(mhz);
    ASSERT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", L"~MHz",
                  RRF_RT_REG_DWORD, nullptr, &mhz, &size),
        ERROR_SUCCESS);
    EXPECT_EQ(ProcessorMHz(), std::to_string(mhz));
}

TEST(SystemInfoOnWindows, SystemNameAndWordSizes)
{
    EXPECT_EQ(OSName(), "Windows");
    EXPECT_EQ(OSBits(), "64");
    EXPECT_EQ(AppBits(), "64");

    // The extended structure is needed for the service pack numbers and the product type. Its
    // size, set before the call, is what tells GetVersionExW that those fields are there to fill.
    OSVERSIONINFOEXW version{};
    version.dwOSVersionInfoSize = sizeof(version);
    ASSERT_TRUE(GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&version)));
    EXPECT_EQ(SPName(), QString::fromWCharArray(version.szCSDVersion));
    // Major and minor number joined by a dot, so a system without a service pack gives "0.0".
    EXPECT_EQ(SPVersion(), QString("%1.%2").arg(version.wServicePackMajor).arg(version.wServicePackMinor));
    EXPECT_EQ(OSEdition(),
        version.wProductType == VER_NT_WORKSTATION             ? "Workstation"
            : version.wProductType == VER_NT_DOMAIN_CONTROLLER ? "Domain controller"
                                                               : "Server");
}

TEST(SystemInfoOnWindows, MonitorsAreWhatGetSystemMetricsReports)
{
    EXPECT_EQ(MainMonitorWidth(), GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(MainMonitorHeight(), GetSystemMetrics(SM_CYSCREEN));
    EXPECT_EQ(MonitorsCount(), static_cast<unsigned int>(GetSystemMetrics(SM_CMONITORS)));
    // GetSystemMetrics returns 0 when it fails, and two zeros would have passed the comparison
    // above.
    EXPECT_GT(MainMonitorWidth(), 0);
}

namespace {

// The name the display-device query gives the first adapter.
QString displayDeviceName()
{
    DISPLAY_DEVICEW device{};
    // The size must be set before the query. If the query fails, the zeroed structure yields an
    // empty name, which the fallback test checks for.
    device.cb = sizeof(device);
    EnumDisplayDevicesW(nullptr, 0, &device, EDD_GET_DEVICE_INTERFACE_NAME);
    return QString::fromWCharArray(device.DeviceString);
}

// The stand-in wmic.exe prints ZQTUTIL_TEST_STAND_IN_OUTPUT and notes how it was started.
class GraphicsAdapterOnWindows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.isValid());
        ASSERT_TRUE(QFile::exists(standInSystemFolder() + "/wbem/wmic.exe"));
        qputenv("ZQTUTIL_TEST_SYSTEM_FOLDER", standInSystemFolder().toLocal8Bit());
        qputenv("ZQTUTIL_TEST_STAND_IN_LOG", QDir::toNativeSeparators(m_temp.filePath("wmic.txt")).toLocal8Bit());
    }
    // Later tests in this process, and the programs they start, would otherwise inherit these
    // variables. The output variable is set by the tests themselves, not by SetUp.
    void TearDown() override
    {
        for (const char* name :
            {"ZQTUTIL_TEST_SYSTEM_FOLDER", "ZQTUTIL_TEST_STAND_IN_LOG", "ZQTUTIL_TEST_STAND_IN_OUTPUT"})
            qunsetenv(name);
    }

    static QString standInSystemFolder() { return QCoreApplication::applicationDirPath() + "/stand-in-system32"; }

    QTemporaryDir m_temp;
};

} // namespace

TEST_F(GraphicsAdapterOnWindows, TheFirstControllerThatWmicDescribes)
{
    // Laid out as wmic does it: a header line, then one padded line per controller. The expected
    // name shows that the header is skipped, the padding trimmed and the second adapter ignored.
    qputenv("ZQTUTIL_TEST_STAND_IN_OUTPUT", "Description      \r\nStand-in Adapter  \r\nSecond Adapter\r\n");
    EXPECT_EQ(Backend::GraphicsAdapterName().toStdString(), "Stand-in Adapter");
    QFile log(m_temp.filePath("wmic.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> call = log.readAll().trimmed().split('\t');
    ASSERT_EQ(call.size(), 3);
    EXPECT_EQ(QDir::fromNativeSeparators(QString::fromUtf8(call[1])), standInSystemFolder() + "/wbem/wmic.exe")
        << "started by its full path in the system folder";
    // Only the end is compared, so the way the program's own name is written or quoted at the
    // start doesn't matter.
    EXPECT_TRUE(call[2].endsWith(" path win32_VideoController get description")) << call[2].toStdString();
}

// Current Windows 11 has no wmic unless the user adds it.
TEST_F(GraphicsAdapterOnWindows, WithoutWmicOrItsAnswerTheDisplayDevicesNameIt)
{
    const QString expected = displayDeviceName();
    // An empty expected name would match a backend that found nothing at all.
    ASSERT_FALSE(expected.isEmpty()) << "the display-device query names no adapter here";
    struct Case
    {
        const char* name;
        QString systemFolder;
        QByteArray output;
    };
    // Three ways to get no name: a temporary folder without wbem/wmic.exe in it, a wmic that
    // prints nothing, and one whose header is followed by a blank line only. The last must not
    // return "Description" or an empty name.
    const Case cases[] = {
        {"no wmic", m_temp.path(), ""},
        {"wmic prints nothing", standInSystemFolder(), ""},
        {"wmic prints its header alone", standInSystemFolder(), "Description  \r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the folder that SetUp chose, for this case alone; the next round sets both
        // variables again.
        qputenv("ZQTUTIL_TEST_SYSTEM_FOLDER", c.systemFolder.toLocal8Bit());
        qputenv("ZQTUTIL_TEST_STAND_IN_OUTPUT", c.output);
        EXPECT_EQ(Backend::GraphicsAdapterName().toStdString(), expected.toStdString());
    }
}
