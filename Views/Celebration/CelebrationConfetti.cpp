/*
 * Simulates confetti falling from a horizontal line emitter in closed form. Each particle is
 * stored once with its birth time, origin, velocity, spin and scale, and sprites() computes where
 * it is at the current time rather than stepping it frame by frame. advance() creates births at
 * evenly spaced times for each cell, with variation drawn from a seeded mt19937, so the same seed
 * and the same calls reproduce the same particles. stopEmitting() caps the births, and paint()
 * draws tinted copies of one shared white particle image.
 */
#include "Views/Celebration/CelebrationConfetti.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <optional>

namespace tavirel {

ConfettiCell ConfettiCell::festive(const QColor& colour, double intensity)
{
    ConfettiCell cell;
    cell.colour = colour;
    // With intensity 1.6, each cell gives 19.2 births per second in a cone 0.32π radians wide.
    cell.birthRate = 12 * intensity;
    cell.emissionRange = M_PI / 5 * intensity;
    return cell;
}

CelebrationConfetti::CelebrationConfetti(std::vector<ConfettiCell> cells, const QRectF& bounds, unsigned seed)
    : cells_(std::move(cells))
    , bounds_(bounds)
    // In the emitter's y-up space the line sits at (midX, maxY − 28); 28 below the top, y down.
    , emitterPosition_(bounds.center().x(), bounds.top() + 28)
    , emitterWidth_(bounds.width() * 0.72)
    , births_(cells_.size(), 0)
    , random_(seed)
{
    // Without a particle image tinted_ stays empty: particles are still simulated, but paint()
    // draws nothing.
    if (const QImage* image = particleImage()) {
        for (const ConfettiCell& cell : cells_) {
            // The particle is white, so multiplying by the cell's colour is filling with it.
            QImage tinted = *image;
            QPainter painter(&tinted);
            // SourceIn keeps the image's alpha and replaces its colour, so the antialiased corners
            // keep their soft edge in the cell's colour.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(tinted.rect(), cell.colour);
            painter.end();
            tinted_.push_back(std::move(tinted));
        }
    }
}

double CelebrationConfetti::uniform(double centre, double range)
{
    // For example, uniform(105, 45) gives a speed between 60 and 150.
    return centre + std::uniform_real_distribution<double>(-range, range)(random_);
}

void CelebrationConfetti::advance(double seconds)
{
    // An earlier time is ignored, so the clock never runs backwards and no birth is made twice.
    if (seconds < time_)
        return;
    const double birthsUntil = emitting_ ? seconds : std::min(seconds, stoppedAt_);
    for (size_t index = 0; index < cells_.size(); ++index) {
        const ConfettiCell& cell = cells_[index];
        if (cell.birthRate <= 0)
            continue;
        // Evenly spaced births: the first at once, then one every 1 / rate seconds.
        for (;;) {
            // The next birth time for the cell: with rate 12 and 3 births so far, it is 0.25 s.
            const double birth = births_[index] / cell.birthRate;
            // A birth exactly at `seconds` is allowed. After a stop, any birth at or past
            // stoppedAt_ is cut off.
            if (birth > birthsUntil || (!emitting_ && birth >= stoppedAt_))
                break;
            ++births_[index];
            Particle particle;
            particle.cell = static_cast<int>(index);
            particle.birth = birth;
            // 1.7 ± 1.0 gives 0.7 to 2.7 s. The clamp keeps a cell whose range exceeds its centre
            // from giving a negative lifetime.
            particle.lifetime = std::max(0.0, uniform(cell.lifetime, cell.lifetimeRange));
            particle.origin = QPointF(uniform(emitterPosition_.x(), emitterWidth_ / 2), emitterPosition_.y());
            const double speed = uniform(cell.velocity, cell.velocityRange);
            // The angle is the longitude ± half the full cone; by default −π/2 ± π/10.
            const double angle = uniform(cell.emissionLongitude, cell.emissionRange / 2);
            // The cell's angles are in the y-up space: flip y for the view.
            particle.velocity = QPointF(speed * std::cos(angle), -speed * std::sin(angle));
            particle.spin = uniform(cell.spin, cell.spinRange);
            particle.scale = std::max(0.0, uniform(cell.scale, cell.scaleRange));
            particles_.push_back(particle);
        }
    }
    time_ = std::max(time_, seconds);
}

void CelebrationConfetti::stopEmitting(double seconds)
{
    // Only the first stop counts.
    if (!emitting_)
        return;
    // Births due up to the stop are made before emission is switched off.
    advance(seconds);
    emitting_ = false;
    stoppedAt_ = std::max(time_, seconds);
}

std::vector<CelebrationConfetti::Sprite> CelebrationConfetti::sprites() const
{
    std::vector<Sprite> list;
    list.reserve(particles_.size());
    for (const Particle& particle : particles_) {
        const double age = time_ - particle.birth;
        // Skips particles not yet born at the current time and those past their lifetime.
        if (age < 0 || age >= particle.lifetime)
            continue;
        const ConfettiCell& cell = cells_[static_cast<size_t>(particle.cell)];
        // With alphaSpeed −0.26, opacity is 0.558 at 1.7 s and still 0.298 at the longest 2.7 s
        // lifetime.
        const double opacity = std::clamp(1.0 + cell.alphaSpeed * age, 0.0, 1.0);
        if (opacity <= 0)
            continue;
        // yAcceleration −85 (down in y-up space) becomes +85 in view space, so particles fall.
        const QPointF acceleration(cell.xAcceleration, -cell.yAcceleration);
        Sprite sprite;
        sprite.cell = particle.cell;
        // For origin y 28, velocity (0, 105) and acceleration (6, 85), after 1 s the sprite is at
        // y 28 + 105 + 42.5 = 175.5 and has drifted 3 points right.
        sprite.centre = particle.origin + particle.velocity * age + acceleration * (age * age / 2);
        sprite.angle = particle.spin * age;
        sprite.scale = particle.scale;
        sprite.opacity = opacity;
        list.push_back(sprite);
    }
    return list;
}

void CelebrationConfetti::paint(QPainter& painter) const
{
    if (tinted_.empty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Each sprite's opacity is multiplied by the painter's current opacity.
    const double baseOpacity = painter.opacity();
    for (const Sprite& sprite : sprites()) {
        const QImage& image = tinted_[static_cast<size_t>(sprite.cell)];
        painter.save();
        painter.translate(sprite.centre);
        // The emitter space turns counter-clockwise for a positive angle; y down mirrors that.
        painter.rotate(-sprite.angle * 180 / M_PI);
        painter.scale(sprite.scale, sprite.scale);
        painter.setOpacity(baseOpacity * sprite.opacity);
        // The offset of half the image size centres the image on the sprite's centre.
        painter.drawImage(QPointF(-image.width() / 2.0, -image.height() / 2.0), image);
        painter.restore();
    }
    painter.restore();
}

const QImage* CelebrationConfetti::particleImage()
{
    // A function-local static, so the image is drawn once on the first call and reused after that.
    static const std::optional<QImage> image = []() -> std::optional<QImage> {
        QImage particle(14, 20, QImage::Format_ARGB32_Premultiplied);
        if (particle.isNull())
            return std::nullopt;
        particle.fill(Qt::transparent);
        QPainter painter(&particle);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.setFillRule(Qt::WindingFill);
        // The inset leaves a one-pixel transparent margin around the rounded shape.
        shape.addRoundedRect(QRectF(1, 1, 12, 18), 3, 3);
        painter.fillPath(shape, Qt::white);
        return particle;
    }();
    return image ? &*image : nullptr;
}

} // namespace tavirel
