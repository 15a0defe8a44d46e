#pragma once

#include "Core/ControlTarget.h"

#include <QString>
#include <QWidget>

namespace tavirel {

class TavirelModel;
class ZeriLabel;
class ZeriText;

// The popover's about page: the program's icon, name, version and tagline, and one line with the
// master switch's state and the main control's level. It reads both levels again each time it shows.
class AboutView final : public QWidget {
    Q_OBJECT

public:
    struct Status {
        QString title;     // "Enabled" or "Disabled"
        QString symbol;    // "checkmark.circle.fill" or "pause.circle"
        QString levelText; // "Volume 35%"
        bool operator==(const Status&) const = default;
    };
    // The level is the volume's for the volume target and the brightness's for every other.
    static Status status(bool isEnabled, ControlTarget target, int volumePercent, int brightnessPercent);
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

private:
    TavirelModel& model_;
    ZeriText* version_;
    ZeriLabel* state_;
    ZeriText* level_;
};

} // namespace tavirel
