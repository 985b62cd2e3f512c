#pragma once

#include <QJsonArray>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QVariant>

namespace ZQtUtilTest {

// A stand-in for a desktop service (a file manager, logind...) on one of the suite's
// private buses (see TestSandbox), run as a program of its own so that the code under
// test talks to it exactly as to the real one. It records every call of its interface.
class FakeDBusService
{
public:
    struct Options
    {
        QString bus = "session"; // or "system"
        QString service;
        QString path;
        QString interface;
        QMap<QString, QString> replies; // member -> "s:text", "b:true", "i:-1", "u:7"
        QMap<QString, QString> errors;  // member -> D-Bus error name
    };

    struct Call
    {
        QString member;
        QJsonArray arguments;
    };

    explicit FakeDBusService(const Options& options);
    ~FakeDBusService();

    // True once the service owns its name on the bus.
    bool isReady() const { return m_ready; }
    // The calls received so far, in order.
    QList<Call> calls() const;

private:
    QTemporaryDir m_folder;
    QProcess m_process;
    bool m_ready = false;
};

} // namespace ZQtUtilTest
