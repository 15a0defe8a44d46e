#include "Views/Onboarding/OnboardingWindow.h"

#include "Platform/Session/AccessibleRole.h"
#include "Views/Kit/ZeriSymbolMenu.h"

#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <QWindow>

namespace tavirel {

OnboardingWindow::OnboardingWindow(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    AccessibleRole::set(this, QAccessible::Window);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Key events reach the focused widget inside; watching the application's events for this window
    // lets Escape be taken before any of them.
    qApp->installEventFilter(this);
}

void OnboardingWindow::setContent(QWidget* content)
{
    content_ = content;
    layout()->addWidget(content);
}

bool OnboardingWindow::handleKey(QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
        return false;
    // An open drop-down list takes the first Escape; the tour's own Escape waits for the next.
    if (event->type() == QEvent::KeyPress && !ZeriDropDown::closeOpen(this) && onCancel)
        onCancel();
    event->accept();
    return true;
}

bool OnboardingWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget != this && widget->window() == this)
            return handleKey(event);
    }
    return QWidget::eventFilter(watched, event);
}

bool OnboardingWindow::event(QEvent* event)
{
    if (handleKey(event))
        return true;
    return QWidget::event(event);
}

} // namespace tavirel
