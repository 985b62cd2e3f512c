#pragma once

/// @file
/// A function taking an int as the target of a string-based connect.

#include <Util/Failure.h>
#include <Util/ZQtUtilExport.h>

#include <QObject>

#include <functional>

namespace Zelvan::Util {

/// LambdaQt4 for signals with one int argument:
/// @code
///     connect(spinBox, SIGNAL(valueChanged(int)), new LambdaQt4WithIntParameter(f, parent),
///             SLOT(execute(int)));
/// @endcode
class ZQTUTIL_EXPORT LambdaQt4WithIntParameter : public QObject
{
    Q_OBJECT
public:
    /// Keeps a copy of `f`; owned by `parent` when it is not null. `f` receives the sender
    /// and the signal's argument.
    LambdaQt4WithIntParameter(const std::function<void(QObject*, int)>& f, QObject* parent)
        : QObject(parent), m_function(f)
    {}

public Q_SLOTS:
    /// Throws std::logic_error "LambdaQt4WithIntParameter use without functor!" when the
    /// function is empty.
    void execute(int inputParam)
    {
        if (!m_function)
            ZQTUTIL_THROW_LOGIC_ERROR("LambdaQt4WithIntParameter use without functor!");
        // A copy runs: the function may destroy this object (with its parent, say).
        const std::function<void(QObject*, int)> function = m_function;
        function(sender(), inputParam);
    }

private:
    std::function<void(QObject*, int)> m_function;
};

} // namespace Zelvan::Util
