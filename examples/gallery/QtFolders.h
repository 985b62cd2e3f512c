#pragma once

#include <QLibraryInfo>
#include <QString>

// One of Qt's own folders: QLibraryInfo::location() on Qt 5, path() on Qt 6, which
// deprecated the former.
inline QString qtFolder(decltype(QLibraryInfo::LibrariesPath) which)
{
#if QT_VERSION_MAJOR >= 6
    return QLibraryInfo::path(which);
#else
    return QLibraryInfo::location(which);
#endif
}
