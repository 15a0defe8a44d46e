#include "Views/Kit/ZeriSymbolMenu.h"

#include "KitTestSupport.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

using namespace tavirel;
using tavirel::test::KitTest;

namespace {

using ZeriSymbolMenuTest = KitTest;

// What a Linux client reads of the menu: the toolkit names a combo box by its value, so the menu's
// label reaches the client through the labelled-by relation, from a label among the menu's siblings.
QStringList labelsOf(ZeriSymbolMenu* menu)
{
    QStringList names;
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(menu);
    for (const auto& [label, relation] : a->relations(QAccessible::Label))
        names << label->text(QAccessible::Name);
    return names;
}

// A label kept out of sight follows the menu wherever it is put (a menu is made first and placed in
// a row later) and goes with it; a label shown beside the menu serves instead of it.
TEST_F(ZeriSymbolMenuTest, TheLabelReachesClientsFromBesideTheMenu)
{
    QWidget first;
    QWidget second;
    QPointer<ZeriSymbolMenu> menu = new ZeriSymbolMenu;
    menu->addSymbolItem("Alt", QString());
    menu->setLabel("Modifier key");
    EXPECT_EQ(menu->label(), "Modifier key");
    EXPECT_EQ(menu->accessibleName(), "Modifier key");
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<QLabel*>(window)) << "a label of its own is no window";

    (new QHBoxLayout(&first))->addWidget(menu);
    first.show();
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(menu);
    EXPECT_EQ(a->text(QAccessible::Name), "Alt") << "the value stays the name, as Linux clients expect";
    EXPECT_EQ(labelsOf(menu), QStringList { "Modifier key" });
    const auto ownLabels = [](QWidget& parent) { return parent.findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly); };
    ASSERT_EQ(ownLabels(first).size(), 1);
    EXPECT_FALSE(ownLabels(first).front()->isVisible()) << "out of sight";

    menu->setParent(&second);
    EXPECT_EQ(labelsOf(menu), QStringList { "Modifier key" });
    EXPECT_TRUE(ownLabels(first).isEmpty());
    ASSERT_EQ(ownLabels(second).size(), 1);

    auto* shown = new QLabel("Screen position", &second);
    menu->setLabel("Screen position", shown);
    EXPECT_EQ(labelsOf(menu), QStringList { "Screen position" });
    EXPECT_EQ(ownLabels(second), QList<QLabel*> { shown });

    menu->setLabel("Action");
    delete menu;
    EXPECT_EQ(ownLabels(second), QList<QLabel*> { shown }) << "its own label goes with the menu";
}

} // namespace
