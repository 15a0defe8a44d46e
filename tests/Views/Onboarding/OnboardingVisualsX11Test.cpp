// The tour on a real X screen: a refused login item said whole under the completion step's switch,
// wrapped inside the window at any size; the backdrop drawn behind the pages; the modifier page's beam
// lit only while the chosen key is held, the keys pressed through the X server.

#include "Views/Onboarding/OnboardingTestSupport.h"

#include "Platform/Session/AutostartLoginItem.h"
#include "Views/Kit/ZeriGlassSegmentedPicker.h"
#include "Views/Kit/ZeriSwitch.h"
#include "Views/Onboarding/CompleteOnboardingStep.h"
#include "Views/Onboarding/ModifierConnectionBeam.h"
#include "Views/Onboarding/ModifierOnboardingStep.h"
#include "Views/Onboarding/OnboardingLabel.h"
#include "Views/Onboarding/OnboardingStage.h"
#include "support/GrabWhenStill.h"
#include "support/OtherUser.h"
#include "support/PollUntil.h"
#include "support/ScopedEnvironment.h"
#include "support/ScreenContrast.h"
#include "support/Xdotool.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <unistd.h>

namespace tavirel::test {
namespace {

class OnboardingVisualsX11 : public OnboardingTest {
protected:
    void showAt(OnboardingStep step, QSize size)
    {
        setenv("TAVIREL_ONBOARDING_STEP", QByteArray::number(rawValue(step)).constData(), 1);
        presentation.setWindowed(true);
        makeView(size);
        view->move(0, 0);
        ASSERT_TRUE(pollUntil([this] { return view->windowHandle() && view->windowHandle()->isExposed(); }));
        view->activateWindow();
        ASSERT_TRUE(pollUntil([this] { return QGuiApplication::focusWindow() == view->windowHandle(); }));
        settle();
    }

    // A rectangle of the view, in view points, as the screen shows it now.
    QImage shownArea(const QRectF& inView, const QImage& unlike = { })
    {
        const QRect onScreen = QRectF(QPointF(view->mapToGlobal(QPoint(0, 0))) + inView.topLeft(), inView.size()).toAlignedRect();
        return grabWhenStill([onScreen] { return grabScreen(onScreen); }, QRect(), unlike);
    }

    // A point of the 1180 × 820 canvas on the screen.
    QPoint onScreen(const QPointF& canvasPoint) const
    {
        return view->mapToGlobal(view->mapFromCanvas(canvasPoint).toPoint());
    }
};

// The configuration folder's autostart folder is another person's link: the entry cannot be written,
// and the refusal says what to remove and which folder to make.
TEST_F(OnboardingVisualsX11, TheCompletionStepSaysTheWholeRefusalWrappedInsideTheWindow)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another person's link needs root to make";
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    const QString autostart = config.path() + QStringLiteral("/autostart");
    ASSERT_TRUE(QDir().mkpath(config.path() + QStringLiteral("/theirs")));
    ASSERT_TRUE(QFile::link(config.path() + QStringLiteral("/theirs"), autostart));
    ASSERT_EQ(::lchown(QFile::encodeName(autostart).constData(), otherPerson, otherPerson), 0);
    ScopedEnvironment configHome("XDG_CONFIG_HOME", config.path().toStdString());
    rig.login = std::make_shared<AutostartLoginItem>();
    const QString remedy = QStringLiteral("To mend it, remove that link and make a folder of your own in its place: rm %1 && mkdir %1, "
                                          "then turn the switch off and on again.")
                               .arg(autostart);

    // The design size, and a window smaller than the canvas (scaled down), as a window manager gives one.
    for (const QSize size : { QSize(1180, 820), QSize(760, 528) }) {
        SCOPED_TRACE(QStringLiteral("%1 × %2").arg(size.width()).arg(size.height()).toStdString());
        model().setLaunchAtLogin(false);
        showAt(OnboardingStep::complete, size);
        auto* complete = page<CompleteOnboardingStep>();
        ASSERT_TRUE(complete);
        const QPoint toggle = view->mapToGlobal(view->viewCentreOf(complete->launchSwitch()));
        ASSERT_TRUE(xdotool({ "mousemove", QString::number(toggle.x()), QString::number(toggle.y()), "click", "1" }));
        ASSERT_TRUE(pollUntil([&] { return model().launchAtLogin() && complete->errorLabel()->isVisible(); })) << "no refusal shown";
        settle();

        OnboardingLabel* said = complete->errorLabel();
        ASSERT_TRUE(model().launchAtLoginError());
        EXPECT_EQ(said->text().toStdString(), model().launchAtLoginError()->toStdString()) << "the whole sentence";
        EXPECT_TRUE(said->text().endsWith(remedy)) << said->text().toStdString();
        // Wrapped: more than one line, with room for all of them, and inside the window on every side.
        const int lines = said->QLabel::heightForWidth(said->width()) / said->fontMetrics().lineSpacing();
        EXPECT_GE(lines, 2);
        EXPECT_GE(said->height(), said->QLabel::heightForWidth(said->width())) << "a line has no room";
        const QRectF inView = view->viewRectOf(said);
        EXPECT_TRUE(QRectF(view->rect()).contains(inView))
            << "label at " << inView.x() << "," << inView.y() << " " << inView.width() << " × " << inView.height() << " in a window of "
            << view->width() << " × " << view->height();
        // On the screen, ink in the first and in the last line, none cut at the label's top or bottom.
        const QImage shown = shownArea(inView);
        const auto inkInRow = [&shown](int y) {
            for (int x = 0; x < shown.width(); ++x)
                if (qRed(shown.pixel(x, y)) > 110)
                    return true;
            return false;
        };
        EXPECT_FALSE(inkInRow(0)) << "a line is cut at the top";
        EXPECT_FALSE(inkInRow(shown.height() - 1)) << "a line is cut at the bottom";
        const int line = int(said->fontMetrics().lineSpacing() * shown.height() / inView.height());
        int firstInk = -1, lastInk = -1;
        for (int y = 0; y < shown.height(); ++y)
            if (inkInRow(y)) {
                lastInk = y;
                if (firstInk < 0)
                    firstInk = y;
            }
        EXPECT_GE(firstInk, 0) << "nothing shows";
        EXPECT_LT(firstInk, line) << "no first line";
        EXPECT_GT(lastInk, shown.height() - 1 - line) << "no last line";
        view.reset();
    }
}

// The backdrop: over a white desktop, the window is dark where no page draws, the streak crosses it at
// 13° clockwise, 30 points above the middle, bluer than the dark around it, and the top edge glows blue
// at its middle.
TEST_F(OnboardingVisualsX11, TheBackdropIsDrawnBehindThePages)
{
    const auto desktop = testing::showBackdropWindow(testing::Backdrop::white);
    showAt(OnboardingStep::complete, QSize(1180, 820));
    const QImage screen = testing::grabSettledScreen();
    const auto at = [&](QPointF canvasPoint) { return QColor(screen.pixel(onScreen(canvasPoint))); };

    // Dark at the sides, where neither the header nor a page reaches.
    for (const QPointF point : { QPointF(20, 420), QPointF(1160, 420), QPointF(20, 780), QPointF(1160, 160) })
        EXPECT_LT(at(point).lightness(), 24) << point.x() << "," << point.y() << " shows " << at(point).name().toStdString();

    // The streak, across a column left of the page: its bluest point lies on the streak's line.
    const double x = 280;
    const double lineY = 410 - 30 + (x - 590) * std::tan(13 * M_PI / 180);
    double bluestY = 0;
    int bluest = -1;
    std::vector<int> blues;
    for (double y = 150; y <= 470; y += 1) {
        const int blue = at(QPointF(x, y)).blue();
        blues.push_back(blue);
        if (blue > bluest) {
            bluest = blue;
            bluestY = y;
        }
    }
    std::nth_element(blues.begin(), blues.begin() + blues.size() / 2, blues.end());
    const int medianBlue = blues[blues.size() / 2];
    EXPECT_NEAR(bluestY, lineY, 24) << "the streak's line";
    EXPECT_GE(bluest - medianBlue, 12) << "the streak is " << bluest << " blue over " << medianBlue;
    const QColor onStreak = at(QPointF(x, bluestY));
    EXPECT_GT(onStreak.blue(), onStreak.red() + 10) << onStreak.name().toStdString();

    // The glow at the middle of the top edge, above the dots, against the top right corner (the top left
    // one takes the diagonal's blue tint).
    const QColor glow = at(QPointF(590, 4));
    const QColor corner = at(QPointF(1120, 4));
    EXPECT_GE(glow.blue() - corner.blue(), 6) << glow.name().toStdString() << " against " << corner.name().toStdString();
    EXPECT_GT(glow.blue(), glow.red()) << glow.name().toStdString();
}

// Each modifier key chosen on the page: holding it lights the beam on the screen, releasing it puts the
// beam out, and holding another modifier lights nothing.
TEST_F(OnboardingVisualsX11, TheBeamShowsOnlyWhileTheChosenKeyIsHeld)
{
    showAt(OnboardingStep::modifier, QSize(1180, 820));
    auto* modifier = page<ModifierOnboardingStep>();
    ASSERT_TRUE(modifier);
    OnboardingStage& stage = modifier->stage();
    int beamLayer = -1;
    for (int i = 0; i < stage.layerCount(); ++i)
        if (dynamic_cast<ModifierConnectionBeam*>(stage.layer(i).drawable))
            beamLayer = i;
    ASSERT_GE(beamLayer, 0);
    // The beam's box and its glow, in view points.
    const QRectF stageInView = view->viewRectOf(&stage);
    const double scale = view->canvasScale();
    const QRectF beamBox = stage.layerBox(beamLayer);
    const QRectF beamInView(stageInView.topLeft() + (beamBox.topLeft() - QPointF(0, 10)) * scale, QSizeF(beamBox.width(), beamBox.height() + 20) * scale);
    // Pixels far bluer in `lit` than in `dark`.
    const auto litPixels = [](const QImage& lit, const QImage& dark) {
        int count = 0;
        for (int y = 0; y < std::min(lit.height(), dark.height()); ++y)
            for (int x = 0; x < std::min(lit.width(), dark.width()); ++x)
                if (qBlue(lit.pixel(x, y)) - qBlue(dark.pixel(x, y)) > 60)
                    ++count;
        return count;
    };

    const struct {
        ModifierKey key;
        const char* held;
        const char* other;
    } keys[] = {
        { ModifierKey::shift, "shift", "ctrl" },
        { ModifierKey::ctrl, "ctrl", "alt" },
        { ModifierKey::alt, "alt", "super" },
        { ModifierKey::super, "super", "shift" },
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.held);
        const int index = static_cast<int>(k.key);
        const QPoint segment = view->mapToGlobal(view->viewCentreOf(modifier->keyPicker()->segmentButton(index)));
        ASSERT_TRUE(xdotool({ "mousemove", QString::number(segment.x()), QString::number(segment.y()), "click", "1" }));
        ASSERT_TRUE(pollUntil([&] { return model().modifierKey() == k.key; }));
        settle();
        const QImage unlit = shownArea(beamInView);

        ASSERT_TRUE(xdotool({ "keydown", k.other }));
        settle(0.2);
        EXPECT_FALSE(modifier->beamShown()) << "lit by " << k.other;
        EXPECT_LT(litPixels(shownArea(beamInView), unlit), 5) << "lit by " << k.other;
        ASSERT_TRUE(xdotool({ "keyup", k.other }));

        ASSERT_TRUE(xdotool({ "keydown", k.held }));
        ASSERT_TRUE(pollUntil([&] { return modifier->beamShown(); })) << "not lit while held";
        const QImage lit = shownArea(beamInView, unlit);
        // Along half its length at least: it fades out towards both ends.
        EXPECT_GT(litPixels(lit, unlit), int(beamBox.width() * scale / 2)) << "the beam does not show on the screen";
        ASSERT_TRUE(xdotool({ "keyup", k.held }));
        ASSERT_TRUE(pollUntil([&] { return !modifier->beamShown(); })) << "still lit once released";
        EXPECT_LT(litPixels(shownArea(beamInView, lit), unlit), 5) << "the beam stays on the screen";
    }
}

} // namespace
} // namespace tavirel::test
