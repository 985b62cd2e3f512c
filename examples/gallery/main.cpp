#include "ConsoleInfo.h"
#include "GalleryWindow.h"
#include "pages/BehavioursPage.h"
#include "pages/JobsPage.h"
#include "pages/LoggingPage.h"
#include "pages/MessagingPage.h"
#include "pages/SystemPage.h"
#include "pages/TextAndUnitsPage.h"

#include <Util/QtLogHandler.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QTimer>

#include <glog/logging.h>

#include <cstdio>

namespace {

int runGallery(int argc, char** argv)
{
    // The console mode needs no display.
    if (consoleInfoRequested(argc, argv)) {
        QCoreApplication application(argc, argv);
        return printSystemFacts();
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName("ZQtUtil Gallery");
    QApplication::setOrganizationName("ZQtUtil");
    QApplication::setApplicationVersion("0.1");

    QCommandLineParser parser;
    parser.setApplicationDescription("The ZQtUtil showcase.");
    parser.addHelpOption();
    const QCommandLineOption screenshots(
        "screenshots", "Write a picture of every page into <folder> and quit.", "folder");
    parser.addOption(screenshots);
    parser.addOption({"info", "Print what the library finds about this machine and quit."});
    parser.process(application);

    QFile styleSheet(":/gallery.qss");
    if (styleSheet.open(QIODevice::ReadOnly))
        application.setStyleSheet(QString::fromUtf8(styleSheet.readAll()));

    GalleryWindow window;
    window.addPage(QObject::tr("Messaging"), new MessagingPage);
    window.addPage(QObject::tr("Jobs"), new JobsPage);
    window.addPage(QObject::tr("Text and units"), new TextAndUnitsPage);
    window.addPage(QObject::tr("Logging"), new LoggingPage);
    window.addPage(QObject::tr("Behaviours"), new BehavioursPage);
    window.addPage(QObject::tr("System"), new SystemPage);
    window.show();

    if (parser.isSet(screenshots)) {
        const QString folder = parser.value(screenshots);
        QTimer::singleShot(0, &window, [&window, folder] {
            const bool written = window.writeScreenshots(folder);
            std::printf("gallery: %s %s\n", written ? "pictures of every page written to" : "could not write to",
                qPrintable(folder));
            QApplication::exit(written ? 0 : 1);
        });
    }
    return application.exec();
}

} // namespace

int main(int argc, char** argv)
{
    // As a host application does: glog first, then every Qt message of the process into
    // it. glog already writes to standard error, so Qt's own output is not needed too.
    google::InitGoogleLogging(argv[0]);
    FLAGS_logtostderr = true;
    Zelvan::Util::QtLogHandler& logHandler = Zelvan::Util::QtLogHandler::GetInstance();
    logHandler.SetEnabledForwardIntoPreviousHandler(false);

    const int status = runGallery(argc, argv);

    logHandler.Uninstall();
    google::ShutdownGoogleLogging();
    return status;
}
