/*
 * Tests how AppearancePreferences decides its liquid-glass switch. The stored boolean key is read
 * first. When that key is absent, the legacy "hudAppearance" text decides, and only the exact text
 * "solid" turns the switch off. A parameterised table checks the read made at construction against
 * an in-memory store. A second test records the order of willChange, the store write and
 * liquidGlassEnabledChanged. A third test reopens a file-backed store in one temporary folder, as
 * at three launches, to show that the legacy text counts only until the first assignment writes
 * the key.
 */
#include "Core/Clock.h"
#include "Services/AppearancePreferences.h"

#include "Platform/Settings/Defaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include "Platform/Settings/FileDefaults.h"
#include "Platform/Settings/MemoryDefaults.h"

using namespace tavirel;

namespace {
// Settings files name their set-aside copies by this time.
const tavirel::FixedClock testClock(1700000000);
} // namespace

namespace {

// One row of the construction table. Either key may be absent, and `expected` is what
// liquidGlassEnabled returns right after construction.
struct InitialCase {
    const char* name;
    std::optional<DefaultsValue> stored; // under "liquidGlassEnabled"
    std::optional<QString> legacy;       // under "hudAppearance"
    bool expected;
};

// gtest calls this to print a parameter, so failures show the row's name instead of the struct's
// raw bytes.
void PrintTo(const InitialCase& c, std::ostream* os)
{
    *os << c.name;
}

class InitialValue : public ::testing::TestWithParam<InitialCase> { };

TEST_P(InitialValue, FollowsTheStoredSwitchThenTheLegacyText)
{
    // Seeds only the keys the row has. An absent optional leaves its key out of the store
    // entirely, which is different from storing an empty value.
    const InitialCase& c = GetParam();
    MemoryDefaults defaults;
    if (c.stored)
        defaults.setValue("liquidGlassEnabled", *c.stored);
    if (c.legacy)
        defaults.setString("hudAppearance", *c.legacy);

    AppearancePreferences preferences(defaults);

    EXPECT_EQ(preferences.liquidGlassEnabled(), c.expected);
    // Construction never writes.
    EXPECT_EQ(defaults.contains("liquidGlassEnabled"), c.stored.has_value());
}

// The legacy comparison is exact. "Solid" with a capital, "" and "solid " with a trailing space
// all give true, and only "solid" gives false. A stored value of any kind wins over the legacy
// text: text "YES" reads true, "maybe" reads false, and data reads false.
INSTANTIATE_TEST_SUITE_P(
    Cases, InitialValue,
    ::testing::Values(
        InitialCase { "emptyStore", std::nullopt, std::nullopt, true },
        InitialCase { "legacySolid", std::nullopt, QString("solid"), false },
        InitialCase { "legacyFrosted", std::nullopt, QString("frostedGlass"), true },
        InitialCase { "legacyClear", std::nullopt, QString("clearLiquidGlass"), true },
        InitialCase { "legacyCapitalised", std::nullopt, QString("Solid"), true },
        InitialCase { "legacyEmpty", std::nullopt, QString(""), true },
        InitialCase { "legacyPadded", std::nullopt, QString("solid "), true },
        InitialCase { "storedFalseBeatsLegacy", DefaultsValue(false), QString("clearLiquidGlass"), false },
        InitialCase { "storedTrueBeatsLegacySolid", DefaultsValue(true), QString("solid"), true },
        // Any stored kind counts as present and is read as a boolean.
        InitialCase { "storedIntegerZero", DefaultsValue(int64_t(0)), QString("clearLiquidGlass"), false },
        InitialCase { "storedIntegerOne", DefaultsValue(int64_t(1)), QString("solid"), true },
        InitialCase { "storedTextYes", DefaultsValue(QString("YES")), QString("solid"), true },
        InitialCase { "storedTextOther", DefaultsValue(QString("maybe")), std::nullopt, false },
        InitialCase { "storedData", DefaultsValue(QByteArray("x")), std::nullopt, false }),
    [](const auto& info) { return std::string(info.param.name); });

// The first call assigns true, the value already in effect. It still emits willChange while the
// key is absent, then emits the change once the store holds true. The second call emits willChange
// while the old on value is stored, then emits the change with false stored, giving the four
// events below.
TEST(AppearancePreferences, EveryAssignmentAnnouncesStoresAndWrites)
{
    MemoryDefaults defaults;
    AppearancePreferences preferences(defaults);
    ASSERT_TRUE(preferences.liquidGlassEnabled());

    std::vector<std::string> events;
    QObject::connect(&preferences, &AppearancePreferences::willChange, [&] {
        // Told before the change: the old value and the old store are still visible.
        events.push_back(std::string("will:") + (preferences.liquidGlassEnabled() ? "on" : "off")
                         + (defaults.contains("liquidGlassEnabled") ? ",stored" : ",absent"));
    });
    // "stored=yes" means the store already holds the new value when the signal fires.
    // value_or(!enabled) makes a missing key count as a mismatch instead of a match.
    QObject::connect(&preferences, &AppearancePreferences::liquidGlassEnabledChanged, [&](bool enabled) {
        events.push_back(std::string("changed:") + (enabled ? "on" : "off") + ",stored="
                         + (defaults.boolValue("liquidGlassEnabled").value_or(!enabled) == enabled ? "yes" : "no"));
    });

    // The same value again still notifies and writes, so the key is present from now on.
    preferences.setLiquidGlassEnabled(true);
    EXPECT_EQ(defaults.boolValue("liquidGlassEnabled"), std::optional<bool>(true));
    preferences.setLiquidGlassEnabled(false);
    EXPECT_EQ(defaults.boolValue("liquidGlassEnabled"), std::optional<bool>(false));

    EXPECT_EQ(events, (std::vector<std::string> { "will:on,absent", "changed:on,stored=yes", "will:on,stored",
                                                  "changed:off,stored=yes" }));
}

// Each block opens a new FileDefaults on the same folder, so a value written in one block is still
// there in the next, as between launches.
TEST(AppearancePreferences, LegacyTextCountsAtEachLaunchUntilTheFirstAssignment)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    {
        FileDefaults defaults("suite", testClock, folder.path());
        defaults.setString("hudAppearance", "solid");
        EXPECT_FALSE(AppearancePreferences(defaults).liquidGlassEnabled());
    }
    {
        // The model changed the legacy text between two launches: the next launch follows it.
        FileDefaults defaults("suite", testClock, folder.path());
        defaults.setString("hudAppearance", "frostedGlass");
        AppearancePreferences preferences(defaults);
        EXPECT_TRUE(preferences.liquidGlassEnabled());
        // This write persists "liquidGlassEnabled" as true. The third block then reads that key
        // ahead of the legacy "solid".
        preferences.setLiquidGlassEnabled(true);
    }
    {
        // Once assigned, the legacy text no longer matters.
        FileDefaults defaults("suite", testClock, folder.path());
        defaults.setString("hudAppearance", "solid");
        EXPECT_TRUE(AppearancePreferences(defaults).liquidGlassEnabled());
    }
}

} // namespace
