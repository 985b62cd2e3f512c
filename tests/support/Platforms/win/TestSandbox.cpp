/*
 * Prepares the Windows process for a suite: checks the sandbox words, then points the temporary
 * folder variables at a private folder. Problems are gathered as text in failure instead of being
 * thrown. Separately, settingsStayInSandbox tells whether QSettings would write to a registry the
 * suite was given.
 */
#include "support/TestSandbox.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <windows.h>

#include <algorithm>

namespace ZQtUtilTest {

namespace {

// Wine's ntdll exports its version; Windows' does not.
bool runsUnderWine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

} // namespace

struct TestSandbox::Impl
{
    Impl();

    // Owns the folder, which is deleted together with Impl.
    std::unique_ptr<QTemporaryDir> temporary;
    std::string failure;
};

TestSandbox::Impl::Impl()
{
    for (const std::string& word : sandboxWords()) {
        if (word == "registry") {
            if (!runsUnderWine())
                failure += "the suite writes the registry and the Run key: run it under Wine with a private "
                           "WINEPREFIX (scripts/test does); ";
        } else if (word == "windows") {
            qputenv("QT_QPA_PLATFORM", "windows");
        } else {
            // The loop goes on after a bad word, so one run reports them all.
            failure += "\"" + word + "\" is not a sandbox of Windows; ";
        }
    }

    temporary = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/zqtutil-test-sandbox-XXXXXX"));
    if (!temporary->isValid()) {
        failure += "cannot create the sandbox folder; ";
        return;
    }
    const QByteArray path = QDir::toNativeSeparators(temporary->path()).toLocal8Bit();
    // Both are set because Windows looks at TMP before TEMP, while other programs may read just
    // one.
    qputenv("TEMP", path);
    qputenv("TMP", path);
}

bool settingsStayInSandbox()
{
    const std::vector<std::string> words = sandboxWords();
    // A native-format QSettings names a registry path here; an INI file's path would fail this
    // check.
    return runsUnderWine() && std::find(words.begin(), words.end(), "registry") != words.end()
        && QSettings().fileName().startsWith(QStringLiteral("\\HKEY_CURRENT_USER\\"));
}

TestSandbox::TestSandbox() : m_impl(std::make_unique<Impl>()) {}

// Defaulted here, where Impl is complete, as unique_ptr needs to delete it.
TestSandbox::~TestSandbox() = default;

const std::string& TestSandbox::failure() const
{
    return m_impl->failure;
}

} // namespace ZQtUtilTest
