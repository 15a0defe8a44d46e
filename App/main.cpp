#include "App/CompositionRoot.h"
#include "Core/UILabConfiguration.h"
#include "Platform/Appearance/SymbolCatalog.h"
#include "Platform/Log/Log.h"
#include "Platform/Notifications/DesktopNotifications.h"
#include "Platform/Settings/FileDefaults.h"
#include "Platform/Settings/SettingsFolderLock.h"
#include "Platform/Shell/SingleInstance.h"
#include "Platform/X11/X11Connection.h"
#include "Services/UpdaterService.h"

#include <QApplication>
#include <QDBusConnection>
#include <QEventLoop>

#include <cstdio>

#include <unistd.h>

using namespace tavirel;

namespace {

// Said on the console and, where a notification service answers, on the desktop; returns once the
// desktop has answered (or given up), so that the notification is sent before the process ends.
void tellRefusedStart(const QString& summary, const QString& body)
{
    Log::console(body);
    QEventLoop loop;
    bool answered = false;
    DesktopNotifications::system()->post(summary, body, [&](bool) {
        answered = true;
        loop.quit();
    });
    if (!answered)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

int main(int argc, char** argv)
{
    // The floating panels are placed by the program, which X11 allows and Wayland does not: under a
    // Wayland session the program runs through XWayland unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    // Asked before the toolkit starts: it would end the process by abort(), or crash, on a display it
    // cannot open (no server answers, the server refuses the program, the screen named is not there).
    if (qgetenv("QT_QPA_PLATFORM") == "xcb") {
        if (const QString missing = X11Connection::unreachableDisplayText(); !missing.isEmpty()) {
            std::fprintf(stderr, "%s\n", missing.toLocal8Bit().constData());
            return 1;
        }
        // The server may still end before or while the toolkit connects; until the event loop turns, the
        // toolkit's messages are held back so that such an end says only the program's sentence.
        X11Connection::endProcessWhereToolkitLosesDisplay();
    }

    QApplication application(argc, argv);
    X11Connection::endProcessOnDisplayLoss();
    QApplication::setApplicationName(QStringLiteral("Tavirel"));
    QApplication::setApplicationVersion(QString::fromStdString(UpdaterService::defaultCurrentVersion()));
    QApplication::setDesktopFileName(QStringLiteral("com.kestrune.tavirel"));
    QApplication::setQuitOnLastWindowClosed(false);
    SymbolCatalog::installFallbackTheme();

    // One program per settings file. A second start in the same session opens the first one's popup;
    // one that cannot reach the first over the bus (another login, or no session bus at all) is told
    // by the lock on the settings folder, and ends rather than save over the first one's changes. The
    // UI lab is a preview beside the running program and claims nothing.
    std::unique_ptr<SingleInstance> instance;
    std::unique_ptr<SettingsFolderLock> settingsLock;
    if (!UILabConfiguration::isEnabled()) {
        instance = std::make_unique<SingleInstance>(QDBusConnection::sessionBus());
        const SingleInstance::Role role = instance->claim();
        const QString message = instance->message(role);
        if (!message.isEmpty())
            Log::console(message);
        if (role == SingleInstance::Role::secondary)
            return 0;
        if (role == SingleInstance::Role::unanswered)
            return 1;
        settingsLock = std::make_unique<SettingsFolderLock>(FileDefaults::configFolder(),
            FileDefaults::fileName(QString::fromLatin1(Defaults::standardSuiteName)));
        const SettingsFolderLock::Outcome outcome = settingsLock->acquire();
        switch (outcome) {
        case SettingsFolderLock::Outcome::held:
        case SettingsFolderLock::Outcome::readOnly:
            // Read only now that the lock has decided, and held to its verdict for the whole run: where
            // the start says nothing is saved, nothing is, even once the place looks free (a race with
            // a link changed meanwhile, a folder made writable later). Without the lock such a write
            // would go unguarded; with it, it would go against what the start said (the popup says
            // instead that a restart saves). Otherwise never written once another program holds the folder.
            FileDefaults::standardSuite(settingsLock->nothingSaved())
                .setWriteGuard([lock = settingsLock.get()](const SettingsPlace& place) { return lock->confirm(place); });
            if (outcome == SettingsFolderLock::Outcome::held)
                settingsLock->followReplacement();
            // Held, though nothing can be saved there (a settings file linked into a folder of root's);
            // or, where nothing can be saved, two programs cannot undo each other's changes.
            if (const QString said = settingsLock->message(); !said.isEmpty())
                Log::console(said);
            break;
        case SettingsFolderLock::Outcome::heldByAnother:
        case SettingsFolderLock::Outcome::unavailable:
            instance.reset(); // gives the bus name back at once
            tellRefusedStart(settingsLock->summary(), settingsLock->message());
            return 1;
        }
    }

    CompositionRoot root(application);
    if (instance)
        QObject::connect(instance.get(), &SingleInstance::activationRequested, &root.delegate(),
            [&root] { root.delegate().applicationShouldHandleReopen(); });
    root.delegate().applicationDidFinishLaunching();
    const int result = application.exec();
    // The session's end may take the X server with it while the program quits. Its windows can then no
    // longer be taken down (the toolkit reaches into the dead connection), and all that is worth keeping
    // has been written on the way out.
    if (X11Connection::applicationDisplayLost())
        ::_exit(result);
    // Every end that returns from the loop passes here, Quit and each signal alike: a screen dimmed
    // through its gamma table is given back as it was.
    root.endSoftwareDimming();
    return result;
}
