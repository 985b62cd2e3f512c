// Built into the suite ObjectsConnectorOnAnotherQt: the running Qt reports another release
// than the one the library was built against, as after an update of Qt alone. A program's
// own definitions come before those of its libraries, so the library's calls reach these.
#include <QObject>
#include <QtCore/private/qobject_p.h>

#include <gtest/gtest.h>

#include <Util/ObjectsConnector.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

namespace {

std::atomic<int> s_senderListCalls{0};

class Endpoint : public QObject
{
    Q_OBJECT
signals:
    void ping();
public slots:
    void onPing() {}
};

} // namespace

const char* qVersion() noexcept
{
    return QT_VERSION_MAJOR == 5 ? "5.99.0" : "6.99.0";
}

// Qt's private API, which may have changed in that release: never to be asked.
QObjectList QObjectPrivate::senderList() const
{
    ++s_senderListCalls;
    return {};
}

// Under one ID with more receivers than emitters, where on the Qt it was built against the
// registry asks each receiver for its senders.
TEST(AnotherQtRelease, QtsPrivateListsAreNeverRead)
{
    ASSERT_STRNE(qVersion(), QT_VERSION_STR);
    Endpoint emitter;
    std::vector<std::unique_ptr<Endpoint>> receivers;
    for (int i = 0; i < 5; ++i) {
        receivers.push_back(std::make_unique<Endpoint>());
        Zelvan::Util::ObjectsConnector::registerReceiver("another-qt", receivers.back().get(), SLOT(onPing()));
    }
    Zelvan::Util::ObjectsConnector::registerEmitter("another-qt", &emitter, SIGNAL(ping()));
    receivers.push_back(std::make_unique<Endpoint>());
    Zelvan::Util::ObjectsConnector::registerReceiver("another-qt", receivers.back().get(), SLOT(onPing()));
    EXPECT_EQ(s_senderListCalls, 0);
}

#include "AnotherQtRelease.moc"
