#pragma once

// The compositor draws a window's new content on the screen some time after the X server holds it, and
// on a busy machine that time has no bound: two grabs of the screen in a row can agree on a frame the
// compositor has not yet replaced. This waits until it has.

namespace tavirel::test {

// Returns once the screen shows everything this program drew before the call. After a round trip that
// puts all earlier drawing ahead of it, a one-pixel window of a colour unlike the screen's there is
// mapped in the bottom left corner: the compositor paints the damage it was told of before along with
// it. The window is taken away again once the corner shows it, and the call returns once the corner no
// longer does. False when either took longer than `seconds`; true at once without an X display.
bool waitForCompositor(double seconds = 5.0);

} // namespace tavirel::test
