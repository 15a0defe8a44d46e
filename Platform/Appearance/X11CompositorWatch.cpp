/*
 * Follows whether a compositor owns an X11 screen, using a separate X connection that subscribes
 * through XFixes to changes of owner of the screen's _NET_WM_CM_S<n> selection. A QSocketNotifier
 * on that connection's socket calls drain(), which empties the event queue. Only when a selection
 * event for this atom arrived does drain() ask for the owner again, and it calls onChange only
 * when running or not has flipped. The object owns the connection, and the destructor drops the
 * notifier before closing the display.
 */
#include "Platform/Appearance/X11CompositorWatch.h"

#include <QSocketNotifier>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace tavirel {

std::unique_ptr<X11CompositorWatch> X11CompositorWatch::create(const QByteArray& displayName, int screen,
                                                               std::function<void()> onChange)
{
    // An empty name passes null, so Xlib uses $DISPLAY.
    Display* display = XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.constData());
    if (!display)
        return nullptr;
    int eventBase = 0;
    int errorBase = 0;
    if (!XFixesQueryExtension(display, &eventBase, &errorBase)) {
        // The connection is closed here because no watch object will own it.
        XCloseDisplay(display);
        return nullptr;
    }
    // Screen 0 gives "_NET_WM_CM_S0"; False lets the server create the atom if it does not exist
    // yet.
    const QByteArray name = QByteArray("_NET_WM_CM_S") + QByteArray::number(screen);
    const Atom selection = XInternAtom(display, name.constData(), False);
    // Every way an owner can come or go: a new owner, its window destroyed, its client gone.
    XFixesSelectSelectionInput(display, DefaultRootWindow(display), selection,
        XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask
            | XFixesSelectionClientCloseNotifyMask);
    auto watch = std::unique_ptr<X11CompositorWatch>(new X11CompositorWatch(display, selection, eventBase, std::move(onChange)));
    // Asked once after selecting the events, so a change between the two is not missed.
    watch->running_ = XGetSelectionOwner(display, selection) != None;
    // Sends the buffered event selection to the server now rather than with some later request.
    XFlush(display);
    return watch;
}

X11CompositorWatch::X11CompositorWatch(void* display, unsigned long selection, int eventBase,
                                       std::function<void()> onChange)
    : display_(display)
    , selection_(selection)
    , eventBase_(eventBase)
    , onChange_(std::move(onChange))
    , notifier_(std::make_unique<QSocketNotifier>(ConnectionNumber(static_cast<Display*>(display)), QSocketNotifier::Read))
{
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { drain(); });
}

X11CompositorWatch::~X11CompositorWatch()
{
    notifier_.reset();
    XCloseDisplay(static_cast<Display*>(display_));
}

void X11CompositorWatch::drain()
{
    auto* display = static_cast<Display*>(display_);
    bool selectionEvent = false;
    // XPending reads what the socket holds; the events are only of the kinds selected above.
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == eventBase_ + XFixesSelectionNotify
            && reinterpret_cast<XFixesSelectionNotifyEvent*>(&event)->selection == selection_)
            selectionEvent = true;
    }
    // Events for other reasons leave the state alone and skip the owner query.
    if (!selectionEvent)
        return;
    const bool running = XGetSelectionOwner(display, selection_) != None;
    // A change from one owner to another keeps running true, so it does not call onChange.
    if (running == running_)
        return;
    running_ = running;
    if (onChange_)
        onChange_();
}

} // namespace tavirel
