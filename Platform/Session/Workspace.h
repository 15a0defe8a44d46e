#pragma once

#include "Platform/Notifications/NotificationCenter.h"

#include <array>
#include <functional>
#include <memory>

namespace tavirel {

// Changes of the session that make the touchpad input worth re-arming, and screen changes.
enum class WorkspaceEvent {
    didWake, // the machine woke from sleep
    screensDidWake, // the displays woke
    sessionDidBecomeActive, // the user's session became the active one again (e.g. after a switch)
    activeSpaceDidChange, // another virtual desktop became current
    screenParametersDidChange, // a display was added or removed, or changed its geometry
};

// The session's workspace notifications. Observers run on the main thread, in the order added; an
// observer is removed when its token is destroyed.
class Workspace {
public:
    using ObserverToken = NotificationCenter::ObserverToken;

    Workspace();
    virtual ~Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    ObserverToken addObserver(WorkspaceEvent event, std::function<void()> handler);
    // Observers currently installed for the event.
    int observerCount(WorkspaceEvent event) const;

    // The Linux session's workspace: logind, the X root window and the application's screens.
    static Workspace& system();

protected:
    void post(WorkspaceEvent event);

private:
    class CountedToken;
    NotificationCenter center_;
    std::shared_ptr<std::array<int, 5>> counts_;
};

} // namespace tavirel
