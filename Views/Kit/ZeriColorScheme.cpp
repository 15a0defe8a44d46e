/*
 * Builds two fixed palettes, light and dark, each once on its first use, and returns a reference
 * to the one asked for. Active, inactive and disabled groups all get the same colours, so a
 * widget's colours do not change when its window loses focus or the widget is disabled.
 */
#include "Views/Kit/ZeriColorScheme.h"

namespace tavirel {

namespace {

QPalette makePalette(const QColor& window, const QColor& text, const QColor& base, const QColor& button)
{
    QPalette palette;
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
        palette.setColor(group, QPalette::Window, window);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Base, base);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::Button, button);
        palette.setColor(group, QPalette::ButtonText, text);
        // The highlight depends on how light the window colour is: the dark scheme's window (30,
        // 30, 30) is below 0.5, so it takes (10, 132, 255); the light scheme's (236, 236, 236)
        // takes (0, 122, 255).
        palette.setColor(group, QPalette::Highlight, window.lightnessF() < 0.5 ? QColor(10, 132, 255) : QColor(0, 122, 255));
        palette.setColor(group, QPalette::HighlightedText, QColor(255, 255, 255));
    }
    return palette;
}

} // namespace

const QPalette& zeriSchemePalette(ZeriColorScheme scheme)
{
    static const QPalette light = makePalette(QColor(236, 236, 236), QColor(0, 0, 0), QColor(255, 255, 255), QColor(255, 255, 255));
    static const QPalette dark = makePalette(QColor(30, 30, 30), QColor(255, 255, 255), QColor(28, 28, 30), QColor(58, 58, 60));
    // Any value other than dark gets the light palette.
    return scheme == ZeriColorScheme::dark ? dark : light;
}

} // namespace tavirel
