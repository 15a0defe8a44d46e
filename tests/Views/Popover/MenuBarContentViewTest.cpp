#include "PopoverTestRig.h"

#include "Views/Popover/MenuBarMainPage.h"
#include "Views/Popover/MenuBarPageTransition.h"

using namespace tavirel;
using tavirel::test::PopoverTest;
using P = MenuBarPage;

TEST_F(PopoverTest, RendersEveryPage)
{
    appearance.setLiquidGlassEnabled(false);
    auto view = makeView();
    for (const P page : allCases<P>()) {
        view->setPage(page);
        settle();
        const QImage image = renderOver(view.get(), QColor(40, 40, 44));
        EXPECT_EQ(image.size(), QSize(460, 716));
        save(image, QStringLiteral("popover-%1").arg(QLatin1String(storedName(page).data())));
    }
}
