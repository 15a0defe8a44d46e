#pragma once

#include <QString>

#include <optional>
#include <string>

namespace tavirel {

// The program installed as versioned folders under one prefix:
//
//   <prefix>/versions/<version>/       one complete release each (bin/tavirel, …)
//   <prefix>/current -> versions/<v>   the running release; the launcher follows this link
//   <prefix>/previous -> versions/<v>  the release the last install replaced, kept for one rollback
//   <prefix>/.staging/                 the update engine's work folder, emptied at every start
//   <prefix>/.installed-update         the version an install just switched to, until it first starts
//
// Links are relative, so the prefix can move. Every switch of `current` is a rename of a new link over
// the old one, so the launcher sees either release, never a missing one.
class VersionedInstall {
public:
    explicit VersionedInstall(QString prefix);

    const QString& prefix() const { return prefix_; }
    QString versionsFolder() const;
    QString stagingFolder() const;
    QString currentLink() const;
    QString previousLink() const;

    // The prefix of a program at <prefix>/versions/<version>/bin/<name> whose prefix has a `current`
    // link; none for a program started from anywhere else (a build folder, a system package).
    static std::optional<QString> prefixOfExecutable(const QString& executablePath);

    // The version folders `current` and `previous` name; none without the link.
    std::optional<std::string> currentVersion() const;
    std::optional<std::string> previousVersion() const;

    // Empties the work folder, making it when missing. Throws UpdateError.
    void resetStaging() const;
    // Moves the prepared folder (inside the work folder) to versions/<version>, points `current` at
    // it and `previous` at the release it replaced, then removes every other version folder. Throws
    // UpdateError when the folder cannot move or a link cannot be switched; `current` then still names
    // the release it named before.
    void install(const QString& preparedFolder, const std::string& version) const;
    // Points `current` back at `previous` and drops `previous`. Throws UpdateError when there is none.
    void rollBack() const;

    void writeInstalledMarker(const std::string& version) const;
    // The version the last install switched to, removing the note; none when there was none.
    std::optional<std::string> takeInstalledMarker() const;

    // Whether `folder` holds the program at `relativePath` as a regular, executable file reached
    // through real folders only.
    static bool holdsProgram(const QString& folder, const QString& relativePath);
    // Removes `path` and, when it is a real folder, everything below it, never following a link.
    static void removeTree(const QString& path);

private:
    std::optional<std::string> linkedVersion(const QString& link) const;
    // Makes `link` point at `target` by renaming a fresh link over it.
    void switchLink(const QString& link, const QString& target) const;

    QString prefix_;
};

} // namespace tavirel
