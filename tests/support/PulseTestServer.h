#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace tavirel::test {

// The PulseAudio server with a stereo null sink that the test command starts for the "pulse" label
// (scripts/lib/services.sh). Tests that use it hold a PulseTestServer for their whole length: it
// takes a lock shared by every test process, so tests that change the volume or restart the server
// never overlap. Only that private server is ever touched: without it (no TAVIREL_PULSE_HOME),
// isAvailable() is false and tests skip, so the user's own sound server is left alone; where the test
// command started it and it does not answer, the test fails.
class PulseTestServer {
public:
    PulseTestServer();
    ~PulseTestServer();
    PulseTestServer(const PulseTestServer&) = delete;
    PulseTestServer& operator=(const PulseTestServer&) = delete;

    bool isAvailable() const { return available_; }
    QString whyUnavailable() const { return why_; }

    // Runs pactl with these arguments; its standard output, or nothing when it fails.
    std::optional<QString> pactl(const QStringList& arguments) const;
    // A sink's channel volumes in the server's raw units (65536 = 100 %).
    std::vector<int> sinkVolumes(const QString& sink) const;
    std::vector<int> defaultSinkVolumes() const { return sinkVolumes(QStringLiteral("@DEFAULT_SINK@")); }
    bool defaultSinkMuted() const;
    // The default sink's index as the server numbers it.
    std::optional<int> defaultSinkIndex() const;
    // Puts the default sink back to 100 % on every channel, not muted.
    void resetDefaultSink() const;

    // Asks the server to exit and waits until it no longer answers.
    bool stop() const;
    // Stops the server (when it runs) and starts it again with the same command line and environment;
    // `extraArguments` go ahead of the usual modules (other sinks before the usual "null" one).
    bool restart(const QStringList& extraArguments = { }) const;
    // The server's process id, from its pid file.
    std::optional<int> pid() const;

private:
    bool available_ = false;
    QString why_;
    int lockFd_ = -1;
    mutable bool restartedWithExtras_ = false;
};

// Runs the Qt event loop until `done` holds or `milliseconds` pass; whether it held.
bool waitUntil(const std::function<bool()>& done, int milliseconds = 5000);

} // namespace tavirel::test
