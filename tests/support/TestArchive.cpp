/*
 * Builds xz-compressed pax tar archives in memory for tests, and the entry list of a release.
 * makeTestArchive writes each entry's header, then the bytes of regular files only, into a fixed
 * buffer, and returns just the part libarchive reports as used.
 */
#include "support/TestArchive.h"

#include <archive.h>
#include <archive_entry.h>

#include <cstdlib>

namespace tavirel::test {

QByteArray makeTestArchive(const std::vector<TestArchiveEntry>& entries)
{
    // libarchive writes into this 16 MiB buffer and keeps the count of bytes it filled in `used`.
    std::vector<char> buffer(16 * 1024 * 1024);
    size_t used = 0;
    struct archive* writer = archive_write_new();
    archive_write_set_format_pax_restricted(writer);
    archive_write_add_filter_xz(writer);
    // Aborting ends the test program at once instead of handing back an empty archive.
    if (archive_write_open_memory(writer, buffer.data(), buffer.size(), &used) != ARCHIVE_OK)
        abort();
    for (const auto& member : entries) {
        struct archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, member.path.c_str());
        archive_entry_set_perm(entry, member.mode);
        switch (member.type) {
        case TestArchiveEntry::Type::file:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_size(entry, la_int64_t(member.data.size()));
            break;
        case TestArchiveEntry::Type::folder:
            archive_entry_set_filetype(entry, AE_IFDIR);
            break;
        case TestArchiveEntry::Type::symlink:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, member.data.c_str());
            break;
        // A hard link is a regular-file header with no size, so the data step below writes nothing
        // for it.
        case TestArchiveEntry::Type::hardlink:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_hardlink(entry, member.data.c_str());
            break;
        case TestArchiveEntry::Type::fifo:
            archive_entry_set_filetype(entry, AE_IFIFO);
            break;
        }
        archive_write_header(writer, entry);
        if (member.type == TestArchiveEntry::Type::file && !member.data.empty())
            archive_write_data(writer, member.data.data(), member.data.size());
        archive_entry_free(entry);
    }
    // Closing flushes the bytes the xz filter still holds; `used` is final only after this.
    archive_write_close(writer);
    archive_write_free(writer);
    return QByteArray(buffer.data(), qsizetype(used));
}

std::vector<TestArchiveEntry> releaseEntries(const std::string& version)
{
    using T = TestArchiveEntry::Type;
    // The version goes into both the script and VERSION: "1.2" gives a script echoing 1.2 and a
    // file holding "1.2\n".
    return {
        { T::folder, "bin", "", 0755 },
        { T::file, "bin/tavirel", "#!/bin/sh\necho " + version + "\n", 0755 },
        { T::file, "share/tavirel/VERSION", version + "\n", 0644 },
        { T::symlink, "share/tavirel/program", "../../bin/tavirel", 0777 },
    };
}

} // namespace tavirel::test
