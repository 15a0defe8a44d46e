/*
 * Tests UpdateArchiveUnpacker on tar.xz archives built by makeTestArchive, checking what a release
 * unpacks to and which archives it refuses. The Unpacking helper writes the archive to a temporary
 * file and passes its descriptor and size to the unpacker. It then calls step(64) repeatedly,
 * counting slices, and keeps any UpdateError thrown by the constructor or a step instead of
 * failing the test. Refusal cases check for an archive error code and that nothing appeared in the
 * sibling "outside" folder or at an "escaped" path. Further tests cover the size and entry-count
 * limits and refusal of an existing destination.
 */
#include "Platform/Update/UpdateArchiveUnpacker.h"

#include "Platform/Update/UpdateError.h"
#include "support/TestArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tavirel;
using namespace tavirel::test;
using T = TestArchiveEntry::Type;

namespace {

// The archive written to a file, unpacked in small slices into <temp>/out next to <temp>/outside.
struct Unpacking {
    QTemporaryDir temp;
    // The "out" folder is not created here; the last test shows that an existing destination is
    // refused with a disk error.
    QString destination = temp.filePath("out");
    QString outside = temp.filePath("outside");
    std::optional<UpdateError> error;
    int slices = 0;

    explicit Unpacking(const QByteArray& archive, UpdateArchiveUnpacker::Limits limits = {})
    {
        // This is the sibling folder that a "../outside" escape would reach; refusal tests require
        // it to stay empty.
        QDir().mkdir(outside);
        QFile file(temp.filePath("archive.tar.xz"));
        file.open(QIODevice::ReadWrite);
        file.write(archive);
        // The flush puts the bytes in the file before the unpacker reads through the raw
        // descriptor rather than through QFile's buffer.
        file.flush();
        try {
            UpdateArchiveUnpacker unpacker(file.handle(), uint64_t(archive.size()), destination, limits);
            // Once step returns anything but unfinished, progress must read exactly 1.0; a throw
            // skips this check.
            while (unpacker.step(64) == UpdateArchiveUnpacker::Status::unfinished)
                ++slices;
            EXPECT_DOUBLE_EQ(unpacker.progress(), 1.0);
        } catch (const UpdateError& e) {
            error = e;
        }
    }

    QString read(const QString& relative) const
    {
        QFile file(QDir(destination).filePath(relative));
        // A missing or unreadable file reads as an empty string, so a mismatch shows as an
        // inequality rather than an error.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

TEST(UpdateArchiveUnpacker, UnpacksARelease)
{
    auto entries = releaseEntries("20");
    // Mode 0640 is expected back as 0644, and the 04755 entry below comes back as 0755, so stored
    // modes are not copied verbatim.
    entries.push_back({ T::file, "./share/tavirel/big", std::string(1000, 'x'), 0640 });
    entries.push_back({ T::file, "share/setuid", "s", 04755 });
    entries.push_back({ T::folder, "./", "", 0755 });
    entries.push_back({ T::folder, "share/empty/", "", 0700 });
    // A link to its own folder, or to a folder above it inside the release, makes a loop for whatever
    // walks the tree following links, but stays inside; unpacking and removal follow no link.
    entries.push_back({ T::symlink, "share/tavirel/here", ".", 0777 });
    entries.push_back({ T::symlink, "share/tavirel/top", "../../", 0777 });
    Unpacking run(makeTestArchive(entries));

    ASSERT_FALSE(run.error) << run.error->what();
    EXPECT_GT(run.slices, 3); // small slices: the work was spread over several turns
    EXPECT_EQ(run.read("bin/tavirel"), QString("#!/bin/sh\necho 20\n"));
    EXPECT_EQ(run.read("share/tavirel/big"), QString(1000, 'x'));
    // Through the link inside the release.
    EXPECT_EQ(run.read("share/tavirel/program"), run.read("bin/tavirel"));
    EXPECT_TRUE(QFileInfo(run.destination + "/share/tavirel/program").isSymLink());
    EXPECT_TRUE(QFileInfo(run.destination + "/share/empty").isDir());
    EXPECT_EQ(run.read("share/tavirel/here/VERSION"), QString("20\n"));
    // From share/tavirel, "../../" resolves to the release root, which is why top/bin/tavirel is
    // the program.
    EXPECT_EQ(run.read("share/tavirel/top/bin/tavirel"), run.read("bin/tavirel"));

    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(run.destination + "/bin/tavirel").constData(), &info), 0);
    // The 07777 mask keeps the permission and special bits and drops the file-type bits of
    // st_mode.
    EXPECT_EQ(info.st_mode & 07777, 0755u);
    ASSERT_EQ(::stat(QFile::encodeName(run.destination + "/share/tavirel/big").constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    // Set-user-ID and other special bits are never restored.
    ASSERT_EQ(::stat(QFile::encodeName(run.destination + "/share/setuid").constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0755u);
}

struct RefusalCase {
    const char* name;
    std::vector<TestArchiveEntry> entries;
    const char* reason;
};

// Lets gtest print each parameter by its case name instead of as raw bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class UpdateArchiveRefusal : public ::testing::TestWithParam<RefusalCase> { };

TEST_P(UpdateArchiveRefusal, StopsWithoutWritingOutside)
{
    const auto& c = GetParam();
    Unpacking run(makeTestArchive(c.entries));

    ASSERT_TRUE(run.error);
    EXPECT_EQ(run.error->code(), UpdateError::Code::archive);
    EXPECT_NE(std::string(run.error->what()).find(c.reason), std::string::npos) << run.error->what();
    EXPECT_TRUE(QDir(run.outside).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(run.temp.filePath("escaped")));
}

INSTANTIATE_TEST_SUITE_P(Cases, UpdateArchiveRefusal,
    ::testing::Values(
        RefusalCase { "dotDot", { { T::file, "bin/../../outside/evil", "x" } }, "leaves its folder" },
        RefusalCase { "absolute", { { T::file, "/tmp/evil", "x" } }, "absolute path" },
        RefusalCase { "linkUpAndOut", { { T::symlink, "bin/up", "../../outside" } }, "link that leaves" },
        RefusalCase { "linkAbsolute", { { T::symlink, "etc", "/etc" } }, "link that leaves" },
        RefusalCase { "linkToNothing", { { T::symlink, "nothing", "" } }, "it holds a link that names nothing (nothing)" },
        // "bin" could itself be a link by then, so ".." after a name is never followed.
        RefusalCase { "linkClimbsAfterName", { { T::folder, "bin", "" }, { T::symlink, "parent", "bin/.." } }, "link that leaves" },
        RefusalCase { "writeThroughLink",
            { { T::symlink, "out", "share" }, { T::folder, "share", "" }, { T::file, "out/file", "x" } }, "through a link" },
        RefusalCase { "writeThroughFile", { { T::file, "bin", "x" }, { T::file, "bin/tavirel", "x" } }, "through a link or a file" },
        RefusalCase { "hardLink", { { T::file, "a", "x" }, { T::hardlink, "b", "a" } }, "hard link" },
        RefusalCase { "fifo", { { T::fifo, "pipe", "" } }, "device, a pipe" },
        RefusalCase { "duplicate", { { T::file, "a", "x" }, { T::file, "a", "y" } }, "two entries" },
        RefusalCase { "linkOverFile", { { T::file, "a", "x" }, { T::symlink, "a", "b" } }, "two entries" }));

TEST(UpdateArchiveUnpacker, RefusesWhatIsNoArchiveAndWhatPassesTheLimits)
{
    EXPECT_EQ(Unpacking("not an archive at all").error->code(), UpdateError::Code::archive);

    const QByteArray archive = makeTestArchive(releaseEntries("20"));
    // With only half the compressed bytes, unpacking must end in an archive error instead of
    // finishing a partial tree.
    Unpacking truncated(archive.left(archive.size() / 2));
    ASSERT_TRUE(truncated.error);
    EXPECT_EQ(truncated.error->code(), UpdateError::Code::archive);

    // The first field bounds size and the second bounds the entry count, judging by the messages:
    // 10 brings the size message here, and 2 brings the entries message below.
    Unpacking tooBig(archive, UpdateArchiveUnpacker::Limits { 10, 100 });
    ASSERT_TRUE(tooBig.error);
    EXPECT_NE(std::string(tooBig.error->what()).find("more than an update may"), std::string::npos);
    Unpacking tooMany(archive, UpdateArchiveUnpacker::Limits { 1 << 20, 2 });
    ASSERT_TRUE(tooMany.error);
    EXPECT_NE(std::string(tooMany.error->what()).find("more entries"), std::string::npos);
}

TEST(UpdateArchiveUnpacker, NeverUnpacksIntoAnExistingFolder)
{
    QTemporaryDir temp;
    QDir().mkdir(temp.filePath("out"));
    QFile file(temp.filePath("a.tar.xz"));
    file.open(QIODevice::ReadWrite);
    file.write(makeTestArchive(releaseEntries("20")));
    file.flush();
    try {
        // The constructor alone throws; an existing destination is a disk error, not an archive
        // one.
        UpdateArchiveUnpacker unpacker(file.handle(), uint64_t(file.size()), temp.filePath("out"), {});
        FAIL() << "unpacked into an existing folder";
    } catch (const UpdateError& error) {
        EXPECT_EQ(error.code(), UpdateError::Code::disk);
    }
}

} // namespace
