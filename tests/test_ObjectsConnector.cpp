/*
 * Checks a registry that pairs signals and slots by a string ID: an object registered as emitter
 * gets connected to the receivers under the same ID, whichever side comes first. Emitter and
 * Receiver are the two ends; a test registers them, emits ping with a distinct number and reads
 * Receiver::values to see which connections exist and how often each was made. Registration goes
 * through static functions, so the IDs are built from currentTestId() to keep tests apart. The
 * parameterised test at the end calls back into the registry while it is still connecting.
 */
#include <Util/ObjectsConnector.h>

#include "support/TestSupport.h"

#include <QMetaMethod>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

using Zelvan::Util::ObjectsConnector;
using ZQtUtilTest::currentTestId;

namespace {

class Emitter : public QObject
{
    Q_OBJECT
signals:
    void ping(int value);
};

// Records every call of its slot; it also has a signal of its own, so that one object can
// be an emitter and a receiver.
class Receiver : public QObject
{
    Q_OBJECT
public:
    std::vector<int> values;
signals:
    void ping(int value);
public slots:
    void onPing(int value) { values.push_back(value); }
};

enum class Order { EmitterFirst, ReceiverFirst };

// Registers one whole side before the other, so connections can only arise while the second side
// registers. It passes the SIGNAL and SLOT macros, whose strings start with an extra code digit;
// most other tests pass the bare signature.
void registerPair(
    Order order, const QString& id, const std::vector<Emitter*>& emitters, const std::vector<Receiver*>& receivers)
{
    auto registerEmitters = [&] {
        for (Emitter* emitter : emitters)
            ObjectsConnector::registerEmitter(id, emitter, SIGNAL(ping(int)));
    };
    auto registerReceivers = [&] {
        for (Receiver* receiver : receivers)
            ObjectsConnector::registerReceiver(id, receiver, SLOT(onPing(int)));
    };
    if (order == Order::EmitterFirst) {
        registerEmitters();
        registerReceivers();
    } else {
        registerReceivers();
        registerEmitters();
    }
}

class RegistrationOrder : public ::testing::TestWithParam<Order>
{
};

} // namespace

TEST_P(RegistrationOrder, ConnectsEveryEmitterToEveryReceiver)
{
    Emitter e1, e2;
    Receiver r1, r2, r3;
    registerPair(GetParam(), currentTestId(), {&e1, &e2}, {&r1, &r2, &r3});

    // Each receiver gets 1 through e1 and 2 through e2, so {1, 2} in three receivers stands for
    // six connections, each made exactly once.
    emit e1.ping(1);
    emit e2.ping(2);
    for (Receiver* r : {&r1, &r2, &r3})
        EXPECT_EQ(r->values, (std::vector<int>{1, 2}));
}

TEST_P(RegistrationOrder, NeverConnectsAnObjectToItself)
{
    Emitter other;
    Receiver both;
    const QString id = currentTestId();
    // The object both has a fitting signal and slot under one ID. In the first branch it is
    // already an emitter when it registers as receiver, in the second the reverse, so the self
    // connection has to be avoided from either side.
    if (GetParam() == Order::EmitterFirst) {
        ObjectsConnector::registerEmitter(id, &both, "ping(int)");
        ObjectsConnector::registerReceiver(id, &both, "onPing(int)");
        ObjectsConnector::registerEmitter(id, &other, "ping(int)");
    } else {
        ObjectsConnector::registerReceiver(id, &both, "onPing(int)");
        ObjectsConnector::registerEmitter(id, &other, "ping(int)");
        ObjectsConnector::registerEmitter(id, &both, "ping(int)");
    }

    emit both.ping(1);
    EXPECT_TRUE(both.values.empty());
    emit other.ping(2);
    EXPECT_EQ(both.values, (std::vector<int>{2}));
}

INSTANTIATE_TEST_SUITE_P(ObjectsConnector, RegistrationOrder,
    ::testing::Values(Order::EmitterFirst, Order::ReceiverFirst), [](const ::testing::TestParamInfo<Order>& info) {
        return info.param == Order::EmitterFirst ? "EmitterFirst" : "ReceiverFirst";
    });

// The queued flag of the registration that completes the pair decides, and the flag of the earlier
// one has no effect. A queued emitter followed by an automatic receiver gives a direct call; an
// automatic emitter followed by a queued receiver gives a queued one.
TEST(ObjectsConnector, SecondRegistrationDecidesTheConnectionType)
{
    struct Case
    {
        const char* name;
        bool emitterQueued;
        bool receiverQueued;
        bool receiverRegistersSecond;
        bool direct;
    };
    const Case cases[] = {
        {"queued emitter, then automatic receiver", true, false, true, true},
        {"automatic emitter, then queued receiver", false, true, true, false},
        {"queued receiver, then automatic emitter", false, true, false, true},
        {"automatic receiver, then queued emitter", true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = currentTestId() + c.name;
        Emitter emitter;
        Receiver receiver;
        if (c.receiverRegistersSecond) {
            ObjectsConnector::registerEmitter(id, &emitter, "ping(int)", c.emitterQueued);
            ObjectsConnector::registerReceiver(id, &receiver, "onPing(int)", c.receiverQueued);
        } else {
            ObjectsConnector::registerReceiver(id, &receiver, "onPing(int)", c.receiverQueued);
            ObjectsConnector::registerEmitter(id, &emitter, "ping(int)", c.emitterQueued);
        }

        emit emitter.ping(7);
        // A direct call has stored 7 before emit returns, a queued one still waits as an event.
        // After processEvents both kinds must hold a single 7, so no second connection of the
        // other kind exists.
        EXPECT_EQ(receiver.values.size(), c.direct ? 1u : 0u);
        QCoreApplication::processEvents();
        EXPECT_EQ(receiver.values, (std::vector<int>{7}));
    }
}

TEST(ObjectsConnector, RepeatedRegistrationGivesOneConnectionAndOneUnregisterRemovesAll)
{
    const QString id = currentTestId();
    Emitter emitter;
    Receiver receiver;
    ObjectsConnector::registerReceiver(id, &receiver, SLOT(onPing(int)));
    ObjectsConnector::registerReceiver(id, &receiver, "onPing(int)");
    ObjectsConnector::registerEmitter(id, &emitter, SIGNAL(ping(int)));

    emit emitter.ping(1);
    EXPECT_EQ(receiver.values, (std::vector<int>{1}));

    // The slot was registered twice, in macro and in bare form. This one call has to end the live
    // connection, so 2 is lost, and leave no entry that late could be connected to, so 3 is lost
    // too.
    ObjectsConnector::unregisterReceiver(id, &receiver, "onPing(int)");
    emit emitter.ping(2);
    Emitter late;
    ObjectsConnector::registerEmitter(id, &late, "ping(int)");
    emit late.ping(3);
    EXPECT_EQ(receiver.values, (std::vector<int>{1})) << "both entries and the connection are gone";
}

// A connection made outside the registry between the same emitter signal and receiver slot
// is not made twice, whichever side registers first and however many other receivers share
// the ID (the registry looks for the existing connection from either side).
TEST(ObjectsConnector, ConnectionsMadeByOthersAreNotDuplicated)
{
    struct Case
    {
        const char* name;
        Order order;
        // Receivers under the same ID that have no connection beforehand; they are registered
        // ahead of the connected one.
        int otherReceivers;
    };
    const Case cases[] = {
        {"emitter first, alone", Order::EmitterFirst, 0},
        {"receiver first, alone", Order::ReceiverFirst, 0},
        {"emitter first, among receivers", Order::EmitterFirst, 5},
        {"receiver first, among receivers", Order::ReceiverFirst, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = currentTestId() + c.name;
        Emitter emitter;
        Receiver connected;
        std::vector<std::unique_ptr<Receiver>> others;
        std::vector<Receiver*> receivers;
        for (int i = 0; i < c.otherReceivers; ++i) {
            others.push_back(std::make_unique<Receiver>());
            receivers.push_back(others.back().get());
        }
        receivers.push_back(&connected);
        // Made before the registry knows either object. Qt would accept a second identical
        // connection, and connected would then receive 9 twice.
        ASSERT_TRUE(QObject::connect(&emitter, SIGNAL(ping(int)), &connected, SLOT(onPing(int))));
        registerPair(c.order, id, {&emitter}, receivers);

        emit emitter.ping(9);
        for (Receiver* receiver : receivers)
            EXPECT_EQ(receiver->values, (std::vector<int>{9}));
    }
}

TEST(ObjectsConnector, MacroAndBareSignaturesAreTheSameSignal)
{
    const QString id = currentTestId();
    Emitter emitter;
    Receiver receiver;
    ObjectsConnector::registerEmitter(id, &emitter, SIGNAL(ping(int)));
    ObjectsConnector::registerEmitter(id, &emitter, "ping(int)");
    ObjectsConnector::registerReceiver(id, &receiver, "onPing(int)");
    emit emitter.ping(5);
    EXPECT_EQ(receiver.values, (std::vector<int>{5}));

    ObjectsConnector::unregisterEmitter(id, &emitter, "ping(int)");
    emit emitter.ping(6);
    EXPECT_EQ(receiver.values, (std::vector<int>{5}));
}

TEST(ObjectsConnector, DestroyedObjectsLeaveTheRegistry)
{
    // Under AddressSanitizer a forgotten entry would be a use after free here.
    const QString id = currentTestId();
    Receiver survivor;
    auto doomedReceiver = std::make_unique<Receiver>();
    auto doomedEmitter = std::make_unique<Emitter>();
    ObjectsConnector::registerReceiver(id, doomedReceiver.get(), "onPing(int)");
    ObjectsConnector::registerReceiver(id, &survivor, "onPing(int)");
    ObjectsConnector::registerEmitter(id, doomedEmitter.get(), "ping(int)");
    // Neither object is unregistered first, so the registry has to drop them on destruction. The
    // registrations that follow look for partners from both sides: emitter among the receivers,
    // late among the emitters.
    doomedReceiver.reset();
    doomedEmitter.reset();

    Emitter emitter;
    ObjectsConnector::registerEmitter(id, &emitter, "ping(int)");
    Receiver late;
    ObjectsConnector::registerReceiver(id, &late, "onPing(int)");
    emit emitter.ping(4);
    EXPECT_EQ(survivor.values, (std::vector<int>{4}));
    EXPECT_EQ(late.values, (std::vector<int>{4}));
}

TEST(ObjectsConnector, UnregisteringAStrangerChangesNothing)
{
    const QString id = currentTestId();
    Emitter emitter, stranger;
    Receiver receiver;
    ObjectsConnector::registerEmitter(id, &emitter, "ping(int)");
    ObjectsConnector::registerReceiver(id, &receiver, "onPing(int)");

    // The stranger comes with the right ID and signal but was never registered; the next call
    // names a registered receiver under an ID without entries. Neither may cut the existing
    // connection.
    ObjectsConnector::unregisterEmitter(id, &stranger, "ping(int)");
    ObjectsConnector::unregisterReceiver(currentTestId() + "-unused", &receiver, "onPing(int)");
    emit emitter.ping(8);
    EXPECT_EQ(receiver.values, (std::vector<int>{8}));
}

TEST(ObjectsConnector, IdsDifferingInCaseAreDifferent)
{
    const QString id = currentTestId();
    Emitter emitter;
    Receiver receiver;
    // The two IDs differ in nothing but case. A comparison that ignored case would pair the
    // objects, and 1 would arrive.
    ObjectsConnector::registerEmitter(id.toLower(), &emitter, "ping(int)");
    ObjectsConnector::registerReceiver(id.toUpper(), &receiver, "onPing(int)");
    emit emitter.ping(1);
    EXPECT_TRUE(receiver.values.empty());
}

TEST(ObjectsConnector, InterleavedIdsKeepTheirOwnPartners)
{
    const QString first = currentTestId() + "-one";
    const QString second = currentTestId() + "-two";
    Emitter firstEmitter, secondEmitter;
    Receiver firstReceiver, secondReceiver;
    // Both emitters are in place before the first receiver comes, so each receiver has to pick its
    // partner among entries of two IDs. A mix-up would put a 2 into firstReceiver or a 1 into
    // secondReceiver.
    ObjectsConnector::registerEmitter(first, &firstEmitter, "ping(int)");
    ObjectsConnector::registerEmitter(second, &secondEmitter, "ping(int)");
    ObjectsConnector::registerReceiver(first, &firstReceiver, "onPing(int)");
    ObjectsConnector::registerReceiver(second, &secondReceiver, "onPing(int)");
    emit firstEmitter.ping(1);
    emit secondEmitter.ping(2);
    EXPECT_EQ(firstReceiver.values, (std::vector<int>{1}));
    EXPECT_EQ(secondReceiver.values, (std::vector<int>{2}));
}

// Pins the order, signatures and parameter names that callers by name depend on. moc lists a
// method with a trailing default argument once in full and once without it, which fits the paired
// rows for registerEmitter and registerReceiver.
TEST(ObjectsConnector, MetaObjectListsTheOperations)
{
    const QMetaObject& meta = ObjectsConnector::staticMetaObject;
    EXPECT_STREQ(meta.className(), "Zelvan::Util::ObjectsConnector");

    struct Method
    {
        const char* signature;
        QMetaMethod::Access access;
        QList<QByteArray> parameterNames;
    };
    const Method expected[] = {
        {"registerEmitter(QString,QObject*,QString,bool)", QMetaMethod::Public, {"ID", "sender", "signal", "queued"}},
        {"registerEmitter(QString,QObject*,QString)", QMetaMethod::Public, {"ID", "sender", "signal"}},
        {"registerReceiver(QString,QObject*,QString,bool)", QMetaMethod::Public, {"ID", "receiver", "slot", "queued"}},
        {"registerReceiver(QString,QObject*,QString)", QMetaMethod::Public, {"ID", "receiver", "slot"}},
        {"unregisterReceiver(QString,QObject*,QString)", QMetaMethod::Public, {"ID", "receiver", "slot"}},
        {"unregisterEmitter(QString,QObject*,QString)", QMetaMethod::Public, {"ID", "sender", "signal"}},
        {"registerMetaType(QString,std::string,std::pair<const QObject*,const std::string>)", QMetaMethod::Private,
            {"ID", "metaType", "metaPair"}},
    };
    // methodOffset() skips what QObject brings along. The counts must agree before the loop pairs
    // the rows by index.
    ASSERT_EQ(meta.methodCount() - meta.methodOffset(), int(std::size(expected)));
    for (int i = 0; i < int(std::size(expected)); ++i) {
        const QMetaMethod method = meta.method(meta.methodOffset() + i);
        EXPECT_EQ(method.methodSignature(), expected[i].signature) << i;
        EXPECT_EQ(method.access(), expected[i].access) << i;
        EXPECT_EQ(method.parameterNames(), expected[i].parameterNames) << i;
        EXPECT_EQ(method.methodType(), QMetaMethod::Method) << i;
    }
}

TEST(ObjectsConnector, ReachableThroughInvokeMethod)
{
    const QString id = currentTestId();
    ObjectsConnector connector;
    Emitter emitter;
    Receiver receiver;
    // invokeMethod needs an instance even for a static function, hence connector. It matches
    // arguments by the type names given in Q_ARG, so the emitter is passed as QObject*; leaving
    // out the bool selects the shorter signature.
    ASSERT_TRUE(QMetaObject::invokeMethod(
        &connector, "registerEmitter", Q_ARG(QString, id), Q_ARG(QObject*, &emitter), Q_ARG(QString, "ping(int)")));
    ASSERT_TRUE(QMetaObject::invokeMethod(&connector, "registerReceiver", Q_ARG(QString, id),
        Q_ARG(QObject*, &receiver), Q_ARG(QString, "onPing(int)"), Q_ARG(bool, true)));
    emit emitter.ping(3);
    EXPECT_TRUE(receiver.values.empty()) << "queued";
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.values, (std::vector<int>{3}));

    ASSERT_TRUE(QMetaObject::invokeMethod(
        &connector, "unregisterEmitter", Q_ARG(QString, id), Q_ARG(QObject*, &emitter), Q_ARG(QString, "ping(int)")));
    emit emitter.ping(4);
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.values, (std::vector<int>{3}));
}

namespace {

// An emitter that runs caller code when Qt connects its signal: the registry's own loops
// are running then.
class HookedEmitter : public Emitter
{
    Q_OBJECT
public:
    std::function<void()> onConnect;

protected:
    // Qt calls this from within QObject::connect, once the connection is made. The hook therefore
    // runs while registerEmitter or registerReceiver is still on the stack.
    void connectNotify(const QMetaMethod&) override
    {
        // A copy: the hook may destroy this emitter.
        if (const std::function<void()> hook = onConnect)
            hook();
    }
};

// What the hook does while the registry connects the second of three partners.
enum class Inside {
    DestroyAPartnerDone,
    DestroyAPartnerToCome,
    // The emitter whose signal is being connected: one of the partners if a receiver registers,
    // otherwise the registering object itself.
    DestroyTheHooked,
    UnregisterAPartnerToCome,
    RegisterAnother
};

struct InsideCase
{
    const char* name;
    bool receiverRegisters; // a receiver registers, so the loop goes over the emitters; else an emitter over receivers
    Inside inside;
};

const InsideCase s_insideCases[] = {
    {"ReceiverWhileAnEmitterDoneGoes", true, Inside::DestroyAPartnerDone},
    {"ReceiverWhileAnEmitterToComeGoes", true, Inside::DestroyAPartnerToCome},
    {"ReceiverWhileTheConnectedEmitterGoes", true, Inside::DestroyTheHooked},
    {"ReceiverWhileAnEmitterToComeIsUnregistered", true, Inside::UnregisterAPartnerToCome},
    {"ReceiverWhileAnotherEmitterRegisters", true, Inside::RegisterAnother},
    {"EmitterWhileAReceiverDoneGoes", false, Inside::DestroyAPartnerDone},
    {"EmitterWhileAReceiverToComeGoes", false, Inside::DestroyAPartnerToCome},
    {"EmitterWhileItGoesItself", false, Inside::DestroyTheHooked},
    {"EmitterWhileAReceiverToComeIsUnregistered", false, Inside::UnregisterAPartnerToCome},
    {"EmitterWhileAnotherReceiverRegisters", false, Inside::RegisterAnother},
};

class ConnectingReentry : public ::testing::TestWithParam<InsideCase>
{
};

} // namespace

// Three partners are registered, then one object of the other side makes the registry connect it
// to them in turn. At the second connection the hook deletes, unregisters or adds an object. The
// list registered mirrors what should remain, and the pings at the end compare the real
// connections with it.
TEST_P(ConnectingReentry, EveryRegisteredPairEndsUpConnectedOnce)
{
    const InsideCase& row = GetParam();
    const QString id = currentTestId();
    // The side that is looped over: three partners registered before.
    std::vector<QPointer<HookedEmitter>> emitters;
    std::vector<QPointer<Receiver>> receivers;
    std::vector<QObject*> registered; // what stays registered, as the test knows it
    // The first three calls find nobody on the other side and connect nothing. Called from the
    // hook, it adds a fourth partner to a loop that is already running.
    const auto addEmitter = [&] {
        emitters.push_back(new HookedEmitter);
        ObjectsConnector::registerEmitter(id, emitters.back(), "ping(int)");
        registered.push_back(emitters.back());
    };
    const auto addReceiver = [&] {
        receivers.push_back(new Receiver);
        ObjectsConnector::registerReceiver(id, receivers.back(), "onPing(int)");
        registered.push_back(receivers.back());
    };
    // The object must be in the list, since erasing end() is undefined. The registering emitter is
    // entered only after its registration returns, so the hook must not pass it here.
    const auto forget = [&](QObject* object) {
        registered.erase(std::find(registered.begin(), registered.end(), object));
    };
    for (int i = 0; i < 3; ++i)
        row.receiverRegisters ? addEmitter() : addReceiver();

    // The hooked emitter is the second of the emitters looped over, or the one registering.
    HookedEmitter* hooked = row.receiverRegisters ? emitters[1].data() : new HookedEmitter;
    // The names assume a loop in order of registration: index 0 lies before the second partner,
    // index 2 after it. The cast gives both arms of the conditional a common type.
    QObject* const done = row.receiverRegisters ? static_cast<QObject*>(emitters[0]) : receivers[0];
    QObject* const toCome = row.receiverRegisters ? static_cast<QObject*>(emitters[2]) : receivers[2];
    int hookCalls = 0;
    // If a receiver registers, hooked is the second partner, so its own first call is already the
    // second step of the loop. Acting on a single call keeps the hook from running again through
    // connections it causes itself.
    hooked->onConnect = [&] {
        // The registering emitter is connected to each receiver: it acts at the second.
        if (++hookCalls != (row.receiverRegisters ? 1 : 2))
            return;
        switch (row.inside) {
        case Inside::DestroyAPartnerDone:
            forget(done);
            delete done;
            break;
        case Inside::DestroyAPartnerToCome:
            forget(toCome);
            delete toCome;
            break;
        case Inside::DestroyTheHooked:
            if (row.receiverRegisters)
                forget(hooked);
            // This also destroys the std::function stored in onConnect. The copy held by
            // connectNotify keeps the running closure alive, and its captures are locals of the
            // test.
            delete hooked;
            break;
        case Inside::UnregisterAPartnerToCome:
            forget(toCome);
            if (row.receiverRegisters)
                ObjectsConnector::unregisterEmitter(id, toCome, "ping(int)");
            else
                ObjectsConnector::unregisterReceiver(id, toCome, "onPing(int)");
            break;
        case Inside::RegisterAnother:
            row.receiverRegisters ? addEmitter() : addReceiver();
            break;
        }
    };
    if (row.receiverRegisters) {
        addReceiver();
    } else {
        // Stored before it registers, so that the QPointer turns null if the hook destroys the
        // emitter.
        emitters.push_back(hooked);
        ObjectsConnector::registerEmitter(id, hooked, "ping(int)");
        // After DestroyTheHooked the plain pointer is dangling and must not be recorded.
        if (row.inside != Inside::DestroyTheHooked)
            registered.push_back(hooked);
    }

    const auto isRegistered = [&](QObject* object) {
        return std::find(registered.begin(), registered.end(), object) != registered.end();
    };
    // Numbers only the pings really sent, so a receiver connected once to each remaining emitter
    // holds 1, 2 and so on. With a receiver registering, one emitter lost out of three gives {1,
    // 2}, and a fourth one added gives {1, 2, 3, 4}.
    int value = 0;
    for (const QPointer<HookedEmitter>& emitter : emitters) {
        if (emitter && isRegistered(emitter))
            emit emitter->ping(++value);
    }
    for (const QPointer<Receiver>& receiver : receivers) {
        if (!receiver || !isRegistered(receiver))
            continue;
        std::vector<int> expected;
        int sent = 0;
        for (const QPointer<HookedEmitter>& emitter : emitters) {
            if (emitter && isRegistered(emitter))
                expected.push_back(++sent);
        }
        EXPECT_EQ(receiver->values, expected);
    }
    for (const QPointer<HookedEmitter>& emitter : emitters)
        delete emitter.data();
    for (const QPointer<Receiver>& receiver : receivers)
        delete receiver.data();
}

INSTANTIATE_TEST_SUITE_P(ObjectsConnector, ConnectingReentry, ::testing::ValuesIn(s_insideCases),
    [](const ::testing::TestParamInfo<InsideCase>& info) { return std::string(info.param.name); });

#include "test_ObjectsConnector.moc"
