/*
 * Measures how far a mark stands out on screen, using sRGB relative luminance and the (lighter +
 * 0.05) / (darker + 0.05) contrast ratio. Backdrop windows cover the primary screen with a plain
 * colour or colour stripes to set what lies behind a tested window. shownMarkContrast grabs the
 * screen with the mark shown, hides the mark without moving its neighbours, grabs again and
 * compares the two pixel by pixel. markContrast can instead work on one image, comparing each line
 * of a box against that line's median.
 */
#include "support/ScreenContrast.h"

#include "support/GrabWhenStill.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tavirel::testing {

namespace {

double channelLuminance(int value)
{
    // Turns a gamma-encoded channel into linear light; for example 128 gives 0.502, then ((0.502 +
    // 0.055) / 1.055)^2.4 ≈ 0.216.
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double relativeLuminance(QRgb pixel)
{
    // The weights add up to 1, so white gives 1 and black gives 0.
    return 0.2126 * channelLuminance(qRed(pixel)) + 0.7152 * channelLuminance(qGreen(pixel))
        + 0.0722 * channelLuminance(qBlue(pixel));
}

double luminanceRatio(double a, double b)
{
    // The order of the arguments does not matter; the result runs from 1 for equal colours to 21
    // for white against black (1.05 / 0.05).
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

class BackdropWindow final : public QWidget {
public:
    explicit BackdropWindow(Backdrop backdrop)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint
                      | Qt::WindowDoesNotAcceptFocus)
        , backdrop_(backdrop)
    {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setGeometry(QGuiApplication::primaryScreen()->geometry());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        switch (backdrop_) {
        case Backdrop::white:
            painter.fillRect(rect(), Qt::white);
            return;
        case Backdrop::black:
            painter.fillRect(rect(), Qt::black);
            return;
        case Backdrop::grey:
            painter.fillRect(rect(), QColor(128, 128, 128));
            return;
        case Backdrop::stripes:
            break;
        }
        static const QColor bands[] = { QColor(0xff, 0x2a, 0x2a), QColor(0x20, 0xc0, 0x20), QColor(0x2a, 0x2a, 0xff),
                                        QColor(0xff, 0xe0, 0x00), QColor(0xff, 0x00, 0xc8), QColor(0x00, 0xd0, 0xd0) };
        constexpr int band = 120;
        // The six bands are 120 px wide and repeat; x = 840 is band 7, which is index 1, green.
        for (int x = 0, i = 0; x < width(); x += band, ++i)
            painter.fillRect(QRect(x, 0, band, height()), bands[i % 6]);
    }

private:
    Backdrop backdrop_;
};

} // namespace

QString backdropName(Backdrop backdrop)
{
    switch (backdrop) {
    case Backdrop::white:
        return QStringLiteral("white");
    case Backdrop::black:
        return QStringLiteral("black");
    case Backdrop::grey:
        return QStringLiteral("grey");
    case Backdrop::stripes:
        return QStringLiteral("stripes");
    }
    // Reached only for a value outside the enumerators.
    return { };
}

std::unique_ptr<QWidget> showBackdropWindow(Backdrop backdrop)
{
    auto window = std::make_unique<BackdropWindow>(backdrop);
    window->show();
    return window;
}

QImage grabSettledScreen(const QImage& unlike, const QRect& area)
{
    return test::grabWhenStill([] { return test::grabScreen(); }, area, unlike);
}

double contrastRatio(const QColor& a, const QColor& b)
{
    return luminanceRatio(relativeLuminance(a.rgb()), relativeLuminance(b.rgb()));
}

double markContrast(const QImage& screen, const QRect& box, Qt::Orientation lines)
{
    // The box is clipped to the image so pixel() stays in range. count is the number of lines
    // across the box and length the pixels along each line.
    const QRect area = box.intersected(screen.rect());
    const int count = lines == Qt::Vertical ? area.width() : area.height();
    const int length = lines == Qt::Vertical ? area.height() : area.width();
    // 1 is the ratio of equal colours, so a box with no lines returns 1.
    double best = 1;
    std::vector<double> line(static_cast<size_t>(length));
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < length; ++j) {
            const QPoint at = lines == Qt::Vertical ? QPoint(area.left() + i, area.top() + j)
                                                    : QPoint(area.left() + j, area.top() + i);
            line[static_cast<size_t>(j)] = relativeLuminance(screen.pixel(at));
        }
        std::vector<double> sorted = line;
        // The line's median luminance stands for the surface. A mark that covers less than half of
        // the line stands out from it, and the largest ratio of any pixel to its line's median
        // wins.
        std::nth_element(sorted.begin(), sorted.begin() + length / 2, sorted.end());
        const double surface = sorted[static_cast<size_t>(length / 2)];
        for (double value : line)
            best = std::max(best, luminanceRatio(value, surface));
    }
    return best;
}

double markContrast(const QImage& with, const QImage& without, int* brightest)
{
    double best = 1;
    int level = 0;
    for (int y = 0; y < std::min(with.height(), without.height()); ++y) {
        for (int x = 0; x < std::min(with.width(), without.width()); ++x) {
            const QRgb shown = with.pixel(x, y);
            const QRgb bare = without.pixel(x, y);
            // Only pixels the mark changed are counted. level is the highest channel value among
            // them, and stays 0 when nothing changed.
            if (shown == bare)
                continue;
            best = std::max(best, luminanceRatio(relativeLuminance(shown), relativeLuminance(bare)));
            level = std::max({ level, qRed(shown), qGreen(shown), qBlue(shown) });
        }
    }
    if (brightest)
        *brightest = level;
    return best;
}

double shownMarkContrast(QWidget* mark, int* brightest)
{
    const QRect area(mark->mapToGlobal(QPoint(0, 0)), mark->size());
    const QImage with = grabSettledScreen();
    QSizePolicy policy = mark->sizePolicy();
    const bool retained = policy.retainSizeWhenHidden();
    // Keeping the size while hidden stops the layout from moving the neighbours, so the two grabs
    // line up everywhere except the mark. The earlier policy is restored afterwards.
    policy.setRetainSizeWhenHidden(true);
    mark->setSizePolicy(policy);
    mark->hide();
    // The first grab is passed as the image this one must differ from, within the mark's area.
    const QImage without = grabSettledScreen(with, area);
    mark->show();
    policy.setRetainSizeWhenHidden(retained);
    mark->setSizePolicy(policy);
    // Both grabs are cut to the mark's global rectangle before they are compared.
    return markContrast(with.copy(area), without.copy(area), brightest);
}

} // namespace tavirel::testing
