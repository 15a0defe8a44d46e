/*
 * Runs one UI lab session: present() reads a UILabPlan from the environment, builds the chosen
 * surface on the lab's model and puts it in a UILabWindow. It then either defers the smoke test to
 * the next scheduler turn or schedules the target playback and a snapshot. Every ending goes
 * through quit(), so the first result line, or the window closing, decides the exit status.
 * Delayed work is held as tokens in pending_. The popover content takes updater_ and appearance_
 * by reference, so the controller must outlive its window.
 */
#include "Views/Lab/UILabController.h"

#include "Core/UILabConfiguration.h"
#include "Platform/Appearance/AccessibilityOptions.h"
#include "Services/AppearancePreferences.h"
#include "Services/UpdaterService.h"
#include "Stores/TavirelModel.h"
#include "Views/Lab/AppKitMenuView.h"
#include "Views/Lab/AppKitMenuViewController.h"
#include "Views/Lab/HUDPreviewView.h"
#include "Views/Lab/UILabWindow.h"
#include "Views/Onboarding/OnboardingView.h"
#include "Views/Popover/AppMetadata.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QImage>
#include <QLayout>
#include <QSaveFile>

#include <ostream>

namespace tavirel {

namespace {

// With no update preview switch both optionals stay empty; with one, the available update and its
// presentation state are both derived from that same preview.
std::unique_ptr<UpdaterService> makeLabUpdater(Defaults& suite)
{
    // Never started: it makes no engine and never reaches a feed, so its check does nothing.
    const auto preview = UILabConfiguration::updatePreview();
    return std::make_unique<UpdaterService>(false, suite, UpdaterService::Environment { },
        preview ? std::optional<AvailableUpdate>(update(*preview)) : std::nullopt,
        preview ? std::optional<UpdatePresentationState>(state(*preview)) : std::nullopt);
}

} // namespace

UILabController::UILabController(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , dependencies_(std::move(dependencies))
    , model_(*dependencies_.model)
    , scheduler_(*dependencies_.scheduler)
    , appearance_(std::make_unique<AppearancePreferences>(*dependencies_.suite))
    , updater_(makeLabUpdater(*dependencies_.suite))
{
}

// The window, which owns the content through setContent, is deleted in the body, before members
// such as updater_ and appearance_ that the content refers to are destroyed. If the window is
// already gone, the QPointer yields null and the delete does nothing.
UILabController::~UILabController()
{
    pending_.clear();
    delete window_.data();
}

void UILabController::present()
{
    if (presented_)
        return;
    presented_ = true;
    if (const auto action = UILabConfiguration::threeFingerAction())
        model_.setThreeFingerAction(*action);
    if (const auto activation = UILabConfiguration::threeFingerActivation())
        model_.setThreeFingerActivation(*activation);

    plan_ = UILabPlan::fromEnvironment();
    auto* window = new UILabWindow(plan_.borderless);
    window->setContent(makeContent(), plan_.windowSize);
    connect(window, &UILabWindow::willClose, this, &UILabController::windowWillClose);
    window_ = window;
    window->present();

    // The smoke test runs on a later turn, after present() has returned; the QPointer skips it if
    // the controller was deleted meanwhile. The return means a smoke run never plays targets or
    // takes a snapshot.
    if (plan_.runsSmokeTest) {
        QPointer<UILabController> self(this);
        scheduler_.nextTurn([self] {
            if (self)
                self->runSmokeTest();
        });
        return;
    }
    runTargetPlayback();
    if (plan_.snapshotPath) {
        // The path is copied into the callback. At 0.8 s the snapshot comes before the first
        // target change at 0.9 s, so it shows the starting target.
        pending_.push_back(scheduler_.after(UILabPlan::snapshotDelay, [this, path = *plan_.snapshotPath] {
            exportSnapshot(path);
        }));
    }
}

QWidget* UILabController::makeContent()
{
    // Only the mock-up case sets mockup_, so a smoke test on any other surface finds it null and
    // fails with status 1. The popover case falls through to the code after the switch.
    switch (plan_.surface) {
    case UILabSurface::onboarding:
        // The tour takes its start step from the lab's step switch itself; its close, finish and
        // permission buttons do nothing in the lab.
        onboardingPresentation_.setWindowed(plan_.windowedOnboarding);
        return new OnboardingView(model_, onboardingPresentation_, *dependencies_.notifications, *dependencies_.haptics,
                                  dependencies_.pictures, OnboardingView::Callbacks { [] { }, [] { }, [](PermissionPane) { }, { } });
    case UILabSurface::hudPreview:
        return new HUDPreviewView(UILabConfiguration::hudAppearance(), UILabConfiguration::hudPreviewBackground(),
                                  UILabConfiguration::hudPreviewPosition(), !UILabConfiguration::forcesHUDClearFallback(),
                                  [] { return AccessibilityOptions::shared().compositorRunning(); });
    case UILabSurface::mockup: {
        AppKitMenuCommands commands;
        commands.showStatsWindow = dependencies_.commands.showStatsWindow;
        commands.showAbout = dependencies_.commands.showAbout;
        commands.checkForUpdates = [this] { updater_->checkForUpdates(); };
        // Quitting from the mock-up goes through quit(0): it exits with status 0 and writes no
        // result line.
        commands.quit = [this] { quit(0); };
        mockup_ = std::make_unique<AppKitMenuViewController>(model_, std::move(commands));
        return mockup_->view();
    }
    case UILabSurface::popover:
        break;
    }
    MenuBarContentView::Environment environment;
    environment.permissionFlow = &permissionFlow_;
    environment.pointer = [] { return QPointF(QCursor::pos()); };
    environment.showStatsWindow = dependencies_.commands.showStatsWindow;
    environment.quit = [this] { quit(0); };
    environment.calendar = dependencies_.calendar;
    environment.marketingVersion = AppMetadata::marketingVersion();
    environment.dataOperations = statisticsOperations();
    return makeMenuHostingController(model_, *updater_, *appearance_, UILabConfiguration::liquidGlassEnabled(),
                                     std::move(environment));
}

StatisticsDataActions::Operations UILabController::statisticsOperations()
{
    // The lab model's store lives in memory, so delete touches nothing on disk; the export goes into
    // the lab's temporary folder, which the run removes when it ends.
    StatisticsDataActions::Operations operations = StatisticsDataActions::operationsFor(model_.statsStore(), clipboard_);
    // Cleared first, so an empty exportFolder leaves no path chooser. With folder "/tmp/lab" the
    // export goes to "/tmp/lab/" plus proposedFileName(), with no dialog.
    operations.chooseExportPath = nullptr;
    if (!dependencies_.exportFolder.isEmpty()) {
        operations.chooseExportPath = [folder = dependencies_.exportFolder](QWidget*) -> std::optional<QString> {
            return folder + QLatin1Char('/') + StatisticsDataActions::proposedFileName();
        };
    }
    return operations;
}

QWidget* UILabController::makeMenuHostingController(TavirelModel& model, UpdaterService& updater,
                                                    AppearancePreferences& appearance,
                                                    std::optional<bool> liquidGlassOverride,
                                                    MenuBarContentView::Environment environment)
{
    // Made without a parent; setContent later reparents it into the lab window.
    auto* popover = new MenuBarContentView(model, appearance, updater, std::move(environment), nullptr,
                                           UILabConfiguration::menuPage(), liquidGlassOverride);
    popover->setFixedSize(MenuBarContentView::popoverContentSize());
    return popover;
}

void UILabController::runSmokeTest()
{
    // The window may have been closed before this turn came.
    if (finished_)
        return;
    if (mockup_ && mockup_->runSmokeTest())
        succeed(smokeTestPassedLine);
    else
        fail(smokeTestFailedLine);
}

void UILabController::runTargetPlayback()
{
    for (const UILabPlan::TargetChange& change : plan_.playback)
        pending_.push_back(scheduler_.after(change.delay, [this, target = change.target] { model_.setControlTarget(target); }));
}

void UILabController::exportSnapshot(const std::string& path)
{
    QWidget* content = window_ ? window_->content() : nullptr;
    if (!content)
        return fail(missingContentLine);
    if (path.empty())
        return fail(emptySnapshotPathLine);

    // Bring the latest state to the content before it is drawn.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (QLayout* layout = content->layout())
        layout->activate();

    // Sized in device pixels: a 460×716 content at ratio 2 gives a 920×1432 image. Setting the
    // same ratio on the image lets render() draw in logical coordinates.
    const qreal ratio = window_->devicePixelRatioF();
    QImage image(content->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    // A content of zero size also gives a null image and this failure line.
    if (image.isNull())
        return fail(bitmapFailedLine);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    // Drawn with DrawChildren only and no background flag, so areas the content does not paint
    // stay transparent in the PNG.
    content->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);

    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG") || png.isEmpty())
        return fail(encodingFailedLine);

    // Written aside and renamed into place: a failed write leaves no partial file behind.
    QSaveFile file(QFile::decodeName(QByteArray::fromStdString(path)));
    // A short write also fails; the error line is "UI Lab: " followed by QSaveFile's error text.
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size() || !file.commit())
        return fail(errorLinePrefix + file.errorString().toStdString());
    succeed(snapshotLinePrefix + path);
}

void UILabController::windowWillClose()
{
    // If a result was already written, quit() ignores this, so closing never overrides an earlier
    // status.
    quit(0);
}

void UILabController::succeed(const std::string& line)
{
    // Both streams are optional. The line is flushed before quit, so it is out before the shell
    // ends the program.
    if (dependencies_.out)
        *dependencies_.out << line << '\n' << std::flush;
    quit(0);
}

void UILabController::fail(const std::string& line)
{
    if (dependencies_.err)
        *dependencies_.err << line << '\n' << std::flush;
    quit(1);
}

void UILabController::quit(int status)
{
    // Only the first call acts. For example, a successful snapshot followed by the window closing
    // calls quit(0) twice, and the second call returns here. An unset shell quit command leaves
    // the program running, but finished_ still blocks any further result.
    if (finished_)
        return;
    finished_ = true;
    pending_.clear();
    if (dependencies_.commands.quit)
        dependencies_.commands.quit(status);
}

} // namespace tavirel
