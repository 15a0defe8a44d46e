/*
 * Runs two typed checks over nine stored enumerations. Each case's stored name must be unique and
 * read back to that case. Near-miss texts must read as nothing: empty, unknown, capitalised,
 * padded, newline-terminated, or missing the first letter. The Reader specialisations bind each
 * enumeration to its own reading function, because the readers have different names and cannot be
 * chosen by overloading. A separate plain test pins the order in which allCases lists several
 * enumerations.
 */
#include "Core/ControlTarget.h"
#include "Core/HUDAppearanceMode.h"
#include "Core/KeyboardShortcutSpec.h"
#include "Core/ModifierKey.h"
#include "Core/OverlayPosition.h"
#include "Core/ThreeFingerActivation.h"
#include "Core/ThreeFingerGestureAction.h"
#include "Core/UpdateChannel.h"
#include "Core/ZeriAction.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace tavirel;

namespace {

// Each stored enumeration with the reader its callers use.
template <typename E>
struct Reader;
template <>
struct Reader<ControlTarget> {
    // A function pointer whose result is compared with both a case and std::nullopt, so the reader
    // yields an optional.
    static constexpr auto read = controlTargetFromStoredName;
};
template <>
struct Reader<ZeriAction> {
    static constexpr auto read = zeriActionFromStoredName;
};
template <>
struct Reader<ModifierKey> {
    static constexpr auto read = modifierKeyFromStoredName;
};
template <>
struct Reader<ThreeFingerActivation> {
    static constexpr auto read = threeFingerActivationFromStoredName;
};
template <>
struct Reader<ThreeFingerAction> {
    static constexpr auto read = threeFingerActionFromStoredName;
};
template <>
struct Reader<HUDAppearanceMode> {
    static constexpr auto read = hudAppearanceModeFromStoredName;
};
template <>
struct Reader<OverlayPosition> {
    static constexpr auto read = overlayPositionFromStoredName;
};
template <>
struct Reader<UpdateChannel> {
    static constexpr auto read = updateChannelFromStoredName;
};
template <>
struct Reader<KeyboardShortcutModifier> {
    static constexpr auto read = keyboardShortcutModifierFromStoredName;
};

// An empty fixture that exists only so TYPED_TEST can instantiate each test once per listed type.
template <typename E>
class StoredEnumTest : public testing::Test { };

using StoredEnums = testing::Types<ControlTarget, ZeriAction, ModifierKey, ThreeFingerActivation,
    ThreeFingerAction, HUDAppearanceMode, OverlayPosition, UpdateChannel, KeyboardShortcutModifier>;
// Each TYPED_TEST below runs once for every type in StoredEnums, with TypeParam bound to it.
TYPED_TEST_SUITE(StoredEnumTest, StoredEnums);

TYPED_TEST(StoredEnumTest, EveryCaseReadsBackFromItsStoredNameAndNamesAreDistinct)
{
    std::set<std::string_view> seen;
    for (TypeParam value : allCases<TypeParam>()) {
        const std::string_view name = storedName(value);
        // insert reports false in second when the name was already seen, which flags a duplicate
        // stored name.
        EXPECT_TRUE(seen.insert(name).second) << name;
        EXPECT_EQ(Reader<TypeParam>::read(name), value) << name;
    }
    // The set size matching the case count confirms every case contributed a distinct name.
    EXPECT_EQ(seen.size(), allCases<TypeParam>().size());
}

TYPED_TEST(StoredEnumTest, OnlyTheExactStoredNameReads)
{
    EXPECT_EQ(Reader<TypeParam>::read(""), std::nullopt);
    EXPECT_EQ(Reader<TypeParam>::read("unknownCase"), std::nullopt);
    for (TypeParam value : allCases<TypeParam>()) {
        const std::string name(storedName(value));
        std::string capitalised = name;
        // Assumes each stored name starts with a lowercase ASCII letter. The 'a'-to-'A' offset
        // turns, for example, "volume" into "Volume".
        capitalised[0] = static_cast<char>(capitalised[0] - 'a' + 'A');
        // substr(1) drops the first character, as in "olume", to catch prefix-tolerant matching.
        for (const std::string& text : { capitalised, name + " ", " " + name, name + "\n", name.substr(1) })
            EXPECT_EQ(Reader<TypeParam>::read(text), std::nullopt) << '"' << text << '"';
    }
}

// The cases are listed in the order menus show them; the first and last pin the order down.
TEST(StoredEnumOrder, CasesComeInMenuOrder)
{
    // Comparing against a std::array ties both the size and the order of allCases to the listed
    // cases.
    EXPECT_EQ(allCases<ControlTarget>(),
        (std::array { ControlTarget::volume, ControlTarget::brightness, ControlTarget::actions }));
    EXPECT_EQ(allCases<ModifierKey>(),
        (std::array { ModifierKey::shift, ModifierKey::ctrl, ModifierKey::alt, ModifierKey::super }));
    EXPECT_EQ(allCases<HUDAppearanceMode>(),
        (std::array { HUDAppearanceMode::clearLiquidGlass, HUDAppearanceMode::frostedGlass, HUDAppearanceMode::solid }));
    EXPECT_EQ(allCases<ThreeFingerActivation>(), (std::array { ThreeFingerActivation::click, ThreeFingerActivation::tap }));
    EXPECT_EQ(allCases<UpdateChannel>(), (std::array { UpdateChannel::stable, UpdateChannel::beta }));

    const auto actions = allCases<ZeriAction>();
    ASSERT_EQ(actions.size(), 15u);
    EXPECT_EQ(actions.front(), ZeriAction::none);
    EXPECT_EQ(actions.back(), ZeriAction::customShortcut);
    // The underlying value of every ZeriAction equals its menu position, 0 through 14.
    for (size_t i = 0; i < actions.size(); ++i)
        EXPECT_EQ(static_cast<size_t>(actions[i]), i);

    const auto threeFinger = allCases<ThreeFingerAction>();
    EXPECT_EQ(threeFinger.front(), ThreeFingerAction::playPause);
    // ThreeFingerAction lists playPause before none, unlike ZeriAction, where none comes first.
    EXPECT_EQ(threeFinger[1], ThreeFingerAction::none);
}

} // namespace
