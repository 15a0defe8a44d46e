/*
 * Checks the table of built-in actions: the shortcut each one posts, if any, and whether it
 * requires accessibility. It then checks that every built-in key resolves to a key code and that
 * each shortcut's text parses back to the same spec. The custom shortcut action is checked on its
 * own, through its stored name.
 */
#include "Core/KeyCodeTable.h"
#include "Core/ZeriAction.h"

#include <gtest/gtest.h>

using namespace tavirel;

namespace {

using M = KeyboardShortcutModifier;

// Expected facts for one action; shortcut is empty where the action posts no built-in key.
struct BuiltIn {
    ZeriAction action;
    std::optional<KeyboardShortcutSpec> shortcut;
    bool requiresAccessibility;
};

const BuiltIn builtIns[] = {
    { ZeriAction::none, std::nullopt, false },
    { ZeriAction::arrowLeft, KeyboardShortcutSpec("left"), true },
    { ZeriAction::arrowRight, KeyboardShortcutSpec("right"), true },
    { ZeriAction::arrowUp, KeyboardShortcutSpec("up"), true },
    { ZeriAction::arrowDown, KeyboardShortcutSpec("down"), true },
    { ZeriAction::pageUp, KeyboardShortcutSpec("pageup"), true },
    { ZeriAction::pageDown, KeyboardShortcutSpec("pagedown"), true },
    { ZeriAction::previousTab, KeyboardShortcutSpec("pageup", { M::ctrl }), true },
    { ZeriAction::nextTab, KeyboardShortcutSpec("pagedown", { M::ctrl }), true },
    { ZeriAction::browserBack, KeyboardShortcutSpec("left", { M::alt }), true },
    { ZeriAction::browserForward, KeyboardShortcutSpec("right", { M::alt }), true },
    { ZeriAction::lockComputer, std::nullopt, false },
    { ZeriAction::volumeDown, KeyboardShortcutSpec("volumedown"), true },
    { ZeriAction::volumeUp, KeyboardShortcutSpec("volumeup"), true },
    { ZeriAction::customShortcut, std::nullopt, true },
};

TEST(ZeriAction, BuiltInShortcutsAndAccessibilityNeed)
{
    // The table must have one row per enum case, so a new action fails here until it is listed.
    ASSERT_EQ(std::size(builtIns), allCases<ZeriAction>().size());
    for (const BuiltIn& row : builtIns) {
        // Labels each failure with the action's stored name.
        SCOPED_TRACE(std::string(storedName(row.action)));
        EXPECT_EQ(shortcut(row.action), row.shortcut);
        EXPECT_EQ(requiresAccessibility(row.action), row.requiresAccessibility);
    }
}

// A built-in shortcut whose key the poster cannot resolve would silently do nothing.
TEST(ZeriAction, EveryBuiltInKeyIsPostableAndItsTextReadsBack)
{
    for (ZeriAction action : allCases<ZeriAction>()) {
        const auto spec = shortcut(action);
        if (!spec)
            continue;
        SCOPED_TRACE(spec->text());
        // The key must resolve to a code, and text() must parse back to an equal spec, modifiers
        // included.
        EXPECT_TRUE(KeyCodeTable::code(spec->key).has_value());
        EXPECT_EQ(KeyboardShortcutSpec::parse(spec->text()), spec);
    }
}

TEST(ZeriAction, CustomShortcutReadsBackWithoutABuiltInShortcut)
{
    // The stored name reads back as customShortcut, which has no built-in key but still requires
    // accessibility.
    const auto action = zeriActionFromStoredName("customShortcut");
    ASSERT_EQ(action, ZeriAction::customShortcut);
    EXPECT_EQ(shortcut(*action), std::nullopt);
    EXPECT_TRUE(requiresAccessibility(*action));
    EXPECT_EQ(title(*action), "Custom Shortcut");
}

} // namespace
