// The ink of a symbol list's rows stands out against the row whatever the desktop's palette pairs.

#include "Views/Kit/ZeriSymbolListDelegate.h"

#include <QPalette>

#include <gtest/gtest.h>

namespace tavirel::test {
namespace {

// One pairing a desktop palette may give: the row's colour and its text colour, with the ink the
// delegate is expected to choose; the description labels each failure.
struct RowCase {
    const char* what;
    QColor background;
    QColor text;
    QColor expectedInk;
};

TEST(ZeriSymbolListDelegate, EachRowsInkStandsOutAgainstItsRow)
{
    const QColor black(0, 0, 0), white(255, 255, 255);
    const RowCase cases[] = {
        { "light list, dark text: kept", QColor(255, 255, 255), QColor(30, 30, 30), QColor(30, 30, 30) },
        { "dark list, white text: kept", QColor(28, 28, 30), white, white },
        { "blue highlight, white text: kept", QColor(10, 132, 255), white, white },
        { "light list, white text: black instead", QColor(236, 236, 236), white, black },
        { "yellow highlight, white text: black instead", QColor(250, 220, 60), white, black },
        { "dark list, dark grey text: white instead", QColor(40, 40, 44), QColor(70, 70, 70), white },
    };
    for (const RowCase& row : cases) {
        // Each pairing is tried both as a plain row, set through Base and Text, and as the
        // highlighted row, set through Highlight and HighlightedText, so both pairs of roles are
        // read.
        for (const bool highlighted : { false, true }) {
            QPalette palette;
            palette.setColor(highlighted ? QPalette::Highlight : QPalette::Base, row.background);
            palette.setColor(highlighted ? QPalette::HighlightedText : QPalette::Text, row.text);
            // The background is kept as given. Readable text is kept as the ink, and unreadable
            // text gives way to black or white: white on 236 grey becomes black.
            const ZeriSymbolListDelegate::RowLook look = ZeriSymbolListDelegate::rowLook(palette, highlighted);
            EXPECT_EQ(look.background, row.background) << row.what;
            EXPECT_EQ(look.ink, row.expectedInk) << row.what << (highlighted ? ", highlighted" : "");
            // Whichever ink is chosen must reach the delegate's own minimum contrast against the
            // row it is drawn on.
            EXPECT_GE(ZeriSymbolListDelegate::contrast(look.ink, look.background), ZeriSymbolListDelegate::minimumContrast)
                << row.what;
        }
    }
}

TEST(ZeriSymbolListDelegate, ATranslucentRowIsDrawnOpaque)
{
    QPalette palette;
    // A white base with alpha 0, fully see-through.
    palette.setColor(QPalette::Base, QColor(255, 255, 255, 0));
    palette.setColor(QPalette::Text, QColor(0, 0, 0));
    const ZeriSymbolListDelegate::RowLook look = ZeriSymbolListDelegate::rowLook(palette, false);
    // The row comes back as opaque white, with the alpha dropped, and the black text is kept
    // against it.
    EXPECT_EQ(look.background, QColor(255, 255, 255));
    EXPECT_EQ(look.ink, QColor(0, 0, 0));
}

} // namespace
} // namespace tavirel::test
