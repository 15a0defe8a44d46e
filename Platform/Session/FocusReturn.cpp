#include "Platform/Session/FocusReturn.h"

#include <QEvent>
#include <QWidget>

namespace tavirel {

void FocusReturn::start(QWidget* home, QWidget* opener, Qt::FocusReason reason)
{
    static QPointer<FocusReturn> latest;
    delete latest.data();
    latest = new FocusReturn(home, opener, reason);
    QPointer<FocusReturn> weak = latest;
    // Once the closed window is gone, so that the window system hands nothing else the activation
    // after ours.
    QMetaObject::invokeMethod(latest, [weak] {
        if (!weak)
            return;
        QWidget* window = static_cast<QWidget*>(weak->parent());
        if (!window->isVisible()) {
            weak->deleteLater();
            return;
        }
        window->raise();
        window->activateWindow();
        if (window->isActiveWindow())
            weak->giveBack();
    }, Qt::QueuedConnection);
}

FocusReturn::FocusReturn(QWidget* home, QWidget* opener, Qt::FocusReason reason)
    : QObject(home), opener_(opener), reason_(reason)
{
    home->installEventFilter(this);
}

bool FocusReturn::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && watched == parent()) {
        // After the activation's own focus event, which carries the window's reason.
        QMetaObject::invokeMethod(this, [this] { giveBack(); }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void FocusReturn::giveBack()
{
    deleteLater();
    if (!opener_ || !opener_->isVisible() || !opener_->isEnabled() || !static_cast<QWidget*>(parent())->isActiveWindow())
        return;
    // A control that took the focus with the window's activation takes it again for the key.
    if (opener_->hasFocus() && reason_ == Qt::ShortcutFocusReason)
        opener_->clearFocus();
    opener_->setFocus(reason_);
}

} // namespace tavirel
