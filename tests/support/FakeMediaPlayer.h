#pragma once

#include <QObject>
#include <QSemaphore>
#include <QString>
#include <QThread>

#include <memory>

namespace tavirel::test {

// A media player on the private bus named by DBUS_SYSTEM_BUS_ADDRESS (the test command starts one):
// it owns "org.mpris.MediaPlayer2.<name>" and answers the player interface's "PlaybackStatus" from its
// own thread and connection, so code under test can make blocking calls to it from the main thread.
// A silent player owns its name but never answers, like a hung one.
class FakeMediaPlayer {
public:
    enum class Behaviour { answers, silent };

    FakeMediaPlayer(const QString& name, const QString& playbackStatus, Behaviour behaviour = Behaviour::answers);
    ~FakeMediaPlayer();
    FakeMediaPlayer(const FakeMediaPlayer&) = delete;
    FakeMediaPlayer& operator=(const FakeMediaPlayer&) = delete;

    // False when no private bus is reachable or the name is taken; tests then skip.
    bool isRunning() const { return running_; }

    // The private bus's address; empty when the test command started none.
    static QString busAddress();

private:
    void runInThread(const std::function<void()>& work);

    QString name_;
    QString connectionName_;
    QThread thread_;
    QObject* context_ = nullptr; // lives in thread_
    QObject* player_ = nullptr;  // lives in thread_
    QSemaphore release_;
    bool silent_ = false;
    bool running_ = false;
};

} // namespace tavirel::test
