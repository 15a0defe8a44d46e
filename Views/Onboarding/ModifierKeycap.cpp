/*
 * Draws the keycap in two passes while a key change plays: the cap of the key that is leaving and
 * the cap of the new key. Each pass gets its own scale and opacity, both taken from one animated
 * progress value. setKey records the old key and restarts that value from 0 towards 1. leavingKey
 * reports the old key only while the value is still animating, and that is what makes paint draw
 * the second cap. Each cap is drawn about the frame's centre in this order: shadow and glow cast
 * from the slanted outline, then the base, the gradient face, the rim and the centred name.
 */
#include "Views/Onboarding/ModifierKeycap.h"

#include "Views/Kit/GlassSurfaceLook.h"
#include "Views/Onboarding/OnboardingPalette.h"
#include "Platform/Locale/TextFromUtf8.h"
#include "Views/Kit/ZeriTextStyle.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

namespace tavirel {

namespace {

constexpr double cornerRadius = 20;
// How far the base sits below the face, in unslanted coordinates; the face and the base together
// make the outline the shadows are cast from.
constexpr double baseDrop = 16;



} // namespace

// previous_ starts as the key itself, so it always holds a valid key; replacement_ starts at 1
// (done) and calls changed() as it moves, so the drawable repaints on each step.
ModifierKeycap::ModifierKeycap(ModifierKey key)
    : key_(key)
    , previous_(key)
    , replacement_(1, [this] { changed(); })
    , shadow_(OnboardingPalette::srgb(0, 0, 0, 0.72), 18, QPointF(0, 12))
    , glow_(OnboardingPalette::blue(0.24), 16)
{
}

QString ModifierKeycap::accessibilityLabel(ModifierKey key)
{
    return textFromUtf8(title(key)) + QStringLiteral(" modifier key");
}

void ModifierKeycap::setKey(ModifierKey key)
{
    // Returning early keeps a running replacement from being restarted by a refresh that brings
    // the same key.
    if (key == key_)
        return;
    previous_ = key_;
    key_ = key;
    // Jumping to 0 restarts the replacement even when one is mid-way; previous_ is then the key
    // shown last, and the older leaving cap drops out at once.
    replacement_.jumpTo(0);
    replacement_.animateTo(1, replacementTransition);
}

std::optional<ModifierKey> ModifierKeycap::leavingKey() const
{
    // Once the animation has settled there is no leaving key, so paint draws a single cap.
    if (!replacement_.isAnimating())
        return std::nullopt;
    return previous_;
}

QRectF ModifierKeycap::paintBounds() const
{
    // Room for the 18-point shadow's reach plus its 12-point downward offset.
    return boxGrownBy(OnboardingShadow::reach(18) + 12);
}

void ModifierKeycap::paint(QPainter& painter)
{
    // At p = 0.5 both caps draw at scale 0.95 and opacity 0.5. At p = 1 only the new cap remains,
    // at full size. The clamps keep opacity within 0 to 1 while the scale follows p as it is.
    const double p = replacement_.value();
    if (const auto leaving = leavingKey())
        paintCap(painter, *leaving, 1.0 - 0.1 * p, std::clamp(1.0 - p, 0.0, 1.0));
    paintCap(painter, key_, 0.9 + 0.1 * p, std::clamp(p, 0.0, 1.0));
}

void ModifierKeycap::paintCap(QPainter& painter, ModifierKey key, double scale, double opacity)
{
    // A fully faded cap is skipped, shadows included.
    if (opacity <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Multiplying by the painter's current opacity keeps any fade the caller has already applied.
    painter.setOpacity(painter.opacity() * opacity);
    const QPointF centre(frame.width() / 2, frame.height() / 2);
    painter.translate(centre);
    painter.scale(scale, scale);

    const QRectF face(-capSize.width() / 2, -capSize.height() / 2, capSize.width(), capSize.height());
    const QPainterPath facePath = zeriContinuousRoundedRect(face, cornerRadius);
    const QPainterPath basePath = zeriContinuousRoundedRect(face.translated(0, baseDrop), cornerRadius);

    // The shadows fall from the slanted cap, so they are cast in unslanted space from its outline.
    QTransform slant;
    slant.scale(slantX, slantY);
    // The painter is not slanted yet at this point, so the outline is put through the same slant
    // by hand.
    const QPainterPath silhouette = slant.map(facePath.united(basePath));
    shadow_.paint(painter, silhouette);
    glow_.paint(painter, silhouette);

    // From here on the slant applies to the base, the face, the rim and the name.
    painter.scale(slantX, slantY);
    painter.fillPath(basePath, OnboardingPalette::srgb(0, 0, 0, 0.66));
    QLinearGradient faceFill(face.topLeft(), face.bottomRight());
    faceFill.setColorAt(0, OnboardingPalette::srgb(0.1, 0.12, 0.16));
    faceFill.setColorAt(1, OnboardingPalette::srgb(0.025, 0.03, 0.045));
    painter.fillPath(facePath, faceFill);
    QLinearGradient rim(face.topLeft(), face.bottomRight());
    rim.setColorAt(0, OnboardingPalette::blue(0.8));
    rim.setColorAt(1, OnboardingPalette::srgb(1, 1, 1, 0.24));
    painter.setPen(QPen(QBrush(rim), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(facePath);

    // A PC keycap carries the key's name alone, drawn at the size a glyph would have.
    const QFont nameFont = zeriSystemFont(31, QFont::Medium);
    const QFontMetricsF metrics(nameFont);
    const QString name = textFromUtf8(title(key));
    painter.setPen(OnboardingPalette::primary());
    painter.setFont(nameFont);
    // The x value centres the name by its advance; the y value places the baseline so that the
    // text's full height is centred on the cap's origin.
    painter.drawText(QPointF(-metrics.horizontalAdvance(name) / 2, -metrics.height() / 2 + metrics.ascent()), name);
    painter.restore();
}

} // namespace tavirel
