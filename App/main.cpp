#include "App/CompositionRoot.h"
#include "Core/UILabConfiguration.h"
#include "Platform/Appearance/SymbolCatalog.h"
#include "Platform/Log/Log.h"
#include "Platform/Shell/SingleInstance.h"
#include "Services/UpdaterService.h"

#include <QApplication>
#include <QDBusConnection>

#include <cstdio>

using namespace tavirel;

int main(int argc, char** argv)
{
    // The floating panels are placed by the program, which X11 allows and Wayland does not: under a
    // Wayland session the program runs through XWayland unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    if (qgetenv("QT_QPA_PLATFORM") == "xcb" && qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "Tavirel needs a graphical session: DISPLAY is not set (under Wayland, XWayland "
                             "provides it).\n");
        return 1;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavirel"));
    QApplication::setApplicationVersion(QString::fromStdString(UpdaterService::defaultCurrentVersion()));
    QApplication::setDesktopFileName(QStringLiteral("com.kestrune.tavirel"));
    QApplication::setQuitOnLastWindowClosed(false);
    SymbolCatalog::installFallbackTheme();

    // One program per session; a second start opens the first one's popup. The UI lab is a preview
    // beside the running program and claims nothing.
    std::unique_ptr<SingleInstance> instance;
    if (!UILabConfiguration::isEnabled()) {
        instance = std::make_unique<SingleInstance>(QDBusConnection::sessionBus());
        const SingleInstance::Role role = instance->claim();
        const QString message = SingleInstance::message(role, instance->problem(), SingleInstance::defaultReplyTimeoutMs);
        if (!message.isEmpty())
            Log::console(message);
        if (role == SingleInstance::Role::secondary)
            return 0;
        if (role == SingleInstance::Role::unanswered)
            return 1;
    }

    CompositionRoot root(application);
    if (instance)
        QObject::connect(instance.get(), &SingleInstance::activationRequested, &root.delegate(),
            [&root] { root.delegate().applicationShouldHandleReopen(); });
    root.delegate().applicationDidFinishLaunching();
    return application.exec();
}
