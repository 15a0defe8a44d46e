#include "Views/Onboarding/OnboardingStage.h"

#include <QPainter>
#include <QStringList>

namespace tavirel {

OnboardingStage::OnboardingStage(const QSizeF& size, QWidget* parent) : QWidget(parent), size_(size)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(size.toSize());
}

int OnboardingStage::addLayer(OnboardingDrawable* drawable, QPointF offset)
{
    const int index = static_cast<int>(layers_.size());
    layers_.push_back({ drawable, offset, 1, 1 });
    drawable->setOnChange([this, index] { layerChanged(index); });
    updateAccessibleName();
    return index;
}

void OnboardingStage::layerChanged(int index)
{
    OnboardingOverhang::requestRepaint(this, layerBounds(layer(index)));
    updateAccessibleName();
}

void OnboardingStage::updateAccessibleName()
{
    // The stage is read as one element: what its visible layers say, back to front.
    QStringList texts;
    for (const Layer& l : layers_) {
        const QString text = l.opacity > 0 ? l.drawable->accessibilityText() : QString();
        if (!text.isEmpty())
            texts << text;
    }
    const QString name = texts.join(QStringLiteral(", "));
    if (name != accessibleName())
        setAccessibleName(name);
}

QRectF OnboardingStage::layerBox(int index) const
{
    return boxOf(layer(index));
}

QRectF OnboardingStage::boxOf(const Layer& l) const
{
    const QSizeF box = l.drawable->boxSize();
    const QPointF centre = QPointF(size_.width() / 2, size_.height() / 2) + l.offset;
    return QRectF(centre - QPointF(box.width() / 2, box.height() / 2), box);
}

QRectF OnboardingStage::layerBounds(const Layer& l) const
{
    const QRectF bounds = l.drawable->paintBounds().translated(boxOf(l).topLeft());
    // A layer may grow about its centre (a scale above 1 while it springs in).
    const double grow = std::max(1.0, l.scale);
    const QPointF c = bounds.center();
    const QSizeF s = bounds.size() * grow;
    return QRectF(c - QPointF(s.width() / 2, s.height() / 2), s);
}

QRectF OnboardingStage::overhangRect() const
{
    QRectF all(QPointF(0, 0), size_);
    for (const Layer& l : layers_)
        all = all.united(layerBounds(l));
    return all;
}

void OnboardingStage::paintOverhang(QPainter& painter)
{
    for (const Layer& l : layers_) {
        if (l.opacity <= 0 || l.scale <= 0)
            continue;
        const QRectF box = boxOf(l);
        painter.save();
        painter.setOpacity(painter.opacity() * std::min(1.0, l.opacity));
        painter.translate(box.center());
        painter.scale(l.scale, l.scale);
        painter.translate(-box.width() / 2, -box.height() / 2);
        l.drawable->paint(painter);
        painter.restore();
    }
}

} // namespace tavirel
