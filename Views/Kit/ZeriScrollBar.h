#pragma once

#include <QColor>

class QAbstractScrollArea;
class QPalette;
class QScrollBar;

namespace tavirel {

// The kit's scroll bar: a quiet groove the whole length of the bar and a thumb that stands out from it
// as every mark of the kit does (ZeriColor's rule: at least 3:1 from its ground), the thumb the stronger
// of the two in a light and a dark palette, whatever the look's ground under the groove. No arrow
// buttons: the groove and the thumb take the whole bar. Colours follow the bar's palette at each paint.
namespace ZeriScrollBar {

// Gives `area`'s two scroll bars, or `bar`, the kit's look.
void apply(QAbstractScrollArea* area);
void apply(QScrollBar* bar);

// The groove, translucent over the look's ground.
QColor grooveColour(const QPalette& palette);
// The thumb, opaque: a neutral mark that stands at least 3:1 from the groove over every ground of the
// palette's looks (ZeriGround::markGrounds) and from those grounds themselves.
QColor thumbColour(const QPalette& palette);

} // namespace ZeriScrollBar

} // namespace tavirel
