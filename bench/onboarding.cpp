// One frame of a tour step change at the 1180 × 820 design size, offscreen: the animation's clock moves
// by a sixtieth of a second and the view repaints what moved (the two pages sliding and fading over the
// backdrop). Goal: a median of at most 8 ms at scale 1 and 16 ms at scale 2. The first frame of each
// change, which also builds the new page, is printed beside it.
//
// Then the processor's share while each step sits still on screen for 5 s, on the real clock with its
// animations running (the hint tile's swing, the glows): user and system time of the whole process over
// wall time. Goal: at most 10 % of one core on every step, at scale 1 and 2, measured on a quiet machine
// with the program pinned to one core (taskset -c N): Qt spreads large fills over its own threads, and
// their hand-overs cost more when they land on other cores.
#include "Platform/Appearance/AccessibilityOptions.h"
#include "Platform/Appearance/MemoryAccessibilityOptions.h"
#include "Platform/Appearance/SymbolCatalog.h"
#include "Platform/Time/QtScheduler.h"
#include "Platform/Time/VirtualScheduler.h"
#include "Views/Kit/ZeriAnimation.h"
#include "Views/Onboarding/OnboardingPresentationState.h"
#include "Views/Onboarding/OnboardingView.h"
#include "support/ScaleTwoRun.h"
#include "support/ModelRig.h"

#include <QApplication>
#include <QEventLoop>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace tavirel;

namespace {

struct NoHaptics final : HapticFeedbackPerforming {
    void perform(HapticDetent::Strength) override { }
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double milliseconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// User and system time this process has used, in seconds.
double processorSeconds()
{
    rusage usage { };
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs the event loop on the real clock for `seconds`.
void runFor(double seconds)
{
    QEventLoop loop;
    const ScheduledToken stop = QtScheduler::shared().after(seconds, [&loop] { loop.quit(); });
    loop.exec();
}

constexpr double stillSeconds = 5.0;
constexpr double stillGoalPercent = 10.0;

// Each step on screen, still, for 5 s with the real clock driving its animations: the share of one core.
void measureStillSteps(const OnboardingPictures& pictures)
{
    test::ModelRig rig;
    TavirelModel& model = rig.make();
    OnboardingPresentationState presentation;
    NoHaptics haptics;
    OnboardingView view(model, presentation, rig.notifications, haptics, pictures, { });
    view.resize(1180, 820);
    view.show();
    const OnboardingStep steps[] = { OnboardingStep::welcome, OnboardingStep::volume, OnboardingStep::modifier,
        OnboardingStep::threeFinger, OnboardingStep::complete };
    const double ratio = view.devicePixelRatioF();
    double worst = 0;
    for (OnboardingStep step : steps) {
        if (view.step() != step)
            view.tour().navigate(step);
        runFor(1.5); // the step change and the page's entrance finish
        const auto wallStart = std::chrono::steady_clock::now();
        const double processorStart = processorSeconds();
        runFor(stillSeconds);
        const double wall = milliseconds(wallStart) / 1000.0;
        const double percent = 100.0 * (processorSeconds() - processorStart) / wall;
        worst = std::max(worst, percent);
        std::printf("Tour step %d still on screen for %.0f s, scale %.0f: %.1f %% of one core (goal <= %.0f %%)\n",
                    int(step), stillSeconds, ratio, percent, stillGoalPercent);
        std::fflush(stdout);
    }
    std::printf("Tour steps still on screen, scale %.0f: highest %.1f %% of one core (goal <= %.0f %%)\n", ratio, worst,
                stillGoalPercent);
    std::fflush(stdout);
}

} // namespace

constexpr const char* childVariable = "TAVIREL_BENCH_ONBOARDING_SCALE_RUN";

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool child = test::isScaleTwoRun(childVariable);
    QApplication app(argc, argv);
    SymbolCatalog::installFallbackTheme();

    VirtualScheduler animations;
    setZeriAnimationScheduler(&animations);
    MemoryAccessibilityOptions a11y;
    AccessibilityOptions::setShared(&a11y);
    {
        test::ModelRig rig;
        TavirelModel& model = rig.make();
        OnboardingPresentationState presentation;
        NoHaptics haptics;
        const OnboardingPictures pictures { QString(), QStringLiteral(TAVIREL_ONBOARDING_PICTURES_DIR) };
        OnboardingView view(model, presentation, rig.notifications, haptics, pictures, { });
        view.resize(1180, 820);
        view.show();
        QCoreApplication::processEvents();
        animations.advance(2);
        view.viewport()->repaint();

        const OnboardingStep steps[] = { OnboardingStep::volume, OnboardingStep::modifier, OnboardingStep::threeFinger,
            OnboardingStep::complete, OnboardingStep::welcome };
        std::vector<double> frames, firstFrames;
        for (int round = 0; round < 8; ++round) {
            for (OnboardingStep step : steps) {
                auto start = std::chrono::steady_clock::now();
                view.tour().navigate(step);
                view.viewport()->repaint();
                firstFrames.push_back(milliseconds(start));
                while (view.isTransitioning()) {
                    start = std::chrono::steady_clock::now();
                    animations.advance(1.0 / 60.0);
                    view.viewport()->repaint();
                    frames.push_back(milliseconds(start));
                }
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
        }
        const double ratio = view.devicePixelRatioF();
        std::printf("Tour step change at 1180 x 820, scale %.0f: median frame %.2f ms over %zu frames (goal <= %d ms); "
                    "first frame with the new page %.2f ms\n",
                    ratio, median(frames), frames.size(), ratio > 1.5 ? 16 : 8, median(firstFrames));
        std::fflush(stdout);
    }
    // The real clock from here on: animations run as they would on screen.
    setZeriAnimationScheduler(nullptr);
    measureStillSteps(OnboardingPictures { QString(), QStringLiteral(TAVIREL_ONBOARDING_PICTURES_DIR) });
    AccessibilityOptions::setShared(nullptr);
    if (child)
        return 0;
    test::runAtScaleTwo(childVariable);
    return 0;
}
