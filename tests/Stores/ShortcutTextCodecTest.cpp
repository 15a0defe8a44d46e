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

struct StoredShortcut {
    const char* key;
    const char* today;                 // what reading hands on
    std::vector<unsigned long> keys;   // what the poster presses for it, as when it was written
};

// A settings file as one build wrote it, and what each of its shortcuts means.
struct SettingsFileCase {
    const char* file;
    const char* marker; // its `shortcutWords`, or null
    std::vector<StoredShortcut> shortcuts;
};

void PrintTo(const SettingsFileCase& c, std::ostream* out) { *out << c.file; }

const SettingsFileCase settingsFiles[] = {
    // Before the PC key names: the first builds' words ("cmd" for Ctrl, "option" for Alt, "control" for
    // Super), "delete" for Backspace.
    { "earlier-build-shortcuts.json", nullptr, {
        { "leftCustomShortcut", "ctrl+[", { XK_Control_L, XK_bracketleft } },
        { "rightCustomShortcut", "ctrl+shift+]", { XK_Control_L, XK_Shift_L, XK_bracketright } },
        { "modifierLeftCustomShortcut", "alt+shift+left", { XK_Alt_L, XK_Shift_L, XK_Left } },
        { "modifierRightCustomShortcut", "alt+super+backspace", { XK_Alt_L, XK_Super_L, XK_BackSpace } },
        // Never usable, then or now: kept as it stands.
        { "threeFingerCustomShortcut", "hyper+k", { } },
    } },
    // PC modifier words, "delete" still for Backspace.
    { "pc-words-shortcuts.json", ShortcutTextCodec::pcModifierWords, {
        { "leftCustomShortcut", "ctrl+backspace", { XK_Control_L, XK_BackSpace } },
        { "rightCustomShortcut", "ctrl+shift+]", { XK_Control_L, XK_Shift_L, XK_bracketright } },
        { "modifierLeftCustomShortcut", "alt+shift+backspace", { XK_Alt_L, XK_Shift_L, XK_BackSpace } },
        // Without Backspace a text keeps the spelling its writer gave it.
        { "modifierRightCustomShortcut", " Super + Home ", { XK_Super_L, XK_Home } },
        { "threeFingerCustomShortcut", "cmd+k", { } },
    } },
    // Today's names: "delete" is the Delete key.
    { "pc-key-names-shortcuts.json", ShortcutTextCodec::pcKeyNames, {
        { "leftCustomShortcut", "ctrl+delete", { XK_Control_L, XK_Delete } },
        { "rightCustomShortcut", "ctrl+shift+]", { XK_Control_L, XK_Shift_L, XK_bracketright } },
        { "modifierLeftCustomShortcut", "alt+backspace", { XK_Alt_L, XK_BackSpace } },
        { "modifierRightCustomShortcut", "super+home", { XK_Super_L, XK_Home } },
        { "threeFingerCustomShortcut", "ctrl+space", { XK_Control_L, XK_space } },
    } },
};

// The file copied into a folder of its own.
class StoredShortcutTexts : public ::testing::TestWithParam<SettingsFileCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::copy(QStringLiteral(TAVIREL_FIXTURES_DIR "/settings/") + QString::fromLatin1(GetParam().file),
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

    static std::optional<QString> marker(const Defaults& defaults)
    {
        return defaults.stringValue(QString::fromLatin1(ShortcutTextCodec::wordsKey));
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

// Read back, every shortcut presses the keys it pressed when it was written, and reads in today's
// words; reading writes nothing.
TEST_P(StoredShortcutTexts, ReadBackAsMeantWhenWritten)
{
    const auto suite = open();
    const QByteArray fileText = [&] {
        QFile file(suite->filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    for (const auto& c : GetParam().shortcuts) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(read(*suite, c.key), c.today);
        EXPECT_EQ(pressed(read(*suite, c.key)), c.keys);
    }
    QFile file(suite->filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), fileText);
}

// The first shortcut written puts the whole file in today's words, once: reopened, nothing is read in
// earlier words again (today's "ctrl" is Ctrl, not the Super key it was; "delete" is Delete).
TEST_P(StoredShortcutTexts, TheFirstWriteRewritesEveryShortcutOnce)
{
    {
        const auto suite = open();
        EXPECT_EQ(marker(*suite), GetParam().marker ? std::optional(QString::fromLatin1(GetParam().marker)) : std::nullopt);
        ShortcutTextCodec::write(*suite, QStringLiteral("threeFingerCustomShortcut"), QStringLiteral("super+delete"));
    }
    const auto reopened = open();
    EXPECT_EQ(marker(*reopened), ShortcutTextCodec::pcKeyNames);
    for (const auto& c : GetParam().shortcuts) {
        if (QByteArray(c.key) == "threeFingerCustomShortcut")
            continue;
        SCOPED_TRACE(c.key);
        EXPECT_EQ(reopened->stringValue(c.key), c.today);
        EXPECT_EQ(read(*reopened, c.key), c.today);
        EXPECT_EQ(pressed(read(*reopened, c.key)), c.keys);
    }
    EXPECT_EQ(read(*reopened, "threeFingerCustomShortcut"), "super+delete");
    EXPECT_EQ(pressed(read(*reopened, "threeFingerCustomShortcut")), (std::vector<unsigned long> { XK_Super_L, XK_Delete }));

    ShortcutTextCodec::write(*reopened, QStringLiteral("leftCustomShortcut"), QStringLiteral("ctrl+t"));
    EXPECT_EQ(read(*reopened, "leftCustomShortcut"), "ctrl+t");
    EXPECT_EQ(read(*reopened, "rightCustomShortcut"), "ctrl+shift+]");
}

INSTANTIATE_TEST_SUITE_P(BuildsSettingsFiles, StoredShortcutTexts, ::testing::ValuesIn(settingsFiles));

// Other settings stay as the earlier build wrote them when the shortcuts are rewritten.
TEST(ShortcutTextCodec, RewritingLeavesOtherSettingsAlone)
{
    QTemporaryDir folder;
    ASSERT_TRUE(QFile::copy(QStringLiteral(TAVIREL_FIXTURES_DIR "/settings/earlier-build-shortcuts.json"),
        QDir(folder.path()).filePath(QStringLiteral("tavirel.json"))));
    FileDefaults suite(QStringLiteral("tavirel"), earlierBuildClock, folder.path());
    ShortcutTextCodec::write(suite, QStringLiteral("leftCustomShortcut"), QStringLiteral("ctrl+t"));
    EXPECT_EQ(suite.stringValue("modifierKey"), "command");
    EXPECT_EQ(suite.stringValue("controlTarget"), "actions");
}

// A marker written by a later build is not read as an earlier one: its texts stand.
TEST(ShortcutTextCodec, AnUnknownMarkerIsTakenAsToday)
{
    QTemporaryDir folder;
    FileDefaults suite(QStringLiteral("tavirel"), earlierBuildClock, folder.path());
    suite.setString(QString::fromLatin1(ShortcutTextCodec::wordsKey), QStringLiteral("pc-later"));
    suite.setString(QStringLiteral("leftCustomShortcut"), QStringLiteral("ctrl+delete"));
    EXPECT_EQ(ShortcutTextCodec::storedWords(suite), ShortcutTextCodec::Words::today);
    EXPECT_EQ(ShortcutTextCodec::read(suite, QStringLiteral("leftCustomShortcut")), "ctrl+delete");
}

} // namespace
