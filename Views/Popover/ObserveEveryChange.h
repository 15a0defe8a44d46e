#pragma once

class QObject;

namespace tavirel {

// Connects every change signal that `source`'s own class declares (each "…Changed" signal, not the
// advance notice "willChange") to `receiver`'s slot `refresh()`, so that the receiver rebuilds after
// any published value changes, the way a view observes a whole object. Returns the number of signals
// connected.
int observeEveryChange(const QObject& source, QObject& receiver);

} // namespace tavirel
