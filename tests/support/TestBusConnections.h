#pragma once

#include <QDBusConnection>
#include <QStringList>

namespace tavirel::test {

// Named connections to the test bus, which stands in for the session bus (scripts/lib/services.sh
// exports its address as DBUS_SYSTEM_BUS_ADDRESS); each is closed when this goes.
class TestBusConnections {
public:
    TestBusConnections() = default;
    TestBusConnections(const TestBusConnections&) = delete;
    TestBusConnections& operator=(const TestBusConnections&) = delete;
    ~TestBusConnections()
    {
        for (const QString& name : names_)
            QDBusConnection::disconnectFromBus(name);
    }

    QDBusConnection connection(const QString& name)
    {
        return connectTo(qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS"), name);
    }
    QDBusConnection connectTo(const QString& address, const QString& name)
    {
        names_ << name;
        return QDBusConnection::connectToBus(address, name);
    }

private:
    QStringList names_;
};

} // namespace tavirel::test
