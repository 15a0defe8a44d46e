// The AT-SPI harness on the real program: what a screen reader's client reads of the popup and hears
// while keys drive it.

#include "support/AtspiClient.h"
#include "support/ProgramRun.h"
#include "support/ProgramWindows.h"
#include "support/Xdotool.h"

#include <gtest/gtest.h>

using namespace tavirel::test;

namespace {

bool focusedOn(const AtspiEvent& event, const QString& role, const QString& name)
{
    return event.type == "object:state-changed:focused" && event.detail1 == 1 && event.source.role == role
        && event.source.name == name;
}

} // namespace

// The client finds the program by its process, reads the popup's objects with their states, and hears
// the focus and the switch turned by keys: the tree and the events a screen reader reads.
TEST(ProgramAccessibility, AClientReadsThePopupAndHearsItsKeys)
{
    ProgramRun run;
    run.useDisplay();
    run.useAccessibilityBus();
    run.completeTour();
    QProcess& program = run.start();
    ASSERT_TRUE(run.waitForError(program, "Created visible system tray status item")) << run.errors(program).toStdString();
    AtspiClient client;
    ASSERT_TRUE(client.waitForApplication(program.processId())) << client.problem().toStdString();
    ASSERT_TRUE(client.listen({ "object:state-changed:focused", "object:state-changed:checked" }))
        << client.problem().toStdString();

    const std::optional<QRect> icon = settledTrayIcon();
    ASSERT_TRUE(icon) << "no tray icon";
    clickAt(icon->center());
    ASSERT_TRUE(pollUntil([] { return windowOfSize(popupSize).has_value(); }, 10)) << "the popup did not open";

    std::optional<AtspiNode> tree = client.tree(true);
    ASSERT_TRUE(tree) << client.problem().toStdString();
    const AtspiNode* master = tree->find(AtspiNode::named("check box", "Enable Tavirel"));
    ASSERT_TRUE(master) << tree->outline().toStdString();
    EXPECT_TRUE(master->has("showing") && master->has("checked")) << master->outline().toStdString();

    // The first Tab rings the page's first control, the master switch; Space turns it off.
    ASSERT_TRUE(xdotool({ "key", "Tab" }));
    EXPECT_TRUE(client.waitForEvent([](const AtspiEvent& e) { return focusedOn(e, "check box", "Enable Tavirel"); }))
        << "no focus on the switch was heard";
    ASSERT_TRUE(xdotool({ "key", "space" }));
    const auto turned = client.waitForEvent([](const AtspiEvent& e) {
        return e.type == "object:state-changed:checked" && e.source.name == "Enable Tavirel";
    });
    ASSERT_TRUE(turned) << "the switch's turn was not heard";
    EXPECT_EQ(turned->detail1, 0);
    tree = client.tree(true);
    ASSERT_TRUE(tree) << client.problem().toStdString();
    master = tree->find(AtspiNode::named("check box", "Enable Tavirel"));
    ASSERT_TRUE(master);
    EXPECT_FALSE(master->has("checked")) << master->outline().toStdString();

    ProgramRun::signal(program, SIGTERM);
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitCode(), 0) << run.errors(program).toStdString();
}
