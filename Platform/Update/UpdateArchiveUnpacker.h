#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct archive;
struct archive_entry;

namespace tavirel {

// Unpacks a release archive (a tar archive, compressed with xz, gzip or zstd) into a new folder, a
// slice at a time so the main thread keeps turning. It writes only below that folder: an entry with an
// absolute path or a "..", a link whose target leaves the folder, a path through a link, a hard link,
// a device or a pipe, a second entry for the same path, or more than the limits allow ends the unpacking
// with an error. Files get mode 0755 when the archive marks them executable and 0644 otherwise, folders
// 0755; owners and times are not restored.
class UpdateArchiveUnpacker {
public:
    struct Limits {
        uint64_t maximumBytes = uint64_t(4) * 1024 * 1024 * 1024;
        uint64_t maximumEntries = 100000;
    };

    enum class Status { unfinished, finished };

    // Reads from the start of `archiveFd` (borrowed; it must stay open while this object lives), whose
    // length is `archiveSize`, into `destination`, which is created and must not exist yet. Throws
    // UpdateError.
    UpdateArchiveUnpacker(int archiveFd, uint64_t archiveSize, const QString& destination, Limits limits);
    ~UpdateArchiveUnpacker();
    UpdateArchiveUnpacker(const UpdateArchiveUnpacker&) = delete;
    UpdateArchiveUnpacker& operator=(const UpdateArchiveUnpacker&) = delete;

    // Writes about `budget` more bytes of content. Throws UpdateError; after a throw the object may
    // only be destroyed (what it wrote stays for the caller to remove).
    Status step(uint64_t budget);
    // Share of the compressed archive read so far, 0…1.
    double progress() const;

private:
    void beginEntry(struct archive_entry* entry);
    void writeData(uint64_t& budget);
    // The folder that holds the entry's last path component, made as needed; an open descriptor.
    int openParent(const std::vector<std::string>& components, const std::string& path);
    void openArchive(int archiveFd, const QByteArray& path);
    void release();
    void closeOutput();

    struct archive* archive_ = nullptr;
    int rootFd_ = -1;
    int outputFd_ = -1;
    std::string outputPath_;
    std::optional<int64_t> outputSize_;
    uint64_t archiveSize_;
    Limits limits_;
    uint64_t writtenBytes_ = 0;
    uint64_t entries_ = 0;
};

} // namespace tavirel
