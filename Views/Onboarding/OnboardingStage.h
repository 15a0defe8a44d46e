#pragma once

#include "Views/Onboarding/OnboardingDrawable.h"
#include "Views/Onboarding/OnboardingOverhang.h"

#include <QImage>
#include <QPointF>
#include <QTransform>
#include <QWidget>

#include <vector>

namespace tavirel {

// The picture area at the top of a tour page: drawables stacked back to front, each centred on the
// stage and moved by its offset (x to the right, y down). The stage takes the size it is given in
// layout; its layers may reach past it, so the page paints them (under everything else). It takes
// no pointer input. Each layer that has something to say is read by assistive technology as an
// element of its own.
class OnboardingStage final : public QWidget, public OnboardingOverhang {
    Q_OBJECT

public:
    struct Layer {
        OnboardingDrawable* drawable = nullptr; // owned by the caller, outlives the stage
        QPointF offset;
        double opacity = 1;
        double scale = 1; // about the layer's own centre
    };

    OnboardingStage(const QSizeF& size, QWidget* parent = nullptr);

    // Adds a layer in front of the others; returns its index.
    int addLayer(OnboardingDrawable* drawable, QPointF offset = { });
    // A layer that changes seldom (a dial between level changes) is drawn into an image once and copied
    // from there while a layer next to it moves: a swinging neighbour repaints part of it many times a
    // second. Copied pixel for pixel, so it looks as if drawn straight; drawn straight while it is
    // scaled, turned or sheared.
    void cacheLayer(int index);
    Layer& layer(int index) { return layers_.at(static_cast<size_t>(index)); }
    const Layer& layer(int index) const { return layers_.at(static_cast<size_t>(index)); }
    int layerCount() const { return static_cast<int>(layers_.size()); }
    // After changing a layer's opacity or scale.
    void layerChanged(int index);

    QRectF overhangRect() const override;
    void paintOverhang(QPainter& painter) override;

    QSize sizeHint() const override { return size_.toSize(); }
    QSize minimumSizeHint() const override { return size_.toSize(); }

    // Where a layer's box lies in the stage, at scale 1.
    QRectF layerBox(int index) const;

private:
    // A cached layer's picture, in device pixels, and the device transform it was drawn under (less the
    // whole pixels of its place).
    struct LayerPicture {
        bool wanted = false;
        QImage image;
        QTransform drawnUnder;
    };

    void paintCached(QPainter& painter, const Layer& layer, LayerPicture& picture);
    void updateLayerElements();
    QRectF boxOf(const Layer& layer) const;
    QRectF layerBounds(const Layer& layer) const;

    QSizeF size_;
    std::vector<Layer> layers_;
    std::vector<LayerPicture> pictures_;
    std::vector<QWidget*> elements_; // one per layer, children of the stage
};

} // namespace tavirel
