#pragma once

/// @file
/// Observer lists: a publisher interface and its thread-safe synchronous implementation.

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace Zelvan::Core {

/// Something observers of type T can subscribe to.
template <class T>
class EventPublisher
{
public:
    /// Adds `observer` (not owned) to those notified.
    virtual void Subscribe(T* observer) = 0;
    /// Removes `observer` from those notified.
    virtual void Unsubscribe(T* observer) = 0;
    virtual ~EventPublisher() = default;
};

/// Execution policy: observers are called synchronously on the notifying thread.
struct SyncExecutePolicy
{
};

template <class T, class ExecutePolicy>
class EventHandlerList;

/// A thread-safe list of observers, called in subscription order. An observer subscribed
/// while observers are being called (by them or by other threads) is called from the next
/// notification on; one unsubscribed meanwhile is not called any more, so an observer may
/// unsubscribe and destroy another. An observer may notify again on the same thread, and
/// may destroy the list: the notification then ends.
template <class T>
class EventHandlerList<T, SyncExecutePolicy> : public virtual EventPublisher<T>
{
public:
    EventHandlerList() = default;
    ~EventHandlerList() override
    {
        std::lock_guard<std::recursive_mutex> lock(m_state->listMutex);
        m_state->destroyed = true;
    }

    EventHandlerList(const EventHandlerList&) = delete;
    EventHandlerList& operator=(const EventHandlerList&) = delete;

    /// Null is ignored; an observer already subscribed is not added twice.
    void Subscribe(T* observer) override
    {
        if (!observer)
            return;
        std::lock_guard<std::recursive_mutex> lock(m_state->listMutex);
        if (!m_state->contains(observer))
            m_state->observers.push_back(observer);
    }

    /// Null and observers not subscribed are ignored.
    void Unsubscribe(T* observer) override
    {
        if (!observer)
            return;
        std::lock_guard<std::recursive_mutex> lock(m_state->listMutex);
        const auto found = std::find(m_state->observers.begin(), m_state->observers.end(), observer);
        if (found != m_state->observers.end())
            m_state->observers.erase(found);
    }

    /// Calls (observer->*member)(arguments...) for every observer subscribed now and still
    /// subscribed when its turn comes.
    template <class... Parameters, class... Arguments>
    void Notify(void (T::*member)(Parameters...), const Arguments&... arguments)
    {
        // Held here, so that the state outlives a list that an observer destroys.
        const std::shared_ptr<State> state = m_state;
        std::vector<T*> observers;
        {
            std::lock_guard<std::recursive_mutex> lock(state->listMutex);
            observers = state->observers;
        }
        std::lock_guard<std::recursive_mutex> lock(state->notifyMutex);
        for (T* observer : observers) {
            {
                std::lock_guard<std::recursive_mutex> listLock(state->listMutex);
                if (state->destroyed)
                    return;
                if (!state->contains(observer))
                    continue;
            }
            (observer->*member)(arguments...);
        }
    }

private:
    struct State
    {
        bool contains(T* observer) const
        {
            return std::find(observers.begin(), observers.end(), observer) != observers.end();
        }

        std::vector<T*> observers;
        bool destroyed = false;
        std::recursive_mutex listMutex;
        std::recursive_mutex notifyMutex;
    };

    const std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace Zelvan::Core
