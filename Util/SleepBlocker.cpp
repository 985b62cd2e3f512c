#include "Util/SleepBlocker.h"

#include "Util/Platforms/SleepBlockerBackend_p.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace Zelvan::Util {

namespace {

// One request for the system's block, and its answer once it came.
struct Request
{
    bool answered = false;
    bool granted = false;
};

// The one block of the system's the process holds for all its blockers. The system is asked
// outside the lock, so that a slow answer holds up no other thread: a blocker made meanwhile
// shares the request being asked, and one that ends meanwhile only leaves.
struct SharedBlock
{
    std::mutex mutex;
    std::condition_variable answered;
    int holders = 0;
    Backend::SleepBlockHandle block;
    // The request being asked, while one is.
    std::shared_ptr<Request> asking;
    // The blockers made while a request was being asked, each with that request. The
    // blocker's own layout is that of the released library, so their link is kept here.
    std::unordered_map<const SleepBlocker*, std::shared_ptr<const Request>> sharing;
};

SharedBlock& sharedBlock()
{
    static SharedBlock s_block;
    return s_block;
}

// Whatever the backend throws (out of memory or threads) counts as a refusal.
Backend::SleepBlockHandle askTheSystem(const QString& reason) noexcept
{
    try {
        return Backend::BlockSleep(reason);
    } catch (...) {
        return nullptr;
    }
}

} // namespace

SleepBlocker::SleepBlocker(const QString& reason) noexcept
{
    try {
        SharedBlock& shared = sharedBlock();
        std::shared_ptr<Request> request;
        {
            const std::lock_guard<std::mutex> lock(shared.mutex);
            if (shared.asking) {
                shared.sharing.emplace(this, shared.asking);
            } else if (!shared.block) {
                request = std::make_shared<Request>();
                shared.asking = request;
            }
            ++shared.holders;
            m_holding = true;
            m_granted = shared.block != nullptr;
            if (!request)
                return;
        }
        Backend::SleepBlockHandle block = askTheSystem(reason);
        const bool granted = block != nullptr;
        {
            const std::lock_guard<std::mutex> lock(shared.mutex);
            // This blocker still holds its place, so the process has not given a block back
            // meanwhile, and none was taken: this request was the only one.
            shared.block = std::move(block);
            request->answered = true;
            request->granted = granted;
            shared.asking.reset();
        }
        shared.answered.notify_all();
        m_granted = granted;
    } catch (...) {
        // Out of memory: the machine may sleep, and the caller is told so.
    }
}

SleepBlocker::~SleepBlocker()
{
    if (!m_holding)
        return;
    SharedBlock& shared = sharedBlock();
    // Given back outside the lock too (the portal's request is closed with a call).
    Backend::SleepBlockHandle released;
    const std::lock_guard<std::mutex> lock(shared.mutex);
    shared.sharing.erase(this);
    if (--shared.holders == 0)
        released = std::move(shared.block);
}

bool SleepBlocker::IsGranted() const
{
    if (m_granted || !m_holding)
        return m_granted;
    SharedBlock& shared = sharedBlock();
    std::unique_lock<std::mutex> lock(shared.mutex);
    const auto sharing = shared.sharing.find(this);
    if (sharing == shared.sharing.end())
        return false;
    const std::shared_ptr<const Request> request = sharing->second;
    shared.answered.wait(lock, [&] { return request->answered; });
    return request->granted;
}

} // namespace Zelvan::Util
