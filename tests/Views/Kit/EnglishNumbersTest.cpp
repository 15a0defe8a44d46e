// Every surface that turns a number into text, side by side: the texts are English, so their numbers
// are too, in one form and in Latin digits, whatever locale the system runs in. A surface that took
// up the system's number format would show "3.604" (3.6 to an English reader) or Arabic-Indic digits
// beside the Latin ones of the rest.

#include "Core/OnboardingStep.h"
#include "Core/OverlaySnapshot.h"
#include "Platform/Overlay/OverlayPanel.h"
#include "Views/Celebration/CelebrationBannerView.h"
#include "Views/Celebration/CelebrationBurstView.h"
#include "Views/Celebration/CelebrationOverlayController.h"
#include "Views/HUD/HUDViewModel.h"
#include "Views/Kit/ZeriSlider.h"
#include "Views/Onboarding/OnboardingHeader.h"
#include "Views/Onboarding/OnboardingTiltedDialHUD.h"
#include "Views/Popover/AboutView.h"
#include "Views/Popover/NowCardModel.h"
#include "Views/Popover/PopoverFooterModel.h"
#include "Views/Stats/StatsViewModel.h"
#include "Views/Stats/UsageStatsShareCard.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <utility>
#include <vector>

using namespace tavirel;

namespace {

TEST(EnglishNumbers, EverySurfaceWritesItsNumbersAlikeWhateverTheLocale)
{
    // Each field is above a thousand or has a fraction, so any locale's group separator or decimal
    // mark would appear in the text.
    UsageDay large { 1'200'000, 34'567, 62'500.75, 1'234.5, 2'500, 1'000'001, 12'345 };
    UsageStats record;
    record.days["2025-03-07"] = large;
    // A level above 1 (1.234) must still format through the English path; the check at the end
    // expects "123%".
    const OverlaySnapshot level(ControlTarget::volume, 1.234f, false, 0);

    // Each entry pairs a label for failure messages with a function that is called again under
    // every locale; the lambdas capture by reference, so they read `large`, `record` and `level`
    // at call time.
    const std::pair<const char*, std::function<QString()>> surfaces[] = {
        { "HUD percent", [&] { return HUDViewModel::percentText(level); } },
        { "HUD reading", [&] { return HUDViewModel::accessibilityLabel(level); } },
        { "tour dial", [] { return OnboardingTiltedDialHUD::percentageText(1234); } },
        { "tour dial reading", [] { return OnboardingTiltedDialHUD::accessibilityLabel(1234); } },
        { "tour step counter", [] { return OnboardingHeader::counterText(OnboardingStep::threeFinger); } },
        { "level slider", [] { return ZeriSliderModel::accessibilityValue(1234.4); } },
        { "update progress", [] { return PopoverFooterModel::accessibilityValue(12.345); } },
        { "now card", [] { return NowCardModel::levelText(ControlTarget::volume, 1234, true); } },
        { "About page", [] { return AboutView::status(true, ControlTarget::volume, 1234, 0, false).levelText; } },
        { "celebration", [] { return CelebrationOverlayController::celebration(123456).title; } },
        { "stats tiles", [&] { return StatsViewModel::headlineTiles(large)[0].value; } },
        { "stats rows", [&] { return StatsViewModel::breakdownRows(large)[0].detail + StatsViewModel::breakdownRows(large)[3].equivalent.value_or(""); } },
        { "share image", [&] { return UsageStatsShareCard::metrics(record)[1].value; } },
    };

    // The reference texts are taken under US English, then every other locale must reproduce them
    // exactly.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    std::vector<QString> english;
    for (const auto& [surface, text] : surfaces)
        english.push_back(text());
    // German swaps the roles of '.' and ',', while Egyptian Arabic and Persian use non-Latin
    // digits by default.
    for (const QLocale& locale : { QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::Arabic, QLocale::Egypt),
             QLocale(QLocale::Persian, QLocale::Iran), QLocale::c() }) {
        QLocale::setDefault(locale);
        // `english` was filled in the same order as `surfaces`, so index i pairs each surface with
        // its own reference text.
        for (size_t i = 0; i < std::size(surfaces); ++i)
            EXPECT_EQ(surfaces[i].second(), english[i]) << surfaces[i].first << " under " << locale.name().toStdString();
    }
    // Restores the default locale so later tests in the process do not run under the last one. The
    // loop only proves the texts are the same everywhere; these two checks pin the English form
    // itself.
    QLocale::setDefault(QLocale::system());
    EXPECT_EQ(english[0], "123%");
    EXPECT_EQ(english[9], "123,456 zeri turns!");
}

} // namespace
