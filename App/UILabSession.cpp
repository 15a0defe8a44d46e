/*
 * Sets up a UI lab run. A temporary folder backs a file settings suite, falling back to memory
 * when the folder fails, and haptics run on an in-memory device. These go into the lab
 * controller's dependencies with quit, stats and about commands. Teardown order keeps the
 * controller and the suite from outliving the folder.
 */
#include "App/UILabSession.h"

#include "App/AppDelegate.h"
#include "Platform/Appearance/SymbolCatalog.h"
#include "Platform/Log/Log.h"
#include "Platform/Notifications/NotificationCenter.h"
#include "Platform/Settings/FileDefaults.h"
#include "Platform/Settings/MemoryDefaults.h"
#include "Platform/Touchpad/MemoryHaptics.h"
#include "Services/HapticFeedbackService.h"
#include "Views/Lab/UILabController.h"
#include "Views/Popover/AppMetadata.h"

#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>

#include <iostream>

namespace tavirel {

namespace {

std::unique_ptr<Defaults> makeSuite(const QTemporaryDir& folder, const Clock& clock)
{
    // When the folder fails, the suite falls back to memory and the folder's error text is logged.
    if (folder.isValid())
        return std::make_unique<FileDefaults>(QString::fromLatin1(UILabController::updaterSuiteName), clock, folder.path());
    // Still private, only not on disk.
    Log::console(QStringLiteral("Tavirel UI Lab: no temporary folder for its settings (%1); keeping them in memory")
                     .arg(folder.errorString()));
    return std::make_unique<MemoryDefaults>();
}

void showAboutPanel()
{
    // Unparented and not modal; WA_DeleteOnClose frees the panel when it closes, so no pointer is
    // kept.
    auto* panel = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("About Tavirel"),
                                  QStringLiteral("Tavirel\nVersion %1").arg(AppMetadata::marketingVersion()));
    panel->setTextFormat(Qt::PlainText);
    panel->setIconPixmap(SymbolCatalog::applicationIcon().pixmap(64, 64));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->show();
    panel->raise();
}

} // namespace

UILabSession::UILabSession(TavirelModel& model, Scheduler& scheduler, const Clock& clock, QObject* parent)
    : QObject(parent)
    , folder_(QDir::tempPath() + QStringLiteral("/tavirel-ui-lab-XXXXXX"))
    , suite_(makeSuite(folder_, clock))
    , haptics_(std::make_unique<SystemHapticFeedbackService>(std::make_shared<MemoryHaptics>()))
{
    UILabController::Dependencies dependencies;
    dependencies.model = &model;
    dependencies.scheduler = &scheduler;
    dependencies.suite = suite_.get();
    dependencies.calendar = &clock;
    // The lab model posts the tour's notifications on the program's own center.
    dependencies.notifications = &NotificationCenter::defaultCenter();
    dependencies.haptics = haptics_.get();
    dependencies.pictures = OnboardingPictures::forExecutableFolder(QCoreApplication::applicationDirPath());
    dependencies.commands.quit = [](int status) { AppDelegate::quit(status); };
    dependencies.commands.showStatsWindow = [] { AppDelegate::showStatsWindow(); };
    dependencies.commands.showAbout = showAboutPanel;
    dependencies.out = &std::cout;
    dependencies.err = &std::cerr;
    // Empty when the suite lives in memory, so the controller then gets no export folder.
    dependencies.exportFolder = settingsFolder();
    controller_ = std::make_unique<UILabController>(std::move(dependencies));
}

// The controller and the suite go before the folder they write into.
UILabSession::~UILabSession()
{
    // The controller goes first, since its dependencies hold a raw pointer to the suite.
    controller_.reset();
    suite_.reset();
}

void UILabSession::present()
{
    controller_->present();
}

} // namespace tavirel
