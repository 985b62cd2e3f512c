/*
 * Tests the helpers that run a caller's function later or at a signal. FunctorExecutionForwarder
 * queues it for the event loop of the thread the forwarder lives in, LambdaQt4 and its int variant
 * run it as a slot, and OneTimeExecutor runs it once, at a signal or after a delay. The functions
 * write to locals captured by reference, and the tests turn the event loop before they look at the
 * results. The table at the end runs the slot and one-time helpers with functions that destroy
 * their owner or fire the signal again.
 */
#include <Util/FunctorExecutionForwarder.h>
#include <Util/LambdaQt4.h>
#include <Util/LambdaQt4WithIntParameter.h>
#include <Util/OneTimeExecutor.h>

#include "support/QtVersions.h"

#include <QMetaMethod>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QThread>

#include <boost/exception/get_error_info.hpp>
#include <boost/throw_exception.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

using Zelvan::Util::FunctorExecutionForwarder;
using Zelvan::Util::LambdaQt4;
using Zelvan::Util::LambdaQt4WithIntParameter;
using Zelvan::Util::OneTimeExecutor;

namespace {

// A started QThread that is quit and joined on destruction.
struct WorkerThread
{
    // QThread's default run() starts an event loop, which queued calls need in order to be
    // delivered.
    QThread thread;
    WorkerThread() { thread.start(); }
    ~WorkerThread()
    {
        // quit() ends the event loop and wait() blocks until the thread has finished; destroying a
        // QThread that still runs would abort the program.
        thread.quit();
        thread.wait();
    }
};

} // namespace

TEST(FunctorExecutionForwarder, RunsOnALaterPassOfTheEventLoop)
{
    FunctorExecutionForwarder forwarder;
    std::vector<int> order;
    forwarder.Forward([&] { order.push_back(1); });
    forwarder.Forward([&] { order.push_back(2); });
    forwarder.Forward([&] { order.push_back(3); });
    EXPECT_TRUE(order.empty()) << "nothing runs inside Forward";

    // One pass delivers all three, in the order they were queued.
    QCoreApplication::processEvents();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(FunctorExecutionForwarder, RunsInTheThreadItLivesIn)
{
    WorkerThread worker;
    FunctorExecutionForwarder forwarder;
    // An object's queued calls are delivered in the thread it lives in, so from here on they
    // belong to the worker's loop, although Forward is still called from the main thread.
    forwarder.moveToThread(&worker.thread);

    // Atomic because the worker writes it while the main thread polls it.
    std::atomic<QThread*> ranIn{nullptr};
    forwarder.Forward([&] { ranIn = QThread::currentThread(); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return ranIn.load() != nullptr; }));
    EXPECT_EQ(ranIn.load(), &worker.thread);
}

TEST(FunctorExecutionForwarder, KeepsTheOrderOfAnotherThreadsCalls)
{
    FunctorExecutionForwarder forwarder;
    // Needs no lock: the sender thread only queues, and the functions that append run in the main
    // thread.
    std::vector<int> order;
    std::unique_ptr<QThread> sender(QThread::create([&] {
        for (int i = 0; i < 1000; ++i)
            forwarder.Forward([&order, i] {
                EXPECT_EQ(QThread::currentThread(), qApp->thread());
                order.push_back(i);
            });
    }));
    sender->start();
    // Blocks without turning the main event loop, so all 1000 functions are queued before the
    // first one runs.
    ASSERT_TRUE(sender->wait(10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return order.size() == 1000; }));
    for (int i = 0; i < int(order.size()); ++i)
        ASSERT_EQ(order[i], i);
}

TEST(FunctorExecutionForwarder, DestroyedForwarderDropsQueuedFunctions)
{
    auto forwarder = std::make_unique<FunctorExecutionForwarder>();
    // The use count shows whether the queued copy of the function is alive: 2 with the local
    // pointer and the captured one, 1 once the copy is gone.
    auto witness = std::make_shared<int>(0);
    bool ran = false;
    forwarder->Forward([&ran, witness] { ran = true; });
    ASSERT_EQ(witness.use_count(), 2) << "the queued event holds a copy";

    // Qt discards the events still posted to an object when the object is destroyed, and their
    // arguments go with them.
    forwarder.reset();
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
    EXPECT_EQ(witness.use_count(), 1) << "the dropped copy was destroyed";
}

TEST(FunctorExecutionForwarder, EmptyFunctionIsDropped)
{
    FunctorExecutionForwarder forwarder;
    // Calling an empty std::function throws std::bad_function_call, so the test passes if nothing
    // escapes from processEvents.
    forwarder.Forward(FunctorExecutionForwarder::FunctorType());
    QCoreApplication::processEvents();
}

TEST(FunctorExecutionForwarder, MetaObjectAndFunctorType)
{
    FunctorExecutionForwarder forwarder;
    // A queued connection can copy its arguments only if their type is registered; the forwarder
    // has to be constructed before this lookup.
    const int functorType = ZQtUtilTest::metaTypeId("FunctorType");
    ASSERT_NE(functorType, int(QMetaType::UnknownType)) << "registered by the constructor";
    // Qt 6 names every type by its C++ spelling and keeps "FunctorType" as an alias of it.
    EXPECT_EQ(ZQtUtilTest::metaTypeName(functorType),
        ZQtUtilTest::byQtVersion<QByteArray>("FunctorType", "std::function<void()>"));
    const QMetaObject& meta = FunctorExecutionForwarder::staticMetaObject;
    EXPECT_STREQ(meta.className(), "Zelvan::Util::FunctorExecutionForwarder");
    // methodCount includes what QObject brings along and methodOffset is the first index of the
    // class itself, so the difference counts its own methods.
    ASSERT_EQ(meta.methodCount() - meta.methodOffset(), 2);
    const QMetaMethod signal = meta.method(meta.methodOffset());
    EXPECT_EQ(signal.methodSignature(), "ExecuteFunctor(FunctorType)");
    EXPECT_EQ(signal.methodType(), QMetaMethod::Signal);
    // The meta-object lists signals before slots, which puts the slot second.
    const QMetaMethod slot = meta.method(meta.methodOffset() + 1);
    EXPECT_EQ(slot.methodSignature(), "OnExecuteFunctor(FunctorType)");
    EXPECT_EQ(slot.methodType(), QMetaMethod::Slot);
    EXPECT_EQ(slot.access(), QMetaMethod::Private);
}

TEST(LambdaQt4, ReceivesTheSender)
{
    QPushButton button;
    // Starts non-null, so the nullptr check further down can pass only if the direct call really
    // wrote it.
    QObject* received = &button;
    int calls = 0;
    auto* lambda = new LambdaQt4(
        [&](QObject* sender) {
            received = sender;
            ++calls;
        },
        &button);
    // Connections by signature are matched at run time and merely return false on a mismatch,
    // hence the assertion.
    ASSERT_TRUE(QObject::connect(&button, SIGNAL(clicked()), lambda, SLOT(execute())));

    button.click();
    EXPECT_EQ(received, &button);
    lambda->execute();
    EXPECT_EQ(received, nullptr) << "a direct call has no sender";
    EXPECT_EQ(calls, 2);
    EXPECT_STREQ(lambda->metaObject()->className(), "Zelvan::Util::LambdaQt4");
}

TEST(LambdaQt4, WithIntParameterReceivesSenderAndValue)
{
    QSpinBox spinBox;
    std::vector<std::pair<QObject*, int>> calls;
    auto* lambda =
        new LambdaQt4WithIntParameter([&](QObject* sender, int value) { calls.emplace_back(sender, value); }, &spinBox);
    ASSERT_TRUE(QObject::connect(&spinBox, SIGNAL(valueChanged(int)), lambda, SLOT(execute(int))));

    // A new spin box holds 0 and allows 0 to 99, so 42 is accepted unchanged and emits
    // valueChanged once. The direct call after it passes -1 straight through, with no sender.
    spinBox.setValue(42);
    lambda->execute(-1);
    EXPECT_EQ(calls, (std::vector<std::pair<QObject*, int>>{{&spinBox, 42}, {nullptr, -1}}));
    EXPECT_STREQ(lambda->metaObject()->className(), "Zelvan::Util::LambdaQt4WithIntParameter");
}

TEST(LambdaQt4, EmptyFunctionThrowsLogicErrorWithLocation)
{
    struct Case
    {
        std::function<void()> call;
        const char* text;
        const char* file;
    };
    // Construction without a function is accepted; the exception comes only from execute().
    LambdaQt4 plain(nullptr, nullptr);
    LambdaQt4WithIntParameter withInt(nullptr, nullptr);
    const Case cases[] = {
        {[&] { plain.execute(); }, "LambdaQt4 use without functor!", "Util/LambdaQt4.h"},
        {[&] { withInt.execute(1); }, "LambdaQt4WithIntParameter use without functor!",
            "Util/LambdaQt4WithIntParameter.h"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            c.call();
            ADD_FAILURE() << "nothing thrown";
        } catch (const boost::wrapexcept<std::logic_error>& e) {
            // The first line of what() is the message itself, and the size check below asks for
            // more text after the line break.
            const std::string what = e.what();
            EXPECT_EQ(what.substr(0, what.find('\n')), c.text);
            EXPECT_GT(what.size(), std::string(c.text).size() + 1) << "the call stack follows";
            EXPECT_STREQ(*boost::get_error_info<boost::throw_file>(e), c.file);
            // Compilers spell the name of the current function differently, so only the method
            // name is searched for.
            EXPECT_NE(std::string(*boost::get_error_info<boost::throw_function>(e)).find("execute"), std::string::npos);
        }
    }
}

TEST(OneTimeExecutor, ShotRunsOnceOnTheNextPassAndGoes)
{
    QObject parent;
    int calls = 0;
    OneTimeExecutor::shot(
        0, [&](QObject*) { ++calls; }, &parent);
    // Even a delay of 0 goes through the event loop; until then the executor waits as a child of
    // the parent.
    EXPECT_EQ(calls, 0);
    ASSERT_EQ(parent.findChildren<OneTimeExecutor*>().size(), 1);

    EXPECT_TRUE(QTest::qWaitFor([&] { return calls > 0; }));
    // The extra wait gives a wrong second run the time to show up.
    QTest::qWait(20);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(parent.findChildren<OneTimeExecutor*>().isEmpty());
}

TEST(OneTimeExecutor, DelayedShotWaitsItsTime)
{
    QObject parent;
    QElapsedTimer elapsed;
    elapsed.start();
    // -1 stands for "not run yet", since 0 would be a valid time.
    qint64 ranAfter = -1;
    OneTimeExecutor::shot(
        50, [&](QObject*) { ranAfter = elapsed.elapsed(); }, &parent);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ranAfter >= 0; }));
    // Qt's coarse timers may be off by 5 percent, 2.5 ms of 50, so the bound sits a little below
    // the delay.
    EXPECT_GE(ranAfter, 45);
}

TEST(OneTimeExecutor, ParentDestroyedFirstMeansNeverRun)
{
    auto parent = std::make_unique<QObject>();
    bool ran = false;
    OneTimeExecutor::shot(
        0, [&](QObject*) { ran = true; }, parent.get());
    // Destroys the waiting executor along with its parent, and the pending shot with it.
    parent.reset();
    QTest::qWait(20);
    EXPECT_FALSE(ran);
}

TEST(OneTimeExecutor, SignalFormRunsAtTheFirstEmissionOnly)
{
    QPushButton button;
    std::vector<QObject*> senders;
    // QPointer turns null when the executor is deleted, which makes its end visible without owning
    // it.
    QPointer<OneTimeExecutor> executor =
        new OneTimeExecutor(&button, SIGNAL(clicked()), [&](QObject* sender) { senders.push_back(sender); });
    EXPECT_EQ(executor->parent(), &button);

    button.click();
    EXPECT_TRUE(executor.isNull()) << "deleted at once, not deferred";
    button.click();
    EXPECT_EQ(senders, (std::vector<QObject*>{&button}));
}

TEST(OneTimeExecutor, SignalFormDiesWithItsSender)
{
    auto button = std::make_unique<QPushButton>();
    bool ran = false;
    QPointer<OneTimeExecutor> executor =
        new OneTimeExecutor(button.get(), SIGNAL(clicked()), [&](QObject*) { ran = true; });
    button.reset();
    EXPECT_TRUE(executor.isNull());
    EXPECT_FALSE(ran);
}

TEST(OneTimeExecutor, SignalFormMayDestroyItsSender)
{
    auto* button = new QPushButton;
    QPointer<QPushButton> watch(button);
    // The pointer needn't be kept, since the executor is a child of the button. The function
    // deletes the button in the middle of its own clicked() emission.
    new OneTimeExecutor(button, SIGNAL(clicked()), [](QObject* sender) { delete sender; });
    button->click();
    EXPECT_TRUE(watch.isNull());
}

TEST(OneTimeExecutor, UnknownSignalThrows)
{
    QPushButton button;
    try {
        // When a constructor throws, C++ destroys the QObject base already built, which takes it
        // off the button's list of children, and frees the memory.
        new OneTimeExecutor(&button, SIGNAL(noSuchSignal()), [](QObject*) {});
        ADD_FAILURE() << "nothing thrown";
    } catch (const boost::wrapexcept<std::logic_error>& e) {
        const std::string what = e.what();
        EXPECT_EQ(what.substr(0, what.find('\n')), "Failed to connect signal and slot");
    }
    EXPECT_TRUE(button.findChildren<OneTimeExecutor*>().isEmpty());
}

TEST(FunctorExecutionForwarder, AForwardedFunctionMayForwardAgainOrDestroyTheForwarder)
{
    // Under AddressSanitizer, touching the forwarder after it went would be a use after free.
    auto forwarder = std::make_unique<FunctorExecutionForwarder>();
    std::vector<std::string> ran;
    const std::string tag(64, 'x'); // kept outside the function's small buffer
    forwarder->Forward([&, tag] {
        ran.push_back("first " + tag.substr(0, 1));
        // Queued behind "second", which was forwarded before the event loop first turned; that
        // gives the order expected at the end.
        forwarder->Forward([&, tag] {
            ran.push_back("forwarded inside " + tag.substr(0, 1));
            // Destroys the forwarder while it is running this very function; the line after it
            // reads the captured tag to prove that the function is still alive.
            forwarder.reset();
            ran.push_back("after the forwarder went " + tag.substr(0, 1));
        });
    });
    forwarder->Forward([&] { ran.push_back("second"); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !forwarder; }, 5000));
    QTest::qWait(10);
    EXPECT_EQ(ran, (std::vector<std::string>{"first x", "second", "forwarded inside x", "after the forwarder went x"}));
}

namespace {

// The function objects that run caller code at a signal or a timer, and what the function
// does while it runs: destroy the object that owns the function object (the sender, its
// parent), or make the signal fire again.
enum class Runner { Lambda, LambdaWithInt, OneTimeAtSignal, OneTimeAfterDelay };
enum class Inside { DestroyOwner, FireAgain };

struct FunctionCase
{
    const char* name;
    Runner runner;
    Inside inside;
    int runs; // how often the function runs
};

// A lambda stays connected, so firing again inside it gives 2 runs, while a one-time executor
// stops at 1. The delayed form has no FireAgain row because its shot isn't tied to a signal.
const FunctionCase s_functionCases[] = {
    {"LambdaDestroysItsOwner", Runner::Lambda, Inside::DestroyOwner, 1},
    {"LambdaFiresAgain", Runner::Lambda, Inside::FireAgain, 2},
    {"LambdaWithIntDestroysItsOwner", Runner::LambdaWithInt, Inside::DestroyOwner, 1},
    {"LambdaWithIntFiresAgain", Runner::LambdaWithInt, Inside::FireAgain, 2},
    {"OneTimeAtSignalDestroysItsSender", Runner::OneTimeAtSignal, Inside::DestroyOwner, 1},
    {"OneTimeAtSignalFiresAgain", Runner::OneTimeAtSignal, Inside::FireAgain, 1},
    {"OneTimeAfterDelayDestroysItsParent", Runner::OneTimeAfterDelay, Inside::DestroyOwner, 1},
};

class FunctionReentry : public ::testing::TestWithParam<FunctionCase>
{
};

} // namespace

TEST_P(FunctionReentry, RunsAsOftenAsItShouldAndOutlivesNothing)
{
    const FunctionCase& row = GetParam();
    // Turns null if the function deletes the spin box, so the delete at the end does nothing in
    // those rows and frees the box in the others.
    QPointer<QSpinBox> owner = new QSpinBox;
    std::vector<std::string> calls;
    // Captured by the function and used after the owner went: under AddressSanitizer a use
    // after free if the function object went with it.
    const std::string tag(64, 't');
    const auto body = [&, tag] {
        // Keeps an index because a nested run appends to the vector and may move its elements.
        // With FireAgain on a lambda, run 0 adds "t", setValue starts run 1, which completes its
        // own "tt", and then run 0 completes entry 0. Only the first run fires again, or the
        // nesting would go on.
        const std::size_t call = calls.size();
        calls.push_back(tag.substr(0, 1));
        if (row.inside == Inside::DestroyOwner)
            delete owner.data();
        else if (call == 0)
            owner->setValue(owner->value() + 1);
        // Reached only after the owner was destroyed or the nested run came back; an entry left at
        // "t" would mean that the function didn't finish.
        calls[call] += tag.substr(1, 1);
    };
    switch (row.runner) {
    case Runner::Lambda:
        QObject::connect(
            owner, SIGNAL(valueChanged(int)), new LambdaQt4([body](QObject*) { body(); }, owner), SLOT(execute()));
        break;
    case Runner::LambdaWithInt:
        QObject::connect(owner, SIGNAL(valueChanged(int)),
            new LambdaQt4WithIntParameter([body](QObject*, int) { body(); }, owner), SLOT(execute(int)));
        break;
    case Runner::OneTimeAtSignal:
        new OneTimeExecutor(owner, SIGNAL(valueChanged(int)), [body](QObject*) { body(); });
        break;
    case Runner::OneTimeAfterDelay:
        OneTimeExecutor::shot(
            0, [body](QObject*) { body(); }, owner);
        break;
    }
    // The box starts at 0, so 1 is a change and emits the signal; the delayed form is started by
    // the event loop during the wait below.
    if (row.runner != Runner::OneTimeAfterDelay)
        owner->setValue(1);
    QTest::qWait(20);
    EXPECT_EQ(calls, std::vector<std::string>(std::size_t(row.runs), "tt"));
    delete owner.data();
}

// The row names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(FunctionObjects, FunctionReentry, ::testing::ValuesIn(s_functionCases),
    [](const ::testing::TestParamInfo<FunctionCase>& info) { return std::string(info.param.name); });
