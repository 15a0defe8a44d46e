/*
 * Exercises the onboarding widgets one at a time, outside the full tour. It covers the tilted
 * volume dial's geometry, animation and caching on a stage, the rotation guide with and without
 * motion, and the hero picture lookup with its drawn fallback. It also covers the header, the
 * buttons and the modifier keycap. Time is moved only by calling scheduler.advance, so each
 * animation is sampled at exact moments. paintDrawable renders a single widget into an image to
 * inspect, and writePng makes the picture files the lookup test searches.
 */
#include "Views/Onboarding/OnboardingTestSupport.h"

#include "Views/Onboarding/ModifierKeycap.h"
#include "Views/Onboarding/OnboardingButton.h"
#include "Views/Onboarding/OnboardingCloseButton.h"
#include "Views/Onboarding/OnboardingHeader.h"
#include "Views/Onboarding/OnboardingHeroImage.h"
#include "Views/Onboarding/OnboardingNavigation.h"
#include "Views/Onboarding/OnboardingStage.h"
#include "Views/Onboarding/OnboardingSuccessLabel.h"
#include "Views/Onboarding/OnboardingTiltedDialHUD.h"
#include "Views/Onboarding/RotationGestureGuide.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

using namespace tavirel;

namespace {

// Adds a helper that paints one drawable in isolation to the shared onboarding fixture.
class OnboardingKitTest : public test::OnboardingTest {
protected:
    // A drawable painted onto a dark square of `side` points, its box centred.
    static QImage paintDrawable(OnboardingDrawable& drawable, double extent)
    {
        // The square is `extent` truncated to whole pixels. The translation centres the drawable's
        // box, so a 560 × 230 box in a 600 square starts at (20, 185).
        QImage image(QSize { static_cast<int>(extent), static_cast<int>(extent) }, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        painter.translate((extent - drawable.boxSize().width()) / 2, (extent - drawable.boxSize().height()) / 2);
        drawable.paint(painter);
        return image;
    }
};

// ASSERT_TRUE inside a void helper returns from the helper only, not from the calling test.
void writePng(const QString& path, QColor colour, QSize size = QSize(40, 20))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(path, "PNG"));
}

} // namespace

// Only the drawing is clamped; the number is shown as given. The pointer rides the track ring.
TEST_F(OnboardingKitTest, DialPlacesItsPointerByLevelAndShowsThePercentageAsGiven)
{
    struct Row {
        int percentage;
        QPointF pointer;
        const char* text;
    };
    // Level 0 sits at the bottom (0, 142), 25 % at the left (−137, 0), 50 % at the top and 75 % at
    // the right. 150 is clamped to level 1 and lands back at the bottom, and −5 is clamped to 0,
    // yet both texts keep the given number.
    for (const Row& row : { Row { 0, { 0, 142 }, "0%" }, Row { 25, { -137, 0 }, "25%" }, Row { 50, { 0, -142 }, "50%" },
             Row { 75, { 137, 0 }, "75%" }, Row { 150, { 0, 142 }, "150%" }, Row { -5, { 0, 142 }, "-5%" } }) {
        // pointerOffset takes the clamped level between 0 and 1, not the percentage.
        const QPointF p = OnboardingTiltedDialHUD::pointerOffset(OnboardingTiltedDialHUD::level(row.percentage));
        EXPECT_NEAR(p.x(), row.pointer.x(), 1e-9) << row.percentage;
        EXPECT_NEAR(p.y(), row.pointer.y(), 1e-9) << row.percentage;
        EXPECT_EQ(OnboardingTiltedDialHUD::percentageText(row.percentage), row.text);
    }
    EXPECT_EQ(OnboardingTiltedDialHUD::level(150), 1.0);
    EXPECT_EQ(OnboardingTiltedDialHUD::level(-5), 0.0);
    EXPECT_EQ(OnboardingTiltedDialHUD::accessibilityLabel(42), "42 percent");
}

// A jump moves fill and pointer together within 0.08 s, the pointer in a straight line.
TEST_F(OnboardingKitTest, DialMovesStraightToANewLevelWithinItsShortAnimation)
{
    // The dial starts at 20 %, so the jump to 80 % runs from level 0.2 to 0.8.
    OnboardingTiltedDialHUD dial(QStringLiteral("speaker.wave.2.fill"), 20);
    dial.setPercentage(80);
    // At 0.04 s, halfway through the 0.08 s animation, the shown level is 0.5. The pointer sits at
    // the midpoint of the straight line between its two ring positions, not on the ring.
    scheduler.advance(0.04);
    const QPointF from = OnboardingTiltedDialHUD::pointerOffset(0.2);
    const QPointF to = OnboardingTiltedDialHUD::pointerOffset(0.8);
    const QPointF mid = dial.shownPointerOffset();
    EXPECT_NEAR(mid.x(), (from.x() + to.x()) / 2, 1e-6);
    EXPECT_NEAR(mid.y(), (from.y() + to.y()) / 2, 1e-6);
    EXPECT_NEAR(dial.shownLevel(), 0.5, 1e-6);
    // This makes 0.09 s in all, past the animation's end, so the values are exact.
    scheduler.advance(0.05);
    EXPECT_EQ(dial.shownLevel(), 0.8);
    EXPECT_EQ(dial.shownPointerOffset(), to);

    const QImage image = paintDrawable(dial, 420);
    save(image, QStringLiteral("onboarding-dial-80"));
    // The bright level ring passes through the left of the tilted oval at 80 %.
    const QColor left = image.pixelColor(int(210 - 137 * OnboardingTiltedDialHUD::tiltX), 210);
    EXPECT_GT(left.lightness(), 180);
}

TEST_F(OnboardingKitTest, ReduceMotionKeepsTheRotationGuideStill)
{
    // Shown with true, the guide holds one fixed pose and is not animating even after 3 s.
    RotationGestureGuide still(test::builtPictures(), scheduler);
    still.shown(true);
    scheduler.advance(3.0);
    EXPECT_FALSE(still.isAnimating());
    EXPECT_EQ(still.currentPose(), (RotationGestureGuide::Pose { 0, 1, 0.1, 9 }));

    RotationGestureGuide moving(test::builtPictures(), scheduler);
    // Shown with false, it starts at angle −5 and reaches 5 after one halfPeriod, with scale 1.025
    // and glow radius 18 there. It returns to −5 after another halfPeriod.
    moving.shown(false);
    EXPECT_EQ(moving.currentPose().angle, -5);
    scheduler.advance(RotationGestureGuide::halfPeriod);
    EXPECT_NEAR(moving.currentPose().angle, 5, 1e-6);
    EXPECT_NEAR(moving.currentPose().scale, 1.025, 1e-9);
    EXPECT_NEAR(moving.currentPose().glowRadius, 18, 1e-9);
    scheduler.advance(RotationGestureGuide::halfPeriod);
    EXPECT_NEAR(moving.currentPose().angle, -5, 1e-6);
    // hidden() stops the animation.
    moving.hidden();
    EXPECT_FALSE(moving.isAnimating());
}

// The installed folder first; a file there that does not decode gives way to the build's folder;
// found nowhere, the drawn fallback fills the same box.
TEST_F(OnboardingKitTest, PicturesAreLookedUpInOrderAndFallBackToADrawnPanel)
{
    // The installed folder holds a red welcome picture and an undecodable complete picture. The
    // development folder holds green and blue ones.
    QTemporaryDir installed, development;
    writePng(installed.filePath("welcome-hero.png"), Qt::red);
    writePng(development.filePath("welcome-hero.png"), Qt::green);
    QFile broken(installed.filePath("complete-hero.png"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    writePng(development.filePath("complete-hero.png"), Qt::blue);
    const OnboardingPictures pictures { installed.path(), development.path() };

    // welcome-hero is red, so the installed copy wins over the green one. complete-hero falls past
    // its broken installed file to blue. three-finger-hero is in neither folder, and with no
    // folders nothing is found.
    EXPECT_EQ(OnboardingHeroImage::load("welcome-hero", pictures)->pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(OnboardingHeroImage::load("complete-hero", pictures)->pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_FALSE(OnboardingHeroImage::load("three-finger-hero", pictures));
    EXPECT_FALSE(OnboardingHeroImage::load("three-finger-hero", { }));

    // Letterboxed in its box: a 40 × 20 picture in a 560 × 230 box is 460 wide, centred.
    OnboardingHeroImage letterboxed("welcome-hero", 560, 230, pictures);
    // The scale is min(560/40, 230/20) = 11.5. So 40 × 20 becomes 460 × 230 and starts at x = (560
    // − 460) / 2 = 50.
    EXPECT_EQ(letterboxed.pictureRect(), QRectF(50, 0, 460, 230));

    // With no folders given there is no picture, so painting uses the drawn fallback.
    OnboardingHeroImage missing("complete-hero", 560, 230, { });
    EXPECT_FALSE(missing.hasPicture());
    const QImage image = paintDrawable(missing, 600);
    save(image, QStringLiteral("onboarding-hero-fallback"));
    // paintDrawable centres the box, so (300, 300) is the box centre. x 40 falls inside a 560-wide
    // box that starts at 20, and x 5 falls outside it.
    const QColor centre = image.pixelColor(300, 300);
    EXPECT_GT(centre.blue(), centre.red() + 60) << "the blue dial symbol";
    const QColor panel = image.pixelColor(40, 300);
    EXPECT_GT(panel.lightness(), 0) << "the faint panel";
    EXPECT_EQ(image.pixelColor(5, 300).lightness(), 0) << "nothing outside the box";
}

TEST_F(OnboardingKitTest, HeaderCountsTheStepsAndItsCloseButtonNeverTakesFocus)
{
    // Every step shows "n of 5" and one dot per step. The current dot is 11 across and the others
    // 9, and rawValue counts from 1, hence the − 1.
    for (OnboardingStep step : allCases<OnboardingStep>()) {
        EXPECT_EQ(OnboardingHeader::counterText(step), QStringLiteral("%1 of 5").arg(rawValue(step)));
        const auto dots = OnboardingHeader::dots(step);
        for (int i = 0; i < onboardingStepCount; ++i) {
            const bool current = i == rawValue(step) - 1;
            EXPECT_EQ(dots[size_t(i)].current, current);
            EXPECT_EQ(dots[size_t(i)].diameter, current ? 11 : 9);
        }
    }
    int closes = 0;
    // The close action only counts how often it is called.
    OnboardingHeader header(OnboardingStep::welcome, [&] { ++closes; });
    OnboardingCloseButton* close = header.closeButton();
    EXPECT_EQ(close->focusPolicy(), Qt::NoFocus) << "a click only: no key reaches it";
    EXPECT_EQ(close->accessibleName(), "Close onboarding");
    // The first click lands inside the button's inscribed circle. (1, 1) lies in a corner outside
    // it, so the second click calls nothing.
    click(close, QPointF(14, 14));
    EXPECT_EQ(closes, 1);
    click(close, QPointF(1, 1)); // outside the inscribed circle
    EXPECT_EQ(closes, 1);
}

TEST_F(OnboardingKitTest, ButtonsKeepTheirMinimumWidthsAndAWaitingPrimaryIsDimmedAndDead)
{
    // Primary and secondary buttons keep at least 236 and 208 width even with short titles. The
    // outline button stays under 150.
    EXPECT_GE(OnboardingButton("Go", OnboardingButtonStyle::primary).sizeHint().width(), 236);
    EXPECT_GE(OnboardingButton("Back", OnboardingButtonStyle::secondary).sizeHint().width(), 208);
    EXPECT_LT(OnboardingButton("Allow", OnboardingButtonStyle::outline).sizeHint().width(), 150);

    int primaries = 0;
    // No back action is passed, and false starts the primary disabled.
    OnboardingNavigation navigation(QStringLiteral("Back"), QStringLiteral("Continue"), false, { }, [&] { ++primaries; });
    EXPECT_FALSE(navigation.backButton()) << "a back title without an action shows no back button";
    navigation.resize(navigation.sizeHint());
    layOut(&navigation);
    OnboardingButton* primary = navigation.primaryButton();
    // While disabled, the primary shows at 0.42 opacity and ignores clicks. Enabling it restores
    // full opacity and its action.
    EXPECT_DOUBLE_EQ(primary->shownOpacity(), 0.42);
    click(primary, QPointF(primary->width() / 2.0, primary->height() / 2.0));
    EXPECT_EQ(primaries, 0);
    navigation.setPrimaryEnabled(true);
    EXPECT_DOUBLE_EQ(primary->shownOpacity(), 1.0);
    click(primary, QPointF(primary->width() / 2.0, primary->height() / 2.0));
    EXPECT_EQ(primaries, 1);

    // Held down, the primary button shrinks and fades over 0.12 s; releasing reverses it.
    mouse(primary, QEvent::MouseButtonPress, QPointF(20, 20));
    // Mid-way through the 0.12 s press, the press amount lies strictly between 0 and 1. After 0.16
    // s in all, the opacity has settled at 0.9.
    scheduler.advance(0.06);
    EXPECT_GT(primary->shownPress(), 0.0);
    EXPECT_LT(primary->shownPress(), 1.0);
    scheduler.advance(0.1);
    EXPECT_DOUBLE_EQ(primary->shownOpacity(), 0.9);
    mouse(primary, QEvent::MouseButtonRelease, QPointF(20, 20));
    // Released and left for 0.2 s, the button is back at full opacity.
    scheduler.advance(0.2);
    EXPECT_DOUBLE_EQ(primary->shownOpacity(), 1.0);
}

TEST_F(OnboardingKitTest, KeycapIsReplacedOnlyByAnotherKey)
{
    ModifierKeycap keycap(ModifierKey::alt);
    EXPECT_EQ(ModifierKeycap::accessibilityLabel(ModifierKey::alt), "Alt modifier key");
    // Setting the key already shown leaves nothing leaving, so no transition starts.
    keycap.setKey(ModifierKey::alt);
    EXPECT_FALSE(keycap.leavingKey()) << "the same key plays no transition";
    // A different key records the old one as leaving, with progress starting at 0. After 1 s the
    // leaving key is cleared and only the new key remains.
    keycap.setKey(ModifierKey::super);
    EXPECT_EQ(keycap.leavingKey(), ModifierKey::alt);
    EXPECT_EQ(keycap.replacementProgress(), 0.0);
    scheduler.advance(1.0);
    EXPECT_FALSE(keycap.leavingKey());
    EXPECT_EQ(keycap.key(), ModifierKey::super);

    // The unmet state shows a dotted circle, and success shows a filled checkmark in a colour with
    // more green than red.
    EXPECT_EQ(OnboardingSuccessLabel::symbol(false), "circle.dotted");
    EXPECT_EQ(OnboardingSuccessLabel::symbol(true), "checkmark.circle.fill");
    EXPECT_GT(OnboardingSuccessLabel::colour(true).green(), OnboardingSuccessLabel::colour(true).red());
}

// A dial kept as a picture on its stage shows what drawing it straight shows, wherever the stage lands
// between device pixels and at any scale, and again after its level and its note change.
TEST_F(OnboardingKitTest, ACachedStageLayerLooksAsDrawnStraight)
{
    // One dial is shared by two stages at the same offset. One stage paints it directly each time,
    // and the other keeps it as a cached layer.
    OnboardingTiltedDialHUD dial(QStringLiteral("speaker.wave.2.fill"), 35);
    OnboardingStage straight(QSizeF(400, 240));
    OnboardingStage cached(QSizeF(400, 240));
    straight.addLayer(&dial, QPointF(0, -20));
    cached.cacheLayer(cached.addLayer(&dial, QPointF(0, -20)));
    struct Placement {
        double ratio;  // device pixels per point
        double scale;  // the canvas's scale
        QPointF at;    // where the stage lands, in points
    };
    // Renders a stage onto a 560 × 400-point image at the placement's device pixel ratio. The
    // stage is moved to `at` and scaled by the canvas scale over a dark ground.
    const auto render = [](OnboardingStage& stage, const Placement& placement) {
        QImage image(QSize(560, 400) * placement.ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(placement.ratio);
        image.fill(QColor(8, 12, 20));
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.translate(placement.at);
        painter.scale(placement.scale, placement.scale);
        stage.paintOverhang(painter);
        return image;
    };
    // Returns the largest difference in any colour channel of any pixel. Alpha is not compared.
    const auto largestDifference = [](const QImage& a, const QImage& b) {
        int largest = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                largest = std::max({ largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                     std::abs(qBlue(p) - qBlue(q)) });
            }
        return largest;
    };
    // The placements cover whole, half and quarter points, a ratio of 2, and fractional canvas
    // scales.
    for (const Placement& placement : { Placement { 1, 1, { 80, 80 } }, Placement { 1, 1, { 80.5, 79.25 } },
             Placement { 2, 1, { 80.25, 80.5 } }, Placement { 1, 0.73, { 93.3, 120.6 } }, Placement { 2, 0.61, { 101.1, 99.7 } } }) {
        for (const int step : { 0, 1 }) {
            // On the second pass the level changes to 62 where the stage lands right of x 90, else
            // to 8, and the note toggles. The animation then runs out, so a cache kept from before
            // would no longer match the straight drawing.
            if (step == 1) {
                // The cached picture must not outlive what it shows.
                dial.setPercentage(placement.at.x() > 90 ? 62 : 8);
                dial.setUnavailableText(dial.unavailableText().isEmpty() ? QStringLiteral("No sound output") : QString());
                scheduler.advance(1);
            }
            const QImage expected = render(straight, placement);
            const QImage shown = render(cached, placement);
            // Cached and straight renders may differ by at most 2 in any channel.
            EXPECT_LE(largestDifference(expected, shown), 2)
                << "ratio " << placement.ratio << " scale " << placement.scale << " at " << placement.at.x() << ","
                << placement.at.y() << (step ? " after a change" : "");
        }
    }
}
