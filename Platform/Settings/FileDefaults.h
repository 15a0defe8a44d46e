#pragma once

#include "Platform/Settings/Defaults.h"

#include <QJsonValue>

#include <functional>
#include <map>
#include <set>
#include <variant>

namespace tavirel {

class Clock;

// Settings in one JSON file per suite: "$XDG_CONFIG_HOME/tavirel/<suite>.json" (~/.config when unset).
// Every change rewrites the file atomically (written to "<file>.tmp-<pid>", then renamed over it), so an
// interrupted write leaves the last good file; loading removes the temporary files of processes that
// are gone. Where the file is a link (a settings file kept with the user's other dotfiles), the write
// goes to the file the link names, beside it, so the link stays a link; the file keeps its mode. What
// the suite makes is its owner's alone: folders 0700, a new file 0600.
// Whatever is written reads back whole at the next start: it is compact, and never larger than
// largestFileRead. Only copies give way for that: first another version's entries, those under keys that
// are not this version's (StoredKeys) and that this process has not written (those this version cannot
// read, then the rest), then the statistics kept aside as damaged, oldest first; never a setting of this
// version. A write that is still too large does not happen and is reported with what fills the file. Each entry's
// compact text is kept, so that a change encodes only itself and a write costs one pass over the file.
// Nothing is ever written over unseen:
// - A file that cannot be read or parsed is moved aside to "<file>.corrupt-<UTC time>" (with "-2",
//   "-3", … when that name is taken) and logged, and the suite starts empty; keptAside() says so. When
//   it cannot be moved aside, it is left as it is and the suite keeps its changes in memory only, which
//   it logs once.
// - Only a regular file (or a link to one) no larger than largestFileRead is read at all: a named pipe
//   would block the start in open(), a device could be endless, and a huge file would make every later
//   write slow. Anything else is moved aside the same way, with what it was as the reason.
// - Entries this version cannot read (a kind written by a newer version, a number out of range) read
//   as absent and are logged once; they are written back as they were until a key is set or removed.
// - Settings that are not the user's own (SettingsOwnership: another user's folder or link, or a folder
//   every user may write into) are neither read nor written; writeProblem() says why.
class FileDefaults final : public Defaults {
public:
    // `folder` overrides the configuration folder (tests).
    FileDefaults(const QString& suiteName, const Clock& clock, const QString& folder = { });

    std::optional<DefaultsValue> value(const QString& key) const override;
    void setValue(const QString& key, const DefaultsValue& value) override;
    void remove(const QString& key) override;
    bool holds(const QString& key) const override;
    bool moveEntry(const QString& from, const QString& to) override;
    QStringList keysStartingWith(const QString& prefix) const override;
    std::optional<QByteArray> storedText(const QString& key) const override;
    void removeAll(const QStringList& keys) override;
    // The settings folder (or the file in it) cannot be written by this process.
    std::optional<WriteProblem> writeProblem() const override;

    std::optional<KeptAside> keptAside() const override { return keptAside_; }

    // Asked before every write: why this process must not write now (another program took the settings
    // folder over), or nothing. Unset, every write goes ahead.
    void setWriteGuard(std::function<std::optional<QString>()> guard) { writeGuard_ = std::move(guard); }

    QString filePath() const override { return path_; }
    // The name of a suite's file in its folder.
    static QString fileName(const QString& suiteName);
    // Far above any file this program writes: the largest, ninety days of statistics with every counter
    // at its widest, is some tens of kilobytes.
    static constexpr qint64 largestFileRead = 1024 * 1024;
    // "$XDG_CONFIG_HOME/tavirel" (else "$HOME/.config/tavirel"), named by the variable's bytes as they
    // are, UTF-8 or not (PathName).
    static QString configFolder();
    // Why nothing can be written into `folder`, or nothing when it can (or could be made). Makes nothing.
    static std::optional<QString> folderWriteProblem(const QString& folder);
    // The standard suite as this class (Defaults::standard() is this one).
    static FileDefaults& standardSuite();
    // The file `path` names: links followed one by one as the system follows them (a relative link
    // counts from its own folder); `path` itself when it is no link. `foreignLink`, where given, is set
    // to the first link on the way that another user owns (the settings then are not the user's own).
    static QString linkTarget(const QString& path, QString* foreignLink = nullptr);
    // The folder `file` is in as the system reaches it, every link followed and each ".." taken where
    // the links led (never cleaned as text), or the system's error when it cannot be reached.
    static std::variant<QString, int> resolvedFolder(const QString& file);
    // Makes `folder` and the missing folders above it, 0700 each; 0 or the system's error.
    static int makeFolders(const QString& folder);

private:
    void load();
    // The file's bytes, or why it is not read.
    std::variant<QByteArray, QString> readFile() const;
    // Moves the unreadable file out of the way, never over another file, and logs what became of it.
    void keepAside(const QString& reason);
    void removeStaleTemporaryFiles(const QString& file) const;
    // The file a write replaces: the settings file, or the file its link names.
    QString writeTarget() const;
    // Why a write failed, naming the folder that refused where the file is a link.
    QString writeFailure(const QString& target, const QString& reason) const;
    // The bytes to write, within largestFileRead, or why there are none.
    std::variant<QByteArray, QString> encodeAll();
    // The entries' texts as one compact object of `size` bytes.
    QByteArray joinedEntries(qint64 size) const;
    // Why a write is refused as too large, naming what fills the file.
    QString tooLargeText() const;
    bool save();
    // Keeps `text` ("key":value, compact) as the entry's written form, or forgets it.
    void setEncoded(const QString& key, QByteArray text);
    void dropEncoded(const QString& key);

    const Clock& clock_;
    QString path_;
    std::map<QString, DefaultsValue> values_;
    std::map<QString, QJsonValue> unreadable_; // as they stood in the file
    // Every entry's compact text, of values_ and unreadable_ alike, and the sum of their sizes.
    std::map<QString, QByteArray> encoded_;
    qint64 encodedSize_ = 0;
    std::set<QString> written_; // keys this process has written: never given up
    bool memoryOnly_ = false; // the file could be neither read nor moved aside
    std::optional<QString> notOwn_; // why the settings are not the user's own: not read, never written
    std::optional<KeptAside> keptAside_;
    std::function<std::optional<QString>()> writeGuard_;
};

} // namespace tavirel
