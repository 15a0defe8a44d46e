#include "Views/Popover/NowCardView.h"

#include "PopoverTestRig.h"
#include "Services/SystemDisplayMonitor.h"
#include "Views/Kit/ZeriGlassButton.h"
#include "Views/Kit/ZeriSlider.h"
#include "Views/Kit/ZeriText.h"
#include "support/KeyPresses.h"
#include "support/ModelRig.h"
#include "support/PulseTestServer.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

using namespace tavirel;
using namespace tavirel::test;

namespace {

void clickSlider(ZeriSlider* slider, double percent)
{
    const ZeriSliderGeometry g = slider->shownGeometry();
    const QPointF at(g.thumbDiameter / 2 + g.usableWidth * percent / 100, slider->height() / 2.0);
    for (QEvent::Type type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease }) {
        QMouseEvent event(type, at, slider->mapToGlobal(at), Qt::LeftButton,
            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(slider, &event);
    }
}

// The sound server stops while the popup's card shows the volume: the card turns to "No sound output"
// with its controls at rest as soon as the connection ends (no one reopens anything), a click on the
// slider does nothing, and when the server returns the card shows the level the sink really has.
TEST(NowCardPulse, TheCardFollowsTheSoundServerGoingAndComingBack)
{
    PulseTestServer server;
    if (!server.isAvailable())
        GTEST_SKIP() << server.whyUnavailable().toStdString();
    ASSERT_TRUE(server.pactl({ "set-sink-volume", "@DEFAULT_SINK@", "24248" })); // 37 %
    ASSERT_TRUE(server.pactl({ "set-sink-mute", "@DEFAULT_SINK@", "0" }));

    ModelRig rig;
    rig.useSessionSoundServer();
    TavirelModel& model = rig.make();
    NowCardView card(model);
    card.resize(444, 110);
    card.show();
    EXPECT_EQ(card.levelLabel()->text(), "37%");
    ASSERT_TRUE(card.slider()->isEnabled());

    ASSERT_TRUE(server.stop());
    EXPECT_TRUE(waitUntil([&] { return card.levelLabel()->text() == "No sound output"; }, 5000))
        << "still shows " << card.levelLabel()->text().toStdString();
    EXPECT_FALSE(card.slider()->isEnabled());
    EXPECT_FALSE(card.muteButton()->isEnabled());
    const double shownValue = card.slider()->value();
    clickSlider(card.slider(), 80);
    EXPECT_EQ(card.slider()->value(), shownValue) << "a resting slider takes no click";

    ASSERT_TRUE(server.restart());
    EXPECT_TRUE(waitUntil([&] {
        rig.scheduler.advance(TavirelModel::soundServerRetryDelay);
        return card.slider()->isEnabled();
    }, 5000));
    const auto sink = server.defaultSinkVolumes();
    ASSERT_FALSE(sink.empty());
    EXPECT_EQ(card.levelLabel()->text(), QString::number(std::lround(sink.front() / 655.36)) + QLatin1Char('%'));
    EXPECT_TRUE(card.muteButton()->isEnabled());
    server.resetDefaultSink();
}

// The sink's level in whole percent, as pactl reads it (65536 is 100 %).
int sinkPercent(const PulseTestServer& server)
{
    const auto volumes = server.defaultSinkVolumes();
    return volumes.empty() ? -1 : int(std::lround(volumes.front() / 655.36));
}

class NowCardPopoverPulse : public PopoverTest { };

// The popup open with the switch for outside changes off (as by default) while pactl moves the sink:
// the card shows the new level within a poll, and the keys step from it. Also when the keys come
// before any poll: they read the level again first. Before, the card kept the level it opened with
// and one Right after pactl's 60 % set 31 %, three Lefts after its 50 % set 98 %.
TEST_F(NowCardPopoverPulse, OutsideChangesShowAndTheKeysStepFromThem)
{
    PulseTestServer server;
    if (!server.isAvailable())
        GTEST_SKIP() << server.whyUnavailable().toStdString();
    const struct {
        const char* opened;
        const char* outside;
        int outsidePercent;
        Qt::Key key;
        int presses;
        bool polled;
        int expected;
    } cases[] = {
        { "19661", "39322", 60, Qt::Key_Right, 1, true, 61 },
        { "65536", "32768", 50, Qt::Key_Left, 3, false, 47 },
    };
    ASSERT_TRUE(server.pactl({ "set-sink-mute", "@DEFAULT_SINK@", "0" }));
    rig.useSessionSoundServer();
    ASSERT_FALSE(model().showSystemControlOverlays());
    for (const auto& c : cases) {
        ASSERT_TRUE(server.pactl({ "set-sink-volume", "@DEFAULT_SINK@", c.opened }));
        model().refreshVolume(); // as the tray icon does before it opens the popup
        const auto view = makeView();
        auto* card = view->findChild<NowCardView*>();
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(card->isVisible());
        const QString openedText = QString::number(sinkPercent(server)) + QLatin1Char('%');
        EXPECT_EQ(card->levelLabel()->text(), openedText);

        ASSERT_TRUE(server.pactl({ "set-sink-volume", "@DEFAULT_SINK@", c.outside }));
        const QString outsideText = QString::number(c.outsidePercent) + QLatin1Char('%');
        if (c.polled) {
            EXPECT_TRUE(waitUntil([&] {
                rig.scheduler.advance(SystemDisplayMonitor::defaultInterval);
                return card->levelLabel()->text() == outsideText;
            })) << "still shows " << card->levelLabel()->text().toStdString();
        } else {
            EXPECT_EQ(card->levelLabel()->text(), openedText) << "no poll yet";
        }

        view->activateWindow();
        card->slider()->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < c.presses; ++i)
            test::pressKey(view.get(), c.key);
        EXPECT_EQ(sinkPercent(server), c.expected) << c.outside;
        EXPECT_EQ(card->levelLabel()->text(), QString::number(c.expected) + QLatin1Char('%'));
    }
    server.resetDefaultSink();
}

// pactl raises the sink to 150 % (as the desktop's mixers can, up to 153 %), or to 150.40 % (raw 98566,
// which another mixer sets as readily as a whole percent), with the popup open: the card says 150 % and
// keeps its slider's thumb at the end; a key up and a press on the thumb leave the sink as it is, and a
// key down lowers it from there. Before, the card said 100 %, one Right set 100 % and one Left 99 %;
// then, from 150.40 %, one Right set 150 % and a press on the thumb 100 %.
TEST_F(NowCardPopoverPulse, AVolumeAboveFullShowsAsItIsAndNoKeyMovesItTheOtherWay)
{
    PulseTestServer server;
    if (!server.isAvailable())
        GTEST_SKIP() << server.whyUnavailable().toStdString();
    ASSERT_TRUE(server.pactl({ "set-sink-mute", "@DEFAULT_SINK@", "0" }));
    rig.useSessionSoundServer();
    const struct {
        const char* what;
        Qt::Key key; // Qt::Key_unknown: a click on the thumb instead
        std::optional<int> lowered; // the sink's percent after it; none: the sink as it was
    } cases[] = {
        { "Right", Qt::Key_Right, { } }, { "Up", Qt::Key_Up, { } }, { "End", Qt::Key_End, { } },
        { "Page Up", Qt::Key_PageUp, { } }, { "a click on the thumb", Qt::Key_unknown, { } },
        { "Left", Qt::Key_Left, 149 }, { "Down", Qt::Key_Down, 149 }, { "Page Down", Qt::Key_PageDown, 140 },
    };
    ASSERT_TRUE(server.pactl({ "set-sink-volume", "@DEFAULT_SINK@", "50%" }));
    model().refreshVolume();
    const auto view = makeView();
    auto* card = view->findChild<NowCardView*>();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->isVisible());
    ZeriSlider* slider = card->slider();
    for (const int raised : { 98304, 98566 }) {
        for (const auto& c : cases) {
            const std::string name = std::to_string(raised) + ", " + c.what;
            ASSERT_TRUE(server.pactl({ "set-sink-volume", "@DEFAULT_SINK@", QString::number(raised) }));
            EXPECT_TRUE(waitUntil([&] {
                rig.scheduler.advance(SystemDisplayMonitor::defaultInterval);
                return card->levelLabel()->text() == "150%";
            })) << name << ": shows " << card->levelLabel()->text().toStdString();
            const ZeriSliderGeometry shown = slider->shownGeometry();
            EXPECT_EQ(shown, ZeriSliderModel::geometry(slider->width(), shown.thumbDiameter, 100, 0, 100))
                << name << ": the thumb at the end";

            view->activateWindow();
            slider->setFocus(Qt::TabFocusReason);
            if (c.key == Qt::Key_unknown)
                click(slider, QPointF(shown.thumbOffset + shown.thumbDiameter / 2, slider->height() / 2.0));
            else
                test::pressKey(view.get(), c.key);
            if (c.lowered)
                EXPECT_EQ(sinkPercent(server), *c.lowered) << name;
            else
                EXPECT_EQ(server.defaultSinkVolumes(), std::vector<int>(2, raised)) << name;
            EXPECT_EQ(card->levelLabel()->text(), QString::number(c.lowered.value_or(150)) + QLatin1Char('%')) << name;
        }
    }
    server.resetDefaultSink();
}

} // namespace
