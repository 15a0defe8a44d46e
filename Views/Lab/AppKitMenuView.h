#pragma once

#include "Views/Lab/AppKitMenuCommands.h"

#include <QPainterPath>
#include <QWidget>

#include <utility>

namespace tavirel {

class FlippedContentView;
class HitlessImageView;
class MockupPopUpButton;
class MockupSegmentedControl;
class MockupSlider;
class MockupSwitch;
class TavirelModel;

// A second rendering of the popover, made of plain controls drawn in the popover's dark glass look: a
// 460 × 716 panel with an arrow notch at the top, holding the header with the enable switch, the
// volume, the overlay switch, the gesture mapping, the sensitivity, two settings rows and the footer.
// It shows the model's state once, when it is made (it does not follow later changes), and writes
// every change made with its controls straight into the model.
class AppKitMenuView final : public QWidget {
    Q_OBJECT

public:
    AppKitMenuView(TavirelModel& model, AppKitMenuCommands commands, QWidget* parent = nullptr);

    // Drives the controls as a user would and reads the model back: turns the enable switch off,
    // sets the volume to 63, the second control to the first target and the sensitivity to high.
    // True when every step took; the model is changed and not restored.
    bool runSmokeTest();

    // The panel's outline: the body from y 10 down, with the notch's tip at (230, 0).
    static QPainterPath panelPath();

    MockupSwitch& enabledSwitch() const { return *enabledSwitch_; }
    MockupSlider& volumeSlider() const { return *volumeSlider_; }
    MockupSwitch& overlaySwitch() const { return *overlaySwitch_; }
    MockupSwitch& secondarySwitch() const { return *secondarySwitch_; }
    MockupSwitch& clickSwitch() const { return *clickSwitch_; }
    MockupPopUpButton& primaryTarget() const { return *primaryTarget_; }
    MockupPopUpButton& modifierKey() const { return *modifierKey_; }
    MockupPopUpButton& secondaryTarget() const { return *secondaryTarget_; }
    MockupPopUpButton& activation() const { return *activation_; }
    MockupPopUpButton& clickAction() const { return *clickAction_; }
    MockupSegmentedControl& sensitivity() const { return *sensitivity_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void build();
    void syncFromModel();

    // Actions, one per control.
    void toggleEnabled();
    void changeVolume();
    void toggleMute();
    void toggleOverlay();
    void toggleSecondary();
    void toggleClick();
    void changePrimaryTarget();
    void changeModifierKey();
    void changeSecondaryTarget();
    void changeActivation();
    void changeClickAction();
    void changeSensitivity();
    void openStats();
    void openAbout();
    void checkUpdates();
    void quit();

    // Building blocks; frames are in the coordinates of the view they are added to.
    std::pair<FlippedContentView*, QWidget*> glassView(const QRect& frame, double radius, QWidget* parent = nullptr);
    void addLabel(const QString& text, const QRect& frame, double size, int weight, const QColor& colour,
                  Qt::Alignment alignment = Qt::AlignLeft, QWidget* parent = nullptr);
    void addIcon(const QString& symbol, const QRect& frame, const QColor& tint, bool glass);
    void addDot(const QRect& frame, const QColor& colour);
    void addSeparator(int y);
    void configureSwitch(MockupSwitch& control, const QRect& frame, void (AppKitMenuView::*action)());
    void addButton(const QString& title, const QString& symbol, const QRect& frame, void (AppKitMenuView::*action)());
    void addMappingLabel(const QString& text, int y, const QColor& colour);
    void addGlassLabel(const QString& text, const QString& symbol, const QRect& frame);
    void addArrow(int y);
    void configurePlainPopup(MockupPopUpButton& popup, const QStringList& items, const QRect& frame,
                             void (AppKitMenuView::*action)(), const QString& symbol, QWidget* parent);
    QWidget* configurePopup(MockupPopUpButton& popup, const QStringList& items, const QRect& frame,
                            void (AppKitMenuView::*action)(), const QString& symbol = { });
    void configureTargetPopup(MockupPopUpButton& popup, const QRect& frame, void (AppKitMenuView::*action)());
    HitlessImageView* addHitlessIcon(const QString& symbol, const QRect& frame, double size, const QColor& tint,
                                     QWidget* parent = nullptr, const QString& description = { });
    void addHitlessLabel(const QString& text, const QRect& frame);
    void rowButton(const QString& title, const QString& symbol, const QString& summary, int y, QWidget* card);
    void footerButton(const QString& title, const QString& symbol, const QRect& frame, int iconX, int titleX,
                      void (AppKitMenuView::*action)());
    void footerDivider(int x);
    void addModifierCell();
    void addActivationCard();
    void addSettingsCard();
    void addFooter();

    TavirelModel& model_;
    const AppKitMenuCommands commands_;
    MockupSwitch* enabledSwitch_;
    MockupSlider* volumeSlider_;
    MockupSwitch* overlaySwitch_;
    MockupSwitch* secondarySwitch_;
    MockupSwitch* clickSwitch_;
    MockupPopUpButton* primaryTarget_;
    MockupPopUpButton* modifierKey_;
    MockupPopUpButton* secondaryTarget_;
    MockupPopUpButton* activation_;
    MockupPopUpButton* clickAction_;
    MockupSegmentedControl* sensitivity_;
};

} // namespace tavirel
