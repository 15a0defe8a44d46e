// Every text the program shows, on the X display with a compositor: each surface is opened in the glass
// and the solid look, with a light and a dark desktop palette and each of the desktop accents a person
// is likely to have, over a white, a black, a grey and a striped desktop (an opaque window once), and
// every visible text-bearing widget in it (labels, buttons, segment captions, card texts, chart labels,
// dialog buttons, the texts widgets paint themselves: a list box's choice, a field's text, the tour's
// status line and wordmark, the footer's update item) is measured against the ground drawn right
// around it, and every switch track, slider fill and chart bar against its card: the screen is grabbed with
// everything shown, and again with every text and mark taken away while its place is kept (labels
// hidden, captions and choices blanked, chart labels and bars made clear). Each pixel a text changes is
// compared with the pixel the ground shows there. The texts shown only for a while are shown first:
// the shortcut refusals, the practice status lines once recognised or skipped, the notices. The lowest
// figure of each case is printed; texts must reach 4.5:1, the marks 3:1. Disabled
// controls are left out. A widget of a kind the sweep does not know fails it by its name. Each case is
// swept again at scale 2 in a second run of the program; a window taller than the screen there is
// swept twice, its top and then its bottom brought onto the screen.

#include "PopoverTestRig.h"
#include "../Onboarding/OnboardingTestSupport.h"

#include "Core/OnboardingStep.h"
#include "Services/OnboardingTourState.h"
#include "Platform/Overlay/OverlayPanel.h"
#include "Views/Celebration/CelebrationBurstView.h"
#include "Views/Celebration/CelebrationBannerView.h"
#include "Views/Celebration/CelebrationOverlayController.h"
#include "Views/Kit/AccordionCard.h"
#include "Views/Kit/ZeriFocusRing.h"
#include "Views/Kit/ZeriKeyboardRule.h"
#include "Views/Kit/ZeriGlassEnvironment.h"
#include "Views/Kit/ZeriGlassSegmentedPicker.h"
#include "Views/Kit/ZeriLabel.h"
#include "Views/Kit/ZeriSlider.h"
#include "Views/Kit/ZeriSwitch.h"
#include "Views/Kit/ZeriText.h"
#include "Views/Onboarding/OnboardingHeader.h"
#include "Views/Onboarding/OnboardingStage.h"
#include "Views/Onboarding/OnboardingSuccessLabel.h"
#include "Views/Onboarding/OnboardingWindow.h"
#include "Views/Popover/PopoverUpdateButton.h"
#include "Views/Popover/ShortcutEditorView.h"
#include "Views/Popover/ShortcutRecorderButton.h"
#include "Views/Popover/ShortcutTextField.h"
#include "Views/Popover/StatsResetAlert.h"
#include "Views/Popover/StatusPopover.h"
#include "Views/Stats/StatsDayChart.h"
#include "Views/Stats/StatsView.h"
#include "Views/Stats/StatsWindow.h"
#include "support/PollUntil.h"
#include "support/ScaleTwoSuite.h"
#include "support/ScreenContrast.h"

#include <QAbstractButton>
#include <QAbstractBarSeries>
#include <QBarSet>
#include <QComboBox>
#include <QDir>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QLegend>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QSignalBlocker>
#include <QStyleFactory>
#include <QTest>
#include <QScrollArea>
#include <QScrollBar>
#include <QValueAxis>
#include <QCategoryAxis>
#include <QVBoxLayout>
#include <QWindow>

#include <cxxabi.h>

#include <iostream>
#include <set>
#include <sstream>
#include <typeinfo>

namespace tavirel::test {
using namespace tavirel::testing;
namespace {

constexpr const char* sweepScaleTwoVariable = "TAVIREL_TEXT_SWEEP_SCALE_TWO_RUN";

// `area`, in the screen's points as widgets give it, in the pixels of a screen grab.
QRect sweepGrabRect(const QRect& area)
{
    const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    return QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio).toAlignedRect();
}

QPoint sweepGrabPoint(const QPoint& point)
{
    return sweepGrabRect(QRect(point, QSize(1, 1))).center();
}

enum class SweepSurface {
    popupMain,
    popupUpdating,
    popupSettingsTop,
    popupSettingsEnd,
    popupStats,
    popupAbout,
    popupShortcuts,
    popupShortcutRefusals,
    statsWindow,
    deleteDialog,
    tourWelcome,
    tourVolume,
    tourVolumeRecognised,
    tourVolumeSkipped,
    tourVolumeNoTouchpad,
    tourModifier,
    tourModifierRecognised,
    tourThreeFinger,
    tourThreeFingerRecognised,
    tourComplete,
    celebration,
};

const char* surfaceName(SweepSurface surface)
{
    switch (surface) {
    case SweepSurface::popupMain:
        return "PopupMain";
    case SweepSurface::popupUpdating:
        return "PopupUpdating";
    case SweepSurface::popupSettingsTop:
        return "PopupSettingsTop";
    case SweepSurface::popupSettingsEnd:
        return "PopupSettingsEnd";
    case SweepSurface::popupStats:
        return "PopupStats";
    case SweepSurface::popupAbout:
        return "PopupAbout";
    case SweepSurface::popupShortcuts:
        return "PopupShortcuts";
    case SweepSurface::popupShortcutRefusals:
        return "PopupShortcutRefusals";
    case SweepSurface::statsWindow:
        return "StatsWindow";
    case SweepSurface::deleteDialog:
        return "DeleteDialog";
    case SweepSurface::tourWelcome:
        return "TourWelcome";
    case SweepSurface::tourVolume:
        return "TourVolume";
    case SweepSurface::tourVolumeRecognised:
        return "TourVolumeRecognised";
    case SweepSurface::tourVolumeSkipped:
        return "TourVolumeSkipped";
    case SweepSurface::tourVolumeNoTouchpad:
        return "TourVolumeNoTouchpad";
    case SweepSurface::tourModifier:
        return "TourModifier";
    case SweepSurface::tourModifierRecognised:
        return "TourModifierRecognised";
    case SweepSurface::tourThreeFinger:
        return "TourThreeFinger";
    case SweepSurface::tourThreeFingerRecognised:
        return "TourThreeFingerRecognised";
    case SweepSurface::tourComplete:
        return "TourComplete";
    case SweepSurface::celebration:
        return "Celebration";
    }
    return "";
}

constexpr SweepSurface sweptSurfaces[] = {
    SweepSurface::popupMain, SweepSurface::popupUpdating, SweepSurface::popupSettingsTop, SweepSurface::popupSettingsEnd,
    SweepSurface::popupStats, SweepSurface::popupAbout, SweepSurface::popupShortcuts, SweepSurface::popupShortcutRefusals,
    SweepSurface::statsWindow, SweepSurface::deleteDialog, SweepSurface::tourWelcome, SweepSurface::tourVolume,
    SweepSurface::tourVolumeRecognised, SweepSurface::tourVolumeSkipped, SweepSurface::tourVolumeNoTouchpad,
    SweepSurface::tourModifier, SweepSurface::tourModifierRecognised, SweepSurface::tourThreeFinger,
    SweepSurface::tourThreeFingerRecognised, SweepSurface::tourComplete, SweepSurface::celebration,
};

std::optional<OnboardingStep> tourStep(SweepSurface surface)
{
    switch (surface) {
    case SweepSurface::tourWelcome:
        return OnboardingStep::welcome;
    case SweepSurface::tourVolume:
    case SweepSurface::tourVolumeRecognised:
    case SweepSurface::tourVolumeSkipped:
    case SweepSurface::tourVolumeNoTouchpad:
        return OnboardingStep::volume;
    case SweepSurface::tourModifier:
    case SweepSurface::tourModifierRecognised:
        return OnboardingStep::modifier;
    case SweepSurface::tourThreeFinger:
    case SweepSurface::tourThreeFingerRecognised:
        return OnboardingStep::threeFinger;
    case SweepSurface::tourComplete:
        return OnboardingStep::complete;
    default:
        return std::nullopt;
    }
}

// The desktop's palette as the program receives it: a light one (the toolkit's own, as on a desktop
// without a theme) and a dark theme's (window, text, fields, buttons of a common dark desktop theme).
enum class DesktopPalette { light, dark };

// The desktop's accent (selection) colour, which the palette carries to the program: the toolkit's own
// blue (also what a common dark theme gives through the GTK platform theme), a bright sky blue (a
// common dark theme's own), and a deep blue a person may pick.
enum class DesktopAccent { toolkit, sky, deep };

QColor accentColour(DesktopAccent accent)
{
    switch (accent) {
    case DesktopAccent::toolkit:
        return QColor(0x30, 0x8c, 0xc6);
    case DesktopAccent::sky:
        return QColor(0x3d, 0xae, 0xe9);
    case DesktopAccent::deep:
        return QColor(0x1a, 0x4f, 0x8b);
    }
    return { };
}

const char* accentName(DesktopAccent accent)
{
    switch (accent) {
    case DesktopAccent::toolkit:
        return "toolkit";
    case DesktopAccent::sky:
        return "sky";
    case DesktopAccent::deep:
        return "deep";
    }
    return "";
}

// One run of the sweep: a surface in one look, palette and accent, over every backdrop that look
// lets through. The tour keeps its own dark look whatever the desktop's palette and accent, and the
// celebration banner takes no accent: those run without one.
struct SweepCase {
    SweepSurface surface;
    bool glass;
    DesktopPalette scheme;
    std::optional<DesktopAccent> accent;
};

std::string sweepCaseName(const SweepCase& c)
{
    std::string name = std::string(surfaceName(c.surface)) + (c.glass ? "_glass" : "_solid");
    if (!tourStep(c.surface))
        name += c.scheme == DesktopPalette::light ? "_light" : "_dark";
    if (c.accent)
        name += std::string("_") + accentName(*c.accent);
    return name;
}

// How gtest (and so ctest's list of tests) prints a case.
void PrintTo(const SweepCase& c, std::ostream* out)
{
    *out << sweepCaseName(c);
}

std::vector<SweepCase> sweepCases()
{
    std::vector<SweepCase> cases;
    for (SweepSurface surface : sweptSurfaces) {
        for (bool glass : { true, false }) {
            if (tourStep(surface)) {
                cases.push_back({ surface, glass, DesktopPalette::dark, std::nullopt });
                continue;
            }
            for (DesktopPalette scheme : { DesktopPalette::light, DesktopPalette::dark }) {
                if (surface == SweepSurface::celebration) {
                    cases.push_back({ surface, glass, scheme, std::nullopt });
                    continue;
                }
                for (DesktopAccent accent : { DesktopAccent::toolkit, DesktopAccent::sky, DesktopAccent::deep })
                    cases.push_back({ surface, glass, scheme, accent });
            }
        }
    }
    return cases;
}

// One text on screen: what it says, where it shows (global coordinates), and how to take it away and
// bring it back with its place kept.
struct SweptText {
    std::string name;
    QRect area;
    std::function<void()> takeAway;
    std::function<void()> bringBack;
    // A mark that carries meaning rather than a text (a switch's track, a chart bar): the one point
    // where it shows on its own, compared with the ground there once it is taken away; it needs 3:1.
    std::optional<QPoint> markPoint = std::nullopt;
};

// Where `widget` shows on the screen, also inside the tour's scaled scene; empty when nothing of it does.
QRect shownArea(const QWidget* widget)
{
    const QWidget* top = widget->window();
    if (const QGraphicsProxyWidget* proxy = top->graphicsProxyWidget(); proxy && proxy->scene()
        && !proxy->scene()->views().isEmpty()) {
        QGraphicsView* view = proxy->scene()->views().constFirst();
        const QRect shown = widget->visibleRegion().boundingRect();
        const QRectF inTop(widget->mapTo(top, shown.topLeft()), QSizeF(shown.size()));
        const QRect inView = view->mapFromScene(proxy->mapToScene(inTop)).boundingRect().intersected(view->viewport()->rect());
        return inView.isEmpty() ? QRect() : QRect(view->viewport()->mapToGlobal(inView.topLeft()), inView.size());
    }
    const QRect shown = widget->visibleRegion().boundingRect();
    return shown.isEmpty() ? QRect() : QRect(widget->mapToGlobal(shown.topLeft()), shown.size());
}

// Keeps `widget`'s place while it is hidden.
void keepPlaceWhenHidden(QWidget* widget)
{
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

// A widget's own type, whatever its meta-object says (a class without Q_OBJECT reports its base's
// name there), without the program's namespace.
std::string kindOf(const QWidget* widget)
{
    const char* mangled = typeid(*widget).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && readable ? readable.get() : mangled;
    for (bool stripped = true; stripped;) {
        stripped = false;
        for (const std::string prefix : { "tavirel::", "test::", "(anonymous namespace)::" }) {
            if (name.rfind(prefix, 0) == 0) {
                name.erase(0, prefix.size());
                stripped = true;
            }
        }
    }
    return name;
}

// Kinds that show no text of their own: containers, surfaces, dividers, pictures and symbols. A kind
// in neither this list nor the handled kinds below fails the sweep by its name: it may paint a text
// the sweep would otherwise never see.
bool showsNoText(const std::string& kind)
{
    static const std::set<std::string> kinds {
        // Containers and their parts.
        "QWidget", "QFrame", "QScrollArea", "QScrollBar", "QAbstractScrollAreaScrollBarContainer", "QStackedWidget",
        "QDialogButtonBox",
        "CappedScrollArea", "RevealContainer", "SubPageFrame", "MenuBarMainPage", "SettingsPageView", "AboutView",
        "StatsView", "ShortcutEditorView", "ZeriMappingCard", "PermissionsSectionContent", "PopoverFooterView",
        "NowCardView", "ZeriSwitchRow", "OnboardingNavigation", "OnboardingPageTitle", "WelcomeOnboardingStep",
        "VolumeOnboardingStep", "ModifierOnboardingStep", "ThreeFingerOnboardingStep", "CompleteOnboardingStep",
        "MenuBarContentView::OutgoingLayer", "MenuBarContentView::HeaderMorphLayer", "StatsResetAlert", "StatsWindow",
        // Surfaces and lines.
        "ZeriCard", "ZeriGlassSurface", "ZeriGlassSurface::Outline", "PopoverDivider", "OnboardingDivider",
        "OnboardingControlSurface", "Divider", "AccordionCard", "AccordionCard::Dividers", "SwitchBox",
        "ZeriGlassSegmentedPicker", "ZeriFocusRing::Ring",
        // Symbols and dots: marks that carry no words.
        "GlassCircleSymbol", "OnboardingCloseButton", "AccentDot", "StatusDot",
        // A quiet button without a caption: its symbol alone (the footer's "More", a menu button).
        "ZeriHoverButton", "ZeriMenuButton",
        // The tour's stage: pictures (the hero, the dial, the keycap, the hint tile), and one unpainted
        // element per layer for assistive technology.
        "OnboardingStage", "StageLayerElement", "OnboardingHeroImage",
    };
    return kinds.count(kind) > 0;
}

// Buttons that draw a ground of their own under the caption: their caption is blanked rather than the
// button hidden, so that the ground stays.
bool drawsOwnGround(const QAbstractButton* button)
{
    const std::string kind = kindOf(button);
    return qobject_cast<const QPushButton*>(button) || kind == "OnboardingButton" || kind == "ZeriGlassButton"
        || kind == "ShortcutRecorderButton";
}

// Whether `widget` lies inside a widget that is measured whole (a list box, a field, a chart, a
// switch), below `root`.
bool insideMeasuredWhole(const QWidget* widget, const QWidget* root)
{
    for (const QWidget* above = widget->parentWidget(); above && above != root; above = above->parentWidget()) {
        if (qobject_cast<const QComboBox*>(above) || qobject_cast<const QLineEdit*>(above)
            || qobject_cast<const StatsDayChart*>(above) || qobject_cast<const ZeriSwitch*>(above)
            || qobject_cast<const ZeriSlider*>(above) || qobject_cast<const QAbstractButton*>(above)
            || qobject_cast<const OnboardingStage*>(above))
            return true;
    }
    return false;
}

// What a sweep of one root found: the texts and marks to measure, and the kinds it does not know.
struct FoundTexts {
    std::vector<SweptText> texts;
    std::set<std::string> unknownKinds;
};

// A text taken away by hiding its widget, its place kept: the ground is whatever lies under it.
SweptText hiddenText(const std::string& name, QWidget* widget)
{
    return { name, shownArea(widget),
        [widget] {
            keepPlaceWhenHidden(widget);
            widget->hide();
        },
        [widget] { widget->show(); } };
}

// Every visible text-bearing widget under `root`: enabled ones, and the update item whatever its
// state (disabled, it says what the updater is doing).
FoundTexts textsUnder(QWidget* root)
{
    FoundTexts found;
    std::vector<SweptText>& texts = found.texts;
    // The root too: a tour header is a root of its own in the tour's scene.
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* widget : widgets) {
        if (!widget->isVisibleTo(root->window()) || insideMeasuredWhole(widget, root))
            continue;
        const std::string kind = kindOf(widget);
        if (!widget->isEnabled() && !qobject_cast<PopoverUpdateButton*>(widget))
            continue;
        if (auto* toggle = qobject_cast<ZeriSwitch*>(widget)) {
            const QRect area = shownArea(toggle);
            if (area.isEmpty())
                continue;
            // The track's middle on the side away from the knob.
            const QSize track = ZeriSwitch::trackSize(toggle->controlSize());
            const QPoint point = area.center() + QPoint((toggle->isOn() ? -1 : 1) * track.width() / 4, 0);
            texts.push_back({ toggle->isOn() ? "switch track (on)" : "switch track (off)", area,
                [toggle] {
                    keepPlaceWhenHidden(toggle);
                    toggle->hide();
                },
                [toggle] { toggle->show(); }, point });
            continue;
        }
        if (auto* slider = qobject_cast<ZeriSlider*>(widget)) {
            // A level, no words: its accent fill is a mark, measured in the middle of the fill.
            const QRect area = shownArea(slider);
            const double fill = slider->shownGeometry().fillWidth;
            if (area.isEmpty() || fill <= 0)
                continue;
            const double scale = double(area.width()) / slider->width();
            const QPoint point = area.topLeft() + QPoint(int(fill / 2 * scale), area.height() / 2);
            texts.push_back({ "slider fill", area,
                [slider] {
                    keepPlaceWhenHidden(slider);
                    slider->hide();
                },
                [slider] { slider->show(); }, point });
            continue;
        }
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            if (kind != "StageLayerElement" && !label->text().trimmed().isEmpty() && !shownArea(label).isEmpty())
                texts.push_back(hiddenText(label->text().toStdString(), label));
            continue;
        }
        if (auto* zeriLabel = qobject_cast<ZeriLabel*>(widget)) {
            if (!zeriLabel->text().isEmpty() && !shownArea(zeriLabel).isEmpty())
                texts.push_back(hiddenText(zeriLabel->text().toStdString(), zeriLabel));
            continue;
        }
        if (auto* status = qobject_cast<OnboardingSuccessLabel*>(widget)) {
            if (!status->text().isEmpty() && !shownArea(status).isEmpty())
                texts.push_back(hiddenText(status->text().toStdString(), status));
            continue;
        }
        if (auto* header = qobject_cast<OnboardingHeader*>(widget)) {
            // The wordmark, drawn by the header with the step dots.
            if (!shownArea(header).isEmpty())
                texts.push_back(hiddenText("Tavirel (tour header)", header));
            continue;
        }
        if (auto* box = qobject_cast<QComboBox*>(widget)) {
            // A list box shows its current choice on its own face: the choice is taken away, the face
            // stays. Signals are held back, so no setting follows the empty choice.
            const QRect area = shownArea(box);
            if (area.isEmpty() || box->currentText().isEmpty())
                continue;
            texts.push_back({ box->currentText().toStdString() + " (list box)", area,
                [box] {
                    box->setProperty("sweptIndex", box->currentIndex());
                    const QSignalBlocker quiet(box);
                    box->setCurrentIndex(-1);
                },
                [box] {
                    const QSignalBlocker quiet(box);
                    box->setCurrentIndex(box->property("sweptIndex").toInt());
                } });
            continue;
        }
        if (auto* field = qobject_cast<QLineEdit*>(widget)) {
            // A field shows its text, or its placeholder while empty, on its own face.
            const QRect area = shownArea(field);
            const QString shown = field->text().isEmpty() ? field->placeholderText() : field->text();
            if (area.isEmpty() || shown.isEmpty())
                continue;
            texts.push_back({ shown.toStdString() + (field->text().isEmpty() ? " (placeholder)" : " (field)"), area,
                [field] {
                    field->setProperty("sweptText", field->text());
                    field->setProperty("sweptPlaceholder", field->placeholderText());
                    const QSignalBlocker quiet(field);
                    field->setText(QString());
                    field->setPlaceholderText(QString());
                },
                [field] {
                    const QSignalBlocker quiet(field);
                    field->setText(field->property("sweptText").toString());
                    field->setPlaceholderText(field->property("sweptPlaceholder").toString());
                } });
            continue;
        }
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            auto* picker = qobject_cast<ZeriGlassSegmentedPicker*>(button->parentWidget());
            const QRect area = shownArea(button);
            if (area.isEmpty())
                continue;
            if (picker && picker->form() == ZeriGlassSegmentedPicker::Form::glass) {
                // A glass segment draws its caption alone; the picker draws the pill under it.
                texts.push_back(hiddenText(button->accessibleName().toStdString(), button));
            } else if (picker) {
                // A segment of the solid look is a push button of the style, caption drawn with it:
                // measured against its own face below.
                texts.push_back({ button->accessibleName().toStdString() + " (face)", area, { }, { } });
            } else if (!button->text().isEmpty() && drawsOwnGround(button)) {
                const QString text = button->text();
                const QSize minimum = button->minimumSize();
                const QSize maximum = button->maximumSize();
                texts.push_back({ text.toStdString(), area,
                    [button] {
                        button->setFixedSize(button->size());
                        button->setText(QString());
                    },
                    [button, text, minimum, maximum] {
                        button->setText(text);
                        button->setMinimumSize(minimum);
                        button->setMaximumSize(maximum);
                    } });
            } else if (!button->text().isEmpty()) {
                texts.push_back(hiddenText(button->text().toStdString(), button));
            } else if (kind == "AccordionCard::Header") {
                // Draws its title, summary and chevron itself, on the card's ground.
                texts.push_back(hiddenText(button->accessibleName().toStdString() + " / "
                                               + button->accessibleDescription().toStdString(), button));
            } else if (!showsNoText(kind)) {
                found.unknownKinds.insert(kind);
            }
            continue;
        }
        if (auto* chart = qobject_cast<StatsDayChart*>(widget)) {
            const QRect area = shownArea(chart);
            if (area.isEmpty())
                continue;
            texts.push_back({ "chart labels", area,
                [chart] {
                    for (QAbstractAxis* axis : chart->chart()->axes())
                        axis->setLabelsBrush(Qt::transparent);
                    chart->chart()->legend()->setLabelColor(Qt::transparent);
                },
                [chart] {
                    // The chart takes its colours again from the palette.
                    QEvent changed(QEvent::PaletteChange);
                    QCoreApplication::sendEvent(chart, &changed);
                } });
            // Each feature's part of the day with the most use: the middle of its piece of the stack.
            auto* series = qobject_cast<QAbstractBarSeries*>(chart->chart()->series().value(0));
            if (!series)
                continue;
            const QList<QBarSet*> sets = series->barSets();
            int busiest = -1;
            qreal most = 0;
            for (int day = 0; !sets.isEmpty() && day < sets.front()->count(); ++day) {
                qreal total = 0;
                for (const QBarSet* set : sets)
                    total += set->at(day);
                if (total > most) {
                    most = total;
                    busiest = day;
                }
            }
            qreal below = 0;
            for (QBarSet* set : sets) {
                const qreal count = busiest < 0 ? 0 : set->at(busiest);
                if (count <= 0)
                    continue;
                const QPointF middle = chart->chart()->mapToPosition(QPointF(busiest, below + count / 2), series);
                below += count;
                const QPoint point = chart->viewport()->mapToGlobal(chart->mapFromScene(chart->chart()->mapToScene(middle)));
                texts.push_back({ "chart bar " + set->label().toStdString(), area,
                    [sets] {
                        for (QBarSet* each : sets)
                            each->setBrush(Qt::transparent);
                    },
                    [chart] {
                        QEvent changed(QEvent::PaletteChange);
                        QCoreApplication::sendEvent(chart, &changed);
                    },
                    point });
            }
            continue;
        }
        if (!showsNoText(kind))
            found.unknownKinds.insert(kind);
    }
    return found;
}

// The desktop's palette before its accent: the toolkit's own light one, or a common dark theme's.
QPalette desktopPaletteBase(DesktopPalette which)
{
    if (which == DesktopPalette::light)
    {
        static const QPalette standard = [] {
            const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
            return fusion->standardPalette();
        }();
        return standard;
    }
    QPalette palette;
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive }) {
        palette.setColor(group, QPalette::Window, QColor(49, 54, 59));
        palette.setColor(group, QPalette::WindowText, QColor(252, 252, 252));
        palette.setColor(group, QPalette::Base, QColor(35, 38, 41));
        palette.setColor(group, QPalette::AlternateBase, QColor(42, 46, 50));
        palette.setColor(group, QPalette::Text, QColor(252, 252, 252));
        palette.setColor(group, QPalette::Button, QColor(49, 54, 59));
        palette.setColor(group, QPalette::ButtonText, QColor(252, 252, 252));
        palette.setColor(group, QPalette::Highlight, QColor(61, 174, 233));
        palette.setColor(group, QPalette::HighlightedText, QColor(252, 252, 252));
        palette.setColor(group, QPalette::Light, QColor(64, 70, 76));
        palette.setColor(group, QPalette::Midlight, QColor(56, 62, 68));
        palette.setColor(group, QPalette::Mid, QColor(38, 42, 46));
        palette.setColor(group, QPalette::Dark, QColor(26, 29, 32));
        palette.setColor(group, QPalette::Shadow, QColor(0, 0, 0));
    }
    palette.setColor(QPalette::Disabled, QPalette::Window, QColor(47, 52, 56));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(110, 113, 115));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(101, 103, 105));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(110, 113, 115));
    palette.setColor(QPalette::Disabled, QPalette::Button, QColor(47, 52, 56));
    palette.setColor(QPalette::Disabled, QPalette::Base, QColor(33, 36, 39));
    return palette;
}

// The palette with `accent` as its selection colour, as the desktop gives it (the dark theme's own
// selection is the sky blue).
QPalette desktopPalette(DesktopPalette which, std::optional<DesktopAccent> accent = std::nullopt)
{
    QPalette palette = desktopPaletteBase(which);
    if (accent) {
        for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive })
            palette.setColor(group, QPalette::Highlight, accentColour(*accent));
    }
    return palette;
}

struct Lowest {
    double contrast = 21;
    std::string text;
    std::string below; // every text under 4.5:1, with its figure
};

// The lowest contrast of `texts` on screen: one grab with everything shown (once the screen has moved on
// from the `bare` desktop there: a compositor slow under load may not show a new window yet), one with
// every text taken away.
Lowest measure(std::vector<SweptText>& texts, QImage* shown, const QImage& bare)
{
    QRect all;
    for (const SweptText& text : texts)
        all |= sweepGrabRect(text.area);
    const QImage with = grabSettledScreen(bare, all);
    *shown = with;
    for (SweptText& text : texts) {
        if (text.takeAway)
            text.takeAway();
    }
    const QImage without = grabSettledScreen(with, all);
    Lowest lowest;
    for (SweptText& text : texts) {
        if (text.markPoint) {
            // Marks need 3:1: counted against the texts' 4.5 by their share of their own floor.
            const QPoint at = sweepGrabPoint(*text.markPoint);
            const double contrast = contrastRatio(QColor(with.pixel(at)), QColor(without.pixel(at)));
            const double asText = contrast * 4.5 / 3.0;
            if (contrast < 3)
                lowest.below += "  \"" + text.name + "\" " + QString::number(contrast, 'f', 2).toStdString() + " (3:1)";
            if (asText < lowest.contrast) {
                lowest.contrast = asText;
                lowest.text = text.name + " at " + QString::number(contrast, 'f', 2).toStdString() + ":1";
            }
            continue;
        }
        const QRect area = sweepGrabRect(text.area);
        const double contrast = text.takeAway ? markContrast(with.copy(area), without.copy(area))
                                              : markContrast(with, sweepGrabRect(text.area.adjusted(text.area.height() / 2, 3,
                                                                                                     -text.area.height() / 2, -3)));
        if (contrast < 4.5)
            lowest.below += "  \"" + text.name + "\" " + QString::number(contrast, 'f', 2).toStdString();
        if (contrast < lowest.contrast) {
            lowest.contrast = contrast;
            lowest.text = text.name;
        }
    }
    for (SweptText& text : texts)
        if (text.bringBack)
            text.bringBack();
    return lowest;
}

class SweepRig : public PopoverTest {
protected:
    void TearDown() override
    {
        closeAll();
        PopoverTest::TearDown();
    }

    void closeAll()
    {
        if (tour)
            tour->setParent(nullptr); // the tour's window does not own it
        windows.clear();
        tour.reset();
        QCoreApplication::processEvents();
    }

    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            scheduler.advance(2.0);
        }
        QCoreApplication::processEvents();
    }

    void waitExposed(QWidget* window)
    {
        ASSERT_TRUE(pollUntil([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }))
            << "needs the Xvfb display that scripts/test starts";
        settle();
    }

    // Some days of use, so that the statistics show their numbers, chart and estimate.
    void recordUse()
    {
        UsageStatsStore& store = model().statsStore();
        for (int i = 0; i < 30; ++i)
            store.recordAdjustment(i % 3 ? ControlTarget::volume : ControlTarget::brightness, 6.25, i % 5 == 0);
        // Every feature has its piece of the chart's bar.
        for (int i = 0; i < 6; ++i) {
            store.recordPlayPause();
            store.recordAction();
        }
        // Shown at once: the store publishes on the model's scheduler, which the sweep does not run.
        store.saveNow();
    }

    // Opens the surface in the given look; returns the roots whose texts are swept.
    std::vector<QWidget*> open(SweepSurface surface, bool glass, DesktopPalette scheme,
                               std::optional<DesktopAccent> accent = std::nullopt)
    {
        QApplication::setPalette(desktopPalette(scheme, accent));
        std::vector<QWidget*> roots;
        if (const auto step = tourStep(surface)) {
            setenv("TAVIREL_ONBOARDING_STEP", QByteArray::number(rawValue(*step)).constData(), 1);
            tour = std::make_unique<OnboardingView>(model(), presentation, rig.notifications, haptics, builtPictures(),
                                                    OnboardingView::Callbacks { });
            unsetenv("TAVIREL_ONBOARDING_STEP");
            // The practice status lines in their other states: recognised, skipped.
            switch (surface) {
            case SweepSurface::tourVolumeRecognised:
                tour->tour().completePractice(OnboardingTourState::Practice::volume);
                break;
            case SweepSurface::tourVolumeSkipped:
                tour->tour().skipPractice(OnboardingTourState::Practice::volume);
                break;
            case SweepSurface::tourModifierRecognised:
                tour->tour().completePractice(OnboardingTourState::Practice::modifier);
                break;
            case SweepSurface::tourThreeFingerRecognised:
                tour->tour().completePractice(OnboardingTourState::Practice::threeFinger);
                break;
            default:
                break;
            }
            auto window = std::make_unique<OnboardingWindow>();
            window->setContent(tour.get());
            ZeriGlass::setEnabled(tour.get(), glass);
            window->setGeometry(QGuiApplication::primaryScreen()->geometry());
            window->show();
            windows.push_back(std::move(window));
            settle();
            // The tour's page and header are widgets of their own in its scene.
            for (QGraphicsItem* item : tour->scene()->items())
                if (auto* proxy = dynamic_cast<QGraphicsProxyWidget*>(item); proxy && proxy->isVisible() && proxy->widget())
                    roots.push_back(proxy->widget());
        } else if (surface == SweepSurface::statsWindow) {
            appearance.setLiquidGlassEnabled(glass);
            auto window = std::make_unique<StatsWindow>(model().statsStore(), rig.clock, appearance);
            window->move(200, 60);
            window->show();
            roots.push_back(window.get());
            windows.push_back(std::move(window));
        } else if (surface == SweepSurface::deleteDialog) {
            auto dialog = std::make_unique<StatsResetAlert>();
            dialog->setModal(false);
            ZeriGlass::setEnabled(dialog.get(), glass);
            dialog->move(300, 200);
            dialog->show();
            roots.push_back(dialog.get());
            windows.push_back(std::move(dialog));
        } else if (surface == SweepSurface::celebration) {
            const Celebration shown = CelebrationOverlayController::celebration(1000);
            auto banner = std::make_unique<CelebrationBannerView>(shown.emoji, shown.title, shown.subtitle, glass);
            banner->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
            banner->move(400, 200);
            banner->show();
            roots.push_back(banner.get());
            windows.push_back(std::move(banner));
        } else {
            const MenuBarPage page = surface == SweepSurface::popupMain || surface == SweepSurface::popupUpdating
                ? MenuBarPage::main
                : surface == SweepSurface::popupStats ? MenuBarPage::stats
                : surface == SweepSurface::popupAbout ? MenuBarPage::about
                : surface == SweepSurface::popupShortcuts || surface == SweepSurface::popupShortcutRefusals
                ? MenuBarPage::shortcuts
                : MenuBarPage::settings;
            auto content = makeContent(nullptr, page, glass);
            MenuBarContentView* view = content.get();
            auto popover = std::make_unique<StatusPopover>(content.release());
            popover->presentAt(QPoint(560, 30));
            waitExposed(popover.get());
            if (surface == SweepSurface::popupSettingsEnd) {
                for (QScrollArea* scroll : view->pageWidget(page)->findChildren<QScrollArea*>())
                    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            }
            StatusPopover* shownPopover = popover.get();
            roots.push_back(view->pageWidget(page));
            windows.push_back(std::move(popover));
            if (surface == SweepSurface::popupShortcutRefusals)
                showShortcutRefusals(shownPopover, view->pageWidget(page));
        }
        for (const auto& window : windows)
            waitExposed(window.get());
        // At scale 2 the screen has half the points each way: each window is kept on it sideways, and
        // one taller than the screen starts with its top on it.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        for (const auto& window : windows) {
            const QRect frame = window->frameGeometry();
            const QPoint fitted(std::clamp(frame.x(), screen.left(), std::max(screen.left(), screen.right() + 1 - frame.width())),
                                std::clamp(frame.y(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - frame.height())));
            if (fitted != frame.topLeft()) {
                window->move(window->pos() + fitted - frame.topLeft());
                settle();
            }
        }
        return roots;
    }

    // The refusal line of the shortcuts page in both of its ways: a shortcut no key can press typed key
    // by key into the first row's field and ended with Return, and a key the recorder cannot use
    // pressed for the last row's recorder. The focus leaves afterwards, so no caret blinks between
    // the grabs.
    void showShortcutRefusals(QWidget* window, QWidget* page)
    {
        auto* editor = page->findChild<ShortcutEditorView*>();
        ASSERT_NE(editor, nullptr);
        window->activateWindow();
        ASSERT_TRUE(pollUntil([&] { return window->isActiveWindow(); }));
        ShortcutTextField* typed = editor->field(0);
        typed->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(typed, QStringLiteral("ctrl+nosuchkey"));
        QTest::keyClick(typed, Qt::Key_Return);
        ShortcutRecorderButton* recorder = editor->recorder(editor->rowCount() - 1);
        QTest::mouseClick(recorder, Qt::LeftButton);
        ASSERT_TRUE(recorder->isRecording());
        QTest::keyClick(recorder, Qt::Key_F5);
        QTest::keyClick(recorder, Qt::Key_Escape);
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
        settle();
        ASSERT_FALSE(typed->refusal().isEmpty()) << "the typed shortcut is refused";
        ASSERT_TRUE(typed->reasonLabel()->isVisible());
        ASSERT_FALSE(editor->field(editor->rowCount() - 1)->refusal().isEmpty()) << "the recorded key is refused";
    }

    // Every window moved down by `by` points (up when negative).
    void moveWindows(int by)
    {
        for (const auto& window : windows)
            window->move(window->pos() + QPoint(0, by));
        settle();
    }

    QRect windowsFrame() const
    {
        QRect frame;
        for (const auto& window : windows)
            frame |= window->frameGeometry();
        return frame;
    }

    // The celebration banner draws its texts itself: taken away by a banner without them in its place.
    Lowest measureBanner(bool glass, QImage* shown, const QImage& desktop)
    {
        auto* banner = static_cast<CelebrationBannerView*>(windows.front().get());
        const CelebrationBannerView::Layout places = banner->layout();
        const QPoint origin = banner->mapToGlobal(QPoint(0, 0));
        const QImage with = grabSettledScreen(desktop, sweepGrabRect(QRect(origin, banner->size())));
        *shown = with;
        CelebrationBannerView bare(banner->emoji(), QString(), QString(), glass);
        bare.setWindowFlags(banner->windowFlags());
        bare.move(banner->pos());
        bare.show();
        banner->hide();
        const QRect whole = sweepGrabRect(QRect(origin, banner->size()));
        const QImage without = grabSettledScreen(with, whole);
        Lowest lowest;
        for (const auto& [name, place] : { std::pair { banner->title(), places.title }, std::pair { banner->subtitle(), places.subtitle } }) {
            const QRect area = sweepGrabRect(place.toAlignedRect().translated(origin));
            const double contrast = markContrast(with.copy(area), without.copy(area));
            if (contrast < 4.5)
                lowest.below += "  \"" + name.toStdString() + "\" " + QString::number(contrast, 'f', 2).toStdString();
            if (contrast < lowest.contrast) {
                lowest.contrast = contrast;
                lowest.text = name.toStdString();
            }
        }
        return lowest;
    }

    std::vector<std::unique_ptr<QWidget>> windows;
    OnboardingPresentationState presentation;
    RecordingHapticPerformer haptics;
    std::unique_ptr<OnboardingView> tour;
};

class TextContrastSweepX11 : public SweepRig, public ::testing::WithParamInterface<SweepCase> { };

TEST_P(TextContrastSweepX11, EveryTextReadsAtFourAndAHalfToOne)
{
    setCompositor(true);
    const SweepCase c = GetParam();
    const SweepSurface surface = c.surface;
    // A touchpad without access, a settings file kept aside and one that cannot be written: the main
    // page's notice cards show.
    if (surface == SweepSurface::popupMain || surface == SweepSurface::tourVolumeNoTouchpad) {
        rig.privacy->inputMonitoringTrusted = false;
        rig.privacy->touchpadWithoutAccess = TouchpadAccess::noTouchpad;
    }
    if (surface == SweepSurface::popupMain) {
        rig.defaults.kept = Defaults::KeptAside { "/home/u/.config/tavirel/com.kestrune.tavirel.json",
            "/home/u/.config/tavirel/com.kestrune.tavirel.json.corrupt-20261215T041023Z", "it does not parse", "file", { } };
        rig.defaults.failure = Defaults::WriteProblem { "/home/u/.config/tavirel/com.kestrune.tavirel.json", "No space left on device" };
        model().setSensitivity(SensitivityLevel::high);
        ASSERT_TRUE(model().storageProblem().has_value());
    }
    // An update on its way: the footer's update item says so, with its progress bar.
    if (surface == SweepSurface::popupUpdating) {
        updater.downloadInitiated();
        updater.expectedDownloadLength(1000);
        updater.downloadReceivedData(420);
    }
    if (surface == SweepSurface::popupStats || surface == SweepSurface::statsWindow)
        recordUse();
    // A window of the desktop's own (the Stats window, the dialog) is opaque: one backdrop is enough.
    const bool opaqueWindow = surface == SweepSurface::statsWindow || surface == SweepSurface::deleteDialog;
    const std::string name = sweepCaseName(c);

    QDir().mkpath(QStringLiteral(TAVIREL_RENDERS_DIR));
    const bool atScaleTwo = isScaleTwoRun(sweepScaleTwoVariable);
    std::ostringstream table;
    Lowest lowest;
    std::string lowestWhere;
    std::set<std::string> unknownKinds;
    for (Backdrop backdrop : { Backdrop::white, Backdrop::black, Backdrop::grey, Backdrop::stripes }) {
        if ((!c.glass || opaqueWindow) && backdrop != Backdrop::white)
            continue;
        const auto desktop = showBackdropWindow(backdrop);
        const QImage bare = grabSettledScreen();
        const std::vector<QWidget*> roots = open(surface, c.glass, c.scheme, c.accent);
        const std::string where = backdropName(backdrop).toStdString();
        const QString picture = QStringLiteral(TAVIREL_RENDERS_DIR "/text-sweep-%1%2-%3%4.png")
                                    .arg(QString::fromStdString(name), atScaleTwo ? "-scale2" : "", QString::fromStdString(where));
        Lowest here;
        QImage shown;
        int neverOnScreen = 0;
        if (surface == SweepSurface::celebration) {
            here = measureBanner(c.glass, &shown, bare);
            shown.copy(sweepGrabRect(windowsFrame()).intersected(shown.rect())).save(picture.arg(QString()));
        } else {
            // A window taller than the screen is swept with its top on the screen, then with its
            // bottom; each text is measured where it first shows whole.
            const QRect screen = QGuiApplication::primaryScreen()->geometry();
            std::vector<int> moves { 0 };
            if (windowsFrame().height() > screen.height())
                moves.push_back(screen.bottom() - windowsFrame().bottom());
            std::vector<bool> measured;
            for (size_t pass = 0; pass < moves.size(); ++pass) {
                if (moves[pass] != 0)
                    moveWindows(moves[pass]);
                std::vector<SweptText> texts;
                for (QWidget* root : roots) {
                    FoundTexts found = textsUnder(root);
                    texts.insert(texts.end(), found.texts.begin(), found.texts.end());
                    unknownKinds.insert(found.unknownKinds.begin(), found.unknownKinds.end());
                }
                ASSERT_FALSE(texts.empty()) << name << " shows no text";
                measured.resize(texts.size(), false);
                std::vector<SweptText> whole;
                for (size_t i = 0; i < texts.size(); ++i) {
                    if (measured[i] || !screen.contains(texts[i].area))
                        continue;
                    measured[i] = true;
                    whole.push_back(texts[i]);
                }
                if (whole.empty())
                    continue;
                const Lowest part = measure(whole, &shown, bare);
                shown.copy(sweepGrabRect(windowsFrame()).intersected(shown.rect()))
                    .save(picture.arg(pass == 0 ? QString() : QStringLiteral("-lower")));
                here.below += part.below;
                if (part.contrast < here.contrast) {
                    here.contrast = part.contrast;
                    here.text = part.text;
                }
            }
            neverOnScreen = int(std::count(measured.begin(), measured.end(), false));
        }
        char row[400];
        std::snprintf(row, sizeof row, "%-40s %-8s %6.2f  %s\n", name.c_str(), where.c_str(), here.contrast, here.text.c_str());
        table << row;
        if (!here.below.empty())
            table << "    under 4.5:" << here.below << "\n";
        EXPECT_EQ(neverOnScreen, 0) << name << ", " << where << ": texts never whole on the screen";
        if (here.contrast < lowest.contrast) {
            lowest = here;
            lowestWhere = where;
        }
        closeAll();
    }
    std::cout << table.str() << "lowest on " << name << (atScaleTwo ? " at scale 2" : "") << ": " << lowest.contrast
              << " (\"" << lowest.text << "\", " << lowestWhere << ")\n";
    EXPECT_GE(lowest.contrast, 4.5) << "\"" << lowest.text << "\" on " << name << ", " << lowestWhere << ":\n" << table.str();
    std::string unknown;
    for (const std::string& kind : unknownKinds)
        unknown += " " + kind;
    EXPECT_TRUE(unknownKinds.empty()) << name << " shows widgets of a kind the sweep does not know how to measure:" << unknown;
}

INSTANTIATE_TEST_SUITE_P(Surfaces, TextContrastSweepX11, ::testing::ValuesIn(sweepCases()),
    [](const ::testing::TestParamInfo<SweepCase>& info) { return sweepCaseName(info.param); });

class TextContrastSweepX11AtScaleTwo : public ::testing::TestWithParam<SweepCase> { };

// The same sweep of one case at scale 2, in a second run of this program.
TEST_P(TextContrastSweepX11AtScaleTwo, EveryTextReadsAtFourAndAHalfToOne)
{
    QString printed;
    expectFilterPassesAtScaleTwo(sweepScaleTwoVariable,
                                 QStringLiteral("Surfaces/TextContrastSweepX11.EveryTextReadsAtFourAndAHalfToOne/%1")
                                     .arg(QString::fromStdString(sweepCaseName(GetParam()))),
                                 &printed);
    std::cout << printed.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Surfaces, TextContrastSweepX11AtScaleTwo, ::testing::ValuesIn(sweepCases()),
    [](const ::testing::TestParamInfo<SweepCase>& info) { return sweepCaseName(info.param); });

// A widget that paints its own words and that the sweep has never met.
class PaintsItsOwnWords final : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Read me"));
    }
};

// Such a widget is no text the sweep may pass over: the sweep names its kind, beside the kinds it
// knows, the ones that paint their own words included (an accordion's header with its summary, a list
// box's choice, a field's placeholder), and the slider's fill as a mark.
TEST(TextContrastSweepKinds, AKindTheSweepDoesNotKnowIsNamed)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->addWidget(new QLabel(QStringLiteral("Known")));
    column->addWidget(new AccordionCard(QStringLiteral("Title"), QString(), QStringLiteral("Summary"), false, nullptr));
    auto* box = new QComboBox;
    box->addItem(QStringLiteral("Choice"));
    column->addWidget(box);
    auto* field = new QLineEdit;
    field->setPlaceholderText(QStringLiteral("Placeholder"));
    column->addWidget(field);
    auto* slider = new ZeriSlider;
    slider->setValue(50);
    slider->setFixedSize(200, 22);
    column->addWidget(slider);
    column->addWidget(new PaintsItsOwnWords);
    window.show();
    const FoundTexts found = textsUnder(&window);
    EXPECT_EQ(found.unknownKinds, (std::set<std::string> { "PaintsItsOwnWords" }));
    std::set<std::string> names;
    for (const SweptText& text : found.texts)
        names.insert(text.name);
    EXPECT_EQ(names, (std::set<std::string> { "Known", "Title / Summary", "Choice (list box)", "Placeholder (placeholder)",
                                               "slider fill" }));
}

// The lowest contrast of a focus ring against what it touches: `with` and `without` are the same area
// grabbed with the ring and without it. Each column away from the rounded corners is walked from the
// top and from the bottom: the pixel just outside the ring and the pixel just inside it are each
// compared with the ring's first `depth` pixels on their side, keeping the best (where the screen
// scales the ring, its bands blur into one another). The lowest of those is the ring's figure.
double ringContrast(const QImage& with, const QImage& without, int corner, int depth)
{
    const auto inRing = [&](int x, int y) { return with.pixel(x, y) != without.pixel(x, y); };
    const auto best = [&](int x, int touching, int from, int step) {
        double most = 1;
        for (int i = 0, y = from; i < depth && y >= 0 && y < with.height() && inRing(x, y); ++i, y += step)
            most = std::max(most, contrastRatio(QColor(with.pixel(x, y)), QColor(without.pixel(x, touching))));
        return most;
    };
    double lowest = 21;
    bool touched = false;
    for (int x = corner; x < with.width() - corner; ++x) {
        for (int step : { 1, -1 }) {
            int y = step > 0 ? 0 : with.height() - 1;
            while (y >= 0 && y < with.height() && !inRing(x, y))
                y += step;
            if (y <= 0 || y >= with.height() - 1)
                continue;
            const int outside = y - step;
            int end = y;
            while (end >= 0 && end < with.height() && inRing(x, end))
                end += step;
            if (end < 0 || end >= with.height())
                continue;
            touched = true;
            lowest = std::min({ lowest, best(x, outside, y, step), best(x, end, end - step, -step) });
        }
    }
    return touched ? lowest : 1;
}

class FocusRingContrastX11 : public SweepRig { };

// The ring on a chosen segment touches the segment's accent fill inside and the card outside: it
// reaches 3:1 against both, in the popup's light and dark palettes and in the tour.
TEST_F(FocusRingContrastX11, RingOnAChosenSegmentReadsAgainstItsFillAndTheCard)
{
    setCompositor(true);
    const auto desktop = showBackdropWindow(Backdrop::white);
    std::ostringstream table;
    double lowest = 21;
    struct Case {
        SweepSurface surface;
        DesktopPalette scheme;
        bool glass;
    };
    for (const Case& c : { Case { SweepSurface::popupSettingsTop, DesktopPalette::light, true },
                           Case { SweepSurface::popupSettingsTop, DesktopPalette::dark, true },
                           Case { SweepSurface::popupSettingsTop, DesktopPalette::light, false },
                           Case { SweepSurface::popupSettingsTop, DesktopPalette::dark, false },
                           Case { SweepSurface::tourModifier, DesktopPalette::dark, true } }) {
        const std::vector<QWidget*> roots = open(c.surface, c.glass, c.scheme);
        QWidget* segment = nullptr;
        for (QWidget* root : roots)
            for (ZeriGlassSegmentedPicker* picker : root->findChildren<ZeriGlassSegmentedPicker*>())
                if (const auto index = ZeriGlassSegmentedPicker::selectedIndex(picker->segments(), picker->selection());
                    !segment && index && picker->isVisibleTo(root))
                    segment = picker->segmentButton(*index);
        ASSERT_NE(segment, nullptr) << surfaceName(c.surface) << " shows a segmented picker";
        QWidget* window = windows.front().get();
        window->activateWindow();
        ASSERT_TRUE(pollUntil([&] { return window->isActiveWindow(); }));
        segment->setFocus(Qt::TabFocusReason);
        ZeriKeyboardRule::focus(segment, Qt::TabFocusReason);
        settle();
        ASSERT_EQ(ZeriKeyboardRule::ringedWidget(), segment);
        const QRect segmentArea = shownArea(segment);
        const double scale = double(segmentArea.height()) / segment->height();
        const int margin = int(std::ceil((ZeriFocusRing::outset + 3) * scale));
        const QRect area = segmentArea.adjusted(-margin, -margin, margin, margin);
        const QImage with = grabSettledScreen();
        ASSERT_NE(ZeriKeyboardRule::shownRing(), nullptr);
        ZeriKeyboardRule::shownRing()->hide();
        const QImage without = grabSettledScreen(with, area);
        const double contrast = ringContrast(with.copy(area), without.copy(area),
                                             margin + int(std::ceil((10 + ZeriFocusRing::outset) * scale)) + 1,
                                             std::max(2, int(std::lround(2 * scale))));
        QDir().mkpath(QStringLiteral(TAVIREL_RENDERS_DIR));
        with.copy(area.adjusted(-40, -20, 40, 20))
            .save(QStringLiteral(TAVIREL_RENDERS_DIR "/ring-on-chosen-segment-%1-%2-%3.png")
                      .arg(QString::fromLatin1(surfaceName(c.surface)), c.glass ? "glass" : "solid",
                           c.scheme == DesktopPalette::light ? "light" : "dark"));
        char row[200];
        std::snprintf(row, sizeof row, "%-18s %-6s %-6s %6.2f\n", surfaceName(c.surface), c.glass ? "glass" : "solid",
                      c.scheme == DesktopPalette::light ? "light" : "dark", contrast);
        table << row;
        lowest = std::min(lowest, contrast);
        closeAll();
    }
    std::cout << table.str();
    EXPECT_GE(lowest, 3.0) << table.str();
}

} // namespace
} // namespace tavirel::test
