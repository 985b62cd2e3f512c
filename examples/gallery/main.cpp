#include "GalleryWindow.h"
#include "pages/FilesPage.h"
#include "pages/MessagingPage.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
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
    window.addPage(QObject::tr("Files"), new FilesPage);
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
