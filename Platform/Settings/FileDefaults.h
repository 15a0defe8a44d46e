#pragma once

#include "Platform/Settings/Defaults.h"

#include <QJsonValue>

#include <map>

namespace tavirel {

class Clock;

// Settings in one JSON file per suite: "$XDG_CONFIG_HOME/tavirel/<suite>.json" (~/.config when unset).
// Every change rewrites the file atomically (written to "<file>.tmp-<pid>", then renamed over it), so an
// interrupted write leaves the last good file; loading removes the temporary files of processes that
// are gone. Nothing is ever written over unseen:
// - A file that cannot be read or parsed is moved aside to "<file>.corrupt-<UTC time>" (with "-2",
//   "-3", … when that name is taken) and logged, and the suite starts empty; keptAside() says so. When
//   it cannot be moved aside, it is left as it is and the suite keeps its changes in memory only, which
//   it logs once.
// - Only a regular file (or a link to one) no larger than largestFileRead is read at all: a named pipe
//   would block the start in open(), a device could be endless, and a huge file would make every later
//   write slow. Anything else is moved aside the same way, with what it was as the reason.
// - Entries this version cannot read (a kind written by a newer version, a number out of range) read
//   as absent and are logged once; they are written back as they were until a key is set or removed.
class FileDefaults final : public Defaults {
public:
    // `folder` overrides the configuration folder (tests).
    FileDefaults(const QString& suiteName, const Clock& clock, const QString& folder = { });

    std::optional<DefaultsValue> value(const QString& key) const override;
    void setValue(const QString& key, const DefaultsValue& value) override;
    void remove(const QString& key) override;
    // The settings folder (or the file in it) cannot be written by this process.
    std::optional<WriteProblem> writeProblem() const override;

    std::optional<KeptAside> keptAside() const override { return keptAside_; }

    QString filePath() const { return path_; }
    // Far above any file this program writes: the largest, ninety days of statistics with every counter
    // at its widest, is some tens of kilobytes.
    static constexpr qint64 largestFileRead = 1024 * 1024;
    static QString configFolder();

private:
    void load();
    // The file's bytes, or why it is not read.
    std::variant<QByteArray, QString> readFile() const;
    // Moves the unreadable file out of the way, never over another file, and logs what became of it.
    void keepAside(const QString& reason);
    void removeStaleTemporaryFiles() const;
    bool save() const;

    const Clock& clock_;
    QString path_;
    std::map<QString, DefaultsValue> values_;
    std::map<QString, QJsonValue> unreadable_; // as they stood in the file
    bool memoryOnly_ = false; // the file could be neither read nor moved aside
    std::optional<KeptAside> keptAside_;
};

} // namespace tavirel
