// Connecting objects by identifier: ObjectsConnector beside string-based QObject::connect
// of the same pairs. 10,000 emitters and 10,000 receivers under 1,000 IDs (10 of each per
// ID, so 100,000 connections) are created, registered or connected, and destroyed.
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

struct Group
{
    std::vector<std::unique_ptr<Endpoint>> emitters;
    std::vector<std::unique_ptr<Endpoint>> receivers;
};

std::vector<Group> makeGroups()
{
    std::vector<Group> groups(idCount);
    for (Group& group : groups) {
        for (int i = 0; i < pairsPerId; ++i) {
            group.emitters.push_back(std::make_unique<Endpoint>());
            group.receivers.push_back(std::make_unique<Endpoint>());
        }
    }
    return groups;
}

void BM_ObjectsConnector_Register(benchmark::State& state)
{
    std::vector<QString> ids;
    for (int id = 0; id < idCount; ++id)
        ids.push_back(QStringLiteral("bench.id.%1").arg(id));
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

} // namespace

BENCHMARK(BM_ObjectsConnector_Register)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QObjectConnect_Direct)->Unit(benchmark::kMillisecond)->UseRealTime();

ZQTUTIL_BENCH_COMPARE("connector, 10k pairs under 1k IDs", "BM_ObjectsConnector_Register/real_time",
    "BM_QObjectConnect_Direct/real_time", 1.5);

#include "bench_ObjectsConnector.moc"
