// zqtutil-path-size <path>: prints GetPathSize(path), the way a small program of a user's
// would; bench_FileUtils times it as a whole process beside du.
#include <Util/FileUtils.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zqtutil-path-size <path>\n");
        return 2;
    }
    std::printf("%lld\n", Zelvan::Util::GetPathSize(Zelvan::ioPath(argv[1])));
    return 0;
}
