/*
 * Shared helpers that turn process-wide or on-screen state into plain values a test can compare,
 * and that put back or end what they start. They depend on their surroundings: a running test, or
 * a QApplication for the dialog run.
 */
#include "support/TestSupport.h"

#include <Util/WindowPlacement.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace ZQtUtilTest {

QString currentTestId()
{
    // Null outside a running test, so this must not be called from static initialisers or main().
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return QString::fromUtf8(info->test_suite_name()) + '.' + QString::fromUtf8(info->name());
}

QStringList treeListing(const QString& folder)
{
    QStringList entries;
    QDirIterator iterator(
        folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (iterator.hasNext())
        entries.append(QDir(folder).relativeFilePath(iterator.next()));
    // QDirIterator promises no order; sorting makes two listings comparable.
    entries.sort();
    return entries;
}

void createEntries(const QString& root, const QStringList& entries)
{
    for (const QString& entry : entries) {
        const QString path = root + '/' + entry;
        if (entry.endsWith('/')) {
            // A failed ASSERT leaves this function, not the calling test, which goes on with the
            // failure recorded.
            ASSERT_TRUE(QDir().mkpath(path)) << path.toStdString();
        } else {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        }
    }
}

// `name` is kept as a pointer, so it must outlive the object, as a string literal does.
ScopedEnvironmentVariable::ScopedEnvironmentVariable(const char* name, const QByteArray& value)
    : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_oldValue(qgetenv(name))
{
    // Null and empty differ: QByteArray() removes the variable, QByteArray("") sets it to nothing.
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable()
{
    if (m_wasSet)
        qputenv(m_name, m_oldValue);
    else
        qunsetenv(m_name);
}

CentredDialogRun execCentred(QDialog* dialog, QWidget* window)
{
    CentredDialogRun run;
    // The dialog is shown and events are processed before exec() starts; exec() makes it
    // the modal widget.
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, dialog, [&run, &waited, dialog] {
        // The order matters: windowHandle() can be null until the dialog has been shown.
        if (QApplication::activeModalWidget() == dialog && dialog->windowHandle()->isExposed()) {
            run.position = dialog->pos();
            run.transientParent = dialog->windowHandle()->transientParent();
            dialog->done(7);
        } else if (waited.elapsed() > 3000) {
            dialog->done(-2);
        }
    });
    // Started before the blocking call below, whose event loop delivers the ticks.
    poll.start(5);
    run.result = Zelvan::Util::ExecDialogInCenterWindow(dialog, window);
    return run;
}

} // namespace ZQtUtilTest
