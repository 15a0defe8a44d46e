#include "Views/Kit/ZeriText.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>

namespace tavirel {

ZeriText::ZeriText(const QString& text, const QFont& font, const ZeriColor& colour, QWidget* parent)
    : QLabel(parent), colour_(colour)
{
    setTextFormat(Qt::PlainText);
    setFont(font);
    setText(text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    applyColor();
}

void ZeriText::setColor(const ZeriColor& colour)
{
    colour_ = colour;
    applyColor();
}

QColor ZeriText::resolvedColor() const
{
    // Against the parent's palette: our own carries the resolved colour already.
    return colour_.resolve(parentWidget() ? parentWidget()->palette() : QApplication::palette());
}

void ZeriText::setWrapping(bool wraps)
{
    setWordWrap(wraps);
    QSizePolicy policy(QSizePolicy::Preferred, wraps ? QSizePolicy::Minimum : QSizePolicy::Fixed);
    policy.setHeightForWidth(wraps);
    setSizePolicy(policy);
}

void ZeriText::setMaximumLines(int lines)
{
    maximumLines_ = lines;
    setMaximumHeight(lines > 0 ? QFontMetrics(font()).lineSpacing() * lines : QWIDGETSIZE_MAX);
}

void ZeriText::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::PaletteChange)
        applyColor(); // our own setPalette below ends here too, and changes nothing the second time
    else if (event->type() == QEvent::FontChange && maximumLines_ > 0)
        setMaximumLines(maximumLines_);
}

void ZeriText::applyColor()
{
    const QColor colour = resolvedColor();
    if (palette().color(QPalette::WindowText) == colour)
        return;
    // Only the text role is ours; every other role keeps following the parent.
    QPalette own;
    own.setColor(QPalette::WindowText, colour);
    setPalette(own);
}

} // namespace tavirel
