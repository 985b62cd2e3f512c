// Built by scripts/check-package against the installed package with nothing but moc and
// "pkg-config --cflags --libs ZQtUtil"; exits 0 when the library answers as documented.
#include "Counter.h"

#include <Util/Conversions.h>
#include <Util/ObjectsConnector.h>
#include <Util/UnitsAndMeasures.h>

#include <cstdio>

int main()
{
    Counter source;
    Counter mirror;
    Zelvan::Util::ObjectsConnector::registerEmitter("pkgconfig.value", &source, SIGNAL(valueChanged(int)));
    Zelvan::Util::ObjectsConnector::registerReceiver("pkgconfig.value", &mirror, SLOT(setValue(int)));
    source.setValue(7);

    const QString size =
        Zelvan::Util::FormatFileSize(1536, 2, Zelvan::Util::SizeUnit::Bytes, Zelvan::Util::KiloSize::Binary);
    const QString version =
        Zelvan::Util::GenerateApplicationVisibleVersion(Zelvan::Util::VersionFromString("21.3.0.0", "."));
    const bool ok = mirror.value() == 7 && size == "1.50 KB" && version == "21.3";
    std::printf("pkg-config consumer: %s\n", ok ? "the installed package works" : "FAILED");
    return ok ? 0 : 1;
}
