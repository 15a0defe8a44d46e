// The popup's controls as a screen reader's client reads them on the accessibility bus, in the real
// program driven by keys: what each picker chooses, which segment is chosen, the slider's words and
// value changes, the shortcut editor's fields and buttons, the More menu and the About line, and no
// name change told where nothing was renamed. One start of the program serves every check.

#include "support/AtspiClient.h"
#include "support/ProgramRun.h"
#include "support/ProgramWindows.h"
#include "support/PulseTestServer.h"
#include "support/Xdotool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>

using namespace tavirel::test;

namespace {

const QString focusedEvent = QStringLiteral("object:state-changed:focused");
const QString nameEvent = QStringLiteral("object:property-change:accessible-name");

// Presses `key` until the focus lands on an object that `match` accepts, waiting each time for the
// focus the key moved; at most `presses` times. Focus changes told before the first press (a page that
// opened and put its focus somewhere) are passed over.
bool focusByKey(AtspiClient& client, const QString& key, const std::function<bool(const AtspiReference&)>& match,
    int presses = 40)
{
    if (!client.settle())
        return false;
    client.takeEvents();
    for (int i = 0; i < presses; ++i) {
        if (!xdotool({ "key", key }))
            return false;
        const auto focused = client.waitForEvent([](const AtspiEvent& e) { return e.type == focusedEvent && e.detail1 == 1; });
        if (!focused)
            return false;
        if (match(focused->source))
            return true;
    }
    return false;
}

std::function<bool(const AtspiReference&)> is(const QString& role, const QString& name)
{
    return [role, name](const AtspiReference& r) { return r.role == role && r.name == name; };
}

// Presses `key` and waits for the event `match` accepts.
std::optional<AtspiEvent> pressAndHear(AtspiClient& client, const QString& key, const std::function<bool(const AtspiEvent&)>& match)
{
    if (!xdotool({ "key", key }))
        return std::nullopt;
    return client.waitForEvent(match);
}

// Whether any event the client has received so far (settled first) is one that `match` accepts.
bool heard(AtspiClient& client, const std::function<bool(const AtspiEvent&)>& match)
{
    client.settle();
    return std::any_of(client.seen().begin(), client.seen().end(), match);
}

QString storedString(ProgramRun& run, const char* key)
{
    return QJsonDocument::fromJson(run.settings()).object().value(key).toObject().value("string").toString();
}

std::string outlineOf(const std::optional<AtspiNode>& tree)
{
    return tree ? tree->outline().toStdString() : std::string("(no tree)");
}

// The tree of what is on screen once it holds an object that `match` accepts (a page opened by a key).
std::optional<AtspiNode> treeOnceShowing(AtspiClient& client, const std::function<bool(const AtspiNode&)>& match)
{
    std::optional<AtspiNode> tree;
    pollUntil([&] {
        tree = client.tree(true);
        return tree && tree->find([&](const AtspiNode& n) { return n.has("showing") && match(n); });
    }, 10);
    return tree;
}

} // namespace

TEST(ProgramPopupHeard, EveryControlIsHeardAsItIsSeen)
{
    PulseTestServer pulse;
    ASSERT_TRUE(pulse.isAvailable()) << pulse.whyUnavailable().toStdString();
    pulse.resetDefaultSink();

    ProgramRun run;
    run.useDisplay();
    run.useAccessibilityBus();
    // A sound output to move, a second target of actions with a custom shortcut (its row's "Edit…"
    // leads to the shortcut editor) and a three-finger custom shortcut (the card's own field).
    run.environment().insert("PULSE_SERVER", "unix:" + qEnvironmentVariable("PULSE_RUNTIME_PATH") + "/native");
    run.environment().insert("QT_LOGGING_RULES", "com.kestrune.tavirel.FocusRing.debug=true");
    QDir().mkpath(QFileInfo(run.settingsPath()).path());
    {
        QFile file(run.settingsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"hasCompletedOnboarding": {"bool": true}, "modifierTarget": {"string": "actions"},
            "modifierLeftAction": {"string": "customShortcut"}, "threeFingerAction": {"string": "customShortcut"}})");
    }
    QProcess& program = run.start();
    ASSERT_TRUE(run.waitForError(program, "Created visible system tray status item")) << run.errors(program).toStdString();
    AtspiClient client;
    ASSERT_TRUE(client.waitForApplication(program.processId())) << client.problem().toStdString();
    ASSERT_TRUE(client.listen({ "object:state-changed:focused", "object:state-changed:checked", "object:value-changed",
        "object:property-change:accessible-name", "object:property-change:accessible-description" }))
        << client.problem().toStdString();

    const std::optional<QRect> icon = settledTrayIcon();
    ASSERT_TRUE(icon) << "no tray icon";
    clickAt(icon->center());
    ASSERT_TRUE(pollUntil([] { return windowOfSize(popupSize).has_value(); }, 10)) << "the popup did not open";

    {
        SCOPED_TRACE("the main page as read");
        const std::optional<AtspiNode> tree = client.tree(true);
        ASSERT_TRUE(tree) << client.problem().toStdString();
        // Each pop-up picker: named by its value, as the toolkit names a combo box on Linux, and labelled
        // by what it chooses.
        const struct {
            const char* label;
            const char* value;
        } pickers[] = {
            { "Action", "Volume" },
            { "Action", "Actions" },
            { "Modifier key", "Alt" },
            { "Three-finger gesture", "3-finger click" },
            { "Click action", "Custom Shortcut" },
            { "Rotate left", "Custom Shortcut" },
            { "Rotate right", "Arrow Right" },
        };
        for (const auto& picker : pickers) {
            const auto found = tree->findAll([&](const AtspiNode& n) {
                return n.role == "combo box" && n.has("showing") && n.name == picker.value
                    && n.relationNames("labelled-by") == QStringList { picker.label };
            });
            EXPECT_EQ(found.size(), 1u)
                << picker.label << " = " << picker.value << " is not read so:\n" << outlineOf(tree);
        }
        for (const AtspiNode* combo : tree->findAll([](const AtspiNode& n) { return n.role == "combo box"; }))
            EXPECT_EQ(combo->relationNames("labelled-by").size(), 1) << combo->outline().toStdString();

        const AtspiNode* sensitivity = tree->find(AtspiNode::named("panel", "Sensitivity"));
        ASSERT_TRUE(sensitivity) << outlineOf(tree);
        QStringList segments;
        QStringList chosen;
        for (const AtspiNode& segment : sensitivity->children) {
            EXPECT_EQ(segment.role, "radio button") << segment.outline().toStdString();
            segments << segment.name;
            if (segment.has("checked"))
                chosen << segment.name;
        }
        EXPECT_EQ(segments, (QStringList { "Low", "Medium", "High" }));
        EXPECT_EQ(chosen, QStringList { "Medium" });

        const AtspiNode* level = tree->find(AtspiNode::named("slider", "Level"));
        ASSERT_TRUE(level && level->value) << outlineOf(tree);
        EXPECT_EQ(level->value->current, 100);
        EXPECT_EQ(level->description, "100 percent");

        const AtspiNode* field = tree->find(AtspiNode::named("text", "Keyboard shortcut"));
        ASSERT_TRUE(field) << outlineOf(tree);
        EXPECT_EQ(field->text.value_or(QString()), "ctrl+space");
        EXPECT_EQ(field->relationNames("labelled-by"), QStringList { "Keyboard shortcut" });
        EXPECT_TRUE(tree->find(AtspiNode::named("push button", "Record Keyboard shortcut"))) << outlineOf(tree);
        EXPECT_TRUE(tree->find(AtspiNode::named("check box", "3-finger click"))) << outlineOf(tree);

        // The More menu's items are there before any key opens it.
        const AtspiNode* shownMore = tree->find(AtspiNode::named("push button", "More"));
        ASSERT_TRUE(shownMore) << outlineOf(tree);
        const std::optional<AtspiNode> moreTree = client.tree(false, shownMore->path);
        ASSERT_TRUE(moreTree) << client.problem().toStdString();
        const AtspiNode* more = &*moreTree;
        ASSERT_EQ(more->children.size(), 1u) << more->outline().toStdString();
        QStringList items;
        for (const AtspiNode& item : more->children.front().children)
            if (item.role == "menu item")
                items << item.name;
        EXPECT_EQ(items, (QStringList { "About Tavirel", "Quit Tavirel" }));
    }

    {
        SCOPED_TRACE("the slider by keys");
        // The popup opened with the focus on its first control, unringed: the first Tab rings it where it
        // is and moves no focus, so it is not one that focusByKey waits on.
        ASSERT_TRUE(xdotool({ "key", "Tab" }));
        ASSERT_TRUE(run.waitForError(program, "The focus ring shows around Enable Tavirel")) << run.errors(program).toStdString();
        ASSERT_TRUE(focusByKey(client, "Tab", is("slider", "Level")));
        client.clearSeen();
        const auto changed = pressAndHear(client, "Left", [](const AtspiEvent& e) {
            return e.type == "object:value-changed" && e.source.role == "slider";
        });
        EXPECT_TRUE(changed) << "Left on the slider told no value change";
        EXPECT_TRUE(heard(client, [](const AtspiEvent& e) {
            return e.type == "object:property-change:accessible-description" && e.source.role == "slider";
        })) << "nor the change of its words";
        const std::optional<AtspiNode> tree = client.tree(true);
        ASSERT_TRUE(tree) << client.problem().toStdString();
        const AtspiNode* level = tree->find(AtspiNode::named("slider", "Level"));
        ASSERT_TRUE(level && level->value) << outlineOf(tree);
        EXPECT_EQ(level->value->current, 99);
        EXPECT_EQ(level->description, "99 percent");
    }

    {
        SCOPED_TRACE("a segment by keys");
        ASSERT_TRUE(focusByKey(client, "Tab", is("radio button", "High")));
        ASSERT_TRUE(client.settle());
        client.clearSeen();
        EXPECT_TRUE(pressAndHear(client, "space", [](const AtspiEvent& e) {
            return e.type == "object:state-changed:checked" && e.source.name == "High" && e.detail1 == 1;
        })) << "the choice of High was not told";
        EXPECT_TRUE(heard(client, [](const AtspiEvent& e) {
            return e.type == "object:state-changed:checked" && e.source.name == "Medium" && e.detail1 == 0;
        })) << "nor that Medium is no longer chosen";
        EXPECT_TRUE(pollUntil([&] { return storedString(run, "sensitivity") == "high"; }, 10)) << run.settings().toStdString();
        // The setting's change reaches every page of the popup, and nothing there is renamed by it.
        ASSERT_TRUE(client.settle());
        for (const AtspiEvent& event : client.seen())
            EXPECT_NE(event.type, nameEvent) << "a name change where nothing was renamed: " << event.describe().toStdString();
    }

    {
        SCOPED_TRACE("the shortcut editor");
        ASSERT_TRUE(focusByKey(client, "shift+Tab", is("push button", QStringLiteral("Edit\u2026"))));
        ASSERT_TRUE(xdotool({ "key", "space" }));
        const std::optional<AtspiNode> tree = treeOnceShowing(client, AtspiNode::named("push button", "Record Zeri left"));
        ASSERT_TRUE(tree) << client.problem().toStdString();
        for (const char* row : { "Zeri left", "Zeri right", "Modified left", "Modified right", "Three-finger" }) {
            const auto fields = tree->findAll(AtspiNode::named("text", row));
            ASSERT_EQ(fields.size(), 1u) << row << ":\n" << outlineOf(tree);
            EXPECT_EQ(fields.front()->relationNames("labelled-by"), QStringList { row });
            EXPECT_EQ(tree->findAll(AtspiNode::named("push button", QStringLiteral("Record %1").arg(row))).size(), 1u)
                << row << ":\n" << outlineOf(tree);
        }

        ASSERT_TRUE(focusByKey(client, "Tab", is("push button", "Record Zeri left")));
        EXPECT_TRUE(pressAndHear(client, "space", [](const AtspiEvent& e) {
            return e.type == nameEvent && e.source.name == "Press keys for Zeri left";
        })) << "the recording's start was not told";
        // The recorded keys land in the field, and the focused button tells of them: its name back
        // from the recording, its description the shortcut now set.
        EXPECT_TRUE(pressAndHear(client, "ctrl+t", [](const AtspiEvent& e) {
            return e.type == "object:property-change:accessible-description" && e.source.name == "Record Zeri left";
        })) << "the recorded shortcut was not told on the focused button";
        const std::optional<AtspiNode> after = client.tree(true);
        ASSERT_TRUE(after) << client.problem().toStdString();
        const AtspiNode* button = after->find(AtspiNode::named("push button", "Record Zeri left"));
        ASSERT_TRUE(button) << outlineOf(after);
        EXPECT_TRUE(button->has("focused"));
        EXPECT_EQ(button->description, "ctrl+t");
        const AtspiNode* field = after->find(AtspiNode::named("text", "Zeri left"));
        ASSERT_TRUE(field) << outlineOf(after);
        EXPECT_EQ(field->text.value_or(QString()), "ctrl+t");
        EXPECT_TRUE(pollUntil([&] { return storedString(run, "leftCustomShortcut") == "ctrl+t"; }, 10)) << run.settings().toStdString();
        ASSERT_TRUE(focusByKey(client, "shift+Tab", is("push button", "Back")));
        // Back gives the focus back to the control that opened the page.
        EXPECT_TRUE(pressAndHear(client, "space", [](const AtspiEvent& e) {
            return e.type == focusedEvent && e.detail1 == 1 && e.source.name == QStringLiteral("Edit\u2026");
        }));
    }

    {
        SCOPED_TRACE("the settings page");
        ASSERT_TRUE(focusByKey(client, "Tab", is("push button", "Settings")));
        ASSERT_TRUE(xdotool({ "key", "space" }));
        const std::optional<AtspiNode> tree = treeOnceShowing(client, AtspiNode::named("panel", "Update channel"));
        ASSERT_TRUE(tree) << client.problem().toStdString();
        const AtspiNode* position = tree->find([](const AtspiNode& n) {
            return n.role == "combo box" && n.has("showing") && n.relationNames("labelled-by") == QStringList { "Screen position" };
        });
        ASSERT_TRUE(position) << outlineOf(tree);
        EXPECT_EQ(position->name, "Bottom Center");
        const AtspiNode* channel = tree->find(AtspiNode::named("panel", "Update channel"));
        ASSERT_TRUE(channel) << outlineOf(tree);
        ASSERT_EQ(channel->children.size(), 2u) << channel->outline().toStdString();
        EXPECT_EQ(channel->children[0].role, "radio button");
        EXPECT_EQ(channel->children[0].name, "Stable");
        EXPECT_TRUE(channel->children[0].has("checked"));
        EXPECT_EQ(channel->children[1].name, "Beta");
        EXPECT_FALSE(channel->children[1].has("checked"));

        ASSERT_TRUE(focusByKey(client, "Tab", is("radio button", "Beta")));
        client.clearSeen();
        EXPECT_TRUE(pressAndHear(client, "space", [](const AtspiEvent& e) {
            return e.type == "object:state-changed:checked" && e.source.name == "Beta" && e.detail1 == 1;
        })) << "the choice of Beta was not told";
        EXPECT_TRUE(heard(client, [](const AtspiEvent& e) {
            return e.type == "object:state-changed:checked" && e.source.name == "Stable" && e.detail1 == 0;
        })) << "nor that Stable is no longer chosen";
        EXPECT_TRUE(pollUntil([&] { return storedString(run, "updateChannel") == "beta"; }, 10)) << run.settings().toStdString();
        ASSERT_TRUE(focusByKey(client, "shift+Tab", is("push button", "Back")));
        EXPECT_TRUE(pressAndHear(client, "space", [](const AtspiEvent& e) {
            return e.type == focusedEvent && e.detail1 == 1 && e.source.name == "Settings";
        }));
    }

    {
        SCOPED_TRACE("the More menu and the About page");
        ASSERT_TRUE(focusByKey(client, "Tab", is("push button", "More")));
        ASSERT_TRUE(xdotool({ "key", "space" }));
        // Open, the button says so, and its menu shows with the items it held all along.
        const std::optional<AtspiNode> open = treeOnceShowing(client, AtspiNode::named("menu item", "Quit Tavirel"));
        ASSERT_TRUE(open) << client.problem().toStdString();
        const AtspiNode* more = open->find(AtspiNode::named("push button", "More"));
        ASSERT_TRUE(more) << outlineOf(open);
        EXPECT_TRUE(more->has("expanded")) << more->outline().toStdString();
        EXPECT_TRUE(focusByKey(client, "Down", is("menu item", "About Tavirel"), 1));
        ASSERT_TRUE(xdotool({ "key", "Return" }));
        // The status line: a label that says the state, the level beside it.
        const std::optional<AtspiNode> tree = treeOnceShowing(client, [](const AtspiNode& n) { return n.name == "Enabled"; });
        ASSERT_TRUE(tree) << client.problem().toStdString();
        const AtspiNode* state = tree->find([](const AtspiNode& n) { return n.name == "Enabled" && n.has("showing"); });
        ASSERT_TRUE(state) << outlineOf(tree);
        EXPECT_EQ(state->role, "label");
    }

    ProgramRun::signal(program, SIGTERM);
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitCode(), 0) << run.errors(program).toStdString();
    pulse.resetDefaultSink();
}
