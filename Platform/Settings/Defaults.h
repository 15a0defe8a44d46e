#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <variant>

namespace tavirel {

// One stored setting: exactly one of the five kinds the settings store knows.
using DefaultsValue = std::variant<bool, int64_t, double, QString, QByteArray>;

// A named suite of typed settings. Values read back with the type they were written with; reading a
// value as another type gives nothing (an integer may be read as a double). Main thread only.
class Defaults {
public:
    virtual ~Defaults() = default;

    virtual std::optional<DefaultsValue> value(const QString& key) const = 0;
    virtual void setValue(const QString& key, const DefaultsValue& value) = 0;
    virtual void remove(const QString& key) = 0;

    bool contains(const QString& key) const { return value(key).has_value(); }
    // Whether anything stands under `key`, a value this version cannot read included (which value()
    // does not give).
    virtual bool holds(const QString& key) const { return contains(key); }
    // Moves whatever stands under `from`, readable or not, to `to` as it stood, in one write. True only
    // once the entry stands under `to` on the disk. Otherwise nothing is moved, in memory either, and
    // false comes back: when nothing stands under `from` or something stands under `to`; when the
    // write fails, and when the file could stay within its bound only by leaving `to` out (nothing is
    // then written). `why`, where given, then says why in plain words (what fills the file, the
    // system's reason); it is left as it was when there was nothing to move.
    virtual bool moveEntry(const QString& from, const QString& to, QString* why = nullptr);
    // Every key that holds something (a value this version cannot read included) and starts with
    // `prefix`, longer than it.
    virtual QStringList keysStartingWith(const QString& prefix) const = 0;
    // What stands under `key` as it is stored, value only, or nothing: two entries that store alike
    // hold the same, and its size is the room the entry takes.
    virtual std::optional<QByteArray> storedText(const QString& key) const;
    // Removes every one of `keys` that holds something, in one write; false when that write did not
    // reach the disk (the keys are gone for this run all the same).
    virtual bool removeAll(const QStringList& keys);
    // The file the suite is kept in; empty for a suite kept in memory.
    virtual QString filePath() const { return { }; }
    std::optional<bool> boolValue(const QString& key) const;
    std::optional<int64_t> integerValue(const QString& key) const;
    std::optional<double> doubleValue(const QString& key) const;
    std::optional<QString> stringValue(const QString& key) const;
    std::optional<QByteArray> dataValue(const QString& key) const;

    // Typed writes; each is stored the moment it is made.
    void setBool(const QString& key, bool v) { setValue(key, DefaultsValue(v)); }
    void setInteger(const QString& key, int64_t v) { setValue(key, DefaultsValue(v)); }
    void setDouble(const QString& key, double v) { setValue(key, DefaultsValue(v)); }
    void setString(const QString& key, const QString& v) { setValue(key, DefaultsValue(v)); }
    void setData(const QString& key, const QByteArray& v) { setValue(key, DefaultsValue(v)); }

    // A write that did not reach the disk: the file it was for and why, in plain words.
    struct WriteProblem {
        QString file;
        QString reason;
        // The settings are not the user's own (a folder or link of another user's, or a folder others
        // may write into): nothing is written there until that changes.
        bool notOwn = false;
        // For settings that are not the user's own: what to do, naming the place ("To use it, run chmod
        // go-w /x/tavirel, or …").
        QString remedy = { };
        bool operator==(const WriteProblem&) const = default;
    };
    // Why nothing written now could reach the disk (a folder that cannot be written), when that can
    // be known before writing; in-memory suites always can be written. Asking changes nothing on disk.
    virtual std::optional<WriteProblem> writeProblem() const { return std::nullopt; }
    // For a run whose start said nothing is saved, and holds to that (writeProblem() keeps the start's
    // reason): whether the place it named is fine by now (the user's own, and writable), so that the
    // next start saves. False for any other run. Asking changes nothing on disk.
    virtual bool placeMendedSinceStart() const { return false; }
    // Runs after every write that failed (the value stays in memory for this run). One handler.
    void setWriteFailureHandler(std::function<void(const WriteProblem&)> handler) { writeFailed_ = std::move(handler); }
    // Runs after every write that reached the disk, so that a problem told earlier can be taken back.
    void setWriteSuccessHandler(std::function<void()> handler) { writeSucceeded_ = std::move(handler); }

    // A stored file that was not read but moved out of the way at start, so that the suite began empty.
    // Also a file that could not be moved aside (keptAs empty, notMoved says why): the suite began
    // empty all the same, and nothing is saved.
    struct KeptAside {
        QString file;   // where the settings are read from and written to
        QString keptAs; // where what was there now is; empty when it could not be moved
        QString reason; // why it was not read, in plain words
        QString what = QStringLiteral("file"); // what was there: "file", "folder", "named pipe", "device", "link"
        QString notMoved; // why it could not be moved aside
        bool operator==(const KeptAside&) const = default;
    };
    virtual std::optional<KeptAside> keptAside() const { return std::nullopt; }

    // The standard suite, "com.kestrune.tavirel", in the user's configuration folder.
    static Defaults& standard();
    static constexpr const char* standardSuiteName = "com.kestrune.tavirel";

protected:
    void reportWriteFailure(const WriteProblem& problem) const
    {
        if (writeFailed_)
            writeFailed_(problem);
    }
    void reportWriteSuccess() const
    {
        if (writeSucceeded_)
            writeSucceeded_();
    }

private:
    std::function<void(const WriteProblem&)> writeFailed_;
    std::function<void()> writeSucceeded_;
};

} // namespace tavirel
