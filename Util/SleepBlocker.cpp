#include "Util/SleepBlocker.h"

#include "Util/Platforms/SleepBlockerBackend_p.h"

#include <mutex>

namespace Zelvan::Util {

namespace {

// The one block of the system's the process holds for all its blockers.
struct SharedBlock
{
    std::mutex mutex;
    int holders = 0;
    Backend::SleepBlockHandle block;
};

SharedBlock& sharedBlock()
{
    static SharedBlock s_block;
    return s_block;
}

} // namespace

SleepBlocker::SleepBlocker(const QString& reason) noexcept
{
    try {
        SharedBlock& shared = sharedBlock();
        const std::lock_guard<std::mutex> lock(shared.mutex);
        ++shared.holders;
        m_holding = true;
        if (!shared.block)
            shared.block = Backend::BlockSleep(reason);
        m_granted = shared.block != nullptr;
    } catch (...) {
        // Out of memory or threads: the machine may sleep, and the caller is told so.
    }
}

SleepBlocker::~SleepBlocker()
{
    if (!m_holding)
        return;
    SharedBlock& shared = sharedBlock();
    const std::lock_guard<std::mutex> lock(shared.mutex);
    if (--shared.holders == 0)
        shared.block.reset();
}

bool SleepBlocker::IsGranted() const
{
    return m_granted;
}

} // namespace Zelvan::Util
