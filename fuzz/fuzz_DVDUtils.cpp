// Disc labels of folder trees made from the input inside the sandbox: a disc folder with
// any case of "VIDEO_TS", beside any mix of the disc's own entries, dot files, thumbnail
// caches and strays. DVDLabel gives the label that the structure calls for.
#include "FuzzInput.h"
#include "FuzzSandbox.h"

#include <Util/DVDUtils.h>

#include <QByteArray>
#include <QString>

#include <clocale>
#include <cstdlib>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A name spelt from the input in a small alphabet: letters of both cases, the disc's
// names' own characters, blanks, non-ASCII text and a character outside the BMP.
std::string spell(FuzzInput& input)
{
    static const char* const s_letters[] = {"a", "V", "i", "D", "E", "o", "_", "T", "s", "A", "U", ".", " ", "\\", "-",
        "\xC3\xA9", "\xE6\x97\xA5", "\xF0\x9F\x98\x80", "0", "b"};
    std::string name;
    for (int count = 1 + input.number<uint8_t>() % 12; count > 0; --count)
        name += s_letters[input.number<uint8_t>() % std::size(s_letters)];
    return name;
}

// "VIDEO_TS" in the case the input picks, or any other name.
std::string videoName(FuzzInput& input)
{
    const uint8_t mask = input.number<uint8_t>();
    if (mask == 0xff)
        return spell(input);
    std::string name = "VIDEO_TS";
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (mask & (1u << i) && name[i] != '_')
            name[i] = char(name[i] - 'A' + 'a');
    }
    return name;
}

std::string siblingName(FuzzInput& input)
{
    static const char* const s_names[] = {"AUDIO_TS", "audio_ts", "Audio_TS", "VIDEO_TS", "Thumbs.db", "thumbs.db",
        "THUMBS.DB", ".directory", ".", "..", "Thumbs.db.bak", "AUDIO_TS "};
    const uint8_t pick = input.number<uint8_t>();
    return pick < std::size(s_names) * 16 ? s_names[pick % std::size(s_names)] : spell(input);
}

bool isVideoName(const std::string& name)
{
    return QString::fromStdString(name).compare(QLatin1String("VIDEO_TS"), Qt::CaseInsensitive) == 0;
}

bool make(const std::string& path, bool folder)
{
    if (folder)
        return ::mkdir(path.c_str(), 0700) == 0;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    return fd >= 0 && ::close(fd) == 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::setlocale(LC_ALL, "C.UTF-8");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    FuzzSandbox& sandbox = FuzzSandbox::instance();
    const std::string run = sandbox.freshFolder("run");
    FuzzInput input(data, size);

    const std::string discName = spell(input);
    const std::string video = videoName(input);
    if (!FuzzSandbox::isName(discName) || !FuzzSandbox::isName(video))
        return 0;
    const std::string disc = sandbox.join(run, {discName});
    FUZZ_REQUIRE(make(disc, true) && make(sandbox.join(disc, {video}), true));

    std::set<std::string> entries{video};
    for (int count = input.number<uint8_t>() % 6; count > 0; --count) {
        const bool folder = input.flag();
        const std::string name = siblingName(input);
        if (FuzzSandbox::isName(name) && entries.insert(name).second)
            FUZZ_REQUIRE(make(sandbox.join(disc, {name}), folder));
    }

    const bool askVideo = input.flag();
    const std::string separator = input.flag() ? "/" : "";
    const std::string asked = (askVideo ? sandbox.join(disc, {video}) : disc) + separator;

    std::string expected = askVideo ? video : discName;
    if (askVideo && isVideoName(video)) {
        bool onlyTheDisc = true;
        for (const std::string& entry : entries) {
            if (entry[0] != '.' && entry != "Thumbs.db" && entry != "VIDEO_TS" && entry != "AUDIO_TS")
                onlyTheDisc = false;
        }
        if (onlyTheDisc)
            expected = discName;
    }
    FUZZ_REQUIRE(Zelvan::Util::DVDLabel(Zelvan::ioPath(asked.c_str())) == expected);
    return 0;
}
