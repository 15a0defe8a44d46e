#pragma once

#include "Views/Kit/ZeriAnimation.h"
#include "Views/Onboarding/OnboardingPage.h"

#include <functional>
#include <optional>

namespace tavirel {

class OnboardingNavigation;
class OnboardingPlainButton;
class OnboardingSuccessLabel;
class TavirelModel;

// A page with a practice: its status line, the Back / Continue bar (Continue waits for the
// practice) and "Continue without testing" (only while the practice is open). The page is told
// whether the practice is complete; it counts nothing itself.
class OnboardingPracticePage : public OnboardingPage {
    Q_OBJECT

public:
    // The practice is done (or open again); with a transition the status cross-fades on it. A
    // skipped practice is done without a gesture: its status says so, not that one was recognised.
    void setComplete(bool complete, std::optional<ZeriTransition> transition = std::nullopt, bool skipped = false);
    bool isComplete() const { return complete_; }
    bool isSkipped() const { return complete_ && skipped_; }

    static constexpr const char* skippedText = "Practice skipped — not tested";
    static constexpr const char* noTouchpadText = "No touchpad connected — gestures start when you connect one";
    // The status line as shown: the page's own text, unless the practice was skipped or no touchpad
    // is there to practise on.
    QString shownStatus() const;

    // The page came on screen: it puts the settings it teaches into a usable state.
    virtual void appear() = 0;

    OnboardingSuccessLabel* statusLabel() const { return status_; }
    OnboardingNavigation* navigation() const { return navigation_; }
    OnboardingPlainButton* skipButton() const { return skip_; }

protected:
    OnboardingPracticePage(TavirelModel& model, bool complete, std::function<void()> onBack,
                           std::function<void()> onContinue, std::function<void()> onSkipPractice,
                           QWidget* parent = nullptr);

    // The status line's text for the model's values and the practice's state now.
    virtual QString statusText() const = 0;
    // Redraws from the model; calls refreshFooter().
    virtual void refresh() = 0;
    // After the practice's state changed, before the redraw.
    virtual void completionChanged(std::optional<ZeriTransition> transition) { (void)transition; }
    void refreshFooter();

    TavirelModel& model_;
    bool complete_;
    bool skipped_ = false;
    OnboardingSuccessLabel* status_;
    OnboardingNavigation* navigation_;
    OnboardingPlainButton* skip_;
};

} // namespace tavirel
