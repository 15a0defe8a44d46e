#include "Platform/Appearance/MemoryAccessibilityOptions.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Every test program lives in a home of its own: whatever a test forgets to inject (a settings suite,
// a login item, a runtime file) lands in a temporary folder, never in the user's files.
bool useTemporaryHome(const QTemporaryDir& root)
{
    if (!root.isValid())
        return false;
    const struct { const char* variable; const char* folder; } places[] = {
        { "HOME", "home" }, { "XDG_CONFIG_HOME", "config" }, { "XDG_DATA_HOME", "data" },
        { "XDG_CACHE_HOME", "cache" }, { "XDG_STATE_HOME", "state" }, { "XDG_RUNTIME_DIR", "runtime" },
    };
    for (const auto& place : places) {
        const QString path = root.filePath(QString::fromLatin1(place.folder));
        if (!QDir().mkpath(path) || !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return false;
        qputenv(place.variable, QFile::encodeName(path));
    }
    return true;
}

} // namespace

// Every test program gets a QApplication on the main thread, so Qt-based code under test has its event
// loop and platform. Listing tests (ctest discovery) needs no display, so none is made then.
int main(int argc, char** argv)
{
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strncmp(argv[i], "--gtest_list_tests", 18) == 0;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QTemporaryDir root;
    if (!listing && !useTemporaryHome(root)) {
        std::fprintf(stderr, "cannot make a temporary home for the tests\n");
        return 1;
    }
    std::unique_ptr<QApplication> app;
    if (!listing)
        app = std::make_unique<QApplication>(argc, argv);
    // The process-wide display options are a fixed double before any view is made: asking the
    // desktop would start its settings tool in every test that draws. A test that needs other
    // options installs its own and puts this one back.
    tavirel::MemoryAccessibilityOptions accessibility;
    tavirel::AccessibilityOptions::setShared(&accessibility);
    const int result = RUN_ALL_TESTS();
    tavirel::AccessibilityOptions::setShared(nullptr);
    return result;
}
