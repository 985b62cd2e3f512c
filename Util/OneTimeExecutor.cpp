#include "Util/OneTimeExecutor.h"

#include "Util/Failure.h"

#include <QPointer>
#include <QTimer>

namespace Zelvan::Util {

OneTimeExecutor::OneTimeExecutor(int msec, const std::function<void(QObject*)>& f, QObject* parent)
    : LambdaQt4(f, parent)
{
    QTimer::singleShot(msec, this, SLOT(executeOnce()));
}

OneTimeExecutor::OneTimeExecutor(QObject* sender, const char* signal, const std::function<void(QObject*)>& f)
    : LambdaQt4(f, sender)
{
    if (!connect(sender, signal, this, SLOT(executeOnce()), Qt::AutoConnection))
        ZQTUTIL_THROW_LOGIC_ERROR("Failed to connect signal and slot");
}

OneTimeExecutor::~OneTimeExecutor() = default;

void OneTimeExecutor::shot(int msec, const std::function<void(QObject*)>& f, QObject* parent)
{
    new OneTimeExecutor(msec, f, parent);
}

void OneTimeExecutor::executeOnce()
{
    // The function may make the signal fire again: it still runs once.
    QObject* const source = sender();
    if (source)
        disconnect(source, nullptr, this, nullptr);
    // The function may destroy the parent, and this executor with it.
    const QPointer<OneTimeExecutor> self(this);
    executeFor(source);
    delete self.data();
}

} // namespace Zelvan::Util
