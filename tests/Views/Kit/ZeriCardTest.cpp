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
        ZeriColor label;
        std::optional<ZeriColor> tint;
    };
    const Case cases[] = {
        { "secondary", ZeriColor::secondary(), false, ZeriColor::primary(), std::nullopt },
        // An accent colours the label in its text variant and tints the glass faintly.
        { "orange", ZeriColor::orange(), true, ZeriColor::orange().asText(), ZeriColor::orange().opacity(0.25) },
        { "red", ZeriColor::red(), true, ZeriColor::red().asText(), ZeriColor::red().opacity(0.25) },
        { "literal grey", ZeriColor(QColor(128, 128, 128)), true, ZeriColor(QColor(128, 128, 128)).asText(), ZeriColor(QColor(128, 128, 128)).opacity(0.25) },
        { "secondary at half", ZeriColor::secondary().opacity(0.5), true, ZeriColor::secondary().opacity(0.5).asText(), ZeriColor::secondary().opacity(0.25 * 0.5) },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZeriCardModel::hasAccent(c.accent), c.hasAccent) << c.name;
        EXPECT_EQ(ZeriCardModel::labelColor(c.accent), c.label) << c.name;
        EXPECT_EQ(ZeriCardModel::surfaceTint(c.accent), c.tint) << c.name;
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
    EXPECT_EQ(plain.label()->resolvedColor(), QColor(255, 255, 255));
    // A faint wash of the accent; the title and symbol in its text variant (lighter on the dark palette).
    EXPECT_EQ(orange.look().tint, ZeriColor::orange().opacity(0.25));
    EXPECT_EQ(orange.label()->resolvedColor(), QColor(255, 200, 120));
    EXPECT_EQ(orange.look().cornerRadius, 14);

    orange.resize(300, 80);
    plain.resize(300, 80);
    save(renderOver(&orange, QColor(36, 52, 80)), "card-orange-native");
    ZeriGlass::setEnabled(&plain, false);
    save(renderOver(&plain, QColor(36, 52, 80)), "card-solid");
    // Solid surface: the control background fills the card under the content.
    EXPECT_EQ(render(&plain).pixelColor(200, 60), QColor(30, 30, 32));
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
