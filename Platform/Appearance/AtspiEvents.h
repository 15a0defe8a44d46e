#pragma once

class QObject;

namespace tavirel {

// AT-SPI events that Qt's accessibility bridge (6.4) does not send, sent on the bridge's own connection
// to the accessibility bus and from the object's own path there, so that clients take them for the
// object's. They go nowhere while no client has turned accessibility on. Main thread only.
namespace AtspiEvents {

// "object:value-changed" for `object`, carrying its new value: what a screen reader speaks a slider's
// new value on (the bridge tells a value change only as a change of the "accessible-value" property).
void valueChanged(QObject* object, double value);

} // namespace AtspiEvents

} // namespace tavirel
