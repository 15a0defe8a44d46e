#pragma once

#include <QWidget>

#include <vector>

class QAbstractButton;

namespace tavirel {

class OnboardingButton;

// The root widget of one step page of the tour: transparent, in the tour's dark palette. It paints
// the overhanging parts of its descendants (OnboardingOverhang) under them, and names the button
// that Return presses.
class OnboardingPage : public QWidget {
    Q_OBJECT

public:
    explicit OnboardingPage(QWidget* parent = nullptr);

    // The visible, enabled button that holds the default action (Return), if any.
    OnboardingButton* defaultButton() const;
    // Presses the default button; false when there is none.
    bool performDefaultAction();

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace tavirel
