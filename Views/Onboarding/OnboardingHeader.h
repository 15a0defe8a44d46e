#pragma once

#include "Core/OnboardingStep.h"
#include "Views/Onboarding/OnboardingPaintCache.h"
#include "Views/Onboarding/OnboardingShadow.h"
#include "Views/Kit/ZeriAnimation.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tavirel {

class OnboardingCloseButton;

// The bar at the top of the tour: the close button and the program's mark at the leading edge, and
// centred one dot per step (the current one larger, blue and glowing) over the position ("2 of 5").
class OnboardingHeader : public QWidget {
    Q_OBJECT

public:
    OnboardingHeader(OnboardingStep step, std::function<void()> onClose, QWidget* parent = nullptr);
    ~OnboardingHeader() override;

    // A new step; with a transition the dots move to it on that curve.
    void setStep(OnboardingStep step, std::optional<ZeriTransition> transition = std::nullopt);
    OnboardingStep step() const { return step_; }

    // "1 of 5" … "5 of 5".
    static QString counterText(OnboardingStep step);
    // The counter as a screen reader says it: "Step 1 of 5".
    static QString spokenCounterText(OnboardingStep step);
    // Each dot's diameter and whether it is the current one's highlighted look, for a step.
    struct Dot {
        double diameter;
        bool current;
    };
    static std::array<Dot, onboardingStepCount> dots(OnboardingStep step);

    OnboardingCloseButton* closeButton() const { return close_; }
    // Where each dot is drawn, centre and diameter, at rest.
    QRectF dotRect(int index) const;
    // Where the counter and the program's name are drawn, for a screen reader's reading of them.
    QRectF counterRect() const;
    QRectF nameRect() const;

    static constexpr QSize frame { 1100, 72 };
    static constexpr int topPadding = 18;

    QSize sizeHint() const override { return QSize(frame.width(), frame.height() + topPadding); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double stackTop() const;
    QRectF dotsArea() const;
    QRectF markArea() const;

    OnboardingStep step_;
    OnboardingCloseButton* close_;
    std::array<std::unique_ptr<ZeriAnimatedValue>, onboardingStepCount> highlight_;
    std::vector<OnboardingShadow> glows_;
    OnboardingPaintCache markCache_;
};

} // namespace tavirel
