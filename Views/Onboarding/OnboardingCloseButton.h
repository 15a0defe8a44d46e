#pragma once

#include <QAbstractButton>

namespace tavirel {

// The tour header's close button: a small "xmark" without bezel in a 28-point frame whose clickable
// shape is the inscribed circle. It is for a click only: it never takes the keyboard focus, so Tab
// passes it by and no key presses it (Skip Tour and the steps are the keyboard's ways out).
class OnboardingCloseButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit OnboardingCloseButton(QWidget* parent = nullptr);

    static constexpr int side = 28;
    static constexpr const char* accessibilityLabel = "Close onboarding";

    QSize sizeHint() const override { return QSize(side, side); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
};

} // namespace tavirel
