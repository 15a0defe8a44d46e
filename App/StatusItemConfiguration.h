#pragma once

#include <QIcon>
#include <QString>

namespace tavirel {

// The tray icon's look.
namespace StatusItemConfiguration {

inline constexpr double symbolPointSize = 19;
inline constexpr int imageSize = 20;

constexpr double opacity(bool isEnabled)
{
    return isEnabled ? 1.0 : 0.35;
}

inline QString toolTip(bool isEnabled)
{
    return isEnabled ? QStringLiteral("Tavirel") : QStringLiteral("Tavirel — Off");
}

// The symbol the icon shows: "dial.fill", else "dial.medium", else none (a blank image).
QString symbolName();

// The dial symbol at `opacity`, in the desktop's text colour with a thin rim of the opposite
// colour, so that it reads on light and dark panels alike; drawn at the sizes trays ask for.
QIcon statusImage(double opacity);

} // namespace StatusItemConfiguration

} // namespace tavirel
