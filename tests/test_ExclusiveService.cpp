/*
 * Pins down how clients hand one service around: which signals come, in what order, and who is
 * current afterwards. The fixture logs the signals of three clients into one list, so the order
 * between clients is compared as well as the order within one. Separate tests cover the service's
 * own signals and the meta-object tables. The parameterized test at the end destroys or calls into
 * the objects from inside a signal and then checks that service, clients and received signals
 * still agree.
 */
#include <Util/ExclusiveService.h>

#include <QMetaMethod>
#include <QPointer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Records the signals of several clients in one list, as "<name>.<signal>". finished and
// intercepted are connected before released, so the order in the log shows that released
// reaches its receivers before any receiver of the other two.
void watch(ExclusiveClient* client, const std::string& name, Log* log)
{
    // The name and the log pointer are copied into the slot, which outlives this call. The log
    // itself has to outlive the client, since connect() gets no other context object.
    auto record = [log, name](const char* signal) { return [=] { log->push_back(name + "." + signal); }; };
    QObject::connect(client, &ExclusiveClient::finished, record("finished"));
    QObject::connect(client, &ExclusiveClient::intercepted, record("intercepted"));
    QObject::connect(client, &ExclusiveClient::released, record("released"));
    QObject::connect(client, &ExclusiveClient::acquired, record("acquired"));
    QObject::connect(client, &ExclusiveClient::otherClientAppeared, record("otherClientAppeared"));
}

// A service and three clients A, B, C, connected to it in that order.
class ExclusiveArbitration : public ::testing::Test
{
protected:
    ExclusiveArbitration()
    {
        watch(a.get(), "A", &log);
        watch(b.get(), "B", &log);
        watch(c.get(), "C", &log);
    }

    // Makes A current and forgets the signals that took.
    void startWithA()
    {
        a->use();
        ASSERT_EQ(service->currentClient(), a.get());
        log.clear();
    }

    Log log; // first: the clients write to it when they go
    // Held by pointer so that a test can destroy one part while the others live on. What is left
    // goes in reverse order, the clients before the service.
    std::unique_ptr<ExclusiveService> service = std::make_unique<ExclusiveService>();
    // Qt calls receivers in the order they were connected, so the order of these three
    // declarations decides that B hears of a newcomer before C in the expected logs.
    std::unique_ptr<ExclusiveClient> a = std::make_unique<ExclusiveClient>(service.get());
    std::unique_ptr<ExclusiveClient> b = std::make_unique<ExclusiveClient>(service.get());
    std::unique_ptr<ExclusiveClient> c = std::make_unique<ExclusiveClient>(service.get());
};

} // namespace

TEST_F(ExclusiveArbitration, TakingTheServiceFromAnotherClient)
{
    startWithA();
    b->use();
    // The loser is told first and the new holder last. A gets no otherClientAppeared for the
    // change that took the service from it, and B gets none for its own arrival; that signal is
    // for bystanders, here C.
    EXPECT_EQ(log, (Log{"A.released", "A.intercepted", "C.otherClientAppeared", "B.acquired"}));
    EXPECT_EQ(service->currentClient(), b.get());
    EXPECT_TRUE(b->isInUse());
    EXPECT_FALSE(a->isInUse());
}

TEST_F(ExclusiveArbitration, TakingAFreeServiceAndTakingItTwice)
{
    a->use();
    a->use();
    // Three entries for two calls: use() by the client that is already current emits nothing.
    // Nobody held the service before, so there is no released either.
    EXPECT_EQ(log, (Log{"B.otherClientAppeared", "C.otherClientAppeared", "A.acquired"}));
}

TEST_F(ExclusiveArbitration, GivingTheServiceBack)
{
    b->finalize();
    EXPECT_TRUE(log.empty()) << "B was not current";

    startWithA();
    a->finalize();
    // A holder that gives the service back gets finished, where one that loses it gets
    // intercepted. B and C hear nothing, because nobody took the service.
    EXPECT_EQ(log, (Log{"A.released", "A.finished"}));
    EXPECT_EQ(service->currentClient(), nullptr);
    EXPECT_FALSE(a->isInUse());
}

TEST_F(ExclusiveArbitration, BreakAllFromAClientThatIsNotCurrent)
{
    startWithA();
    // breakAll() empties the service whoever calls it. B does not become current by it, and A sees
    // the same pair of signals as when another client takes over.
    b->breakAll();
    EXPECT_EQ(log, (Log{"A.released", "A.intercepted"}));
    EXPECT_EQ(service->currentClient(), nullptr);
}

TEST_F(ExclusiveArbitration, AnObjectThatIsNotAClientTakesTheService)
{
    QObject stranger;
    startWithA();
    // setClient() accepts a plain QObject. It has no client signals, so the log ends without an
    // acquired, while the idle clients B and C still learn that somebody took the service.
    service->setClient(&stranger);
    EXPECT_EQ(log, (Log{"A.released", "A.intercepted", "B.otherClientAppeared", "C.otherClientAppeared"}));
    EXPECT_EQ(service->currentClient(), &stranger);

    log.clear();
    service->setClient(nullptr);
    EXPECT_TRUE(log.empty()) << "a change from a stranger to none concerns no client";
}

TEST_F(ExclusiveArbitration, DestroyingTheCurrentClient)
{
    startWithA();
    a.reset();
    // The destructor gives the service back just as finalize() does, and the receivers connected
    // to A are still reached while it runs.
    EXPECT_EQ(log, (Log{"A.released", "A.finished"}));
    EXPECT_EQ(service->currentClient(), nullptr);
}

TEST_F(ExclusiveArbitration, DestroyingTheService)
{
    startWithA();
    service.reset();
    // A was current, yet it gets no released: a service that is destroyed emits nothing to its
    // clients. They merely stop being in use, so a receiver cannot rely on released in this one
    // case.
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(a->isInUse());

    a->use();
    a->finalize();
    b->breakAll();
    a.reset();
    EXPECT_TRUE(log.empty()) << "detached clients do nothing";
}

TEST_F(ExclusiveArbitration, MovingToAnotherService)
{
    ExclusiveService other;
    startWithA();
    // Moving first gives the old service back, with the signals of finalize(), and does not take
    // the new one; A has to call use() again for that.
    a->setService(&other);
    EXPECT_EQ(log, (Log{"A.released", "A.finished"}));
    EXPECT_EQ(service->currentClient(), nullptr);
    EXPECT_EQ(other.currentClient(), nullptr) << "idle on the new service";

    log.clear();
    b->use();
    EXPECT_EQ(log, (Log{"C.otherClientAppeared", "B.acquired"})) << "A no longer watches the first service";
    log.clear();
    a->use();
    // The two services are independent: A holds the second while B still holds the first, and
    // neither client hears of the other.
    EXPECT_EQ(log, (Log{"A.acquired"}));
    EXPECT_EQ(other.currentClient(), a.get());
    EXPECT_EQ(service->currentClient(), b.get());
}

TEST_F(ExclusiveArbitration, ReceiverOfFinishedHandsTheServiceOn)
{
    startWithA();
    // The log's receiver of finished was connected earlier, in the constructor, so "A.finished" is
    // recorded before this connection lets B take the service. B's use() runs while A's finalize()
    // is still on the stack.
    QObject::connect(a.get(), &ExclusiveClient::finished, b.get(), &ExclusiveClient::use);
    a->finalize();
    // A gives the service back and is not told that B took it in the same breath.
    EXPECT_EQ(log, (Log{"A.released", "A.finished", "C.otherClientAppeared", "B.acquired"}));
    EXPECT_EQ(service->currentClient(), b.get());

    log.clear();
    service->setClient(nullptr);
    c->use();
    EXPECT_EQ(log, (Log{"B.released", "B.intercepted", "A.otherClientAppeared", "B.otherClientAppeared", "C.acquired"}))
        << "A reacts again once it is done";
}

TEST_F(ExclusiveArbitration, ThrowingReceiversLeaveTheClientsWorking)
{
    struct Case
    {
        const char* signal;
        void (ExclusiveClient::*emitted)();
        std::function<void()> action;
    };
    // One row for each way A can lose the service: by its own finalize(), and by B's use(), where
    // the exception passes from A's receiver out through a call made on B.
    const Case cases[] = {
        {"finished", &ExclusiveClient::finished, [this] { a->finalize(); }},
        {"intercepted", &ExclusiveClient::intercepted, [this] { b->use(); }},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.signal);
        // Clears what the previous row left: after the first one C is current.
        service->setClient(nullptr);
        startWithA();
        const QMetaObject::Connection thrower =
            QObject::connect(a.get(), row.emitted, [] { throw std::runtime_error("receiver failed"); });
        EXPECT_THROW(row.action(), std::runtime_error);
        // Disconnected before the service is used again, so that the check below meets working
        // receivers and not the same exception.
        QObject::disconnect(thrower);

        // A is not current now; it must see the next client appear.
        service->setClient(nullptr);
        log.clear();
        c->use();
        // A missing entry for A would mean that the exception had left it deaf to later changes.
        EXPECT_EQ(log, (Log{"A.otherClientAppeared", "B.otherClientAppeared", "C.acquired"}));
    }
}

TEST(ExclusiveService, AnnouncesEveryChangeOnce)
{
    ExclusiveService service;
    QObject first, second;
    std::vector<std::string> seen;
    auto name = [&](QObject* o) { return std::string(o == &first ? "first" : o == &second ? "second" : "none"); };
    QObject::connect(&service, &ExclusiveService::clientAboutToBeChanged, [&](QObject* from, QObject* to) {
        // Also notes who is current at the moment of the signal, which shows the gap between the
        // two signals: during "about first -> second" the service already has no client, and the
        // new one is set before "changed" goes out.
        seen.push_back("about " + name(from) + " -> " + name(to) + ", current " + name(service.currentClient()));
    });
    QObject::connect(&service, &ExclusiveService::clientChanged, [&](QObject* client) {
        seen.push_back("changed " + name(client) + ", current " + name(service.currentClient()));
    });

    service.setClient(&first);
    service.setClient(&first);
    service.setClient(&second);
    service.setClient(nullptr);
    service.setClient(nullptr);
    // Five calls give three pairs of lines. Setting the client that is current already, or null on
    // a free service, emits neither signal.
    EXPECT_EQ(seen,
        (std::vector<std::string>{
            "about none -> first, current none",
            "changed first, current first",
            "about first -> second, current none",
            "changed second, current second",
            "about second -> none, current none",
            "changed none, current none",
        }));
}

TEST(ExclusiveClient, WithoutAServiceDoesNothing)
{
    ExclusiveClient client(nullptr);
    Log log;
    watch(&client, "client", &log);
    client.use();
    client.finalize();
    client.breakAll();
    EXPECT_FALSE(client.isInUse());
    EXPECT_TRUE(log.empty());

    ExclusiveService service;
    // A client that began without a service becomes fully usable once it gets one; the earlier
    // calls left nothing pending.
    client.setService(&service);
    client.use();
    EXPECT_EQ(service.currentClient(), &client);
    EXPECT_EQ(log, (Log{"client.acquired"}));
}

TEST(ExclusiveClient, MetaObjects)
{
    struct Method
    {
        const char* signature;
        QMetaMethod::MethodType type;
        QMetaMethod::Access access;
    };
    struct Case
    {
        const QMetaObject* meta;
        const char* className;
        std::vector<Method> methods;
    };
    // The order within a row's list matters, because entry i is compared with the class's own
    // method number i.
    const Case cases[] = {
        {&ExclusiveService::staticMetaObject, "ExclusiveService",
            {
                {"clientAboutToBeChanged(QObject*,QObject*)", QMetaMethod::Signal, QMetaMethod::Public},
                {"clientChanged(QObject*)", QMetaMethod::Signal, QMetaMethod::Public},
                {"setClient(QObject*)", QMetaMethod::Slot, QMetaMethod::Public},
            }},
        {&ExclusiveClient::staticMetaObject, "ExclusiveClient",
            {
                {"acquired()", QMetaMethod::Signal, QMetaMethod::Public},
                {"released()", QMetaMethod::Signal, QMetaMethod::Public},
                {"intercepted()", QMetaMethod::Signal, QMetaMethod::Public},
                {"finished()", QMetaMethod::Signal, QMetaMethod::Public},
                {"otherClientAppeared()", QMetaMethod::Signal, QMetaMethod::Public},
                {"use()", QMetaMethod::Slot, QMetaMethod::Public},
                {"finalize()", QMetaMethod::Slot, QMetaMethod::Public},
                {"breakAll()", QMetaMethod::Slot, QMetaMethod::Public},
                {"onClientAboutToBeChanged(QObject*,QObject*)", QMetaMethod::Slot, QMetaMethod::Protected},
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        EXPECT_STREQ(c.meta->className(), c.className);
        EXPECT_EQ(c.meta->superClass(), &QObject::staticMetaObject);
        // methodOffset() skips what QObject declares, so the difference is the number of methods
        // the class adds. It is asserted before the loop, which uses the same index for both
        // lists.
        ASSERT_EQ(c.meta->methodCount() - c.meta->methodOffset(), int(c.methods.size()));
        for (int i = 0; i < int(c.methods.size()); ++i) {
            const QMetaMethod method = c.meta->method(c.meta->methodOffset() + i);
            EXPECT_EQ(method.methodSignature(), c.methods[i].signature);
            EXPECT_EQ(method.methodType(), c.methods[i].type) << c.methods[i].signature;
            EXPECT_EQ(method.access(), c.methods[i].access) << c.methods[i].signature;
        }
    }
}

namespace {

// A change that makes client A emit its signals (or the service its own), as the receiver
// of one of them destroys or calls into the clients or the service.
enum class Trigger { ATakesFromB, BTakesFromA, BTakesAFreeService, AGivesBack, CBreaksAll, AMovesToAnotherService };
// The values index the name table in CaseName(), so both have to keep the same order.
enum class Emitter { AAcquired, AReleased, AIntercepted, AFinished, AOtherAppeared, AboutToChange, Changed };
// CBreaksAll has to stay last: ReentryCases() counts up to it to visit each reaction. The names in
// CaseName() follow this order too.
enum class Reaction { DestroyA, DestroyB, DestroyService, AUses, AFinalizes, BUses, CBreaksAll };

struct ReentryCase
{
    Trigger trigger;
    Emitter emitter; // one that the trigger makes emit
    Reaction reaction;
};

// Pairs each emitter listed for a trigger with each of the seven reactions. The six lists hold 3 +
// 4 + 3 + 4 + 4 + 4 = 22 emitters, which makes 154 cases.
std::vector<ReentryCase> ReentryCases()
{
    // An emitter is listed only where the trigger makes it fire, since the test asserts that the
    // reaction ran. AFinished is therefore missing under BTakesFromA, where A is intercepted
    // instead.
    const std::pair<Trigger, std::vector<Emitter>> emitted[] = {
        {Trigger::ATakesFromB, {Emitter::AAcquired, Emitter::AboutToChange, Emitter::Changed}},
        {Trigger::BTakesFromA, {Emitter::AReleased, Emitter::AIntercepted, Emitter::AboutToChange, Emitter::Changed}},
        {Trigger::BTakesAFreeService, {Emitter::AOtherAppeared, Emitter::AboutToChange, Emitter::Changed}},
        {Trigger::AGivesBack, {Emitter::AReleased, Emitter::AFinished, Emitter::AboutToChange, Emitter::Changed}},
        {Trigger::CBreaksAll, {Emitter::AReleased, Emitter::AIntercepted, Emitter::AboutToChange, Emitter::Changed}},
        {Trigger::AMovesToAnotherService,
            {Emitter::AReleased, Emitter::AFinished, Emitter::AboutToChange, Emitter::Changed}},
    };
    std::vector<ReentryCase> cases;
    for (const auto& [trigger, emitters] : emitted) {
        for (const Emitter emitter : emitters) {
            for (int reaction = 0; reaction <= int(Reaction::CBreaksAll); ++reaction)
                cases.push_back({trigger, emitter, Reaction(reaction)});
        }
    }
    return cases;
}

// Builds names such as "BTakesFromA_Released_DestroyB". GoogleTest needs them unique and made of
// letters, digits and underscores, hence the tables and not the printed values.
std::string CaseName(const ::testing::TestParamInfo<ReentryCase>& info)
{
    static const char* const triggers[] = {
        "ATakesFromB", "BTakesFromA", "BTakesAFreeService", "AGivesBack", "CBreaksAll", "AMovesAway"};
    static const char* const emitters[] = {
        "Acquired", "Released", "Intercepted", "Finished", "OtherAppeared", "AboutToChange", "Changed"};
    static const char* const reactions[] = {
        "DestroyA", "DestroyB", "DestroyService", "AUses", "AFinalizes", "BUses", "CBreaksAll"};
    return std::string(triggers[int(info.param.trigger)]) + "_" + emitters[int(info.param.emitter)] + "_"
        + reactions[int(info.param.reaction)];
}

class ReentrantReceiver : public ::testing::TestWithParam<ReentryCase>
{
protected:
    ~ReentrantReceiver() override
    {
        // A QPointer reads as null once its object is gone, and deleting null does nothing, so
        // whatever a reaction destroyed is skipped. The clients go before the service, and all go
        // before the members their receivers write to.
        delete a.data();
        delete b.data();
        delete c.data();
        delete service.data();
    }

    // What each client was told: acquired() counts up, released() down.
    static void countHolds(ExclusiveClient* client, int* holds)
    {
        QObject::connect(client, &ExclusiveClient::acquired, client, [holds] { ++*holds; });
        QObject::connect(client, &ExclusiveClient::released, client, [holds] { --*holds; });
    }

    // Runs `reaction` at the first emission of `emitter`'s signal.
    void connectOnce(Emitter emitter, const std::function<void()>& reaction)
    {
        // The flag is shared, so that copies of the lambda see the same one. It is set before the
        // reaction runs; a reaction that causes the same signal again then does not call itself
        // without end.
        auto fired = std::make_shared<bool>(false);
        const auto once = [fired, reaction] {
            if (!std::exchange(*fired, true))
                reaction();
        };
        switch (emitter) {
        case Emitter::AAcquired:
            QObject::connect(a.data(), &ExclusiveClient::acquired, once);
            break;
        case Emitter::AReleased:
            QObject::connect(a.data(), &ExclusiveClient::released, once);
            break;
        case Emitter::AIntercepted:
            QObject::connect(a.data(), &ExclusiveClient::intercepted, once);
            break;
        case Emitter::AFinished:
            QObject::connect(a.data(), &ExclusiveClient::finished, once);
            break;
        case Emitter::AOtherAppeared:
            QObject::connect(a.data(), &ExclusiveClient::otherClientAppeared, once);
            break;
        case Emitter::AboutToChange:
            QObject::connect(service.data(), &ExclusiveService::clientAboutToBeChanged, once);
            break;
        case Emitter::Changed:
            QObject::connect(service.data(), &ExclusiveService::clientChanged, once);
            break;
        }
    }

    void react(Reaction reaction)
    {
        switch (reaction) {
        case Reaction::DestroyA:
            // Plain delete and not deleteLater(): A goes at once, possibly while its own signal is
            // being emitted, which is the case to survive.
            delete a.data();
            break;
        case Reaction::DestroyB:
            delete b.data();
            break;
        case Reaction::DestroyService:
            delete service.data();
            break;
        case Reaction::AUses:
            if (a)
                a->use();
            break;
        case Reaction::AFinalizes:
            if (a)
                a->finalize();
            break;
        case Reaction::BUses:
            if (b)
                b->use();
            break;
        case Reaction::CBreaksAll:
            // C is used without a check because no reaction destroys it.
            c->breakAll();
            break;
        }
    }

    void start(Trigger trigger)
    {
        switch (trigger) {
        case Trigger::ATakesFromB:
            a->use();
            break;
        case Trigger::BTakesFromA:
        // The same call as for the case above; the two differ in whether the test made A current
        // beforehand.
        case Trigger::BTakesAFreeService:
            b->use();
            break;
        case Trigger::AGivesBack:
            a->finalize();
            break;
        case Trigger::CBreaksAll:
            c->breakAll();
            break;
        case Trigger::AMovesToAnotherService:
            a->setService(&other);
            break;
        }
    }

    // Written by receivers until the clients go.
    int aHolds = 0;
    int bHolds = 0;
    bool reacted = false;
    // Where A goes in the moving cases. No reaction destroys it, and as a member it outlives the
    // clients deleted in the destructor's body.
    ExclusiveService other;
    QPointer<ExclusiveService> service = new ExclusiveService;
    QPointer<ExclusiveClient> a = new ExclusiveClient(service);
    QPointer<ExclusiveClient> b = new ExclusiveClient(service);
    QPointer<ExclusiveClient> c = new ExclusiveClient(service);
};

} // namespace

TEST_P(ReentrantReceiver, LeavesEveryoneAgreeingWhoHoldsTheService)
{
    const ReentryCase& row = GetParam();
    countHolds(a, &aHolds);
    countHolds(b, &bHolds);
    // The starting position: B holds the service if A is to take it from B, nobody if it is to be
    // free, and A in the four other cases.
    if (row.trigger == Trigger::ATakesFromB)
        b->use();
    else if (row.trigger != Trigger::BTakesAFreeService)
        a->use();

    // Connected after the starting position is set up, as those steps emit the same signals and
    // would use up the single reaction.
    connectOnce(row.emitter, [this, &row] {
        reacted = true;
        react(row.reaction);
    });
    start(row.trigger);
    // Without this, a pair in the table that does not emit would pass while testing nothing.
    ASSERT_TRUE(reacted);

    QObject* const current = service ? service->currentClient() : nullptr;
    EXPECT_TRUE(!current || current == a.data() || current == b.data() || current == c.data())
        << "the current client is one that exists";
    EXPECT_FALSE(a && current == a.data() && other.currentClient() == a.data()) << "A is current in one place";
    // A service that goes tells nobody: only clients whose service is still there agree.
    const bool aHasItsService = row.trigger == Trigger::AMovesToAnotherService || service;
    // A is left out once it is destroyed or its service is. In the latter case its count could
    // stay at 1 although isInUse() is false, because no released was sent.
    if (a && aHasItsService) {
        EXPECT_EQ(a->isInUse(), current == a.data() || other.currentClient() == a.data());
        // Compares three accounts of the same fact: what the services say, what A says, and what
        // A's receivers were told through signals.
        EXPECT_EQ(aHolds, a->isInUse() ? 1 : 0) << "A was told what it holds";
    }
    if (b && service) {
        EXPECT_EQ(b->isInUse(), current == b.data());
        EXPECT_EQ(bHolds, b->isInUse() ? 1 : 0) << "B was told what it holds";
    }
}

INSTANTIATE_TEST_SUITE_P(ExclusiveService, ReentrantReceiver, ::testing::ValuesIn(ReentryCases()), CaseName);
