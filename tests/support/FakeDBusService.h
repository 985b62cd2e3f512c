#pragma once

#include <QJsonArray>
#include <QJsonObject>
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
        // Members answered with the write end of a pipe whose closing is seen (logind's Inhibit).
        QStringList descriptors;
        // Members answered as a desktop portal does: with a request handle, then
        // {"response": 0, "results": {...}} as its Response signal ("delayMs" later); with no
        // "response" there is none; {"vanish": true} leaves the bus instead. The requests'
        // Close calls are recorded too.
        QMap<QString, QJsonObject> requests;
        // Members whose answer (as above; not a portal's) comes that many milliseconds
        // after the call, which is recorded at once.
        QMap<QString, int> delaysMs;
    };

    struct Call
    {
        QString member;
        QJsonArray arguments; // a descriptor as the path it names, a{sv} as an object
        QString path;
    };

    // The names of the services the suites stand in for, with nothing answered yet.
    static Options loginManager();                   // org.freedesktop.login1 on the system bus
    static Options fileManager();                    // org.freedesktop.FileManager1 on the session bus
    static Options portal(const QString& interface); // org.freedesktop.portal.Desktop

    explicit FakeDBusService(const Options& options);
    ~FakeDBusService();

    // True once the service owns its name on the bus.
    bool isReady() const { return m_ready; }
    // The calls received so far, in order.
    QList<Call> calls() const;
    // How many of the descriptors handed out have been closed by every holder.
    int closedDescriptors() const;

private:
    QList<QJsonObject> recorded() const;

    QTemporaryDir m_folder;
    QProcess m_process;
    bool m_ready = false;
};

} // namespace ZQtUtilTest
