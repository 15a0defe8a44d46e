#pragma once

#include "Views/Lab/AppKitMenuCommands.h"

#include <QObject>
#include <QPointer>
#include <QSize>

namespace tavirel {

class AppKitMenuView;
class TavirelModel;

// Hosts the native-controls mock-up of the popover for the UI lab. Its view is made on first use;
// whoever shows it (the lab window) takes it as a child and owns it from then on.
class AppKitMenuViewController final : public QObject {
    Q_OBJECT

public:
    AppKitMenuViewController(TavirelModel& model, AppKitMenuCommands commands, QObject* parent = nullptr);
    ~AppKitMenuViewController() override;

    static constexpr QSize preferredContentSize { 460, 716 };

    TavirelModel& model() const { return model_; }
    // The mock-up, made on first use.
    AppKitMenuView* view();
    // Runs the view's smoke test (making the view if needed); false when the view is gone.
    bool runSmokeTest();

private:
    TavirelModel& model_;
    const AppKitMenuCommands commands_;
    QPointer<AppKitMenuView> view_;
    bool viewLoaded_ = false;
};

} // namespace tavirel
