#include "Views/Kit/ZeriLabel.h"

#include "KitTestSupport.h"
#include "Views/Kit/ZeriTextStyle.h"

#include <QAccessible>

using namespace tavirel;
using tavirel::test::KitTest;

namespace {

using ZeriLabelTest = KitTest;

// A label with a text reads as a label, a symbol alone named by its owner as an image (the settings'
// "Granted" check mark), and a bare symbol, which only decorates the text beside it, not at all.
TEST_F(ZeriLabelTest, ReadsAsWhatItShows)
{
    const struct {
        const char* symbol;
        const char* text;
        const char* ownName;
        QAccessible::Role role;
        const char* name;
        bool shown;
    } cases[] = {
        { "checkmark.circle.fill", "Enabled", nullptr, QAccessible::StaticText, "Enabled", true },
        { "", "Volume 35%", nullptr, QAccessible::StaticText, "Volume 35%", true },
        { "checkmark.circle.fill", "", "Granted", QAccessible::Graphic, "Granted", true },
        { "chart.bar.xaxis", "", nullptr, QAccessible::NoRole, "", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.symbol) + " / " + c.text);
        QWidget window;
        auto* label = new ZeriLabel(c.symbol, c.text, zeriFont(ZeriTextStyle::body), &window);
        if (c.ownName)
            label->setAccessibleName(c.ownName);
        window.show();
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(label);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), c.role);
        EXPECT_EQ(a->text(QAccessible::Name), c.name);
        EXPECT_EQ(!a->state().invisible, c.shown);
    }
}

} // namespace
