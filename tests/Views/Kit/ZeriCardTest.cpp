#include "Views/Kit/ZeriCard.h"

#include "KitTestSupport.h"
#include "Views/Kit/ZeriLabel.h"
#include "Views/Kit/ZeriSwitchRow.h"
#include "Views/Kit/ZeriGlassEnvironment.h"

#include <QAccessible>
#include <QLabel>
#include <QVBoxLayout>

using namespace tavirel;
using tavirel::test::KitTest;

namespace {

TEST(ZeriCardModel, OnlyAColourOtherThanSecondaryIsAnAccent)
{
    struct Case {
        const char* name;
        ZeriColor accent;
        bool hasAccent;
    };
    const Case cases[] = {
        { "secondary", ZeriColor::secondary(), false },
        { "orange", ZeriColor::orange(), true },
        { "red", ZeriColor::red(), true },
        { "literal grey", ZeriColor(QColor(128, 128, 128)), true },
        { "secondary at half", ZeriColor::secondary().opacity(0.5), true },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZeriCardModel::hasAccent(c.accent), c.hasAccent) << c.name;
        const std::optional<ZeriColor> tint = ZeriCardModel::surfaceTint(c.accent);
        ASSERT_EQ(tint.has_value(), c.hasAccent) << c.name;
        if (!c.hasAccent) {
            EXPECT_EQ(ZeriCardModel::labelColor(c.accent), ZeriColor::primary()) << c.name;
            continue;
        }
        // An accent colours the label in its text form and tints the glass faintly with itself.
        EXPECT_EQ(ZeriCardModel::labelColor(c.accent), c.accent.asText()) << c.name;
        EXPECT_EQ(tint->kind(), c.accent.kind()) << c.name;
        EXPECT_LT(tint->opacityFactor(), c.accent.opacityFactor()) << c.name;
    }
}

class ZeriCardTest : public KitTest {
protected:
    static QWidget* fixedContent(int w, int h)
    {
        auto* content = new QWidget;
        content->setFixedSize(w, h);
        return content;
    }
};

TEST_F(ZeriCardTest, LabelAboveContentInsetBySixteenSpanningTheFullWidth)
{
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* content = fixedContent(60, 20);
    auto* card = new ZeriCard("Last 14 days", "calendar", content);
    auto* tight = new ZeriCard("All time", "sum", fixedContent(60, 20), ZeriColor::secondary(), 0);
    layout->addWidget(card);
    layout->addWidget(tight);
    page.resize(320, 300);
    layOut(&page);

    const int labelHeight = card->label()->sizeHint().height();
    EXPECT_EQ(card->width(), 320); // narrow content, full width
    EXPECT_EQ(card->label()->pos(), QPoint(16, 16));
    EXPECT_EQ(content->pos(), QPoint(16, 16 + labelHeight + 12));
    EXPECT_EQ(card->sizeHint().height(), 16 + labelHeight + 12 + 20 + 16);
    // Spacing 0: the content directly under the label.
    EXPECT_EQ(tight->content()->pos(), QPoint(16, 16 + labelHeight));
}

TEST_F(ZeriCardTest, AccentColoursTheLabelAndTintsTheGlass)
{
    ZeriCard plain("Overlay", "square.on.square.dashed", fixedContent(10, 10));
    ZeriCard explicitSecondary("Overlay", "square.on.square.dashed", fixedContent(10, 10), ZeriColor::secondary());
    ZeriCard orange("Volume", "speaker.wave.2.fill", fixedContent(10, 10), ZeriColor::orange());

    EXPECT_EQ(plain.look(), explicitSecondary.look());
    EXPECT_EQ(plain.look().tint, ZeriColor::clear());
    EXPECT_EQ(plain.label()->resolvedColor(), plain.palette().color(QPalette::WindowText));
    EXPECT_EQ(orange.look().tint, ZeriCardModel::surfaceTint(ZeriColor::orange()));
    EXPECT_EQ(orange.look().cornerRadius, 14);

    orange.resize(300, 80);
    plain.resize(300, 80);
    const QImage tinted = renderOver(&orange, QColor(36, 52, 80));
    save(tinted, "card-orange-native");
    // The title and symbol read on the tinted card, in a colour that is still orange.
    const QColor title = orange.label()->resolvedColor();
    EXPECT_GE(ZeriColor::contrast(title, tinted.pixelColor(200, 60)), 4.5);
    const double orangeHue = ZeriColor::orange().resolve(orange.palette()).toHsv().hueF();
    EXPECT_NEAR(title.toHsv().hueF(), orangeHue, 0.03);
    // On the dark pane the card reads as its colour, not as a brownish grey: it is rimmed in orange.
    const QColor rim = tinted.pixelColor(1, 40);
    EXPECT_NEAR(rim.toHsv().hueF(), orangeHue, 0.03) << rim.name().toStdString();
    EXPECT_GT(rim.hsvSaturationF(), 0.6) << rim.name().toStdString();
    ZeriGlass::setEnabled(&plain, false);
    save(renderOver(&plain, QColor(36, 52, 80)), "card-solid");
    // Solid surface: the opaque control background fills the card under the content.
    EXPECT_EQ(render(&plain).pixelColor(200, 60).rgb(), ZeriColor::controlBackground().resolve(&plain).rgb());
}

TEST_F(ZeriCardTest, SwitchRowWritesOnlyWhenTheUserFlipsIt)
{
    ZeriSwitchRow row("Liquid Glass", true);
    row.resize(300, 24);
    layOut(&row);
    std::vector<bool> writes;
    QObject::connect(&row, &ZeriSwitchRow::edited, [&](bool on) { writes.push_back(on); });

    ZeriSwitch* toggle = row.switchControl();
    EXPECT_EQ(toggle->geometry().right(), 299); // pushed to the trailing edge
    EXPECT_EQ(toggle->size(), QSize(32, 18));    // the small switch
    EXPECT_EQ(toggle->shownKnobPosition(), 1.0); // starts in place, not animated

    click(toggle, QPointF(16, 9));
    EXPECT_EQ(writes, std::vector<bool> { false });
    EXPECT_FALSE(row.isOn());

    row.setOn(true); // the caller's value moves the switch, silently
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(writes.size(), 1u);

    // Announced by the title, which is not drawn as the switch's own label.
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(toggle);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(QAccessible::Name), "Liquid Glass");
    EXPECT_TRUE(toggle->text().isEmpty());
}

TEST_F(ZeriCardTest, SwitchRowTitleIsPlainText)
{
    ZeriSwitchRow row("<b>Show</b> &overlay");
    EXPECT_EQ(row.titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(row.title(), "<b>Show</b> &overlay");
}

} // namespace
