#pragma once

#include "Core/ControlTarget.h"
#include "Stores/TavirelModel.h"

#include <QString>
#include <QWidget>

#include <optional>

#include <memory>

namespace tavirel {

class ZeriLabel;
class ZeriText;

// The popover's about page: the program's icon, name, version and tagline, and one line with the
// master switch's state and the main control's level. While it shows it holds the model's levels to
// what holds outside (TavirelModel::LevelHold), as the level card does: a volume, mute or brightness
// changed elsewhere shows within a moment, and both levels are read again each time it shows.
class AboutView final : public QWidget {
    Q_OBJECT

public:
    struct Status {
        QString title;     // "Enabled" or "Disabled"
        QString symbol;    // "checkmark.circle.fill" or "pause.circle"
        QString levelText; // "Volume 35%", "Volume 35% (muted)"
        bool operator==(const Status&) const = default;
    };
    // The level is the volume's for the volume target and the brightness's for every other. A muted
    // output says so after the volume, which alone would read as a level that sounds.
    // `volumePercent` is absent while no sound output answers: the line says so, as the level card does.
    static Status status(bool isEnabled, ControlTarget target, std::optional<int> volumePercent, int brightnessPercent,
        bool isMuted);
    static QString versionText(const QString& marketingVersion) { return QStringLiteral("Version ") + marketingVersion; }
    static inline const QString tagline = QStringLiteral("Turn your touchpad into a precision volume zeri.");

    AboutView(TavirelModel& model, const QString& marketingVersion, QWidget* parent = nullptr);

    ZeriText* versionLabel() const { return version_; }
    ZeriLabel* stateLabel() const { return state_; }
    ZeriText* levelLabel() const { return level_; }

public slots:
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    TavirelModel& model_;
    std::unique_ptr<TavirelModel::LevelHold> levelHold_;
    ZeriText* version_;
    ZeriLabel* state_;
    ZeriText* level_;
};

} // namespace tavirel
