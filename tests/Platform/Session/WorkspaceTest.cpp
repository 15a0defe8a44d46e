/*
 * Checks that FakeWorkspace calls an observer only for the event it registered for, and that
 * resetting the returned token removes it, bringing the count to zero and stopping further calls.
 */
#include "Platform/Session/Workspace.h"

#include <gtest/gtest.h>
#include "Platform/Session/FakeWorkspace.h"

using namespace tavirel;

TEST(Workspace, ObserversHearTheirOwnEventUntilTheirTokenGoes)
{
    FakeWorkspace workspace;
    int wakes = 0, spaces = 0;
    auto wake = workspace.addObserver(WorkspaceEvent::didWake, [&] { ++wakes; });
    auto space = workspace.addObserver(WorkspaceEvent::activeSpaceDidChange, [&] { ++spaces; });
    EXPECT_EQ(workspace.observerCount(WorkspaceEvent::didWake), 1);

    workspace.post(WorkspaceEvent::didWake);
    // screensDidWake changes neither counter: events are matched exactly.
    workspace.post(WorkspaceEvent::screensDidWake);
    EXPECT_EQ(wakes, 1);
    EXPECT_EQ(spaces, 0);

    wake.reset();
    EXPECT_EQ(workspace.observerCount(WorkspaceEvent::didWake), 0);
    workspace.post(WorkspaceEvent::didWake);
    EXPECT_EQ(wakes, 1);
}
