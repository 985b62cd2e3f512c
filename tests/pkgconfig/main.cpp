// Built by scripts/test against the installed package with nothing but
// "pkg-config --cflags --libs ZQtUtil"; exits 0 when the library answers as documented.
#include <Util/Conversions.h>
#include <Util/UnitsAndMeasures.h>

#include <cstdio>

int main()
{
    const QString size =
        Zelvan::Util::FormatFileSize(1536, 2, Zelvan::Util::SizeUnit::Bytes, Zelvan::Util::KiloSize::Binary);
    const QString version =
        Zelvan::Util::GenerateApplicationVisibleVersion(Zelvan::Util::VersionFromString("21.3.0.0", "."));
    const bool ok = size == "1.50 KB" && version == "21.3";
    std::printf("pkg-config consumer: %s\n", ok ? "the installed package works" : "FAILED");
    return ok ? 0 : 1;
}
