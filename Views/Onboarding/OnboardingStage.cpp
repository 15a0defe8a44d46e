#include "Views/Onboarding/OnboardingStage.h"

#include <QLabel>
#include <QPainter>
#include <QTransform>

#include <cmath>

namespace tavirel {

namespace {

// What assistive technology reads for one layer of the stage, over the layer's box; it draws nothing
// (the stage draws the layer) and takes no input.
class StageLayerElement final : public QLabel {
public:
    explicit StageLayerElement(QWidget* stage) : QLabel(stage)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override { }
};

} // namespace

OnboardingStage::OnboardingStage(const QSizeF& size, QWidget* parent) : QWidget(parent), size_(size)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(size.toSize());
}

int OnboardingStage::addLayer(OnboardingDrawable* drawable, QPointF offset)
{
    const int index = static_cast<int>(layers_.size());
    layers_.push_back({ drawable, offset, 1, 1 });
    pictures_.emplace_back();
    elements_.push_back(new StageLayerElement(this));
    drawable->setOnChange([this, index] { layerChanged(index); });
    updateLayerElements();
    return index;
}

void OnboardingStage::cacheLayer(int index)
{
    pictures_.at(static_cast<size_t>(index)).wanted = true;
}

void OnboardingStage::layerChanged(int index)
{
    pictures_.at(static_cast<size_t>(index)).image = QImage();
    OnboardingOverhang::requestRepaint(this, layerBounds(layer(index)));
    updateLayerElements();
}

void OnboardingStage::updateLayerElements()
{
    // Each visible layer that says something is an element of its own (the dial apart from the guide
    // beside it); the stage itself is only their container.
    for (size_t i = 0; i < layers_.size(); ++i) {
        const Layer& l = layers_[i];
        QWidget* element = elements_[i];
        const QString text = l.opacity > 0 ? l.drawable->accessibilityText() : QString();
        if (element->accessibleName() != text)
            element->setAccessibleName(text);
        element->setGeometry(boxOf(l).toAlignedRect());
        element->setVisible(!text.isEmpty());
    }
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
    for (size_t i = 0; i < layers_.size(); ++i) {
        const Layer& l = layers_[i];
        if (l.opacity <= 0 || l.scale <= 0)
            continue;
        const QRectF box = boxOf(l);
        painter.save();
        painter.setOpacity(painter.opacity() * std::min(1.0, l.opacity));
        painter.translate(box.center());
        painter.scale(l.scale, l.scale);
        painter.translate(-box.width() / 2, -box.height() / 2);
        if (pictures_[i].wanted && l.scale == 1 && painter.deviceTransform().type() <= QTransform::TxScale)
            paintCached(painter, l, pictures_[i]);
        else
            l.drawable->paint(painter);
        painter.restore();
    }
}

void OnboardingStage::paintCached(QPainter& painter, const Layer& layer, LayerPicture& picture)
{
    // The picture covers the layer's bounds in whole device pixels; the fraction of a pixel where the
    // layer starts is drawn into it, so that copying it needs no resampling.
    const QTransform device = painter.deviceTransform();
    const QRectF onDevice = device.mapRect(layer.drawable->paintBounds());
    const QPoint origin(static_cast<int>(std::floor(onDevice.left())), static_cast<int>(std::floor(onDevice.top())));
    const QTransform under = device * QTransform::fromTranslate(-origin.x(), -origin.y());
    const auto same = [](const QTransform& a, const QTransform& b) {
        return std::abs(a.m11() - b.m11()) < 1e-9 && std::abs(a.m22() - b.m22()) < 1e-9 && std::abs(a.dx() - b.dx()) < 1e-6
            && std::abs(a.dy() - b.dy()) < 1e-6;
    };
    if (picture.image.isNull() || !same(picture.drawnUnder, under)) {
        const QSize pixels(static_cast<int>(std::ceil(onDevice.right())) - origin.x(),
                           static_cast<int>(std::ceil(onDevice.bottom())) - origin.y());
        if (pixels.isEmpty())
            return;
        // Drawn for the device's own pixel ratio, which picks the resolution of symbols and pictures,
        // then copied pixel for pixel.
        const qreal deviceRatio = painter.device()->devicePixelRatioF();
        picture.image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        picture.image.setDevicePixelRatio(deviceRatio);
        picture.image.fill(Qt::transparent);
        QPainter p(&picture.image);
        p.setRenderHints(painter.renderHints());
        p.setTransform(under * QTransform::fromScale(1 / deviceRatio, 1 / deviceRatio));
        layer.drawable->paint(p);
        p.end();
        picture.image.setDevicePixelRatio(1);
        picture.drawnUnder = under;
    }
    // From the painter's coordinates to whole device pixels at the picture's corner.
    painter.setWorldTransform(QTransform::fromTranslate(origin.x(), origin.y()) * device.inverted() * painter.worldTransform());
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QPointF(0, 0), picture.image);
}

} // namespace tavirel
