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

QList<SystemFactSection> collectSystemFacts();

// True if the command line asks for the console mode ("--info").
bool consoleInfoRequested(int argc, char** argv);
// Prints every section on standard output through the library's console streams;
// returns the process's exit code.
int printSystemFacts();
