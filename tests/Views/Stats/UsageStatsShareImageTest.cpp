// The share image: its numbers, its exact size on a screen scaled by two, its colours, and the
// clipboard left alone when there is no image or the clipboard refuses it.

#include "Views/Stats/UsageStatsShareImage.h"

#include "Platform/Clipboard/MemoryClipboard.h"
#include "Views/Kit/KitTestSupport.h"
#include "Views/Stats/UsageStatsShareCard.h"

#include <QGuiApplication>
#include <QLocale>

using namespace tavirel;
using tavirel::test::KitTest;

namespace {

// The whole program runs on a screen scaled by two: set before the test main makes the application.
const bool scaledScreen = [] {
    qputenv("QT_SCALE_FACTOR", "2");
    return true;
}();

std::vector<QString> texts(const std::array<StatsTile, 3>& metrics, bool values)
{
    std::vector<QString> out;
    for (const StatsTile& metric : metrics)
        out.push_back(values ? metric.value : metric.label);
    return out;
}

int colourDistance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

using UsageStatsShareImageTest = KitTest;

TEST_F(UsageStatsShareImageTest, MetricsSumEveryStoredDayGroupedInEnglishWhateverTheLocale)
{
    UsageStats sevenSessions;
    sevenSessions.days["2025-01-02"] = UsageDay { 4, 1, 12, 0, 0, 0, 0 };
    sevenSessions.days["2025-03-07"] = UsageDay { 0, 2, 0, 8, 0, 0, 0 };
    UsageStats large;
    large.days["2025-03-07"] = UsageDay { 1000, 234, 0, 0, 56789, 0, 0 };

    struct Case {
        UsageStats stats;
        QLocale locale;
        std::vector<QString> values;
    };
    const Case cases[] = {
        { UsageStats {}, QLocale(QLocale::English, QLocale::UnitedStates), { "~0", "0", "0" } },
        { UsageStats {}, QLocale(QLocale::Arabic, QLocale::Egypt), { "~0", "0", "0" } },
        // 20 points in all: 3.2 presses, rounded to 3.
        { sevenSessions, QLocale(QLocale::English, QLocale::UnitedStates), { "~3", "7", "0" } },
        { large, QLocale(QLocale::English, QLocale::UnitedStates), { "~56,789", "1,234", "56,789" } },
        { large, QLocale(QLocale::German, QLocale::Germany), { "~56,789", "1,234", "56,789" } },
        { large, QLocale(QLocale::Arabic, QLocale::Egypt), { "~56,789", "1,234", "56,789" } },
    };
    for (const Case& c : cases) {
        QLocale::setDefault(c.locale);
        EXPECT_EQ(texts(UsageStatsShareCard::metrics(c.stats), true), c.values) << c.locale.name().toStdString();
    }
    QLocale::setDefault(QLocale::system());
    EXPECT_EQ(texts(UsageStatsShareCard::metrics(UsageStats {}), false),
              (std::vector<QString> { "key presses saved", "zeri adjustments", "play / pause" }));
}

TEST_F(UsageStatsShareImageTest, PngIsExactly1200By630OnAScreenScaledByTwo)
{
    ASSERT_TRUE(scaledScreen);
    ASSERT_EQ(qApp->devicePixelRatio(), 2.0) << "the scale factor did not reach the application";

    UsageStats stats;
    stats.days["2025-03-07"] = UsageDay { 1200, 300, 9000, 1500, 40, 12, 3 };
    const auto png = UsageStatsShareImage::pngData(stats);
    ASSERT_TRUE(png.has_value());
    ASSERT_TRUE(png->startsWith("\x89PNG"));
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(*png, "PNG"));
    EXPECT_EQ(decoded.size(), QSize(1200, 630));
    save(decoded, QStringLiteral("usage-stats-share-image"));

    // The gradient runs from the top-leading to the bottom-trailing corner.
    EXPECT_LT(colourDistance(decoded.pixelColor(1, 1), UsageStatsShareCard::gradientStart()), 6);
    EXPECT_LT(colourDistance(decoded.pixelColor(1198, 628), UsageStatsShareCard::gradientEnd()), 6);
    // Each panel is lighter than the background just outside it, and opaque like the whole card.
    const auto layout = UsageStatsShareCard::layout();
    for (const QRectF& panel : layout.panels) {
        const QPoint inside = panel.bottomRight().toPoint() - QPoint(12, 12);
        const QPoint outside = panel.bottomRight().toPoint() + QPoint(0, 8);
        EXPECT_GT(decoded.pixelColor(inside).lightness(), decoded.pixelColor(outside).lightness() + 8);
        EXPECT_EQ(decoded.pixelColor(inside).alpha(), 255);
    }
    // The three panels share the row between the 56-point margins, 18 apart, below the header.
    EXPECT_DOUBLE_EQ(layout.panels[0].left(), 56);
    EXPECT_DOUBLE_EQ(layout.panels[2].right(), 1144);
    EXPECT_DOUBLE_EQ(layout.panels[1].left() - layout.panels[0].right(), 18);
    EXPECT_DOUBLE_EQ(layout.footer.bottom(), 630 - 56);
    EXPECT_GE(layout.panels[0].top(), layout.icon.bottom() + 34);
    // The program's icon is drawn in its 52-point square.
    const QColor iconMiddle = decoded.pixelColor(layout.icon.center().toPoint());
    EXPECT_GT(colourDistance(iconMiddle, decoded.pixelColor(layout.icon.topLeft().toPoint() - QPoint(4, 4))), 30);
}

TEST_F(UsageStatsShareImageTest, ClipboardIsLeftAsItWasWithoutAnImageOrWhenItRefuses)
{
    MemoryClipboard clipboard;
    clipboard.setData("text/plain", "what the user copied");

    EXPECT_FALSE(UsageStatsShareImage::copyPng(std::nullopt, clipboard));
    EXPECT_EQ(clipboard.writeCount(), 1);
    EXPECT_EQ(clipboard.data("text/plain"), QByteArray("what the user copied"));

    clipboard.setRefusesWrites(true);
    EXPECT_FALSE(UsageStatsShareImage::copyToClipboard(UsageStats {}, clipboard));
    EXPECT_EQ(clipboard.data("text/plain"), QByteArray("what the user copied"));
    EXPECT_FALSE(clipboard.data("image/png").has_value());

    clipboard.setRefusesWrites(false);
    EXPECT_TRUE(UsageStatsShareImage::copyToClipboard(UsageStats {}, clipboard));
    EXPECT_EQ(clipboard.data("image/png"), UsageStatsShareImage::pngData(UsageStats {}));
}

} // namespace
