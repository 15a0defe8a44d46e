#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QString>

#include <span>

class QPainter;

namespace tavirel {

// Shapes we draw ourselves: for symbols no icon theme has, and in place of any icon the installed
// theme lacks (so a symbol never shows as an empty square).
enum class SymbolGlyph {
    generic,
    chevronLeft,
    chevronRight,
    chevronDown,
    chevronUpDown,
    arrowLeft,
    arrowRight,
    arrowUp,
    arrowDown,
    xmark,
    checkmark,
    circle,
    halfFilledCircle,
    dial,
    barChart,
    playPause,
    screenPosition,
};

// Where a screen-position glyph marks the screen; the order of the overlay positions.
enum class ScreenPositionMark { bottom, center, top, topLeading, topTrailing, bottomLeading, bottomTrailing };

struct SymbolEntry {
    const char* symbol;   // the program's symbol name, e.g. "speaker.wave.2.fill"
    const char* iconName; // freedesktop icon name; empty when we always draw the glyph ourselves
    SymbolGlyph glyph;    // drawn when the theme lacks iconName
    ScreenPositionMark position = ScreenPositionMark::bottom; // only for SymbolGlyph::screenPosition
};

// Every symbol name the program shows, mapped to the freedesktop icon theme (Adwaita as the
// fallback theme). Symbolic icons are single-coloured, so they are recoloured to the caller's colour.
// Main thread only (icons and pixmaps are GUI objects).
class SymbolCatalog {
public:
    static constexpr const char* fallbackThemeName = "Adwaita";

    // Makes Adwaita the fallback icon theme and adds the freedesktop icon folders to the search
    // path. Done by the first symbol drawn; call it earlier to have menus and tray icons follow.
    static void installFallbackTheme();

    // The program's own icon (resources/tavirel.svg, compiled into the application).
    static QIcon applicationIcon();

    static std::span<const SymbolEntry> entries();
    // The table's entry, or null for a name the table does not know.
    static const SymbolEntry* entry(const QString& symbol);
    // The freedesktop name, or empty (unknown symbol, or one we always draw).
    static QString iconName(const QString& symbol);
    // True when the current icon theme (or its fallback) provides the symbol's icon.
    static bool themeHasIcon(const QString& symbol);

    // The symbol in `colour`, fitted into `size` (device-independent pixels). A symbol the theme
    // lacks, or the table does not know, is drawn; each such name is logged once.
    static QPixmap pixmap(const QString& symbol, const QSizeF& size, const QColor& colour,
                          qreal devicePixelRatio = 1.0);
    static void paint(QPainter& painter, const QRectF& rect, const QString& symbol, const QColor& colour);
    // An icon of the symbol in `colour` (for menus, tray items and buttons that take a QIcon).
    static QIcon icon(const QString& symbol, const QColor& colour);

    // Draws one of our own glyphs into `rect` (kept square, centred).
    static void drawGlyph(QPainter& painter, const QRectF& rect, SymbolGlyph glyph, const QColor& colour,
                          ScreenPositionMark position = ScreenPositionMark::bottom);
};

} // namespace tavirel
