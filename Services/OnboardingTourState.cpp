/*
 * Holds one showing of the first-run tour: the current step, the points towards the volume and
 * modifier practices, and the done and skipped marks. It also turns the model's notification
 * payloads into progress. Navigation stores the step through the persist callback unless the start
 * step was forced, then tells the listener and plays the step tap. Completing a practice tells the
 * listener, then plays the success tap. Setting changes reset a practice except in demo mode.
 */
#include "Services/OnboardingTourState.h"

#include "Core/OnboardingFlow.h"
#include "Core/OnboardingPracticePolicy.h"
#include "Core/OnboardingVisualConfiguration.h"
#include "Services/OnboardingNotifications.h"

#include <QMetaType>

namespace tavirel {

namespace {

// The key texts are converted once and reused to look up payload entries.
const QString targetKey = QString::fromLatin1(OnboardingNotificationKeys::target);
const QString viaModifierKey = QString::fromLatin1(OnboardingNotificationKeys::viaModifier);
const QString percentDeltaKey = QString::fromLatin1(OnboardingNotificationKeys::percentDelta);

} // namespace

OnboardingTourState::Start OnboardingTourState::Start::fromEnvironment(OnboardingStep storedStep)
{
    // Demo mode is read from the environment here, and read live again by the two reset handlers.
    const std::optional<OnboardingStep> override = OnboardingVisualConfiguration::initialStepOverride();
    return { override.value_or(storedStep), override.has_value(), OnboardingVisualConfiguration::isDemo() };
}

// In demo mode only the start step's practice begins done; for example, starting at modifier marks
// modifier done and leaves volume and three-finger open. A forced start step turns off storing.
OnboardingTourState::OnboardingTourState(const Start& start, OnboardingHaptics haptics,
                                         std::function<void(OnboardingStep)> persistStep, std::function<void()> finish)
    : haptics_(haptics)
    , persistStep_(std::move(persistStep))
    , finish_(std::move(finish))
    , step_(start.step)
    , persistsProgress_(!start.overridden)
    , demo_(start.demo)
    , volumeComplete_(start.demo && start.step == OnboardingStep::volume)
    , modifierComplete_(start.demo && start.step == OnboardingStep::modifier)
    , threeFingerComplete_(start.demo && start.step == OnboardingStep::threeFinger)
{
}

bool OnboardingTourState::isComplete(Practice practice) const
{
    switch (practice) {
    case Practice::volume:
        return volumeComplete_;
    case Practice::modifier:
        return modifierComplete_;
    case Practice::threeFinger:
        return threeFingerComplete_;
    }
    // Reached only with a value outside the three practices.
    return false;
}

void OnboardingTourState::navigate(OnboardingStep to, double direction)
{
    // Skipped when the start step was forced, so a forced step never overwrites the stored one.
    if (persistsProgress_ && persistStep_)
        persistStep_(to);
    direction_ = direction;
    step_ = to;
    if (listener_.stepChanged)
        listener_.stepChanged(to, direction);
    // The step tap plays after the listener, on every navigation including skipTour and back.
    haptics_.step();
}

void OnboardingTourState::advance()
{
    // Past the last step, the step stays where it is and only finish runs.
    if (const auto next = OnboardingFlow::next(step_))
        navigate(*next, 1.0);
    else if (finish_)
        finish_();
}

void OnboardingTourState::back()
{
    if (const auto previous = OnboardingFlow::previous(step_))
        navigate(*previous, -1.0);
}

void OnboardingTourState::skipTour()
{
    navigate(OnboardingFlow::welcomeSkipDestination, 1.0);
}

bool OnboardingTourState::isSkipped(Practice practice) const
{
    // Bit n marks the practice with value n: volume 1, modifier 2, three-finger 4. Skipping
    // modifier alone leaves skipped_ at 2.
    return (skipped_ & (1u << static_cast<unsigned>(practice))) != 0;
}

void OnboardingTourState::setComplete(Practice practice, bool complete)
{
    // Any change of completion, including a later real completion or a reset, clears the skip mark
    // first.
    skipped_ &= ~(1u << static_cast<unsigned>(practice));
    switch (practice) {
    case Practice::volume:
        volumeComplete_ = complete;
        break;
    case Practice::modifier:
        modifierComplete_ = complete;
        break;
    case Practice::threeFinger:
        threeFingerComplete_ = complete;
        break;
    }
}

void OnboardingTourState::completePractice(Practice practice)
{
    markDone(practice, false);
}

void OnboardingTourState::skipPractice(Practice practice)
{
    markDone(practice, true);
}

void OnboardingTourState::markDone(Practice practice, bool skipped)
{
    // setComplete clears the skip mark, so it must run before the mark is set again for a skip.
    setComplete(practice, true);
    if (skipped)
        skipped_ |= 1u << static_cast<unsigned>(practice);
    if (listener_.practiceCompleted)
        listener_.practiceCompleted(practice);
    haptics_.success();
}

std::optional<int> OnboardingTourState::integerValue(const QVariantMap& userInfo, const QString& key)
{
    const auto found = userInfo.constFind(key);
    if (found == userInfo.constEnd())
        return std::nullopt;
    // Only integer types count; a Double 3.0 or the text "3" gives nothing.
    switch (found->typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: {
        // A count beyond an int's range is not one the model can post; treat it as malformed.
        bool ok = false;
        const qlonglong value = found->toLongLong(&ok);
        // For example, a LongLong of 5000000000 lies above an int's range and is rejected.
        if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
            return std::nullopt;
        return static_cast<int>(value);
    }
    default:
        return std::nullopt;
    }
}

void OnboardingTourState::count(int& progress, int delta, Practice practice)
{
    // The policy decides how the delta adds. Reaching the goal completes the practice; callers
    // check the done flag first, so a finished practice stops counting.
    progress = OnboardingPracticePolicy::updatedProgress(progress, delta);
    if (progress >= OnboardingPracticePolicy::practiceGoal)
        completePractice(practice);
}

void OnboardingTourState::handleAdjustment(const QVariantMap& userInfo, ControlTarget controlTarget,
                                           ControlTarget modifierTarget)
{
    const QVariant targetValue = userInfo.value(targetKey);
    // A target stored as anything but a QString is dropped, even if it could be converted.
    if (targetValue.typeId() != QMetaType::QString)
        return;
    const std::optional<ControlTarget> target = controlTargetFromStoredName(targetValue.toString().toStdString());
    if (!target)
        return;
    const QVariant viaModifierValue = userInfo.value(viaModifierKey);
    if (viaModifierValue.typeId() != QMetaType::Bool)
        return;
    const bool viaModifier = viaModifierValue.toBool();
    // A missing or malformed percentDelta still lets the notification through, counting 0.
    const int delta = integerValue(userInfo, percentDeltaKey).value_or(0);

    // The volume practice counts only adjustments made without the modifier on the control target;
    // the modifier practice counts only those made with it on the modifier target.
    if (step_ == OnboardingStep::volume && !viaModifier && *target == controlTarget && !volumeComplete_)
        count(volumeProgress_, delta, Practice::volume);
    else if (step_ == OnboardingStep::modifier && viaModifier && *target == modifierTarget && !modifierComplete_)
        count(modifierProgress_, delta, Practice::modifier);
}

void OnboardingTourState::handleDialTick(const QVariantMap& userInfo, ControlTarget controlTarget)
{
    // The policy decides which step and target accept ticks; ticks only ever feed the volume
    // practice.
    if (!OnboardingPracticePolicy::acceptsDialTick(step_, controlTarget) || volumeComplete_)
        return;
    count(volumeProgress_, integerValue(userInfo, percentDeltaKey).value_or(0), Practice::volume);
}

void OnboardingTourState::handlePlayPause()
{
    // Completes whenever the three-finger step shows, even when already done, so the listener call
    // and success tap repeat.
    if (step_ == OnboardingStep::threeFinger)
        completePractice(Practice::threeFinger);
}

void OnboardingTourState::modifierSettingChanged()
{
    // The environment is read at this moment, not the demo flag given at start.
    if (OnboardingVisualConfiguration::isDemo())
        return;
    // The modifier practice loses its points as well as its done mark; the volume practice is
    // untouched.
    modifierProgress_ = 0;
    setComplete(Practice::modifier, false);
    if (listener_.practiceReset)
        listener_.practiceReset(Practice::modifier);
}

void OnboardingTourState::threeFingerActivationChanged()
{
    if (OnboardingVisualConfiguration::isDemo())
        return;
    // The three-finger practice keeps no points, only its done mark.
    setComplete(Practice::threeFinger, false);
    if (listener_.practiceReset)
        listener_.practiceReset(Practice::threeFinger);
}

} // namespace tavirel
