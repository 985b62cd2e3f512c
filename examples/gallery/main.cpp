#include "ColorScheme.h"
#include "ConsoleInfo.h"
#include "GalleryWindow.h"
#include "QtFolders.h"
#include "pages/BehavioursPage.h"
#include "pages/DialogsPage.h"
#include "pages/FilesPage.h"
#include "pages/JobsPage.h"
#include "pages/LoggingPage.h"
#include "pages/MessagingPage.h"
#include "pages/SystemPage.h"
#include "pages/TextAndUnitsPage.h"

#include <Util/QtLogHandler.h>
#include <Util/SingleInstance.h>
#include <Util/StyledPalette.h>
#include <Util/Translations.h>
#include <Util/WindowPlacement.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>

#include <glog/logging.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

int runGallery(int argc, char** argv)
{
    // A picture run must leave the user's own configuration alone (autostart entries and
    // settings among it): it gets a folder of its own before anything reads XDG_CONFIG_HOME.
    std::unique_ptr<QTemporaryDir> pictureRunConfig;
    for (int i = 1; i < argc; ++i) {
        if (!pictureRunConfig
            && (std::strcmp(argv[i], "--screenshots") == 0 || std::strncmp(argv[i], "--screenshots=", 14) == 0)) {
            pictureRunConfig = std::make_unique<QTemporaryDir>();
            qputenv("XDG_CONFIG_HOME", QFile::encodeName(pictureRunConfig->path()));
        }
        // Qt reads its scale when the application starts: --scale goes there first.
        if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc)
            qputenv("QT_SCALE_FACTOR", argv[i + 1]);
        else if (std::strncmp(argv[i], "--scale=", 8) == 0)
            qputenv("QT_SCALE_FACTOR", argv[i] + 8);
    }
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // Pictures of more pixels (the "@2x" icons) on screens of more device pixels; Qt 6 always.
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
#endif

    // The console mode needs no display.
    if (consoleInfoRequested(argc, argv)) {
        QCoreApplication application(argc, argv);
        return printSystemFacts();
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName("ZQtUtil Gallery");
    QApplication::setOrganizationName("ZQtUtil");
    QApplication::setApplicationVersion(QStringLiteral(ZQTUTIL_GALLERY_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription("The ZQtUtil showcase.");
    parser.addHelpOption();
    const QCommandLineOption screenshots(
        "screenshots", "Write a picture of every page into <folder> and quit.", "folder");
    parser.addOption(screenshots);
    const QCommandLineOption language(
        "language", "Show the library's texts in <language> (\"de\") instead of the user's.", "language");
    parser.addOption(language);
    parser.addOption({"info", "Print what the library finds about this machine and quit."});
    parser.addOption({"scale", "Draw at <factor> device pixels per pixel, as on a screen of that scale.", "factor"});
    parser.addOption({"dark", "Start with a dark palette, as a desktop in dark mode hands over."});
    parser.addPositionalArgument("arguments", "Handed to the showcase already running, if there is one.");
    parser.process(application);

    // One showcase per user: a later start hands its arguments to the first and ends. A
    // picture run takes no part, so that it runs beside the user's own showcase.
    std::unique_ptr<Zelvan::Util::SingleInstance> instance;
    if (!parser.isSet(screenshots)) {
        instance = std::make_unique<Zelvan::Util::SingleInstance>();
        if (!instance->isPrimary())
            return instance->sendToPrimary(parser.positionalArguments()) ? 0 : 1;
    }

    // The library's texts (and Qt's own, for the standard buttons) in the user's language,
    // before any page makes them. The showcase's own texts stay English.
    if (parser.isSet(language))
        QLocale::setDefault(QLocale(parser.value(language)));
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(), "qtbase", "_", qtFolder(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    QTranslator libraryTexts;
    if (Zelvan::Util::LoadTranslation(libraryTexts))
        QApplication::installTranslator(&libraryTexts);

    // The dark look when the desktop asks for it. Qt 5 on Windows keeps its light palette in
    // dark mode: the parts the sheet does not colour then take a dark one.
    if (parser.isSet("dark"))
        QApplication::setPalette(darkDesktopPalette());
    const bool dark = desktopPrefersDark(QApplication::palette());
    if (dark && !isDarkPalette(QApplication::palette()))
        QApplication::setPalette(darkDesktopPalette());
    application.setStyleSheet(galleryStyleSheet(dark));
    // The style sheet chooses the application's link colour through this widget's properties.
    Zelvan::Util::StyledPalette palette;
    palette.ensurePolished();

    GalleryWindow window;
    Zelvan::Util::SpontaneousDialog::SetMainWindow(&window);
    window.addPage(QObject::tr("Messaging"), new MessagingPage);
    window.addPage(QObject::tr("Jobs"), new JobsPage(instance.get()));
    window.addPage(QObject::tr("Text and units"), new TextAndUnitsPage);
    window.addPage(QObject::tr("Logging"), new LoggingPage);
    window.addPage(QObject::tr("Files"), new FilesPage);
    window.addPage(QObject::tr("Dialogs"), new DialogsPage);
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
    // it. glog writes to standard error itself, so handing the messages on to Qt's own
    // output as well would print each of them twice.
    google::InitGoogleLogging(argv[0]);
    FLAGS_logtostderr = true;
    Zelvan::Util::QtLogHandler& logHandler = Zelvan::Util::QtLogHandler::GetInstance();
    logHandler.SetEnabledForwardIntoPreviousHandler(false);

    const int status = runGallery(argc, argv);

    logHandler.Uninstall();
    google::ShutdownGoogleLogging();
    return status;
}
