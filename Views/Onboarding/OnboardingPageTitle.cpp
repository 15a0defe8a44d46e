/*
 * Creates three OnboardingLabels in a zero-margin column, 9 points apart and each centred across.
 * The title wraps within the smaller of titleWidth and availableWidth, and the detail wraps within
 * availableWidth. Its fixed wrap widths mean the detail's height follows its lines rather than
 * cutting them off. The setters replace only the text; widths stay as built.
 */
#include "Views/Onboarding/OnboardingPageTitle.h"

#include "Views/Onboarding/OnboardingLabel.h"
#include "Views/Onboarding/OnboardingPalette.h"
#include "Views/Kit/ZeriTextStyle.h"

#include <QVBoxLayout>

#include <algorithm>

namespace tavirel {

OnboardingPageTitle::OnboardingPageTitle(const QString& eyebrow, const QString& title, const QString& detail,
                                         double titleWidth, int availableWidth, QWidget* parent)
    : QWidget(parent)
{
    QFont eyebrowFont = zeriSystemFont(15, QFont::Bold);
    // Adds 3 points of extra space between letters, giving the eyebrow its tracked look.
    eyebrowFont.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    eyebrow_ = new OnboardingLabel(eyebrow, eyebrowFont, OnboardingPalette::color(ZeriColor::cyan()), Qt::AlignCenter);
    title_ = new OnboardingLabel(title, zeriSystemFont(39, QFont::Bold), OnboardingPalette::primary(), Qt::AlignCenter,
                                 true);
    // Example: with the defaults, min(820, 1100) gives 820. If the page offers only 700, the title
    // wraps at 700 instead.
    title_->setWrapWidth(std::min(static_cast<int>(titleWidth), availableWidth));
    detail_ = new OnboardingLabel(detail, zeriSystemFont(17, QFont::Normal), OnboardingPalette::secondary(),
                                  Qt::AlignCenter, true);
    detail_->setWrapWidth(availableWidth);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->addWidget(eyebrow_, 0, Qt::AlignHCenter);
    layout->addWidget(title_, 0, Qt::AlignHCenter);
    layout->addWidget(detail_, 0, Qt::AlignHCenter);
}

void OnboardingPageTitle::setTitle(const QString& title)
{
    // The wrap width set in the constructor still holds, so a longer title grows in height, not
    // width.
    title_->setText(title);
}

void OnboardingPageTitle::setDetail(const QString& detail)
{
    detail_->setText(detail);
}

QString OnboardingPageTitle::eyebrow() const
{
    return eyebrow_->text();
}

QString OnboardingPageTitle::title() const
{
    return title_->text();
}

QString OnboardingPageTitle::detail() const
{
    return detail_->text();
}

} // namespace tavirel
