/*
 * Finds one of the tour's PNG pictures by name, trying the installed folder before the development
 * folder and decoding the file on every call.
 */
#include "Views/Onboarding/OnboardingPictures.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace tavirel {

namespace {

std::optional<QImage> read(const QString& folder, const QString& name)
{
    // An empty folder, as when no development folder was built in, answers nothing without
    // touching the disk.
    if (folder.isEmpty())
        return std::nullopt;
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    // Directories and missing paths are turned away before any decoding is tried.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    // The reader is told the format outright.
    QImageReader reader(path, "png");
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

} // namespace

OnboardingPictures OnboardingPictures::forExecutableFolder(const QString& executableFolder)
{
    return {
        QDir(executableFolder).absoluteFilePath(QStringLiteral("../share/tavirel/Onboarding")),
#ifdef TAVIREL_ONBOARDING_PICTURES_DIR
        QStringLiteral(TAVIREL_ONBOARDING_PICTURES_DIR),
#else
        QString(),
#endif
    };
}

std::optional<QImage> OnboardingPictures::load(const QString& name) const
{
    if (auto image = read(installedFolder, name))
        return image;
    // Reached when the installed folder has no decodable file of this name.
    return read(developmentFolder, name);
}

} // namespace tavirel
