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
/// is called directly).
class ZQTUTIL_EXPORT LambdaQt4 : public QObject
{
    Q_OBJECT
public:
    /// Keeps a copy of `f`; owned by `parent` when it is not null.
    LambdaQt4(const std::function<void(QObject*)>& f, QObject* parent) : QObject(parent), m_function(f) {}

public Q_SLOTS:
    /// Throws std::logic_error "LambdaQt4 use without functor!" when the function is empty.
    void execute()
    {
        if (!m_function)
            ZQTUTIL_THROW_LOGIC_ERROR("LambdaQt4 use without functor!");
        m_function(sender());
    }

private:
    std::function<void(QObject*)> m_function;
};

} // namespace Zelvan::Util
