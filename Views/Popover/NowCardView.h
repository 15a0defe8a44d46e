#pragma once

#include "Core/ControlTarget.h"
#include "Stores/TavirelModel.h"
#include "Views/Kit/ZeriAnimation.h"

#include <QWidget>

#include <memory>
#include <optional>

namespace tavirel {

class ZeriGlassButton;
class ZeriSlider;
class ZeriSwitch;
class ZeriText;

// The level card at the top of the main page while a rotation drives the volume or the brightness:
// the control's name and level, a slider that sets the level on every step of a drag, Mute/Unmute
// for the volume, and the overlay switch. It shows what the model publishes, so after a write the
// slider and the number follow the level the system really took; while it shows it holds the
// model's levels to what holds outside too (a change made elsewhere shows within a moment), and a
// step by key reads the level again before it moves from it. The popover root shows it only while
// the target is continuous and frames it (column spacing 10, padding 8 × 6).
class NowCardView final : public QWidget {
    Q_OBJECT

public:
    explicit NowCardView(TavirelModel& model, QWidget* parent = nullptr);

    // The level shown, and where the slider writes to: a place on the track, or (`stepped`) a step
    // of a key from the level shown.
    int currentPercent() const;
    void setCurrentPercent(int percent, bool stepped = false);

    ZeriText* headingLabel() const { return heading_; }
    ZeriText* levelLabel() const { return level_; }
    ZeriSlider* slider() const { return slider_; }
    ZeriGlassButton* muteButton() const { return mute_; }
    ZeriSwitch* overlaySwitch() const { return overlaySwitch_; }
    // The slider's opacity as drawn now (mid-animation values included).
    double shownSliderOpacity() const { return sliderOpacity_.value(); }

public slots:
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Reads again the level the slider shows, from the system.
    void rereadShownLevel();

    TavirelModel& model_;
    ZeriText* heading_;
    ZeriText* level_;
    ZeriSlider* slider_;
    ZeriGlassButton* mute_;
    ZeriSwitch* overlaySwitch_;
    ZeriAnimatedValue sliderOpacity_;
    std::optional<ControlTarget> shownTarget_;
    std::unique_ptr<TavirelModel::LevelHold> levelHold_;
};

} // namespace tavirel
