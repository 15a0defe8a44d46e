// The program's windows as a screen reader reads them on the accessibility bus: each a named window or
// dialog, the focus on a named control as it opens, the tour holding its header and its step with the
// step counter as text and each new step told, and the Stats window's chart read as what it shows.

#include "support/AtspiClient.h"
#include "support/PollUntil.h"
#include "support/ProgramRun.h"
#include "support/ProgramWindows.h"
#include "support/Xdotool.h"

#include <gtest/gtest.h>

using namespace tavirel::test;

namespace {

bool gainsFocus(const AtspiEvent& event)
{
    return event.type == "object:state-changed:focused" && event.detail1 == 1;
}

// The roles and names from the application down to `node`, for failure messages and checks.
QString ancestry(const AtspiNode& root, const AtspiNode* node)
{
    QStringList steps;
    for (const AtspiNode* step : root.pathTo(node))
        steps << QStringLiteral("[%1] \"%2\"").arg(step->role, step->name);
    return steps.join(QStringLiteral(" > "));
}

// The object that a focus event names, in a fresh reading of the tree.
const AtspiNode* sourceOf(const AtspiNode& tree, const AtspiEvent& event)
{
    return tree.find([&](const AtspiNode& node) { return node.path == event.source.path; });
}

// Whether `node` lies in the tour's window, inside the group of the step `step` ("Step 2 of 5").
bool inStep(const AtspiNode& tree, const AtspiNode* node, const QString& step)
{
    const auto path = tree.pathTo(node);
    bool window = false;
    bool group = false;
    for (const AtspiNode* each : path) {
        window = window || (each->role == "frame" && each->name == "Tavirel");
        group = group || (window && each->role == "panel" && each->name == step);
    }
    return window && group;
}

bool activates(const AtspiEvent& event, const QString& role, const QString& name)
{
    return event.type == "window:activate" && event.source.role == role && event.source.name == name;
}

} // namespace

// The tour opens as a window named "Tavirel" (the program lists no other window: the header and the
// step, widgets of the tour's scene, are inside it), its header reads its name and "Step 1 of 5" as
// text, and the focus rests on "Get Started", never on the surface that shows the step. Get Started,
// pressed by keys, opens step 2: the counter tells its change, and the focus lands on a named control
// of the group "Step 2 of 5", as a screen reader announces the new step.
TEST(ProgramWindowsHeard, TheTourReadsAsAWindowWithItsStepAndFocusesANamedControlAsEachStepOpens)
{
    AtspiClient client;
    // Before the start, so that what the tour tells as it opens is heard.
    ASSERT_TRUE(client.listen({ "object:state-changed:focused", "object:property-change:accessible-name", "window:activate" }))
        << client.problem().toStdString();
    ProgramRun run;
    run.useDisplay();
    run.useAccessibilityBus();
    QProcess& program = run.start();
    ASSERT_TRUE(client.waitForApplication(program.processId())) << client.problem().toStdString();

    ASSERT_TRUE(client.waitForEvent([](const AtspiEvent& e) {
        return e.type == "window:activate" && e.source.role == "frame" && e.source.name == "Tavirel";
    }, 20)) << "the tour's window was not told as it opened";
    ASSERT_TRUE(client.waitForEvent([](const AtspiEvent& e) { return gainsFocus(e) && e.source.name == "Get Started"; }))
        << "the focus did not land on Get Started";
    ASSERT_TRUE(client.settle());
    // The last focus told since the start, whatever came before it.
    std::optional<AtspiEvent> lastFocus;
    for (const AtspiEvent& e : client.seen())
        if (gainsFocus(e))
            lastFocus = e;
    ASSERT_TRUE(lastFocus);
    EXPECT_EQ(lastFocus->source.role, "push button") << lastFocus->describe().toStdString();
    EXPECT_EQ(lastFocus->source.name, "Get Started") << lastFocus->describe().toStdString();

    std::optional<AtspiNode> tree = client.tree(true);
    ASSERT_TRUE(tree) << client.problem().toStdString();
    for (const AtspiNode& window : tree->children) {
        EXPECT_TRUE(window.role == "frame" || window.role == "dialog") << "a window reads as " << window.outline().toStdString();
        EXPECT_FALSE(window.name.isEmpty()) << window.outline().toStdString();
    }
    const AtspiNode* tour = tree->find(AtspiNode::named("frame", "Tavirel"));
    ASSERT_TRUE(tour) << tree->outline().toStdString();
    for (const char* text : { "Tavirel", "Step 1 of 5" })
        EXPECT_TRUE(tour->find(AtspiNode::named("label", text))) << text << " is not read in\n" << tour->outline().toStdString();
    EXPECT_TRUE(tour->find(AtspiNode::named("push button", "Close onboarding"))) << tour->outline().toStdString();
    const AtspiNode* getStarted = sourceOf(*tree, *lastFocus);
    ASSERT_TRUE(getStarted) << tree->outline().toStdString();
    EXPECT_TRUE(getStarted->has("focused")) << getStarted->outline().toStdString();
    EXPECT_TRUE(inStep(*tree, getStarted, "Step 1 of 5")) << ancestry(*tree, getStarted).toStdString();
    // Nothing else claims the focus: the view that shows the step hands it to the control.
    const auto claiming = tree->findAll([](const AtspiNode& node) { return node.has("focused") && node.role == "filler"; });
    EXPECT_TRUE(claiming.empty()) << ancestry(*tree, claiming.front()).toStdString();

    // The first Tab rings Get Started where it is; Return presses it.
    client.takeEvents();
    ASSERT_TRUE(xdotool({ "key", "Tab" }));
    ASSERT_TRUE(client.settle());
    for (const AtspiEvent& e : client.takeEvents())
        EXPECT_FALSE(gainsFocus(e) && e.source.name != "Get Started") << "the first Tab moved the focus: " << e.describe().toStdString();
    ASSERT_TRUE(xdotool({ "key", "Return" }));
    const auto counter = client.waitForEvent([](const AtspiEvent& e) {
        return e.type == "object:property-change:accessible-name" && e.source.role == "label" && e.source.name == "Step 2 of 5";
    });
    EXPECT_TRUE(counter) << "the header's counter did not tell the new step";
    const auto landed = client.waitForEvent(gainsFocus);
    ASSERT_TRUE(landed) << "no focus was told on step 2";
    tree = client.tree(true);
    ASSERT_TRUE(tree) << client.problem().toStdString();
    const AtspiNode* control = sourceOf(*tree, *landed);
    ASSERT_TRUE(control) << landed->describe().toStdString() << "\n" << tree->outline().toStdString();
    EXPECT_FALSE(control->name.isEmpty()) << ancestry(*tree, control).toStdString();
    EXPECT_NE(control->role, "filler") << ancestry(*tree, control).toStdString();
    EXPECT_TRUE(inStep(*tree, control, "Step 2 of 5")) << ancestry(*tree, control).toStdString();
    EXPECT_TRUE(tree->find(AtspiNode::named("label", "Step 2 of 5"))) << tree->outline().toStdString();

    ProgramRun::signal(program, SIGTERM);
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitCode(), 0) << run.errors(program).toStdString();
}

// The popup, opened by a click on the tray icon, is a window named "Tavirel" whose focus rests on its
// first control, the master switch, before any key; the first Tab rings it there. From it, by keys: a
// help panel, a dialog named after its permission with its focus on a named control; and the Stats
// window, named "Tavirel Stats", whose focus rests on the panel of the statistics and whose chart reads
// as a chart named by a summary of the 14 days, each day described as text. Every window of the program
// is a named window or dialog.
TEST(ProgramWindowsHeard, EachWindowReadsAsANamedWindowWithItsFocusOnANamedControl)
{
    AtspiClient client;
    ASSERT_TRUE(client.listen({ "object:state-changed:focused", "window:activate" })) << client.problem().toStdString();
    ProgramRun run;
    run.useDisplay();
    run.useAccessibilityBus();
    run.completeTour();
    QProcess& program = run.start();
    ASSERT_TRUE(run.waitForError(program, "Created visible system tray status item")) << run.errors(program).toStdString();
    ASSERT_TRUE(client.waitForApplication(program.processId())) << client.problem().toStdString();
    const auto focusHeard = [&client](const QString& role, const QString& name) {
        return client.waitForEvent([&](const AtspiEvent& e) { return gainsFocus(e) && e.source.role == role && e.source.name == name; });
    };
    // Tab (or Shift+Tab) until the focus is heard on the button `name`, then Space on it. Each key waits
    // for the focus it moves, with nothing told before it left waiting; what the focus passed on the way
    // is kept for the failure message.
    QStringList passed;
    const auto pressByKeys = [&client, &passed](const char* key, const QString& name) {
        passed.clear();
        for (int i = 0; i < 40; ++i) {
            if (!client.settle())
                return false;
            client.takeEvents();
            if (!xdotool({ "key", key }))
                return false;
            const auto focus = client.waitForEvent(gainsFocus, 5);
            if (!focus)
                return false;
            if (focus->source.name == name)
                return xdotool({ "key", "space" });
            passed << focus->source.role + QLatin1Char(' ') + focus->source.name;
        }
        return false;
    };

    // The popup, by a click.
    const std::optional<QRect> icon = settledTrayIcon();
    ASSERT_TRUE(icon) << "no tray icon";
    clickAt(icon->center());
    EXPECT_TRUE(client.waitForEvent([](const AtspiEvent& e) { return activates(e, "frame", "Tavirel"); }))
        << "the popup was not told as a window";
    EXPECT_TRUE(focusHeard("check box", "Enable Tavirel")) << "the popup's focus was not on its first control";
    ASSERT_TRUE(client.settle());
    for (const AtspiEvent& e : client.takeEvents())
        EXPECT_FALSE(gainsFocus(e)) << "the focus moved on by itself: " << e.describe().toStdString();
    ASSERT_TRUE(xdotool({ "key", "Tab" }));
    ASSERT_TRUE(client.settle());
    for (const AtspiEvent& e : client.takeEvents())
        EXPECT_FALSE(gainsFocus(e)) << "the first Tab moved the focus past the first control: " << e.describe().toStdString();

    // A help panel, from the popup's Settings page; Escape closes it.
    ASSERT_TRUE(pressByKeys("shift+Tab", "Settings")) << "Settings was never focused: " << passed.join(", ").toStdString();
    // The page opened by a key: the view that holds the focus meanwhile reads as the page it goes to.
    EXPECT_TRUE(focusHeard("panel", "Settings")) << "the page switch was not told as the Settings page";
    ASSERT_TRUE(focusHeard("push button", "Back")) << "the Settings page did not open on Back";
    ASSERT_TRUE(pressByKeys("Tab", "Open Permission Help")) << "Open Permission Help was never focused: " << passed.join(", ").toStdString();
    EXPECT_TRUE(client.waitForEvent([](const AtspiEvent& e) {
        return e.type == "window:activate" && e.source.role == "dialog" && e.source.name.startsWith("Tavirel \u2014 ");
    })) << "the help panel was not told as a dialog";
    const auto helpFocus = client.waitForEvent(gainsFocus);
    ASSERT_TRUE(helpFocus) << "no focus was told in the help panel";
    EXPECT_FALSE(helpFocus->source.name.isEmpty()) << helpFocus->describe().toStdString();
    ASSERT_TRUE(xdotool({ "key", "Escape" }));
    ASSERT_TRUE(focusHeard("push button", "Open Permission Help")) << "the focus did not come back from the help panel";

    // The Stats window, from the popup's Stats page.
    ASSERT_TRUE(pressByKeys("shift+Tab", "Back")) << "Back was never focused: " << passed.join(", ").toStdString();
    ASSERT_TRUE(focusHeard("push button", "Settings")) << "Back did not give the focus to Settings";
    ASSERT_TRUE(pressByKeys("shift+Tab", "Stats")) << "Stats was never focused: " << passed.join(", ").toStdString();
    ASSERT_TRUE(focusHeard("push button", "Back")) << "the Stats page did not open on Back";
    ASSERT_TRUE(pressByKeys("Tab", "Open in Window")) << "Open in Window was never focused: " << passed.join(", ").toStdString();
    EXPECT_TRUE(client.waitForEvent([](const AtspiEvent& e) { return activates(e, "frame", "Tavirel Stats"); }))
        << "the Stats window was not told as a window";
    EXPECT_TRUE(focusHeard("panel", "Usage")) << "the Stats window's focus was not on the panel of the statistics";
    const std::optional<AtspiNode> tree = client.tree(true);
    ASSERT_TRUE(tree) << client.problem().toStdString();
    for (const AtspiNode& window : tree->children) {
        EXPECT_TRUE(window.role == "frame" || window.role == "dialog") << "a window reads as [" << window.role.toStdString() << "]";
        EXPECT_FALSE(window.name.isEmpty()) << "a window reads without a name: [" << window.role.toStdString() << "]";
    }
    EXPECT_TRUE(tree->find(AtspiNode::named("frame", "Tavirel")));
    const AtspiNode* stats = tree->find(AtspiNode::named("frame", "Tavirel Stats"));
    ASSERT_TRUE(stats) << tree->outline().toStdString();
    const AtspiNode* chart = stats->find([](const AtspiNode& node) { return node.role == "chart"; });
    ASSERT_TRUE(chart) << stats->outline().toStdString();
    EXPECT_EQ(chart->name, "Last 14 days: no uses.");
    EXPECT_EQ(chart->description.count(QStringLiteral(": none.")), 14) << chart->description.toStdString();
    EXPECT_FALSE(chart->has("focusable")) << chart->outline().toStdString();
    EXPECT_TRUE(chart->children.empty()) << chart->outline().toStdString();

    ProgramRun::signal(program, SIGTERM);
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitCode(), 0) << run.errors(program).toStdString();
}
