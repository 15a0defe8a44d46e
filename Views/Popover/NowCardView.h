#pragma once

#include "Core/ControlTarget.h"
#include "Views/Kit/ZeriAnimation.h"

#include <QWidget>

#include <optional>

namespace tavirel {

class TavirelModel;
class ZeriGlassButton;
class ZeriSlider;
class ZeriSwitch;
class ZeriText;

// The level card at the top of the main page while a rotation drives the volume or the brightness:
// the control's name and level, a slider that sets the level on every step of a drag, Mute/Unmute
// for the volume, and the overlay switch. It shows what the model publishes, so after a write the
// slider and the number follow the level the system really took. The popover root shows it only
// while the target is continuous and frames it (column spacing 10, padding 8 × 6).
class NowCardView final : public QWidget {
    Q_OBJECT

public:
    explicit NowCardView(TavirelModel& model, QWidget* parent = nullptr);

    // The level shown, and where the slider writes to.
    int currentPercent() const;
    void setCurrentPercent(int percent);

    ZeriText* headingLabel() const { return heading_; }
    ZeriText* levelLabel() const { return level_; }
    ZeriSlider* slider() const { return slider_; }
    ZeriGlassButton* muteButton() const { return mute_; }
    ZeriSwitch* overlaySwitch() const { return overlaySwitch_; }
    // The slider's opacity as drawn now (mid-animation values included).
    double shownSliderOpacity() const { return sliderOpacity_.value(); }

public slots:
    void refresh();

private:
    TavirelModel& model_;
    ZeriText* heading_;
    ZeriText* level_;
    ZeriSlider* slider_;
    ZeriGlassButton* mute_;
    ZeriSwitch* overlaySwitch_;
    ZeriAnimatedValue sliderOpacity_;
    std::optional<ControlTarget> shownTarget_;
};

} // namespace tavirel
