/*
 * Builds a row centred between two equal stretches, holding the optional back button and then the
 * primary button. Each callback is captured by value in a lambda connected to the button's clicked
 * signal. The primary button's enabled state is read from and written to the button itself.
 */
#include "Views/Onboarding/OnboardingNavigation.h"

#include "Views/Onboarding/OnboardingButton.h"

#include <QHBoxLayout>

namespace tavirel {

OnboardingNavigation::OnboardingNavigation(const std::optional<QString>& backTitle, const QString& primaryTitle,
                                           bool primaryEnabled, std::function<void()> onBack,
                                           std::function<void()> onPrimary, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->addStretch(1);
    // The back button exists only when both the title and a non-empty callback are given.
    // Otherwise back_ stays null, and backButton() returns nullptr.
    if (backTitle && onBack) {
        back_ = new OnboardingButton(*backTitle, OnboardingButtonStyle::secondary);
        connect(back_, &QAbstractButton::clicked, this, [onBack] { onBack(); });
        layout->addWidget(back_);
    }
    primary_ = new OnboardingButton(primaryTitle, OnboardingButtonStyle::primary);
    primary_->setDefaultAction(true);
    primary_->setDimsWhenDisabled(true);
    // onPrimary may be empty; a click then does nothing.
    connect(primary_, &QAbstractButton::clicked, this, [onPrimary] {
        if (onPrimary)
            onPrimary();
    });
    layout->addWidget(primary_);
    layout->addStretch(1);
    // Must come after primary_ is created, because setPrimaryEnabled dereferences it.
    setPrimaryEnabled(primaryEnabled);
}

void OnboardingNavigation::setPrimaryEnabled(bool enabled)
{
    primary_->setEnabled(enabled);
}

bool OnboardingNavigation::isPrimaryEnabled() const
{
    return primary_->isEnabled();
}

} // namespace tavirel
