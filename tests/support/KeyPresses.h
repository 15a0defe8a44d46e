#pragma once

// Keys as a person presses them: each goes where the window system sends it (an open pop-up list
// first, else the focused widget of the active window), with the shortcut override before it, and
// is pressed and released. Shared by the surfaces' Escape and Tab tests.

#include <QApplication>
#include <QTest>

namespace tavirel::test {

inline void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(static_cast<QWidget*>(nullptr), key, modifiers);
    QCoreApplication::processEvents();
}

// Tab `count` times; after each press, what `focused` reports.
template <typename Focused>
QList<QWidget*> tabThrough(int count, Focused focused)
{
    QList<QWidget*> visited;
    for (int i = 0; i < count; ++i) {
        pressKey(Qt::Key_Tab);
        visited << focused();
    }
    return visited;
}

} // namespace tavirel::test
