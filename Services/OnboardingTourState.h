#pragma once

#include "Core/ControlTarget.h"
#include "Core/OnboardingStep.h"
#include "Services/OnboardingHaptics.h"

#include <QVariantMap>

#include <functional>
#include <optional>

namespace tavirel {

// The tour's rules and its practice state: which step shows, the points counted towards the two
// rotation practices, which practices are done, and how the model's onboarding notifications move
// them. Lives as long as one showing of the tour; only the step outlives it, through `persistStep`.
// The tour view owns one and redraws from it; tests drive it directly. Main thread only.
class OnboardingTourState {
public:
    enum class Practice { volume, modifier, threeFinger };

    // Where the tour starts and how it behaves.
    struct Start {
        OnboardingStep step = OnboardingStep::welcome;
        // A step forced by the environment: navigation then never stores the step.
        bool overridden = false;
        // Demo mode: the practice of the start step is done already and nothing resets.
        bool demo = false;

        // The environment's override, else the stored step; demo mode from the environment.
        static Start fromEnvironment(OnboardingStep storedStep);
    };

    // What the tour view hears of, to animate.
    struct Listener {
        // After `step` changed; `direction` is +1 going forward, -1 going back.
        std::function<void(OnboardingStep step, double direction)> stepChanged = { };
        // After a practice was marked done (also again), before its success tap plays.
        std::function<void(Practice practice)> practiceCompleted = { };
        // After a practice went back to not done.
        std::function<void(Practice practice)> practiceReset = { };
    };

    static constexpr double completionSpringResponse = 0.42;
    static constexpr double completionSpringDamping = 0.7;
    static constexpr double stepSpringResponse = 0.48;
    static constexpr double stepSpringDamping = 0.84;

    OnboardingTourState(const Start& start, OnboardingHaptics haptics, std::function<void(OnboardingStep)> persistStep,
                        std::function<void()> finish);

    void setListener(Listener listener) { listener_ = std::move(listener); }

    OnboardingStep step() const { return step_; }
    double transitionDirection() const { return direction_; }
    bool persistsProgress() const { return persistsProgress_; }
    bool isDemo() const { return demo_; }
    int volumeProgress() const { return volumeProgress_; }
    int modifierProgress() const { return modifierProgress_; }
    bool volumeComplete() const { return volumeComplete_; }
    bool modifierComplete() const { return modifierComplete_; }
    bool threeFingerComplete() const { return threeFingerComplete_; }
    bool isComplete(Practice practice) const;
    // Marked done through "Continue without testing": nothing was recognised.
    bool isSkipped(Practice practice) const;

    // Navigation. navigate() stores the step (unless overridden), moves and plays the step tap.
    void navigate(OnboardingStep to, double direction = 1.0);
    // The next step, or the finish callback after the last one.
    void advance();
    // The previous step; nothing before the first.
    void back();
    // The welcome page's "Skip Tour".
    void skipTour();

    // Marks a practice done (the skip buttons, and counting that reached the goal): success tap.
    void completePractice(Practice practice);
    // "Continue without testing": the practice counts as done, and as skipped until a gesture is seen.
    void skipPractice(Practice practice);

    // The model's notifications, with the model's targets as they are now. Malformed ones are
    // dropped: an adjustment without a known "target" text or without a Bool "viaModifier"; a
    // "percentDelta" that is missing or not an integer counts 0.
    void handleAdjustment(const QVariantMap& userInfo, ControlTarget controlTarget, ControlTarget modifierTarget);
    void handleDialTick(const QVariantMap& userInfo, ControlTarget controlTarget);
    void handlePlayPause();

    // Setting changes seen while the tour shows; nothing resets in demo mode (read at that moment).
    void modifierSettingChanged();
    void threeFingerActivationChanged();

    // The integer under `key`, or nothing when it is missing or of another kind.
    static std::optional<int> integerValue(const QVariantMap& userInfo, const QString& key);

private:
    void setComplete(Practice practice, bool complete);
    void markDone(Practice practice, bool skipped);
    void count(int& progress, int delta, Practice practice);

    OnboardingHaptics haptics_;
    std::function<void(OnboardingStep)> persistStep_;
    std::function<void()> finish_;
    Listener listener_;

    OnboardingStep step_;
    double direction_ = 1.0;
    bool persistsProgress_;
    bool demo_;
    int volumeProgress_ = 0;
    int modifierProgress_ = 0;
    bool volumeComplete_;
    bool modifierComplete_;
    bool threeFingerComplete_;
    // Bits of the practices done by skipping, by the enumeration's value.
    unsigned skipped_ = 0;
};

} // namespace tavirel
