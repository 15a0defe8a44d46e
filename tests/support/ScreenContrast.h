#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace tavirel::testing {

// What lies behind a see-through window on a desktop.
enum class Backdrop { white, black, grey, stripes };
QString backdropName(Backdrop backdrop);

// A plain full-screen window standing for the desktop under Xvfb: one colour, or loud vertical colour
// bands 120 pixels wide (red, green, blue, yellow, magenta, cyan, repeated). Shown at once; windows
// shown after it lie above it.
std::unique_ptr<QWidget> showBackdropWindow(Backdrop backdrop);

// The whole screen as the X server shows it, once two grabs in a row agree within `area` (all of it when
// empty), so that the compositor has caught up with what was just shown or changed; given `unlike` (a
// whole-screen grab), once that area also differs from it. At most five seconds.
QImage grabSettledScreen(const QImage& unlike = { }, const QRect& area = { });

// Contrast ratio of two opaque colours by relative luminance, 1 to 21.
double contrastRatio(const QColor& a, const QColor& b);

// The strongest contrast of a drawn mark against what is drawn around it inside `box`: each line of
// the box (a column for Qt::Vertical, a row for Qt::Horizontal) is taken on its own, its median pixel
// stands for the surface there and its pixel furthest from that for the mark. Lines running along
// vertical stripes keep one backdrop colour each, so a stripe edge inside the box reads as no mark.
// The box must be mostly surface: the mark covers less than half of each line.
double markContrast(const QImage& screen, const QRect& box, Qt::Orientation lines = Qt::Vertical);

// The strongest contrast of a mark found by taking it away: `with` and `without` are the same screen
// area grabbed with the mark shown and with it hidden (its place kept), and every pixel that differs is
// compared with the pixel drawn there without the mark.
// `brightest`, when given, receives the highest channel value among the mark's differing pixels (how
// bright a light mark is drawn).
double markContrast(const QImage& with, const QImage& without, int* brightest = nullptr);

// `mark` (a widget in a shown window) on the screen as the X server shows it, grabbed once as it is and
// once hidden with its place kept, then its contrast as above. `mark` ends shown.
double shownMarkContrast(QWidget* mark, int* brightest = nullptr);

} // namespace tavirel::testing
