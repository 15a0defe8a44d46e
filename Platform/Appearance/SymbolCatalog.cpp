/*
 * Turns symbol names into pictures. A fixed table maps each name to a freedesktop icon name and to
 * a glyph this file can draw. paint tries the table, then the icon theme, then the drawn glyph.
 * Themed icons are recoloured through their alpha, and drawn glyphs are scaled into the largest
 * centred square. Before the first theme lookup, the freedesktop icon folders and a fallback theme
 * are installed once. Each name found missing from the table or the theme is logged only the first
 * time.
 */
#include "Platform/Appearance/SymbolCatalog.h"

#include "Platform/Log/Log.h"

#include <QDir>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>
#include <set>

namespace tavirel {

namespace {

using G = SymbolGlyph;
using P = ScreenPositionMark;

// One row per symbol name the program shows anywhere. An empty icon name means no freedesktop icon
// says the same thing (where on the screen, a turning dial, play-and-pause in one, a half-filled
// circle), so we draw it.
constexpr SymbolEntry symbolTable[] = {
    { "speaker.wave.2.fill", "audio-volume-high-symbolic", G::generic },
    { "speaker.plus.fill", "audio-volume-high-symbolic", G::generic },
    { "speaker.minus.fill", "audio-volume-low-symbolic", G::generic },
    { "speaker.slash.fill", "audio-volume-muted-symbolic", G::generic },
    { "sun.max.fill", "display-brightness-symbolic", G::generic },
    { "keyboard", "input-keyboard-symbolic", G::generic },
    { "keyboard.fill", "input-keyboard-symbolic", G::generic },
    { "keyboard.badge.ellipsis", "preferences-desktop-keyboard-shortcuts-symbolic", G::generic },
    { "command", "preferences-desktop-keyboard-shortcuts-symbolic", G::generic },
    { "option", "input-keyboard-symbolic", G::generic },
    { "shift", "go-up-symbolic", G::arrowUp },
    { "minus.circle", "list-remove-symbolic", G::circle },
    { "arrow.left", "go-previous-symbolic", G::arrowLeft },
    { "arrow.right", "go-next-symbolic", G::arrowRight },
    { "arrow.up", "go-up-symbolic", G::arrowUp },
    { "arrow.down", "go-down-symbolic", G::arrowDown },
    { "arrow.clockwise", "view-refresh-symbolic", G::generic },
    { "arrow.down.circle", "software-update-available-symbolic", G::arrowDown },
    { "arrow.up.right.square", "go-jump-symbolic", G::arrowRight },
    { "arrow.triangle.2.circlepath", "emblem-synchronizing-symbolic", G::generic },
    { "rotate.3d", "object-rotate-right-symbolic", G::generic },
    { "lock.fill", "system-lock-screen-symbolic", G::generic },
    { "playpause.fill", "", G::playPause },
    { "play.fill", "media-playback-start-symbolic", G::arrowRight },
    { "pause.fill", "media-playback-pause-symbolic", G::generic },
    { "pause.circle", "media-playback-pause-symbolic", G::circle },
    { "checkmark.circle", "emblem-ok-symbolic", G::checkmark },
    { "checkmark.circle.fill", "emblem-ok-symbolic", G::checkmark },
    { "circle.dotted", "radio-symbolic", G::circle },
    { "circle.dashed", "radio-symbolic", G::circle },
    { "circle.fill", "media-record-symbolic", G::circle },
    { "circle.lefthalf.filled", "", G::halfFilledCircle },
    { "dial.fill", "", G::dial },
    { "dial.medium", "", G::dial },
    { "dial.medium.fill", "", G::dial },
    { "gearshape", "emblem-system-symbolic", G::generic },
    { "gearshape.fill", "emblem-system-symbolic", G::generic },
    { "square.on.square.dashed", "window-restore-symbolic", G::generic },
    { "square.and.arrow.up", "send-to-symbolic", G::arrowUp },
    { "rectangle.bottomthird.inset.filled", "", G::screenPosition, P::bottom },
    { "rectangle.center.inset.filled", "", G::screenPosition, P::center },
    { "rectangle.topthird.inset.filled", "", G::screenPosition, P::top },
    { "rectangle.inset.topleft.filled", "", G::screenPosition, P::topLeading },
    { "rectangle.inset.topright.filled", "", G::screenPosition, P::topTrailing },
    { "rectangle.inset.bottomleft.filled", "", G::screenPosition, P::bottomLeading },
    { "rectangle.inset.bottomright.filled", "", G::screenPosition, P::bottomTrailing },
    { "chevron.left", "pan-start-symbolic", G::chevronLeft },
    { "chevron.right", "pan-end-symbolic", G::chevronRight },
    { "chevron.down", "pan-down-symbolic", G::chevronDown },
    { "chevron.up.chevron.down", "", G::chevronUpDown },
    { "chart.bar.xaxis", "", G::barChart },
    { "chart.bar.fill", "", G::barChart },
    { "info.circle", "dialog-information-symbolic", G::circle },
    { "info.circle.fill", "dialog-information-symbolic", G::circle },
    { "exclamationmark.triangle", "dialog-warning-symbolic", G::generic },
    { "exclamationmark.triangle.fill", "dialog-warning-symbolic", G::generic },
    { "exclamationmark.shield.fill", "security-low-symbolic", G::generic },
    { "hand.tap", "input-touchpad-symbolic", G::generic },
    { "hand.tap.fill", "input-touchpad-symbolic", G::generic },
    { "photo.on.rectangle", "image-x-generic-symbolic", G::generic },
    { "macwindow", "window-new-symbolic", G::generic },
    { "power", "system-shutdown-symbolic", G::generic },
    { "xmark", "window-close-symbolic", G::xmark },
    { "trash", "user-trash-symbolic", G::generic },
    { "sum", "accessories-calculator-symbolic", G::generic },
    { "sparkles", "starred-symbolic", G::generic },
    { "shippingbox", "package-x-generic-symbolic", G::generic },
    { "externaldrive", "drive-harddisk-symbolic", G::generic },
    { "ellipsis", "view-more-horizontal-symbolic", G::generic },
    { "calendar", "x-office-calendar-symbolic", G::generic },
};

// Names already reported as missing, so each is logged once per process.
bool firstReport(const QString& name)
{
    // The mutex lets painting from more than one thread share the set.
    static QMutex mutex;
    static std::set<QString> reported;
    QMutexLocker lock(&mutex);
    // insert reports true only when the name was not yet there, so the first call for a name
    // answers true and every later one false.
    return reported.insert(name).second;
}

// Set by installFallbackTheme itself, so the lazy path below installs once.
bool themeInstalled = false;

void ensureTheme()
{
    // Called before every theme lookup, so callers need not install the theme first.
    if (!themeInstalled)
        SymbolCatalog::installFallbackTheme();
}

QRectF squareIn(const QRectF& rect)
{
    // The largest square centred in the rect: (0,0,40,20) gives side 20 at (10,0).
    const qreal side = std::min(rect.width(), rect.height());
    return QRectF(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
}

void drawChevron(QPainter& p, const QRectF& r, qreal angleDegrees, const QPen& pen)
{
    // A right-pointing chevron, turned about the centre.
    p.save();
    p.translate(r.center());
    p.rotate(angleDegrees);
    // Coordinates are fractions of the width around the centre. For a width of 20, the points are
    // (-3,-6.4), (3.4,0) and (-3,6.4). With y pointing down, 90 degrees turns it to point down,
    // 180 left and -90 up.
    const qreal s = r.width();
    QPainterPath path;
    path.moveTo(-0.15 * s, -0.32 * s);
    path.lineTo(0.17 * s, 0);
    path.lineTo(-0.15 * s, 0.32 * s);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.restore();
}

void drawArrow(QPainter& p, const QRectF& r, qreal angleDegrees, const QPen& pen)
{
    p.save();
    p.translate(r.center());
    p.rotate(angleDegrees);
    const qreal s = r.width();
    QPainterPath path;
    // The shaft runs from -0.34 to 0.32 of the width. The second moveTo starts the head as its own
    // subpath, so its lines are not joined to the shaft's start.
    path.moveTo(-0.34 * s, 0);
    path.lineTo(0.32 * s, 0);
    path.moveTo(0.04 * s, -0.28 * s);
    path.lineTo(0.32 * s, 0);
    path.lineTo(0.04 * s, 0.28 * s);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.restore();
}

} // namespace

QIcon SymbolCatalog::applicationIcon()
{
    // Read from the program's Qt resources, not from the icon theme.
    return QIcon(QStringLiteral(":/tavirel.svg"));
}

void SymbolCatalog::installFallbackTheme()
{
    // Set first so that ensureTheme never comes back here, even if a later step finds nothing.
    themeInstalled = true;
    // Platforms without a desktop theme plugin (offscreen, minimal) search only Qt's resources:
    // add the freedesktop icon folders, in the order the freedesktop icon theme rules give.
    QStringList paths = QIcon::themeSearchPaths();
    QStringList wanted;
    // XDG_DATA_HOME falls back to ~/.local/share when unset.
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"));
    wanted << QDir::homePath() + QStringLiteral("/.icons") << dataHome + QStringLiteral("/icons");
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    // An empty or unset XDG_DATA_DIRS falls back to the usual two system folders.
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    // Empty parts are skipped, so "/a::/b" adds only /a/icons and /b/icons.
    for (const QString& dir : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        wanted << dir + QStringLiteral("/icons");
    wanted << QStringLiteral("/usr/share/pixmaps");
    for (const QString& dir : wanted) {
        // Skips folders already listed, so calling this again adds nothing twice.
        if (!paths.contains(dir))
            paths << dir;
    }
    QIcon::setThemeSearchPaths(paths);
    QIcon::setFallbackThemeName(QString::fromLatin1(fallbackThemeName));
    // Without a desktop theme the fallback is never consulted; make it the theme itself.
    if (QIcon::themeName().isEmpty())
        QIcon::setThemeName(QString::fromLatin1(fallbackThemeName));
}

std::span<const SymbolEntry> SymbolCatalog::entries()
{
    // Spans the whole table in its own order.
    return { symbolTable, std::size(symbolTable) };
}

const SymbolEntry* SymbolCatalog::entry(const QString& symbol)
{
    // A linear, exact and case-sensitive scan. The returned pointer points into the static table
    // and stays valid for the life of the program.
    for (const SymbolEntry& e : symbolTable) {
        if (symbol == QLatin1String(e.symbol))
            return &e;
    }
    return nullptr;
}

QString SymbolCatalog::iconName(const QString& symbol)
{
    const SymbolEntry* e = entry(symbol);
    // Empty both for unknown symbols and for symbols that are only drawn.
    return e ? QString::fromLatin1(e->iconName) : QString();
}

bool SymbolCatalog::themeHasIcon(const QString& symbol)
{
    ensureTheme();
    const QString name = iconName(symbol);
    // False for unknown and drawn-only symbols without asking the theme.
    return !name.isEmpty() && QIcon::hasThemeIcon(name);
}

QPixmap SymbolCatalog::pixmap(const QString& symbol, const QSizeF& size, const QColor& colour, qreal devicePixelRatio)
{
    // Size is in logical units and is rounded up to whole device pixels, at least 1: 16.5 by 16 at
    // ratio 2 gives 33 by 32.
    const QSize pixels(std::max(1, int(std::ceil(size.width() * devicePixelRatio))),
                       std::max(1, int(std::ceil(size.height() * devicePixelRatio))));
    QPixmap out(pixels);
    out.setDevicePixelRatio(devicePixelRatio);
    // Cleared first, so whatever the symbol leaves unpainted stays see-through.
    out.fill(Qt::transparent);
    QPainter p(&out);
    paint(p, QRectF(QPointF(0, 0), size), symbol, colour);
    // Ends painting before the pixmap leaves this function.
    p.end();
    return out;
}

void SymbolCatalog::paint(QPainter& painter, const QRectF& rect, const QString& symbol, const QColor& colour)
{
    const SymbolEntry* e = entry(symbol);
    // Unknown names still get a picture, the ring-and-dot placeholder, and are logged once per
    // name.
    if (!e) {
        if (firstReport(symbol))
            Log::warning("SymbolCatalog", QStringLiteral("No icon for the symbol \"%1\"; drawing a placeholder").arg(symbol));
        drawGlyph(painter, rect, SymbolGlyph::generic, colour);
        return;
    }
    const QString name = QString::fromLatin1(e->iconName);
    // Names with no themed icon go straight to the drawn glyph, without touching the theme.
    if (name.isEmpty()) {
        drawGlyph(painter, rect, e->glyph, colour, e->position);
        return;
    }
    ensureTheme();
    const QIcon themed = QIcon::fromTheme(name);
    if (themed.isNull()) {
        // Logged under the icon name, so several symbols sharing one missing icon warn only once.
        if (firstReport(name))
            Log::warning("SymbolCatalog",
                         QStringLiteral("The icon theme has no \"%1\" (symbol \"%2\"); drawing it instead").arg(name, symbol));
        drawGlyph(painter, rect, e->glyph, colour, e->position);
        return;
    }
    // Symbolic icons carry one colour: keep their shape (alpha) and paint it in the wanted colour.
    const QRectF square = squareIn(rect);
    // The target's pixel ratio, so the icon is fetched at device resolution; 1.0 when the painter
    // has no device.
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize pixels(std::max(1, int(std::ceil(square.width() * dpr))), std::max(1, int(std::ceil(square.height() * dpr))));
    QPixmap shape = themed.pixmap(pixels);
    // The icon may hand back a smaller pixmap; scaling keeps its proportions, so the result fits
    // within the wanted pixels but may be narrower or shorter.
    if (shape.size() != pixels)
        shape = shape.scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Premultiplied ARGB lets the composition below work on alpha alone.
    QImage tinted = shape.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter t(&tinted);
        // SourceIn keeps each pixel's coverage and takes the colour from the fill. A pixel at half
        // alpha becomes the wanted colour at half alpha, further scaled by that colour's own
        // alpha.
        t.setCompositionMode(QPainter::CompositionMode_SourceIn);
        t.fillRect(tinted.rect(), colour);
    }
    // With the ratio set, the image's logical size is its pixel size divided by dpr.
    tinted.setDevicePixelRatio(dpr);
    const QSizeF drawn(tinted.width() / dpr, tinted.height() / dpr);
    // Centred in the square, so an image that came back narrower after scaling sits in the middle.
    const QRectF target(square.center().x() - drawn.width() / 2, square.center().y() - drawn.height() / 2,
                        drawn.width(), drawn.height());
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, tinted);
    painter.restore();
}

QIcon SymbolCatalog::icon(const QString& symbol, const QColor& colour)
{
    QIcon out;
    // Four square sizes, so a QIcon asked for another size can pick the nearest.
    for (int side : { 16, 22, 32, 48 })
        out.addPixmap(pixmap(symbol, QSizeF(side, side), colour));
    return out;
}

void SymbolCatalog::drawGlyph(QPainter& p, const QRectF& rect, SymbolGlyph glyph, const QColor& colour,
                              ScreenPositionMark position)
{
    const QRectF r = squareIn(rect);
    const qreal s = r.width();
    // An empty or inverted rect draws nothing.
    if (s <= 0)
        return;
    // Saved and restored around the whole glyph, so the caller's pen, brush and hints come back
    // unchanged.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Line width is 11% of the side but never below 1: a side of 24 gives 2.64.
    QPen pen(colour, std::max(1.0, s * 0.11), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (glyph) {
    case SymbolGlyph::chevronRight:
        drawChevron(p, r, 0, pen);
        break;
    case SymbolGlyph::chevronDown:
        drawChevron(p, r, 90, pen);
        break;
    case SymbolGlyph::chevronLeft:
        drawChevron(p, r, 180, pen);
        break;
    case SymbolGlyph::chevronUpDown: {
        // Each chevron still scales by the full side, so only its centre follows the half. The
        // shifts of 2% pull both chevrons slightly toward the middle.
        const QRectF half(r.x(), r.y(), s, s / 2);
        drawChevron(p, half.translated(0, s * 0.02), -90, pen);
        drawChevron(p, half.translated(0, s / 2 - s * 0.02), 90, pen);
        break;
    }
    case SymbolGlyph::arrowRight:
        drawArrow(p, r, 0, pen);
        break;
    case SymbolGlyph::arrowDown:
        drawArrow(p, r, 90, pen);
        break;
    case SymbolGlyph::arrowLeft:
        drawArrow(p, r, 180, pen);
        break;
    case SymbolGlyph::arrowUp:
        drawArrow(p, r, -90, pen);
        break;
    case SymbolGlyph::xmark:
        p.setPen(pen);
        // Two diagonals inset a quarter of the side from each corner.
        p.drawLine(QPointF(r.left() + 0.25 * s, r.top() + 0.25 * s), QPointF(r.right() - 0.25 * s, r.bottom() - 0.25 * s));
        p.drawLine(QPointF(r.right() - 0.25 * s, r.top() + 0.25 * s), QPointF(r.left() + 0.25 * s, r.bottom() - 0.25 * s));
        break;
    case SymbolGlyph::checkmark: {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(r.adjusted(s * 0.06, s * 0.06, -s * 0.06, -s * 0.06));
        QPen tick(pen);
        // Light fill colours (lightness above 0.6) get a dark tick and others a light one; white,
        // at lightness 1.0, gets near-black.
        tick.setColor(colour.lightnessF() > 0.6 ? QColor(0, 0, 0, 200) : QColor(255, 255, 255, 230));
        p.setPen(tick);
        QPainterPath path;
        path.moveTo(r.left() + 0.30 * s, r.top() + 0.52 * s);
        path.lineTo(r.left() + 0.45 * s, r.top() + 0.66 * s);
        path.lineTo(r.left() + 0.71 * s, r.top() + 0.36 * s);
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        break;
    }
    case SymbolGlyph::circle:
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(r.adjusted(s * 0.12, s * 0.12, -s * 0.12, -s * 0.12));
        break;
    case SymbolGlyph::halfFilledCircle: {
        const QRectF disc = r.adjusted(s * 0.12, s * 0.12, -s * 0.12, -s * 0.12);
        QPainterPath left;
        left.moveTo(disc.center());
        // Qt angles start at three o'clock and run counter-clockwise. Starting at 90 and sweeping
        // 180 goes from the top through the left to the bottom, so the left half is filled.
        left.arcTo(disc, 90, 180);
        left.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawPath(left);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(disc);
        break;
    }
    case SymbolGlyph::dial: {
        // A knob: a ring with a pointer from the centre towards the upper right.
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const QRectF ring = r.adjusted(s * 0.1, s * 0.1, -s * 0.1, -s * 0.1);
        p.drawEllipse(ring);
        // With y pointing down, -50 degrees gives cos 0.64 and sin -0.77, a direction up and to
        // the right. The pointer is 0.3 of the ring's width long.
        const qreal angle = -50.0 * M_PI / 180.0;
        const QPointF c = ring.center();
        p.drawLine(c, c + QPointF(std::cos(angle), std::sin(angle)) * ring.width() * 0.3);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(c, s * 0.07, s * 0.07);
        break;
    }
    case SymbolGlyph::barChart: {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        const qreal w = s * 0.18;
        const std::array<qreal, 3> heights { 0.4, 0.7, 0.55 };
        for (size_t i = 0; i < heights.size(); ++i) {
            const qreal h = heights[i] * s;
            p.drawRoundedRect(QRectF(r.left() + s * 0.14 + qreal(i) * (w + s * 0.07), r.bottom() - s * 0.12 - h, w, h),
                              w * 0.25, w * 0.25);
        }
        p.fillRect(QRectF(r.left() + s * 0.08, r.bottom() - s * 0.1, s * 0.84, std::max(1.0, s * 0.05)), colour);
        break;
    }
    case SymbolGlyph::playPause: {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        QPainterPath play;
        // A triangle over the left half, pointing right, followed by two bars over the right half.
        play.moveTo(r.left() + s * 0.08, r.top() + s * 0.25);
        play.lineTo(r.left() + s * 0.48, r.center().y());
        play.lineTo(r.left() + s * 0.08, r.bottom() - s * 0.25);
        play.closeSubpath();
        p.drawPath(play);
        p.drawRect(QRectF(r.left() + s * 0.58, r.top() + s * 0.25, s * 0.11, s * 0.5));
        p.drawRect(QRectF(r.left() + s * 0.78, r.top() + s * 0.25, s * 0.11, s * 0.5));
        break;
    }
    case SymbolGlyph::screenPosition: {
        // The screen as an outline, with a filled block where the overlay sits.
        const QRectF screen(r.left() + s * 0.06, r.top() + s * 0.18, s * 0.88, s * 0.64);
        QPen outline(pen);
        outline.setWidthF(std::max(1.0, s * 0.08));
        p.setPen(outline);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(screen, s * 0.08, s * 0.08);
        const QRectF inner = screen.adjusted(s * 0.12, s * 0.12, -s * 0.12, -s * 0.12);
        QRectF block;
        // The block is 40% of the inner area each way. Plain top and bottom span the full inner
        // width, and center is a small block in the middle.
        const qreal bw = inner.width() * 0.4;
        const qreal bh = inner.height() * 0.4;
        switch (position) {
        case ScreenPositionMark::bottom:
            block = QRectF(inner.left(), inner.bottom() - bh, inner.width(), bh);
            break;
        case ScreenPositionMark::center:
            block = QRectF(inner.center().x() - bw / 2, inner.center().y() - bh / 2, bw, bh);
            break;
        case ScreenPositionMark::top:
            block = QRectF(inner.left(), inner.top(), inner.width(), bh);
            break;
        case ScreenPositionMark::topLeading:
            block = QRectF(inner.left(), inner.top(), bw, bh);
            break;
        case ScreenPositionMark::topTrailing:
            block = QRectF(inner.right() - bw, inner.top(), bw, bh);
            break;
        case ScreenPositionMark::bottomLeading:
            block = QRectF(inner.left(), inner.bottom() - bh, bw, bh);
            break;
        case ScreenPositionMark::bottomTrailing:
            block = QRectF(inner.right() - bw, inner.bottom() - bh, bw, bh);
            break;
        }
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawRoundedRect(block, s * 0.03, s * 0.03);
        break;
    }
    case SymbolGlyph::generic:
        // A ring around a dot: plainly a symbol, never mistaken for an empty box.
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(r.adjusted(s * 0.14, s * 0.14, -s * 0.14, -s * 0.14));
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(r.center(), s * 0.12, s * 0.12);
        break;
    }
    // Undoes the save above, whichever glyph was drawn.
    p.restore();
}

} // namespace tavirel
