/*
 * Checks the key-code table both ways: names resolve to codes and codes back to names, no name
 * repeats, only codes 36 and 53 are shared, and the recorder's named keys must round-trip through
 * both lookups.
 */
#include "Core/KeyCodeTable.h"

#include <gtest/gtest.h>

#include <set>

using namespace tavirel;

TEST(KeyCodeTable, LooksUpNamesAndCodes)
{
    struct Row {
        std::string_view name;
        std::optional<uint16_t> code;
    };
    // Lookups are exact and case-sensitive: "Return" finds nothing, and f5, + and the empty name
    // give no code.
    const Row rows[] = {
        { "a", 0 }, { "b", 11 }, { "]", 30 }, { "[", 33 }, { "k", 40 }, { "'", 39 }, { "\\", 42 }, { "`", 50 },
        { "return", 36 }, { "enter", 36 }, { "escape", 53 }, { "esc", 53 }, { "backspace", 51 }, { "delete", 117 },
        { "pageup", 116 }, { "pagedown", 121 }, { "home", 115 }, { "end", 119 },
        { "left", 123 }, { "right", 124 }, { "down", 125 }, { "up", 126 },
        { "volumeup", 72 }, { "volumedown", 73 },
        { "Return", std::nullopt }, { "f5", std::nullopt }, { "+", std::nullopt }, { "", std::nullopt },
    };
    for (const Row& row : rows)
        EXPECT_EQ(KeyCodeTable::code(row.name), row.code) << row.name;

    // Where two names share a code, name() gives return for 36 and escape for 53, not enter or
    // esc.
    EXPECT_EQ(KeyCodeTable::name(36), "return");
    EXPECT_EQ(KeyCodeTable::name(53), "escape");
    EXPECT_EQ(KeyCodeTable::name(40), "k");
    EXPECT_EQ(KeyCodeTable::name(10), std::nullopt);
}

TEST(KeyCodeTable, NamesAreUniqueAndOnlyTwoCodesAreShared)
{
    std::set<std::string_view> names;
    std::multiset<uint16_t> codes;
    for (const KeyCodeEntry& entry : KeyCodeTable::entries) {
        EXPECT_TRUE(names.insert(entry.name).second) << entry.name;
        codes.insert(entry.code);
    }
    for (uint16_t code : codes)
        EXPECT_EQ(codes.count(code), code == 36 || code == 53 ? 2u : 1u) << code;
}

// The recorder's named keys must be names the poster resolves back to the same code.
TEST(KeyCodeTable, RecordedNamedKeysResolveToTheirCodes)
{
    for (const KeyCodeEntry& entry : KeyCodeTable::recordedNamedKeys) {
        EXPECT_EQ(KeyCodeTable::code(entry.name), entry.code) << entry.name;
        EXPECT_EQ(KeyCodeTable::recordedName(entry.code), entry.name);
    }
    // Codes 0 and 72 are in the table, as a and volumeup, yet have no recorded name.
    EXPECT_EQ(KeyCodeTable::recordedName(0), std::nullopt);
    EXPECT_EQ(KeyCodeTable::recordedName(72), std::nullopt);
}
