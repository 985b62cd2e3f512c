// Connecting objects by identifier: ObjectsConnector beside string-based QObject::connect
// of the same pairs, objects created, registered or connected, and destroyed each time.
// - 10,000 emitters and 10,000 receivers under 1,000 IDs (10 of each per ID, so 100,000
//   connections).
// - How that grows, per registered entry, from 100 to 10,000 entries: all under one ID
//   (one emitter, the rest receivers), and across IDs (an emitter and a receiver per ID).
#include "support/Comparison.h"

#include <Util/ObjectsConnector.h>

#include <benchmark/benchmark.h>

#include <QObject>

#include <memory>
#include <vector>

using Zelvan::Util::ObjectsConnector;

namespace {

constexpr int idCount = 1000;
constexpr int pairsPerId = 10;

const char* const s_directConnect = "QObject::connect, direct";

class Endpoint : public QObject
{
    Q_OBJECT
signals:
    void ping(int value);
public slots:
    void onPing(int value) { m_last = value; }

private:
    int m_last = 0;
};

using Endpoints = std::vector<std::unique_ptr<Endpoint>>;

Endpoints makeEndpoints(int count)
{
    Endpoints endpoints;
    for (int i = 0; i < count; ++i)
        endpoints.push_back(std::make_unique<Endpoint>());
    return endpoints;
}

std::vector<QString> makeIds(const QString& pattern, int count)
{
    std::vector<QString> ids;
    for (int id = 0; id < count; ++id)
        ids.push_back(pattern.arg(id));
    return ids;
}

struct Group
{
    Endpoints emitters;
    Endpoints receivers;
};

std::vector<Group> makeGroups()
{
    std::vector<Group> groups(idCount);
    for (Group& group : groups) {
        group.emitters = makeEndpoints(pairsPerId);
        group.receivers = makeEndpoints(pairsPerId);
    }
    return groups;
}

void BM_ObjectsConnector_Register(benchmark::State& state)
{
    const std::vector<QString> ids = makeIds(QStringLiteral("bench.id.%1"), idCount);
    for (auto _ : state) {
        std::vector<Group> groups = makeGroups();
        for (int id = 0; id < idCount; ++id) {
            for (int i = 0; i < pairsPerId; ++i) {
                ObjectsConnector::registerEmitter(ids[id], groups[id].emitters[i].get(), SIGNAL(ping(int)));
                ObjectsConnector::registerReceiver(ids[id], groups[id].receivers[i].get(), SLOT(onPing(int)));
            }
        }
        groups.clear();
    }
    state.SetItemsProcessed(state.iterations() * idCount * pairsPerId * pairsPerId);
}

void BM_QObjectConnect_Direct(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<Group> groups = makeGroups();
        for (Group& group : groups) {
            for (auto& emitter : group.emitters) {
                for (auto& receiver : group.receivers)
                    QObject::connect(emitter.get(), SIGNAL(ping(int)), receiver.get(), SLOT(onPing(int)));
            }
        }
        groups.clear();
    }
    state.SetItemsProcessed(state.iterations() * idCount * pairsPerId * pairsPerId);
}

// One emitter and range(0) - 1 receivers, all under one ID.
void BM_ObjectsConnector_OneId(benchmark::State& state)
{
    const QString id = QStringLiteral("bench.one");
    const int receiverCount = int(state.range(0)) - 1;
    for (auto _ : state) {
        auto emitter = std::make_unique<Endpoint>();
        Endpoints receivers = makeEndpoints(receiverCount);
        ObjectsConnector::registerEmitter(id, emitter.get(), SIGNAL(ping(int)));
        for (auto& receiver : receivers)
            ObjectsConnector::registerReceiver(id, receiver.get(), SLOT(onPing(int)));
        receivers.clear();
        emitter.reset();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_QObjectConnect_OneEmitter(benchmark::State& state)
{
    const int receiverCount = int(state.range(0)) - 1;
    for (auto _ : state) {
        auto emitter = std::make_unique<Endpoint>();
        Endpoints receivers = makeEndpoints(receiverCount);
        for (auto& receiver : receivers)
            QObject::connect(emitter.get(), SIGNAL(ping(int)), receiver.get(), SLOT(onPing(int)));
        receivers.clear();
        emitter.reset();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// range(0) / 2 IDs, each with one emitter and one receiver.
void BM_ObjectsConnector_AcrossIds(benchmark::State& state)
{
    const int pairCount = int(state.range(0)) / 2;
    const std::vector<QString> ids = makeIds(QStringLiteral("bench.pair.%1"), pairCount);
    for (auto _ : state) {
        Endpoints emitters = makeEndpoints(pairCount);
        Endpoints receivers = makeEndpoints(pairCount);
        for (int i = 0; i < pairCount; ++i) {
            ObjectsConnector::registerEmitter(ids[i], emitters[i].get(), SIGNAL(ping(int)));
            ObjectsConnector::registerReceiver(ids[i], receivers[i].get(), SLOT(onPing(int)));
        }
        emitters.clear();
        receivers.clear();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_QObjectConnect_Pairs(benchmark::State& state)
{
    const int pairCount = int(state.range(0)) / 2;
    for (auto _ : state) {
        Endpoints emitters = makeEndpoints(pairCount);
        Endpoints receivers = makeEndpoints(pairCount);
        for (int i = 0; i < pairCount; ++i)
            QObject::connect(emitters[i].get(), SIGNAL(ping(int)), receivers[i].get(), SLOT(onPing(int)));
        emitters.clear();
        receivers.clear();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_ObjectsConnector_Register)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QObjectConnect_Direct)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ObjectsConnector_OneId)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_QObjectConnect_OneEmitter)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ObjectsConnector_AcrossIds)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_QObjectConnect_Pairs)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();

ZQTUTIL_BENCH_COMPARE("ObjectsConnector, 10k pairs under 1k IDs", "BM_ObjectsConnector_Register", s_directConnect,
    "BM_QObjectConnect_Direct", 1.5);
ZQTUTIL_BENCH_SCALING("ObjectsConnector, one ID", "entry", "BM_ObjectsConnector_OneId", s_directConnect,
    "BM_QObjectConnect_OneEmitter", {100, 1000, 10000});
ZQTUTIL_BENCH_SCALING("ObjectsConnector, a pair per ID", "entry", "BM_ObjectsConnector_AcrossIds", s_directConnect,
    "BM_QObjectConnect_Pairs", {100, 1000, 10000});

#include "bench_ObjectsConnector.moc"
