#pragma once

#include "Platform/Session/AutostartRemedy.h"
#include "Platform/Session/LoginItem.h"

namespace tavirel {

// An XDG autostart entry, "$XDG_CONFIG_HOME/autostart/com.kestrune.tavirel.desktop" (~/.config when
// the variable is unset or not absolute), written atomically. Unregistering an absent entry succeeds;
// one in a folder that is not used is refused as one that cannot be read, never as one not removed.
// An entry that would start nothing (no program path, or one that is not UTF-8) is refused.
class AutostartLoginItem final : public LoginItem {
public:
    static constexpr const char* fileName = "com.kestrune.tavirel.desktop";

    // An empty `configFolder` follows the environment at each call; an empty `command` is this
    // executable with no arguments.
    explicit AutostartLoginItem(QString configFolder = { }, QStringList command = { });

    void registerItem() override;
    void unregisterItem() override;
    // The entry exists and is not switched off by the desktop (Hidden=true, or
    // X-GNOME-Autostart-enabled=false, as session settings write when the user turns it off there).
    std::optional<bool> isRegistered() const override;
    std::optional<LoginItemError> unreadable(bool shownOn) const override;

    QString entryPath() const;
    QString entryText() const;

    // The Exec value of a desktop entry for an argument list: each argument quoted, with the
    // characters the quoting and string rules reserve escaped, and literal percent signs doubled.
    static QString execValue(const QStringList& command);

private:
    QString autostartFolder() const;
    QStringList command() const;
    // Reads the entry: whether it is there and starts the program (`registered`), or why that cannot be
    // told, with the remedy's way to try again after `change`.
    std::optional<LoginItemError> read(AutostartRemedy::Change change, bool& registered) const;

    QString configFolder_;
    QStringList command_;
};

} // namespace tavirel
