#include "Views/Popover/NowCardView.h"

#include "../Kit/KitTestSupport.h"
#include "Services/SystemDisplayMonitor.h"
#include "Views/Kit/ZeriGlassButton.h"
#include "Views/Kit/ZeriSlider.h"
#include "Views/Kit/ZeriSwitch.h"
#include "Views/Kit/ZeriText.h"
#include "support/KeyPresses.h"
#include "support/ModelRig.h"

using namespace tavirel;
using tavirel::test::KitTest;

namespace {

class NowCardViewTest : public KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        rig.make();
    }

    std::unique_ptr<NowCardView> card()
    {
        auto view = std::make_unique<NowCardView>(*rig.model);
        view->resize(444, 110);
        view->show();
        return view;
    }

    // What a drag reports on the way.
    static void drag(ZeriSlider* slider, double value)
    {
        const ZeriSliderGeometry g = slider->shownGeometry();
        const double x = g.thumbDiameter / 2 + g.usableWidth * value / 100;
        mouse(slider, QEvent::MouseButtonPress, QPointF(x, slider->height() / 2.0));
        mouse(slider, QEvent::MouseButtonRelease, QPointF(x, slider->height() / 2.0));
    }

    test::ModelRig rig;
};

TEST_F(NowCardViewTest, MutedVolumeDimsTheSliderUntilAClickUnmutes)
{
    rig.setSpeaker(0.37f, true);
    rig.model->refreshVolume();
    const auto view = card();
    EXPECT_EQ(view->headingLabel()->text(), "Volume");
    EXPECT_EQ(view->levelLabel()->text(), "37%");
    EXPECT_EQ(view->slider()->value(), 37);
    EXPECT_DOUBLE_EQ(view->shownSliderOpacity(), 0.55);
    ASSERT_TRUE(view->muteButton()->isVisibleTo(view.get()));
    EXPECT_EQ(view->muteButton()->text(), "Unmute");
    EXPECT_EQ(view->muteButton()->symbol(), "speaker.wave.2.fill");
    // The slider's fill, drawn at 0.55 over the backdrop, then at full strength.
    const auto fillPixel = [&view] {
        const QImage image = renderOver(view.get(), QColor(40, 40, 44));
        const QPoint inFill = view->slider()->mapTo(view.get(), QPoint(10, view->slider()->height() / 2));
        return image.pixelColor(inFill);
    };
    const QColor dimmed = fillPixel();

    view->muteButton()->click();
    EXPECT_FALSE(rig.speakerMuted());
    EXPECT_EQ(view->muteButton()->text(), "Mute");
    EXPECT_EQ(view->muteButton()->symbol(), "speaker.slash.fill");
    // Back to full opacity over 0.16 s.
    scheduler.advance(0.08);
    EXPECT_GT(view->shownSliderOpacity(), 0.55);
    EXPECT_LT(view->shownSliderOpacity(), 1.0);
    scheduler.advance(0.1);
    EXPECT_DOUBLE_EQ(view->shownSliderOpacity(), 1.0);
    const QColor full = fillPixel();
    const QColor accent = ZeriColor::accent().resolve(view->slider());
    EXPECT_LE(std::abs(full.blue() - accent.blue()), 2);
    EXPECT_NEAR(dimmed.blue(), 44 + 0.55 * (accent.blue() - 44), 4);
}

TEST_F(NowCardViewTest, DraggingWhileMutedUnmutesAtTheFirstStep)
{
    rig.setSpeaker(0.37f, true);
    rig.model->refreshVolume();
    const auto view = card();
    drag(view->slider(), 60);
    EXPECT_FALSE(rig.speakerMuted());
    EXPECT_NEAR(rig.speakerVolume(), 0.60f, 0.001f);
    EXPECT_EQ(view->levelLabel()->text(), "60%");
    EXPECT_EQ(view->muteButton()->text(), "Mute");
}

// The keys set the level as the drag does: through the model's volume write, unmuting at the first.
TEST_F(NowCardViewTest, KeysOnTheFocusedSliderWriteTheVolume)
{
    rig.setSpeaker(0.37f, true);
    rig.model->refreshVolume();
    const auto view = card();
    view->activateWindow();
    view->slider()->setFocus(Qt::TabFocusReason);
    struct Case {
        Qt::Key key;
        float volume;
        const char* shown;
    };
    const Case cases[] = {
        { Qt::Key_Right, 0.38f, "38%" }, { Qt::Key_PageUp, 0.48f, "48%" }, { Qt::Key_Down, 0.47f, "47%" },
        { Qt::Key_End, 1.0f, "100%" }, { Qt::Key_PageDown, 0.90f, "90%" }, { Qt::Key_Home, 0.0f, "0%" },
    };
    for (const Case& c : cases) {
        test::pressKey(view.get(), c.key);
        EXPECT_FALSE(rig.speakerMuted()) << c.shown;
        EXPECT_NEAR(rig.speakerVolume(), c.volume, 0.001f) << c.shown;
        EXPECT_EQ(view->levelLabel()->text(), c.shown);
        EXPECT_EQ(view->slider()->value(), std::round(c.volume * 100));
    }
}

// Levels changed elsewhere while the card shows (the HUD's switch for outside changes off, as by
// default): the card shows them after one poll, and a Right steps from them, also when it comes
// before the poll. Hidden, the card no longer keeps the watcher running.
TEST_F(NowCardViewTest, TheCardFollowsOutsideChangesAndAKeyStepsFromTheLevelThatHolds)
{
    const auto setLevel = [this](ControlTarget target, float level, bool muted) {
        if (target == ControlTarget::volume)
            rig.setSpeaker(level, muted);
        else
            rig.backlight->levels["eDP-1"] = level;
    };
    const auto levelHeld = [this](ControlTarget target) {
        return target == ControlTarget::volume ? rig.speakerVolume() : rig.backlight->levels["eDP-1"];
    };
    ASSERT_FALSE(rig.model->showSystemControlOverlays());
    for (ControlTarget target : { ControlTarget::volume, ControlTarget::brightness }) {
        for (bool polled : { true, false }) {
            const std::string name = std::string(target == ControlTarget::volume ? "volume" : "brightness")
                + (polled ? ", after a poll" : ", before any poll");
            rig.model->setControlTarget(target);
            setLevel(target, 0.3f, false);
            const auto view = card();
            view->activateWindow();
            view->slider()->setFocus(Qt::TabFocusReason);
            EXPECT_EQ(view->levelLabel()->text(), "30%") << name;

            const bool muted = target == ControlTarget::volume && polled;
            setLevel(target, 0.6f, muted);
            if (polled) {
                rig.scheduler.advance(SystemDisplayMonitor::defaultInterval);
                EXPECT_EQ(view->levelLabel()->text(), "60%") << name;
                EXPECT_EQ(view->slider()->value(), 60) << name;
                if (target == ControlTarget::volume) {
                    EXPECT_EQ(view->muteButton()->text(), "Unmute") << name;
                }
            }
            test::pressKey(view.get(), Qt::Key_Right);
            EXPECT_NEAR(levelHeld(target), 0.61f, 0.001f) << name;
            EXPECT_EQ(view->levelLabel()->text(), "61%") << name;
            if (target == ControlTarget::volume) {
                EXPECT_FALSE(rig.speakerMuted()) << name;
            }

            view->hide();
            EXPECT_FALSE(rig.model->systemDisplayMonitor()->isRunning()) << name;
        }
    }
}

// A level off the whole percent (another mixer's 150.40 % or 100.40 %, shown as 150 % and 100 %): a
// key up leaves it and a key down lowers it, never the other way round. Before, one Right set the
// shown 150 % or 100 %, a lowering.
TEST_F(NowCardViewTest, AKeyStepsFromALevelOffTheWholePercentOnlyInItsOwnDirection)
{
    struct Case {
        float level;
        Qt::Key key;
        float expected;
    };
    const Case cases[] = {
        { 1.504f, Qt::Key_Right, 1.504f }, { 1.504f, Qt::Key_Up, 1.504f }, { 1.504f, Qt::Key_PageUp, 1.504f },
        { 1.504f, Qt::Key_End, 1.504f }, { 1.504f, Qt::Key_Left, 1.49f }, { 1.504f, Qt::Key_PageDown, 1.40f },
        { 1.004f, Qt::Key_Right, 1.004f }, { 1.004f, Qt::Key_End, 1.004f }, { 1.004f, Qt::Key_Down, 0.99f },
        { 0.996f, Qt::Key_Right, 1.0f }, { 0.004f, Qt::Key_Left, 0.0f }, { 0.004f, Qt::Key_Home, 0.0f },
        { 0.424f, Qt::Key_Right, 0.43f }, { 0.426f, Qt::Key_Left, 0.42f },
    };
    const auto view = card();
    view->activateWindow();
    view->slider()->setFocus(Qt::TabFocusReason);
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.level) + " " + QKeySequence(c.key).toString().toStdString();
        rig.setSpeaker(c.level, false);
        test::pressKey(view.get(), c.key);
        EXPECT_FLOAT_EQ(rig.speakerVolume(), c.expected) << name;
        EXPECT_EQ(view->levelLabel()->text(), QString::number(std::lround(c.expected * 100)) + QLatin1Char('%')) << name;
    }
}

// A press on the thumb without a drag leaves the level, wherever on the thumb it lands; a drag from
// there moves the thumb by as much as the pointer moved, and a press on the track still sets the level
// under the pointer. Before, a press on the thumb at 150 % set 100 %, and one 6 points right of the
// thumb's centre at 42 % set 43 %.
TEST_F(NowCardViewTest, APressOnTheThumbMovesNothingAndADragFromItMovesTheLevel)
{
    const auto view = card();
    ZeriSlider* slider = view->slider();
    const auto thumbCentre = [slider] {
        const ZeriSliderGeometry g = slider->shownGeometry();
        return g.thumbOffset + g.thumbDiameter / 2;
    };
    const double y = slider->height() / 2.0;
    const double pointsPerPercent = slider->shownGeometry().usableWidth / 100;
    struct Case {
        const char* what;
        float level;
        double pressFromCentre; // points
        std::vector<double> dragBy; // points from the press, one move each
        float expected;
    };
    const Case cases[] = {
        { "a press on the thumb's centre above 100 %", 1.504f, 0, { }, 1.504f },
        { "a press on the thumb's edge above 100 %", 1.504f, -8, { }, 1.504f },
        { "a press on the thumb's edge", 0.42f, 6, { }, 0.42f },
        { "a move up and down within the press", 0.42f, 6, { 0.2, 0 }, 0.42f },
        { "a drag beyond the track's end above 100 %", 1.504f, 0, { 3, 40 }, 1.504f },
        { "a drag from the thumb", 0.42f, 6, { 10 * pointsPerPercent }, 0.52f },
        { "a drag back from above 100 %", 1.504f, 0, { -10 * pointsPerPercent }, 0.90f },
        { "a press on the track", 0.42f, 30 * pointsPerPercent, { }, 0.72f },
        { "a press on the track above 100 %", 1.504f, -50 * pointsPerPercent, { }, 0.50f },
    };
    for (const Case& c : cases) {
        rig.setSpeaker(c.level, false);
        rig.model->refreshVolume();
        const double x = thumbCentre() + c.pressFromCentre;
        mouse(slider, QEvent::MouseButtonPress, QPointF(x, y));
        for (double by : c.dragBy)
            mouse(slider, QEvent::MouseMove, QPointF(x + by, y));
        mouse(slider, QEvent::MouseButtonRelease, QPointF(x + (c.dragBy.empty() ? 0 : c.dragBy.back()), y));
        EXPECT_FLOAT_EQ(rig.speakerVolume(), c.expected) << c.what;
    }
}

// A write the output refuses while it still answers: the slider rests where the output still is and
// the card stays usable. An output that answers nothing either: the card says so where the person
// looks, and shows the level again once reads answer.
TEST_F(NowCardViewTest, ARefusedVolumeWriteSaysNoSoundOutputOnlyWhileTheOutputAnswersNothing)
{
    rig.setSpeaker(0.37f, false);
    rig.model->refreshVolume();
    const auto view = card();
    rig.audio->failWrites(rig.speaker, SystemVolumeService::propertyAddress(AudioObjectConstants::volumeScalar, 0), -1);
    drag(view->slider(), 80);
    EXPECT_NEAR(rig.speakerVolume(), 0.37f, 0.001f);
    EXPECT_EQ(view->levelLabel()->text(), "37%");
    EXPECT_EQ(view->slider()->value(), 37);
    EXPECT_TRUE(view->slider()->isEnabled());
    EXPECT_TRUE(view->muteButton()->isEnabled());

    rig.failVolumeReads(AudioObjectStatus::serverUnavailable);
    drag(view->slider(), 60);
    EXPECT_EQ(view->levelLabel()->text(), "No sound output");
    EXPECT_FALSE(view->slider()->isEnabled());
    EXPECT_FALSE(view->muteButton()->isEnabled());
    EXPECT_EQ(view->slider()->value(), 37);

    rig.failVolumeReads(AudioObjectStatus::ok);
    rig.scheduler.advance(TavirelModel::soundServerRetryDelay);
    EXPECT_EQ(view->levelLabel()->text(), "37%");
    EXPECT_TRUE(view->slider()->isEnabled());
}

TEST_F(NowCardViewTest, BrightnessHasNoMuteButtonAndIsNeverDimmed)
{
    rig.setSpeaker(0.37f, true);
    rig.model->refreshVolume();
    rig.model->setControlTarget(ControlTarget::brightness);
    rig.model->refreshBrightness();
    const auto view = card();
    EXPECT_EQ(view->headingLabel()->text(), "Brightness");
    EXPECT_EQ(view->levelLabel()->text(), "50%");
    EXPECT_FALSE(view->muteButton()->isVisibleTo(view.get()));
    EXPECT_DOUBLE_EQ(view->shownSliderOpacity(), 1.0);
    drag(view->slider(), 20);
    EXPECT_NEAR(rig.backlight->levels["eDP-1"], 0.20f, 0.01f);
    EXPECT_EQ(view->levelLabel()->text(), "20%");

    // Back to the volume in place: the heading, the level and the button follow at once.
    rig.model->setControlTarget(ControlTarget::volume);
    EXPECT_EQ(view->headingLabel()->text(), "Volume");
    EXPECT_EQ(view->levelLabel()->text(), "37%");
    EXPECT_TRUE(view->muteButton()->isVisibleTo(view.get()));
    EXPECT_DOUBLE_EQ(view->shownSliderOpacity(), 0.55);

    // Actions carry no level and take no writes.
    rig.model->setControlTarget(ControlTarget::actions);
    EXPECT_EQ(view->currentPercent(), 0);
    view->setCurrentPercent(90);
    EXPECT_NEAR(rig.speakerVolume(), 0.37f, 0.001f);
}

TEST_F(NowCardViewTest, OverlaySwitchIsTheModelsSetting)
{
    const auto view = card();
    EXPECT_TRUE(view->overlaySwitch()->isOn());
    EXPECT_EQ(view->overlaySwitch()->accessibleName(), "Show floating overlay");
    view->overlaySwitch()->click();
    EXPECT_FALSE(rig.model->showOverlay());
    rig.model->setShowOverlay(true);
    EXPECT_TRUE(view->overlaySwitch()->isOn());

    const QImage image = renderOver(view.get(), QColor(40, 40, 44));
    save(image, "now-card");
    EXPECT_EQ(image.size(), QSize(444, 110));
}

} // namespace

namespace {

// Without a sound output the card says so and its volume controls rest, instead of showing 0 % with a
// slider that springs back; the brightness is untouched; the card recovers when an output appears.
TEST_F(NowCardViewTest, NoSoundOutputIsSaidAndItsControlsRestUntilOneAppears)
{
    rig.failVolumeReads(AudioObjectStatus::serverUnavailable);
    rig.model->refreshVolume();
    ASSERT_FALSE(rig.model->soundOutputAvailable());
    const auto view = card();
    EXPECT_EQ(view->levelLabel()->text(), "No sound output");
    EXPECT_FALSE(view->slider()->isEnabled());
    EXPECT_FALSE(view->muteButton()->isEnabled());
    save(renderOver(view.get(), QColor(40, 40, 44)), "now-card-no-sound-output");

    rig.model->setControlTarget(ControlTarget::brightness);
    EXPECT_NE(view->levelLabel()->text(), "No sound output");
    EXPECT_TRUE(view->slider()->isEnabled());

    rig.model->setControlTarget(ControlTarget::volume);
    rig.failVolumeReads(AudioObjectStatus::ok);
    rig.setSpeaker(0.42f, false);
    rig.model->refreshVolume();
    EXPECT_EQ(view->levelLabel()->text(), "42%");
    EXPECT_TRUE(view->slider()->isEnabled());
    EXPECT_TRUE(view->muteButton()->isEnabled());
}

} // namespace
