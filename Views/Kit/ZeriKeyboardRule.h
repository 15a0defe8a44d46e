#pragma once

#include "Views/Kit/ZeriFocusRing.h"

#include <QObject>
#include <QPointer>

class QAbstractButton;
class QKeyEvent;
class QWidget;

namespace tavirel {

// The keyboard of every window of the program, in one application event filter:
// - the focus ring (ZeriFocusRing, which the rule owns) follows a focus that a key moved (Tab,
//   Shift+Tab, a shortcut) and any click or tap ends it;
// - Return and keypad Enter press the focused button or switch, or open the focused pop-up list, only
//   while its ring shows and the person sees the control itself on the screen (not scrolled out of
//   sight, not past the screen's edge, not covered by a widget or by any window, ours included);
//   otherwise they press the window's default button where it has one and it is enabled, and else do
//   nothing. Space presses the focused control only while the person sees it, and else does nothing.
//   A text field, an open list or a list view keeps the key for itself. A focus the person cannot see
//   never takes Return, so a page opened by a click does not go back, switch or choose on the next
//   Return;
// - a scroll view that is no control of its own (its content's controls are) takes no Tab stop: it
//   shows no focus;
// - the focus moves in reading order (ZeriReadingOrder) through focusFirst(), focusNext() and
//   moveFocus(), each ringing the control it lands on after a key.
// install() may be called by every surface that wants it; one rule serves the whole process. Main
// thread only.
class ZeriKeyboardRule final : public QObject {
    Q_OBJECT

public:
    static void install();
    // Takes the rule off the application, its ring with it; install() puts a new one on. The program's
    // end calls it while the application still stands: left to go with the application, as its child,
    // the ring (a widget) would be taken down after the toolkit's windows, and crash the process.
    static void uninstall();
    // Whether the last input was a key rather than a click or a tap. A focus moved on behalf of that
    // input (a page or a step switched in its place) shows the ring only after a key.
    static bool lastInputWasKey();
    // The reason to give such a move in `window`: the keyboard's after a key while the window is the
    // active one, else none in particular.
    static Qt::FocusReason reasonForLastInput(const QWidget* window);

    // Marks `button` as its window's default button: Return presses it where no ringed control takes
    // the key, while it is visible and enabled. A window embedded in a graphics view counts as part of
    // the view's window. A push button that is its dialog's default counts too.
    static void setDefaultButton(QAbstractButton* button, bool isDefault = true);
    static bool isDefaultButton(const QAbstractButton* button);
    // The visible, enabled default button of the window that `widget` shows in (a page embedded in a
    // graphics view first, then the view's window); null when none.
    static QAbstractButton* defaultButtonFor(QWidget* widget);

    // Puts the focus on `widget` for `reason`, scrolled into its scroll view's sight. With the
    // keyboard's reason (Tab, Shift+Tab) the ring surrounds it, also where it held the focus already
    // (Tab come back to the only control of a page, a list closed by a key, a step's primary button).
    static void focus(QWidget* widget, Qt::FocusReason reason);
    // Puts the focus on `root`'s first stop (ZeriReadingOrder::firstStop); false when it has none.
    static bool focusFirst(QWidget* root, Qt::FocusReason reason);
    // Where a window or a page opens by other means than a key: puts the focus on `root`'s first stop
    // without a ring, so that a screen reader names that control rather than an empty surface. The
    // person did not move there: until the focus moves on or a click comes, the first Tab rings that
    // control where it is (it does not go on past it), Space presses nothing and Return goes to the
    // window's default button, as where no control has the focus. False when `root` has no stop.
    static bool placeFocus(QWidget* root);
    // The control placeFocus() put the focus on, while that still holds; null otherwise.
    static QWidget* placedFocus();
    // Moves the focus to the next (or previous) stop of `root`'s reading order; false when there is
    // none to go to.
    static bool focusNext(QWidget* root, bool next, Qt::FocusReason reason);
    // What a root's focusNextPrevChild() does. Qt calls it for Tab and Shift+Tab, and also when the
    // focused widget is hidden or disabled (a page switched away, a row removed): that move is not the
    // keyboard's, so the next widget shows the ring only if the one that lost the focus showed it.
    static bool moveFocus(QWidget* root, bool next);

    // The widget that took the focus from the keyboard and still holds it, whether the ring shows or
    // not (it hides while the widget is out of sight or its window is not the active one); null while
    // none.
    static QWidget* keyboardFocusWidget();
    // The ring's widget while it shows around a widget in sight (for tests); null otherwise.
    static QWidget* shownRing();
    // The widget the shown ring surrounds; null while none shows.
    static QWidget* ringedWidget();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ZeriKeyboardRule();
    ~ZeriKeyboardRule() override;
    // Return, keypad Enter or Space arriving at `watched`: true when the rule took the key (pressed or
    // did nothing on purpose), false when it leaves it to the widgets.
    bool takeKey(QObject* watched, const QKeyEvent* key) const;
    // Return where no control that the person sees has the focus: the window's default button.
    static bool takeReturnWithoutControl(QWidget* target, const QKeyEvent* key);
    void ringFocused(QWidget* widget);
    static void passOnHiddenFocus(QWidget* hidden);

    // Tab arriving at `watched` where the placed focus is: rings it where it is.
    bool takeTabOnPlacedFocus(QObject* watched, const QKeyEvent* key);

    ZeriFocusRing ring_;
    QPointer<QWidget> placed_;
    bool lastInputWasKey_ = false;
    // A drop-down list closed on the key still down (its Return, passed on to the box once the list
    // has gone, does not open it again).
    bool listClosedByThisKey_ = false;
};

} // namespace tavirel
