#pragma once

#include "Platform/Settings/Defaults.h"
#include "Platform/Settings/SettingsPlace.h"

#include <functional>
#include <map>
#include <set>
#include <variant>
#include <vector>

namespace tavirel {

class Clock;

// Settings in one JSON file per suite: "$XDG_CONFIG_HOME/tavirel/<suite>.json" (~/.config when unset).
// Every change rewrites the file atomically (written to "<file>.tmp-<pid>", then renamed over it), so an
// interrupted write leaves the last good file; loading removes the temporary files of processes that
// are gone. Where the file is a link (a settings file kept with the user's other dotfiles), the write
// goes to the file the link names, beside it, so the link stays a link; the file keeps its mode, less
// the group's and others' write permission (WholeFile). What the suite makes is its owner's alone:
// folders 0700, a new file 0600. Each read and each write opens
// the settings folder once, judges it and the way to it on what was opened (SettingsOwnership), and
// goes through that descriptor alone (openat, renameat), so nothing swapped meanwhile redirects it.
// Whatever is written reads back whole at the next start: it is JSON, with no space between entries,
// and never larger than largestFileRead. Only copies give way for that: first another version's
// entries, those under keys that are not this version's (StoredKeys) and that this process has not
// written (those this version cannot read, then the rest), then the statistics kept aside as damaged,
// oldest first; never a setting of this version. A write that is still too large does not happen and
// is reported with what fills the file. An entry moved (moveEntry) never gives way for its own move:
// where it fits only that way, nothing is moved.
// Each entry's text is kept, so that a change encodes only itself and a write costs one pass over the
// file; an entry read from the file keeps the file's own spelling (escapes, the digits of a number
// beyond 64 bits, spaces inside its value) until its key is set or removed.
// Nothing is ever written over unseen:
// - A file that cannot be read, or is not JSON as RFC 8259 has it (judged by nlohmann/json in strict
//   mode: an unknown escape such as "ctrl+\q", a raw control character or NUL, "1.", a lone surrogate,
//   bytes that are not UTF-8, a number beyond a double's range) or no JSON object, is moved aside to
//   "<file>.corrupt-<UTC time>" (with "-2", "-3", … when that name is taken) and logged, and the suite
//   starts empty; keptAside() says so, with the reader's words on what is wrong where. Nothing in such a
//   file is read as something else. When it cannot be moved aside, it is left as it is and the suite
//   keeps its changes in memory only, which it logs once.
// - Only a regular file (or a link to one) no larger than largestFileRead is read at all: a named pipe
//   would block the start in open(), a device could be endless, and a huge file would make every later
//   write slow. Anything else is moved aside the same way, with what it was as the reason.
// - Entries this version cannot read (a kind written by a newer version, an integer out of range) read
//   as absent and are logged once; they are written back as they were until a key is set or removed.
// - Settings that are not the user's own (SettingsOwnership: a folder or link of another user's on the
//   way, a folder others may write into, or a settings file another user owns or may write) are neither
//   read nor written; writeProblem() says why and what to do.
// - A start that says nothing is saved (`nothingSaved`, which SettingsFolderLock decides) holds for the
//   whole run, whatever the place looks like later: nothing is made, moved, removed or written, and
//   writeProblem() tells the start's reason. Settings it found not to be the user's own are not read.
class FileDefaults final : public Defaults {
public:
    // `folder` overrides the configuration folder (tests).
    FileDefaults(const QString& suiteName, const Clock& clock, const QString& folder = { },
        std::optional<WriteProblem> nothingSaved = std::nullopt);

    std::optional<DefaultsValue> value(const QString& key) const override;
    void setValue(const QString& key, const DefaultsValue& value) override;
    void remove(const QString& key) override;
    bool holds(const QString& key) const override;
    bool moveEntry(const QString& from, const QString& to, QString* why = nullptr) override;
    QStringList keysStartingWith(const QString& prefix) const override;
    std::optional<QByteArray> storedText(const QString& key) const override;
    bool removeAll(const QStringList& keys) override;
    // The settings folder (or the file in it) cannot be written by this process.
    std::optional<WriteProblem> writeProblem() const override;
    bool placeMendedSinceStart() const override;

    std::optional<KeptAside> keptAside() const override { return keptAside_; }

    // Asked before every write, with the place the write goes to as opened and judged for it: why this
    // process must not write now (another program holds that folder), or nothing. Unset, every write
    // goes ahead.
    using WriteGuard = std::function<std::optional<QString>(const SettingsPlace&)>;
    void setWriteGuard(WriteGuard guard) { writeGuard_ = std::move(guard); }

    QString filePath() const override { return path_; }
    // The name of a suite's file in its folder.
    static QString fileName(const QString& suiteName);
    // Far above any file this program writes: the largest, ninety days of statistics with every counter
    // at its widest, is some tens of kilobytes.
    static constexpr qint64 largestFileRead = 1024 * 1024;
    // Whether `texts` are the entries of the JSON object `json`, each as a write puts it back ("key":value):
    // as many as the reader finds, each read alone as one entry of the same key and value, and together,
    // joined by commas, the object less its spaces. Every file read is cut into its entries by a splitter
    // of this class's own, whose texts are kept only where they pass this; a file whose texts do not is
    // treated as damaged. False for text that is no JSON object.
    static bool entriesAgree(const QByteArray& json, const std::vector<QByteArray>& texts);
    // "$XDG_CONFIG_HOME/tavirel" (else "$HOME/.config/tavirel"), named by the variable's bytes as they
    // are, UTF-8 or not (PathName).
    static QString configFolder();
    // Why nothing can be written into `folder`, or nothing when it can (or could be made). Makes nothing.
    static std::optional<QString> folderWriteProblem(const QString& folder);
    // Why nothing can be written where `place` writes its file (the folder the file is in, as the
    // system reaches it), or nothing when it can.
    static std::optional<QString> placeWriteProblem(const SettingsPlace& place);
    // The standard suite as this class (Defaults::standard() is this one). The start that took the
    // settings folder's lock makes it first, with what the lock decided; made already, it is held to
    // a `nothingSaved` from then on all the same.
    static FileDefaults& standardSuite(std::optional<WriteProblem> nothingSaved = std::nullopt);

private:
    void load();
    // Why nothing written now could reach the place as it is now, the start's verdict aside.
    std::optional<WriteProblem> placeProblem() const;
    // From now on nothing is written, for the reason given (the start's verdict).
    void saveNothing(const WriteProblem& why);
    // The file's bytes, or why it is not read.
    std::variant<QByteArray, QString> readFile(const TrustedFolder::Entry& file) const;
    // Moves the unreadable file out of the way within `folder` (the settings folder as opened; none
    // where it could not be opened), never over another file, and logs what became of it.
    void keepAside(const TrustedFolder* folder, const QString& reason);
    void removeStaleTemporaryFiles(const TrustedFolder& folder, const QByteArray& fileName) const;
    // Why a write failed, naming the folder that refused where the file is a link.
    static QString writeFailure(const SettingsPlace& place, const QString& reason);
    // The bytes to write, within largestFileRead, or why there are none. The entry under `kept` never
    // gives way, whatever it is.
    std::variant<QByteArray, QString> encodeAll(const QString* kept);
    // The entries' texts as one compact object of `size` bytes.
    QByteArray joinedEntries(qint64 size) const;
    // Why a write is refused as too large, naming what fills the file (the entry under `kept` too).
    QString tooLargeText(const QString* kept) const;
    // Whether what stands under the statistics record's key cannot be read as a record.
    bool statisticsDamaged() const;
    // Writes every entry: nothing once it is on the disk, else why not (logged and reported as a failed
    // write). A write that could stay within the bound only without the entry under `kept` is not
    // made, and only answered: the caller undoes the change that asked for it.
    std::optional<QString> save(const QString* kept = nullptr);
    // Keeps `text` ("key":value) as the entry's written form, or forgets it.
    void setEncoded(const QString& key, QByteArray text);
    void dropEncoded(const QString& key);

    const Clock& clock_;
    QString path_;
    std::map<QString, DefaultsValue> values_;
    std::set<QString> unreadable_; // keys whose values this version cannot read
    // Every entry's text, of values_ and unreadable_ alike, and the sum of their sizes.
    std::map<QString, QByteArray> encoded_;
    qint64 encodedSize_ = 0;
    std::set<QString> written_; // keys this process has written: never given up
    bool memoryOnly_ = false; // the file could be neither read nor moved aside
    std::optional<QString> nothingSaved_; // the start said nothing is saved this run, and why
    std::optional<QString> notOwn_; // why the settings are not the user's own: not read, never written
    QString notOwnRemedy_;          // and what to do about it
    std::optional<KeptAside> keptAside_;
    WriteGuard writeGuard_;
    bool unsaved_ = false; // the last write did not reach the disk
    mutable std::optional<bool> statisticsDamaged_; // judged once per value of the statistics record
};

} // namespace tavirel
