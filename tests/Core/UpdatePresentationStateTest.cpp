/*
 * Checks the update presentation state, a variant of cases some of which carry payloads. The
 * checks cover progress() for each case, equality over both case and payload, and typed access
 * through is and get.
 */
#include "Core/UpdatePresentationState.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tavirel;

namespace {

using State = UpdatePresentationState;

TEST(UpdatePresentationState, ProgressOfEachState)
{
    // Downloading progress is received over total, capped at 1: 30/120 = 0.25, and 150/120 gives
    // 1. An absent or zero total gives none, and UINT64_MAX over UINT64_MAX gives exactly 1.
    // Extracting is clamped to 0–1, and NaN or absent gives none. Every other case has no
    // progress.
    const std::pair<State, std::optional<double>> cases[] = {
        { State::Downloading { 30, 120 }, 0.25 },
        { State::Downloading { 150, 120 }, 1.0 },
        { State::Downloading { 0, 120 }, 0.0 },
        { State::Downloading { 30, std::nullopt }, std::nullopt },
        { State::Downloading { 30, 0 }, std::nullopt },
        { State::Downloading { UINT64_MAX, UINT64_MAX }, 1.0 },
        { State::Extracting { 0.73 }, 0.73 },
        { State::Extracting { -0.2 }, 0.0 },
        { State::Extracting { 1.7 }, 1.0 },
        { State::Extracting { std::nullopt }, std::nullopt },
        { State::Extracting { std::nan("") }, std::nullopt },
        { State::Idle {}, std::nullopt },
        { State::Checking {}, std::nullopt },
        { State::Available {}, std::nullopt },
        { State::ReadyToInstall {}, std::nullopt },
        { State::Installing {}, std::nullopt },
        { State::UpToDate {}, std::nullopt },
        { State::Failed { "The update could not be downloaded." }, std::nullopt },
    };
    for (const auto& [state, progress] : cases)
        EXPECT_EQ(state.progress(), progress) << state.value().index();
}

TEST(UpdatePresentationState, EqualityComparesCaseAndPayload)
{
    // A default-constructed state is Idle.
    EXPECT_EQ(State(), State::Idle {});
    EXPECT_EQ(State(State::Failed { "a" }), State::Failed { "a" });
    EXPECT_NE(State(State::Failed { "a" }), State::Failed { "b" });
    const State downloading = State::Downloading { 1, 2 };
    EXPECT_EQ(downloading, (State::Downloading { 1, 2 }));
    // The optional total is part of the compared payload.
    EXPECT_NE(downloading, (State::Downloading { 1, std::nullopt }));
    EXPECT_NE(downloading, (State::Downloading { 2, 2 }));
    EXPECT_NE(State(State::Available {}), State::ReadyToInstall {});

    const State failed = State::Failed { "offline" };
    // get yields a null pointer for the wrong case, so ASSERT stops the test before the pointer is
    // dereferenced.
    ASSERT_NE(failed.get<State::Failed>(), nullptr);
    EXPECT_EQ(failed.get<State::Failed>()->message, "offline");
    EXPECT_TRUE(failed.is<State::Failed>());
    EXPECT_EQ(failed.get<State::Idle>(), nullptr);
}

} // namespace
