#include <Util/SystemInfo.h>

#include "Util/Platforms/SystemInfoBackend_p.h"
#include "Util/Platforms/linux/GraphicsAdapter_p.h"
#include "Util/Platforms/linux/ProcInfo_p.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <thread>
#include <vector>

using namespace Zelvan::Util;

namespace {

// What another program on this machine prints, trimmed.
QString commandOutput(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Waits at most ten seconds. A program that cannot be started leaves the output empty, so
    // callers check for empty or zero before relying on it.
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QByteArray fileContents(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty array as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The kB figures of /proc/meminfo, read here on their own.
std::map<QString, unsigned long long> meminfoKb()
{
    std::map<QString, unsigned long long> figures;
    // MultilineOption lets ^ and $ match at each line. Lines without the kB unit, and names with
    // characters outside \w such as parentheses, do not match and are left out of the map.
    static const QRegularExpression line(QStringLiteral("^(\\w+):\\s+(\\d+) kB$"), QRegularExpression::MultilineOption);
    auto matches = line.globalMatch(QString::fromLatin1(fileContents(QStringLiteral("/proc/meminfo"))));
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        figures[match.captured(1)] = match.captured(2).toULongLong();
    }
    return figures;
}

bool isDigits(const std::string& text)
{
    // The explicit empty check is needed because all_of is true for an empty range.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

TEST(SystemInfo, TextsWithoutAWindowsCounterpart)
{
    EXPECT_EQ(OSName(), "Linux");
    EXPECT_EQ(OSEdition(), "");
    EXPECT_EQ(SPName(), QString());
    EXPECT_EQ(SPVersion(), "0.0");
}

TEST(SystemInfo, OperatingSystemAndProcessorMatchUname)
{
    const QString machine = commandOutput(QStringLiteral("uname"), {QStringLiteral("-m")});
    ASSERT_FALSE(machine.isEmpty());
    // Maps the machine name from uname to the expected text. An empty text is itself an
    // expectation, as for aarch64, while a machine that is not in the table skips the comparison.
    const std::map<QString, std::string> architectures = {{"x86_64", "x64"}, {"i386", "x86"}, {"i686", "x86"},
        {"aarch64", ""}, {"armv7l", "ARM"}, {"ia64", "Intel Itanium-based"}, {"riscv64", ""}};
    const auto architecture = architectures.find(machine);
    if (architecture != architectures.end()) {
        EXPECT_EQ(ProcessorArchitect(), architecture->second) << machine.toStdString();
    }
    EXPECT_EQ(OSBits(), machine.contains("64") ? "64" : "32") << machine.toStdString();

    const QString osRelease = QString::fromUtf8(fileContents(QStringLiteral("/etc/os-release")));
    // The opening quote is optional and the capture stops at a quote or line end, so
    // VERSION_ID="22.04" and VERSION_ID=22.04 both give 22.04. A system without the entry is not
    // checked.
    const QRegularExpressionMatch versionId =
        QRegularExpression(QStringLiteral("^VERSION_ID=\"?([^\"\\n]*)"), QRegularExpression::MultilineOption)
            .match(osRelease);
    if (versionId.hasMatch()) {
        EXPECT_EQ(OSVersion(), versionId.captured(1));
    }
}

TEST(SystemInfo, ProcessorCountIsTheProcessorsOnline)
{
    const unsigned int online =
        commandOutput(QStringLiteral("getconf"), {QStringLiteral("_NPROCESSORS_ONLN")}).toUInt();
    const unsigned int available = commandOutput(QStringLiteral("nproc"), {}).toUInt();
    ASSERT_GT(available, 0u);
    EXPECT_EQ(ProcessorCount(), online);
    // Those this process may use, fewer under an affinity mask.
    EXPECT_GE(ProcessorCount(), available);
}

TEST(SystemInfo, ProcessorNameAndClockComeFromCpuinfo)
{
    const QByteArray cpuinfo = fileContents(QStringLiteral("/proc/cpuinfo"));
    const QRegularExpressionMatch modelName =
        QRegularExpression(QStringLiteral("^model name\\s*:\\s*(.*)$"), QRegularExpression::MultilineOption)
            .match(QString::fromUtf8(cpuinfo));
    if (modelName.hasMatch()) {
        EXPECT_EQ(ProcessorName(), modelName.captured(1).trimmed());
    }
    if (cpuinfo.contains("cpu MHz")) {
        // The clock can change between two reads, so only the form of the text is checked, not its
        // value.
        EXPECT_TRUE(isDigits(ProcessorMHz())) << ProcessorMHz();
    } else {
        EXPECT_EQ(ProcessorMHz(), "");
    }
}

TEST(SystemInfo, MemoryFiguresAreBytesFromMeminfo)
{
    const std::map<QString, unsigned long long> kb = meminfoKb();
    // Stops the test early when a figure is absent, since at() below would throw on a missing key.
    ASSERT_TRUE(kb.count("MemTotal") && kb.count("SwapTotal") && kb.count("SwapFree") && kb.count("MemAvailable"));

    EXPECT_EQ(MemoryPhysicalMb(), kb.at("MemTotal") * 1024);
    // Multiplication binds tighter than the shift: the kB sum becomes bytes first and then whole
    // MiB, so 3000 kB is 3072000 bytes and gives 2.
    EXPECT_EQ(TotalPagefileMb(), std::to_string((kb.at("MemTotal") + kb.at("SwapTotal")) * 1024 >> 20));

    // A snapshot, so only about what meminfo says now.
    const double available = double(kb.at("MemAvailable") + kb.at("SwapFree")) * 1024;
    // Allows a tenth of the live figure or 512 MiB, whichever is larger. With 16 GiB available
    // that is about 1.6 GiB, with 2 GiB it is 512 MiB.
    EXPECT_NEAR(double(MemoryVirtualMb()), available, std::max(available * 0.1, 512.0 * 1024 * 1024));
    EXPECT_EQ(PagefileMb(), std::to_string(MemoryVirtualMb() >> 20));
}

TEST(SystemInfo, MemoryFiguresAreTakenOnce)
{
    const unsigned long long first = MemoryVirtualMb();
    const std::string firstText = PagefileMb();

    // 256 MiB more in use, page by page.
    const std::size_t size = 256u << 20;
    const std::unique_ptr<char[]> block(new char[size]);
    // Writing to the block makes the kernel back its pages with real memory; new char[] alone
    // leaves them uninitialised and possibly unbacked.
    std::memset(block.get(), 1, size);

    EXPECT_EQ(MemoryVirtualMb(), first);
    EXPECT_EQ(PagefileMb(), firstText);
    // Reading a byte back keeps the block in use past the second reading of the figures.
    EXPECT_EQ(block[size - 1], 1);
}

TEST(SystemInfo, RacingFirstCallsSeeOneSnapshot)
{
    // Sized up front, so the references handed to the threads stay valid. Each thread writes its
    // own element, so no lock is needed.
    std::vector<unsigned long long> seen(8);
    std::vector<std::thread> threads;
    for (unsigned long long& value : seen)
        threads.emplace_back([&value] { value = MemoryVirtualMb(); });
    // Joining before the comparison makes the threads' writes visible here and ends the use of the
    // references.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [&](unsigned long long value) { return value == seen.front(); }));
    EXPECT_EQ(seen.front(), MemoryVirtualMb());
}

TEST(SystemInfo, WholeMebibytesRoundDown)
{
    // Covers both sides of a boundary: 1048575 is one byte short of a MiB and gives 0, 1048576
    // gives 1. The largest value, 2^64 - 1, gives 2^44 - 1, so adding anything before the division
    // would overflow and show up here.
    const std::pair<unsigned long long, std::string> cases[] = {{0, "0"}, {1048575, "0"}, {1048576, "1"},
        {2097151, "1"}, {8589934592ULL, "8192"}, {std::numeric_limits<unsigned long long>::max(), "17592186044415"}};
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(WholeMebibytesText(bytes), text) << bytes;
}

// The sandbox's X server has one 1600x900 screen (tests/CMakeLists.txt).
TEST(SystemInfo, MonitorsOfTheRunningApplication)
{
    EXPECT_EQ(MainMonitorWidth(), 1600);
    EXPECT_EQ(MainMonitorHeight(), 900);
    EXPECT_EQ(MonitorsCount(), 1u);
}

TEST(SystemInfo, GraphicsAdapterOfThisMachine)
{
    const QStringList cards =
        QDir(QStringLiteral("/sys/class/drm")).entryList({QStringLiteral("card?")}, QDir::AllEntries);
    const QString model = GetGPUModel();
    if (cards.isEmpty()) {
        EXPECT_EQ(model, QString());
    } else {
        EXPECT_FALSE(model.isEmpty());
    }
}

TEST(CpuInfo, ValuesOfTheFirstProcessor)
{
    // The sample holds the awkward cases together: trailing blanks after the model, a second colon
    // inside the flags, and a second processor whose values must not be returned.
    const QByteArray x86 = "processor\t: 0\n"
                           "vendor_id\t: GenuineIntel\n"
                           "model name\t: Intel(R) Core(TM) i7 CPU @ 2.80GHz  \n"
                           "cpu MHz\t\t: 2800.499\n"
                           "flags\t\t: fpu: vme\n"
                           "\n"
                           "processor\t: 1\n"
                           "model name\t: Second\n"
                           "cpu MHz\t\t: 1200.000\n";
    EXPECT_EQ(Internal::CpuInfoValue(x86, "model name"), "Intel(R) Core(TM) i7 CPU @ 2.80GHz");
    EXPECT_EQ(Internal::CpuInfoValue(x86, "cpu MHz"), "2800.499");
    EXPECT_EQ(Internal::CpuInfoValue(x86, "flags"), "fpu: vme");
    // The key has to match as a whole; "model" must not pick up the "model name" line.
    EXPECT_EQ(Internal::CpuInfoValue(x86, "model"), "");

    // Many ARM kernels name no model and give no clock.
    const QByteArray arm = "processor\t: 0\nBogoMIPS\t: 48.00\nFeatures\t: fp asimd\n\n"
                           "processor\t: 1\nmodel name\t: only in the second block\n";
    // The name stands only in the second block, so the search has to end with the first processor
    // rather than run on to a later one.
    EXPECT_EQ(Internal::CpuInfoValue(arm, "model name"), "");
    EXPECT_EQ(Internal::CpuInfoValue(arm, "cpu MHz"), "");
    EXPECT_EQ(Internal::CpuInfoValue(QByteArray(), "model name"), "");
}

TEST(CpuInfo, ClockRoundsToWholeMHz)
{
    EXPECT_EQ(Internal::RoundedMHz("2596.122"), 2596u);
    EXPECT_EQ(Internal::RoundedMHz("2596.5"), 2597u);
    EXPECT_EQ(Internal::RoundedMHz("800"), 800u);
    // Empty text, words, negative numbers, nan and a number too large for an unsigned int all give
    // no value instead of a wrong one.
    for (const char* bad : {"", "fast", "-1", "nan", "1e20"})
        EXPECT_EQ(Internal::RoundedMHz(bad), std::nullopt) << bad;
}

TEST(MemInfo, FiguresInBytes)
{
    const QByteArray meminfo = "MemTotal:       24680644 kB\n"
                               "MemTotalX:             1 kB\n"
                               "HugePages_Total:       5\n"
                               "Broken:             many kB\n";
    // Only the exact name counts, not MemTotalX. A line with the kB unit is multiplied by 1024,
    // while a bare count such as HugePages_Total comes back as it stands, here 5.
    EXPECT_EQ(Internal::MemInfoBytes(meminfo, "MemTotal"), 24680644ULL * 1024);
    EXPECT_EQ(Internal::MemInfoBytes(meminfo, "HugePages_Total"), 5u);
    EXPECT_EQ(Internal::MemInfoBytes(meminfo, "MemAvailable"), std::nullopt);
    EXPECT_EQ(Internal::MemInfoBytes(meminfo, "Broken"), std::nullopt);
}

// A made-up /sys/class/drm and PCI id database.
class GraphicsAdapter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_TRUE(QDir(m_folder.path()).mkpath(QStringLiteral("drm")));
        // Indentation carries the meaning: a vendor starts in the first column, its devices follow
        // after one tab, and subsystems of a device after two. The "C 03" line opens a device
        // class, which is not a vendor.
        write(QStringLiteral("pci.ids"),
            "# Vendors, devices and subsystems.\n"
            "#\n"
            "10de  NVIDIA Corporation\n"
            "\t1b80  GP104 [GeForce GTX 1080]\n"
            "\t\t10de 119e  GeForce GTX 1080 Founders Edition\n"
            "\t1b81  GP104 [GeForce GTX 1070]\n"
            "# nee ATI Technologies Inc.\n"
            "1002  Advanced Micro Devices, Inc. [AMD/ATI]\n"
            "\t67df  Ellesmere [Radeon RX 470/480/570/570X/580/580X/590]\n"
            "1234  Technical Corp.\n"
            "\t1111  QEMU Virtual Video Controller\n"
            "C 03  Display controller\n"
            "\t00  VGA compatible controller\n");
    }

    // Creates the parent folders as needed and replaces an existing file, so a test may describe
    // the same card again. It returns void because the ASSERT macros leave the function with a
    // plain return.
    void write(const QString& relative, const QByteArray& contents)
    {
        const QString path = m_folder.filePath(relative);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    // Each id is written with a closing newline, so the lookup has to strip it before using the
    // digits.
    void pciCard(const QString& card, const QByteArray& vendor, const QByteArray& device)
    {
        write("drm/" + card + "/device/vendor", vendor + '\n');
        write("drm/" + card + "/device/device", device + '\n');
    }

    // Takes database names relative to the temporary folder and keeps their order, which decides
    // the one that is used.
    QString name(const QStringList& databases = {QStringLiteral("pci.ids")}) const
    {
        QStringList paths;
        for (const QString& database : databases)
            paths << m_folder.filePath(database);
        return Internal::GraphicsAdapterName(m_folder.filePath(QStringLiteral("drm")), paths);
    }

    QTemporaryDir m_folder;
};

TEST_F(GraphicsAdapter, NoCardGivesTheEmptyText)
{
    EXPECT_EQ(name(), QString());
    write(QStringLiteral("drm/version"), "drm 1.1.0 20060810\n");
    // A render node is not a card, even when it has a vendor file.
    write(QStringLiteral("drm/renderD128/device/vendor"), "0x10de\n");
    EXPECT_EQ(name(), QString());
    EXPECT_EQ(Internal::GraphicsAdapterName(m_folder.filePath(QStringLiteral("missing")), {}), QString());
}

TEST_F(GraphicsAdapter, PciDeviceNamedFromTheDatabase)
{
    struct Case
    {
        const char* vendor;
        const char* device;
        const char* name;
    };
    const Case cases[] = {
        {"0x10de", "0x1b80", "NVIDIA Corporation GP104 [GeForce GTX 1080]"},
        // After a subsystem line of the device before it.
        {"0x10de", "0x1b81", "NVIDIA Corporation GP104 [GeForce GTX 1070]"},
        {"0x1002", "0x67df",
            "Advanced Micro Devices, Inc. [AMD/ATI] Ellesmere [Radeon RX 470/480/570/570X/580/580X/590]"},
        {"0x1234", "0x1111", "Technical Corp. QEMU Virtual Video Controller"},
        // Listed under the next vendor only.
        {"0x10de", "0x67df", "NVIDIA Corporation Device 67df"},
        // A subsystem's id is no device.
        {"0x10de", "0x119e", "NVIDIA Corporation Device 119e"},
        {"0xabcd", "0x0001", "Vendor abcd Device 0001"},
    };
    // card0 is rewritten on each turn, so the lookup has to read the files anew and must not
    // remember an earlier answer.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pciCard(QStringLiteral("card0"), c.vendor, c.device);
        EXPECT_EQ(name(), QString::fromUtf8(c.name));
    }
}

TEST_F(GraphicsAdapter, FirstReadableDatabaseIsUsed)
{
    pciCard(QStringLiteral("card0"), "0x10de", "0x1b80");
    EXPECT_EQ(
        name({QStringLiteral("absent.ids"), QStringLiteral("pci.ids")}), "NVIDIA Corporation GP104 [GeForce GTX 1080]");
    // With no database to read, the name falls back to the bare ids without their 0x prefix.
    EXPECT_EQ(name({QStringLiteral("absent.ids")}), "Vendor 10de Device 1b80");
}

TEST_F(GraphicsAdapter, FirstCardInNumberOrder)
{
    // Sorted as text, card10 would come before card2; by number, card2 wins. The card1 entry is a
    // connector and would win with its 1 if it were taken for a card.
    pciCard(QStringLiteral("card10"), "0x10de", "0x1b80");
    pciCard(QStringLiteral("card2"), "0x1234", "0x1111");
    write(QStringLiteral("drm/card1-HDMI-A-1/device/vendor"), "0x10de\n");
    write(QStringLiteral("drm/card1-HDMI-A-1/device/device"), "0x1b81\n");
    EXPECT_EQ(name(), "Technical Corp. QEMU Virtual Video Controller");

    // A card without a device is passed over.
    ASSERT_TRUE(QDir(m_folder.filePath(QStringLiteral("drm"))).mkpath(QStringLiteral("card0")));
    EXPECT_EQ(name(), "Technical Corp. QEMU Virtual Video Controller");
}

TEST_F(GraphicsAdapter, DeviceOffPciNamedByItsDriver)
{
    // Writing a file inside the driver's folder is just a way to create the folder that the link
    // below points to.
    write(QStringLiteral("drivers/vc4/bind"), "");
    // The device folder gets no vendor or device file, so the name can only come from the driver
    // link, whose target ends in vc4.
    ASSERT_TRUE(QDir(m_folder.filePath(QStringLiteral("drm"))).mkpath(QStringLiteral("card0/device")));
    ASSERT_TRUE(QFile::link(m_folder.filePath(QStringLiteral("drivers/vc4")),
        m_folder.filePath(QStringLiteral("drm/card0/device/driver"))));
    EXPECT_EQ(name(), "vc4");
}
