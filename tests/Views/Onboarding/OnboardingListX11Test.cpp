// The three-finger step's Action list as the X display shows it, in the full-screen tour under a light
// and a dark desktop palette: the list keeps the tour's own dark colours whatever the desktop's (which a
// plain window on the same screen does show), each symbol stands out against its row, and the tour's
// edge fade does not dim the rows that open over the bottom of the screen.

#include "OnboardingTestSupport.h"
#include "Core/OnboardingStep.h"
#include "Views/Onboarding/OnboardingPalette.h"
#include "Views/Onboarding/OnboardingWindow.h"
#include "Views/Onboarding/ThreeFingerOnboardingStep.h"
#include "support/OpenListOnScreen.h"

#include <QLayout>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace tavirel::test {
namespace {

class OnboardingListX11 : public OnboardingTest, public ::testing::WithParamInterface<DesktopLook> { };

TEST_P(OnboardingListX11, TheActionListShowsEachSymbolOnItsRowAboveTheEdgeFade)
{
    QApplication::setPalette(GetParam().palette);
    {
        // The desktop's palette reaches the screen: a plain window shows its colour.
        QWidget plain;
        plain.setAutoFillBackground(true);
        plain.setGeometry(40, 40, 240, 120);
        plain.show();
        ASSERT_TRUE(pollUntil([&] { return plain.windowHandle() && plain.windowHandle()->isExposed(); }));
        const QImage shown = grabWhenStill([&] { return grabScreen(plain.geometry()); });
        save(shown, QStringLiteral("x11-tour-desktop-") + QString::fromLatin1(GetParam().name));
        ASSERT_EQ(shown.pixelColor(shown.rect().center()), GetParam().palette.color(QPalette::Window))
            << GetParam().name << ": the desktop's window colour";
    }
    setenv("TAVIREL_ONBOARDING_STEP", QByteArray::number(rawValue(OnboardingStep::threeFinger)).constData(), 1);
    makeView();
    OnboardingWindow window;
    window.setContent(view.get());
    window.setGeometry(QGuiApplication::primaryScreen()->geometry());
    window.show();
    ASSERT_TRUE(pollUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
    settle();
    ASSERT_EQ(view->shownEdgeFadeOpacity(), 1.0) << "the full-screen tour, with its edge fade";
    auto* page = qobject_cast<ThreeFingerOnboardingStep*>(view->currentPage());
    ASSERT_NE(page, nullptr);
    QComboBox* picker = page->actionPicker();

    click(view->viewport(), view->viewCentreOf(picker));
    ASSERT_TRUE(pollUntil([&] { return picker->view()->isVisible(); }));
    const QImage screen = grabSettledList(*picker);
    save(screen, QStringLiteral("x11-tour-action-list-") + QString::fromLatin1(GetParam().name));
    ASSERT_GT(picker->count(), 2);
    const QPalette& tour = OnboardingPalette::palette();
    for (int row = 0; row < picker->count(); ++row) {
        const QRect shown = shownListRow(*picker, row);
        const bool highlighted = row == picker->currentIndex();
        const std::string where = std::string(GetParam().name) + ", row " + std::to_string(row) + " ("
            + picker->itemText(row).toStdString() + ")" + (highlighted ? ", highlighted" : "");
        EXPECT_GE(symbolContrast(screen, shown), ZeriSymbolListDelegate::minimumContrast) << where;
        // The tour is dark on every desktop: its rows in the tour's colours, not the desktop's.
        const QColor expected = tour.color(highlighted ? QPalette::Highlight : QPalette::Base);
        const QColor background = rowBackground(screen, shown);
        EXPECT_LE(std::max({ std::abs(background.red() - expected.red()), std::abs(background.green() - expected.green()),
                             std::abs(background.blue() - expected.blue()) }), 3)
            << where << ": " << background.name().toStdString() << " where the tour's " << expected.name().toStdString();
    }
    // The list opens downwards from the chosen first item, so its last rows lie in the fade's band at
    // the bottom of the screen; they keep the colour of the rows above.
    const QRect last = shownListRow(*picker, picker->count() - 1);
    ASSERT_GT(last.bottom(), screen.height() * 0.85);
    const QColor upper = rowBackground(screen, shownListRow(*picker, 1));
    const QColor lower = rowBackground(screen, last);
    EXPECT_LE(std::abs(upper.lightness() - lower.lightness()), 4)
        << GetParam().name << ": " << upper.name().toStdString() << " above, " << lower.name().toStdString() << " at the bottom";

    picker->hidePopup();
    window.layout()->removeWidget(view.get());
    view->setParent(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Desktops, OnboardingListX11, lightAndDarkDesktops(), desktopName);

} // namespace
} // namespace tavirel::test
