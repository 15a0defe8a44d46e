// A symbol menu's open list as the X display shows it, under a light and a dark desktop palette: every
// symbol stands out against its row, the highlighted one too, and every item shows whole.

#include "Core/OverlayPosition.h"
#include "Views/Kit/KitTestSupport.h"
#include "Views/Kit/ZeriSymbolMenu.h"
#include "support/OpenListOnScreen.h"

#include <QHBoxLayout>
#include <QWindow>

namespace tavirel::test {
namespace {

QString utf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

class ZeriSymbolMenuX11 : public KitTest, public ::testing::WithParamInterface<DesktopLook> { };

TEST_P(ZeriSymbolMenuX11, TheOpenListShowsEachSymbolAgainstItsRowAndEachItemWhole)
{
    QApplication::setPalette(GetParam().palette);
    // Sized to its items, as the settings page's Screen position menu is; and a box narrower than
    // its items, whose list must still show them whole.
    for (const int boxWidth : { 0, 90 }) {
        const std::string box = boxWidth ? "narrow box" : "box sized to its items";
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        auto* menu = new ZeriSymbolMenu;
        if (boxWidth)
            menu->setFixedWidth(boxWidth);
        else
            menu->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        for (OverlayPosition position : allCases<OverlayPosition>())
            menu->addSymbolItem(utf8(title(position)), utf8(systemImageName(position)));
        layout->addWidget(menu);
        layout->addStretch(1);
        window.resize(420, 80);
        window.move(200, 200);
        window.show();
        ASSERT_TRUE(pollUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));

        click(menu, QRectF(menu->rect()).center());
        ASSERT_TRUE(pollUntil([&] { return menu->view()->isVisible(); }));
        const QImage screen = grabSettledList(*menu);
        save(screen, QStringLiteral("x11-symbol-menu-list-%1%2").arg(QString::fromLatin1(GetParam().name), boxWidth ? QStringLiteral("-narrow") : QString()));
        for (int row = 0; row < menu->count(); ++row) {
            const QRect shown = shownListRow(*menu, row);
            const std::string where = std::string(GetParam().name) + ", " + box + ", row " + std::to_string(row) + " ("
                + menu->itemText(row).toStdString() + ")";
            EXPECT_GE(symbolContrast(screen, shown), ZeriSymbolListDelegate::minimumContrast) << where;
            // Drawn whole, the text is as wide as its advance but for the bearings at its two ends.
            EXPECT_GE(textInkWidth(screen, shown), menu->fontMetrics().horizontalAdvance(menu->itemText(row)) - 4) << where;
        }
        menu->hidePopup();
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, ZeriSymbolMenuX11, lightAndDarkDesktops(), desktopName);

} // namespace
} // namespace tavirel::test
