#pragma once

#include "Views/Onboarding/OnboardingOverhang.h"
#include "Views/Onboarding/OnboardingShadow.h"
#include "Views/Kit/ZeriAnimation.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QMarginsF>

#include <optional>

namespace tavirel {

// The tour's three button looks: the blue call to action, its quiet companion ("Back") and the blue
// outlined permission request.
enum class OnboardingButtonStyle { primary, secondary, outline };

// A button of the tour drawn in one of its styles. None draws a hover or a disabled look of its own;
// the navigation bar dims its disabled primary button. A button can hold the page's default action,
// which Return presses.
class OnboardingButton : public QAbstractButton, public OnboardingOverhang {
    Q_OBJECT

public:
    // What a style draws, pressed or not.
    struct Look {
        QFont font;
        QColor label;
        double minimumLabelWidth; // 0: none
        QMarginsF padding;
        double cornerRadius;
        QBrush fill;
        QColor stroke;
        double strokeWidth;
        std::optional<QColor> glow; // a shadow without offset
        double glowRadius;
        double scale;   // about the centre
        double opacity;
    };
    static Look look(OnboardingButtonStyle style, bool pressed);
    // Only the primary style animates its pressed state (ease-out, 0.12 s); the others switch at once.
    static inline const ZeriTransition pressTransition = ZeriTransition::easeOut(0.12);
    static constexpr double disabledOpacity = 0.42;

    OnboardingButton(const QString& title, OnboardingButtonStyle style, QWidget* parent = nullptr);

    OnboardingButtonStyle style() const { return style_; }
    // The page's default button, which Return presses through the kit's keyboard rule.
    void setDefaultAction(bool isDefault);
    bool isDefaultAction() const;
    // Dims the button to 42 % while it is disabled.
    void setDimsWhenDisabled(bool dims);
    // How far the pressed look has gone, 0…1.
    double shownPress() const { return press_.value(); }
    // The opacity it is drawn at now.
    double shownOpacity() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    QRectF overhangRect() const override;
    void paintOverhang(QPainter& painter) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void syncPressed();
    QPainterPath shape() const;

    OnboardingButtonStyle style_;
    bool dimsWhenDisabled_ = false;
    bool shownPressed_ = false;
    ZeriAnimatedValue press_;
    OnboardingShadow restingGlow_;
    OnboardingShadow pressedGlow_;
};

} // namespace tavirel
