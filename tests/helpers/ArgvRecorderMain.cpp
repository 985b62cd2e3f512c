// zqtutil-test-argv-recorder: stands in for a program that a launcher starts. Writes the
// arguments it was started with, its own name (argv[0]) first, each followed by a NUL, to
// the file named by ZQTUTIL_TEST_ARGV_FILE: whole or not at all, so that a test waiting
// for the file never reads half of it.
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    const char* target = std::getenv("ZQTUTIL_TEST_ARGV_FILE");
    if (!target)
        return 2;
    const std::string part = std::string(target) + ".part";
    std::FILE* file = std::fopen(part.c_str(), "wb");
    if (!file)
        return 1;
    bool written = true;
    for (int i = 0; i < argc; ++i)
        written = written && std::fputs(argv[i], file) >= 0 && std::fputc('\0', file) != EOF;
    if (std::fclose(file) != 0 || !written)
        return 1;
    return std::rename(part.c_str(), target) == 0 ? 0 : 1;
}
