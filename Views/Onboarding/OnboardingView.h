#pragma once

#include "Core/ControlTarget.h"
#include "Core/ModifierKey.h"
#include "Core/OnboardingStep.h"
#include "Core/ThreeFingerActivation.h"
#include "Platform/Notifications/NotificationCenter.h"
#include "Services/OnboardingTourState.h"
#include "Services/PermissionPane.h"
#include "Views/Kit/ZeriAnimation.h"
#include "Views/Onboarding/OnboardingPictures.h"

#include <QGraphicsView>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QGraphicsPixmapItem;
class QGraphicsProxyWidget;

namespace tavirel {

class HapticFeedbackPerforming;
class OnboardingBackground;
class OnboardingCanvasItem;
class OnboardingFullscreenEdgeFade;
class OnboardingHeader;
class OnboardingPage;
class OnboardingPracticePage;
class OnboardingPresentationState;
class TavirelModel;

// The root of the first-run tour: the fixed 1180 × 820 canvas with the backdrop, the header and the
// page of the current step, scaled down to fit the view (never up) and centred, input mapped with it.
// It counts the practice from the model's onboarding notifications, moves between steps with a
// sliding cross-fade, stores the step through the model and hands the end of the tour and every
// permission request to its host. Return presses the current page's default button (the kit's
// keyboard rule, ZeriKeyboardRule). Main thread only.
class OnboardingView final : public QGraphicsView {
    Q_OBJECT

public:
    struct Callbacks {
        std::function<void()> onDismiss;  // the header's close button
        std::function<void()> onFinish;   // the last step's finish
        std::function<void(PermissionPane)> onRequestPermission;
        // Whether the desktop shows the tray icon, asked when the last step is built; unset: it does.
        std::function<bool()> hasTray;
    };

    OnboardingView(TavirelModel& model, OnboardingPresentationState& presentation, NotificationCenter& notifications,
                   HapticFeedbackPerforming& haptics, const OnboardingPictures& pictures, Callbacks callbacks,
                   QWidget* parent = nullptr);
    ~OnboardingView() override;

    static constexpr QSizeF canvasSize { 1180, 820 };
    static constexpr double horizontalPadding = 40;
    static constexpr double bottomPadding = 24;
    static constexpr double insertionOffset = 54;
    static constexpr double removalOffset = 34;
    static constexpr double windowedClipRadius = 24;
    static inline const ZeriTransition stepTransition = ZeriTransition::spring(0.48, 0.84);
    static inline const ZeriTransition completionTransition = ZeriTransition::spring(0.42, 0.7);
    static inline const ZeriTransition presentationTransition = ZeriTransition::easeInOut(0.38);

    OnboardingTourState& tour() { return *tour_; }
    const OnboardingTourState& tour() const { return *tour_; }
    OnboardingStep step() const { return tour_->step(); }
    OnboardingPage* currentPage() const;
    // The page sliding out during a step change; null otherwise.
    OnboardingPage* leavingPage() const;
    OnboardingHeader* header() const { return header_; }
    // What Tab walks through, in reading order: the header's close button above, then the current
    // step's controls; empty during a step change.
    QList<QWidget*> readingOrder() const;

    // Where the canvas lies in the view, and its scale.
    double canvasScale() const;
    QRectF canvasRect() const;
    // A point in the view in canvas coordinates.
    QPointF mapToCanvas(const QPointF& viewPoint) const;
    QPointF mapFromCanvas(const QPointF& canvasPoint) const;
    // A widget's centre, in view coordinates (for pointer input).
    QPoint viewCentreOf(const QWidget* widget) const;
    // Where a widget of a page shown now, or of the header, lies in view coordinates, as drawn on the
    // scaled canvas; empty for any other widget.
    QRectF viewRectOf(const QWidget* widget) const;

    // What the canvas shows now (mid-animation values included).
    double shownClipRadius() const;
    double shownEdgeFadeOpacity() const;
    // A page's horizontal offset from its resting place and its opacity, as drawn now.
    struct PagePlacement {
        double offset;
        double opacity;
    };
    std::optional<PagePlacement> placementOf(const OnboardingPage* page) const;
    bool isTransitioning() const { return transition_.isAnimating(); }

    // Gives the focus to the step shown: on its primary button, ringed, for the keyboard's reason where
    // that button is enabled; otherwise on its first control without a ring
    // (ZeriKeyboardRule::placeFocus), as when the tour opens.
    void focusStep(Qt::FocusReason reason);

    // The window's own corner radius, drawn as the black backing's corners.
    void setWindowCornerRadius(double radius);
    double windowCornerRadius() const { return windowCornerRadius_; }

    // The dark canvas with everything on it, at the view's size, onto `painter`.
    void renderInto(QPainter& painter);

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Tab and Shift+Tab walk the current page in reading order (the scene's own walk follows the
    // order the widgets were made in).
    bool event(QEvent* event) override;
    // A screen reader hears the control inside that holds the focus, not the view.
    void focusInEvent(QFocusEvent* event) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;

private:
    struct PageSlot {
        QGraphicsProxyWidget* proxy = nullptr;
        QPointer<OnboardingPage> page;
        // While the page slides, a picture of it moves in its place: redrawing a whole page on every
        // frame costs far more than copying one.
        QGraphicsPixmapItem* snapshot = nullptr;
    };

    void layOutCanvas();
    void showStep(OnboardingStep step, double direction, bool animated);
    OnboardingPage* makePage(OnboardingStep step);
    OnboardingPage* makeStepPage(OnboardingStep step);
    void placePages();
    void takeSnapshot(PageSlot& slot);
    // The smallest rectangle holding every pixel that is not fully clear.
    static QRect opaqueBounds(const QImage& image);
    static void removeSlot(PageSlot& slot);
    void finishTransition();
    void onPresentationChanged(bool windowed);
    // The current page when it is the page of that practice.
    OnboardingPracticePage* pageOf(OnboardingTourState::Practice practice) const;
    void onPracticeCompleted(OnboardingTourState::Practice practice);
    void onPracticeReset(OnboardingTourState::Practice practice);
    void updatePermissions();
    bool inputMonitoringGranted() const;
    bool accessibilityGranted() const;

    TavirelModel& model_;
    OnboardingPresentationState& presentation_;
    OnboardingPictures pictures_;
    Callbacks callbacks_;
    std::unique_ptr<OnboardingTourState> tour_;
    bool demo_;

    QGraphicsScene* scene_;
    OnboardingCanvasItem* canvas_;
    OnboardingBackground* background_;
    OnboardingFullscreenEdgeFade* edgeFade_;
    OnboardingHeader* header_;
    PageSlot current_;
    PageSlot leaving_;
    double direction_ = 1;
    ZeriAnimatedValue transition_;
    ZeriAnimatedValue clipRadius_;
    ZeriAnimatedValue edgeFadeOpacity_;
    double windowCornerRadius_ = 0;
    // The focus the page coming in takes once it rests: ringed when a key opened the step
    // (ZeriKeyboardRule::reasonForLastInput), not when a click did.
    std::optional<Qt::FocusReason> pendingFocus_;

    std::vector<NotificationCenter::ObserverToken> observers_;
    // The settings whose change restarts a practice, as last seen.
    ModifierKey seenModifierKey_;
    ControlTarget seenModifierTarget_;
    ThreeFingerActivation seenActivation_;
};

} // namespace tavirel
