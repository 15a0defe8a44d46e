// The accent and the hues' marks against the grounds the X server shows: the popup's glass pane with
// a plain card and the tinted ones (a notice's orange, the danger zone's red) on it, in the glass, thin
// material and solid looks, over a white and a black desktop, in a light and a dark palette. The
// grounds are read from the screen, not from the list the colours are derived against, so a ground
// that list leaves out shows here.

#include "Views/Kit/ZeriColor.h"

#include "KitTestSupport.h"
#include "Views/Kit/ZeriCard.h"
#include "Views/Kit/ZeriGlassEnvironment.h"
#include "Views/Popover/StatusPopover.h"
#include "support/PollUntil.h"
#include "support/ScreenContrast.h"

#include <QStyle>
#include <QStyleFactory>
#include <QVBoxLayout>
#include <QWindow>

#include <memory>

using namespace tavirel;
using tavirel::test::pollUntil;
namespace screen = tavirel::testing;

namespace {

class ZeriColorScreenX11Test : public tavirel::test::KitTest {
protected:
    // Every pixel of a column of `area` (global coordinates) `inset` from its right edge, kept clear of
    // its rim and corners.
    static void collectColumn(const QImage& shot, const QRect& area, int inset, std::vector<QColor>& into)
    {
        const int x = area.right() - inset;
        for (int y = area.top() + 16; y <= area.bottom() - 16; ++y)
            into.push_back(shot.pixelColor(x, y));
    }

    // The grounds that the popup's pane and its cards show on screen in `palette` and `look`.
    std::vector<QColor> groundsOnScreen(const QPalette& palette, bool glass, bool compositor)
    {
        setCompositor(compositor);
        std::vector<QColor> grounds;
        for (const screen::Backdrop backdrop : { screen::Backdrop::white, screen::Backdrop::black }) {
            const std::unique_ptr<QWidget> desktop = screen::showBackdropWindow(backdrop);
            auto* content = new QWidget;
            content->setFixedSize(460, 520);
            auto* layout = new QVBoxLayout(content);
            layout->setContentsMargins(30, 30, 30, 30);
            layout->setSpacing(24);
            std::vector<ZeriCard*> cards;
            for (const ZeriColor& tint : { ZeriColor::secondary(), ZeriColor::orange(), ZeriColor::red() }) {
                auto* inside = new QWidget;
                inside->setFixedHeight(70);
                cards.push_back(new ZeriCard(QStringLiteral("Card"), QStringLiteral("info.circle"), inside, tint));
                layout->addWidget(cards.back());
            }
            layout->addStretch();
            StatusPopover popover(content);
            popover.setPalette(palette);
            ZeriGlass::setEnabled(content, glass);
            popover.presentAt(QPoint(400, 150));
            EXPECT_TRUE(pollUntil([&] { return popover.windowHandle() && popover.windowHandle()->isExposed(); }))
                << "needs the Xvfb display that scripts/test starts";
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
            const QImage shot = screen::grabSettledScreen();
            // The pane, beside the cards; each card, right of its title.
            const QRect pane(popover.mapToGlobal(QPoint(0, 0)), popover.size());
            collectColumn(shot, QRect(pane.topLeft(), QSize(30, pane.height())), 15, grounds);
            for (const ZeriCard* card : cards)
                collectColumn(shot, QRect(card->mapToGlobal(QPoint(0, 0)), card->size()), 12, grounds);
            popover.close();
        }
        return grounds;
    }
};

TEST_F(ZeriColorScreenX11Test, TheAccentAndEveryHuesMarkStandFromTheGroundsOnScreen)
{
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette dark(QColor(252, 252, 252), QColor(49, 54, 59), QColor(49, 54, 59).lighter(130), QColor(49, 54, 59).darker(130),
                  QColor(49, 54, 59).darker(110), QColor(252, 252, 252), QColor(35, 38, 41));
    const std::pair<const char*, QPalette> palettes[] = { { "light", fusion->standardPalette() }, { "dark", dark } };
    const struct {
        const char* name;
        bool glass;
        bool compositor;
    } looks[] = { { "glass", true, true }, { "thin material", true, false }, { "solid", false, true } };
    const QColor accents[] = { QColor(0x30, 0x8c, 0xc6), QColor(0x3d, 0xae, 0xe9), QColor(0x1a, 0x4f, 0x8b), QColor(0x4b, 0x1f, 0x6f),
                               QColor(0xff, 0xd4, 0x00) };
    const ZeriColor hues[] = { ZeriColor::red(), ZeriColor::orange(), ZeriColor::yellow(), ZeriColor::green(),
                               ZeriColor::indigo(), ZeriColor::purple() };
    for (const auto& [paletteName, base] : palettes) {
        for (const auto& look : looks) {
            const std::vector<QColor> grounds = groundsOnScreen(base, look.glass, look.compositor);
            ASSERT_FALSE(grounds.empty());
            const std::string where = std::string(paletteName) + ", " + look.name;
            // The weakest contrast of `colour` against the grounds, and the ground where it is weakest.
            const auto weakest = [&grounds](const QColor& colour) {
                std::pair<double, QColor> worst { 21.0, QColor() };
                for (const QColor& ground : grounds)
                    if (const double ratio = ZeriColor::contrast(colour, ground); ratio < worst.first)
                        worst = { ratio, ground };
                return worst;
            };
            for (const QColor& accent : accents) {
                QPalette palette = base;
                for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
                    palette.setColor(group, QPalette::Highlight, accent);
                const QColor shown = ZeriColor::accent().resolve(palette);
                const auto [ratio, ground] = weakest(shown);
                EXPECT_GE(ratio, ZeriColor::markRatio) << where << ": accent " << shown.name().toStdString() << " (desktop "
                                                       << accent.name().toStdString() << ") on " << ground.name().toStdString();
            }
            for (const ZeriColor& hue : hues) {
                for (const QColor& shown : { hue.asMark().resolve(base), hue.asFill().resolve(base) }) {
                    const auto [ratio, ground] = weakest(shown);
                    EXPECT_GE(ratio, ZeriColor::markRatio)
                        << where << ": " << shown.name().toStdString() << " on " << ground.name().toStdString();
                }
            }
        }
    }
}

} // namespace
