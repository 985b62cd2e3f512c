#pragma once

/// @file
/// The link opener the host application implements for the library's dialogs.

class QString;

namespace Zelvan::App {

/// Implemented by the host application: opens a link the user clicked in one of the
/// library's dialogs (in a browser, in the application's help, ...).
class ILinksOpener
{
public:
    virtual ~ILinksOpener() = default;
    /// Opens `link`, the target of the clicked anchor as written.
    virtual void OpenLink(const QString& link) = 0;
};

} // namespace Zelvan::App
