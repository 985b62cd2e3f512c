/*
 * Runs the linked benchmarks, on Qt's offscreen platform unless the environment names another.
 */
#include "support/Comparison.h"

#include <QByteArray>
#include <QtGlobal>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return ZQtUtilBench::runBenchmarks(argc, argv);
}
