/*
 * Gathers facts about the machine and the running process into titled sections of name and value,
 * ready to be shown or printed. Each section has a function that asks the library and turns the
 * answers into text, and the two collect functions hand the sections out. printSystemFacts() puts
 * the machine's section before the others and writes them all to the console, aligned section by
 * section.
 */
#include "ConsoleInfo.h"

#include <Util/DVDUtils.h>
#include <Util/StdStreams.h>
#include <Util/SystemInfo.h>
#include <Util/SystemUtils.h>

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>

using namespace Zelvan::Util;

namespace {

// The functions here belong to no QObject class, so the translation context is named by hand.
// Without a translation Qt returns the text itself.
QString tr(const char* text)
{
    return QCoreApplication::translate("ConsoleInfo", text);
}

QString yesNo(bool value)
{
    return value ? tr("yes") : tr("no");
}

// Asks about this very process, with its own identifier and path, so the last fact shows
// IsProcessRunning() on a program that is known to run.
SystemFactSection processFacts()
{
    const auto id = static_cast<unsigned long>(QCoreApplication::applicationPid());
    const QString program = QCoreApplication::applicationFilePath();
    return {tr("Process"),
        {{tr("identifier"), QString::number(id)}, {tr("program"), program},
            {tr("runs that program"), yesNo(IsProcessRunning(id, program))}}};
}

SystemFactSection powerFacts()
{
    return {tr("Power"),
        {{tr("power-off offered"), yesNo(CanTurnOffSystem())},
            {tr("hibernation offered"), yesNo(CanHibernateSystem())}}};
}

SystemFactSection privacyFacts()
{
    // Only NotApplicable is told apart. Every other status reads "protected", whether access has
    // been granted or not.
    const auto status = [](PrivacyType type) {
        return IsPrivacyAccessGranted(type) == AccessStatus::NotApplicable ? tr("no permission needed")
                                                                           : tr("protected");
    };
    return {tr("Privacy"),
        {{tr("camera"), status(PrivacyType::Camera)}, {tr("microphone"), status(PrivacyType::Microphone)},
            {tr("screen capture"), status(PrivacyType::ScreenCapture)},
            {tr("accessibility"), status(PrivacyType::Accessibility)}}};
}

SystemFactSection discFacts()
{
    SystemFactSection section{tr("Video discs"), {}};
    for (const Zelvan::ioPath& root : MountedDVD())
        section.facts.append({QString::fromStdString(root.utf8string()), QString::fromStdString(DVDLabel(root))});
    // Without a mounted disc one row says so, instead of a title with nothing below it.
    if (section.facts.isEmpty())
        section.facts.append({tr("mounted"), tr("none")});
    return section;
}

// Text of nothing but spaces counts as empty too; other text is returned untrimmed.
QString orEmpty(const QString& value)
{
    return value.trimmed().isEmpty() ? tr("(empty)") : value;
}

QString orEmpty(const std::string& value)
{
    return orEmpty(QString::fromStdString(value));
}

} // namespace

SystemFactSection collectMachineFacts()
{
    // Named by the calls, so that the page reads as a map of the functions.
    return {tr("Machine"),
        {{"GetGPUModel()", orEmpty(GetGPUModel())},
            {"MainMonitorWidth() x MainMonitorHeight()",
                QStringLiteral("%1 x %2").arg(MainMonitorWidth()).arg(MainMonitorHeight())},
            {"MonitorsCount()", QString::number(MonitorsCount())},
            {"MemoryPhysicalMb()", tr("%1 bytes").arg(MemoryPhysicalMb())},
            {"MemoryVirtualMb()", tr("%1 bytes").arg(MemoryVirtualMb())},
            {"PagefileMb() / TotalPagefileMb()",
                tr("%1 / %2 MiB").arg(QString::fromStdString(PagefileMb()), QString::fromStdString(TotalPagefileMb()))},
            {"OSName() OSVersion()", QString::fromStdString(OSName()) + ' ' + OSVersion()},
            {"OSEdition()", orEmpty(OSEdition())},
            {"OSBits() / AppBits()", QString::fromStdString(OSBits() + " / " + AppBits())},
            {"SPName() / SPVersion()", orEmpty(SPName()) + " / " + SPVersion()},
            {"ProcessorArchitect()", orEmpty(ProcessorArchitect())},
            {"ProcessorCount()", QString::number(ProcessorCount())}, {"ProcessorName()", orEmpty(ProcessorName())},
            {"ProcessorMHz()", orEmpty(ProcessorMHz())}}};
}

QList<SystemFactSection> collectSystemFacts()
{
    return {processFacts(), powerFacts(), privacyFacts(), discFacts()};
}

// Looks at the raw arguments because main.cpp asks before it has made an application object. Only
// the exact text "--info" counts, and the program's name is passed over.
bool consoleInfoRequested(int argc, char** argv)
{
    return std::any_of(
        argv + 1, argv + argc, [](const char* argument) { return std::strcmp(argument, "--info") == 0; });
}

int printSystemFacts()
{
    try {
        // Stays alive until the last line is out, as qoutPtr is used only within its scope.
        QtStdStreamsInitializer streams;
        // Whole lines as QStrings only: they go out at once, in order, as UTF-8 or to the
        // console as it is.
        for (const SystemFactSection& section :
            QList<SystemFactSection>{collectMachineFacts()} + collectSystemFacts()) {
            // Measured anew for each section, so a long name widens only its own.
            int width = 0;
            for (const SystemFact& fact : section.facts)
                width = std::max(width, int(fact.name.size()));
            *qoutPtr << section.title + '\n';
            // A negative field width makes arg() pad on the right. Under "Privacy" the longest
            // English name is "screen capture" with 14 characters, so "camera" gets 8 spaces
            // before the two that part the columns.
            for (const SystemFact& fact : section.facts)
                *qoutPtr << QStringLiteral("  %1  %2\n").arg(fact.name, -width).arg(fact.value);
        }
    } catch (const std::exception& e) {
        // Without console streams there is nowhere else to say it.
        std::fprintf(stderr, "zqtutil-gallery: %s\n", e.what());
        return 1;
    }
    return 0;
}
