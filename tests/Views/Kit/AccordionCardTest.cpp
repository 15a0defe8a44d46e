/*
 * Tests AccordionCard's layout, its header-driven expand and collapse animation, and its painting,
 * each on a fresh card that the fixture builds around a fixed-height content widget. The fixture
 * records every value the card emits through expandedWritten, so a test can tell a header click
 * (which writes) from a caller's setExpanded (which does not). Animation time comes from KitTest's
 * virtual scheduler, so scheduler.advance steps the chevron angle and the reveal
 * deterministically.
 */
#include "Views/Kit/AccordionCard.h"

#include "KitTestSupport.h"

#include <QVBoxLayout>

using namespace tavirel;
using tavirel::test::KitTest;

namespace {

class AccordionCardTest : public KitTest {
protected:
    // The card receives the content as a raw pointer; the fixture keeps that pointer in `content`
    // so tests can query its visibility and geometry. A width of 360 with the card's 10-pixel side
    // margins gives the 340-wide header and content rows the tests expect, and the height is the
    // size hint for the starting state.
    std::unique_ptr<AccordionCard> make(bool expanded, int contentHeight = 40)
    {
        content = new QWidget;
        content->setFixedHeight(contentHeight);
        auto card = std::make_unique<AccordionCard>("Overlay", "square.on.square.dashed", "On · Bottom Center", expanded, content);
        card->resize(360, card->sizeHint().height());
        layOut(card.get());
        // Appends each emitted value in order, so a test can compare the whole sequence of writes.
        QObject::connect(card.get(), &AccordionCard::expandedWritten, [this](bool e) { writes.push_back(e); });
        return card;
    }
    int headerHeight(AccordionCard& card) const { return card.headerButton()->sizeHint().height(); }

    QWidget* content = nullptr;
    std::vector<bool> writes;
};

TEST_F(AccordionCardTest, CollapsedShowsOnlyTheHeaderBetweenFifteenPointMargins)
{
    auto card = make(false);
    EXPECT_EQ(card->sizeHint().height(), 15 + headerHeight(*card) + 15);
    EXPECT_EQ(card->headerButton()->geometry(), QRect(10, 15, 340, headerHeight(*card)));
    EXPECT_FALSE(content->isVisibleTo(card.get()));
    EXPECT_EQ(card->shownChevronAngle(), 0.0);
}

TEST_F(AccordionCardTest, ExpandedShowsTheContentTwelveBelowTheHeader)
{
    auto card = make(true);
    const int header = headerHeight(*card);
    EXPECT_EQ(card->sizeHint().height(), 15 + header + 12 + 40 + 15);
    EXPECT_TRUE(content->isVisibleTo(card.get()));
    EXPECT_EQ(content->geometry(), QRect(10, 15 + header + 12, 340, 40));
    EXPECT_EQ(card->shownChevronAngle(), 90.0);
}

TEST_F(AccordionCardTest, HeaderClickInvertsTheFlagWithAnEaseInOutOfPointEighteen)
{
    auto card = make(false);
    const int collapsed = card->sizeHint().height();
    // A click in the gap between title and summary counts.
    click(card->headerButton(), QPointF(card->headerButton()->width() * 0.45, 4));
    EXPECT_EQ(writes, std::vector<bool> { true });
    EXPECT_TRUE(card->isExpanded());
    EXPECT_TRUE(content->isVisibleTo(card.get()));

    // 0.09 s is half of the 0.18 s duration, and a symmetric ease-in-out is at 0.5 at its
    // midpoint: 45 of the chevron's 90 degrees. The next 0.1 s brings the total to 0.19 s, past
    // the end, so the final values hold.
    scheduler.advance(0.09); // halfway through a symmetric curve: halfway there
    EXPECT_NEAR(card->shownChevronAngle(), 45.0, 1.0);
    EXPECT_NEAR(card->shownReveal(), 0.5, 0.02);
    EXPECT_GT(card->sizeHint().height(), collapsed);
    scheduler.advance(0.1);
    EXPECT_EQ(card->shownChevronAngle(), 90.0);
    EXPECT_EQ(card->sizeHint().height(), collapsed + 12 + 40);

    click(card->headerButton(), QPointF(5, 5));
    EXPECT_EQ(writes, (std::vector<bool> { true, false }));
    scheduler.advance(0.09);
    // On collapse the content stays visible while the reveal runs down, and is hidden only once
    // the animation ends.
    EXPECT_TRUE(content->isVisibleTo(card.get())); // still fading out
    scheduler.advance(0.1);
    EXPECT_FALSE(content->isVisibleTo(card.get()));
    EXPECT_EQ(card->sizeHint().height(), collapsed);
    EXPECT_EQ(card->shownChevronAngle(), 0.0);
}

TEST_F(AccordionCardTest, ACallersChangeIsShownAtOnceAndNotWrittenBack)
{
    auto card = make(false);
    card->setExpanded(true);
    EXPECT_TRUE(writes.empty());
    EXPECT_EQ(card->shownChevronAngle(), 90.0);
    EXPECT_TRUE(content->isVisibleTo(card.get()));
}

TEST_F(AccordionCardTest, RendersDividersAtTopAndBottomAndNoBackground)
{
    auto card = make(true);
    // Rendered onto a transparent image, so alpha 0 means the card painted nothing there: rows 0
    // and height−1 carry the dividers, while row 1 and the left edge at mid-height show that no
    // background is filled.
    const QImage image = render(card.get()).convertToFormat(QImage::Format_ARGB32);
    save(renderOver(card.get(), QColor(40, 40, 44)), "accordion-expanded");
    const int bottom = card->height() - 1;
    EXPECT_GT(image.pixelColor(180, 0).alpha(), 0);
    EXPECT_GT(image.pixelColor(180, bottom).alpha(), 0);
    EXPECT_EQ(image.pixelColor(180, 1).alpha(), 0);
    EXPECT_EQ(image.pixelColor(2, card->height() / 2).alpha(), 0);
}

} // namespace
