/*
 * Checks that play/pause is posted as one system-defined key-down event followed by one key-up
 * event, and that nothing is posted when the key-event port cannot synthesize events.
 */
#include "Services/MediaControlService.h"

#include <gtest/gtest.h>
#include "Platform/Keys/MemoryKeyEvents.h"

using namespace tavirel;

TEST(MediaControlService, PlayPauseIsOneDownAndOneUpSystemEvent)
{
    auto events = std::make_shared<MemoryKeyEvents>();
    MediaControlService service(events);
    service.playPause();
    const auto posted = events->postedSystemEvents();
    ASSERT_EQ(posted.size(), 2u);
    // The down and up events differ only in the byte shifted into bits 8–15 of data1 and in their
    // modifier flags; the part above bit 16 is the same for both.
    EXPECT_EQ(posted[0].data1, (16 << 16) | (0x0A << 8));
    EXPECT_EQ(posted[0].modifierFlags, 0xA00u);
    EXPECT_EQ(posted[1].data1, (16 << 16) | (0x0B << 8));
    EXPECT_EQ(posted[1].modifierFlags, 0xB00u);
    for (const auto& event : posted) {
        EXPECT_EQ(event.subtype, 8);
        EXPECT_EQ(event.data2, -1);
    }
    // Only system events are posted; no ordinary key events go out.
    EXPECT_TRUE(events->postedKeys().empty());
}

TEST(MediaControlService, NothingIsPostedWhereTheKeyCannotBeMade)
{
    auto events = std::make_shared<MemoryKeyEvents>();
    events->setCanSynthesize(false);
    MediaControlService(events).playPause();
    // entries() covers every kind of posted event, so this proves nothing at all was sent.
    EXPECT_TRUE(events->entries().empty());
}
