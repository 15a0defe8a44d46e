/*
 * Tests SymbolCatalog by installing its fallback theme before each test, then checking the entry
 * list for duplicate symbols and for theme icons that the theme cannot supply. Each symbol is
 * rendered through SymbolCatalog::pixmap, and inkOf counts its covered and off-colour pixels. The
 * renders are also laid out on one sheet, which is saved to the renders folder. Unknown names and
 * icons the theme lacks must still draw and be logged only once. Further tests check the
 * application icon's rounded shape and that the screen-position glyphs differ from one another.
 */
#include "Platform/Appearance/SymbolCatalog.h"

#include "Platform/Log/Log.h"

#include <QDir>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

using namespace tavirel;

namespace {

struct Ink {
    int painted = 0;  // pixels with any coverage
    int offColour = 0; // covered pixels whose colour is not the requested one
};

// A pixel with alpha under 40 counts as empty, so faint antialiased fringes are ignored. A covered
// pixel is off colour when any channel differs from the requested colour by more than 12.
Ink inkOf(const QImage& image, const QColor& colour)
{
    Ink ink;
    const QImage img = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.alpha() < 40)
                continue;
            ++ink.painted;
            if (std::abs(c.red() - colour.red()) > 12 || std::abs(c.green() - colour.green()) > 12
                || std::abs(c.blue() - colour.blue()) > 12)
                ++ink.offColour;
        }
    }
    return ink;
}

class SymbolCatalogTest : public ::testing::Test {
protected:
    // Every test starts with the catalog's fallback theme installed, so QIcon::hasThemeIcon looks
    // names up in that theme.
    void SetUp() override { SymbolCatalog::installFallbackTheme(); }
};

TEST_F(SymbolCatalogTest, EveryMappedIconExistsInTheFallbackTheme)
{
    std::set<std::string> seen;
    for (const SymbolEntry& e : SymbolCatalog::entries()) {
        EXPECT_TRUE(seen.insert(e.symbol).second) << "listed twice: " << e.symbol;
        // An entry whose iconName is the empty string has no theme icon to check; it is only
        // drawn.
        if (*e.iconName) {
            EXPECT_TRUE(QIcon::hasThemeIcon(QString::fromLatin1(e.iconName))) << e.symbol << " -> " << e.iconName;
        }
    }
}

TEST_F(SymbolCatalogTest, EverySymbolDrawsVisiblyInTheRequestedColour)
{
    const QColor orange(255, 149, 0);
    const auto entries = SymbolCatalog::entries();
    // A sheet of every symbol, for review.
    QImage sheet(12 * 40, int((entries.size() + 11) / 12) * 40, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(40, 40, 44));
    QPainter sheetPainter(&sheet);
    int index = 0;
    for (const SymbolEntry& e : entries) {
        const QImage image = SymbolCatalog::pixmap(QString::fromLatin1(e.symbol), QSizeF(24, 24), orange).toImage();
        // Each 24 px image sits 8 px inside its cell. Index 13, for example, is column 1 and row
        // 1, so it is drawn at (48, 48).
        sheetPainter.drawImage(QPoint(index % 12 * 40 + 8, index / 12 * 40 + 8), image);
        ++index;
        const Ink ink = inkOf(image, orange);
        // At least 13 pixels must be covered, and all of them in the requested orange. The count
        // must also stay under 432, which is three quarters of the 576-pixel box.
        EXPECT_GT(ink.painted, 12) << e.symbol;
        EXPECT_EQ(ink.offColour, 0) << e.symbol;
        // Never a filled square: some of the box stays empty.
        EXPECT_LT(ink.painted, 24 * 24 * 3 / 4) << e.symbol;
    }
    sheetPainter.end();
    QDir().mkpath(TAVIREL_RENDERS_DIR);
    sheet.save(TAVIREL_RENDERS_DIR "/symbols.png");
}

TEST_F(SymbolCatalogTest, AnUnknownNameIsDrawnAndLoggedOnce)
{
    Log::Capture capture;
    const QColor white(255, 255, 255);
    for (int i = 0; i < 2; ++i)
        EXPECT_GT(inkOf(SymbolCatalog::pixmap("no.such.symbol", QSizeF(20, 20), white).toImage(), white).painted, 12);
    int lines = 0;
    for (const QString& line : capture.lines())
        lines += line.contains("no.such.symbol") ? 1 : 0;
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(SymbolCatalog::iconName("no.such.symbol").isEmpty());
}

TEST_F(SymbolCatalogTest, AnIconTheThemeLacksIsDrawnInsteadAndLoggedOnce)
{
    // Theme search paths and the fallback theme name are process-wide, so they are saved here and
    // put back at the end for the tests that follow.
    const QStringList paths = QIcon::themeSearchPaths();
    const QString fallback = QIcon::fallbackThemeName();
    QTemporaryDir empty;
    QIcon::setThemeSearchPaths({ empty.path() });
    QIcon::setFallbackThemeName("missing-theme");

    Log::Capture capture;
    const QColor white(255, 255, 255);
    EXPECT_FALSE(SymbolCatalog::themeHasIcon("xmark"));
    for (int i = 0; i < 2; ++i)
        EXPECT_GT(inkOf(SymbolCatalog::pixmap("xmark", QSizeF(20, 20), white).toImage(), white).painted, 12);
    int lines = 0;
    for (const QString& line : capture.lines())
        lines += line.contains("window-close-symbolic") ? 1 : 0;
    EXPECT_EQ(lines, 1);

    QIcon::setThemeSearchPaths(paths);
    QIcon::setFallbackThemeName(fallback);
}

TEST_F(SymbolCatalogTest, ApplicationIconIsOurOwnPicture)
{
    const QImage image = SymbolCatalog::applicationIcon().pixmap(64, 64).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(64, 64));
    // Pixel (32, 6) lies inside the body near its top edge, while the corner pixel (0, 0) falls
    // outside the rounding.
    EXPECT_EQ(image.pixelColor(32, 6).alpha(), 255); // the rounded square's body
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);    // outside its corner
}

TEST_F(SymbolCatalogTest, ScreenPositionGlyphsMarkDifferentPlaces)
{
    // Each overlay position shows its block in its own place.
    std::set<QByteArray> shapes;
    for (const SymbolEntry& e : SymbolCatalog::entries()) {
        if (e.glyph != SymbolGlyph::screenPosition)
            continue;
        const QImage image = SymbolCatalog::pixmap(QString::fromLatin1(e.symbol), QSizeF(32, 32), Qt::white).toImage();
        // The raw pixel bytes serve as the set key, so identical renders collapse into one entry;
        // seven distinct positions are expected.
        shapes.insert(QByteArray(reinterpret_cast<const char*>(image.constBits()), int(image.sizeInBytes())));
    }
    EXPECT_EQ(shapes.size(), 7u);
}

} // namespace
