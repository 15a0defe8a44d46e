#pragma once

// Keys as a person presses them: each goes where the window system sends it while `window` holds
// the keyboard (an open pop-up list first, else the window's focused widget, else the window), with
// the shortcut override before it, and is pressed and released. Shared by the surfaces' Escape and
// Tab tests.

#include <QApplication>
#include <QTest>

namespace tavirel::test {

inline void pressKey(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = QApplication::activePopupWidget();
    if (!target)
        target = window->window();
    if (target->focusWidget())
        target = target->focusWidget();
    QTest::keyClick(target, key, modifiers);
    QCoreApplication::processEvents();
}

// Tab `count` times; after each press, what `focused` reports.
template <typename Focused>
QList<QWidget*> tabThrough(QWidget* window, int count, Focused focused)
{
    QList<QWidget*> visited;
    for (int i = 0; i < count; ++i) {
        pressKey(window, Qt::Key_Tab);
        visited << focused();
    }
    return visited;
}

} // namespace tavirel::test
