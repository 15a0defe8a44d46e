#pragma once

#include <QPointer>
#include <QWidget>

namespace tavirel {

// The kit's controls draw no focus of their own: one ring, in the accent colour, surrounds the widget
// that the keyboard rule (ZeriKeyboardRule, which owns the one ring) tells it to follow. It is drawn
// over the focused widget's window, outside the widget's own bounds, and cut where an enclosing scroll
// view hides the widget; it hides while no part of the widget is in sight. Main thread only.
class ZeriFocusRing final {
public:
    static constexpr double outset = 3;
    static constexpr double lineWidth = 2.5;

    ZeriFocusRing() = default;
    ~ZeriFocusRing();
    ZeriFocusRing(const ZeriFocusRing&) = delete;
    ZeriFocusRing& operator=(const ZeriFocusRing&) = delete;

    // Surrounds `widget`, in its window.
    void follow(QWidget* widget);
    // Follows the widget where it moved, resized, showed or hid, or scrolled in or out of sight.
    void place();
    // Hides the ring and forgets the widget.
    void drop();
    // Hides the ring and keeps the widget (its list is open, its window is not the active one) until
    // follow() shows it again.
    void hide();
    // The widget followed, whether the ring shows or not; null while none.
    QWidget* focused() const { return focused_; }
    // The ring's own widget while it shows around a widget a person can see; null otherwise. A ring
    // left on a widget since scrolled out of its scroll view's sight, or covered, is not shown.
    QWidget* shown() const;
    // Whether a move, a resize, a showing or a hiding of `widget` may move, show or hide the ring: the
    // widget followed, an enclosing one, or another of its window that may cover it.
    bool isAffectedBy(const QWidget* widget) const;
    // The part of `widget` (in its own coordinates) that its window shows: inside every enclosing
    // widget (a scroll view's viewport among them) and under no opaque widget of the window. What its
    // own children cover of it is still the widget.
    static QRegion visiblePart(const QWidget* widget);

private:
    class Ring;

    QPointer<QWidget> focused_;
    QPointer<Ring> ring_;
    QPointer<QWidget> announced_; // the widget the ring last came to show around
    bool held_ = false;
};

} // namespace tavirel
