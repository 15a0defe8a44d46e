#pragma once

// Light marks read off a picture (a symbol, a key's name) and compared in shape: each is cropped to
// where its ink is and scaled to one size, so that marks drawn at different sizes or places compare.

#include <QImage>
#include <QRect>

namespace tavirel::test {

constexpr int inkSide = 48;

// A mark's ink: where the picture is light, cropped to where it is and scaled to inkSide × inkSide;
// empty where nothing is light.
inline QImage symbolInk(const QImage& picture)
{
    QImage mask(picture.size(), QImage::Format_Grayscale8);
    QRect bounds;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            const bool ink = qAlpha(pixel) > 128 && qGray(pixel) > 110;
            mask.setPixel(x, y, ink ? 0xffffffff : 0xff000000);
            if (ink)
                bounds |= QRect(x, y, 1, 1);
        }
    if (bounds.isEmpty())
        return { };
    return mask.copy(bounds).scaled(inkSide, inkSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// How alike two inks are: the share of their ink that they have in common (0 to 1).
inline double likeness(const QImage& a, const QImage& b)
{
    if (a.isNull() || b.isNull())
        return 0;
    int both = 0, either = 0;
    for (int y = 0; y < inkSide; ++y)
        for (int x = 0; x < inkSide; ++x) {
            const bool inA = qGray(a.pixel(x, y)) > 127, inB = qGray(b.pixel(x, y)) > 127;
            both += inA && inB;
            either += inA || inB;
        }
    return either ? double(both) / either : 0;
}

} // namespace tavirel::test
