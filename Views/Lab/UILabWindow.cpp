/*
 * A top-level widget that reparents a single content widget and keeps it filling its whole area.
 * It centres itself on its screen when presented and reports each close event through willClose.
 */
#include "Views/Lab/UILabWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

namespace tavirel {

UILabWindow::UILabWindow(bool borderless, QWidget* parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(QString::fromLatin1(title));
    if (borderless) {
        // setWindowFlags replaces the whole flag set, so Qt::Window is repeated in both branches.
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        QPalette black = palette();
        black.setColor(QPalette::Window, Qt::black);
        setPalette(black);
        setAutoFillBackground(true);
    } else {
        setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    }
}

void UILabWindow::setContent(QWidget* content, const QSize& size)
{
    content_ = content;
    content->setParent(this);
    resize(size);
    content->setGeometry(rect());
    content->show();
}

void UILabWindow::present()
{
    // Falls back to the primary screen when the widget has none yet; with neither, the window
    // shows where it is.
    if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    raise();
    activateWindow();
}

void UILabWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (content_)
        content_->setGeometry(rect());
}

void UILabWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    emit willClose();
}

} // namespace tavirel
