// Connecting objects by identifier: ObjectsConnector beside string-based QObject::connect
// of the same pairs. Each iteration creates the objects, registers or connects them, and
// destroys them; in between, with the clock stopped, every emitter emits once and every
// receiver must have heard each emitter of its ID exactly once.
// - 10,000 emitters and 10,000 receivers under 1,000 IDs (10 of each per ID, so 100,000
//   connections).
// - How that grows, per registered entry, from 100 to 30,000 entries: all under one ID
//   (one emitter, the rest receivers), and across IDs (an emitter and a receiver per ID).
// - Memory: 10,000 entries, under one ID and across IDs, per entry above the objects.
#include "support/Comparison.h"
#include "support/Results.h"

#include <Util/ObjectsConnector.h>

#include <benchmark/benchmark.h>

#include <QObject>
#include <QVarLengthArray>

#include <algorithm>
#include <memory>
#include <vector>

using Zelvan::Util::ObjectsConnector;

namespace {

const char* const s_directConnect = "QObject::connect, direct";

// An emitter or a receiver; a receiver keeps what it heard in place (no ID here has more
// than ten emitters), so that checking allocates nothing between registering and destroying.
class Endpoint : public QObject
{
    Q_OBJECT
public:
    QVarLengthArray<int, 10> heard;
signals:
    void ping(int value);
public slots:
    void onPing(int value) { heard.push_back(value); }
};

using Endpoints = std::vector<std::unique_ptr<Endpoint>>;

// How many IDs, and how many emitters and receivers under each.
struct Shape
{
    int ids;
    int emitters;
    int receivers;

    long long entries() const { return (long long)ids * (emitters + receivers); }
};

constexpr Shape s_manyIds{1000, 10, 10};

Shape oneId(int entries)
{
    return {1, 1, entries - 1};
}

Shape pairPerId(int entries)
{
    return {entries / 2, 1, 1};
}

struct Group
{
    Endpoints emitters;
    Endpoints receivers;
};

Endpoints makeEndpoints(int count)
{
    Endpoints endpoints;
    for (int i = 0; i < count; ++i)
        endpoints.push_back(std::make_unique<Endpoint>());
    return endpoints;
}

std::vector<Group> makeGroups(const Shape& shape)
{
    std::vector<Group> groups(std::size_t(shape.ids));
    for (Group& group : groups) {
        group.emitters = makeEndpoints(shape.emitters);
        group.receivers = makeEndpoints(shape.receivers);
    }
    return groups;
}

std::vector<QString> makeIds(const Shape& shape)
{
    std::vector<QString> ids;
    for (int id = 0; id < shape.ids; ++id)
        ids.push_back(QStringLiteral("bench.%1.%2.%3").arg(shape.emitters).arg(shape.receivers).arg(id));
    return ids;
}

// Emitters and receivers of each ID registered in turn: emitter, receiver, emitter...
void registerGroups(std::vector<Group>& groups, const std::vector<QString>& ids)
{
    for (std::size_t id = 0; id < groups.size(); ++id) {
        const Group& group = groups[id];
        for (std::size_t i = 0; i < std::max(group.emitters.size(), group.receivers.size()); ++i) {
            if (i < group.emitters.size())
                ObjectsConnector::registerEmitter(ids[id], group.emitters[i].get(), SIGNAL(ping(int)));
            if (i < group.receivers.size())
                ObjectsConnector::registerReceiver(ids[id], group.receivers[i].get(), SLOT(onPing(int)));
        }
    }
}

void connectGroups(std::vector<Group>& groups, const std::vector<QString>&)
{
    for (Group& group : groups) {
        for (auto& emitter : group.emitters) {
            for (auto& receiver : group.receivers)
                QObject::connect(emitter.get(), SIGNAL(ping(int)), receiver.get(), SLOT(onPing(int)));
        }
    }
}

// Every emitter emits its own number once; every receiver must have heard exactly the
// numbers of its ID's emitters, once each.
std::string fireEveryConnection(std::vector<Group>& groups)
{
    int value = 0;
    long long connections = 0;
    long long wrong = 0;
    for (Group& group : groups) {
        std::vector<int> sent;
        for (auto& emitter : group.emitters) {
            sent.push_back(value);
            emit emitter->ping(value++);
        }
        for (auto& receiver : group.receivers) {
            std::sort(receiver->heard.begin(), receiver->heard.end());
            connections += (long long)sent.size();
            const bool once = std::equal(receiver->heard.begin(), receiver->heard.end(), sent.begin(), sent.end());
            wrong += once ? 0 : 1;
            receiver->heard.clear();
        }
    }
    if (wrong > 0)
        return ZQtUtilBench::grouped(wrong) + " receivers heard wrong";
    return ZQtUtilBench::grouped(connections) + " connections, each delivered once";
}

using Connect = void (*)(std::vector<Group>&, const std::vector<QString>&);

void measure(benchmark::State& state, const Shape& shape, Connect connect)
{
    const std::vector<QString> ids = makeIds(shape);
    for (auto _ : state) {
        std::vector<Group> groups = makeGroups(shape);
        connect(groups, ids);
        state.PauseTiming();
        ZQtUtilBench::result(fireEveryConnection(groups));
        state.ResumeTiming();
        groups.clear();
    }
    state.SetItemsProcessed(state.iterations() * shape.entries());
}

void BM_ObjectsConnector_Register(benchmark::State& state)
{
    measure(state, s_manyIds, registerGroups);
}

void BM_QObjectConnect_Direct(benchmark::State& state)
{
    measure(state, s_manyIds, connectGroups);
}

void BM_ObjectsConnector_OneId(benchmark::State& state)
{
    measure(state, oneId(int(state.range(0))), registerGroups);
}

void BM_QObjectConnect_OneEmitter(benchmark::State& state)
{
    measure(state, oneId(int(state.range(0))), connectGroups);
}

void BM_ObjectsConnector_AcrossIds(benchmark::State& state)
{
    measure(state, pairPerId(int(state.range(0))), registerGroups);
}

void BM_QObjectConnect_Pairs(benchmark::State& state)
{
    measure(state, pairPerId(int(state.range(0))), connectGroups);
}

// The memory cases: the objects alone, and the objects registered or connected.
template <Shape (*shapeOf)(int), Connect connect>
void memoryCase(int entries)
{
    const Shape shape = shapeOf(entries);
    const std::vector<QString> ids = makeIds(shape);
    std::vector<Group> groups = makeGroups(shape);
    if constexpr (connect != nullptr)
        connect(groups, ids);
    ZQtUtilBench::measurePeak();
    ZQtUtilBench::result(fireEveryConnection(groups));
}

constexpr int s_memoryEntries = 10000;

} // namespace

ZQTUTIL_BENCH_COMPARE("ObjectsConnector, 10k pairs under 1k IDs", ZQTUTIL_BENCH_RUN(BM_ObjectsConnector_Register),
    s_directConnect, ZQTUTIL_BENCH_RUN(BM_QObjectConnect_Direct), 1.5);
ZQTUTIL_BENCH_SCALING("ObjectsConnector, one ID", "entry", ZQTUTIL_BENCH_RUN(BM_ObjectsConnector_OneId),
    s_directConnect, ZQTUTIL_BENCH_RUN(BM_QObjectConnect_OneEmitter), {100, 1000, 10000, 30000}, 2.0);
ZQTUTIL_BENCH_SCALING("ObjectsConnector, a pair per ID", "entry", ZQTUTIL_BENCH_RUN(BM_ObjectsConnector_AcrossIds),
    s_directConnect, ZQTUTIL_BENCH_RUN(BM_QObjectConnect_Pairs), {100, 1000, 10000, 30000});
ZQTUTIL_BENCH_MEMORY("ObjectsConnector, 10k entries under one ID", s_memoryEntries, memoryCase<oneId, registerGroups>,
    s_directConnect, memoryCase<oneId, connectGroups>, memoryCase<oneId, nullptr>, 2.0);
ZQTUTIL_BENCH_MEMORY("ObjectsConnector, 10k entries, a pair per ID", s_memoryEntries,
    memoryCase<pairPerId, registerGroups>, s_directConnect, memoryCase<pairPerId, connectGroups>,
    memoryCase<pairPerId, nullptr>, 0);

#include "bench_ObjectsConnector.moc"
