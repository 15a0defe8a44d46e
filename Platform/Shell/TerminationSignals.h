#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace tavirel {

// Turns SIGTERM, SIGINT and SIGHUP into a call on the main thread: the handler only writes the signal
// number into a pipe, and the main loop reads it. One instance per process; while it lives the signals
// no longer end the process by themselves. Main thread only.
class TerminationSignals final : public QObject {
    Q_OBJECT

public:
    // `handler` receives the signal number on the main thread.
    explicit TerminationSignals(std::function<void(int)> handler, QObject* parent = nullptr);
    ~TerminationSignals() override;

    // False when the pipe or the handlers could not be set up (the signals then keep their defaults).
    bool isInstalled() const { return notifier_ != nullptr; }
    // The program's end has begun: from now on these signals are ignored, also once this object has
    // gone, so that a further one (a session manager that sends SIGTERM and then SIGHUP, Ctrl+C pressed
    // twice) cannot cut the end short. A signal already told is still handed over.
    void ignoreFromNowOn();

    static constexpr int handledSignals[] = { 15 /* SIGTERM */, 2 /* SIGINT */, 1 /* SIGHUP */ };

private:
    void drain();

    std::function<void(int)> handler_;
    QSocketNotifier* notifier_ = nullptr;
    bool ignoring_ = false;
};

} // namespace tavirel
