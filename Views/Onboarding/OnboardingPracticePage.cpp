#include "Views/Onboarding/OnboardingPracticePage.h"

#include "Views/Onboarding/OnboardingNavigation.h"
#include "Views/Onboarding/OnboardingPlainButton.h"
#include "Views/Onboarding/OnboardingSuccessLabel.h"

namespace tavirel {

OnboardingPracticePage::OnboardingPracticePage(TavirelModel& model, bool complete, std::function<void()> onBack,
                                               std::function<void()> onContinue, std::function<void()> onSkipPractice,
                                               QWidget* parent)
    : OnboardingPage(parent)
    , model_(model)
    , complete_(complete)
    , status_(new OnboardingSuccessLabel(QString(), complete))
    , navigation_(new OnboardingNavigation(QStringLiteral("Back"), QStringLiteral("Continue"), complete,
                                           std::move(onBack), std::move(onContinue)))
    , skip_(makeSkipPracticeButton(std::move(onSkipPractice)))
{
}

void OnboardingPracticePage::setComplete(bool complete, std::optional<ZeriTransition> transition)
{
    if (complete == complete_)
        return;
    complete_ = complete;
    status_->setContent(statusText(), complete, transition);
    completionChanged(transition);
    refresh();
}

void OnboardingPracticePage::refreshFooter()
{
    navigation_->setPrimaryEnabled(complete_);
    skip_->setVisible(!complete_);
    const QString text = statusText();
    if (status_->text() != text || status_->isComplete() != complete_)
        status_->setContent(text, complete_);
}

} // namespace tavirel
