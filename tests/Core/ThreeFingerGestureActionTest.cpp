/*
 * Checks that each three-finger action takes its stored name from the rotation action of the same
 * name. It also checks each action's title, symbol name, media flag and custom-shortcut flag.
 * playPause has no rotation counterpart.
 */
#include "Core/ThreeFingerGestureAction.h"

#include <gtest/gtest.h>

using namespace tavirel;

namespace {

struct Row {
    ThreeFingerAction action;
    // Empty when the three-finger action has no ZeriAction counterpart.
    std::optional<ZeriAction> zeri;
    std::string_view title;
    std::string_view symbol;
};

TEST(ThreeFingerAction, BorrowsFromTheRotationActionOfTheSameName)
{
    const Row rows[] = {
        { ThreeFingerAction::playPause, std::nullopt, "Play / Pause", "playpause.fill" },
        { ThreeFingerAction::none, ZeriAction::none, "None", "minus.circle" },
        { ThreeFingerAction::previousTab, ZeriAction::previousTab, "Previous Tab", "arrow.left" },
        { ThreeFingerAction::nextTab, ZeriAction::nextTab, "Next Tab", "arrow.right" },
        { ThreeFingerAction::lockComputer, ZeriAction::lockComputer, "Lock Computer", "lock.fill" },
        { ThreeFingerAction::customShortcut, ZeriAction::customShortcut, "Custom Shortcut", "keyboard" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(storedName(row.action)));
        EXPECT_EQ(zeriAction(row.action), row.zeri);
        EXPECT_EQ(title(row.action), row.title);
        EXPECT_EQ(systemImageName(row.action), row.symbol);
        // The stored-name match is only checked where a counterpart exists.
        if (row.zeri) {
            EXPECT_EQ(storedName(row.action), storedName(*row.zeri));
        }
        // playPause is the only media action, and customShortcut is the only one flagged as a
        // custom shortcut.
        EXPECT_EQ(isMedia(row.action), row.action == ThreeFingerAction::playPause);
        EXPECT_EQ(customShortcut(row.action), row.action == ThreeFingerAction::customShortcut);
    }
}

} // namespace
