#pragma once

/// @file
/// A function as the target of a string-based connect.

#include <Util/Failure.h>
#include <Util/ZQtUtilExport.h>

#include <QObject>

#include <functional>

namespace Zelvan::Util {

/// Makes a function the target of a string-based connect:
/// @code
///     connect(button, SIGNAL(clicked()), new LambdaQt4(f, parent), SLOT(execute()));
/// @endcode
/// The function receives the object whose signal invoked the slot (null when execute()
/// is called directly). It may destroy the LambdaQt4 (or its parent) while it runs.
class ZQTUTIL_EXPORT LambdaQt4 : public QObject
{
    Q_OBJECT
public:
    /// Keeps a copy of `f`; owned by `parent` when it is not null.
    LambdaQt4(const std::function<void(QObject*)>& f, QObject* parent) : QObject(parent), m_function(f) {}

public Q_SLOTS:
    /// Throws std::logic_error "LambdaQt4 use without functor!" when the function is empty.
    void execute() { executeFor(sender()); }

protected:
    /// Runs the function for `source` as the sender; throws as execute() does.
    void executeFor(QObject* source)
    {
        if (!m_function)
            ZQTUTIL_THROW_LOGIC_ERROR("LambdaQt4 use without functor!");
        // A copy runs: the function may destroy this object (with its parent, say).
        const std::function<void(QObject*)> function = m_function;
        function(source);
    }

private:
    std::function<void(QObject*)> m_function;
};

} // namespace Zelvan::Util
