#pragma once

#include "Views/Onboarding/OnboardingDrawable.h"
#include "Views/Onboarding/OnboardingShadow.h"

#include <QString>

namespace tavirel {

// A compact oval read-out: a symbol above a value text, on a dark oval with a faint blue rim.
class OnboardingLiveHUD final : public OnboardingDrawable {
public:
    OnboardingLiveHUD(const QString& systemImage, const QString& value);

    void setContent(const QString& systemImage, const QString& value);
    const QString& systemImage() const { return systemImage_; }
    const QString& value() const { return value_; }

    static constexpr QSizeF innerSize { 168, 112 };
    static constexpr double padding = 12;

    QSizeF boxSize() const override { return { innerSize.width() + 2 * padding, innerSize.height() + 2 * padding }; }
    QRectF paintBounds() const override;
    void paint(QPainter& painter) override;

private:
    QString systemImage_;
    QString value_;
    OnboardingShadow shadow_;
};

} // namespace tavirel
