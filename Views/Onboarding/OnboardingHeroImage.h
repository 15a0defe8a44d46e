#pragma once

#include "Views/Onboarding/OnboardingDrawable.h"
#include "Views/Onboarding/OnboardingPaintCache.h"
#include "Views/Onboarding/OnboardingPictures.h"

#include <QImage>
#include <QString>

#include <optional>

namespace tavirel {

// The large picture at the top of a tour page, fitted into its box with its four edges feathered
// out; a faint panel with a blue dial symbol in the same box when the picture is found nowhere.
// The picture is read when the page is made, never kept across pages.
class OnboardingHeroImage final : public OnboardingDrawable {
public:
    OnboardingHeroImage(const QString& asset, double width, double height, const OnboardingPictures& pictures);

    // The picture by name, or nothing.
    static std::optional<QImage> load(const QString& asset, const OnboardingPictures& pictures);

    const QString& asset() const { return asset_; }
    bool hasPicture() const { return picture_.has_value(); }
    // Where the picture is drawn in the box: fitted with its aspect ratio kept, centred.
    QRectF pictureRect() const;
    static QRectF fitted(const QSizeF& picture, const QSizeF& box);
    // The picture with its edges feathered: transparent at both ends, opaque from 10 % to 90 % across
    // and from 8 % to 92 % down.
    static QImage feathered(const QImage& picture);

    QSizeF boxSize() const override { return size_; }
    QRectF paintBounds() const override { return QRectF(QPointF(0, 0), size_); }
    void paint(QPainter& painter) override;

    static constexpr const char* fallbackSymbol = "dial.medium.fill";
    static constexpr double fallbackCornerRadius = 40;
    static constexpr double fallbackSymbolSize = 68;

private:
    QString asset_;
    QSizeF size_;
    std::optional<QImage> picture_;
    OnboardingPaintCache cache_;
};

} // namespace tavirel
