#include "Platform/Input/X11InputMonitors.h"

#include "Platform/X11/X11Connection.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QSocketNotifier>
#include <QWindow>

#include <X11/XF86keysym.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
// Xlib's event-type macros would shadow QEvent's names below.
#undef KeyPress
#undef KeyRelease

#include <algorithm>
#include <cmath>

namespace tavirel {

namespace {

// A brightness key's press as the media-key event it stands for.
std::optional<InputEvent> brightnessKeyEvent(KeySym sym, bool repeat)
{
    if (sym == XF86XK_MonBrightnessUp)
        return mediaKeyEvent(MediaKey::brightnessUp, true, repeat);
    if (sym == XF86XK_MonBrightnessDown)
        return mediaKeyEvent(MediaKey::brightnessDown, true, repeat);
    return std::nullopt;
}

} // namespace

X11InputMonitors::X11InputMonitors(QByteArray displayName)
    : displayName_(std::move(displayName)), registry_([this] { monitorsChanged(); })
{
}

X11InputMonitors::~X11InputMonitors()
{
    if (filterInstalled_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    delete notifier_;
}

InputMonitors::MonitorToken X11InputMonitors::addGlobalMonitor(uint64_t mask, GlobalHandler handler)
{
    if (!openDisplay())
        return nullptr;
    return registry_.addGlobal(mask, std::move(handler));
}

InputMonitors::MonitorToken X11InputMonitors::addLocalMonitor(uint64_t mask, LocalHandler handler)
{
    if (!QCoreApplication::instance())
        return nullptr;
    return registry_.addLocal(mask, std::move(handler));
}

void X11InputMonitors::monitorsChanged()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app && registry_.hasLocal() != filterInstalled_) {
        filterInstalled_ = registry_.hasLocal();
        if (filterInstalled_)
            app->installEventFilter(this);
        else
            app->removeEventFilter(this);
    }
    if (display_ && registry_.globalMask() != selectedMask_)
        updateSelection();
}

bool X11InputMonitors::openDisplay()
{
    if (display_)
        return true;
    if (displayTried_)
        return false;
    displayTried_ = true;
    x11_ = X11Connection::open(displayName_);
    display_ = x11_ ? x11_->display() : nullptr;
    if (!display_) {
        const QByteArray name = X11Connection::describe(displayName_);
        problems_.warning(QStringLiteral("Input of other applications is not watched: no X display (display \"%1\")")
                              .arg(QString::fromLocal8Bit(name)));
        return false;
    }
    int event = 0, error = 0;
    int major = 2, minor = 4;
    if (!XQueryExtension(display_, "XInputExtension", &xiOpcode_, &event, &error)
        || XIQueryVersion(display_, &major, &minor) != Success || major < 2) {
        problems_.warning(QStringLiteral("Input of other applications is not watched: the X server has no XInput 2"));
        x11_.reset();
        display_ = nullptr;
        return false;
    }
    problems_.clear();
    hasGestures_ = major > 2 || minor >= 4;
    notifier_ = new QSocketNotifier(ConnectionNumber(display_), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &X11InputMonitors::drain);
    return true;
}

void X11InputMonitors::updateSelection()
{
    const uint64_t mask = registry_.globalMask();
    selectedMask_ = mask;
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = { };
    // Releases tell a held key's repeats from new presses.
    if (mask & (InputEventMask::keyDown | InputEventMask::systemDefined)) {
        XISetMask(bits, XI_RawKeyPress);
        XISetMask(bits, XI_RawKeyRelease);
    }
    if (mask & (InputEventMask::leftMouseDown | InputEventMask::rightMouseDown))
        XISetMask(bits, XI_RawButtonPress);
    const bool gestures = hasGestures_ && !gesturesTaken_
        && (mask & (InputEventMask::rotate | InputEventMask::beginGesture | InputEventMask::endGesture));
    if (gestures) {
        XISetMask(bits, XI_GesturePinchBegin);
        XISetMask(bits, XI_GesturePinchUpdate);
        XISetMask(bits, XI_GesturePinchEnd);
    }
    XIEventMask selection { XIAllMasterDevices, static_cast<int>(sizeof bits), bits };
    const unsigned long first = x11_->nextRequest();
    XISelectEvents(display_, DefaultRootWindow(display_), &selection, 1);
    if (!gestures) {
        XFlush(display_);
        return;
    }
    // Only one client may watch the session's gestures on the root window. When another one does, the
    // whole selection is refused: select the rest without them, so keys and clicks still arrive.
    XSync(display_, False);
    if (x11_->failedSince(first)) {
        gesturesTaken_ = true;
        problems_.warning(QStringLiteral("System rotation events are not watched: another program watches the session's gestures"));
        updateSelection();
    }
}

std::optional<InputEvent> X11InputMonitors::decodePinch(int xiEventType, double deltaAngle)
{
    switch (xiEventType) {
    case XI_GesturePinchBegin:
        return InputEvent { InputEventType::beginGesture };
    case XI_GesturePinchEnd:
        return InputEvent { InputEventType::endGesture };
    case XI_GesturePinchUpdate:
        if (deltaAngle == 0 || !std::isfinite(deltaAngle))
            return std::nullopt;
        return InputEvent { InputEventType::rotate, static_cast<float>(-deltaAngle) };
    default:
        return std::nullopt;
    }
}

void X11InputMonitors::drain()
{
    if (!display_)
        return;
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type != GenericEvent || event.xcookie.extension != xiOpcode_ || !XGetEventData(display_, &event.xcookie))
            continue;
        std::optional<InputEvent> decoded;
        std::optional<InputEvent> mediaKey;
        switch (event.xcookie.evtype) {
        case XI_RawKeyPress: {
            const auto* raw = static_cast<const XIRawEvent*>(event.xcookie.data);
            const int key = std::clamp(raw->detail, 0, 255);
            const bool repeat = keysDown_.test(key) || (raw->flags & XIKeyRepeat);
            keysDown_.set(key);
            decoded = InputEvent { InputEventType::keyDown, 0, repeat };
            if (selectedMask_ & InputEventMask::systemDefined)
                mediaKey = brightnessKeyEvent(XkbKeycodeToKeysym(display_, KeyCode(key), 0, 0), repeat);
            break;
        }
        case XI_RawKeyRelease:
            keysDown_.reset(std::clamp(static_cast<const XIRawEvent*>(event.xcookie.data)->detail, 0, 255));
            break;
        case XI_RawButtonPress: {
            const int button = static_cast<const XIRawEvent*>(event.xcookie.data)->detail;
            if (button == 1 || button == 2)
                decoded = InputEvent { InputEventType::leftMouseDown };
            else if (button == 3)
                decoded = InputEvent { InputEventType::rightMouseDown };
            break;
        }
        case XI_GesturePinchBegin:
        case XI_GesturePinchUpdate:
        case XI_GesturePinchEnd:
            decoded = decodePinch(event.xcookie.evtype, static_cast<const XIGesturePinchEvent*>(event.xcookie.data)->delta_angle);
            break;
        default:
            break;
        }
        XFreeEventData(display_, &event.xcookie);
        // A handler may remove every monitor; the registry then delivers nothing more.
        if (decoded)
            registry_.sendGlobal(*decoded);
        if (mediaKey)
            registry_.sendGlobal(*mediaKey);
    }
}

void X11InputMonitors::scheduleDrainIfQueued() const
{
    // A round trip may have read events into Xlib's queue without the socket turning readable again.
    if (display_ && XEventsQueued(display_, QueuedAlready) > 0) {
        QMetaObject::invokeMethod(const_cast<X11InputMonitors*>(this), &X11InputMonitors::drain, Qt::QueuedConnection);
    }
}

uint64_t X11InputMonitors::modifierFlags() const
{
    unsigned int state = 0;
    if (const_cast<X11InputMonitors*>(this)->openDisplay()) {
        Window root = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &rootX, &rootY, &x, &y, &state);
        scheduleDrainIfQueued();
    } else {
        const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
        state = (held & Qt::ShiftModifier ? ShiftMask : 0) | (held & Qt::ControlModifier ? ControlMask : 0)
            | (held & Qt::AltModifier ? Mod1Mask : 0) | (held & Qt::MetaModifier ? Mod4Mask : 0);
    }
    uint64_t flags = 0;
    if (state & ShiftMask)
        flags |= ModifierFlag::shift;
    if (state & ControlMask)
        flags |= ModifierFlag::ctrl;
    if (state & Mod1Mask)
        flags |= ModifierFlag::alt;
    if (state & Mod4Mask)
        flags |= ModifierFlag::super;
    return flags;
}

std::optional<InputEvent> X11InputMonitors::decodeQtEvent(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            InputEvent down { InputEventType::rightMouseDown };
            down.location = mouse->globalPosition();
            return down;
        }
        if (mouse->button() != Qt::LeftButton && mouse->button() != Qt::MiddleButton)
            return std::nullopt;
        InputEvent down { InputEventType::leftMouseDown };
        down.location = mouse->globalPosition();
        return down;
    }
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        if (!(mouse->buttons() & Qt::LeftButton))
            return std::nullopt;
        InputEvent drag { InputEventType::leftMouseDragged };
        drag.location = mouse->globalPosition();
        return drag;
    }
    case QEvent::KeyPress:
        return InputEvent { InputEventType::keyDown, 0, static_cast<const QKeyEvent*>(event)->isAutoRepeat() };
    case QEvent::NativeGesture: {
        const auto* gesture = static_cast<const QNativeGestureEvent*>(event);
        switch (gesture->gestureType()) {
        case Qt::BeginNativeGesture:
            return InputEvent { InputEventType::beginGesture };
        case Qt::EndNativeGesture:
            return InputEvent { InputEventType::endGesture };
        case Qt::RotateNativeGesture:
            // Qt counts clockwise as positive.
            return InputEvent { InputEventType::rotate, static_cast<float>(-gesture->value()) };
        default:
            return std::nullopt;
        }
    }
    default:
        return std::nullopt;
    }
}

bool X11InputMonitors::eventFilter(QObject* watched, QEvent* event)
{
    // Input reaches a window first and is then passed on to its widgets: take it once, at the window.
    if (!watched->isWindowType())
        return false;
    const std::optional<InputEvent> decoded = decodeQtEvent(event);
    if (!decoded)
        return false;
    // A monitor that returns nothing holds the event back from the window.
    return !registry_.sendLocal(*decoded).has_value();
}

InputMonitors& InputMonitors::system()
{
    static X11InputMonitors* monitors = new X11InputMonitors; // lives for the process, like the session
    return *monitors;
}

} // namespace tavirel
