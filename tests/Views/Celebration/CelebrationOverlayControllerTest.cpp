/*
 * Tests the milestone celebration: the texts and intensity for each milestone, how confetti cells
 * emit and age particles, the banner's appear and fade curves, and how the controller places,
 * times, replaces and closes the panel. The fixture builds the controller on a virtual scheduler
 * and in-memory screens, passing closures that read the fixture's reduceMotion and glass fields.
 * Because they are read through closures, a test can change these preferences after the controller
 * is built. The text tests fix the default locale to US English and restore the system locale when
 * they end.
 */
#include "Views/Celebration/CelebrationOverlayController.h"

#include "Platform/Log/Log.h"
#include "Platform/Overlay/OverlayPanel.h"
#include "Views/HUD/OverlayWindowController.h"
#include "Views/Celebration/CelebrationBannerMotion.h"
#include "Views/Celebration/CelebrationBannerView.h"
#include "Views/Celebration/CelebrationBurstView.h"
#include "support/OverlayRenderSupport.h"

#include <QLocale>
#include <QPainter>

#include <QAccessible>

#include <gtest/gtest.h>
#include "Platform/Display/MemoryScreens.h"
#include "Platform/Time/VirtualScheduler.h"

using namespace tavirel;
using namespace tavirel::testing;

namespace {

// A single screen whose second rect starts at y=25; the placement test adds this 25 to its 32
// inset.
const ScreenFrames laptop { QRect(0, 0, 1440, 900), QRect(0, 25, 1440, 875) };

struct Fixture {
    VirtualScheduler scheduler;
    MemoryScreens screens { { laptop }, QPoint(100, 100) };
    bool reduceMotion = false;
    bool glass = true;
    // The closures capture this fixture, so a Fixture must not be copied or moved while its
    // controller is in use.
    CelebrationOverlayController controller {
        scheduler, screens, [this] { return reduceMotion; }, [this] { return glass; }, [] { return true; }
    };
};

class EnglishLocale : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // Restores the locale so that the locale changes made inside a test do not leak into later
    // tests.
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

using CelebrationTexts = EnglishLocale;

} // namespace

TEST_F(CelebrationTexts, EveryMilestoneHasItsTextsAndIntensity)
{
    struct Case {
        int64_t milestone;
        const char* emoji;
        const char* title;
        const char* subtitle;
        double intensity;
    };
    // The four fixed milestones each have their own emoji, title, subtitle and intensity; any
    // other value, even 7 or -3, gets the generic texts and an intensity of 1.5.
    const Case cases[] = {
        { 100, "\U0001F389", "100 zeri turns!", "You and Tavirel are officially a thing.", 1.0 },
        { 1000, "\U0001F38A", "1,000 turns!", "A thousand tweaks in \u2014 you're a natural.", 1.6 },
        { 5000, "\U0001F3C6", "5,000 turns!", "Five thousand. That's serious dial devotion.", 2.2 },
        { 10000, "\U0001F451", "10,000 turns!", "Ten thousand turns. Bow to the zeri master.", 3.0 },
        { 2500, "\U0001F389", "2,500 zeri turns!", "Another Tavirel milestone.", 1.5 },
        { 7, "\U0001F389", "7 zeri turns!", "Another Tavirel milestone.", 1.5 },
        { -3, "\U0001F389", "-3 zeri turns!", "Another Tavirel milestone.", 1.5 },
    };
    for (const Case& c : cases) {
        const Celebration celebration = CelebrationOverlayController::celebration(c.milestone);
        EXPECT_EQ(celebration.emoji, QString::fromUtf8(c.emoji)) << c.milestone;
        EXPECT_EQ(celebration.title, QString::fromUtf8(c.title)) << c.milestone;
        EXPECT_EQ(celebration.subtitle, QString::fromUtf8(c.subtitle)) << c.milestone;
        // The intensity is compared exactly, so these values must be produced as written.
        EXPECT_EQ(celebration.intensity, c.intensity) << c.milestone;
        // Every milestone shares one five-colour palette; only its first and last colours are
        // checked.
        ASSERT_EQ(celebration.palette.size(), 5u);
        EXPECT_EQ(celebration.palette[0], QColor::fromRgbF(0.98f, 0.36f, 0.42f));
        EXPECT_EQ(celebration.palette[4], QColor::fromRgbF(0.72f, 0.52f, 0.98f));
    }
}

TEST_F(CelebrationTexts, AGeneralMilestoneIsNotedOnceAndGroupedInEnglishWhateverTheLocale)
{
    Log::Capture capture;
    CelebrationOverlayController::celebration(123456);
    CelebrationOverlayController::celebration(123456);
    // Building the same general milestone twice writes its log line only once.
    EXPECT_EQ(capture.lines().filter(QStringLiteral("123456")).size(), 1);
    // The title's digit grouping stays the English comma whatever the default locale is.
    for (const QLocale& locale : { QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::Arabic, QLocale::Egypt), QLocale::c() }) {
        QLocale::setDefault(locale);
        EXPECT_EQ(CelebrationOverlayController::celebration(2500).title, QStringLiteral("2,500 zeri turns!"))
            << locale.name().toStdString();
    }
}

TEST(CelebrationConfettiTest, CellsScaleWithIntensityAndBirthsStopWithTheBurst)
{
    // Both the birth rate and the emission range scale linearly with intensity: 12 per second and
    // π/5 at intensity 1, three times both at 3.
    for (const auto& [intensity, rate, range] : { std::tuple { 1.0, 12.0, M_PI / 5 }, std::tuple { 3.0, 36.0, 3 * M_PI / 5 } }) {
        const ConfettiCell cell = ConfettiCell::festive(Qt::red, intensity);
        EXPECT_DOUBLE_EQ(cell.birthRate, rate);
        EXPECT_DOUBLE_EQ(cell.emissionRange, range);
    }
    std::vector<ConfettiCell> cells(5, ConfettiCell::festive(Qt::red, 1.0));
    CelebrationConfetti confetti(cells, QRectF(0, 0, 220, 220));
    // In a 220-point square the emitter sits at the horizontal centre, 28 down, and is 0.72 × 220
    // = 158.4 wide.
    EXPECT_EQ(confetti.emitterPosition(), QPointF(110, 28));
    EXPECT_DOUBLE_EQ(confetti.emitterWidth(), 158.4);
    confetti.advance(0.3);
    // Stopping at 0.45 s after advancing only to 0.3 s still counts the births due up to 0.45 s.
    confetti.stopEmitting(0.45);
    const size_t born = confetti.particles().size();
    EXPECT_EQ(born, 5u * 6u) << "12 a second from 0 to 0.45 s: at 0, 1/12, … 5/12 s";
    confetti.advance(1.5);
    EXPECT_EQ(confetti.particles().size(), born) << "no births after the burst";
    // Particles start on the emitter line and fall: every live one is below the line, inside the
    // spread of the cone, fading as it ages.
    for (const auto& sprite : confetti.sprites()) {
        EXPECT_GT(sprite.centre.y(), 28);
        EXPECT_LT(sprite.opacity, 1);
    }
    for (const auto& particle : confetti.particles()) {
        // Every particle starts within half the emitter width, 79.2, of the centre.
        EXPECT_GE(particle.origin.x(), 110 - 79.2);
        EXPECT_LE(particle.origin.x(), 110 + 79.2);
        EXPECT_GE(particle.lifetime, 0.7);
        EXPECT_LE(particle.lifetime, 2.7);
    }
    // Runs the clock past the longest lifetime, 2.7 s, after the last possible birth time of 0.45
    // s.
    confetti.advance(0.45 + 2.7);
    EXPECT_TRUE(confetti.sprites().empty()) << "every particle has lived out its lifetime";
}

TEST(CelebrationConfettiTest, TheBurstEndsByTheClockEvenWhenFramesLag)
{
    // No frame drawn since the start (a busy main loop): the burst still emits for its 0.45 s.
    std::vector<ConfettiCell> cells(5, ConfettiCell::festive(Qt::red, 1.0));
    CelebrationBurstView burst(nullptr, std::make_unique<CelebrationConfetti>(cells, QRectF(0, 0, 220, 220)), false);
    // No frame has been drawn, yet stopping at burstDuration still yields six births per cell,
    // because births follow the clock and not the frames.
    burst.stopConfetti(CelebrationOverlayController::burstDuration);
    EXPECT_FALSE(burst.confetti()->isEmitting());
    EXPECT_EQ(burst.confetti()->particles().size(), 5u * 6u);
    // A later time adds no particles once emission has stopped.
    burst.setTime(1.0);
    EXPECT_EQ(burst.confetti()->particles().size(), 5u * 6u);
}

TEST(CelebrationBannerMotionTest, SpringsInOrFadesInThenFadesOutToTheClose)
{
    // The banner starts at scale 0.6 and fully transparent.
    EXPECT_DOUBLE_EQ(CelebrationBannerMotion::scale(0, false), 0.6);
    EXPECT_DOUBLE_EQ(CelebrationBannerMotion::opacity(0, false), 0);
    double largest = 0;
    for (double t = 0; t < 1.2; t += 0.01)
        largest = std::max(largest, CelebrationBannerMotion::scale(t, false));
    EXPECT_GT(largest, 1.02) << "the spring overshoots";
    // The spring needs ln(1000)/6, about 1.15 s, to settle, which is inside the 1.2 s after which
    // scale must be exactly 1.
    EXPECT_NEAR(CelebrationBannerMotion::appearDuration(false), std::log(1000.0) / 6, 1e-9);
    EXPECT_DOUBLE_EQ(CelebrationBannerMotion::scale(1.2, false), 1);
    EXPECT_DOUBLE_EQ(CelebrationBannerMotion::opacity(1.0, false), 1);

    for (double t : { 0.0, 0.1, 0.3, 1.0 })
        EXPECT_DOUBLE_EQ(CelebrationBannerMotion::scale(t, true), 1) << "no scaling under reduced motion";
    // Under reduced motion the fade-in is linear over 0.4 s: half opaque at 0.2 s, fully opaque at
    // 0.4 s.
    EXPECT_DOUBLE_EQ(CelebrationBannerMotion::opacity(0.2, true), 0.5);
    EXPECT_DOUBLE_EQ(CelebrationBannerMotion::opacity(0.4, true), 1);

    for (bool reduce : { false, true }) {
        // In both modes the fade-out runs from 1.65 s to 2.25 s, half opaque at 1.95 s, and ends
        // at the close time.
        EXPECT_DOUBLE_EQ(CelebrationBannerMotion::opacity(1.65, reduce), 1);
        EXPECT_NEAR(CelebrationBannerMotion::opacity(1.95, reduce), 0.5, 1e-9);
        EXPECT_DOUBLE_EQ(CelebrationBannerMotion::opacity(2.25, reduce), 0);
    }
}

TEST(CelebrationOverlayControllerTest, SitsWhereTheHUDWouldAndClosesAfterTwoAndAQuarterSeconds)
{
    Fixture f;
    f.controller.setPosition(OverlayPosition::topLeading);
    f.controller.celebrate(100);
    ASSERT_TRUE(f.controller.isShowing());
    const QRect circle = OverlayWindowController::hudSquareInPanel().translated(f.controller.panel()->pos());
    // At topLeading the 220-point HUD square sits 32 in from the left edge and 32 below the top of
    // the second rect.
    EXPECT_EQ(circle, QRect(32, 25 + 32, 220, 220));
    CelebrationBurstView* burst = f.controller.burstView();
    ASSERT_NE(burst, nullptr);
    ASSERT_NE(burst->confetti(), nullptr);
    EXPECT_EQ(burst->confetti()->cells().size(), 5u);
    EXPECT_EQ(burst->banner()->title(), QStringLiteral("100 zeri turns!"));

    f.scheduler.advance(1.0);
    // By 1 s the 0.45 s burst has ended, and the burst's clock has followed the scheduler.
    EXPECT_FALSE(burst->confetti()->isEmitting()) << "the burst ended at 0.45 s";
    EXPECT_GT(burst->time(), 0.98);
    // At 2.24 s the panel is still showing, and 0.01 s later, at 2.25 s, it has closed.
    f.scheduler.advance(1.24);
    EXPECT_TRUE(f.controller.isShowing());
    f.scheduler.advance(0.01);
    EXPECT_FALSE(f.controller.isShowing());
    EXPECT_EQ(f.controller.panel()->content(), nullptr) << "banner and confetti are dropped";
    // No task is left pending on the scheduler once the panel has closed.
    EXPECT_EQ(f.scheduler.pendingCount(), 0u);
}

TEST(CelebrationOverlayControllerTest, ReducedMotionFadesWithoutConfettiAndStillCloses)
{
    Fixture f;
    f.reduceMotion = true;
    f.controller.celebrate(10000);
    CelebrationBurstView* burst = f.controller.burstView();
    ASSERT_NE(burst, nullptr);
    // Reduced motion builds the burst with no confetti at all.
    EXPECT_EQ(burst->confetti(), nullptr);
    f.scheduler.advance(0.2);
    EXPECT_DOUBLE_EQ(burst->bannerScale(), 1);
    // At 0.2 s the banner is at full scale and about half opaque, matching the reduced-motion
    // curve.
    EXPECT_NEAR(burst->bannerOpacity(), 0.5, 0.05);
    // Closes at 2.25 s in total, the same as with full motion.
    f.scheduler.advance(2.05);
    EXPECT_FALSE(f.controller.isShowing());
}

TEST(CelebrationOverlayControllerTest, ANewCelebrationReplacesTheRunningOneAndMovesTheClose)
{
    Fixture f;
    // A screen reader reads the panel as a window named by the banner it shows.
    const auto window = [&f] { return QAccessible::queryAccessibleInterface(f.controller.panel()); };
    f.controller.celebrate(100);
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(window()->role(), QAccessible::Window);
    EXPECT_EQ(window()->text(QAccessible::Name), QStringLiteral("100 zeri turns!"));
    f.scheduler.advance(1.0);
    // The replacement comes at 1 s, so its close is due at 3.25 s and the first close, at 2.25 s,
    // no longer applies.
    f.controller.celebrate(1000);
    EXPECT_EQ(f.controller.generation(), 2);
    EXPECT_EQ(f.controller.burstView()->banner()->title(), QStringLiteral("1,000 turns!"));
    // The accessible name follows the banner that is now showing.
    EXPECT_EQ(window()->text(QAccessible::Name), QStringLiteral("1,000 turns!"));
    // At 2.75 s, past the first close time, the panel must still be showing.
    f.scheduler.advance(1.25 + 0.5);
    EXPECT_TRUE(f.controller.isShowing()) << "the first celebration's close is gone";
    f.scheduler.advance(0.5);
    EXPECT_FALSE(f.controller.isShowing());
}

TEST(CelebrationOverlayControllerTest, WithoutAScreenNothingShowsAndARunningBannerStillCloses)
{
    Fixture f;
    // With no screens, the celebration shows nothing and schedules no close.
    f.screens.setScreens({ });
    f.controller.celebrate(100);
    EXPECT_FALSE(f.controller.isShowing());
    EXPECT_FALSE(f.controller.hasPendingClose());

    f.screens.setScreens({ laptop });
    f.controller.celebrate(100);
    f.scheduler.advance(1.0);
    // A zero-size screen makes the next celebration do nothing, so the running banner keeps its
    // title.
    f.screens.setScreens({ ScreenFrames { QRect(0, 0, 0, 0), QRect(0, 0, 0, 0) } });
    f.controller.celebrate(5000);
    EXPECT_EQ(f.controller.burstView()->banner()->title(), QStringLiteral("100 zeri turns!"));
    // At 2.25 s from the first celebration, the banner still closes on its original schedule.
    f.scheduler.advance(1.25);
    EXPECT_FALSE(f.controller.isShowing()) << "the banner on screen keeps its close";
}

TEST(CelebrationOverlayControllerTest, BannerDiscFollowsTheGlassPreference)
{
    for (bool glass : { true, false }) {
        Fixture f;
        f.glass = glass;
        f.controller.celebrate(2500);
        CelebrationBurstView* burst = f.controller.burstView();
        ASSERT_NE(burst, nullptr);
        EXPECT_EQ(burst->banner()->liquidGlass(), glass);
        // At 1.3 s the banner has settled while confetti is still falling.
        f.scheduler.advance(1.3); // settled, confetti still falling
        burst->setPalette(lightTestPalette());
        burst->banner()->setPalette(lightTestPalette());
        // Renders the 220-point square at scale 2 and saves it under a name that depends on the
        // glass setting.
        const QImage image = renderOverlay(220, 2, [&](QPainter& painter) { burst->render(&painter); });
        saveRender(image, glass ? QStringLiteral("celebration-glass@2x") : QStringLiteral("celebration-solid@2x"));
        const QColor edge = pixelAt(image, 110, 4); // on the disc, above the texts and the confetti line
        if (glass) {
            // The glass disc is partly transparent at its top edge, with alpha close to 204.
            EXPECT_NEAR(edge.alpha(), 204, 3);
        } else {
            // The solid disc is opaque white at the same point.
            EXPECT_EQ(edge, QColor(255, 255, 255));
        }
        EXPECT_EQ(pixelAt(image, 2, 2).alpha(), 0) << "clipped to the circle";
        const auto layout = burst->banner()->layout();
        // The texts keep a margin of 24 at the top and bottom, and the subtitle is 56 narrower
        // than the square, 28 on each side.
        EXPECT_GE(layout.emoji.top(), 24);
        EXPECT_LE(layout.subtitle.bottom(), 220 - 24);
        EXPECT_EQ(layout.subtitle.width(), 220 - 56);
    }
}
