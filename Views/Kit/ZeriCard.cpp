/*
 * Builds a titled glass card: a vertical layout with a headline label on top and one content
 * widget below, the accent deciding label colour and surface tint through ZeriCardModel. The
 * constructor runs its arguments through the same setters used later. Spacing and padding are kept
 * as doubles but rounded to whole pixels for the layout.
 */
#include "Views/Kit/ZeriCard.h"

#include "Views/Kit/ZeriGround.h"
#include "Views/Kit/ZeriLabel.h"
#include "Views/Kit/ZeriTextStyle.h"

#include <QVBoxLayout>

#include <cmath>
#include "Views/Kit/ZeriGlassSurface.h"

namespace tavirel {

namespace ZeriCardModel {

bool hasAccent(const ZeriColor& accent)
{
    // Equality compares kind, opacity and form, so only the plain secondary colour means no
    // accent; secondary().opacity(0.5) counts as one.
    return !(accent == ZeriColor::secondary());
}

ZeriColor labelColor(const ZeriColor& accent)
{
    return hasAccent(accent) ? accent.asText() : ZeriColor::primary();
}

std::optional<ZeriColor> surfaceTint(const ZeriColor& accent)
{
    if (!hasAccent(accent))
        return std::nullopt;
    // A faint wash: a stronger one would lift the card's ground towards the accent-coloured title.
    return accent.opacity(ZeriGround::cardTint);
}

} // namespace ZeriCardModel

ZeriCard::ZeriCard(const QString& title, const QString& systemImage, QWidget* content, const ZeriColor& accent,
                   double spacing, double padding, QWidget* parent)
    : ZeriGlassSurface(Kind::card, parent)
    , accent_(accent)
    , spacing_(spacing)
    , padding_(padding)
    , label_(new ZeriLabel(systemImage, title, zeriFont(ZeriTextStyle::headline), this))
    , layout_(new QVBoxLayout(this))
{
    // As wide as offered, as tall as its label and content.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Added before setContent runs, so the label stays first in the layout and the content sits
    // below it.
    layout_->addWidget(label_, 0, Qt::AlignLeft);
    setSpacing(spacing);
    setPadding(padding);
    setAccent(accent);
    setContent(content);
}

QString ZeriCard::title() const
{
    return label_->text();
}

QString ZeriCard::systemImage() const
{
    return label_->symbol();
}

void ZeriCard::setAccent(const ZeriColor& accent)
{
    accent_ = accent;
    label_->setColor(ZeriCardModel::labelColor(accent));
    setTint(ZeriCardModel::surfaceTint(accent));
}

void ZeriCard::setSpacing(double spacing)
{
    spacing_ = spacing;
    layout_->setSpacing(int(std::lround(spacing)));
}

void ZeriCard::setPadding(double padding)
{
    padding_ = padding;
    const int m = int(std::lround(padding));
    layout_->setContentsMargins(m, m, m, m);
}

void ZeriCard::setContent(QWidget* content)
{
    if (content_ == content)
        return;
    // Removed from the layout before deleteLater, so the old content stops taking space at once
    // though it is destroyed later.
    if (content_) {
        layout_->removeWidget(content_);
        content_->deleteLater();
    }
    content_ = content;
    if (content_)
        layout_->addWidget(content_);
}

} // namespace tavirel
