/*
 * Checks, without an X server, the two static decoders of X11InputMonitors that turn input into
 * InputEvent values. decodePinch takes an XInput2 pinch phase and its rotation angle;
 * decodeQtEvent takes the application's own Qt mouse, key and native gesture events. Rotation has
 * its sign flipped on both paths.
 */
#include "Platform/X11InputMonitors.h"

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
    EXPECT_EQ(X11InputMonitors::decodePinch(XI_GesturePinchBegin, 0), (InputEvent { T::beginGesture }));
    // An end carries no angle, even when one is given.
    EXPECT_EQ(X11InputMonitors::decodePinch(XI_GesturePinchEnd, 4), (InputEvent { T::endGesture }));
    // The server counts clockwise as positive; the monitors count counter-clockwise as positive.
    EXPECT_EQ(X11InputMonitors::decodePinch(XI_GesturePinchUpdate, 2.5), (InputEvent { T::rotate, -2.5f }));
    EXPECT_EQ(X11InputMonitors::decodePinch(XI_GesturePinchUpdate, -1), (InputEvent { T::rotate, 1.0f }));
    // A zero angle and a NaN angle both give no event.
    EXPECT_EQ(X11InputMonitors::decodePinch(XI_GesturePinchUpdate, 0), std::nullopt) << "a pure pinch is no rotation";
    EXPECT_EQ(X11InputMonitors::decodePinch(XI_GesturePinchUpdate, std::nan("")), std::nullopt);
}

TEST(X11InputMonitors, DecodesTheApplicationsOwnEvents)
{
    using T = InputEventType;
    const QPointF at(5, 5);
    QMouseEvent left(QEvent::MouseButtonPress, at, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent middle(QEvent::MouseButtonPress, at, at, at, Qt::MiddleButton, Qt::MiddleButton, Qt::NoModifier);
    QMouseEvent right(QEvent::MouseButtonPress, at, at, at, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QMouseEvent leftUp(QEvent::MouseButtonRelease, at, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a", false);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a", true);
    QNativeGestureEvent rotate(Qt::RotateNativeGesture, QPointingDevice::primaryPointingDevice(), 2, at, at, at, 3.0, { });
    QNativeGestureEvent begin(Qt::BeginNativeGesture, QPointingDevice::primaryPointingDevice(), 2, at, at, at, 0, { });
    QNativeGestureEvent zoom(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, at, at, at, 0.1, { });

    EXPECT_EQ(X11InputMonitors::decodeQtEvent(&left), (InputEvent { T::leftMouseDown }));
    // The middle button is expected to count as a left press; the right button and any release
    // give nothing.
    EXPECT_EQ(X11InputMonitors::decodeQtEvent(&middle), (InputEvent { T::leftMouseDown }));
    EXPECT_EQ(X11InputMonitors::decodeQtEvent(&right), std::nullopt);
    EXPECT_EQ(X11InputMonitors::decodeQtEvent(&leftUp), std::nullopt);
    // A key press keeps only whether it repeats; its value stays 0.
    EXPECT_EQ(X11InputMonitors::decodeQtEvent(&key), (InputEvent { T::keyDown, 0, false }));
    EXPECT_EQ(X11InputMonitors::decodeQtEvent(&repeat), (InputEvent { T::keyDown, 0, true }));
    // A Qt rotate of 3.0 comes out as -3.0, the same flip as for the server's pinch.
    EXPECT_EQ(X11InputMonitors::decodeQtEvent(&rotate), (InputEvent { T::rotate, -3.0f }));
    EXPECT_EQ(X11InputMonitors::decodeQtEvent(&begin), (InputEvent { T::beginGesture }));
    // A zoom gesture gives no event.
    EXPECT_EQ(X11InputMonitors::decodeQtEvent(&zoom), std::nullopt);
}
