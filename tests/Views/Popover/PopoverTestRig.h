#pragma once

// A popover root over an in-memory model, a never-started update service, a recording permission
// guide and virtual time; the pages are laid out as a window would lay them out.

#include "../Kit/KitTestSupport.h"
#include "Platform/Clipboard/MemoryClipboard.h"
#include "Platform/Settings/MemoryDefaults.h"
#include "Services/AppearancePreferences.h"
#include "Services/PermissionFlowCoordinating.h"
#include "Services/UpdaterService.h"
#include "Views/Popover/MenuBarContentView.h"
#include "support/ModelRig.h"

#include <QRectF>

#include <functional>
#include <memory>
#include <vector>

namespace tavirel::test {

struct RecordingPermissionFlow final : PermissionFlowCoordinating {
    struct Start {
        PermissionPane pane;
        QRectF source;
    };
    void start(PermissionPane pane, const QRectF& source) override
    {
        starts.push_back({ pane, source });
        if (onStart)
            onStart(pane, source);
    }
    void cancel() override { ++cancels; }
    std::vector<Start> starts;
    int cancels = 0;
    // What the program's coordinator would do next (open the help panel), where a test wants it.
    std::function<void(PermissionPane, const QRectF&)> onStart;
};

class PopoverTest : public KitTest {
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        // Every permission granted: the main page shows the level and mapping cards only.
        rig.privacy->accessibilityTrusted = true;
        rig.privacy->inputMonitoringTrusted = true;
    }

    TavirelModel& model()
    {
        if (!rig.model)
            rig.make();
        return *rig.model;
    }

    // The popover root, not yet shown anywhere.
    std::unique_ptr<MenuBarContentView> makeContent(MenuBarNavigationState* navigation = nullptr,
        MenuBarPage initialPage = MenuBarPage::main, std::optional<bool> glassOverride = std::nullopt)
    {
        MenuBarContentView::Environment environment;
        environment.permissionFlow = &permissionFlow;
        environment.pointer = [this] { return pointer; };
        environment.showStatsWindow = [this] { ++statsWindowRequests; };
        environment.quit = [this] { ++quitRequests; };
        environment.calendar = &rig.clock;
        environment.marketingVersion = QStringLiteral("1.4.2");
        environment.replayOnboarding = [this] { ++replays; };
        environment.dataOperations = StatisticsDataActions::operationsFor(rig.stats ? *rig.stats : model().statsStore(), clipboard);
        return std::make_unique<MenuBarContentView>(model(), appearance, updater, environment, navigation,
            initialPage, glassOverride);
    }

    std::unique_ptr<MenuBarContentView> makeView(MenuBarNavigationState* navigation = nullptr,
        MenuBarPage initialPage = MenuBarPage::main, std::optional<bool> glassOverride = std::nullopt)
    {
        auto view = makeContent(navigation, initialPage, glassOverride);
        view->show();
        QCoreApplication::processEvents();
        layOut(view.get());
        return view;
    }

    // Runs the page switch's spring to its end.
    void settle()
    {
        scheduler.advance(2.0);
        QCoreApplication::processEvents();
    }

    ModelRig rig;
    MemoryDefaults appearanceDefaults;
    AppearancePreferences appearance { appearanceDefaults };
    MemoryDefaults updaterDefaults;
    UpdaterService updater { false, updaterDefaults, UpdaterService::Environment {} };
    RecordingPermissionFlow permissionFlow;
    QPointF pointer { 500, 300 };
    int statsWindowRequests = 0;
    int quitRequests = 0;
    int replays = 0;
    MemoryClipboard clipboard;
};

} // namespace tavirel::test
