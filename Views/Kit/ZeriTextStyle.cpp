/*
 * Maps each text style to a pixel size and weight, and builds fonts from the application font at
 * that size. Both zeriFont overloads go through zeriTextStyleMetrics and then zeriSystemFont, so
 * every font keeps the application's family and changes only in size and weight.
 */
#include "Views/Kit/ZeriTextStyle.h"

#include <QGuiApplication>

namespace tavirel {

ZeriTextStyleMetrics zeriTextStyleMetrics(ZeriTextStyle style)
{
    switch (style) {
    case ZeriTextStyle::largeTitle:
        return { 26, QFont::Normal };
    case ZeriTextStyle::title:
        return { 22, QFont::Normal };
    case ZeriTextStyle::title2:
        return { 17, QFont::Normal };
    case ZeriTextStyle::title3:
        return { 15, QFont::Normal };
    case ZeriTextStyle::headline:
        return { 13, QFont::DemiBold };
    case ZeriTextStyle::body:
        return { 13, QFont::Normal };
    case ZeriTextStyle::callout:
        return { 12, QFont::Normal };
    case ZeriTextStyle::subheadline:
        return { 11, QFont::Normal };
    case ZeriTextStyle::footnote:
        return { 10, QFont::Normal };
    case ZeriTextStyle::caption:
        return { 10, QFont::Normal };
    case ZeriTextStyle::caption2:
        return { 10, QFont::Normal };
    }
    // Reached only when the style holds a value outside the listed cases, such as a cast integer;
    // it falls back to the body metrics.
    return { 13, QFont::Normal };
}

QFont zeriFont(ZeriTextStyle style)
{
    const auto m = zeriTextStyleMetrics(style);
    return zeriSystemFont(m.pixelSize, m.weight);
}

QFont zeriFont(ZeriTextStyle style, QFont::Weight weight)
{
    return zeriSystemFont(zeriTextStyleMetrics(style).pixelSize, weight);
}

QFont zeriSystemFont(qreal pixelSize, QFont::Weight weight)
{
    QFont font = QGuiApplication::font();
    // Rounds to whole pixels and keeps the size at 1 or more, because QFont ignores a pixel size
    // that is not positive. For example, 0.4 rounds to 0 and becomes 1.
    font.setPixelSize(std::max(1, qRound(pixelSize)));
    font.setWeight(weight);
    return font;
}

} // namespace tavirel
