// The launchers' names and quoting on arbitrary names, programs and arguments: whatever a
// rule accepts is written so that an independent reader (tests/support) gets back exactly
// the same program and arguments, and unit names are escaped into plain file names.
#include "FuzzInput.h"

#include "Util/AutoLauncherRules_p.h"

#include "support/LaunchCommandReaders.h"

#include <QByteArray>
#include <QStringList>

#include <glog/logging.h>

#include <cstdlib>

using namespace Zelvan::Util::Internal;

namespace {

// The bytes that SystemdUnitName escaped, read back; nothing if it holds anything but
// the plain characters and \xNN escapes, or does not end in ".service".
std::optional<QByteArray> unescapeUnitName(const QString& unit)
{
    const QString suffix = QStringLiteral(".service");
    if (!unit.endsWith(suffix))
        return std::nullopt;
    const QString stem = unit.left(unit.size() - suffix.size());
    QByteArray bytes;
    for (int i = 0; i < stem.size(); ++i) {
        const QChar c = stem[i];
        if (c == '\\') {
            bool ok = false;
            const int value = stem.mid(i + 2, 2).toInt(&ok, 16);
            if (stem.mid(i + 1, 1) != "x" || stem.mid(i + 2, 2).size() != 2 || !ok)
                return std::nullopt;
            bytes += char(value);
            i += 3;
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' || c == '_'
            || c == '.' || c == '-') {
            bytes += char(c.unicode());
        } else {
            return std::nullopt;
        }
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Refusals are logged; only their result matters here.
    FLAGS_minloglevel = google::GLOG_FATAL;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    const QString name = input.utf16(64);
    const QString program = input.utf16(64);
    QStringList arguments;
    for (int count = input.number<uint8_t>() % 8; count > 0; --count)
        arguments << input.utf16(32);
    const QStringList command = QStringList(program) + arguments;

    if (AcceptDesktopEntryName(name) && AcceptDesktopEntryCommand(program, arguments))
        FUZZ_REQUIRE(ZQtUtilTest::readDesktopEntry(DesktopEntry(name, program, arguments), name) == command);

    if (AcceptUnitName(name)) {
        const QString unit = SystemdUnitName(name);
        FUZZ_REQUIRE(unit.size() <= 255);
        FUZZ_REQUIRE(unescapeUnitName(unit) == name.toUtf8());
        if (AcceptUnitCommand(program, arguments))
            FUZZ_REQUIRE(ZQtUtilTest::readUnit(SystemdUnit(name, program, arguments), name) == command);
    }

    if (!program.contains('"'))
        FUZZ_REQUIRE(ZQtUtilTest::parseWindowsCommandLine(WindowsCommandLine(program, arguments)) == command);
    if (AcceptTaskCommand(name, program, arguments)) {
        const std::optional<QStringList> create =
            ZQtUtilTest::parseWindowsArguments(SchtasksCreateParameters(name, program, arguments));
        FUZZ_REQUIRE(create && create->size() == 10);
        FUZZ_REQUIRE(create->mid(0, 9)
            == QStringList({"/create", "/f", "/sc", "onlogon", "/rl", "highest", "/tn", name, "/tr"}));
        FUZZ_REQUIRE(ZQtUtilTest::parseWindowsCommandLine(create->at(9)) == command);
        FUZZ_REQUIRE(
            ZQtUtilTest::parseWindowsArguments(SchtasksQueryParameters(name)) == QStringList({"/query", "/tn", name}));
        FUZZ_REQUIRE(ZQtUtilTest::parseWindowsArguments(SchtasksDeleteParameters(name))
            == QStringList({"/delete", "/f", "/tn", name}));
    }
    return 0;
}
