#pragma once

#include <QDBusObjectPath>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <memory>

namespace tavirel::test {

// A stand-in for systemd-logind on the bus named by DBUS_SYSTEM_BUS_ADDRESS (the test command starts
// a private bus there). It serves "org.freedesktop.login1" from its own thread and connection, so
// code under test can make blocking calls to it from the main thread.
//
//   /org/freedesktop/login1                Manager: GetSession(s), GetSessionByPID(u), signal PrepareForSleep(b)
//   /org/freedesktop/login1/session/auto   Session: Lock(), SetBrightness(s,s,u), property Active (b)
//   (the same session object is also at /org/freedesktop/login1/session/_31 for GetSession answers)
class FakeLogin1 {
public:
    struct BrightnessCall {
        QString subsystem;
        QString name;
        uint value;
    };

    FakeLogin1();
    ~FakeLogin1();

    // False when no private bus is reachable or the name is taken; tests then skip.
    bool isRunning() const { return running_; }

    int lockCount() const;
    std::vector<BrightnessCall> brightnessCalls() const;
    // Makes the next calls of that method answer with a D-Bus error.
    void setFailing(bool lock, bool setBrightness);
    // From now on SetBrightness("backlight", name, value) also writes the value into
    // `<sysfsRoot>/<name>/brightness`, as the kernel would, before it answers.
    void writeBacklightsUnder(const QString& sysfsRoot);

    // Emits Manager.PrepareForSleep(going) and Session PropertiesChanged for Active.
    void emitPrepareForSleep(bool goingToSleep);
    void setSessionActive(bool active);

    static QString sessionPath() { return QStringLiteral("/org/freedesktop/login1/session/auto"); }

    struct State {
        mutable QMutex mutex;
        int locks = 0;
        std::vector<BrightnessCall> brightness;
        bool failLock = false;
        bool failBrightness = false;
        bool active = true;
        QString sysfsRoot;
    };

private:
    void runInThread(const std::function<void()>& work);

    std::shared_ptr<State> state_ = std::make_shared<State>();
    QThread thread_;
    QObject* context_ = nullptr; // lives in thread_
    QObject* manager_ = nullptr;
    QObject* session_ = nullptr;
    QString connectionName_;
    bool running_ = false;
};

} // namespace tavirel::test
