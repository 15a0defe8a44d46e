/*
 * Watches the brightness up and down keys across the whole X display on an Xlib connection of its
 * own, through XInput 2 raw key presses on the root. The connection opens with the first global
 * monitor and closes when the last Token is destroyed. drain reads every queued event and
 * dispatches the matching keys to the global list. Local monitors are never given.
 */
#include "Platform/X11BrightnessKeySource.h"

#include <QSocketNotifier>

#include <X11/XF86keysym.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace tavirel {

// Wraps the list's token so that removing the last monitor also closes the connection.
class X11BrightnessKeySource::Token final : public BrightnessKeySource::Monitor {
public:
    Token(MonitorToken entry, QPointer<X11BrightnessKeySource> source)
        : entry_(std::move(entry)), source_(std::move(source))
    {
    }
    ~Token() override
    {
        // The entry goes first, so that closeWhenUnused sees the list empty when this was the last
        // monitor.
        entry_.reset();
        if (source_)
            source_->closeWhenUnused();
    }

private:
    MonitorToken entry_;
    QPointer<X11BrightnessKeySource> source_;
};

X11BrightnessKeySource::X11BrightnessKeySource(QByteArray displayName) : displayName_(std::move(displayName)) { }

X11BrightnessKeySource::~X11BrightnessKeySource()
{
    delete notifier_;
    if (display_)
        XCloseDisplay(display_);
}

BrightnessKeySource::MonitorToken X11BrightnessKeySource::addGlobalMonitor(uint64_t mask, Handler handler)
{
    if (!open())
        return nullptr;
    return std::make_unique<Token>(global_.add(mask, std::move(handler)), QPointer<X11BrightnessKeySource>(this));
}

BrightnessKeySource::MonitorToken X11BrightnessKeySource::addLocalMonitor(uint64_t, Handler)
{
    return nullptr;
}

bool X11BrightnessKeySource::open()
{
    if (display_)
        return true;
    // An empty name passes null, so Xlib reads $DISPLAY itself.
    Display* display = XOpenDisplay(displayName_.isEmpty() ? nullptr : displayName_.constData());
    if (!display) {
        const QByteArray name = displayName_.isEmpty() ? qgetenv("DISPLAY") : displayName_;
        problems_.warning(QStringLiteral("Brightness keys are not watched: no X display (display \"%1\")")
                   .arg(QString::fromLocal8Bit(name)));
        return false;
    }
    // XIQueryVersion takes the version this client speaks, 2.2, and returns the server's in its
    // place.
    int opcode = 0, event = 0, error = 0, major = 2, minor = 2;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error)
        || XIQueryVersion(display, &major, &minor) != Success || major < 2) {
        problems_.warning(QStringLiteral("Brightness keys are not watched: the X server has no XInput 2"));
        XCloseDisplay(display);
        return false;
    }
    // Raw events on all master devices report keys whichever window has focus.
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = { };
    XISetMask(bits, XI_RawKeyPress);
    XIEventMask mask { XIAllMasterDevices, int(sizeof(bits)), bits };
    XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    XFlush(display);

    // State is kept only once every step has worked, so a failure leaves the source closed and the
    // next add tries again.
    display_ = display;
    xiOpcode_ = opcode;
    notifier_ = new QSocketNotifier(ConnectionNumber(display), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &X11BrightnessKeySource::drain);
    problems_.clear();
    return true;
}

void X11BrightnessKeySource::closeWhenUnused()
{
    if (!display_ || !global_.empty())
        return;
    // The last monitor may go from inside a handler, while the notifier is delivering its signal.
    notifier_->setEnabled(false);
    notifier_->deleteLater();
    notifier_ = nullptr;
    XCloseDisplay(display_);
    display_ = nullptr;
}

void X11BrightnessKeySource::drain()
{
    // Xlib may already hold events read along with an earlier reply, so the queue is emptied whole.
    while (display_ && XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        XGenericEventCookie* cookie = &event.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != xiOpcode_ || !XGetEventData(display_, cookie))
            continue;
        std::optional<Event> key;
        if (cookie->evtype == XI_RawKeyPress) {
            const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
            // Group 0, level 0: the unshifted keysym of the key.
            const KeySym sym = XkbKeycodeToKeysym(display_, KeyCode(raw->detail), 0, 0);
            const bool repeat = (raw->flags & XIKeyRepeat) != 0;
            if (sym == XF86XK_MonBrightnessUp)
                key = keyEvent(brightnessUpKeyType, true, repeat);
            else if (sym == XF86XK_MonBrightnessDown)
                key = keyEvent(brightnessDownKeyType, true, repeat);
        }
        // The event data is freed before dispatch, since the display may already be closed
        // afterwards.
        XFreeEventData(display_, cookie);
        if (key)
            global_.dispatch(*key); // may remove the last monitor and close the connection
    }
}

} // namespace tavirel
