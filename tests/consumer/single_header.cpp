// Includes one header of the package and is linked with --as-needed, so that it lists only
// libZQtUtil: the libraries that one needs in turn must be found through its own run path.
// Exits 0 when the library answers as documented.
#include <Util/UnitsAndMeasures.h>

#include <cstdio>

int main()
{
    const bool ok = Zelvan::Util::FormatBitrate(320000) == QLatin1String("320 Kbps")
        && Zelvan::Util::FormatDuration(3723004000, false) == QLatin1String("1:02:03.004");
    std::printf("single-header consumer: %s\n", ok ? "the installed package works" : "FAILED");
    return ok ? 0 : 1;
}
