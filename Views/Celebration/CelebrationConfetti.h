#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>

#include <random>
#include <vector>

class QPainter;

namespace tavirel {

// One kind of confetti: one per palette colour, all alike but for the colour. Rates are per second,
// angles in radians, distances in points, in the emitter's space (origin at the lower left, y up).
struct ConfettiCell {
    QColor colour;
    double birthRate = 12;
    double lifetime = 1.7;
    double lifetimeRange = 1.0;
    double velocity = 105;
    double velocityRange = 45;
    double emissionLongitude = -M_PI / 2; // straight down
    double emissionRange = M_PI / 5;      // the full width of the cone
    double xAcceleration = 6;
    double yAcceleration = -85;           // downwards
    double spin = 2.6;
    double spinRange = 6;
    double scale = 0.5;
    double scaleRange = 0.35;
    double alphaSpeed = -0.26;

    // A cell of the celebration's confetti: `intensity` scales the birth rate and the cone.
    static ConfettiCell festive(const QColor& colour, double intensity);
};

// A line emitter of confetti over a 220-point circle and the particles it has given birth to. Time is
// seconds since the emitter began; it is moved on by advance(). Particles vary at random within each
// cell's ranges, from a fixed seed, so a run can be repeated. Main thread only.
class CelebrationConfetti {
public:
    struct Particle {
        int cell = 0;
        double birth = 0;
        double lifetime = 0;
        QPointF origin;   // view coordinates, y down
        QPointF velocity; // points per second, y down
        double spin = 0;  // radians per second
        double scale = 1;
    };
    // A particle as drawn at one moment, in view coordinates (y down).
    struct Sprite {
        int cell = 0;
        QPointF centre;
        double angle = 0; // radians
        double scale = 1;
        double opacity = 1;
    };

    // The emitter of the celebration banner: a line 0.72 of the width wide, 28 points below the top.
    CelebrationConfetti(std::vector<ConfettiCell> cells, const QRectF& bounds, unsigned seed = 0x7a311);

    // Moves time on to `seconds`, giving birth to every particle due until then while emitting.
    void advance(double seconds);
    // Births stop at `seconds` (after those due until then); particles already born live out their
    // lifetimes.
    void stopEmitting(double seconds);
    bool isEmitting() const { return emitting_; }

    double time() const { return time_; }
    const std::vector<ConfettiCell>& cells() const { return cells_; }
    const std::vector<Particle>& particles() const { return particles_; }
    // The particles alive now, where they are.
    std::vector<Sprite> sprites() const;
    // Paints the living particles (the painter in view coordinates).
    void paint(QPainter& painter) const;

    QPointF emitterPosition() const { return emitterPosition_; }
    double emitterWidth() const { return emitterWidth_; }

    // The confetti particle: a white 14 × 20 pixel rounded rectangle (inset 1, corner radius 3), drawn
    // once on first use. Null if it cannot be drawn, and then no confetti is ever shown.
    static const QImage* particleImage();

private:
    double uniform(double centre, double range); // centre ± range

    std::vector<ConfettiCell> cells_;
    QRectF bounds_;
    QPointF emitterPosition_; // view coordinates, y down
    double emitterWidth_ = 0;
    std::vector<int> births_; // births so far, per cell
    std::vector<Particle> particles_;
    std::vector<QImage> tinted_;
    std::mt19937 random_;
    double time_ = 0;
    double stoppedAt_ = -1;
    bool emitting_ = true;
};

} // namespace tavirel
