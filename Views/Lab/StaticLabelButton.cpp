/*
 * A mock-up button that takes neither the mouse nor focus, so it only displays.
 */
#include "Views/Lab/StaticLabelButton.h"

namespace tavirel {

StaticLabelButton::StaticLabelButton(const QRect& frame, QWidget* parent) : MockupButton(frame, parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

} // namespace tavirel
