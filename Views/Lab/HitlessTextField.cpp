/*
 * Builds a plain-text, hit-less label at a given frame and recolours its text through its own
 * palette.
 */
#include "Views/Lab/HitlessTextField.h"

#include "Views/Kit/ZeriTextStyle.h"
#include "Views/Lab/MockupColors.h"

namespace tavirel {

HitlessTextField::HitlessTextField(const QString& text, const QRect& frame, QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    setGeometry(frame);
    setFont(zeriSystemFont(13));
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Mouse events pass through, so a button lying beneath the label still gets the click.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setTextColor(MockupColors::label());
}

void HitlessTextField::setTextColor(const QColor& colour)
{
    // Only the WindowText role changes; every other role keeps its current value.
    QPalette own = palette();
    own.setColor(QPalette::WindowText, colour);
    setPalette(own);
}

} // namespace tavirel
