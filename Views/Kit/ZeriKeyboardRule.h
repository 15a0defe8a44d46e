#pragma once

#include <QObject>

class QAbstractButton;
class QKeyEvent;
class QWidget;

namespace tavirel {

class ZeriFocusRing;

// The keyboard of every window of the program, in one application event filter:
// - the focus ring (ZeriFocusRing) follows a focus that a key moved (Tab, Shift+Tab, a shortcut) and
//   any click or tap ends it;
// - Return and keypad Enter press the focused button or switch, or open the focused pop-up list, only
//   while its ring shows; otherwise they press the window's default button where it has one and it
//   is enabled, and else do nothing. A text field, an open list or a list view keeps the key for
//   itself. A focus the person cannot see never takes Return, so a page opened by a click does not
//   go back, switch or choose on the next Return;
// - a scroll view that is no control of its own (its content's controls are) takes no Tab stop: it
//   shows no focus.
// install() may be called by every surface that wants it; one rule serves the whole process. Main
// thread only.
class ZeriKeyboardRule final : public QObject {
    Q_OBJECT

public:
    static void install();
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
    // The visible, enabled default button of the window that `widget` shows in; null when none.
    static QAbstractButton* defaultButtonFor(QWidget* widget);

    // Whether `widget` takes the keyboard focus from Tab.
    static bool takesKeyboardFocus(const QWidget* widget);
    // A scroll view is no control of its own (its content's controls are), except where it edits text
    // or lists items.
    static bool isPlainScrollView(const QWidget* widget);

    // The one ring; null before install().
    static ZeriFocusRing* ring();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ZeriKeyboardRule();
    ~ZeriKeyboardRule() override;
    // Return or keypad Enter arriving at `watched`: true when the rule took the key (pressed or did
    // nothing on purpose), false when it leaves it to the widgets.
    bool takeReturn(QObject* watched, const QKeyEvent* key) const;
    static void passOnHiddenFocus(QWidget* hidden);

    ZeriFocusRing* ring_;
    bool lastInputWasKey_ = false;
    // A drop-down list closed on the key still down (its Return, passed on to the box once the list
    // has gone, does not open it again).
    bool listClosedByThisKey_ = false;
};

} // namespace tavirel
