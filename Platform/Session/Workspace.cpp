/*
 * Relays workspace events through a NotificationCenter and keeps a live observer count per event.
 * addObserver wraps the center's token in a CountedToken, which raises the event's count when made
 * and lowers it when destroyed. The shared array lets a token that outlives its Workspace still
 * lower its count.
 */
#include "Platform/Session/Workspace.h"

namespace tavirel {

namespace {
// screensDidWake posts as "1"; post and addObserver both name events here, so their names always
// match.
QString nameOf(WorkspaceEvent event)
{
    return QString::number(static_cast<int>(event));
}
} // namespace

class Workspace::CountedToken final : public NotificationCenter::Observer {
public:
    CountedToken(ObserverToken inner, std::shared_ptr<std::array<int, 5>> counts, WorkspaceEvent event)
        : inner_(std::move(inner)), counts_(std::move(counts)), index_(static_cast<size_t>(event))
    {
        ++(*counts_)[index_];
    }
    ~CountedToken() override { --(*counts_)[index_]; }

private:
    ObserverToken inner_;
    std::shared_ptr<std::array<int, 5>> counts_;
    size_t index_;
};

Workspace::Workspace() : counts_(std::make_shared<std::array<int, 5>>()) { }

Workspace::~Workspace() = default;

Workspace::ObserverToken Workspace::addObserver(WorkspaceEvent event, std::function<void()> handler)
{
    auto inner = center_.addObserver(nameOf(event), [handler = std::move(handler)](const QVariantMap&) { handler(); });
    return std::make_unique<CountedToken>(std::move(inner), counts_, event);
}

int Workspace::observerCount(WorkspaceEvent event) const
{
    return (*counts_)[static_cast<size_t>(event)];
}

void Workspace::post(WorkspaceEvent event)
{
    center_.post(nameOf(event));
}

} // namespace tavirel
