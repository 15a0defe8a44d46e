/*
 * Checks the three sensitivity levels' order, stored names, titles and multipliers. It also checks
 * that reading a level back accepts only its exact stored name.
 */
#include "Core/SensitivityLevel.h"

#include <gtest/gtest.h>

#include <string_view>

using namespace tavirel;

TEST(SensitivityLevel, StoredNamesTitlesAndMultipliers)
{
    const auto all = allCases<SensitivityLevel>();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], SensitivityLevel::low);
    EXPECT_EQ(all[2], SensitivityLevel::high);

    EXPECT_EQ(storedName(SensitivityLevel::low), "low");
    EXPECT_EQ(storedName(SensitivityLevel::medium), "medium");
    EXPECT_EQ(storedName(SensitivityLevel::high), "high");
    EXPECT_EQ(title(SensitivityLevel::low), "Low");
    EXPECT_EQ(title(SensitivityLevel::medium), "Medium");
    EXPECT_EQ(title(SensitivityLevel::high), "High");
    EXPECT_EQ(multiplier(SensitivityLevel::low), 0.65);
    EXPECT_EQ(multiplier(SensitivityLevel::medium), 1.0);
    EXPECT_EQ(multiplier(SensitivityLevel::high), 1.45);

    // Every level must survive a write-then-read round trip through its stored name.
    for (SensitivityLevel level : all)
        EXPECT_EQ(sensitivityLevelFromStoredName(storedName(level)), level);
}

TEST(SensitivityLevel, ReadsOnlyTheExactStoredName)
{
    using namespace std::string_view_literals;
    // The sv literals keep their full length, so "low\0" is four characters with an embedded NUL.
    // It must not read as low.
    for (std::string_view text : { "Low"sv, "HIGH"sv, " medium"sv, "medium "sv, ""sv, "mediu"sv, "low\0"sv })
        EXPECT_FALSE(sensitivityLevelFromStoredName(text).has_value()) << '"' << text << '"';
}
