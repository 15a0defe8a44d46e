#pragma once

#include <QWidget>

namespace tavirel {

// A one-point separator line across its width, at the given opacity of the separator colour.
class OnboardingDivider : public QWidget {
    Q_OBJECT

public:
    explicit OnboardingDivider(double opacity, QWidget* parent = nullptr);

    double opacity() const { return opacity_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double opacity_;
};

} // namespace tavirel
