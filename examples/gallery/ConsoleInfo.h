#pragma once

#include <QList>
#include <QString>

// What the library finds out about this machine, as titled sections of named facts:
// printed on the console by "zqtutil-gallery --info" and shown on the System page. A new
// fact is one more entry in its section's function in ConsoleInfo.cpp.
struct SystemFact
{
    QString name;
    QString value;
};

struct SystemFactSection
{
    QString title;
    QList<SystemFact> facts;
};

// The machine and its operating system (SystemInfo), apart: the System page shows it as
// a table of its own.
SystemFactSection collectMachineFacts();
// The process, power, privacy and disc facts.
QList<SystemFactSection> collectSystemFacts();

// True if the command line asks for the console mode ("--info").
bool consoleInfoRequested(int argc, char** argv);
// Prints the machine's section and every other on standard output through the library's console streams;
// returns the process's exit code.
int printSystemFacts();
