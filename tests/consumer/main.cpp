// Uses one class of each installed library through the package's targets only, and
// exits 0 when they work together.
#include <Base/Filesystem/ioPath.h>
#include <Base/Version/Version.h>
#include <Base/Widget/StyleHelpers.h>
#include <Util/FunctorExecutionForwarder.h>
#include <Util/ObjectsConnector.h>
#include <Util/Translations.h>
#include <Util/UnitsAndMeasures.h>
#include <Util/WidgetStyle.h>

#include <QApplication>
#include <QLabel>
#include <QMetaEnum>
#include <QSlider>
#include <QTimer>
#include <QTranslator>

#include <cstdio>

// Sends a slider's value to a label through a named connection, marks the label with style
// properties, and parses a version and a path. It then runs the event loop for a forwarded functor
// and loads the translations. The results are gathered into one flag that decides the printed line
// and the exit code.
int main(int argc, char** argv)
{
    QApplication application(argc, argv);

    QSlider slider;
    QLabel label;
    Zelvan::Util::ObjectsConnector::registerEmitter("consumer.value", &slider, SIGNAL(valueChanged(int)));
    Zelvan::Util::ObjectsConnector::registerReceiver("consumer.value", &label, SLOT(setNum(int)));
    // Set after both ends are registered, since a signal sent earlier would never reach the label.
    slider.setValue(7);

    Util::applyStyleHint(&label, "normal");
    Zelvan::Util::ApplyMessageLevel(&label, Zelvan::Util::MessageLevel::Warning);
    const Zelvan::Core::Version version = Zelvan::Core::Util::VersionFromString("21.3", ".");
    const Zelvan::ioPath path("/opt/app/bin");

    Zelvan::Util::FunctorExecutionForwarder forwarder;
    bool forwarded = false;
    forwarder.Forward([&] {
        forwarded = true;
        QApplication::quit();
    });
    // Bounds the wait: if the functor never runs, the loop still ends after five seconds and the
    // program reports a failure instead of hanging.
    QTimer::singleShot(5000, &application, &QApplication::quit);
    application.exec();

    // The German catalogue, both as the library carries it and as the package installs it.
    QTranslator carried;
    QTranslator installed;
    // The order matters: the carried catalogue is installed before FormatBitrate is called, as the
    // German text depends on it. The installed one is only asked directly, so it cannot stand in
    // for the other.
    const bool translated = Zelvan::Util::LoadTranslation(carried, QLocale(QLocale::German))
        && installed.load("zqtutil_de", CONSUMER_TRANSLATIONS_DIR) && QCoreApplication::installTranslator(&carried)
        && Zelvan::Util::FormatBitrate(128000) == "128 kbit/s"
        && installed.translate("Zelvan::Util::AlertBox", "Error") == "Fehler";

    // The label shows "7" only if the slider's signal arrived.
    const bool ok = label.text() == "7" && label.property("styleHint").toString() == "normal"
        && Zelvan::Util::GetMessageLevel(&label) == Zelvan::Util::MessageLevel::Warning
        && QMetaEnum::fromType<Zelvan::Util::MessageLevel>().valueToKey(3) == QByteArray("Error")
        && version.majorNumber == 21 && path.parent_path().utf8string() == "/opt/app" && forwarded && translated;
    std::printf(
        "consumer: %s (%s, Qt %s)\n", ok ? "the installed package works" : "FAILED", CONSUMER_PACKAGE, qVersion());
    return ok ? 0 : 1;
}
