#include "GalleryWindow.h"
#include "pages/MessagingPage.h"
#include "pages/SystemPage.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char** argv)
{
    // A picture run must leave the user's own configuration alone (autostart entries and
    // settings among it): it gets a folder of its own before anything reads XDG_CONFIG_HOME.
    std::unique_ptr<QTemporaryDir> pictureRunConfig;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--screenshots") == 0 || std::strncmp(argv[i], "--screenshots=", 14) == 0) {
            pictureRunConfig = std::make_unique<QTemporaryDir>();
            qputenv("XDG_CONFIG_HOME", QFile::encodeName(pictureRunConfig->path()));
            break;
        }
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
    parser.process(application);

    QFile styleSheet(":/gallery.qss");
    if (styleSheet.open(QIODevice::ReadOnly))
        application.setStyleSheet(QString::fromUtf8(styleSheet.readAll()));

    GalleryWindow window;
    window.addPage(QObject::tr("Messaging"), new MessagingPage);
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
