/*
 * Carries a function into the forwarder's own thread: Forward emits a signal, and a queued
 * connection back to the same object delivers it to the slot that runs it.
 */
#include "Util/FunctorExecutionForwarder.h"

#include "Util/Failure.h"
#include "Util/ThreadSanitizer_p.h"

namespace Zelvan::Util {

FunctorExecutionForwarder::FunctorExecutionForwarder()
{
    // The queued connection looks the argument type up by the name in the signature.
    qRegisterMetaType<FunctorType>("FunctorType");
    if (!connect(
            this, SIGNAL(ExecuteFunctor(FunctorType)), this, SLOT(OnExecuteFunctor(FunctorType)), Qt::QueuedConnection))
        ZQTUTIL_THROW_LOGIC_ERROR("Failed to connect signal and slot");
}

FunctorExecutionForwarder::~FunctorExecutionForwarder() = default;

void FunctorExecutionForwarder::Forward(FunctorType f) const
{
    // Must come before the emit, since the receiving thread may run the slot before emit returns.
    ThreadSanitizer::happensBefore(this);
    emit ExecuteFunctor(f);
}

void FunctorExecutionForwarder::OnExecuteFunctor(const FunctorType& f)
{
    ThreadSanitizer::happensAfter(this);
    ThreadSanitizer::callQueued(f);
}

} // namespace Zelvan::Util
