#include "Core/ModifierKey.h"

#include <gtest/gtest.h>

using namespace tavirel;

// The names of a PC keyboard, under the stored names earlier builds wrote for the same keys.
TEST(ModifierKey, ShowsPcKeyNamesUnderTheEarlierStoredNames)
{
    const struct {
        ModifierKey key;
        const char* stored;
        const char* shown;
    } cases[] = {
        { ModifierKey::shift, "shift", "Shift" },
        { ModifierKey::ctrl, "control", "Ctrl" },
        { ModifierKey::alt, "option", "Alt" },
        { ModifierKey::super, "command", "Super" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(storedName(c.key), c.stored);
        EXPECT_EQ(modifierKeyFromStoredName(c.stored), c.key);
        EXPECT_EQ(title(c.key), c.shown);
        EXPECT_EQ(displayLabel(c.key), c.shown);
    }
    EXPECT_EQ(modifierKeyFromStoredName("Ctrl"), std::nullopt);
    EXPECT_EQ(modifierKeyFromStoredName("super"), std::nullopt);
}
