#pragma once

// Shared set-up for the style kit's widget tests: animations on virtual time, fixed accessibility
// options, a dark palette like the program's surfaces, and a place for the rendered PNGs.

#include "Platform/AccessibilityOptions.h"
#include "Platform/Scheduler.h"
#include "Platform/SymbolCatalog.h"
#include "Views/ZeriAnimation.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPalette>
#include <QWidget>

#include <gtest/gtest.h>

namespace tavirel::test {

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
    void SetUp() override
    {
        setZeriAnimationScheduler(&scheduler);
        AccessibilityOptions::setShared(&a11y);
        SymbolCatalog::installFallbackTheme();
        qunsetenv("TAVIREL_UI_LAB_SNAPSHOT");
        QApplication::setPalette(darkPalette());
    }

    void TearDown() override
    {
        qunsetenv("TAVIREL_UI_LAB_SNAPSHOT");
        AccessibilityOptions::setShared(nullptr);
        setZeriAnimationScheduler(nullptr);
    }

    void setCompositor(bool running)
    {
        AccessibilitySettings s = a11y.settings();
        s.compositorRunning = running;
        s.reduceTransparency = !running;
        a11y.setSettings(s);
    }

    // Renders `widget` onto a transparent image at its current size (laid out and polished first).
    static QImage render(QWidget* widget)
    {
        widget->ensurePolished();
        if (widget->layout())
            widget->layout()->activate();
        QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    // Renders over an opaque backdrop, the way a window shows it.
    static QImage renderOver(QWidget* widget, const QColor& backdrop)
    {
        QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(backdrop);
        widget->ensurePolished();
        if (widget->layout())
            widget->layout()->activate();
        widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    static void save(const QImage& image, const QString& name)
    {
        const QString dir = QStringLiteral(TAVIREL_RENDERS_DIR);
        QDir().mkpath(dir);
        image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    VirtualScheduler scheduler;
    MemoryAccessibilityOptions a11y;
};

} // namespace tavirel::test
