/*
 * Resolves the mock-up's named colours against the dark scheme palette, so each stays dark
 * whatever scheme the app uses, and builds greys and alpha variants from plain components.
 */
#include "Views/Lab/MockupColors.h"

#include "Views/Kit/ZeriColor.h"
#include "Views/Kit/ZeriColorScheme.h"

namespace tavirel {

namespace {

// Each named colour is resolved here against a dark palette made for that call.
QColor dark(const ZeriColor& colour)
{
    return colour.resolve(zeriSchemePalette(ZeriColorScheme::dark));
}

} // namespace

QColor MockupColors::controlAccent()
{
    return dark(ZeriColor::accent());
}

QColor MockupColors::systemBlue()
{
    return dark(ZeriColor::blue());
}

QColor MockupColors::systemGreen()
{
    return dark(ZeriColor::green());
}

QColor MockupColors::systemIndigo()
{
    return dark(ZeriColor::indigo());
}

QColor MockupColors::label()
{
    return dark(ZeriColor::primary());
}

QColor MockupColors::secondaryLabel()
{
    return dark(ZeriColor::secondary());
}

QColor MockupColors::tertiaryLabel()
{
    // Built from the primary colour with opacity 0.25 rather than from a scheme colour of its own.
    return dark(ZeriColor::primary().opacity(0.25));
}

QColor MockupColors::separator()
{
    return dark(ZeriColor::separator());
}

QColor MockupColors::white(double level, double alpha)
{
    // Equal components give a neutral grey: level 0.16 is a dark grey, level 1 is white.
    return QColor::fromRgbF(float(level), float(level), float(level), float(alpha));
}

QColor MockupColors::withAlpha(QColor colour, double alpha)
{
    // Only the alpha changes; the argument is taken by value, so the caller's colour stays as it
    // was.
    colour.setAlphaF(float(alpha));
    return colour;
}

} // namespace tavirel
