#include "Views/Popover/NowCardView.h"

#include "../Kit/KitTestSupport.h"
#include "Platform/Display/LinuxDisplayServices.h"
#include "Views/Kit/ZeriSlider.h"
#include "Views/Kit/ZeriText.h"
#include "support/FakeLogin1.h"
#include "support/KeyPresses.h"
#include "support/ModelRig.h"
#include "support/SysfsBacklightFolder.h"

#include <QFile>
#include <QKeySequence>

#include <cmath>
#include <memory>

using namespace tavirel;
using namespace tavirel::test;

namespace {

// The brightness card over the panel's real backlight layer: a temporary sysfs folder holding one
// device, which the fake logind writes as the kernel would. A backlight holds only levels of its own,
// as few as two (max_brightness 1) or eight (7, as on many acpi_video panels), so a key's step of one
// percent may fall between two of them.
class NowCardBacklightTest : public KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        ASSERT_TRUE(login1.isRunning()) << "needs the private bus that scripts/test starts";
    }

    // The card focused on its slider, over a backlight of `maximum` at raw level `raw`.
    void showCard(int maximum, int raw)
    {
        sysfs = std::make_unique<SysfsBacklightFolder>();
        sysfs->add("acpi_video0", "firmware", QByteArray::number(raw).constData(), QByteArray::number(maximum).constData());
        login1.writeBacklightsUnder(sysfs->root());
        rig = std::make_unique<ModelRig>();
        rig->backlightLayer = std::make_shared<LinuxDisplayServices>(sysfs->root());
        rig->make().setControlTarget(ControlTarget::brightness);
        rig->model->refreshBrightness();
        card = std::make_unique<NowCardView>(*rig->model);
        card->resize(444, 110);
        card->show();
        card->activateWindow();
        card->slider()->setFocus(Qt::TabFocusReason);
    }
    int raw() const
    {
        QFile file(sysfs->root() + "/acpi_video0/brightness");
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : -1;
    }
    static QString percentText(int raw, int maximum)
    {
        return QString::number(std::lround(100.0 * raw / maximum)) + QLatin1Char('%');
    }

    FakeLogin1 login1;
    std::unique_ptr<SysfsBacklightFolder> sysfs;
    std::unique_ptr<ModelRig> rig;
    std::unique_ptr<NowCardView> card;
};

// Right from the bottom to the top and Left back down, a key at a time: every press moves the
// backlight its way, by one of its levels where they are coarser than the key's step, else by the
// step as the card shows it; at either end the key toward it leaves the level there.
TEST_F(NowCardBacklightTest, EveryArrowMovesABacklightOfAnyResolutionItsWay)
{
    for (const int maximum : { 1, 7, 15, 255 }) {
        SCOPED_TRACE("max_brightness " + std::to_string(maximum));
        showCard(maximum, 0);
        ASSERT_EQ(card->levelLabel()->text(), "0%");
        for (const Qt::Key key : { Qt::Key_Right, Qt::Key_Left }) {
            const int way = key == Qt::Key_Right ? 1 : -1;
            const int end = way > 0 ? maximum : 0;
            for (int presses = 0; raw() != end; ++presses) {
                ASSERT_LT(presses, 110) << "the level stays at raw " << raw();
                const int from = raw();
                const double shownFrom = card->slider()->value();
                pressKey(card.get(), key);
                ASSERT_GT((raw() - from) * way, 0) << (way > 0 ? "Right" : "Left") << " from raw " << from << " left it at " << raw();
                if (maximum < 100)
                    EXPECT_EQ(raw(), from + way) << "from raw " << from;
                else
                    EXPECT_EQ(card->slider()->value(), shownFrom + way) << "from raw " << from;
                EXPECT_EQ(card->levelLabel()->text(), percentText(raw(), maximum));
            }
            pressKey(card.get(), key);
            EXPECT_EQ(raw(), end);
        }
    }
}

// The other keys step too (ten percent, or to an end), on a backlight of four levels where ten percent
// rounds back to the level held. A press on the track is a place, not a step: it takes the level
// nearest to it, also when that is the level held.
TEST_F(NowCardBacklightTest, PageKeysStepAndAPressOnTheTrackTakesTheNearestLevel)
{
    showCard(3, 0);
    const struct {
        Qt::Key key;
        int raw;
    } steps[] = {
        { Qt::Key_PageUp, 1 }, { Qt::Key_PageUp, 2 }, { Qt::Key_PageDown, 1 }, { Qt::Key_End, 3 },
        { Qt::Key_PageDown, 2 }, { Qt::Key_Home, 0 },
    };
    for (const auto& step : steps) {
        pressKey(card.get(), step.key);
        EXPECT_EQ(raw(), step.raw) << "after " << QKeySequence(step.key).toString().toStdString();
    }

    const struct {
        double percent;
        int raw;
    } presses[] = { { 45, 1 }, { 40, 1 }, { 55, 2 }, { 60, 2 }, { 45, 1 } };
    for (const auto& press : presses) {
        const ZeriSliderGeometry g = card->slider()->shownGeometry();
        click(card->slider(), QPointF(g.thumbDiameter / 2 + g.usableWidth * press.percent / 100, card->slider()->height() / 2.0));
        EXPECT_EQ(raw(), press.raw) << "a press at " << press.percent << " %";
        EXPECT_EQ(card->levelLabel()->text(), percentText(press.raw, 3));
    }
}

} // namespace
