/*
 * Unpacks an xz-, gzip- or zstd-compressed tar archive into a new folder in budgeted steps,
 * refusing any entry that could write outside that folder. The constructor creates the folder and
 * holds it open as rootFd_. Each step reads headers and writes regular files' data blocks until
 * its budget is spent; an output file can stay open between steps, so one large file spans several
 * calls. Every path is resolved with openat from rootFd_ without following links. Entry and byte
 * counts are checked against the limits, and refusals and disk errors are thrown as UpdateError.
 */
#include "Platform/Update/UpdateArchiveUnpacker.h"

#include "Platform/Files/SystemReason.h"
#include "Platform/Update/UpdateError.h"

#include <archive.h>
#include <archive_entry.h>

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavirel {

namespace {

[[noreturn]] void refuseArchive(const std::string& why)
{
    throw UpdateError(UpdateError::Code::archive, "The update archive was refused: " + why);
}

[[noreturn]] void unpackDiskFailure(const std::string& what, int error)
{
    throw UpdateError(UpdateError::Code::disk, "The update could not be unpacked: " + what + ": " + systemReason(error).toStdString());
}

// Every piece between slashes, empty ones included.
std::vector<std::string> splitOnSlashes(const std::string& path)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    // The `<=` keeps a trailing empty piece: "a/" gives "a" and "", and "/x" gives "" and "x".
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        pieces.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

// The path's components with "." and empty ones dropped; refused when it is absolute or has "..".
std::vector<std::string> pathComponents(const std::string& path)
{
    if (path.empty())
        refuseArchive("it holds an entry without a name");
    if (path.front() == '/')
        refuseArchive("it holds an absolute path (" + path + ")");
    std::vector<std::string> components;
    for (auto& component : splitOnSlashes(path)) {
        // ".." is refused anywhere, so "a/../b" fails even though it would stay inside.
        if (component == "..")
            refuseArchive("it holds a path that leaves its folder (" + path + ")");
        if (!component.empty() && component != ".")
            components.push_back(std::move(component));
    }
    return components;
}

// A link may climb only as far as its own folder's depth, and only at the start of its target: once it
// has gone down by name it may not climb again, because that name could itself be a link and ".."
// would then leave from wherever it points. "." and empty pieces stay where they are: a link to its
// own folder (or to one above it) is a loop for whatever walks the tree following links, not a way
// out, and nothing here follows a link.
bool linkStaysInside(const std::string& target, size_t linkDepth)
{
    // beginEntry refuses an empty target before calling, so front() has a character to read.
    if (target.front() == '/')
        return false;
    size_t climbs = 0;
    bool descended = false;
    for (const auto& component : splitOnSlashes(target)) {
        if (component.empty() || component == ".")
            continue;
        if (component == "..") {
            // For a link at "bin/run" (depth 1), "../lib/x" passes and "../../x" climbs too far.
            // "lib/../x" is refused because it climbs after going down.
            if (descended || ++climbs > linkDepth)
                return false;
        } else {
            descended = true;
        }
    }
    return true;
}

// Closes its descriptor when it leaves scope, including when a refusal throws. Copying is deleted
// so each descriptor is closed once, and negative values are never closed.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) { }
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

UpdateArchiveUnpacker::UpdateArchiveUnpacker(int archiveFd, uint64_t archiveSize, const QString& destination, Limits limits)
    : archiveSize_(archiveSize)
    , limits_(limits)
{
    // A refusal here throws before the destructor could run: free what was opened so far first.
    try {
        openArchive(archiveFd, QFile::encodeName(destination));
    } catch (...) {
        release();
        throw;
    }
}

void UpdateArchiveUnpacker::openArchive(int archiveFd, const QByteArray& path)
{
    // mkdir fails on an existing path, so unpacking starts only in a folder this call created.
    if (::mkdir(path.constData(), 0755) != 0)
        unpackDiskFailure(path.toStdString(), errno);
    // O_NOFOLLOW makes the open fail when the final component is a symbolic link.
    rootFd_ = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (rootFd_ < 0)
        unpackDiskFailure(path.toStdString(), errno);

    // The archive is read from offset 0 whatever the descriptor's position, and a failed seek
    // counts as a disk failure.
    if (::lseek(archiveFd, 0, SEEK_SET) != 0)
        unpackDiskFailure("the downloaded archive", errno);
    archive_ = archive_read_new();
    // Only formats and filters that the library decodes itself: none of them starts another program.
    archive_read_support_format_tar(archive_);
    archive_read_support_filter_xz(archive_);
    archive_read_support_filter_gzip(archive_);
    archive_read_support_filter_zstd(archive_);
    // 64 KiB is the block size the library reads the descriptor with.
    if (archive_read_open_fd(archive_, archiveFd, 64 * 1024) != ARCHIVE_OK)
        refuseArchive(std::string("it is not a compressed tar archive (") + archive_error_string(archive_) + ")");
}

UpdateArchiveUnpacker::~UpdateArchiveUnpacker()
{
    release();
}

// Each handle is reset to null or -1 after it is freed, so a second call does nothing.
void UpdateArchiveUnpacker::release()
{
    closeOutput();
    if (archive_)
        archive_read_free(archive_);
    archive_ = nullptr;
    if (rootFd_ >= 0)
        ::close(rootFd_);
    rootFd_ = -1;
}

void UpdateArchiveUnpacker::closeOutput()
{
    if (outputFd_ >= 0)
        ::close(outputFd_);
    outputFd_ = -1;
}

double UpdateArchiveUnpacker::progress() const
{
    if (archiveSize_ == 0)
        return 1.0;
    // Index -1 counts the raw, still-compressed bytes consumed. 5 MiB read of a 20 MiB archive
    // gives 0.25, and the result is clamped to [0, 1].
    const double read = static_cast<double>(archive_filter_bytes(archive_, -1)) / static_cast<double>(archiveSize_);
    return read < 0 ? 0.0 : (read > 1 ? 1.0 : read);
}

UpdateArchiveUnpacker::Status UpdateArchiveUnpacker::step(uint64_t budget)
{
    while (true) {
        // A file left open by the last step is continued first. If it still has data left, this
        // step's budget is spent.
        if (outputFd_ >= 0) {
            writeData(budget);
            if (outputFd_ >= 0)
                return Status::unfinished;
        }
        if (budget == 0)
            return Status::unfinished;
        struct archive_entry* entry = nullptr;
        const int result = archive_read_next_header(archive_, &entry);
        if (result == ARCHIVE_EOF)
            return Status::finished;
        // ARCHIVE_WARN results go on; only worse codes refuse the archive.
        if (result < ARCHIVE_WARN)
            refuseArchive(std::string("it is damaged (") + archive_error_string(archive_) + ")");
        if (++entries_ > limits_.maximumEntries)
            refuseArchive("it holds more entries than an update may");
        beginEntry(entry);
        // Every entry counts against the slice, so an archive of many empty entries still yields.
        budget = budget > 4096 ? budget - 4096 : 0;
    }
}

void UpdateArchiveUnpacker::beginEntry(struct archive_entry* entry)
{
    const char* rawPath = archive_entry_pathname(entry);
    if (!rawPath)
        refuseArchive("it holds an entry without a readable name");
    const std::string path = rawPath;
    const auto components = pathComponents(path);
    const mode_t type = archive_entry_filetype(entry);
    // Hard links are refused whatever the entry's type.
    if (archive_entry_hardlink(entry))
        refuseArchive("it holds a hard link (" + path + ")");
    // A path such as "." or "./" has no components. It is accepted only as a folder, meaning the
    // root itself.
    if (components.empty()) {
        if (type == AE_IFDIR)
            return; // "./": the folder itself
        refuseArchive("it holds an entry without a name");
    }

    Descriptor parent(openParent(components, path));
    const char* name = components.back().c_str();
    if (type == AE_IFDIR) {
        // A folder made by an earlier entry or by openParent is accepted. It is reopened without
        // following links to check that the name is a real folder.
        if (::mkdirat(parent.get(), name, 0755) != 0) {
            if (errno != EEXIST)
                unpackDiskFailure(path, errno);
            Descriptor existing(::openat(parent.get(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (existing.get() < 0)
                refuseArchive("it holds a folder where a link or a file already is (" + path + ")");
        }
    } else if (type == AE_IFLNK) {
        const char* target = archive_entry_symlink(entry);
        if (!target || !*target)
            refuseArchive("it holds a link that names nothing (" + path + ")");
        // The depth is the number of folders above the link, so "bin/run" gives 1.
        if (!linkStaysInside(target, components.size() - 1))
            refuseArchive("it holds a link that leaves its folder (" + path + ")");
        if (::symlinkat(target, parent.get(), name) != 0) {
            if (errno == EEXIST)
                refuseArchive("it holds two entries for " + path);
            unpackDiskFailure(path, errno);
        }
    } else if (type == AE_IFREG) {
        // Any execute bit gives 0755 and no execute bit gives 0644. Other permission bits from the
        // archive are not carried over.
        const mode_t mode = (archive_entry_perm(entry) & 0111) ? 0755 : 0644;
        // O_CREAT with O_EXCL fails on any existing name, file or link alike, so a second entry
        // for a path is refused rather than written through.
        outputFd_ = ::openat(parent.get(), name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (outputFd_ < 0) {
            if (errno == EEXIST)
                refuseArchive("it holds two entries for " + path);
            unpackDiskFailure(path, errno);
        }
        outputPath_ = path;
        // Subtracting from the limit instead of adding avoids overflow. writtenBytes_ never passes
        // maximumBytes, because it only grows after the same check at the data block. With a limit
        // of 100 MiB and 90 MiB written, an entry declaring 20 MiB is refused before any data.
        if (archive_entry_size_is_set(entry)
            && (archive_entry_size(entry) < 0 || uint64_t(archive_entry_size(entry)) > limits_.maximumBytes - writtenBytes_))
            refuseArchive("it unpacks to more than an update may");
        outputSize_ = archive_entry_size_is_set(entry) ? std::optional<int64_t>(archive_entry_size(entry)) : std::nullopt;
    } else {
        refuseArchive("it holds a device, a pipe or a socket (" + path + ")");
    }
}

// Returns a new descriptor, owned by the caller, for the folder that holds the last component,
// creating missing folders on the way. It starts from a dup so that closing each step's Descriptor
// leaves rootFd_ open.
int UpdateArchiveUnpacker::openParent(const std::vector<std::string>& components, const std::string& path)
{
    int current = ::dup(rootFd_);
    if (current < 0)
        unpackDiskFailure(path, errno);
    for (size_t i = 0; i + 1 < components.size(); ++i) {
        Descriptor parent(current);
        const char* name = components[i].c_str();
        current = ::openat(parent.get(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // A missing folder is created, and EEXIST is tolerated; the name is then opened again
        // without following links.
        if (current < 0 && errno == ENOENT) {
            if (::mkdirat(parent.get(), name, 0755) != 0 && errno != EEXIST)
                unpackDiskFailure(path, errno);
            current = ::openat(parent.get(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (current < 0) {
            // ELOOP comes from a link under O_NOFOLLOW and ENOTDIR from a file, so both mean a
            // path tries to pass through something that is not a folder.
            if (errno == ELOOP || errno == ENOTDIR)
                refuseArchive("it writes through a link or a file (" + path + ")");
            unpackDiskFailure(path, errno);
        }
    }
    return current;
}

// Writes data blocks at their own offsets until the entry ends or the budget runs out. The budget
// is passed by reference so step sees what is left.
void UpdateArchiveUnpacker::writeData(uint64_t& budget)
{
    while (budget > 0) {
        const void* buffer = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        const int result = archive_read_data_block(archive_, &buffer, &size, &offset);
        // Extends the file to its declared size when the data ends before it.
        if (result == ARCHIVE_EOF) {
            // A sparse file may end in a hole that no data block reaches.
            if (outputSize_ && *outputSize_ >= 0 && ::ftruncate(outputFd_, *outputSize_) != 0)
                unpackDiskFailure(outputPath_, errno);
            closeOutput();
            return;
        }
        if (result < ARCHIVE_WARN)
            refuseArchive(std::string("it is damaged (") + archive_error_string(archive_) + ")");
        if (offset < 0 || size > limits_.maximumBytes - writtenBytes_)
            refuseArchive("it unpacks to more than an update may");
        writtenBytes_ += size;
        const char* bytes = static_cast<const char*>(buffer);
        size_t done = 0;
        // Short writes continue from where they stopped, and EINTR retries the same write.
        while (done < size) {
            const ssize_t written = ::pwrite(outputFd_, bytes + done, size - done, offset + static_cast<off_t>(done));
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                unpackDiskFailure(outputPath_, errno);
            }
            done += static_cast<size_t>(written);
        }
        // A block larger than the budget sets it to 0, so a step can overshoot by up to one block.
        // With a budget of 100000 and 65536-byte blocks, the second block ends the step.
        budget = size >= budget ? 0 : budget - size;
    }
}

} // namespace tavirel
