/*
 * Builds the tour's single fixed dark palette once and offers small helpers that make colours from
 * float components or from another colour at a new opacity. Every caller of palette() gets the
 * same object.
 */
#include "Views/Onboarding/OnboardingPalette.h"

namespace tavirel {

// Components are expected in 0 to 1 and are narrowed to float, the type QColor::fromRgbF takes.
QColor OnboardingPalette::srgb(double red, double green, double blue, double alpha)
{
    return QColor::fromRgbF(static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue),
                            static_cast<float>(alpha));
}

// The colour is taken by value, so only the copy's alpha changes and the caller's colour stays as
// it was.
QColor OnboardingPalette::withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(static_cast<float>(alpha));
    return colour;
}

const QPalette& OnboardingPalette::palette()
{
    // A function-local static is built on the first call only, so the lambda runs once and later
    // calls return a reference to the same palette.
    static const QPalette dark = [] {
        QPalette p;
        const QColor white(255, 255, 255);
        const QColor black(0, 0, 0);
        // Active and Inactive get the same colours, so the tour looks the same whether or not its
        // window has focus.
        for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive }) {
            p.setColor(group, QPalette::Window, black);
            p.setColor(group, QPalette::WindowText, white);
            p.setColor(group, QPalette::Base, QColor(28, 28, 30));
            p.setColor(group, QPalette::AlternateBase, QColor(36, 36, 38));
            p.setColor(group, QPalette::Text, white);
            p.setColor(group, QPalette::Button, QColor(58, 58, 60));
            p.setColor(group, QPalette::ButtonText, white);
            p.setColor(group, QPalette::Highlight, QColor(10, 132, 255));
            p.setColor(group, QPalette::HighlightedText, white);
            p.setColor(group, QPalette::ToolTipBase, QColor(44, 44, 46));
            p.setColor(group, QPalette::ToolTipText, white);
            p.setColor(group, QPalette::PlaceholderText, QColor(255, 255, 255, 90));
        }
        // Only these roles are set for Disabled; any other disabled role keeps QPalette's default.
        const QColor dimmed(255, 255, 255, 100);
        p.setColor(QPalette::Disabled, QPalette::Window, black);
        p.setColor(QPalette::Disabled, QPalette::WindowText, dimmed);
        p.setColor(QPalette::Disabled, QPalette::Text, dimmed);
        p.setColor(QPalette::Disabled, QPalette::ButtonText, dimmed);
        p.setColor(QPalette::Disabled, QPalette::Button, QColor(44, 44, 46));
        p.setColor(QPalette::Disabled, QPalette::Base, QColor(28, 28, 30));
        p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(10, 132, 255, 110));
        return p;
    }();
    return dark;
}

} // namespace tavirel
