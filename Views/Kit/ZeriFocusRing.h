#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class QKeyEvent;

namespace tavirel {

// The kit's controls draw no focus of their own: one ring, in the accent colour, follows the widget
// that took the keyboard focus from the keyboard (Tab, Shift+Tab, a shortcut) and stays until the
// focus leaves it or any click or tap lands in one of the program's windows. It is drawn over the
// focused widget's window, outside the widget's own bounds, and cut where an enclosing scroll view
// hides the widget. One ring serves the whole process, every window of it alike; install() may be
// called by every surface that wants it. Main thread only.
//
// The same filter gives every focused control the keys of a Linux desktop that Qt leaves out: Return
// and keypad Enter press a focused button or switch and open a focused pop-up list, as Space does.
class ZeriFocusRing final : public QObject {
    Q_OBJECT

public:
    static void install();
    // Whether the last input was a key rather than a click or a tap. A focus moved on behalf of that
    // input (a page or a step switched in its place) shows the ring only after a key.
    static bool lastInputWasKey();
    // The reason to give such a move in `window`: the keyboard's after a key while the window is the
    // active one, else none in particular.
    static Qt::FocusReason reasonForLastInput(const QWidget* window);
    // Rings `widget`, which already holds the focus, as if a key had just put it there (Tab that
    // comes back to the only control of a page).
    static void ringFocused(QWidget* widget);
    // Whether Return and keypad Enter press `widget` when it has the focus: an enabled button or
    // switch, or a pop-up list that opens.
    static bool takesReturn(const QWidget* widget);
    // Presses `widget`, which has the focus, for the Return or keypad Enter `key` as the filter does
    // (a view that hands keys on by itself calls it); false when the key is not one it takes.
    static bool pressWithReturn(QWidget* widget, const QKeyEvent* key);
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
    static void passOnHiddenFocus(QWidget* hidden);
    // Return or keypad Enter on the focused `watched`: true when it pressed or opened it.
    bool activateByReturn(QObject* watched, const QKeyEvent* key) const;

    QPointer<QWidget> focused_;
    QPointer<Ring> ring_;
    bool lastInputWasKey_ = false;
    // A drop-down list closed on the key still down (its Return, passed on to the box once the list
    // has gone, does not open it again).
    bool listClosedByThisKey_ = false;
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
