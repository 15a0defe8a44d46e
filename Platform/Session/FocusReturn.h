#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace tavirel {

// The focus going back to the control that opened a window of its own (a help panel, a save dialog),
// once that window has closed and the window it was opened from is active again: for the key's reason
// after a key, so that the focus carries its own ring whatever the window system's activation gave the
// window first; for none in particular after a click. Without a window manager nothing makes that
// window active again, so it asks for the activation itself. It lives with that window and goes once
// done. Main thread only.
class FocusReturn final : public QObject {
public:
    // One at a time: the latest window closed decides.
    static void start(QWidget* home, QWidget* opener, Qt::FocusReason reason);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FocusReturn(QWidget* home, QWidget* opener, Qt::FocusReason reason);
    void giveBack();

    QPointer<QWidget> opener_;
    Qt::FocusReason reason_;
};

} // namespace tavirel
