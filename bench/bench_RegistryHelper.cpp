// The registry reader on Linux, on settings files of a million bytes: GetValue of a value
// in the file's first group, followed by 250,000 lines that open a group and never close
// it, beside the same lookup followed by as many ordinary entries of the same length. The
// search for the end of a group's name stays within its line, so a line of either kind
// costs about the same.
#include "support/Comparison.h"

#include <Util/RegistryHelper.h>

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int s_lines = 250000;

// A settings folder of its own for the current user, holding Org/App.conf with `contents`.
class SettingsFolder
{
public:
    explicit SettingsFolder(const QByteArray& contents)
    {
        QFile file(m_folder.filePath("Org/App.conf"));
        m_ready = m_folder.isValid() && QDir().mkpath(m_folder.filePath("Org")) && file.open(QIODevice::WriteOnly)
            && file.write(contents) == contents.size();
    }
    bool ready() const { return m_ready; }
    // Makes the folder the current user's settings folder, and the machine's empty.
    void use() const
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_folder.path()));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_folder.filePath("machine")));
    }

private:
    QTemporaryDir m_folder;
    bool m_ready = false;
};

void LookUp(benchmark::State& state, const QByteArray& lines)
{
    const SettingsFolder folder("[G]\nValue=found\n" + lines);
    if (!folder.ready()) {
        state.SkipWithError("cannot write the settings file");
        return;
    }
    folder.use();
    const Zelvan::Util::RegistryHelper helper({"SOFTWARE\\Org\\App\\G"}, Zelvan::Util::RegistryHelper::CurrentUser);
    QString text;
    for (auto _ : state)
        benchmark::DoNotOptimize(text = helper.GetValue("Value"));
    ZQtUtilBench::result(text.toStdString());
}

void BM_UnclosedGroups(benchmark::State& state)
{
    LookUp(state, QByteArray("[xy\n").repeated(s_lines));
}

void BM_OrdinaryEntries(benchmark::State& state)
{
    LookUp(state, QByteArray("x=y\n").repeated(s_lines));
}

} // namespace

ZQTUTIL_BENCH_COMPARE("GetValue after 1 MB of groups never closed (Linux)", ZQTUTIL_BENCH_RUN(BM_UnclosedGroups),
    "GetValue after 1 MB of ordinary entries", ZQTUTIL_BENCH_RUN(BM_OrdinaryEntries), 2);
