/*
 * Reports one playback status for all media players on a D-Bus connection. It asks the bus daemon
 * for every name, keeps those with the player prefix, sends each a Get of its PlaybackStatus
 * property without waiting, then waits for the answers in turn. Playing wins at once; otherwise
 * paused beats stopped, and nothing answered gives no status. The bound is split in two halves,
 * one for the name list and one shared by the players' answers.
 */
#include "Platform/Media/MprisMediaPlayback.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tavirel {

MprisMediaPlayback::MprisMediaPlayback(QDBusConnection bus)
    : bus_(std::move(bus))
{
}

std::optional<MediaPlaybackStatus> MprisMediaPlayback::statusFromText(const QString& text)
{
    if (text == QLatin1String("Playing"))
        return MediaPlaybackStatus::playing;
    if (text == QLatin1String("Paused"))
        return MediaPlaybackStatus::paused;
    if (text == QLatin1String("Stopped"))
        return MediaPlaybackStatus::stopped;
    return std::nullopt;
}

std::optional<MediaPlaybackStatus> MprisMediaPlayback::playbackStatus(double timeoutSeconds)
{
    // A timeout of zero, below zero or NaN gives no status without touching the bus.
    if (!bus_.isConnected() || !(timeoutSeconds > 0))
        return std::nullopt;
    // Each half at least one millisecond: a zero timeout means the bus's own default of 25 s.
    const int half = std::max(1, int(std::lround(timeoutSeconds * 500.0)));

    const QDBusMessage listNames = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames"));
    const QDBusMessage names = bus_.call(listNames, QDBus::Block, half);
    // An error reply, a timeout or a reply without arguments gives no status.
    if (names.type() != QDBusMessage::ReplyMessage || names.arguments().isEmpty())
        return std::nullopt;

    // Every player is asked before any answer is awaited, so the answers share one bound.
    std::vector<QDBusPendingCall> asks;
    // The reply's first argument holds every name on the bus.
    for (const QString& name : names.arguments().constFirst().toStringList()) {
        if (!name.startsWith(QLatin1String(namePrefix)))
            continue;
        QDBusMessage get = QDBusMessage::createMethodCall(name, QLatin1String(objectPath),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << QLatin1String(playerInterface) << QStringLiteral("PlaybackStatus");
        asks.push_back(bus_.asyncCall(get, half));
    }

    bool anyPaused = false;
    bool anyStopped = false;
    // Each call's half bound started when it was sent, so waiting on them in turn costs about one
    // half in all.
    for (QDBusPendingCall& ask : asks) {
        QDBusPendingReply<QDBusVariant> reply(ask);
        reply.waitForFinished();
        if (!reply.isValid())
            continue;
        // Text other than the three known values counts as neither paused nor stopped.
        const auto status = statusFromText(reply.value().variant().toString());
        // The remaining answers are not waited for.
        if (status == MediaPlaybackStatus::playing)
            return MediaPlaybackStatus::playing;
        anyPaused = anyPaused || status == MediaPlaybackStatus::paused;
        anyStopped = anyStopped || status == MediaPlaybackStatus::stopped;
    }
    if (anyPaused)
        return MediaPlaybackStatus::paused;
    if (anyStopped)
        return MediaPlaybackStatus::stopped;
    return std::nullopt;
}

} // namespace tavirel
