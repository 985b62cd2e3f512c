/*
 * Checks a list of observers for its order of calls, its handling of duplicates and null, and
 * changes made while a notification runs. Observers append their name and the event to one
 * journal, so comparing the journal shows who was called and in what order. An observer's optional
 * action runs inside the notification and alters, destroys or re-enters the list from there. The
 * last test works on one list from four threads at once and then counts who is still subscribed.
 */
#include <Base/Core/EventHandlerList.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

class IObserver
{
public:
    virtual ~IObserver() = default;
    virtual void OnEvent(const std::string& what) = 0;
};

using Publisher = Zelvan::Core::EventHandlerList<IObserver, Zelvan::Core::SyncExecutePolicy>;

// Writes its name and the event into a shared journal; may run an action while notified.
class Observer : public IObserver
{
public:
    Observer(std::string name, std::vector<std::string>& journal) : m_name(std::move(name)), m_journal(journal) {}
    void OnEvent(const std::string& what) override
    {
        // Written before the action runs, so the entry stands whatever the action destroys.
        m_journal.push_back(m_name + ":" + what);
        if (onEvent)
            onEvent();
    }
    std::function<void()> onEvent;

private:
    std::string m_name;
    std::vector<std::string>& m_journal;
};

class EventHandlerListTest : public ::testing::Test
{
protected:
    // Declared ahead of the observers, which keep a reference to it.
    std::vector<std::string> journal;
    Publisher publisher;
    Observer a{"a", journal};
    Observer b{"b", journal};
    Observer c{"c", journal};
};

} // namespace

TEST_F(EventHandlerListTest, NotifiesInSubscriptionOrder)
{
    // Subscribed out of alphabetical and declaration order, so that a list sorted by name or
    // address could not pass.
    publisher.Subscribe(&c);
    publisher.Subscribe(&a);
    publisher.Subscribe(&b);
    publisher.Notify(&IObserver::OnEvent, std::string("x"));
    EXPECT_EQ(journal, (std::vector<std::string>{"c:x", "a:x", "b:x"}));
}

TEST_F(EventHandlerListTest, SubscribesOnceAndIgnoresNull)
{
    publisher.Subscribe(&a);
    publisher.Subscribe(&a);
    publisher.Subscribe(nullptr);
    // Removing null or an observer that was never subscribed changes nothing.
    publisher.Unsubscribe(nullptr);
    publisher.Unsubscribe(&b);
    publisher.Notify(&IObserver::OnEvent, std::string("x"));
    EXPECT_EQ(journal, (std::vector<std::string>{"a:x"}));

    // One removal is enough although `a` was subscribed twice.
    publisher.Unsubscribe(&a);
    publisher.Notify(&IObserver::OnEvent, std::string("y"));
    EXPECT_EQ(journal, (std::vector<std::string>{"a:x"}));
}

TEST_F(EventHandlerListTest, SubscriptionsDuringNotificationApplyFromTheNextOneRemovalsAtOnce)
{
    publisher.Subscribe(&a);
    publisher.Subscribe(&b);
    // Runs while `a` handles "1": `b` is removed before its turn and gets nothing, `c` is added
    // but has to wait for "2".
    a.onEvent = [this] {
        publisher.Unsubscribe(&b);
        publisher.Subscribe(&c);
        a.onEvent = nullptr;
    };
    publisher.Notify(&IObserver::OnEvent, std::string("1"));
    publisher.Notify(&IObserver::OnEvent, std::string("2"));
    EXPECT_EQ(journal, (std::vector<std::string>{"a:1", "a:2", "c:2"}));
}

TEST(EventHandlerList, AnObserverMayDestroyAnotherOrTheList)
{
    // Under AddressSanitizer, a call of the destroyed one would be a use after free.
    struct Case
    {
        const char* name;
        bool destroyList; // else the second observer, after unsubscribing it
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"another observer", false, {"a:x", "c:x"}},
        {"the list", true, {"a:x"}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> journal;
        auto publisher = std::make_unique<Publisher>();
        Observer a{"a", journal};
        auto b = std::make_unique<Observer>("b", journal);
        Observer c{"c", journal};
        for (Observer* observer : {&a, b.get(), &c})
            publisher->Subscribe(observer);
        a.onEvent = [&] {
            if (row.destroyList) {
                publisher.reset();
            } else {
                publisher->Unsubscribe(b.get());
                b.reset();
            }
        };
        // The action may empty `publisher` while Notify() is still running, so the call goes
        // through a plain pointer.
        Publisher* const raw = publisher.get();
        raw->Notify(&IObserver::OnEvent, std::string("x"));
        EXPECT_EQ(journal, row.expected);
    }
}

// The nested notification runs to its end inside the outer one. A list that held a plain mutex
// while calling observers would hang here.
TEST_F(EventHandlerListTest, ObserverMayNotifyAgainOnTheSameThread)
{
    publisher.Subscribe(&a);
    a.onEvent = [this] {
        a.onEvent = nullptr;
        publisher.Notify(&IObserver::OnEvent, std::string("nested"));
    };
    publisher.Notify(&IObserver::OnEvent, std::string("outer"));
    EXPECT_EQ(journal, (std::vector<std::string>{"a:outer", "a:nested"}));
}

// Every thread subscribes its observers, notifies, and removes every other one of them
// again, while the others do the same.
TEST(EventHandlerListThreads, SubscriptionsAndRemovalsFromManyThreadsAreAllKept)
{
    class Counter : public IObserver
    {
    public:
        void OnEvent(const std::string&) override { ++calls; }
        // Atomic, since notifications from several threads may reach the same counter at once.
        std::atomic<int> calls{0};
    };
    Publisher publisher;
    std::vector<Counter> counters(64);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            // Thread t takes counters t, t + 4, t + 8 and so on, so no two threads share one.
            // Threads 1 and 3 hold the odd indices and remove theirs again.
            for (std::size_t i = t; i < counters.size(); i += 4) {
                publisher.Subscribe(&counters[i]);
                publisher.Notify(&IObserver::OnEvent, std::string("tick"));
                if (i % 2 == 1)
                    publisher.Unsubscribe(&counters[i]);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    // Earlier ticks depend on timing; after the join the counts start afresh, and just the final
    // notification is judged.
    for (Counter& counter : counters)
        counter.calls = 0;
    publisher.Notify(&IObserver::OnEvent, std::string("final"));
    for (std::size_t i = 0; i < counters.size(); ++i)
        EXPECT_EQ(counters[i].calls, i % 2 == 1 ? 0 : 1) << i;
}
