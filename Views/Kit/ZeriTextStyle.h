#pragma once

#include <QFont>

namespace tavirel {

// The text styles the views are written in. Sizes are in device-independent pixels (the kit's
// "points"), so text keeps its proportions to the kit's shapes whatever the screen's DPI setting.
enum class ZeriTextStyle { largeTitle, title, title2, title3, headline, body, callout, subheadline, footnote, caption, caption2 };

struct ZeriTextStyleMetrics {
    qreal pixelSize;
    QFont::Weight weight;
};

ZeriTextStyleMetrics zeriTextStyleMetrics(ZeriTextStyle style);

// The application font in the style's size and weight.
QFont zeriFont(ZeriTextStyle style);
QFont zeriFont(ZeriTextStyle style, QFont::Weight weight);
// The application font at an explicit size ("the system font at 11, semibold").
QFont zeriSystemFont(qreal pixelSize, QFont::Weight weight = QFont::Normal);

} // namespace tavirel
