#include "Views/Popover/SubPageFrame.h"

#include "Views/Kit/GlassSurfaceLook.h"
#include "Views/Kit/ZeriText.h"
#include "Views/Kit/ZeriTextStyle.h"
#include "Views/Popover/CappedScrollArea.h"
#include "Views/Popover/GlassCircleSymbol.h"
#include "Views/Popover/PopoverDivider.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tavirel {

SubPageFrame::SubPageFrame(const QString& title, const std::optional<QString>& subtitle, const QString& systemImage,
                           QWidget* content, std::function<void()> onBack, QWidget* accessory, QWidget* parent)
    : QWidget(parent)
    , accessory_(accessory)
    , content_(content)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(14);

    header_ = new QWidget(this);
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    back_ = new GlassCircleSymbol(QStringLiteral("chevron.left"), 40, 15, ZeriColor::primary(), std::nullopt, true, header_);
    back_->setAccessibleName(QStringLiteral("Back"));
    connect(back_, &QAbstractButton::clicked, this, [onBack = std::move(onBack)] {
        if (onBack)
            onBack();
    });
    row->addWidget(back_, 0, Qt::AlignVCenter);
    symbol_ = new GlassCircleSymbol(systemImage, 44, 20, ZeriColor::accent(), ZeriHeaderGlass::tint, false, header_);
    row->addWidget(symbol_, 0, Qt::AlignVCenter);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(3);
    title_ = new ZeriText(title, zeriFont(ZeriTextStyle::headline), ZeriColor::primary(), header_);
    title_->setMaximumLines(1);
    title_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); // its ideal size, never squeezed
    titles->addWidget(title_);
    if (subtitle) {
        subtitle_ = new ZeriText(*subtitle, zeriFont(ZeriTextStyle::caption), ZeriColor::secondary(), header_);
        subtitle_->setMaximumLines(1);
        subtitle_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed); // cut to one line
        subtitle_->setMinimumWidth(0);
        titles->addWidget(subtitle_);
    }
    row->addLayout(titles, 1);
    if (accessory)
        row->addWidget(accessory, 0, Qt::AlignVCenter);
    column->addWidget(header_);

    column->addWidget(new PopoverDivider(Qt::Horizontal, this));
    if (content)
        content->setSizePolicy(QSizePolicy::Expanding, content->sizePolicy().verticalPolicy());
    column->addWidget(new CappedScrollArea(content ? content : new QWidget, bodyMaximumHeight, this));
    column->addStretch(1);
}

} // namespace tavirel
