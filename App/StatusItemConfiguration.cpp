/*
 * Builds the tray icon. It takes the first dial symbol the catalog has and paints it at each tray
 * size in the palette's text colour. The symbol sits over a rim of the opposite tone, and the
 * whole image is then repainted at the requested opacity.
 */
#include "App/StatusItemConfiguration.h"

#include "Platform/Appearance/SymbolCatalog.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

namespace tavirel::StatusItemConfiguration {

QString symbolName()
{
    // The fill variant wins when both exist; with neither, every size stays transparent.
    for (const char* name : { "dial.fill", "dial.medium" })
        if (SymbolCatalog::entry(QString::fromLatin1(name)))
            return QString::fromLatin1(name);
    return { };
}

QIcon statusImage(double opacity)
{
    const QString symbol = symbolName();
    const QPalette palette = QGuiApplication::palette();
    const QColor ink = palette.color(QPalette::WindowText);
    // Lightness above 127 means light ink, so the rim is half-transparent black; dark ink gets
    // white.
    const QColor rim = ink.lightness() > 127 ? QColor(0, 0, 0, 150) : QColor(255, 255, 255, 150);
    QIcon icon;
    for (const int side : { 16, imageSize, 22, 24, 32, 40, 48 }) {
        QPixmap full(side, side);
        full.fill(Qt::transparent);
        if (!symbol.isEmpty()) {
            QPainter painter(&full);
            painter.setRenderHint(QPainter::Antialiasing);
            // The symbol fills the image the way a 19-point symbol fills a 20-point square.
            const double glyph = side * symbolPointSize / imageSize;
            const QRectF box((side - glyph) / 2, (side - glyph) / 2, glyph, glyph);
            // The symbol shifted one pixel in four directions, then overdrawn by the ink, leaves a
            // one-pixel outline.
            for (const QPointF offset : { QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1) })
                SymbolCatalog::paint(painter, box.translated(offset), symbol, rim);
            SymbolCatalog::paint(painter, box, symbol, ink);
        }
        // The whole image, rim included, takes the opacity.
        QPixmap dimmed(side, side);
        dimmed.fill(Qt::transparent);
        {
            QPainter painter(&dimmed);
            painter.setOpacity(opacity);
            painter.drawPixmap(0, 0, full);
        }
        icon.addPixmap(dimmed);
    }
    return icon;
}

} // namespace tavirel::StatusItemConfiguration
