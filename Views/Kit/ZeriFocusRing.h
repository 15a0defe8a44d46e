#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace tavirel {

// The kit's controls draw no focus of their own: one ring, in the accent colour, follows the widget
// that took the keyboard focus from the keyboard (Tab, Shift+Tab, a shortcut) and stays until the
// focus leaves it or moves by a click. It is drawn over the focused widget's window, outside the
// widget's own bounds, and cut where an enclosing scroll view hides the widget. One ring serves the
// whole process; install() may be called by every surface that wants it. Main thread only.
class ZeriFocusRing final : public QObject {
    Q_OBJECT

public:
    static void install();
    // The ring's widget while it shows (for tests); null otherwise.
    static QWidget* shownRing();
    // The widget the ring surrounds; null while none.
    static QWidget* ringedWidget();
    // The widget that took the focus from the keyboard and still holds it, whether the ring shows or
    // not (it hides while the widget is hidden); null while none.
    static QWidget* keyboardFocusWidget();

    static constexpr double outset = 3;
    static constexpr double lineWidth = 2.5;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Ring;
    ZeriFocusRing();
    void follow(QWidget* widget);
    void place();
    void drop();

    QPointer<QWidget> focused_;
    QPointer<Ring> ring_;
};

// Tab and Shift+Tab in reading order: the widgets under a root that take the focus from the keyboard,
// visible and enabled, row by row from the top (widgets whose centres lie within a few points of
// each other share a row) and left to right within a row, wrapping at both ends. A scroll view's
// content is read as one block where the scroll view lies, so every control it holds, also those
// scrolled out of sight, comes before what follows it.
namespace ZeriReadingOrder {

QList<QWidget*> chain(QWidget* root);
// Where the focus starts in `root`: the first stop of its chain, or, when that stop is one option of
// a segmented picker, the picker's selected option. Null when the chain is empty.
QWidget* firstStop(QWidget* root);
// Moves the focus to the next (or previous) widget of `root`'s chain after the focused one, for the
// given reason; false when the chain is empty.
bool focusNext(QWidget* root, bool next, Qt::FocusReason reason);
// What a root's focusNextPrevChild() does. Qt calls it for Tab and Shift+Tab, and also when the
// focused widget is hidden or disabled (a page switched away, a row removed): that move is not the
// keyboard's, so the next widget shows the ring only if the one that lost the focus showed it.
bool moveFocus(QWidget* root, bool next);
// Puts the focus on `root`'s first stop (see firstStop()); with the keyboard's reason the ring shows.
bool focusFirst(QWidget* root, Qt::FocusReason reason);

} // namespace ZeriReadingOrder

} // namespace tavirel
