#pragma once

// Counts the focus ring on the screen as the X server shows it.

#include "support/GrabWhenStill.h"

#include <QColor>
#include <QImage>
#include <QRect>

namespace tavirel::test {

// Accent-blue pixels on screen in the band from 1 to 5 pixels around `inner` (global coordinates),
// where the ring draws and the control itself does not.
inline int ringPixelsAround(const QRect& inner)
{
    const QRect outer = inner.adjusted(-5, -5, 5, 5);
    const QImage shot = grabScreen(outer);
    const QRect skip = inner.adjusted(-1, -1, 1, 1).translated(-outer.topLeft());
    int count = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (!skip.contains(x, y) && c.blue() > c.red() + 60 && c.blue() > 150)
                ++count;
        }
    return count;
}

} // namespace tavirel::test
