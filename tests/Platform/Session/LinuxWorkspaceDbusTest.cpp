/*
 * Checks that LinuxWorkspace, talking to a fake logind on the private system bus, turns
 * PrepareForSleep(false) into didWake and a session turning active into sessionDidBecomeActive,
 * and raises no activeSpaceDidChange. Each observer counts its event in a map, and pollUntil waits
 * because the signals arrive asynchronously.
 */
#include "Platform/Session/LinuxWorkspace.h"

#include "support/FakeLogin1.h"
#include "support/PollUntil.h"

#include <gtest/gtest.h>

#include <map>

using namespace tavirel;
using tavirel::test::FakeLogin1;
using tavirel::test::pollUntil;

TEST(LinuxWorkspace, LogindWakeAndSessionActivationBecomeWorkspaceEvents)
{
    FakeLogin1 login1;
    ASSERT_TRUE(login1.isRunning()) << "needs the private bus that scripts/test starts";
    LinuxWorkspace workspace;
    EXPECT_EQ(workspace.sessionPath(), FakeLogin1::sessionPath());

    std::map<WorkspaceEvent, int> seen;
    std::vector<Workspace::ObserverToken> tokens;
    for (auto event : { WorkspaceEvent::didWake, WorkspaceEvent::sessionDidBecomeActive, WorkspaceEvent::activeSpaceDidChange })
        tokens.push_back(workspace.addObserver(event, [&seen, event] { ++seen[event]; }));

    // Going to sleep is no wake; coming back is.
    login1.emitPrepareForSleep(true);
    login1.emitPrepareForSleep(false);
    ASSERT_TRUE(pollUntil([&] { return seen[WorkspaceEvent::didWake] >= 1; }));

    // Setting the session inactive first makes the next true a real change from inactive to
    // active.
    login1.setSessionActive(false);
    login1.setSessionActive(true);
    ASSERT_TRUE(pollUntil([&] { return seen[WorkspaceEvent::sessionDidBecomeActive] >= 1; }));
    // Still active is no new activation; a later wake shows the signals in between were handled.
    login1.setSessionActive(true);
    login1.emitPrepareForSleep(false);
    ASSERT_TRUE(pollUntil([&] { return seen[WorkspaceEvent::didWake] >= 2; }));

    // Exact counts: PrepareForSleep(true) and the repeated active state added nothing.
    EXPECT_EQ(seen[WorkspaceEvent::didWake], 2);
    EXPECT_EQ(seen[WorkspaceEvent::sessionDidBecomeActive], 1);
    EXPECT_EQ(seen[WorkspaceEvent::activeSpaceDidChange], 0);
}
