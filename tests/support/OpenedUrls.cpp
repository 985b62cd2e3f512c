/*
 * Diverts file: URLs from the desktop into a list until destruction.
 */
#include "support/OpenedUrls.h"

#include <QDesktopServices>

namespace ZQtUtilTest {

OpenedUrls::OpenedUrls()
{
    // Qt finds the slot by this string, so it must match openUrl.
    QDesktopServices::setUrlHandler("file", this, "openUrl");
}

OpenedUrls::~OpenedUrls()
{
    QDesktopServices::unsetUrlHandler("file");
}

void OpenedUrls::openUrl(const QUrl& url)
{
    urls.append(url);
}

} // namespace ZQtUtilTest
