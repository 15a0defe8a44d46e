#include "Stores/ShortcutTextCodec.h"

#include "Core/KeyboardShortcutSpec.h"
#include "Stores/TavirelModel.h"

namespace tavirel {

using Keys = TavirelModel::Keys;

const std::array<const char*, 5> ShortcutTextCodec::shortcutKeys { Keys::leftCustomShortcut, Keys::rightCustomShortcut,
    Keys::modifierLeftCustomShortcut, Keys::modifierRightCustomShortcut, Keys::threeFingerCustomShortcut };

namespace {

bool writtenInTodaysWords(const Defaults& defaults)
{
    return defaults.contains(QString::fromLatin1(ShortcutTextCodec::wordsKey));
}

} // namespace

QString ShortcutTextCodec::inTodaysWords(const QString& earlierText)
{
    const QByteArray utf8 = earlierText.toUtf8();
    const auto shortcut = KeyboardShortcutSpec::parseEarlierWords(std::string_view(utf8.constData(), size_t(utf8.size())));
    return shortcut ? QString::fromStdString(shortcut->text()) : earlierText;
}

std::optional<QString> ShortcutTextCodec::read(const Defaults& defaults, const QString& key)
{
    const auto text = defaults.stringValue(key);
    if (!text || writtenInTodaysWords(defaults))
        return text;
    return inTodaysWords(*text);
}

void ShortcutTextCodec::write(Defaults& defaults, const QString& key, const QString& value)
{
    if (!writtenInTodaysWords(defaults)) {
        for (const char* name : shortcutKeys) {
            const QString other = QString::fromLatin1(name);
            if (other == key)
                continue;
            if (const auto earlier = defaults.stringValue(other)) {
                const QString today = inTodaysWords(*earlier);
                if (today != *earlier)
                    defaults.setString(other, today);
            }
        }
        defaults.setString(QString::fromLatin1(wordsKey), QString::fromLatin1(pcWords));
    }
    defaults.setString(key, value);
}

} // namespace tavirel
