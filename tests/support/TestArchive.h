#pragma once

#include <QByteArray>

#include <string>
#include <vector>

namespace tavirel::test {

// One member of a tar archive written by a test, names taken exactly as given (no tool strips a
// leading "/" or a "..").
struct TestArchiveEntry {
    enum class Type { file, folder, symlink, hardlink, fifo };
    Type type = Type::file;
    std::string path;
    // The content of a file, or the target of a link.
    std::string data;
    int mode = 0644;
};

// A pax tar archive of `entries`, xz-compressed.
QByteArray makeTestArchive(const std::vector<TestArchiveEntry>& entries);

// A release as the installer expects it: an executable bin/tavirel that prints `version`, and a
// share/ file with a relative link to it.
std::vector<TestArchiveEntry> releaseEntries(const std::string& version);

} // namespace tavirel::test
