/*
 * Checks the static key table, the play/pause decoding of auxiliary-button events, and that the
 * uinput and evdev back ends return nothing when no usable device node exists. None of these tests
 * needs an X server.
 */
#include "Platform/Touchpad/Haptics.h"
#include "Platform/Keys/KeyEventsKeyMap.h"
#include "Platform/Keys/UinputKeyEvents.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <set>
#include "Platform/Touchpad/EvdevHaptics.h"

using namespace tavirel;

TEST(KeyEventsKeyMap, EveryPositionHasItsOwnKeysymAndEvdevCode)
{
    std::set<std::uint16_t> positions;
    std::set<unsigned long> keysyms;
    std::set<std::uint16_t> evdev;
    for (const auto& key : KeyEventsKeyMap::keys()) {
        positions.insert(key.virtualKey);
        keysyms.insert(key.keysym);
        evdev.insert(key.evdevCode);
    }
    // The sets drop duplicates, so each must still hold 63 values for positions, keysyms and evdev
    // codes to be distinct.
    EXPECT_EQ(positions.size(), 63u);
    EXPECT_EQ(keysyms.size(), 63u);
    EXPECT_EQ(evdev.size(), 63u);
    EXPECT_FALSE(KeyEventsKeyMap::key(52)); // no key at this position on an ANSI board
}

TEST(KeyEventsKeyMap, OnlyThePlayPauseAuxiliaryButtonIsReadAsTheMediaKey)
{
    struct Case {
        int subtype;
        std::int64_t data1;
        std::optional<bool> down;
    };
    // Each rejected case changes one field of the first one. The top field goes from 16 to 20, the
    // second byte to 0x0C, the low byte gets a 1, or the subtype drops from 8 to 7. Only 0x0A
    // (down) and 0x0B (up) decode.
    const Case cases[] = {
        { 8, (16 << 16) | (0x0A << 8), true },
        { 8, (16 << 16) | (0x0B << 8), false },
        { 8, (16 << 16) | (0x0C << 8), std::nullopt },
        { 8, (16 << 16) | (0x0A << 8) | 1, std::nullopt }, // a repeat flag in the low byte
        { 8, (20 << 16) | (0x0A << 8), std::nullopt },
        { 7, (16 << 16) | (0x0A << 8), std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyEventsKeyMap::playPauseKeyDown(c.subtype, c.data1), c.down) << c.subtype << " " << c.data1;
}

TEST(AbsentDevices, UinputAndHapticsGiveUpQuietly)
{
    QTemporaryDir temp;
    QFile plain(temp.path() + "/plain");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_FALSE(UinputKeyEvents::create(temp.path() + "/missing"));
    // A regular file opens but is refused, just like a path that does not exist.
    EXPECT_FALSE(UinputKeyEvents::create(plain.fileName())); // opens, but is no uinput node

    // The device lister is called with one missing path and one plain file, so no device is found.
    // perform is still called, to show that it returns without one.
    EvdevHaptics haptics([&] { return QStringList { temp.path() + "/missing", plain.fileName() }; });
    EXPECT_FALSE(haptics.hasDevice());
    haptics.perform(HapticPattern::levelChange, HapticPerformanceTime::now);
}
