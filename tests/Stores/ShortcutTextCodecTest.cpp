#include "Stores/ShortcutTextCodec.h"

#include "Core/Clock.h"
#include "Platform/Keys/KeyEventsKeyMap.h"
#include "Platform/Keys/MemoryKeyEvents.h"
#include "Platform/Session/MemoryScreenLock.h"
#include "Platform/Settings/FileDefaults.h"
#include "Services/KeyboardActionService.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <X11/keysym.h>
#include <gtest/gtest.h>

using namespace tavirel;

namespace {

const FixedClock earlierBuildClock(1700000000);

// A settings file as a build before the PC key names wrote it, in a folder of its own.
class EarlierSettingsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::copy(QStringLiteral(TAVIREL_FIXTURES_DIR "/settings/earlier-build-shortcuts.json"),
            QDir(folder.path()).filePath(QStringLiteral("tavirel.json"))));
    }

    std::unique_ptr<FileDefaults> open() const
    {
        auto suite = std::make_unique<FileDefaults>(QStringLiteral("tavirel"), earlierBuildClock, folder.path());
        EXPECT_TRUE(QFile::exists(suite->filePath())) << suite->filePath().toStdString();
        return suite;
    }

    static QString read(const Defaults& defaults, const char* key)
    {
        return ShortcutTextCodec::read(defaults, QString::fromLatin1(key)).value_or(QStringLiteral("<none>"));
    }

    // The keys the poster presses for a text: modifier key names, then the key's.
    static std::vector<unsigned long> pressed(const QString& text)
    {
        auto keys = std::make_shared<MemoryKeyEvents>();
        KeyboardActionService poster(keys, std::make_shared<MemoryScreenLock>());
        poster.perform(ZeriAction::customShortcut, text);
        const auto posted = keys->postedKeys();
        if (posted.empty())
            return { };
        std::vector<unsigned long> result;
        for (const auto& modifier : KeyEventsKeyMap::modifiers())
            if (posted[0].flags & modifier.flag)
                result.push_back(modifier.keysym);
        result.push_back(KeyEventsKeyMap::key(posted[0].virtualKey)->keysym);
        return result;
    }

    QTemporaryDir folder;
};

const struct {
    const char* key;
    const char* today;
    std::vector<unsigned long> keys;
} earlierShortcuts[] = {
    { "leftCustomShortcut", "ctrl+[", { XK_Control_L, XK_bracketleft } },
    { "rightCustomShortcut", "ctrl+shift+]", { XK_Control_L, XK_Shift_L, XK_bracketright } },
    { "modifierLeftCustomShortcut", "alt+shift+left", { XK_Alt_L, XK_Shift_L, XK_Left } },
    { "modifierRightCustomShortcut", "alt+super+delete", { XK_Alt_L, XK_Super_L, XK_BackSpace } },
    // Never usable, then or now: kept as it stands.
    { "threeFingerCustomShortcut", "hyper+k", { } },
};

// Read back, every shortcut presses the keys the earlier build pressed for it, and reads in today's
// words; reading writes nothing.
TEST_F(EarlierSettingsFile, ReadsBackAsMeantWhenWritten)
{
    const auto suite = open();
    for (const auto& c : earlierShortcuts) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(read(*suite, c.key), c.today);
        EXPECT_EQ(pressed(read(*suite, c.key)), c.keys);
    }
    EXPECT_FALSE(suite->contains(QString::fromLatin1(ShortcutTextCodec::wordsKey)));
    EXPECT_EQ(suite->stringValue("leftCustomShortcut"), "cmd+[");
}

// The first shortcut written puts the whole file in today's words, once: reopened, nothing is read in
// the earlier words again (today's "ctrl" is Ctrl, not the Super key it was).
TEST_F(EarlierSettingsFile, TheFirstWriteRewritesEveryShortcutOnce)
{
    {
        const auto suite = open();
        ShortcutTextCodec::write(*suite, QStringLiteral("threeFingerCustomShortcut"), QStringLiteral("super+space"));
    }
    const auto reopened = open();
    EXPECT_EQ(reopened->stringValue(ShortcutTextCodec::wordsKey), ShortcutTextCodec::pcWords);
    for (const auto& c : earlierShortcuts) {
        if (QByteArray(c.key) == "threeFingerCustomShortcut")
            continue;
        SCOPED_TRACE(c.key);
        EXPECT_EQ(reopened->stringValue(c.key), c.today);
        EXPECT_EQ(read(*reopened, c.key), c.today);
        EXPECT_EQ(pressed(read(*reopened, c.key)), c.keys);
    }
    EXPECT_EQ(read(*reopened, "threeFingerCustomShortcut"), "super+space");
    // Other settings are left as the earlier build wrote them.
    EXPECT_EQ(reopened->stringValue("modifierKey"), "command");

    ShortcutTextCodec::write(*reopened, QStringLiteral("leftCustomShortcut"), QStringLiteral("ctrl+t"));
    EXPECT_EQ(read(*reopened, "leftCustomShortcut"), "ctrl+t");
    EXPECT_EQ(read(*reopened, "rightCustomShortcut"), "ctrl+shift+]");
}

} // namespace
