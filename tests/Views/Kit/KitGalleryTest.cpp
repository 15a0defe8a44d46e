// One page of every kit element in each look, written out for review, with the checks that only
// show on a whole page: the solid look hides the backdrop everywhere under a card, glass lets it
// through.

#include "KitTestSupport.h"
#include "Views/Kit/AccordionCard.h"
#include "Views/Kit/ZeriCard.h"
#include "Views/Kit/ZeriGlassButton.h"
#include "Views/Kit/ZeriGlassEnvironment.h"
#include "Views/Kit/ZeriGlassSegmentedPicker.h"
#include "Views/Kit/ZeriHoverButton.h"
#include "Views/Kit/ZeriSlider.h"
#include "Views/Kit/ZeriSwitchRow.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

using namespace tavirel;
using tavirel::test::KitTest;

namespace {

// Builds one page holding every kit element and renders it over a gradient under the glass,
// material and solid looks.
class KitGalleryTest : public KitTest {
protected:
    // `root` owns the page; the two card pointers do not own anything. They point into root's
    // widget tree and are kept so the test can read card geometry and change an accent.
    struct Page {
        std::unique_ptr<QWidget> root;
        ZeriCard* levelCard = nullptr;
        ZeriCard* appearanceCard = nullptr;
    };

    // Every widget is created with new and added to a layout, which reparents it under root, so
    // destroying root through the unique_ptr frees the whole tree.
    static Page buildPage()
    {
        Page page;
        page.root = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(page.root.get());
        column->setContentsMargins(20, 20, 20, 20);
        column->setSpacing(12);

        auto* levelBody = new QWidget;
        auto* levelColumn = new QVBoxLayout(levelBody);
        levelColumn->setContentsMargins(0, 0, 0, 0);
        auto* slider = new ZeriSlider(0, 100, 1);
        slider->setFixedHeight(22);
        slider->setValue(49);
        levelColumn->addWidget(slider);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(new ZeriGlassButton("Mute", "speaker.slash.fill"));
        buttons->addWidget(new ZeriGlassButton("Install", "arrow.down.circle", true));
        buttons->addStretch(1);
        levelColumn->addLayout(buttons);
        // Only this card has an accent (orange), so it provides the tinted probe and
        // appearanceCard provides the untinted one.
        page.levelCard = new ZeriCard("Volume", "speaker.wave.2.fill", levelBody, ZeriColor::orange());
        column->addWidget(page.levelCard);

        auto* settingsBody = new QWidget;
        auto* settingsColumn = new QVBoxLayout(settingsBody);
        settingsColumn->setContentsMargins(0, 0, 0, 0);
        settingsColumn->addWidget(new ZeriSwitchRow("Liquid Glass", true));
        auto* picker = new ZeriGlassSegmentedPicker(
            "medium", { { "low", "Low", std::nullopt }, { "medium", "Medium", std::nullopt }, { "high", "High", std::nullopt } });
        picker->setFixedWidth(210);
        settingsColumn->addWidget(picker, 0, Qt::AlignRight);
        page.appearanceCard = new ZeriCard("Appearance", "circle.lefthalf.filled", settingsBody);
        column->addWidget(page.appearanceCard);

        auto* details = new QWidget;
        details->setFixedHeight(30);
        column->addWidget(new AccordionCard("Overlay", "square.on.square.dashed", "On · Bottom Center", true, details));

        auto* footer = new QHBoxLayout;
        for (auto [title, symbol] : { std::pair { "Stats", "chart.bar.xaxis" }, std::pair { "About", "info.circle" },
                                      std::pair { "Quit", "power" } }) {
            auto* b = new ZeriHoverButton(title, symbol);
            b->setContentsMargins(10, 5, 10, 5);
            footer->addWidget(b);
        }
        column->addLayout(footer);
        column->addStretch(1);
        page.root->resize(440, 460);
        return page;
    }

    // The two colour stops are reversed when `swapped` is set, so every pixel's backdrop differs
    // between the two renders. The widgets are painted onto the gradient without clearing it, so
    // any translucent surface mixes with it. The image is converted to straight ARGB32 so
    // pixelColor comparisons use unpremultiplied values.
    static QImage renderOnBackdrop(QWidget* root, bool swapped = false)
    {
        QImage image(root->size(), QImage::Format_ARGB32_Premultiplied);
        QPainter p(&image);
        QLinearGradient g(0, 0, image.width(), image.height());
        g.setColorAt(swapped ? 1 : 0, QColor(38, 70, 140));
        g.setColorAt(swapped ? 0 : 1, QColor(140, 50, 90));
        p.fillRect(image.rect(), g);
        // The painter is ended before QWidget::render paints into the same image with its own
        // painter.
        p.end();
        layOut(root);
        root->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image.convertToFormat(QImage::Format_ARGB32);
    }
};

TEST_F(KitGalleryTest, SolidHidesTheBackdropGlassLetsItThrough)
{
    Page page = buildPage();
    // The page is laid out before its card geometry is read, so the probe points match the
    // positions used when rendering.
    layOut(page.root.get());
    // Right of the titles, on the untinted and on the orange card's surface.
    const QRect card = page.appearanceCard->geometry();
    // Both probe points sit 30 pixels in from the card's right edge and 20 pixels below its top.
    const QPoint probe(card.right() - 30, card.top() + 20);
    const QPoint tintedProbe(page.levelCard->geometry().right() - 30, page.levelCard->geometry().top() + 20);

    // Rendered over two different backdrops: what shows through changes the surface's pixels.
    const QImage glass = renderOnBackdrop(page.root.get());
    const QImage glassSwapped = renderOnBackdrop(page.root.get(), true);
    save(glass, "kit-gallery-glass");
    // Secondary counts as no accent, so this render gives the same card without a tint for
    // comparison. Orange is restored afterwards so the material and solid renders show the orange
    // card again.
    page.levelCard->setAccent(ZeriColor::secondary());
    const QImage glassUntinted = renderOnBackdrop(page.root.get());
    page.levelCard->setAccent(ZeriColor::orange());

    // The glass images above use the fixture's default settings; turning the compositor off also
    // sets reduceTransparency, which produces the material look.
    setCompositor(false);
    const QImage material = renderOnBackdrop(page.root.get());
    const QImage materialSwapped = renderOnBackdrop(page.root.get(), true);
    save(material, "kit-gallery-material");

    // The compositor is switched back on so that only the disabled glass on root changes; the
    // result is the solid look.
    setCompositor(true);
    ZeriGlass::setEnabled(page.root.get(), false);
    const QImage solid = renderOnBackdrop(page.root.get());
    const QImage solidSwapped = renderOnBackdrop(page.root.get(), true);
    save(solid, "kit-gallery-solid");

    // (30, 30, 32) is darkPalette's Base colour, and it reads the same over both backdrops, so the
    // solid surface is fully opaque.
    EXPECT_EQ(solid.pixelColor(probe), QColor(30, 30, 32));
    EXPECT_EQ(solidSwapped.pixelColor(probe), QColor(30, 30, 32));
    EXPECT_NE(glass.pixelColor(probe), glassSwapped.pixelColor(probe));
    EXPECT_NE(material.pixelColor(probe), materialSwapped.pixelColor(probe));
    EXPECT_NE(glass.pixelColor(probe), material.pixelColor(probe));
    // The orange tint shows in glass only, faintly (on a dark pane more faintly still, so that it does
    // not lift the ground under the card's title): warmer than the same card without an accent.
    EXPECT_GT(glass.pixelColor(tintedProbe).red(), glassUntinted.pixelColor(tintedProbe).red() + 6);
    EXPECT_LT(glass.pixelColor(tintedProbe).blue(), glassUntinted.pixelColor(tintedProbe).blue());
    // Under material the tinted and untinted probes stay within 30 in red of each other.
    EXPECT_LT(std::abs(material.pixelColor(tintedProbe).red() - material.pixelColor(probe).red()), 30);
}

} // namespace
