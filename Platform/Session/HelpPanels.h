#pragma once

#include "Platform/Session/PrivacyAccess.h"

#include <QRectF>

#include <optional>

class QWidget;

namespace tavirel {

// The permission help panels: small windows of ours holding the exact commands that grant a
// permission, as selectable plain text. One panel per permission: asked for again while it is open,
// the open one takes the text of the moment and comes to the front, where it is.
//
// A panel is handed to the window of ours that was active when it was asked for (the popup, the
// tour): it is that window's transient window, so the window treats it as its own while it shows
// (the popup stays open under it), yet it belongs to no window and outlives the closing of every one
// (a click in a terminal, where its commands are run, closes the popup, not the panel; the tour's
// window goes when the tour ends, the panel stays). Escape closes the panel alone; closed while it is
// the active window, it makes that window active again while it is open, with the focus back on the
// control that asked for the panel (given for the key's reason after a key, so it shows its ring);
// closed while another program's window is active, it leaves the activation there. An open panel
// stays above a window of ours that shows after it (the popup opened again). Main thread only.
namespace HelpPanels {

// Shows the panel of `pane` saying `text`, centred on `near` (desktop coordinates; over the active
// window, or in the middle of the screen, when not given) and kept inside that screen's free area,
// and makes it the active window. Without a screen the text goes to the console. Returns the panel,
// or null when there is none.
QWidget* show(PrivacyPane pane, const QString& text, std::optional<QRectF> near = std::nullopt);
// Starts following the input that asks for panels (the control a click lands on takes no focus, yet
// it is where Escape returns); called where the guides are made, once the application exists.
void watchInput();
// The open panel of `pane`; null when none is open.
QWidget* panel(PrivacyPane pane);
// Closes the panel of `pane`, when one is open.
void close(PrivacyPane pane);

} // namespace HelpPanels

} // namespace tavirel
