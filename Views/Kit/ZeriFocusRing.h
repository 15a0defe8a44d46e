#pragma once

#include <QPointer>
#include <QWidget>

namespace tavirel {

// The kit's controls draw no focus of their own: one ring, in the accent colour, surrounds the widget
// that took the keyboard focus from the keyboard and stays until the focus leaves it or any click or
// tap lands in one of the program's windows (the keyboard rule, ZeriKeyboardRule, decides which focus
// it follows). It is drawn over the focused widget's window, outside the widget's own bounds, and cut
// where an enclosing scroll view hides the widget. One ring serves the whole process, every window of
// it alike. Main thread only.
class ZeriFocusRing final {
public:
    // Rings `widget`, which already holds the focus, as if a key had just put it there (Tab that
    // comes back to the only control of a page).
    static void ringFocused(QWidget* widget);
    // The ring's widget while it shows (for tests); null otherwise.
    static QWidget* shownRing();
    // The widget the ring surrounds; null while none.
    static QWidget* ringedWidget();
    // The widget that took the focus from the keyboard and still holds it, whether the ring shows or
    // not (it hides while the widget is hidden or its window is not the active one); null while none.
    static QWidget* keyboardFocusWidget();

    static constexpr double outset = 3;
    static constexpr double lineWidth = 2.5;

    ZeriFocusRing() = default;
    ~ZeriFocusRing();
    ZeriFocusRing(const ZeriFocusRing&) = delete;
    ZeriFocusRing& operator=(const ZeriFocusRing&) = delete;

    // Surrounds `widget`, in its window.
    void follow(QWidget* widget);
    // Follows `widget` where it moved, resized, showed or hid.
    void place();
    // Hides the ring and forgets the widget.
    void drop();
    // Hides the ring and keeps the widget (its list is open, its window is not the active one).
    void hide();
    QWidget* focused() const { return focused_; }
    // Whether a move or a resize of `widget` moves the ring.
    bool isAffectedBy(const QWidget* widget) const;

private:
    class Ring;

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
