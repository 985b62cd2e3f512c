#pragma once

/// @file
/// Observer lists: a publisher interface and its thread-safe synchronous implementation.

#include <algorithm>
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

/// A thread-safe list of observers, called in subscription order. Changes to the list made
/// while observers are being called (by them or by other threads) take effect from the next
/// notification; an observer may notify again on the same thread.
template <class T>
class EventHandlerList<T, SyncExecutePolicy> : public virtual EventPublisher<T>
{
public:
    /// Null is ignored; an observer already subscribed is not added twice.
    void Subscribe(T* observer) override
    {
        if (!observer)
            return;
        std::lock_guard<std::recursive_mutex> lock(m_listMutex);
        if (std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
            m_observers.push_back(observer);
    }

    /// Null and observers not subscribed are ignored.
    void Unsubscribe(T* observer) override
    {
        if (!observer)
            return;
        std::lock_guard<std::recursive_mutex> lock(m_listMutex);
        const auto found = std::find(m_observers.begin(), m_observers.end(), observer);
        if (found != m_observers.end())
            m_observers.erase(found);
    }

    /// Calls (observer->*member)(arguments...) for every observer subscribed now.
    template <class... Parameters, class... Arguments>
    void Notify(void (T::*member)(Parameters...), const Arguments&... arguments)
    {
        std::vector<T*> observers;
        {
            std::lock_guard<std::recursive_mutex> lock(m_listMutex);
            observers = m_observers;
        }
        std::lock_guard<std::recursive_mutex> lock(m_notifyMutex);
        for (T* observer : observers)
            (observer->*member)(arguments...);
    }

private:
    std::vector<T*> m_observers;
    std::recursive_mutex m_listMutex;
    std::recursive_mutex m_notifyMutex;
};

} // namespace Zelvan::Core
