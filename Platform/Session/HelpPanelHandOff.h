#pragma once

class QWidget;

namespace tavirel {

// A permission's help panel belongs to the window it was asked for from (the popup, the tour): that
// window treats it as its own while it shows (the popup stays open under it), and closing it gives
// the activation back there, to the control that opened it, while that window is still open. The
// panel outlives its window's closing (a click in a terminal, where its commands are run, closes the
// popup, not the panel). Escape closes the panel alone. Without an active window of ours the panel
// stands on its own. Main thread only.
namespace HelpPanelHandOff {

// Shows the panel, placed where it already is, and makes it the active window. Presenting a panel
// again (asked for a second time) raises it as it is.
void present(QWidget* panel);

} // namespace HelpPanelHandOff

} // namespace tavirel
