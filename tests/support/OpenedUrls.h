#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

namespace ZQtUtilTest {

// While it lives, takes every file: URL the desktop would open (QDesktopServices::openUrl),
// so that no real file manager ever starts, and keeps them in order.
class OpenedUrls : public QObject
{
    Q_OBJECT
public:
    OpenedUrls();
    ~OpenedUrls() override;

    QList<QUrl> urls;

public slots:
    void openUrl(const QUrl& url);
};

} // namespace ZQtUtilTest
