/*
 * The page root stays transparent and paints its descendants' overhangs in its own paintEvent.
 * Because a parent paints before its children, those overhangs end up beneath every child widget.
 * Helpers build a centred column or row from Items and create the skip-practice button. Tab focus
 * order is handed to ZeriKeyboardRule.
 */
#include "Views/Onboarding/OnboardingPage.h"

#include "Views/Kit/ZeriKeyboardRule.h"

#include "Views/Onboarding/OnboardingOverhang.h"
#include "Views/Onboarding/OnboardingPalette.h"
#include "Views/Onboarding/OnboardingPlainButton.h"
#include "Views/Kit/ZeriTextStyle.h"

#include <QHBoxLayout>
#include <QPaintEvent>
#include <QVBoxLayout>
#include <QPainter>

namespace tavirel {

OnboardingPage::OnboardingPage(QWidget* parent) : QWidget(parent)
{
    setPalette(OnboardingPalette::palette());
    setAutoFillBackground(false);
    // The page has a translucent background, so only what the page and its children paint shows
    // over what lies behind.
    setAttribute(Qt::WA_TranslucentBackground);
}

void OnboardingPage::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipRegion(event->region());
    // findChildren is recursive, so overhangs nested at any depth are found. They paint in the
    // order it returns them, and later ones cover earlier ones where they overlap.
    for (QWidget* child : findChildren<QWidget*>()) {
        auto* overhang = dynamic_cast<OnboardingOverhang*>(child);
        // isVisibleTo(this) skips children that are hidden themselves or that sit under a hidden
        // ancestor within the page.
        if (!overhang || !child->isVisibleTo(this))
            continue;
        const QPoint origin = child->mapTo(this, QPoint(0, 0));
        const QRectF area = overhang->overhangRect().translated(origin);
        // Overhangs entirely outside the exposed region are skipped, and the clip confines drawing
        // to that region.
        if (!event->region().intersects(area.toAlignedRect()))
            continue;
        painter.save();
        painter.translate(origin);
        overhang->paintOverhang(painter);
        painter.restore();
    }
}

namespace {

void addItems(QBoxLayout* layout, std::initializer_list<OnboardingPage::Item> items, Qt::Alignment alignment)
{
    for (const OnboardingPage::Item& item : items) {
        // An item with neither a widget nor a layout is skipped. Only widgets receive the
        // alignment; nested layouts are added without it.
        if (item.widget)
            layout->addWidget(item.widget, 0, alignment);
        else if (item.layout)
            layout->addLayout(item.layout);
    }
}

} // namespace

QHBoxLayout* OnboardingPage::centredRow(int spacing, std::initializer_list<Item> items)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    row->addStretch(1);
    // Row widgets get no alignment. The two stretch-1 spacers split the leftover width equally,
    // which centres the group.
    addItems(row, items, { });
    row->addStretch(1);
    return row;
}

void OnboardingPage::layOutColumn(int spacing, std::initializer_list<Item> items, int bottomMargin)
{
    // Installs the layout on the page itself. Qt refuses a second layout on a widget, so a page
    // calls this only once.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, bottomMargin);
    column->setSpacing(spacing);
    column->addStretch(1);
    addItems(column, items, Qt::AlignHCenter);
    column->addStretch(1);
}

OnboardingPlainButton* OnboardingPage::makeSkipPracticeButton(std::function<void()> onSkipPractice)
{
    auto* button = new OnboardingPlainButton(QString::fromLatin1(skipPracticeTitle), zeriFont(ZeriTextStyle::caption),
                                             OnboardingPalette::tertiary());
    // The button is the connection's context, so the connection ends with the button. An empty
    // callback makes the click a no-op.
    QObject::connect(button, &QAbstractButton::clicked, button, [onSkipPractice] {
        if (onSkipPractice)
            onSkipPractice();
    });
    return button;
}

bool OnboardingPage::focusNextPrevChild(bool next)
{
    return ZeriKeyboardRule::moveFocus(this, next);
}

} // namespace tavirel
