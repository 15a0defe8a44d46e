// The three-finger step's Action list as the X display shows it, in the full-screen tour under a light
// and a dark desktop palette: each symbol stands out against its row, and the tour's edge fade does
// not dim the rows that open over the bottom of the screen.

#include "OnboardingTestSupport.h"
#include "Core/OnboardingStep.h"
#include "Views/Onboarding/OnboardingWindow.h"
#include "Views/Onboarding/ThreeFingerOnboardingStep.h"
#include "support/OpenListOnScreen.h"

#include <QLayout>
#include <QWindow>

namespace tavirel::test {
namespace {

class OnboardingListX11 : public OnboardingTest, public ::testing::WithParamInterface<DesktopLook> { };

TEST_P(OnboardingListX11, TheActionListShowsEachSymbolOnItsRowAboveTheEdgeFade)
{
    QApplication::setPalette(GetParam().palette);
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
    for (int row = 0; row < picker->count(); ++row) {
        EXPECT_GE(symbolContrast(screen, shownListRow(*picker, row)), ZeriSymbolListDelegate::minimumContrast)
            << GetParam().name << ", row " << row << " (" << picker->itemText(row).toStdString() << ")"
            << (row == picker->currentIndex() ? ", highlighted" : "");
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
