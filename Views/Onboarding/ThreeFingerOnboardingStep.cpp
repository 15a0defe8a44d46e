/*
 * Builds the three-finger practice page: a picture with the action badge floating over it, the
 * title, a surface with Trigger, Permissions and Action rows, and the footer from the base page.
 * The pickers only write to the model. The model's change signals and setPermissions all run
 * refresh, which copies the model's choices back into the badge and pickers, rebuilds the
 * permission row when needed and updates the footer. Status text and whether the Accessibility
 * control shows come from the static content function, so they can be worked out without a page.
 */
#include "Views/Onboarding/ThreeFingerOnboardingStep.h"

#include "Core/OnboardingPermissionPolicy.h"
#include "Stores/TavirelModel.h"
#include "Views/Kit/ZeriGlassSegmentedPicker.h"
#include "Views/Kit/ZeriLabel.h"
#include "Views/Kit/ZeriSymbolMenu.h"
#include "Views/Kit/ZeriTextStyle.h"
#include "Views/Onboarding/OnboardingButton.h"
#include "Views/Onboarding/OnboardingControlSurface.h"
#include "Views/Onboarding/OnboardingDivider.h"
#include "Views/Onboarding/OnboardingHeroImage.h"
#include "Views/Onboarding/OnboardingLabel.h"
#include "Views/Onboarding/OnboardingNavigation.h"
#include "Views/Onboarding/OnboardingPageTitle.h"
#include "Views/Onboarding/OnboardingPlainButton.h"
#include "Views/Onboarding/OnboardingSuccessLabel.h"
#include "Views/Onboarding/OnboardingPalette.h"
#include "Views/Onboarding/OnboardingStage.h"
#include "Platform/Locale/TextFromUtf8.h"
#include "Views/Onboarding/ThreeFingerActionHUD.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tavirel {

namespace {

constexpr int rowHeight = 51;
constexpr int surfaceWidth = 770;

// A settings row: its title (15 points, semibold, 120 wide), a flexible space, then its content.
QWidget* setupRow(const QString& title, QWidget* content)
{
    auto* row = new QWidget;
    row->setFixedHeight(rowHeight);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    auto* label = new OnboardingLabel(title, zeriSystemFont(15, QFont::DemiBold), OnboardingPalette::primary());
    label->setFixedWidth(120);
    layout->addWidget(label);
    // The stretch pushes each row's content to the right edge, so controls of different widths
    // line up on the right.
    layout->addStretch(1);
    layout->addWidget(content);
    return row;
}

} // namespace

ThreeFingerOnboardingStep::Content ThreeFingerOnboardingStep::content(ThreeFingerActivation activation,
                                                                      ThreeFingerAction action,
                                                                      bool inputMonitoringGranted,
                                                                      bool accessibilityGranted, bool complete)
{
    // Readiness takes the action because the permissions needed depend on it. The same policy
    // decides whether an Accessibility control is offered.
    const bool ready = OnboardingPermissionPolicy::isReady(inputMonitoringGranted, accessibilityGranted, action);
    QString status;
    // Completion wins over readiness: once complete, the status names the activation's title in
    // lower case, whatever the permissions are.
    if (complete)
        status = QStringLiteral("Three-finger ") + textFromUtf8(tavirel::title(activation)).toLower()
            + QStringLiteral(" recognized");
    else
        status = ready ? QStringLiteral("Try it on your touchpad") : QStringLiteral("Grant access to try it");
    return { status, OnboardingPermissionPolicy::requiresAccessibility(action), ready };
}

QString ThreeFingerOnboardingStep::permissionText(const QString& name, bool granted)
{
    return granted ? name + QStringLiteral(" — Allowed") : QStringLiteral("Allow ") + name;
}

ThreeFingerOnboardingStep::ThreeFingerOnboardingStep(TavirelModel& model, bool complete, bool inputMonitoringGranted,
                                                     bool accessibilityGranted,
                                                     std::function<void(PermissionPane)> onRequestPermission,
                                                     std::function<void()> onBack, std::function<void()> onContinue,
                                                     std::function<void()> onSkipPractice,
                                                     const OnboardingPictures& pictures, QWidget* parent)
    : OnboardingPracticePage(model, complete, std::move(onBack), std::move(onContinue), std::move(onSkipPractice), parent)
    , inputMonitoringGranted_(inputMonitoringGranted)
    , accessibilityGranted_(accessibilityGranted)
    , onRequestPermission_(std::move(onRequestPermission))
{
    // The stage gets only raw pointers to the hero and the badge; the page owns both through its
    // unique_ptr members.
    hero_ = std::make_unique<OnboardingHeroImage>(QStringLiteral("three-finger-hero"), 700, 300, pictures);
    hud_ = std::make_unique<ThreeFingerActionHUD>(model.threeFingerAction());
    auto* stage = new OnboardingStage(hero_->boxSize());
    stage->addLayer(hero_.get());
    // The badge layer is moved 43 points up from where the stage would otherwise place it.
    stage->addLayer(hud_.get(), QPointF(0, -43));

    title_ = new OnboardingPageTitle(QString::fromLatin1(eyebrow), QString::fromLatin1(title), QString::fromLatin1(detail));

    std::vector<ZeriGlassSegmentedPicker::Segment> triggers;
    // Each activation case becomes a segment whose value is the enum's integer, so a written
    // selection maps back with a cast. These segments have no symbol.
    for (ThreeFingerActivation activation : allCases<ThreeFingerActivation>())
        triggers.push_back({ static_cast<int>(activation), textFromUtf8(tavirel::title(activation)), std::nullopt });
    triggerPicker_ = new ZeriGlassSegmentedPicker(static_cast<int>(model.threeFingerActivation()), std::move(triggers));
    triggerPicker_->setAccessibleName(QStringLiteral("Trigger"));
    triggerPicker_->setFixedWidth(300);
    // This only writes the model. The picker is brought back in line by refresh when the model
    // signals the change.
    connect(triggerPicker_, &ZeriGlassSegmentedPicker::selectionWritten, this, [this](const QVariant& value) {
        model_.setThreeFingerActivation(static_cast<ThreeFingerActivation>(value.toInt()));
    });

    permissions_ = new QWidget;
    permissionsLayout_ = new QHBoxLayout(permissions_);
    permissionsLayout_->setContentsMargins(0, 0, 0, 0);
    permissionsLayout_->setSpacing(14);

    // actionMenu keeps the ZeriSymbolMenu type for setLabel and addSymbolItem. actionPicker_ holds
    // the same widget as a QComboBox for the plain combo calls used later.
    auto* actionMenu = new ZeriSymbolMenu;
    actionPicker_ = actionMenu;
    actionMenu->setLabel(QStringLiteral("Action"));
    actionPicker_->setFixedWidth(340);
    actionPicker_->setPalette(OnboardingPalette::palette());
    for (ThreeFingerAction action : allCases<ThreeFingerAction>())
        actionMenu->addSymbolItem(textFromUtf8(tavirel::title(action)), textFromUtf8(systemImageName(action)),
                                  static_cast<int>(action));
    // QComboBox::activated fires only on a user's choice, so refresh's setCurrentIndex does not
    // loop back into the model.
    connect(actionPicker_, &QComboBox::activated, this, [this](int index) {
        // The item data holds the action's enum value, not its position, so the lookup holds
        // whatever the item order is.
        model_.setThreeFingerAction(static_cast<ThreeFingerAction>(actionPicker_->itemData(index).toInt()));
    });

    auto* rows = new QWidget;
    rows->setFixedWidth(surfaceWidth);
    auto* rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(0);
    rowsLayout->addWidget(setupRow(QStringLiteral("Trigger"), triggerPicker_));
    rowsLayout->addWidget(new OnboardingDivider(0.45));
    rowsLayout->addWidget(setupRow(QStringLiteral("Permissions"), permissions_));
    rowsLayout->addWidget(new OnboardingDivider(0.45));
    rowsLayout->addWidget(setupRow(QStringLiteral("Action"), actionPicker_));
    auto* surface = new OnboardingControlSurface(rows);

    // The status, navigation and skip widgets come from the base page and sit below the settings
    // surface.
    layOutColumn(8, { stage, title_, surface, centredRow(18, { status_, navigation_ }), skip_ });

    connect(&model, &TavirelModel::threeFingerActivationChanged, this, &ThreeFingerOnboardingStep::refresh);
    connect(&model, &TavirelModel::threeFingerActionChanged, this, &ThreeFingerOnboardingStep::refresh);
    // Runs once so the badge, pickers, permission row and footer show the model and the permission
    // flags before any signal arrives.
    refresh();
}

ThreeFingerOnboardingStep::~ThreeFingerOnboardingStep() = default;

ThreeFingerOnboardingStep::Content ThreeFingerOnboardingStep::shownContent() const
{
    return content(model_.threeFingerActivation(), model_.threeFingerAction(), inputMonitoringGranted_,
                   accessibilityGranted_, complete_);
}

void ThreeFingerOnboardingStep::appear()
{
    // Each time the page appears, this setting is turned on, even if it was switched off before.
    model_.setPlayPauseEnabled(true);
}

void ThreeFingerOnboardingStep::setPermissions(bool inputMonitoringGranted, bool accessibilityGranted)
{
    inputMonitoringGranted_ = inputMonitoringGranted;
    accessibilityGranted_ = accessibilityGranted;
    // New flags take effect only through refresh. The permission row is rebuilt only if its key
    // has changed.
    refresh();
}

QList<QWidget*> ThreeFingerOnboardingStep::permissionControls() const
{
    QList<QWidget*> controls;
    // Walks the layout instead of keeping pointers, because rebuildPermissions deletes and
    // recreates these widgets. Layout items that hold no widget are skipped.
    for (int i = 0; i < permissionsLayout_->count(); ++i) {
        if (QWidget* widget = permissionsLayout_->itemAt(i)->widget())
            controls << widget;
    }
    return controls;
}

void ThreeFingerOnboardingStep::rebuildPermissions()
{
    const Content shown = shownContent();
    // With no touchpad connected there is nothing to allow: the row says so instead of offering a grant.
    const bool touchpadMissing = !inputMonitoringGranted_ && model_.touchpadAccess() == TouchpadAccess::noTouchpad;
    // These four values decide everything the row shows. Switching between two actions that both
    // need Accessibility leaves the key the same, so the existing controls stay in place.
    const auto key = std::make_tuple(inputMonitoringGranted_, accessibilityGranted_, shown.showsAccessibility, touchpadMissing);
    if (permissionsShown_ == key)
        return;
    permissionsShown_ = key;
    // Empties the layout from the front. The widget is deleted on its own, since deleting a layout
    // item does not delete its widget.
    while (QLayoutItem* item = permissionsLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto addControl = [this](const QString& name, bool granted, PermissionPane pane) {
        QWidget* control = nullptr;
        if (granted) {
            auto* label = new ZeriLabel(QStringLiteral("checkmark.circle.fill"), permissionText(name, true),
                                        zeriSystemFont(13, QFont::Medium));
            label->setColor(ZeriColor::green());
            label->setPalette(OnboardingPalette::palette());
            control = label;
        } else {
            auto* button = new OnboardingButton(permissionText(name, false), OnboardingButtonStyle::outline);
            // pane is captured by value, so each button asks for its own pane. With no callback
            // set, a click does nothing.
            connect(button, &QAbstractButton::clicked, this, [this, pane] {
                if (onRequestPermission_)
                    onRequestPermission_(pane);
            });
            control = button;
        }
        permissionsLayout_->addWidget(control);
    };
    // No touchpad replaces only the Input Monitoring control. For example, no touchpad plus an
    // action that needs Accessibility shows the info label followed by an Allow Accessibility
    // button.
    if (touchpadMissing) {
        auto* label = new ZeriLabel(QStringLiteral("info.circle"), QString::fromUtf8(noTouchpadLabel),
                                    zeriSystemFont(13, QFont::Medium));
        label->setColor(ZeriColor::secondary());
        label->setPalette(OnboardingPalette::palette());
        permissionsLayout_->addWidget(label);
    } else {
        addControl(PrivacyAccess::title(PermissionPane::inputMonitoring), inputMonitoringGranted_, PermissionPane::inputMonitoring);
    }
    if (shown.showsAccessibility)
        addControl(PrivacyAccess::title(PermissionPane::accessibility), accessibilityGranted_, PermissionPane::accessibility);
}

void ThreeFingerOnboardingStep::refresh()
{
    const Content shown = shownContent();
    hud_->setAction(model_.threeFingerAction());
    triggerPicker_->setSelection(static_cast<int>(model_.threeFingerActivation()));
    // setCurrentIndex is called only when the index differs, so the combo is left alone when it
    // already shows the model's action.
    const int index = actionPicker_->findData(static_cast<int>(model_.threeFingerAction()));
    if (index != actionPicker_->currentIndex())
        actionPicker_->setCurrentIndex(index);
    rebuildPermissions();
    // The footer is updated last. Its status comes through statusText from the same model state
    // read above.
    refreshFooter();
}

} // namespace tavirel
