/*
 * A symbol image view whose mouse events all pass to the widget underneath.
 */
#include "Views/Lab/HitlessImageView.h"

namespace tavirel {

HitlessImageView::HitlessImageView(const QRect& frame, QWidget* parent) : SymbolImageView(frame, parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

} // namespace tavirel
