#pragma once

#include "Platform/BrightnessKeySource.h"
#include "Platform/ProblemLog.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

class QSocketNotifier;
struct _XDisplay;

namespace tavirel {

// Brightness keys on X11: raw key presses (XInput 2) of XF86MonBrightnessUp and XF86MonBrightnessDown
// on the root window, read from a connection of its own on the main thread. Raw events reach every
// client that asks for them whatever window has the focus and whoever grabbed the key (the desktop
// usually does), so the global monitor also sees presses in this application's own windows: there is
// no local monitor. Mouse presses and drags are not watched: they matter only on a brightness slider,
// and the desktop offers no way to tell what control lies under a point. The connection is open
// while at least one monitor is installed.
class X11BrightnessKeySource final : public QObject, public BrightnessKeySource {
    Q_OBJECT

public:
    // `displayName` as for XOpenDisplay; empty means $DISPLAY.
    explicit X11BrightnessKeySource(QByteArray displayName = { });
    ~X11BrightnessKeySource() override;

    MonitorToken addGlobalMonitor(uint64_t mask, Handler handler) override;
    MonitorToken addLocalMonitor(uint64_t mask, Handler handler) override;

    bool isWatching() const { return display_ != nullptr; }
    // Reads every event the X server has sent so far; the socket notifier calls it, tests may too.
    void drain();

private:
    bool open();
    void closeWhenUnused();

    class Token;
    QByteArray displayName_;
    _XDisplay* display_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
    int xiOpcode_ = 0;
    MonitorList global_;
    ProblemLog problems_ { "BrightnessKeySource" };
};

} // namespace tavirel
