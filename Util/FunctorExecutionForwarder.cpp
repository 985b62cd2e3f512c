#include "Util/FunctorExecutionForwarder.h"

#include "Util/Failure.h"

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
    emit ExecuteFunctor(f);
}

void FunctorExecutionForwarder::OnExecuteFunctor(const FunctorType& f)
{
    if (f)
        f();
}

} // namespace Zelvan::Util
