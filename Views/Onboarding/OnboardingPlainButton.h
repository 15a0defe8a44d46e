#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>

namespace tavirel {

// A text-only button without bezel or background ("Skip Tour", "Continue without testing"): its
// label in the given font and colour, dimmed while pressed.
class OnboardingPlainButton : public QAbstractButton {
    Q_OBJECT

public:
    OnboardingPlainButton(const QString& title, const QFont& font, const QColor& colour, QWidget* parent = nullptr);

    QFont labelFont() const { return font_; }
    QColor labelColour() const { return colour_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont font_;
    QColor colour_;
};

} // namespace tavirel
