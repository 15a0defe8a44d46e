// One frame of a tour step change at the 1180 × 820 design size, offscreen: the animation's clock moves
// by a sixtieth of a second and the view repaints what moved (the two pages sliding and fading over the
// backdrop). Goal: a median of at most 8 ms at scale 1 and 16 ms at scale 2. The first frame of each
// change, which also builds the new page, is printed beside it.
#include "Platform/Appearance/AccessibilityOptions.h"
#include "Platform/Appearance/MemoryAccessibilityOptions.h"
#include "Platform/Appearance/SymbolCatalog.h"
#include "Platform/Time/VirtualScheduler.h"
#include "Views/Kit/ZeriAnimation.h"
#include "Views/Onboarding/OnboardingPresentationState.h"
#include "Views/Onboarding/OnboardingView.h"
#include "ScaleTwoRun.h"
#include "support/ModelRig.h"

#include <QApplication>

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

} // namespace

constexpr const char* childVariable = "TAVIREL_BENCH_ONBOARDING_SCALE_RUN";

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool child = bench::isScaleTwoRun(childVariable);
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
    AccessibilityOptions::setShared(nullptr);
    setZeriAnimationScheduler(nullptr);
    if (child)
        return 0;
    bench::runAtScaleTwo(childVariable);
    return 0;
}
