#include "Platform/Files/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tavirel;

namespace {

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

mode_t permissionsOf(const QString& path)
{
    struct stat info { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

} // namespace

// A file replaced keeps its mode and loses its old tail; a link stays a link and the file it names is
// replaced; nothing of the write is left beside it.
TEST(WholeFile, ReplacesTheFileALinkNamesAndKeepsItsMode)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("kept/export.json");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("kept")));
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    ::chmod(QFile::encodeName(target).constData(), 0640);
    const QString link = dir.filePath("link.json");
    ASSERT_TRUE(QFile::link("kept/export.json", link));

    EXPECT_EQ(WholeFile::replace(link, "{}"), std::nullopt);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(contentOf(target), "{}");
    EXPECT_EQ(permissionsOf(target), mode_t(0640));
    EXPECT_EQ(QDir(dir.filePath("kept")).entryList(QDir::Files | QDir::Hidden), QStringList { "export.json" });

    const auto missing = WholeFile::replace(dir.filePath("gone/export.json"), "{}");
    EXPECT_EQ(missing, "No such file or directory");
}
