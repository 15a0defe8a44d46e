#include "Views/Onboarding/OnboardingSuccessLabel.h"

#include "Views/Onboarding/OnboardingPalette.h"
#include "Views/Kit/ZeriLabel.h"
#include "Views/Kit/ZeriTextStyle.h"

#include <QPainter>

#include <cmath>

namespace tavirel {

namespace {

QFont labelFont()
{
    return zeriSystemFont(16, QFont::Medium);
}

} // namespace

OnboardingSuccessLabel::OnboardingSuccessLabel(const QString& text, bool complete, QWidget* parent)
    : QWidget(parent), text_(text), complete_(complete), fade_(1, zeriUpdateOnFrame(this))
{
    setAccessibleName(text);
}

QString OnboardingSuccessLabel::symbol(bool complete)
{
    return complete ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle.dotted");
}

QColor OnboardingSuccessLabel::colour(bool complete)
{
    return complete ? OnboardingPalette::color(ZeriColor::green()) : OnboardingPalette::secondary();
}

void OnboardingSuccessLabel::setContent(const QString& text, bool complete, std::optional<ZeriTransition> transition)
{
    if (text == text_ && complete == complete_)
        return;
    previousText_ = text_;
    previousComplete_ = complete_;
    text_ = text;
    complete_ = complete;
    setAccessibleName(text);
    if (transition) {
        fade_.jumpTo(0);
        fade_.animateTo(1, *transition);
    } else {
        fade_.jumpTo(1);
    }
    updateGeometry();
    update();
}

QSize OnboardingSuccessLabel::sizeHint() const
{
    const QSizeF size = zeriLabelSize(symbol(complete_), text_, labelFont());
    return QSize(static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height())));
}

void OnboardingSuccessLabel::paintContent(QPainter& painter, const QString& text, bool complete)
{
    const QSizeF size = zeriLabelSize(symbol(complete), text, labelFont());
    // Where the label is wider than its content (it kept the width of a longer text), the content
    // stays at its trailing edge, next to what follows it.
    const QRectF rect(QPointF(width() - size.width(), (height() - size.height()) / 2), size);
    paintZeriLabel(painter, rect, symbol(complete), text, labelFont(), colour(complete));
}

void OnboardingSuccessLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // During a cross-fade the old content may be wider than the label has become. Drawn into the
    // tour's scene the painter is not cut to the label, and what spilled over would stay on screen,
    // since only the label's own rectangle is ever repainted.
    painter.setClipRect(rect());
    const double p = std::clamp(fade_.value(), 0.0, 1.0);
    if (p < 1) {
        painter.setOpacity(1 - p);
        paintContent(painter, previousText_, previousComplete_);
    }
    painter.setOpacity(p);
    paintContent(painter, text_, complete_);
}

} // namespace tavirel
