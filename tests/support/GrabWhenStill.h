#pragma once

// A picture of the X display once painting has settled. The X server and the compositor show what Qt
// painted some turns of the event loop later: each grab waits for the compositor to show what was drawn
// before it, and a settled picture is one that two grabs in a row agree on.

#include "support/CompositorBarrier.h"
#include "support/PollUntil.h"

#include <QGuiApplication>
#include <QImage>
#include <QRect>
#include <QScreen>

#include <functional>

namespace tavirel::test {

// The screen, or `area` of it, as the X display shows it once the compositor has drawn what this program
// drew before.
inline QImage grabScreen(const QRect& area = { })
{
    waitForCompositor();
    QScreen* screen = QGuiApplication::primaryScreen();
    const QPixmap shown = area.isEmpty() ? screen->grabWindow(0)
                                         : screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    return shown.toImage().convertToFormat(QImage::Format_RGB32);
}

// What `grab` returns once two grabs in a row agree within `compared` (all of the picture when empty)
// and, when `unlike` is given, differ there from it (a picture the screen has to move on from); after
// five seconds, the last grab.
inline QImage grabWhenStill(const std::function<QImage()>& grab, const QRect& compared = { }, const QImage& unlike = { })
{
    const auto part = [&compared](const QImage& image) { return compared.isEmpty() ? image : image.copy(compared); };
    const QImage unlikePart = unlike.isNull() ? QImage() : part(unlike);
    QImage last;
    QImage lastPart;
    pollUntil([&] {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        QImage now = grab().convertToFormat(QImage::Format_RGB32);
        QImage nowPart = part(now);
        const bool still = !lastPart.isNull() && nowPart == lastPart && (unlikePart.isNull() || nowPart != unlikePart);
        last = std::move(now);
        lastPart = std::move(nowPart);
        return still;
    });
    return last;
}

} // namespace tavirel::test
