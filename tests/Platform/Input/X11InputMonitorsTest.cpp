/*
 * Tests the decoding half of X11InputMonitors, and the case where it has no display, without
 * needing an X server. decodePinch turns an XInput 2 pinch phase and its angle into an optional
 * InputEvent. decodeQtEvent does the same for the application's own Qt mouse, key and native
 * gesture events. A monitor set built for an unreachable display name refuses global monitors,
 * reports no modifiers and logs the reason exactly once.
 */
#include "Platform/Input/X11InputMonitors.h"

#include "Platform/Log/Log.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <gtest/gtest.h>

#include <X11/extensions/XI2.h>

using namespace tavirel;

TEST(X11InputMonitors, DecodesPinchGesturesIntoTheMonitorsSenseOfRotation)
{
    using T = InputEventType;
    // Begin and end carry no angle: the 4 passed with the end phase is ignored and a plain
    // endGesture comes back.
    EXPECT_EQ(X11InputMonitors::decodePinch(XI_GesturePinchBegin, 0), (InputEvent { T::beginGesture }));
    EXPECT_EQ(X11InputMonitors::decodePinch(XI_GesturePinchEnd, 4), (InputEvent { T::endGesture }));
    // The server counts clockwise as positive; the monitors count counter-clockwise as positive.
    EXPECT_EQ(X11InputMonitors::decodePinch(XI_GesturePinchUpdate, 2.5), (InputEvent { T::rotate, -2.5f }));
    // The sign flip also works the other way: a server angle of -1 becomes a rotation of +1.0f.
    EXPECT_EQ(X11InputMonitors::decodePinch(XI_GesturePinchUpdate, -1), (InputEvent { T::rotate, 1.0f }));
    EXPECT_EQ(X11InputMonitors::decodePinch(XI_GesturePinchUpdate, 0), std::nullopt) << "a pure pinch is no rotation";
    // A NaN angle gives no event at all, rather than a rotation that compares unequal to
    // everything.
    EXPECT_EQ(X11InputMonitors::decodePinch(XI_GesturePinchUpdate, std::nan("")), std::nullopt);
}

TEST(X11InputMonitors, DecodesTheApplicationsOwnEvents)
{
    using T = InputEventType;
    // One point serves as local, scene and global position, so only the move below shows which of
    // them a decoded event carries.
    const QPointF at(5, 5);
    QMouseEvent left(QEvent::MouseButtonPress, at, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent middle(QEvent::MouseButtonPress, at, at, at, Qt::MiddleButton, Qt::MiddleButton, Qt::NoModifier);
    QMouseEvent right(QEvent::MouseButtonPress, at, at, at, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QMouseEvent leftUp(QEvent::MouseButtonRelease, at, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // Events of one device share their point: each move is decoded before the next is made.
    auto decodeMove = [&](Qt::MouseButtons held) {
        // Only the global position differs from `at`; the expected drag location of 105,205 shows
        // that the global point is used.
        QMouseEvent move(QEvent::MouseMove, at, at, QPointF(105, 205), Qt::NoButton, held, Qt::NoModifier);
        return X11InputMonitors::decodeQtEvent(&move);
    };
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a", false);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a", true);
    QNativeGestureEvent rotate(Qt::RotateNativeGesture, QPointingDevice::primaryPointingDevice(), 2, at, at, at, 3.0, { });
    QNativeGestureEvent begin(Qt::BeginNativeGesture, QPointingDevice::primaryPointingDevice(), 2, at, at, at, 0, { });
    QNativeGestureEvent zoom(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, at, at, at, 0.1, { });

    // Mouse events carry their screen point.
    InputEvent down { T::leftMouseDown };
    down.location = at;
    EXPECT_EQ(X11InputMonitors::decodeQtEvent(&left), down);
    // A middle-button press decodes as leftMouseDown, the same as a left press.
    EXPECT_EQ(X11InputMonitors::decodeQtEvent(&middle), down);
    InputEvent dragged { T::leftMouseDragged };
    dragged.location = QPointF(105, 205);
    EXPECT_EQ(decodeMove(Qt::LeftButton), dragged);
    // A drag needs the left button among those held: left plus right still drags, but middle alone
    // or no button gives nothing.
    EXPECT_EQ(decodeMove(Qt::LeftButton | Qt::RightButton), dragged);
    EXPECT_EQ(decodeMove(Qt::NoButton), std::nullopt);
    EXPECT_EQ(decodeMove(Qt::MiddleButton), std::nullopt);
    InputEvent rightDown { T::rightMouseDown };
    rightDown.location = at;
    EXPECT_EQ(X11InputMonitors::decodeQtEvent(&right), rightDown);
    // Releases are not decoded.
    EXPECT_EQ(X11InputMonitors::decodeQtEvent(&leftUp), std::nullopt);
    // Key presses decode with a zero second field and Qt's autorepeat flag as the third.
    EXPECT_EQ(X11InputMonitors::decodeQtEvent(&key), (InputEvent { T::keyDown, 0, false }));
    EXPECT_EQ(X11InputMonitors::decodeQtEvent(&repeat), (InputEvent { T::keyDown, 0, true }));
    // Qt's rotation of 3.0 is negated to -3.0f, matching the pinch convention above.
    EXPECT_EQ(X11InputMonitors::decodeQtEvent(&rotate), (InputEvent { T::rotate, -3.0f }));
    EXPECT_EQ(X11InputMonitors::decodeQtEvent(&begin), (InputEvent { T::beginGesture }));
    EXPECT_EQ(X11InputMonitors::decodeQtEvent(&zoom), std::nullopt);
}

TEST(X11InputMonitors, NoXDisplayInstallsNoGlobalMonitorAndSaysSoOnce)
{
    // Captures log lines written while it lives, so the message below can be counted.
    Log::Capture capture;
    X11InputMonitors monitors(":987");
    EXPECT_FALSE(monitors.addGlobalMonitor(InputEventMask::systemDefined, [](const InputEvent&) { }));
    // A second failed attempt must not log again; the count below expects a single line for both
    // calls.
    EXPECT_FALSE(monitors.addGlobalMonitor(InputEventMask::keyDown, [](const InputEvent&) { }));
    EXPECT_EQ(monitors.modifierFlags(), 0u);
    EXPECT_EQ(capture.lines()
                  .filter("InputMonitors: Input of other applications is not watched: no X display (display \":987\")")
                  .size(),
        1);
}
