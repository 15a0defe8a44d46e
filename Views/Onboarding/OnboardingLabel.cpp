/*
 * Configures a plain-text label in the tour palette. A wrapping label is pinned to one fixed width
 * and reports, as its size hint, the height its wrapped lines need at that width, so layouts never
 * negotiate its width.
 */
#include "Views/Onboarding/OnboardingLabel.h"

#include "Views/Onboarding/OnboardingPalette.h"

namespace tavirel {

OnboardingLabel::OnboardingLabel(const QString& text, const QFont& font, const QColor& colour, Qt::Alignment alignment,
                                 bool wraps, QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setFont(font);
    setAlignment(alignment);
    setWordWrap(wraps);
    setPalette(OnboardingPalette::palette());
    setColour(colour);
    setText(text);
}

void OnboardingLabel::setWrapWidth(int width)
{
    wrapWidth_ = width;
    setFixedWidth(width);
    updateGeometry();
}

QSize OnboardingLabel::sizeHint() const
{
    // With no wrap width, or with wrapping off, QLabel's own hint applies.
    if (wrapWidth_ <= 0 || !wordWrap())
        return QLabel::sizeHint();
    return QSize(wrapWidth_, QLabel::heightForWidth(wrapWidth_));
}

bool OnboardingLabel::hasHeightForWidth() const
{
    // Once a wrap width is set this reports no height-for-width, so layouts take the height from
    // sizeHint, which is computed for wrapWidth_.
    return wrapWidth_ <= 0 && QLabel::hasHeightForWidth();
}

QSize OnboardingLabel::minimumSizeHint() const
{
    if (wrapWidth_ <= 0 || !wordWrap())
        return QLabel::minimumSizeHint();
    return sizeHint();
}

void OnboardingLabel::setColour(const QColor& colour)
{
    colour_ = colour;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colour);
    // The disabled group gets the same colour, so a disabled label does not dim.
    p.setColor(QPalette::Disabled, QPalette::WindowText, colour);
    setPalette(p);
}

} // namespace tavirel
