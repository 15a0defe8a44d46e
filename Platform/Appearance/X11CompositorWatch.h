#pragma once

#include <QByteArray>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace tavirel {

// Tells when a compositor takes or gives up an X11 screen: the owner of the screen's
// _NET_WM_CM_S<screen> selection, followed through XFixes selection events on a connection of its
// own, so nothing needs to ask again and again. Main thread only.
class X11CompositorWatch {
public:
    // Null when the display cannot be opened or has no XFixes; the caller then has to ask by itself.
    // `displayName` empty: $DISPLAY. `onChange` runs on the main thread after each change of owner.
    static std::unique_ptr<X11CompositorWatch> create(const QByteArray& displayName, int screen,
                                                      std::function<void()> onChange);
    ~X11CompositorWatch();
    X11CompositorWatch(const X11CompositorWatch&) = delete;
    X11CompositorWatch& operator=(const X11CompositorWatch&) = delete;

    // Whether the selection has an owner now, as this connection last learnt it.
    bool compositorRunning() const { return running_; }

private:
    X11CompositorWatch(void* display, unsigned long selection, int eventBase, std::function<void()> onChange);
    void drain();

    void* display_;
    unsigned long selection_;
    int eventBase_;
    bool running_ = false;
    std::function<void()> onChange_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace tavirel
