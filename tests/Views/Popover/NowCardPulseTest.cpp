#include "Views/Popover/NowCardView.h"

#include "Views/Kit/ZeriGlassButton.h"
#include "Views/Kit/ZeriSlider.h"
#include "Views/Kit/ZeriText.h"
#include "support/ModelRig.h"
#include "support/PulseTestServer.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <cmath>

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

} // namespace
