#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace tavirel {

// Where the tour's pictures ("welcome-hero", "volume-hero-clean", "three-finger-hero",
// "complete-hero", "rotation-guide") are looked up, each as <name>.png: first the folder installed
// with the program, then the folder the build wrote them to. Nothing is cached: every look-up reads
// and decodes the file again.
struct OnboardingPictures {
    QString installedFolder;
    QString developmentFolder;

    // The installed folder beside an executable in <prefix>/bin (<prefix>/share/tavirel/Onboarding)
    // and the build's own folder, fixed when the program was built.
    static OnboardingPictures forExecutableFolder(const QString& executableFolder);

    // The picture, or nothing when neither folder has a file of that name that decodes. A file in
    // the installed folder that does not decode gives way to the development folder.
    std::optional<QImage> load(const QString& name) const;
};

} // namespace tavirel
