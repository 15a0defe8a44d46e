// The tour's dial on the real display when no sound output answers: the note in place of the level stays
// inside the ring, at scale 1 and, in a second run of this program, at scale 2.

#include "Views/Onboarding/OnboardingTestSupport.h"

#include "Platform/Audio/AudioObjects.h"
#include "Views/Onboarding/OnboardingStage.h"
#include "Views/Onboarding/OnboardingTiltedDialHUD.h"
#include "Views/Onboarding/VolumeOnboardingStep.h"
#include "support/GrabWhenStill.h"
#include "support/ScaleTwoRun.h"

#include <QProcess>
#include <QScreen>
#include <QWindow>

#include <cmath>
#include <cstdlib>

namespace tavirel::test {
namespace {

constexpr const char* dialScaleTwoRunVariable = "TAVIREL_DIAL_SCALE_TWO_RUN";

class OnboardingDialX11 : public OnboardingTest {
protected:
    // The window as the screen shows it once painting has settled.
    QImage settledGrab(const QImage& unlike = { })
    {
        return grabWhenStill([this] { return view->screen()->grabWindow(view->winId()).toImage(); }, QRect(), unlike);
    }
};

TEST_F(OnboardingDialX11, TheNoSoundOutputNoteStaysInsideTheRing)
{
    rig.failVolumeReads(AudioObjectStatus::serverUnavailable);
    setenv("TAVIREL_ONBOARDING_STEP", "2", 1);
    // The screen is 1440 × 900 pixels: at scale 2 the tour gets half of it in points, its canvas scaled
    // down to fit.
    const bool scaleTwo = isScaleTwoRun(dialScaleTwoRunVariable);
    makeView(scaleTwo ? QSize(720, 450) : QSize(1180, 820));
    ASSERT_TRUE(pollUntil([this] { return view->windowHandle() && view->windowHandle()->isExposed(); }));
    auto* volume = page<VolumeOnboardingStep>();
    ASSERT_NE(volume, nullptr);
    ASSERT_EQ(volume->dial().unavailableText(), "No sound output");

    const QImage withNote = settledGrab();
    // A blank note keeps the layout: what differs is the note's ink.
    volume->dial().setUnavailableText(QStringLiteral(" "));
    const QImage blank = settledGrab(withNote);
    ASSERT_EQ(withNote.size(), blank.size());
    const double ratio = view->devicePixelRatioF();
    ASSERT_DOUBLE_EQ(ratio, scaleTwo ? 2.0 : 1.0);

    // The inside of the ring as drawn: the ring's ellipse less its line, tilted, on the scaled canvas.
    auto* stage = volume->findChild<OnboardingStage*>();
    ASSERT_NE(stage, nullptr);
    const double scale = view->canvasScale();
    const QPointF centre = QPointF(view->viewCentreOf(stage))
        + (stage->layerBox(1).center() - QRectF(stage->rect()).center()) * scale;
    const double halfWidth = (275.0 - 13.0) / 2 * OnboardingTiltedDialHUD::tiltX * scale;
    const double halfHeight = (285.0 - 13.0) / 2 * OnboardingTiltedDialHUD::tiltY * scale;

    int ink = 0, outside = 0;
    double left = 1e9, right = -1e9;
    for (int y = 0; y < withNote.height(); ++y) {
        for (int x = 0; x < withNote.width(); ++x) {
            const QRgb a = withNote.pixel(x, y), b = blank.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) < 60)
                continue;
            ++ink;
            const QPointF at = QPointF(x + 0.5, y + 0.5) / ratio - centre;
            if (std::pow(at.x() / halfWidth, 2) + std::pow(at.y() / halfHeight, 2) > 1)
                ++outside;
            left = std::min(left, at.x());
            right = std::max(right, at.x());
        }
    }
    ASSERT_GT(ink, 0) << "the note shows";
    EXPECT_EQ(outside, 0) << "of " << ink << " pixels of the note, from " << left << " to " << right
                          << " about the centre, inside the ring is " << -halfWidth << " to " << halfWidth;
    // Still large enough to read: it spans half the ring's inside at least.
    EXPECT_GE(right - left, halfWidth);
}

TEST(OnboardingDialX11AtScaleTwo, TheNoSoundOutputNoteStaysInsideTheRing)
{
    if (isScaleTwoRun(dialScaleTwoRunVariable))
        GTEST_SKIP() << "this is that run";
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    startAtScaleTwo(run, dialScaleTwoRunVariable, { QStringLiteral("--gtest_filter=OnboardingDialX11.*") });
    ASSERT_TRUE(run.waitForFinished(60000));
    const QByteArray output = run.readAll();
    EXPECT_EQ(run.exitCode(), 0) << output.constData();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
}

} // namespace
} // namespace tavirel::test
