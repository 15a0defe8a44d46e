/*
 * Lays out and paints the tour's header. The close button sits at the left with the program's mark
 * beside it, and a centred row of step dots sits above an "n of total" counter. The constructor
 * gives each step an animated highlight from 0 to 1. `setStep` drives these highlights toward the
 * new step, and each frame repaints only `dotsArea`. All vertical positions derive from
 * `stackTop`. The mark is drawn once into `markCache_` and then copied.
 */
#include "Views/Onboarding/OnboardingHeader.h"

#include "Platform/Appearance/SymbolCatalog.h"
#include "Views/Kit/GlassSurfaceLook.h"
#include "Views/Onboarding/OnboardingAccessible.h"
#include "Views/Onboarding/OnboardingCloseButton.h"
#include "Views/Onboarding/OnboardingPalette.h"
#include "Views/Onboarding/OnboardingShadow.h"
#include "Views/Kit/ZeriTextStyle.h"

#include <QFontMetricsF>
#include <QPainter>

namespace tavirel {

namespace {

// The current step's dot is 11 points across and the others are 9, with 12 points between
// neighbouring dots.
constexpr double currentDiameter = 11;
constexpr double otherDiameter = 9;
constexpr double dotSpacing = 12;
constexpr double columnSpacing = 9;
constexpr double rowSpacing = 8; // the platform's default spacing between the button and the mark
constexpr double markSide = 27;
constexpr double markSpacing = 12;

QFont counterFont()
{
    return zeriSystemFont(14, QFont::Medium);
}

QFont nameFont()
{
    return zeriSystemFont(20, QFont::DemiBold);
}

} // namespace

OnboardingHeader::OnboardingHeader(OnboardingStep step, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), step_(step)
{
    setPalette(OnboardingPalette::palette());
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(sizeHint());
    close_ = new OnboardingCloseButton(this);
    // The handler is checked for emptiness, so a header built without one ignores clicks.
    connect(close_, &QAbstractButton::clicked, this, [onClose] {
        if (onClose)
            onClose();
    });
    QColor glow = OnboardingPalette::blue();
    glow.setAlphaF(0.7f);
    for (OnboardingStep each : allCases<OnboardingStep>()) {
        // The slot index is `rawValue` minus 1, so the step with raw value 1 uses slot 0.
        const size_t index = static_cast<size_t>(rawValue(each) - 1);
        // Only the dots move: a frame repaints their row, not the whole bar.
        highlight_[index] = std::make_unique<ZeriAnimatedValue>(each == step ? 1.0 : 0.0, [this] {
            update(dotsArea().toAlignedRect());
        });
        // Each step gets one glow, blue at 70 % with radius 8, matching the reach that `dotsArea`
        // leaves around the row.
        glows_.emplace_back(glow, 8);
    }
}

OnboardingHeader::~OnboardingHeader() = default;

QString OnboardingHeader::counterText(OnboardingStep step)
{
    // For the third step this gives "3 of " followed by the step count.
    return QStringLiteral("%1 of %2").arg(rawValue(step)).arg(onboardingStepCount);
}

QString OnboardingHeader::spokenCounterText(OnboardingStep step)
{
    return QStringLiteral("Step %1").arg(counterText(step));
}

std::array<OnboardingHeader::Dot, onboardingStepCount> OnboardingHeader::dots(OnboardingStep step)
{
    // This static layout has no animation: the given step's dot gets the current diameter and
    // every other dot the smaller one.
    std::array<Dot, onboardingStepCount> out {};
    for (OnboardingStep each : allCases<OnboardingStep>()) {
        const bool current = each == step;
        out[static_cast<size_t>(rawValue(each) - 1)] = { current ? currentDiameter : otherDiameter, current };
    }
    return out;
}

void OnboardingHeader::setStep(OnboardingStep step, std::optional<ZeriTransition> transition)
{
    // Setting the same step returns without announcing it to assistive technology or restarting
    // any animation.
    if (step == step_)
        return;
    step_ = step;
    OnboardingAccessible::counterChanged(this);
    for (OnboardingStep each : allCases<OnboardingStep>()) {
        ZeriAnimatedValue& value = *highlight_[static_cast<size_t>(rawValue(each) - 1)];
        const double target = each == step ? 1.0 : 0.0;
        // Without a transition, every highlight jumps straight to 0 or 1.
        if (transition)
            value.animateTo(target, *transition);
        else
            value.jumpTo(target);
    }
    update();
}

double OnboardingHeader::stackTop() const
{
    // The button row and the dots column share their top edge; the taller of the two is centred in
    // the 72-point frame below the top padding.
    const double column = currentDiameter + columnSpacing + QFontMetricsF(counterFont()).height();
    const double stack = std::max<double>(OnboardingCloseButton::side, column);
    return topPadding + (frame.height() - stack) / 2;
}

QRectF OnboardingHeader::dotRect(int index) const
{
    const auto layout = dots(step_);
    // The width is all the diameters plus the gaps between them; the row is then centred on half
    // the widget's width.
    double total = dotSpacing * (onboardingStepCount - 1);
    for (const Dot& dot : layout)
        total += dot.diameter;
    double x = width() / 2.0 - total / 2;
    for (int i = 0; i < index; ++i)
        x += layout[static_cast<size_t>(i)].diameter + dotSpacing;
    const double d = layout[static_cast<size_t>(index)].diameter;
    // Every dot is centred on one line, half a current diameter below `stackTop`, so the smaller
    // dots sit vertically centred beside the larger one.
    const double centreY = stackTop() + currentDiameter / 2;
    return QRectF(x, centreY - d / 2, d, d);
}

QRectF OnboardingHeader::markArea() const
{
    // The area starts right of the close button and is 27 + 8 + 12 + 120 points wide.
    return QRectF(OnboardingCloseButton::side, stackTop(), markSide + rowSpacing + markSpacing + 120,
                  OnboardingCloseButton::side);
}

QRectF OnboardingHeader::nameRect() const
{
    const QRectF area = markArea();
    const QFontMetricsF metrics(nameFont());
    // This x is 8 + 27 + 12 past the area's left edge, the same place the cached mark draws its
    // text (`icon.right()` + `markSpacing`).
    return QRectF(area.left() + rowSpacing + markSide + markSpacing, area.center().y() - metrics.height() / 2,
                  metrics.horizontalAdvance(QStringLiteral("Tavirel")), metrics.height());
}

QRectF OnboardingHeader::counterRect() const
{
    const QFontMetricsF metrics(counterFont());
    const double advance = metrics.horizontalAdvance(counterText(step_));
    return QRectF(width() / 2.0 - advance / 2, stackTop() + currentDiameter + columnSpacing, advance, metrics.height());
}

QRectF OnboardingHeader::dotsArea() const
{
    // The row at its widest, with room for the current dot's glow.
    const double glow = OnboardingShadow::reach(8);
    // The current dot is counted at 1.2 times its diameter to leave room for a highlight up to the
    // 1.2 clamp in `paintEvent`. Each other dot adds its diameter plus one gap.
    const double width = currentDiameter * 1.2 + (onboardingStepCount - 1) * (otherDiameter + dotSpacing);
    return QRectF(this->width() / 2.0 - width / 2 - glow, stackTop() - glow, width + 2 * glow,
                  currentDiameter * 1.2 + 2 * glow);
}

void OnboardingHeader::resizeEvent(QResizeEvent*)
{
    // The button stays at the left edge and follows `stackTop`, rounded to whole pixels.
    close_->move(0, static_cast<int>(std::lround(stackTop())));
}

void OnboardingHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double top = stackTop();

    // The program's mark beside the close button, drawn once per pixel density.
    const QRectF markArea = this->markArea();
    // The mark depends only on the area's size and the pixel ratio, so the lambda runs again only
    // when either changes.
    const QImage& mark = markCache_.image(markArea.size(), OnboardingPaintCache::pixelRatio(painter),
                                          [](QPainter& p, const QRectF& rect) {
                                              const double rowCentre = rect.height() / 2;
                                              // The icon is inset by `rowSpacing` from the left
                                              // and centred vertically in the row.
                                              const QRectF icon(rowSpacing, rowCentre - markSide / 2, markSide, markSide);
                                              p.setRenderHint(QPainter::SmoothPixmapTransform);
                                              p.save();
                                              // The clip gives the application icon rounded
                                              // corners of radius 6.
                                              p.setClipPath(zeriContinuousRoundedRect(icon, 6));
                                              SymbolCatalog::applicationIcon().paint(&p, icon.toAlignedRect());
                                              p.restore();
                                              const QFontMetricsF metrics(nameFont());
                                              p.setFont(nameFont());
                                              p.setPen(OnboardingPalette::primary());
                                              // The baseline is the top of the vertically centred
                                              // line plus the ascent.
                                              p.drawText(QPointF(icon.right() + markSpacing,
                                                                 rowCentre - metrics.height() / 2 + metrics.ascent()),
                                                         QStringLiteral("Tavirel"));
                                          });
    painter.drawImage(markArea, mark);

    // The dots, moving between their two looks as the step changes.
    const QColor blue = OnboardingPalette::blue();
    const QColor dim = OnboardingPalette::white(0.22);
    double widths[onboardingStepCount];
    double total = dotSpacing * (onboardingStepCount - 1);
    for (int i = 0; i < onboardingStepCount; ++i) {
        // Widths allow a highlight up to 1.2 so an animation that overshoots can enlarge a dot.
        // The colour below is clamped to 1 because opacity and alpha cannot exceed it.
        const double h = std::clamp(highlight_[static_cast<size_t>(i)]->value(), 0.0, 1.2);
        widths[i] = otherDiameter + (currentDiameter - otherDiameter) * h;
        total += widths[i];
    }
    // Centring on the animated widths keeps the row centred during a transition.
    double x = width() / 2.0 - total / 2;
    const double centreY = top + currentDiameter / 2;
    for (int i = 0; i < onboardingStepCount; ++i) {
        const double h = std::clamp(highlight_[static_cast<size_t>(i)]->value(), 0.0, 1.0);
        const double d = widths[i];
        const QRectF dot(x, centreY - d / 2, d, d);
        QPainterPath circle;
        circle.addEllipse(dot);
        // A dot with no highlight skips its glow; otherwise the glow is drawn at the highlight's
        // opacity.
        if (h > 0) {
            painter.setOpacity(h);
            glows_[static_cast<size_t>(i)].paint(painter, circle);
            painter.setOpacity(1);
        }
        QColor fill;
        // Each channel blends from white 22 % to opaque blue. At h = 0.5, alpha is 0.22 + 0.78 ×
        // 0.5 = 0.61.
        fill.setRgbF(dim.redF() + (blue.redF() - dim.redF()) * static_cast<float>(h),
                     dim.greenF() + (blue.greenF() - dim.greenF()) * static_cast<float>(h),
                     dim.blueF() + (blue.blueF() - dim.blueF()) * static_cast<float>(h),
                     dim.alphaF() + (1.0f - dim.alphaF()) * static_cast<float>(h));
        painter.fillPath(circle, fill);
        x += d + dotSpacing;
    }

    // The counter under the dots.
    const QFontMetricsF counterMetrics(counterFont());
    painter.setFont(counterFont());
    painter.setPen(OnboardingPalette::secondary());
    // Text is drawn at a baseline point, so the ascent is added to the top of `counterRect`.
    painter.drawText(counterRect().topLeft() + QPointF(0, counterMetrics.ascent()), counterText(step_));
}

} // namespace tavirel
