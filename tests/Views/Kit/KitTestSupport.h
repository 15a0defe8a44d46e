/*
 * Provides a dark palette and the KitTest fixture used by the kit widget tests. SetUp points the
 * kit's animations at a virtual scheduler, and its accessibility reads at an in-memory options
 * object; TearDown puts both back. Tests build a widget, call layOut, render or renderOver to get
 * images, drive animations with scheduler.advance, and send synthetic pointer events with hover,
 * mouse or click. setCompositor switches between the glass and material looks by editing the
 * in-memory settings.
 */
#pragma once

// Shared set-up for the style kit's widget tests: animations on virtual time, fixed accessibility
// options, a dark palette like the program's surfaces, and a place for the rendered PNGs.

#include "Platform/Appearance/AccessibilityOptions.h"
#include "Platform/Time/Scheduler.h"
#include "Platform/Appearance/SymbolCatalog.h"
#include "Views/Kit/ZeriAnimation.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QImage>
#include <QLayout>
#include <QPalette>
#include <QWidget>

#include <gtest/gtest.h>
#include "Platform/Appearance/MemoryAccessibilityOptions.h"
#include "Platform/Time/VirtualScheduler.h"

namespace tavirel::test {

// Only these eight roles are set; every other role keeps the default QPalette value. The Base
// colour is the one the gallery's solid probe expects.
inline QPalette darkPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(40, 40, 44));
    p.setColor(QPalette::WindowText, QColor(255, 255, 255));
    p.setColor(QPalette::Base, QColor(30, 30, 32));
    p.setColor(QPalette::Text, QColor(255, 255, 255));
    p.setColor(QPalette::Button, QColor(60, 60, 64));
    p.setColor(QPalette::ButtonText, QColor(255, 255, 255));
    p.setColor(QPalette::Highlight, QColor(10, 132, 255));
    p.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    return p;
}

class KitTest : public ::testing::Test {
protected:
    // The current shared options are saved before they are replaced, so that TearDown can restore
    // them before the `a11y` member is destroyed.
    void SetUp() override
    {
        setZeriAnimationScheduler(&scheduler);
        previousA11y = &AccessibilityOptions::shared();
        AccessibilityOptions::setShared(&a11y);
        SymbolCatalog::installFallbackTheme();
        // Unsetting the UI-lab snapshot variable keeps views off their snapshot path, which
        // changes the glass surface they choose.
        qunsetenv("TAVIREL_UI_LAB_SNAPSHOT");
        QApplication::setPalette(darkPalette());
    }

    void TearDown() override
    {
        qunsetenv("TAVIREL_UI_LAB_SNAPSHOT");
        AccessibilityOptions::setShared(previousA11y);
        // The scheduler is a member, so the kit's pointer to it is cleared before the fixture is
        // destroyed.
        setZeriAnimationScheduler(nullptr);
    }

    // Both flags move together: running true leaves transparency on, and running false also turns
    // reduceTransparency on.
    void setCompositor(bool running)
    {
        AccessibilitySettings s = a11y.settings();
        s.compositorRunning = running;
        s.reduceTransparency = !running;
        a11y.setSettings(s);
    }

    // Lays out `widget` and everything inside it now, instead of on later turns of the event loop.
    static void layOut(QWidget* widget)
    {
        widget->ensurePolished();
        // A widget that was resized while hidden has a resize event pending. Sending that event
        // now lets widgets that arrange themselves on resize do so, and clearing the flag stops
        // the event from being delivered a second time on show.
        if (widget->testAttribute(Qt::WA_PendingResizeEvent)) {
            // What showing the widget would deliver first.
            QResizeEvent resized(widget->size(), QSize());
            QCoreApplication::sendEvent(widget, &resized);
            widget->setAttribute(Qt::WA_PendingResizeEvent, false);
        }
        if (widget->layout())
            widget->layout()->activate();
        // Recursing after the parent's layout is activated means each child already has its final
        // geometry when its own layout runs.
        for (QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            layOut(child);
    }

    // Renders `widget` onto a transparent image at its current size (laid out and polished first).
    static QImage render(QWidget* widget)
    {
        layOut(widget);
        QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
        // The transparent fill leaves alpha 0 wherever the widget paints nothing, which the
        // rendering tests rely on.
        image.fill(Qt::transparent);
        widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    // Renders over an opaque backdrop, the way a window shows it.
    static QImage renderOver(QWidget* widget, const QColor& backdrop)
    {
        QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(backdrop);
        layOut(widget);
        widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    static void save(const QImage& image, const QString& name)
    {
        // TAVIREL_RENDERS_DIR must be defined at build time; mkpath creates the directory,
        // including any missing parents.
        const QString dir = QStringLiteral(TAVIREL_RENDERS_DIR);
        QDir().mkpath(dir);
        image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    // Pointer events as the window system delivers them.
    static void hover(QWidget* widget, bool enter)
    {
        // Events are delivered at the widget's centre. The Enter event comes before the HoverEnter
        // event, and the HoverEnter's old position of (−1, −1) marks it as having no previous
        // point.
        const QPointF inside(widget->width() / 2.0, widget->height() / 2.0);
        if (enter) {
            QEnterEvent e(inside, inside, widget->mapToGlobal(inside));
            QCoreApplication::sendEvent(widget, &e);
            QHoverEvent h(QEvent::HoverEnter, inside, widget->mapToGlobal(inside), QPointF(-1, -1));
            QCoreApplication::sendEvent(widget, &h);
        } else {
            QEvent e(QEvent::Leave);
            QCoreApplication::sendEvent(widget, &e);
            // HoverLeave has no current position, (−1, −1), and gives the centre as the point the
            // pointer left from.
            QHoverEvent h(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), inside);
            QCoreApplication::sendEvent(widget, &h);
        }
    }
    static void mouse(QWidget* widget, QEvent::Type type, const QPointF& pos)
    {
        // Press and move report the left button as held, while release reports no buttons held.
        // The button that changed is Left for press and release and none for a move.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, pos, widget->mapToGlobal(pos), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &e);
    }
    static void click(QWidget* widget, const QPointF& pos)
    {
        // A click is a press and a release at the same point with no move in between.
        mouse(widget, QEvent::MouseButtonPress, pos);
        mouse(widget, QEvent::MouseButtonRelease, pos);
    }

    VirtualScheduler scheduler;
    MemoryAccessibilityOptions a11y;
    AccessibilityOptions* previousA11y = nullptr;
};

} // namespace tavirel::test
