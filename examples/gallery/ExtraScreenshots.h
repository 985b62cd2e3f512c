#pragma once

#include <QString>

#include <functional>

class QWidget;

// A page with more to show than itself (the dialogs it opens, the states they pass
// through) implements this beside QWidget, and the screenshot mode pictures those too.
class ExtraScreenshots
{
public:
    // Pictures `widget`, which the page has shown, once it has settled; `name` is a short
    // lower-case tag for the file name ("error", "input-email").
    using Take = std::function<void(const QString& name, QWidget* widget)>;

    virtual ~ExtraScreenshots() = default;

    // Shows each extra view in turn, hands it to `take`, then closes it.
    virtual void takeExtraScreenshots(const Take& take) = 0;
};
