/*
 * Runs the tray popup window: it sizes itself to its content, paints the rounded surface, and
 * closes itself when the activation moves away. A WindowDeactivate event defers checkActivation()
 * by one event-loop turn, which asks ownsWindow() whether the new active window, popup or modal
 * belongs to the popover. Only a window that belongs to neither closes it. closed() is sent from
 * hideEvent for every hide the program itself makes.
 */
#include "Views/Popover/StatusPopover.h"

#include "Platform/Appearance/AccessibilityOptions.h"
#include "Platform/Session/AccessibleRole.h"
#include "Views/Kit/GlassSurfaceLook.h"
#include "Views/Kit/ZeriGlassEnvironment.h"
#include "Views/Kit/ZeriSymbolMenu.h"

#include <QApplication>
#include <QHideEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace tavirel {

StatusPopover::StatusPopover(QWidget* content, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , content_(content)
{
    AccessibleRole::set(this, QAccessible::Window);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(QStringLiteral("Tavirel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    // The size hint, but never below the content's minimum; both the content and the window are
    // fixed at this size.
    preferredSize_ = content->sizeHint().expandedTo(content->minimumSize());
    setFixedSize(preferredSize_);
}

int StatusPopover::minimumHeight() const
{
    // An unset hint height of -1 becomes 0, and a hint above the preferred height is capped:
    // preferred 600 and hint 700 gives 600.
    return std::clamp(content_->minimumSizeHint().height(), 0, preferredSize_.height());
}

void StatusPopover::fitHeight(int height)
{
    // Width never changes. The height is capped to 1..preferred: with preferred 600, asking 800
    // gives 600 and asking 0 gives 1.
    const QSize size(preferredSize_.width(), std::clamp(height, 1, preferredSize_.height()));
    if (size == this->size())
        return;
    // The content takes the same fixed size, so its body scrolls inside the shorter window.
    content_->setFixedSize(size);
    setFixedSize(size);
}

void StatusPopover::presentAt(const QPoint& topLeft)
{
    move(topLeft);
    // Set before show() so the first paint of this presentation reports to the observer.
    awaitingFirstPaint_ = true;
    show();
    activate();
}

void StatusPopover::activate()
{
    raise();
    activateWindow();
}

bool StatusPopover::ownsWindow(const QWidget* window) const
{
    // Walks up from `window` through its parents; any ancestor that is a window and is transient
    // for the popup's window also counts as its own.
    for (const QWidget* w = window; w; w = w->parentWidget()) {
        if (w == this)
            return true;
        // A window handed to the popup without being its child (a help panel, which outlives it) is
        // transient for it.
        if (const QWindow* handle = w->isWindow() ? w->windowHandle() : nullptr;
            handle && windowHandle() && handle->transientParent() == windowHandle())
            return true;
    }
    return false;
}

bool StatusPopover::ownsPoint(const QPoint& globalPoint) const
{
    if (!isVisible())
        return false;
    for (const QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && ownsWindow(window) && window->frameGeometry().contains(globalPoint))
            return true;
    return false;
}

bool StatusPopover::event(QEvent* event)
{
    if (event->type() == QEvent::WindowDeactivate && isVisible()) {
        // Which window took the activation is known only once the change is complete.
        QPointer<StatusPopover> weak(this);
        // The weak pointer lets a popover destroyed before the queued call runs be skipped.
        QMetaObject::invokeMethod(this, [weak] {
            if (weak)
                weak->checkActivation();
        }, Qt::QueuedConnection);
    }
    return QWidget::event(event);
}

void StatusPopover::checkActivation()
{
    if (!isVisible() || isActiveWindow())
        return;
    const QWidget* active = QApplication::activeWindow();
    const QWidget* popup = QApplication::activePopupWidget();
    const QWidget* modal = QApplication::activeModalWidget();
    // A menu or dialog of its own keeps the popup open even when the active window reads as
    // another.
    const bool ownOpen = (popup && ownsWindow(popup)) || (modal && ownsWindow(modal));
    if (!closesOnDeactivation(active && ownsWindow(active), ownOpen))
        return;
    // Listeners hear deactivatedAway() before close() sends closed() from hideEvent.
    emit deactivatedAway();
    close();
}

void StatusPopover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool native = ZeriGlass::usesNativeGlass(content_);
    // Without a compositor transparent pixels show black: the surface then fills the whole window.
    const bool composited = AccessibilityOptions::shared().compositorRunning();
    GlassSurfaceLook look = zeriGlassCardLook(ZeriGlass::isEnabled(content_), native, composited ? cornerRadius : 0);
    if (!native)
        look.fill = GlassFill::controlBackground; // an opaque surface where nothing blends behind it
    else
        paintGlassBacking(painter, QRectF(rect()), look, palette());
    paintGlassFill(painter, QRectF(rect()), look, palette());
    // The flag is cleared before the observer runs, so a repaint it causes reports nothing again.
    if (awaitingFirstPaint_) {
        awaitingFirstPaint_ = false;
        if (firstPaintObserver_)
            firstPaintObserver_();
    }
}

void StatusPopover::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (!ZeriDropDown::closeOpen(this))
        close();
}

void StatusPopover::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Spontaneous hides come from the window system, not from a close by the program, and send no
    // closed().
    if (!event->spontaneous())
        emit closed();
}

} // namespace tavirel
