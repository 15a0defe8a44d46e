// Any text read as the usage statistics: a rejected text says why; an accepted record holds no NUL
// byte and no count below zero, sums without overflow and, in both layouts, encodes to a text that
// decodes to the same record. Only a percent sum that JSON cannot hold may keep it from encoding.
#include "FuzzCheck.h"

#include "Core/UsageStats.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace tavirel;
using fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    const auto stats = UsageStats::decode(std::string_view(reinterpret_cast<const char*>(data), size), &error);
    if (!stats) {
        check(!error.empty(), "a rejected record says why");
        return 0;
    }
    check(std::string_view(reinterpret_cast<const char*>(data), size).find('\0') == std::string_view::npos,
        "a text with a NUL byte is no record");
    for (const auto& [key, day] : stats->days)
        check(day.volumeSessions >= 0 && day.brightnessSessions >= 0 && day.playPauseCount >= 0 && day.actionCount >= 0
                && day.secondarySessions >= 0 && !(day.volumeDeltaPercent < 0) && !(day.brightnessDeltaPercent < 0),
            "an accepted record counts nothing below zero");
    // Sums of any counters, however large a file says they are: the sanitizers watch them.
    (void)stats->totals().totalInteractions();
    (void)stats->totalInteractions();
    bool allFinite = true;
    for (const auto& [key, day] : stats->days)
        allFinite = allFinite && std::isfinite(day.volumeDeltaPercent) && std::isfinite(day.brightnessDeltaPercent);
    for (UsageStats::Layout layout : { UsageStats::Layout::compact, UsageStats::Layout::pretty }) {
        std::string encodeError;
        const auto encoded = stats->encode(layout, &encodeError);
        if (!encoded) {
            check(!allFinite && !encodeError.empty(), "only a sum JSON cannot hold fails to encode, and says so");
            continue;
        }
        const auto back = UsageStats::decode(*encoded);
        check(back.has_value(), "the encoded record decodes");
        check(*back == *stats, "the encoded record decodes to the same record");
    }
    return 0;
}
