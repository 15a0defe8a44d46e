#include "Views/Onboarding/OnboardingPracticePage.h"

#include "Core/OnboardingVisualConfiguration.h"
#include "Stores/TavirelModel.h"

#include "Views/Kit/ZeriKeyboardRule.h"
#include "Views/Onboarding/OnboardingButton.h"
#include "Views/Onboarding/OnboardingNavigation.h"
#include "Views/Onboarding/OnboardingPlainButton.h"
#include "Views/Onboarding/OnboardingSuccessLabel.h"

#include <algorithm>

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
    // "Continue without testing" keeps its room once it has gone, so that the column above it stays
    // where it was.
    QSizePolicy skipPolicy = skip_->sizePolicy();
    skipPolicy.setRetainSizeWhenHidden(true);
    skip_->setSizePolicy(skipPolicy);
    connect(&model, &TavirelModel::touchpadAccessChanged, this, [this] { refresh(); });
    connect(&model, &TavirelModel::rawTrackpadReadyChanged, this, [this] { refresh(); });
}

void OnboardingPracticePage::setComplete(bool complete, std::optional<ZeriTransition> transition, bool skipped)
{
    if (complete == complete_ && skipped == skipped_)
        return;
    const bool completionChanges = complete != complete_;
    complete_ = complete;
    skipped_ = skipped;
    status_->setContent(shownStatus(), complete && !skipped, transition);
    if (completionChanges)
        completionChanged(transition);
    refresh();
}

QString OnboardingPracticePage::shownStatus() const
{
    if (complete_ && skipped_)
        return QString::fromUtf8(skippedText);
    const bool touchpadMissing = model_.touchpadAccess() == TouchpadAccess::noTouchpad
        && !model_.inputMonitoringReadyForDisplay() && !OnboardingVisualConfiguration::isDemo();
    if (!complete_ && touchpadMissing)
        return QString::fromUtf8(noTouchpadText);
    return statusText();
}

void OnboardingPracticePage::refreshFooter()
{
    navigation_->setPrimaryEnabled(complete_);
    // "Continue without testing" goes away as it is used: its focus passes to Continue, which it has
    // just enabled, ringed when a key pressed it, so that Return or Space goes on from there.
    if (complete_ && skip_->hasFocus() && navigation_->primaryButton()->isEnabled()) {
        const bool ringed = ZeriKeyboardRule::keyboardFocusWidget() == skip_;
        navigation_->primaryButton()->setFocus(ringed ? Qt::TabFocusReason : Qt::OtherFocusReason);
    }
    skip_->setVisible(!complete_);
    const QString text = shownStatus();
    const bool recognised = complete_ && !skipped_;
    if (status_->text() != text || status_->isComplete() != recognised)
        status_->setContent(text, recognised);
    // The status never narrows on a page: a shorter text (the practice skipped) would move the
    // navigation bar beside it from under the pointer.
    status_->setMinimumWidth(std::max(status_->minimumWidth(), status_->sizeHint().width()));
}

} // namespace tavirel
