#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace tavirel {

class OnboardingButton;

// The row at the foot of the practice pages: a "Back" button when both a title and an action are
// given, and the primary button, which holds the default action (Return) and is dimmed to 42 %
// and unclickable until the page allows it.
class OnboardingNavigation : public QWidget {
    Q_OBJECT

public:
    OnboardingNavigation(const std::optional<QString>& backTitle, const QString& primaryTitle, bool primaryEnabled,
                         std::function<void()> onBack, std::function<void()> onPrimary, QWidget* parent = nullptr);

    void setPrimaryEnabled(bool enabled);
    bool isPrimaryEnabled() const;
    OnboardingButton* backButton() const { return back_; }
    OnboardingButton* primaryButton() const { return primary_; }

    static constexpr int spacing = 18;

private:
    OnboardingButton* back_ = nullptr;
    OnboardingButton* primary_ = nullptr;
};

} // namespace tavirel
