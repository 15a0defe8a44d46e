/*
 * Drives KeyboardActionService with an in-memory key-event sink and screen lock, checking which
 * chord each action posts and which caption it returns. Built-in actions use fixed codes, while
 * custom shortcuts are parsed from typed text into a key plus modifier flags. Unknown text posts
 * nothing. Other tests check the order of key creation and posting, the size and spellings of the
 * name table, and that locking tries the session before the tool.
 */
#include "Services/KeyboardActionService.h"

#include "Platform/Log/Log.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include "Platform/Keys/KeyEventsKeyMap.h"
#include "Platform/Keys/MemoryKeyEvents.h"
#include "Platform/Session/MemoryScreenLock.h"

using namespace tavirel;

namespace {

// The code and flags shared by the two events of one chord.
struct Posted {
    std::uint16_t code;
    std::uint64_t flags;
};

class KeyboardActionServiceTest : public ::testing::Test {
protected:
    // The fixture's service shares these objects, so a test reads back what it posted and how
    // often it locked.
    std::shared_ptr<MemoryKeyEvents> keys = std::make_shared<MemoryKeyEvents>();
    std::shared_ptr<MemoryScreenLock> lock = std::make_shared<MemoryScreenLock>();
    KeyboardActionService service { keys, lock };

    // The one chord posted: a key-down then a key-up of the same code and flags.
    std::optional<Posted> chord() const
    {
        // Anything but exactly one down-up pair with matching code and flags gives nullopt, so a
        // stray event or a lone key-down fails the row.
        const auto posted = keys->postedKeys();
        if (posted.size() != 2 || !posted[0].keyDown || posted[1].keyDown || posted[0].virtualKey != posted[1].virtualKey
            || posted[0].flags != posted[1].flags)
            return std::nullopt;
        return Posted { posted[0].virtualKey, posted[0].flags };
    }
};

} // namespace

TEST_F(KeyboardActionServiceTest, ActionsTypeTheirShortcutAndReturnTheirCaption)
{
    struct Case {
        ZeriAction action;
        const char* custom;
        std::optional<Posted> posted;
        std::optional<QString> caption;
    };
    // Each row gives action, typed text, expected chord and caption. Built-in actions ignore the
    // text. Custom text comes back unchanged as the caption, while parsing trims spaces, ignores
    // case and treats enter/return and esc/escape as the same key. Unknown keys or modifier words,
    // empty text and ZeriAction::none all return nullopt and post nothing.
    const Case cases[] = {
        { ZeriAction::nextTab, "ctrl+k", Posted { 121, KeyEventFlag::ctrl }, "Next Tab" }, // built-in wins over the text
        { ZeriAction::previousTab, "", Posted { 116, KeyEventFlag::ctrl }, "Previous Tab" },
        { ZeriAction::browserBack, "", Posted { 123, KeyEventFlag::alt }, "Back" },
        { ZeriAction::browserForward, "", Posted { 124, KeyEventFlag::alt }, "Forward" },
        { ZeriAction::arrowLeft, "", Posted { 123, 0 }, "Arrow Left" },
        { ZeriAction::pageDown, "", Posted { 121, 0 }, "Page Down" },
        { ZeriAction::volumeUp, "", Posted { 72, 0 }, "Volume Up" },
        { ZeriAction::volumeDown, "", Posted { 73, 0 }, "Volume Down" },
        { ZeriAction::customShortcut, "Ctrl+Shift+K", Posted { 40, KeyEventFlag::ctrl | KeyEventFlag::shift }, "Ctrl+Shift+K" }, // text as given
        { ZeriAction::customShortcut, " ctrl + alt + a ", Posted { 0, KeyEventFlag::ctrl | KeyEventFlag::alt }, " ctrl + alt + a " },
        { ZeriAction::customShortcut, "enter", Posted { 36, 0 }, "enter" },
        { ZeriAction::customShortcut, "return", Posted { 36, 0 }, "return" },
        { ZeriAction::customShortcut, "esc", Posted { 53, 0 }, "esc" },
        { ZeriAction::customShortcut, "escape", Posted { 53, 0 }, "escape" },
        { ZeriAction::customShortcut, "ctrl+f5", std::nullopt, std::nullopt }, // not in the table
        { ZeriAction::customShortcut, "cmd+k", std::nullopt, std::nullopt }, // not a word of this keyboard
        { ZeriAction::customShortcut, "", std::nullopt, std::nullopt },
        { ZeriAction::customShortcut, "hyper+k", std::nullopt, std::nullopt },
        { ZeriAction::none, "ctrl+k", std::nullopt, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(storedName(c.action)) + " " + c.custom);
        // Clearing between rows lets chord() see only this row's events.
        keys->clear();
        EXPECT_EQ(service.perform(c.action, QString::fromUtf8(c.custom)), c.caption);
        if (c.posted) {
            const auto posted = chord();
            ASSERT_TRUE(posted);
            EXPECT_EQ(posted->code, c.posted->code);
            EXPECT_EQ(posted->flags, c.posted->flags);
        } else {
            EXPECT_TRUE(keys->postedKeys().empty());
        }
    }
    // No row may reach the screen lock.
    EXPECT_EQ(lock->lockCalls, 0);
}

// What a person types is what goes down: each modifier word presses the key of that name on this
// desktop's keyboard map, around the key it names.
TEST_F(KeyboardActionServiceTest, TypedWordsPressTheKeysOfThatName)
{
    // Rows show that control and ctrl, and super, meta and win, name the same modifier, and that
    // letter case does not matter.
    const struct {
        const char* typed;
        unsigned long key;
        std::vector<unsigned long> modifiers; // pressed in this order
    } cases[] = {
        { "ctrl+t", XK_t, { XK_Control_L } },
        { "Control+T", XK_t, { XK_Control_L } },
        { "alt+left", XK_Left, { XK_Alt_L } },
        { "super+x", XK_x, { XK_Super_L } },
        { "meta+x", XK_x, { XK_Super_L } },
        { "win+x", XK_x, { XK_Super_L } },
        { "shift+tab", XK_Tab, { XK_Shift_L } },
        { "shift+super+alt+ctrl+backspace", XK_BackSpace, { XK_Control_L, XK_Alt_L, XK_Super_L, XK_Shift_L } },
        { "ctrl+delete", XK_Delete, { XK_Control_L } },
        { "ctrl+shift+]", XK_bracketright, { XK_Control_L, XK_Shift_L } },
        { "pageup", XK_Prior, { } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        keys->clear();
        ASSERT_TRUE(service.perform(ZeriAction::customShortcut, QString::fromUtf8(c.typed)));
        const auto posted = chord();
        ASSERT_TRUE(posted);
        // The posted code is mapped back through the desktop keymap, so the test holds whatever
        // codes that map assigns.
        EXPECT_EQ(KeyEventsKeyMap::key(posted->code)->keysym, c.key);
        std::vector<unsigned long> pressed;
        // The modifier list is rebuilt from flag bits in KeyEventsKeyMap::modifiers() order, so
        // typing shift+super+alt+ctrl expects ctrl, alt, super, shift.
        for (const auto& modifier : KeyEventsKeyMap::modifiers())
            if (posted->flags & modifier.flag)
                pressed.push_back(modifier.keysym);
        EXPECT_EQ(pressed, c.modifiers);
    }
}

TEST_F(KeyboardActionServiceTest, AKeyDownIsNeverPostedWithoutItsKeyUp)
{
    // Whether the key-down or the key-up cannot be created, the action fails and neither event
    // goes out.
    for (const bool failingDown : { true, false }) {
        keys->clear();
        keys->setCreatable([=](std::uint16_t, bool keyDown) { return keyDown != failingDown; });
        EXPECT_EQ(service.perform(ZeriAction::nextTab, { }), std::nullopt);
        EXPECT_TRUE(keys->postedKeys().empty()) << "failing key-down: " << failingDown;
    }
    // Both are made before the first one goes out.
    keys->clear();
    // With nullptr every key can be created again, as the four entries below show.
    keys->setCreatable(nullptr);
    service.perform(ZeriAction::arrowUp, { });
    const auto entries = keys->entries();
    // Two creates come before any post, so the down is posted only once its up already exists.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].kind, MemoryKeyEvents::Entry::Kind::createKey);
    EXPECT_EQ(entries[1].kind, MemoryKeyEvents::Entry::Kind::createKey);
    EXPECT_EQ(entries[2].kind, MemoryKeyEvents::Entry::Kind::postKey);
    EXPECT_TRUE(entries[2].key.keyDown);
}

TEST_F(KeyboardActionServiceTest, KeyTableHoldsTheSixtyFiveNames)
{
    // Lookups are case-sensitive: "return" is present but "Return" is not, and enter shares
    // return's code.
    const auto& codes = service.keyCodes();
    EXPECT_EQ(codes.size(), 65u);
    EXPECT_EQ(codes.at("backspace"), 51);
    EXPECT_EQ(codes.at("delete"), 117);
    EXPECT_EQ(codes.at("enter"), codes.at("return"));
    EXPECT_EQ(codes.at("esc"), 53);
    EXPECT_EQ(codes.at("\\"), 42);
    EXPECT_FALSE(codes.contains("Return"));
}

TEST_F(KeyboardActionServiceTest, LockTriesTheSessionThenTheToolAndLogsOnlyAToolFailure)
{
    struct Case {
        bool sessionLocks;
        bool toolExecutable;
        std::optional<QString> toolError;
        std::optional<QString> caption;
        int toolRuns;
        QString logLine;
    };
    // Rows cover a working session lock with no tool run, a session failure with a working tool, a
    // tool that cannot run and logs nothing, and a tool error, the only row that logs.
    const Case cases[] = {
        { true, true, std::nullopt, "Lock Computer", 0, { } },
        { false, true, std::nullopt, "Lock Computer", 1, { } },
        { false, false, std::nullopt, std::nullopt, 0, { } },
        { false, true, "loginctl exited with status 1", std::nullopt, 1,
            "Tavirel lock screen action failed: loginctl exited with status 1" },
    };
    for (const Case& c : cases) {
        // Each row gets its own lock and service but shares keys, so the empty-post check after
        // the loop covers every row.
        auto caseLock = std::make_shared<MemoryScreenLock>();
        caseLock->sessionLockSucceeds = c.sessionLocks;
        caseLock->toolExecutable = c.toolExecutable;
        caseLock->toolError = c.toolError;
        KeyboardActionService locking(keys, caseLock);
        Log::Capture log;
        EXPECT_EQ(locking.perform(ZeriAction::lockComputer, "ctrl+k"), c.caption);
        EXPECT_EQ(caseLock->lockCalls, 1);
        EXPECT_EQ(caseLock->toolRuns, c.toolRuns);
        EXPECT_EQ(log.lines(), c.logLine.isEmpty() ? QStringList() : QStringList { c.logLine });
    }
    EXPECT_TRUE(keys->postedKeys().empty());
}
