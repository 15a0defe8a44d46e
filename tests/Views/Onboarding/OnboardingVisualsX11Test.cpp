// The tour on a real X screen: a refused login item said whole under the completion step's switch,
// wrapped inside the window at any size; the backdrop drawn behind the pages; the modifier page's beam
// drawn between the dial and the keycap of each key chosen, and on no other practice page.

#include "Views/Onboarding/OnboardingTestSupport.h"

#include "Platform/Session/AutostartLoginItem.h"
#include "Views/Kit/ZeriGlassSegmentedPicker.h"
#include "Views/Kit/ZeriSwitch.h"
#include "Views/Onboarding/CompleteOnboardingStep.h"
#include "Views/Onboarding/ModifierConnectionBeam.h"
#include "Views/Onboarding/ModifierKeycap.h"
#include "Views/Onboarding/ModifierOnboardingStep.h"
#include "Views/Onboarding/OnboardingLabel.h"
#include "Views/Onboarding/OnboardingStage.h"
#include "Views/Onboarding/OnboardingTiltedDialHUD.h"
#include "support/GrabWhenStill.h"
#include "support/InkLikeness.h"
#include "support/OtherUser.h"
#include "support/PollUntil.h"
#include "support/ScopedEnvironment.h"
#include "support/ScreenContrast.h"
#include "support/Xdotool.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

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
    const QString remedy = QStringLiteral("To mend it, remove that link and make a folder of your own in its place:\nrm %1 && mkdir %1\n"
                                          "then turn the switch on again.")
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
        // The refusal of the click, not the one the switch set to off above met (the folder is as unusable).
        ASSERT_TRUE(pollUntil([&] {
            return model().launchAtLoginError() && model().launchAtLoginError()->endsWith(remedy) && complete->errorLabel()->isVisible();
        })) << "no refusal shown";
        settle();
        EXPECT_FALSE(complete->launchSwitch()->isOn()) << "nothing starts at login, as the words say";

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

// The beam between the dial and the keycap, as the screen shows it: along each column of `strip` (a
// band across the beam's place, its line in the middle row), whether the middle is far bluer than the
// band's edges above and below; answers the first and last column of the longest such run, or nothing.
std::optional<std::pair<int, int>> beamRun(const QImage& strip)
{
    const int middle = strip.height() / 2;
    const auto litColumn = [&](int x) {
        const int edgeBlue = std::max(qBlue(strip.pixel(x, 0)), qBlue(strip.pixel(x, strip.height() - 1)));
        for (int y = middle - 2; y <= middle + 2; ++y) {
            const QRgb p = strip.pixel(x, y);
            if (qBlue(p) - edgeBlue > 50 && qBlue(p) > qRed(p) + 40)
                return true;
        }
        return false;
    };
    std::optional<std::pair<int, int>> longest;
    for (int x = 0, start = -1; x <= strip.width(); ++x) {
        if (x < strip.width() && litColumn(x)) {
            if (start < 0)
                start = x;
            continue;
        }
        if (start >= 0 && (!longest || x - 1 - start > longest->second - longest->first))
            longest = std::pair(start, x - 1);
        start = -1;
    }
    return longest;
}

// A keycap's name as the keycap draws it on its own, read from the middle of its face.
QImage keycapInk(ModifierKey key, const QRectF& faceMiddle)
{
    ModifierKeycap keycap(key);
    QImage picture(ModifierKeycap::frame.toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::black);
    {
        QPainter painter(&picture);
        keycap.paint(painter);
    }
    return symbolInk(picture.copy(faceMiddle.toAlignedRect()));
}

// Each modifier key chosen by a click on its segment: the keycap shows that key's name, and a blue line
// runs from within the dial's box to the keycap's face on the screen. The same place on the volume and
// three-finger practice pages shows no such line.
TEST_F(OnboardingVisualsX11, TheBeamLinksTheKeycapToTheDialForEveryKey)
{
    showAt(OnboardingStep::modifier, QSize(1180, 820));
    auto* modifier = page<ModifierOnboardingStep>();
    ASSERT_TRUE(modifier);
    auto* stage = modifier->findChild<OnboardingStage*>();
    ASSERT_TRUE(stage);
    int dialLayer = -1, keycapLayer = -1;
    for (int i = 0; i < stage->layerCount(); ++i) {
        if (stage->layer(i).drawable == &modifier->dial())
            dialLayer = i;
        else if (stage->layer(i).drawable == &modifier->keycap())
            keycapLayer = i;
    }
    ASSERT_GE(dialLayer, 0);
    ASSERT_GE(keycapLayer, 0);
    // Where the scene puts the beam: centred 205 points right of the scene's middle and 18 up.
    const auto middleOf = [](const OnboardingStage* scene) { return QRectF(QPointF(), scene->sizeHint()).center(); };
    const QPointF stageMiddle = middleOf(stage);
    const QPointF beamCentre = stageMiddle + QPointF(205, -18);
    const QRectF beamBox(beamCentre - QPointF(ModifierConnectionBeam::size.width() / 2, ModifierConnectionBeam::size.height() / 2),
                         ModifierConnectionBeam::size);
    const QRectF dialBox = stage->layerBox(dialLayer);
    const QRectF keycapBox = stage->layerBox(keycapLayer);
    // The keycap's slanted face, and its middle where the name is and the rim is not.
    const QSizeF face(ModifierKeycap::capSize.width() * ModifierKeycap::slantX, ModifierKeycap::capSize.height() * ModifierKeycap::slantY);
    const double faceLeft = keycapBox.center().x() - face.width() / 2;
    const QRectF faceMiddle = QRectF(QPointF(-60, -24), QSizeF(120, 48)).translated(ModifierKeycap::frame.width() / 2, ModifierKeycap::frame.height() / 2);

    // A band across the beam's line from the dial's middle to the keycap's right edge, in points from the
    // scene's middle, and where it lies in the view over a page's scene.
    const QRectF band = QRectF(QPointF(dialBox.center().x(), beamBox.center().y() - 14), QPointF(keycapBox.right(), beamBox.center().y() + 14))
                            .translated(-stageMiddle);
    ASSERT_EQ(view->canvasScale(), 1) << "the band is read one pixel a point";
    const auto bandOver = [&](const OnboardingStage* scene) {
        return band.translated(view->viewRectOf(scene).topLeft() + middleOf(scene));
    };
    const QRectF bandInView = bandOver(stage);
    const QRectF faceInView = faceMiddle.translated(view->viewRectOf(stage).topLeft() + keycapBox.topLeft());

    std::vector<QImage> names;
    for (ModifierKey key : allCases<ModifierKey>())
        names.push_back(keycapInk(key, faceMiddle));

    for (ModifierKey key : allCases<ModifierKey>()) {
        SCOPED_TRACE(std::string(title(key)));
        const int index = static_cast<int>(key);
        const QPoint segment = view->mapToGlobal(view->viewCentreOf(modifier->keyPicker()->segmentButton(index)));
        ASSERT_TRUE(xdotool({ "mousemove", QString::number(segment.x()), QString::number(segment.y()), "click", "1" }));
        ASSERT_TRUE(pollUntil([&] { return model().modifierKey() == key; }));
        settle();
        EXPECT_EQ(modifier->keycap().key(), key);

        // The keycap shows the chosen key's name, and no other's.
        const QImage name = symbolInk(shownArea(faceInView));
        size_t closest = 0;
        for (size_t j = 0; j < names.size(); ++j)
            if (likeness(name, names[j]) > likeness(name, names[closest]))
                closest = j;
        EXPECT_EQ(closest, size_t(index)) << "the keycap reads as " << title(allCases<ModifierKey>()[closest]);
        EXPECT_GT(likeness(name, names[size_t(index)]), 0.6);

        // The beam: from inside the dial's box to the keycap's face, where the keycap covers it.
        const QImage strip = shownArea(bandInView);
        const auto run = beamRun(strip);
        ASSERT_TRUE(run) << "no beam on the screen";
        const double from = stageMiddle.x() + band.left() + run->first, to = stageMiddle.x() + band.left() + run->second;
        EXPECT_GE(to - from, 60) << "the beam shows from " << from << " to " << to;
        EXPECT_LT(from, dialBox.right()) << "the beam does not reach the dial";
        EXPECT_GE(from, beamBox.left()) << "a line left of the beam";
        EXPECT_NEAR(to, faceLeft, 6) << "the beam does not reach the keycap";
    }

    // The other practice pages draw nothing along the beam's line: neither where it was on the screen nor
    // where it would lie in their own scenes.
    const struct {
        OnboardingStep step;
        const char* name;
    } others[] = { { OnboardingStep::volume, "volume practice" }, { OnboardingStep::threeFinger, "three-finger" } };
    for (const auto& other : others) {
        SCOPED_TRACE(other.name);
        view.reset();
        showAt(other.step, QSize(1180, 820));
        auto* scene = view->currentPage()->findChild<OnboardingStage*>();
        ASSERT_TRUE(scene);
        for (const QRectF& place : { bandInView, bandOver(scene) }) {
            const auto run = beamRun(shownArea(place));
            EXPECT_FALSE(run && run->second - run->first >= 10)
                << "a line from " << place.left() + run->first << " to " << place.left() + run->second << " in the view";
        }
    }
}

} // namespace
} // namespace tavirel::test
