// Idle sleep held off by a power request, or where none can be made by the execution state
// of a thread kept for the block.
#include "Util/Platforms/SleepBlockerBackend_p.h"

#include <windows.h>

#include <future>
#include <string>
#include <thread>
#include <utility>

namespace Zelvan::Util::Backend {

namespace {

// A power request marked "system required"; null if the system refused it.
HANDLE makeSystemRequiredRequest(const QString& reason)
{
    std::wstring text = reason.toStdWString();
    REASON_CONTEXT context = {};
    context.Version = POWER_REQUEST_CONTEXT_VERSION;
    context.Flags = POWER_REQUEST_CONTEXT_SIMPLE_STRING;
    context.Reason.SimpleReasonString = text.data();
    const HANDLE request = PowerCreateRequest(&context);
    if (request == INVALID_HANDLE_VALUE)
        return nullptr;
    if (!PowerSetRequest(request, PowerRequestSystemRequired)) {
        CloseHandle(request);
        return nullptr;
    }
    return request;
}

} // namespace

class SleepBlock
{
public:
    explicit SleepBlock(HANDLE request) : m_request(request) {}
    // The execution state belongs to the thread that sets it and ends with it, while
    // blockers come and go on any thread: a thread of its own holds it for the block. The
    // thread owns the promise it answers through: the asking thread may go on, and drop
    // its side, while set_value is still returning.
    explicit SleepBlock(std::promise<bool> granted)
        : m_released(m_release.get_future()), m_keeper([this, granted = std::move(granted)]() mutable {
              const bool set = SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED) != 0;
              granted.set_value(set);
              if (set)
                  m_released.wait();
          })
    {}
    ~SleepBlock()
    {
        if (m_request) {
            PowerClearRequest(m_request, PowerRequestSystemRequired);
            CloseHandle(m_request);
        }
        if (m_keeper.joinable()) {
            m_release.set_value();
            m_keeper.join();
        }
    }

    SleepBlock(const SleepBlock&) = delete;
    SleepBlock& operator=(const SleepBlock&) = delete;

private:
    HANDLE m_request = nullptr;
    std::promise<void> m_release;
    std::future<void> m_released;
    std::thread m_keeper;
};

void SleepBlockDeleter::operator()(SleepBlock* block) const
{
    delete block;
}

SleepBlockHandle BlockSleep(const QString& reason)
{
    if (const HANDLE request = makeSystemRequiredRequest(reason))
        return SleepBlockHandle(new SleepBlock(request));
    std::promise<bool> granted;
    std::future<bool> answer = granted.get_future();
    SleepBlockHandle block(new SleepBlock(std::move(granted)));
    return answer.get() ? std::move(block) : nullptr;
}

} // namespace Zelvan::Util::Backend
