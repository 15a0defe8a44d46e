#pragma once

#include "Platform/Settings/Defaults.h"

#include <map>

namespace tavirel {

class Clock;

// Settings in one JSON file per suite: "$XDG_CONFIG_HOME/tavirel/<suite>.json" (~/.config when unset).
// Every change rewrites the file atomically (write aside, then rename), so an interrupted write
// leaves the last good file. A file that cannot be read or parsed is renamed aside with a timestamp and logged,
// and the suite starts empty: it is never overwritten unseen.
class FileDefaults final : public Defaults {
public:
    // `folder` overrides the configuration folder (tests).
    FileDefaults(const QString& suiteName, const Clock& clock, const QString& folder = { });

    std::optional<DefaultsValue> value(const QString& key) const override;
    void setValue(const QString& key, const DefaultsValue& value) override;
    void remove(const QString& key) override;

    QString filePath() const { return path_; }
    static QString configFolder();

private:
    void load();
    bool save() const;

    const Clock& clock_;
    QString path_;
    std::map<QString, DefaultsValue> values_;
};

} // namespace tavirel
