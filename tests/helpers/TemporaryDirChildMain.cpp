// zqtutil-test-temporary-dir: TemporaryDir makes its choices once per process, so the
// tests run it here, in a process of their own. Each argument is a command, run in order:
//
//   name=TEXT     sets the application name
//   version=TEXT  sets the application version
//   create        makes a TemporaryDir and reports it
//   threads=N     makes N TemporaryDirs on N threads at once and reports each
//   keep          switches auto-removal off for the last one made
//   exists=I      reports whether the folder of the I-th one made (from 0) exists
//   wait          waits until standard input ends (the test closes it, or kills this)
//
// Reports are JSON lines on standard output: {"valid", "path", "error"} for a folder,
// {"exception", "what"} for a construction that threw, {"exists"} for a check. Every
// TemporaryDir lives until the program ends.
#include <Util/TemporaryDir.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using Zelvan::Util::TemporaryDir;

namespace {

std::mutex s_reportMutex;

void report(const QJsonObject& line)
{
    const std::lock_guard<std::mutex> lock(s_reportMutex);
    std::printf("%s\n", QJsonDocument(line).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
}

std::unique_ptr<TemporaryDir> create()
{
    try {
        auto dir = std::make_unique<TemporaryDir>();
        report({{"valid", dir->isValid()}, {"path", dir->path()}, {"error", dir->errorString()}});
        return dir;
    } catch (const std::logic_error& error) {
        report({{"exception", "logic_error"}, {"what", QString::fromUtf8(error.what())}});
    }
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    std::vector<std::unique_ptr<TemporaryDir>> dirs;
    for (const QString& command : application.arguments().mid(1)) {
        const QString verb = command.section('=', 0, 0);
        const QString value = command.section('=', 1);
        if (verb == "name") {
            QCoreApplication::setApplicationName(value);
        } else if (verb == "version") {
            QCoreApplication::setApplicationVersion(value);
        } else if (verb == "create") {
            dirs.push_back(create());
        } else if (verb == "threads") {
            std::vector<std::unique_ptr<TemporaryDir>> made(value.toUInt());
            std::vector<std::thread> threads;
            for (auto& slot : made)
                threads.emplace_back([&slot] { slot = create(); });
            for (std::thread& thread : threads)
                thread.join();
            for (auto& dir : made)
                dirs.push_back(std::move(dir));
        } else if (verb == "keep" && !dirs.empty() && dirs.back()) {
            dirs.back()->setAutoRemove(false);
        } else if (verb == "exists" && value.toUInt() < dirs.size() && dirs[value.toUInt()]) {
            report({{"exists", QFileInfo(dirs[value.toUInt()]->path()).isDir()}});
        } else if (verb == "wait") {
            while (std::fgetc(stdin) != EOF) {}
        } else {
            std::fprintf(stderr, "zqtutil-test-temporary-dir: cannot run \"%s\"\n", qPrintable(command));
            return 2;
        }
    }
    return 0;
}
