#pragma once

#include "Views/Popover/PermissionsSectionModel.h"

#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace tavirel {

class PermissionFlowCoordinating;
class TavirelModel;
class ZeriGlassButton;

// The content of the popover's permissions card: a line saying all is set with a way into the
// privacy settings, or one request row per missing permission whose button starts the guide from the
// pointer's position, and a hint. It keeps no state: it follows what the model publishes.
class PermissionsSectionContent final : public QWidget {
    Q_OBJECT

public:
    // `pointer` tells where the pointer is on screen when a grant button is pressed.
    PermissionsSectionContent(TavirelModel& model, PermissionFlowCoordinating& permissionFlow,
                              std::function<QPointF()> pointer, QWidget* parent = nullptr);

    static PermissionsSectionModel::Inputs inputs(const TavirelModel& model);
    const PermissionsSectionModel::Content& shown() const { return *shown_; }
    // The grant buttons in row order, and the granted state's settings button.
    const std::vector<ZeriGlassButton*>& grantButtons() const { return grantButtons_; }
    ZeriGlassButton* openSettingsButton() const { return openSettings_; }

public slots:
    void refresh();

private:
    void rebuild(const PermissionsSectionModel::Content& content);

    TavirelModel& model_;
    PermissionFlowCoordinating& permissionFlow_;
    std::function<QPointF()> pointer_;
    QVBoxLayout* layout_;
    QWidget* body_ = nullptr;
    std::optional<PermissionsSectionModel::Content> shown_;
    std::vector<ZeriGlassButton*> grantButtons_;
    ZeriGlassButton* openSettings_ = nullptr;
};

} // namespace tavirel
