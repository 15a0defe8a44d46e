#include "Views/Onboarding/OnboardingView.h"

#include "Core/OnboardingFlow.h"
#include "Core/OnboardingLayoutScale.h"
#include "Services/OnboardingNotifications.h"
#include "Stores/TavirelModel.h"
#include "Views/Onboarding/CompleteOnboardingStep.h"
#include "Views/Onboarding/OnboardingAccessible.h"
#include "Views/Onboarding/ModifierOnboardingStep.h"
#include "Views/Onboarding/OnboardingBackground.h"
#include "Views/Onboarding/OnboardingButton.h"
#include "Views/Onboarding/OnboardingCanvasItem.h"
#include "Views/Onboarding/OnboardingFullscreenEdgeFade.h"
#include "Views/Onboarding/OnboardingHeader.h"
#include "Views/Onboarding/OnboardingPalette.h"
#include "Views/Onboarding/OnboardingPresentationState.h"
#include "Views/Onboarding/ThreeFingerOnboardingStep.h"
#include "Views/Onboarding/VolumeOnboardingStep.h"
#include "Views/Onboarding/WelcomeOnboardingStep.h"
#include "Views/Kit/ZeriKeyboardRule.h"
#include "Views/Kit/ZeriReadingOrder.h"
#include "Views/Kit/GlassSurfaceLook.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGraphicsPixmapItem>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tavirel {

namespace {

// The step whose page teaches the practice.
OnboardingStep stepOf(OnboardingTourState::Practice practice)
{
    using Practice = OnboardingTourState::Practice;
    return practice == Practice::volume ? OnboardingStep::volume
        : practice == Practice::modifier ? OnboardingStep::modifier
                                         : OnboardingStep::threeFinger;
}

constexpr double headerHeight = 90; // the 72-point header and its 18 points above
const QSizeF pageSize(OnboardingView::canvasSize.width() - 2 * OnboardingView::horizontalPadding,
                      OnboardingView::canvasSize.height() - headerHeight - OnboardingView::bottomPadding);

QGraphicsProxyWidget* embed(QWidget* widget, QGraphicsItem* parent, const QPointF& at)
{
    auto* proxy = new QGraphicsProxyWidget(parent);
    proxy->setWidget(widget);
    proxy->setPos(at);
    return proxy;
}

} // namespace

OnboardingView::OnboardingView(TavirelModel& model, OnboardingPresentationState& presentation,
                               NotificationCenter& notifications, HapticFeedbackPerforming& haptics,
                               const OnboardingPictures& pictures, Callbacks callbacks, QWidget* parent)
    : QGraphicsView(parent)
    , model_(model)
    , presentation_(presentation)
    , pictures_(pictures)
    , callbacks_(std::move(callbacks))
    , transition_(1, [this] { placePages(); })
    , clipRadius_(presentation.isWindowed() ? windowedClipRadius : 0, [this] { canvas_->setClipRadius(clipRadius_.value()); })
    , edgeFadeOpacity_(presentation.isWindowed() ? 0 : 1, [this] {
        edgeFade_->setOpacity(std::clamp(edgeFadeOpacity_.value(), 0.0, 1.0));
        edgeFade_->setVisible(edgeFadeOpacity_.value() > 0);
    })
    , seenModifierKey_(model.modifierKey())
    , seenModifierTarget_(model.modifierTarget())
    , seenActivation_(model.threeFingerActivation())
{
    OnboardingAccessible::install();
    const OnboardingTourState::Start start = OnboardingTourState::Start::fromEnvironment(model.onboardingStep());
    demo_ = start.demo;
    tour_ = std::make_unique<OnboardingTourState>(
        start, OnboardingHaptics(haptics), [this](OnboardingStep step) { model_.persistOnboardingStep(step); },
        [this] {
            if (callbacks_.onFinish)
                callbacks_.onFinish();
        });

    setPalette(OnboardingPalette::palette());
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    setOptimizationFlags(QGraphicsView::DontSavePainterState);
    setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
    setFocusPolicy(Qt::StrongFocus);
    ZeriKeyboardRule::install();
    setBackgroundBrush(Qt::NoBrush);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAttribute(Qt::WA_TranslucentBackground);

    scene_ = new QGraphicsScene(this);
    scene_->setPalette(OnboardingPalette::palette());
    setScene(scene_);
    canvas_ = new OnboardingCanvasItem(canvasSize);
    scene_->addItem(canvas_);
    canvas_->setClipRadius(clipRadius_.value());
    background_ = new OnboardingBackground(canvasSize, canvas_);
    header_ = new OnboardingHeader(start.step, [this] {
        if (callbacks_.onDismiss)
            callbacks_.onDismiss();
    });
    embed(header_, canvas_, QPointF(horizontalPadding, 0))->setZValue(1);
    // The fade darkens the backdrop's edges, under the header and the pages: where a page's controls
    // reach into the fade (the navigation row near the foot of the screen) they stay as bright as in
    // the window. It lies above the backdrop, made before it, and below the pages, made after it.
    edgeFade_ = new OnboardingFullscreenEdgeFade(canvasSize, canvas_);
    edgeFade_->setZValue(0);
    edgeFade_->setOpacity(edgeFadeOpacity_.value());
    edgeFade_->setVisible(edgeFadeOpacity_.value() > 0);

    tour_->setListener({
        .stepChanged =
            [this](OnboardingStep step, double direction) {
                header_->setStep(step, stepTransition);
                showStep(step, direction, true);
            },
        .practiceCompleted = [this](OnboardingTourState::Practice practice) { onPracticeCompleted(practice); },
        .practiceReset = [this](OnboardingTourState::Practice practice) { onPracticeReset(practice); },
    });

    const auto observe = [&](const char* name, std::function<void(const QVariantMap&)> handler) {
        observers_.push_back(notifications.addObserver(QString::fromLatin1(name), std::move(handler)));
    };
    observe(OnboardingNotificationNames::tavirelAdjustment, [this](const QVariantMap& info) {
        tour_->handleAdjustment(info, model_.controlTarget(), model_.modifierTarget());
    });
    observe(OnboardingNotificationNames::tavirelDialTick,
            [this](const QVariantMap& info) { tour_->handleDialTick(info, model_.controlTarget()); });
    observe(OnboardingNotificationNames::tavirelPlayPause, [this](const QVariantMap&) { tour_->handlePlayPause(); });

    // Only a real change of these settings restarts a practice (the pages write some of them back
    // unchanged when they come on screen).
    connect(&model, &TavirelModel::modifierKeyChanged, this, [this](ModifierKey key) {
        if (std::exchange(seenModifierKey_, key) != key)
            tour_->modifierSettingChanged();
    });
    connect(&model, &TavirelModel::modifierTargetChanged, this, [this](ControlTarget target) {
        if (std::exchange(seenModifierTarget_, target) != target)
            tour_->modifierSettingChanged();
    });
    connect(&model, &TavirelModel::threeFingerActivationChanged, this, [this](ThreeFingerActivation activation) {
        if (std::exchange(seenActivation_, activation) != activation)
            tour_->threeFingerActivationChanged();
    });
    connect(&model, &TavirelModel::inputMonitoringTrustedChanged, this, &OnboardingView::updatePermissions);
    connect(&model, &TavirelModel::rawTrackpadReadyChanged, this, &OnboardingView::updatePermissions);
    connect(&model, &TavirelModel::accessibilityTrustedChanged, this, &OnboardingView::updatePermissions);
    connect(&presentation, &OnboardingPresentationState::windowedChanged, this, &OnboardingView::onPresentationChanged);

    showStep(start.step, 1.0, false);
    layOutCanvas();
}

OnboardingView::~OnboardingView()
{
    // The pages reach into the model and the tour while they go; take them down first.
    observers_.clear();
    delete scene_;
    scene_ = nullptr;
}

QList<QWidget*> OnboardingView::readingOrder() const
{
    OnboardingPage* page = currentPage();
    if (!page || isTransitioning())
        return { };
    return ZeriReadingOrder::chain(header_) + ZeriReadingOrder::chain(page);
}

OnboardingPage* OnboardingView::currentPage() const
{
    return current_.page;
}

OnboardingPage* OnboardingView::leavingPage() const
{
    return leaving_.page;
}

bool OnboardingView::inputMonitoringGranted() const
{
    return demo_ || model_.inputMonitoringReadyForDisplay();
}

bool OnboardingView::accessibilityGranted() const
{
    return demo_ || model_.accessibilityTrusted();
}

OnboardingPage* OnboardingView::makePage(OnboardingStep step)
{
    OnboardingPage* page = makeStepPage(step);
    // A practice skipped earlier in this showing of the tour still says so when its page comes back.
    using Practice = OnboardingTourState::Practice;
    if (auto* practicePage = qobject_cast<OnboardingPracticePage*>(page)) {
        for (Practice practice : { Practice::volume, Practice::modifier, Practice::threeFinger })
            if (stepOf(practice) == step && tour_->isSkipped(practice))
                practicePage->setComplete(true, std::nullopt, true);
    }
    return page;
}

OnboardingPage* OnboardingView::makeStepPage(OnboardingStep step)
{
    using Practice = OnboardingTourState::Practice;
    OnboardingTourState& tour = *tour_;
    const auto back = [&tour] { tour.back(); };
    const auto advance = [&tour] { tour.advance(); };
    switch (step) {
    case OnboardingStep::welcome:
        return new WelcomeOnboardingStep(advance, [&tour] { tour.skipTour(); }, pictures_);
    case OnboardingStep::volume:
        return new VolumeOnboardingStep(model_, tour.volumeComplete(), back, advance,
                                        [&tour] { tour.skipPractice(Practice::volume); }, pictures_);
    case OnboardingStep::modifier:
        return new ModifierOnboardingStep(model_, tour.modifierComplete(), back, advance,
                                          [&tour] { tour.skipPractice(Practice::modifier); }, pictures_);
    case OnboardingStep::threeFinger:
        return new ThreeFingerOnboardingStep(
            model_, tour.threeFingerComplete(), inputMonitoringGranted(), accessibilityGranted(),
            [this](PermissionPane pane) {
                if (callbacks_.onRequestPermission)
                    callbacks_.onRequestPermission(pane);
            },
            back, advance, [&tour] { tour.skipPractice(Practice::threeFinger); }, pictures_);
    case OnboardingStep::complete:
        return new CompleteOnboardingStep(model_, back, [this] {
            if (callbacks_.onFinish)
                callbacks_.onFinish();
        }, pictures_, !callbacks_.hasTray || callbacks_.hasTray());
    }
    return nullptr;
}

void OnboardingView::removeSlot(PageSlot& slot)
{
    // The widget is deleted on a later turn: the leaving page may be the one whose button started
    // this.
    if (slot.proxy) {
        slot.proxy->setVisible(false);
        if (QWidget* widget = slot.proxy->widget()) {
            slot.proxy->setWidget(nullptr);
            widget->hide();
            widget->deleteLater();
        }
        delete slot.proxy;
    }
    delete slot.snapshot;
    slot = { };
}

void OnboardingView::takeSnapshot(PageSlot& slot)
{
    if (slot.snapshot || !slot.page)
        return;
    OnboardingPage* page = slot.page;
    QCoreApplication::sendPostedEvents(page, QEvent::LayoutRequest);
    if (page->layout())
        page->layout()->activate();
    // At the pixel density the canvas is shown at, so that the picture is copied pixel for pixel.
    const qreal ratio = std::max<qreal>(0.25, devicePixelRatioF() * std::max(0.01, canvasScale()));
    QImage picture(page->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    page->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    // Only what the page draws: the clear margins around it would cost a blend on every frame.
    const QRect drawn = opaqueBounds(picture);
    slot.snapshot = new QGraphicsPixmapItem(QPixmap::fromImage(picture.copy(drawn)), canvas_);
    slot.snapshot->setOffset(QPointF(drawn.topLeft()) / ratio);
    slot.snapshot->setTransformationMode(Qt::SmoothTransformation);
    slot.snapshot->setPos(slot.proxy->pos());
    slot.snapshot->setAcceptedMouseButtons(Qt::NoButton);
    slot.proxy->setVisible(false);
}

QRect OnboardingView::opaqueBounds(const QImage& image)
{
    const auto alphaAt = [&image](int x, int y) {
        return qAlpha(reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]);
    };
    const auto rowIsClear = [&](int y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        return std::all_of(line, line + image.width(), [](QRgb pixel) { return qAlpha(pixel) == 0; });
    };
    int top = 0;
    while (top < image.height() && rowIsClear(top))
        ++top;
    if (top == image.height())
        return { };
    int bottom = image.height() - 1;
    while (bottom > top && rowIsClear(bottom))
        --bottom;
    // Each row only needs looking at up to the edges found so far.
    int left = image.width() - 1, right = 0;
    for (int y = top; y <= bottom; ++y) {
        for (int x = 0; x < left; ++x) {
            if (alphaAt(x, y) != 0) {
                left = x;
                break;
            }
        }
        for (int x = image.width() - 1; x > right; --x) {
            if (alphaAt(x, y) != 0) {
                right = x;
                break;
            }
        }
    }
    return QRect(QPoint(std::min(left, right), top), QPoint(std::max(left, right), bottom));
}

void OnboardingView::showStep(OnboardingStep step, double direction, bool animated)
{
    // A step change during another one: the page already leaving goes at once.
    removeSlot(leaving_);
    leaving_ = current_;
    current_ = { };
    direction_ = direction;

    OnboardingPage* page = makePage(step);
    page->setFixedSize(pageSize.toSize());
    // A screen reader names the group of the step's controls by the step, heard as the focus enters it.
    page->setAccessibleName(OnboardingHeader::spokenCounterText(step));
    current_ = { embed(page, canvas_, QPointF(horizontalPadding, headerHeight)), page };
    if (auto* practice = qobject_cast<OnboardingPracticePage*>(page))
        practice->appear();

    // No page holds the focus while the pages are swapped and stand in as pictures: Qt would pass the
    // focus of a hidden page on to whichever control was made first, as if Tab had moved it. The new
    // page takes it once it rests: after a key, on its primary button, ringed, so that Return goes on
    // from there (and never back, nor onto a switch or an option the person did not move to); after a
    // click, unringed on its first control.
    if (hasFocus() || isActiveWindow()) {
        scene_->setFocusItem(nullptr);
        pendingFocus_ = ZeriKeyboardRule::reasonForLastInput(window());
    }

    if (animated && leaving_.proxy) {
        takeSnapshot(leaving_);
        takeSnapshot(current_);
        transition_.jumpTo(0);
        transition_.animateTo(1, stepTransition);
    } else {
        transition_.jumpTo(1);
    }
    placePages();
}

std::optional<OnboardingView::PagePlacement> OnboardingView::placementOf(const OnboardingPage* page) const
{
    const double p = transition_.value();
    if (page && page == current_.page)
        return PagePlacement { insertionOffset * direction_ * (1 - p), std::clamp(p, 0.0, 1.0) };
    if (page && page == leaving_.page)
        return PagePlacement { -removalOffset * direction_ * p, std::clamp(1 - p, 0.0, 1.0) };
    return std::nullopt;
}

void OnboardingView::placePages()
{
    // Whole device pixels, so that the pictures are copied without resampling.
    const double pixel = 1.0 / std::max<qreal>(0.25, devicePixelRatioF() * std::max(0.01, canvasScale()));
    for (PageSlot* slot : { &current_, &leaving_ }) {
        if (!slot->proxy)
            continue;
        const auto placement = placementOf(slot->page);
        if (!placement)
            continue;
        const QPointF at(horizontalPadding + std::round(placement->offset / pixel) * pixel, headerHeight);
        QGraphicsItem* shown = slot->snapshot ? static_cast<QGraphicsItem*>(slot->snapshot) : slot->proxy;
        shown->setPos(at);
        shown->setOpacity(placement->opacity);
        slot->proxy->setPos(at);
    }
    if (!transition_.isAnimating() && transition_.value() >= 1)
        finishTransition();
}

void OnboardingView::finishTransition()
{
    removeSlot(leaving_);
    if (current_.snapshot) {
        delete current_.snapshot;
        current_.snapshot = nullptr;
        current_.proxy->setOpacity(1);
        current_.proxy->setVisible(true);
    }
    if (const auto reason = std::exchange(pendingFocus_, std::nullopt))
        focusStep(*reason);
}

void OnboardingView::focusStep(Qt::FocusReason reason)
{
    OnboardingPage* page = current_.page;
    if (!page)
        return;
    if (reason == Qt::TabFocusReason) {
        if (QAbstractButton* primary = ZeriKeyboardRule::defaultButtonFor(page)) {
            // Also where the page put the focus there itself as it showed (the welcome page does).
            ZeriKeyboardRule::focus(primary, Qt::TabFocusReason);
            return;
        }
    }
    // After a click, or while the primary button waits for the practice: the first control holds the
    // focus without a ring, so that a screen reader names it; the first Tab rings it, and Return does
    // nothing until the primary button is enabled.
    if (!ZeriKeyboardRule::placeFocus(page))
        page->setFocus(Qt::OtherFocusReason);
}

void OnboardingView::focusInEvent(QFocusEvent* event)
{
    QGraphicsView::focusInEvent(event);
    // After the toolkit has told of the view's own focus, which it does once this event is handled.
    QMetaObject::invokeMethod(this, [weak = QPointer<OnboardingView>(this)] {
        if (weak && weak->hasFocus())
            OnboardingAccessible::focusShown(weak);
    }, Qt::QueuedConnection);
}

OnboardingPracticePage* OnboardingView::pageOf(OnboardingTourState::Practice practice) const
{
    return tour_->step() == stepOf(practice) ? qobject_cast<OnboardingPracticePage*>(currentPage()) : nullptr;
}

void OnboardingView::onPracticeCompleted(OnboardingTourState::Practice practice)
{
    if (OnboardingPracticePage* page = pageOf(practice))
        page->setComplete(true, completionTransition, tour_->isSkipped(practice));
}

void OnboardingView::onPracticeReset(OnboardingTourState::Practice practice)
{
    if (OnboardingPracticePage* page = pageOf(practice))
        page->setComplete(false);
}

void OnboardingView::updatePermissions()
{
    if (auto* threeFinger = qobject_cast<ThreeFingerOnboardingStep*>(currentPage()))
        threeFinger->setPermissions(inputMonitoringGranted(), accessibilityGranted());
}

void OnboardingView::onPresentationChanged(bool windowed)
{
    clipRadius_.animateTo(windowed ? windowedClipRadius : 0, presentationTransition);
    edgeFadeOpacity_.animateTo(windowed ? 0 : 1, presentationTransition);
}

double OnboardingView::canvasScale() const
{
    return OnboardingLayoutScale::scale(viewport()->width(), viewport()->height());
}

QRectF OnboardingView::canvasRect() const
{
    const double s = canvasScale();
    const QSizeF size = canvasSize * s;
    return QRectF(QPointF((viewport()->width() - size.width()) / 2, (viewport()->height() - size.height()) / 2), size);
}

QPointF OnboardingView::mapToCanvas(const QPointF& viewPoint) const
{
    const QRectF rect = canvasRect();
    const double s = canvasScale();
    return s > 0 ? (viewPoint - rect.topLeft()) / s : QPointF();
}

QPointF OnboardingView::mapFromCanvas(const QPointF& canvasPoint) const
{
    return canvasRect().topLeft() + canvasPoint * canvasScale();
}

QPoint OnboardingView::viewCentreOf(const QWidget* widget) const
{
    return viewRectOf(widget).center().toPoint();
}

QRectF OnboardingView::viewRectOf(const QWidget* widget) const
{
    for (const PageSlot* slot : { &current_, &leaving_ }) {
        if (!slot->proxy || !slot->page || !(slot->page == widget || slot->page->isAncestorOf(widget)))
            continue;
        const QRectF inPage(widget->mapTo(slot->page.data(), QPoint(0, 0)), widget->size());
        return viewportTransform().mapRect(slot->proxy->sceneTransform().mapRect(inPage));
    }
    if (widget == header_ || header_->isAncestorOf(widget)) {
        const QRectF inHeader = QRectF(widget->mapTo(header_, QPoint(0, 0)), widget->size()).translated(horizontalPadding, 0);
        return QRectF(mapFromCanvas(inHeader.topLeft()), mapFromCanvas(inHeader.bottomRight()));
    }
    return { };
}

double OnboardingView::shownClipRadius() const
{
    return clipRadius_.value();
}

double OnboardingView::shownEdgeFadeOpacity() const
{
    return std::clamp(edgeFadeOpacity_.value(), 0.0, 1.0);
}

void OnboardingView::setWindowCornerRadius(double radius)
{
    if (radius == windowCornerRadius_)
        return;
    windowCornerRadius_ = radius;
    viewport()->update();
}

void OnboardingView::layOutCanvas()
{
    const QSize size = viewport()->size();
    scene_->setSceneRect(QRectF(QPointF(0, 0), QSizeF(size)));
    const double s = canvasScale();
    canvas_->setScale(s);
    canvas_->setPos(canvasRect().topLeft());
}

void OnboardingView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    layOutCanvas();
}

bool OnboardingView::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            const bool next = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
            const Qt::FocusReason reason = next ? Qt::TabFocusReason : Qt::BacktabFocusReason;
            OnboardingPage* page = currentPage();
            QWidget* current = page ? page->focusWidget() : nullptr;
            if (QGraphicsProxyWidget* proxy = header_->graphicsProxyWidget(); proxy && proxy->hasFocus())
                current = header_->focusWidget();
            // A step control just hidden under the focus: the walk goes on from its place in the step.
            if (page && current && page->isAncestorOf(current) && !current->isVisible())
                ZeriKeyboardRule::focusNext(page, next, reason);
            else if (QWidget* to = ZeriReadingOrder::nextIn(readingOrder(), current, next))
                ZeriKeyboardRule::focus(to, reason);
            event->accept();
            return true;
        }
    }
    return QGraphicsView::event(event);
}

void OnboardingView::drawBackground(QPainter* painter, const QRectF& rect)
{
    // Where the canvas lies, its opaque backdrop covers everything: a repaint inside it (a swinging
    // tile's) needs no backing under it.
    if (canvas_->mapToScene(canvas_->shape()).contains(rect))
        return;
    // The window is black; in its rounded form its corners are left clear.
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->fillRect(rect, Qt::transparent);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF all(QPointF(0, 0), QSizeF(viewport()->size()));
    if (windowCornerRadius_ > 0)
        painter->fillPath(zeriContinuousRoundedRect(all, windowCornerRadius_), Qt::black);
    else
        painter->fillRect(all, Qt::black);
    painter->restore();
}

void OnboardingView::renderInto(QPainter& painter)
{
    scene_->render(&painter, QRectF(QPointF(0, 0), QSizeF(viewport()->size())), sceneRect());
}

} // namespace tavirel
