#pragma once

// Small helpers for the UI lab's widget tests: pointer events as the window system delivers them,
// renders onto transparent images, and a counter of a signal's emissions.

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

namespace tavirel::test {

inline void sendMouse(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButtons held)
{
    QMouseEvent event(type, QPointF(pos), widget->mapToGlobal(QPointF(pos)), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

inline void press(QWidget* widget, QPoint pos)
{
    sendMouse(widget, QEvent::MouseButtonPress, pos, Qt::LeftButton);
}

inline void click(QWidget* widget, QPoint pos)
{
    sendMouse(widget, QEvent::MouseButtonPress, pos, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseButtonRelease, pos, Qt::NoButton);
}

// Clicks the deepest widget under `pos` (in `root`'s coordinates), as a click on a window would.
inline void clickAt(QWidget* root, QPoint pos)
{
    QWidget* target = root->childAt(pos);
    if (!target)
        target = root;
    click(target, target->mapFrom(root, pos));
}

inline QImage render(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

inline void saveRender(const QImage& image, const QString& name)
{
    const QString dir = QStringLiteral(TAVIREL_RENDERS_DIR);
    QDir().mkpath(dir);
    image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Counts the emissions of a signal without arguments.
template <typename Sender, typename Signal>
std::shared_ptr<int> countEmissions(Sender* sender, Signal signal)
{
    auto count = std::make_shared<int>(0);
    QObject::connect(sender, signal, sender, [count] { ++*count; });
    return count;
}

} // namespace tavirel::test
