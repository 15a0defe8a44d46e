// Every text of the popover's pages and of the tour's steps shows whole: no label, button or picker is
// given less room than its text takes in its own font, at scale 1 and at scale 2. Only texts marked as
// cut on purpose (a sub-page's one-line subtitle) may be shortened.

#include "../Onboarding/OnboardingTestSupport.h"
#include "PopoverTestRig.h"
#include "support/ScaleTwoSuite.h"
#include "Views/Kit/ZeriGlassSegmentedPicker.h"
#include "Views/Kit/ZeriLabel.h"
#include "Views/Kit/ZeriTextStyle.h"
#include "Views/Onboarding/OnboardingSuccessLabel.h"
#include "Views/Popover/MenuBarMainPage.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QRegularExpression>
#include <QLabel>
#include <QProcess>
#include <QStyleOptionComboBox>

namespace tavirel::test {
namespace {

constexpr const char* scaleTwoRunVariable = "TAVIREL_WHOLE_TEXT_SCALE_TWO_RUN";

QString describe(const QWidget* widget)
{
    QString path;
    for (const QWidget* w = widget; w; w = w->parentWidget())
        path = QString::fromLatin1(w->metaObject()->className()) + (path.isEmpty() ? QString() : QStringLiteral(" > ") + path);
    return path;
}

bool cutOnPurpose(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w->property("elidesText").toBool())
            return true;
    return false;
}

// Each text under `root` that shows less than whole: where it is, the text, what it needs and what it has.
QStringList cutTexts(QWidget* root)
{
    QStringList cuts;
    const auto report = [&cuts](const QWidget* widget, const QString& text, int needed, int room) {
        if (needed > room)
            cuts << QStringLiteral("%1 \"%2\": needs %3, has %4").arg(describe(widget), text).arg(needed).arg(room);
    };
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* widget : widgets) {
        if (!widget->isVisibleTo(root) || cutOnPurpose(widget) || widget->width() <= 0)
            continue;
        if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            // The closed box shows one item at a time; whichever is chosen must fit.
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.subControls = QStyle::SC_All;
            option.frame = combo->hasFrame();
            const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
            for (int i = 0; i < combo->count(); ++i) {
                const int icon = combo->itemIcon(i).isNull() ? 0 : combo->iconSize().width() + 4;
                report(combo, combo->itemText(i), combo->fontMetrics().horizontalAdvance(combo->itemText(i)) + icon,
                       field.width());
            }
            // The open list shows every item at once: each row must be as wide as its item asks
            // of the list's own delegate (which cuts the text when given less).
            combo->showPopup();
            QCoreApplication::processEvents();
            QAbstractItemView* list = combo->view();
            if (!list->isVisible())
                cuts << QStringLiteral("%1: the list did not open").arg(describe(combo));
            QStyleOptionViewItem rowOption;
            rowOption.initFrom(list);
            for (int i = 0; i < combo->count() && list->isVisible(); ++i) {
                const QModelIndex index = list->model()->index(i, combo->modelColumn(), combo->rootModelIndex());
                rowOption.rect = list->visualRect(index);
                report(list, QStringLiteral("%1 (open list)").arg(combo->itemText(i)),
                       list->itemDelegateForIndex(index)->sizeHint(rowOption, index).width(),
                       std::min(rowOption.rect.width(), list->viewport()->width()));
            }
            combo->hidePopup();
            QCoreApplication::processEvents();
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            if (label->text().isEmpty() || !label->pixmap().isNull())
                continue;
            const QRect room = label->contentsRect();
            const QFontMetrics metrics = label->fontMetrics();
            if (label->wordWrap()) {
                const int needed = metrics.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, label->text()).height();
                report(label, label->text(), needed, room.height());
            } else {
                int widest = 0;
                for (const QString& line : label->text().split(QLatin1Char('\n')))
                    widest = std::max(widest, metrics.horizontalAdvance(line));
                report(label, label->text(), widest, room.width());
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            if (qobject_cast<ZeriGlassSegmentedPicker*>(button->parentWidget())) {
                // A segment keeps its caption as its name and draws it in the caption font, at
                // most semibold, with some room on either side.
                const QFontMetrics caption(zeriFont(ZeriTextStyle::caption, QFont::DemiBold));
                report(button, button->accessibleName(), caption.horizontalAdvance(button->accessibleName()) + 8,
                       button->width());
            } else if (!button->text().isEmpty()) {
                // A kit button asks for its caption in the font it draws it with, its symbol and its
                // padding; given less, it cuts the caption.
                report(button, button->text(), button->sizeHint().width(), button->width());
            }
        } else if (auto* label = qobject_cast<ZeriLabel*>(widget)) {
            report(label, label->text(), label->sizeHint().width(), label->width());
        } else if (auto* status = qobject_cast<OnboardingSuccessLabel*>(widget)) {
            report(status, status->text(), status->sizeHint().width(), status->width());
        }
    }
    return cuts;
}

// The checks of this file again, in a run of this program at scale 2 (a screen's scale is fixed when
// the application starts).
void expectWholeAtScaleTwo(const char* suite)
{
    expectSuitePassesAtScaleTwo(scaleTwoRunVariable, suite);
}

class WholeTextPopover : public PopoverTest { };

TEST_F(WholeTextPopover, EveryPageShowsItsTextsWhole)
{
    // Every row of the mapping card and the permissions card on screen.
    rig.privacy->accessibilityTrusted = false;
    model().setControlTarget(ControlTarget::actions);
    model().setModifierTarget(ControlTarget::brightness);
    model().setThreeFingerAction(ThreeFingerAction::customShortcut);
    for (const bool glass : { false, true }) {
        auto view = makeView(nullptr, MenuBarPage::main, glass);
        for (const MenuBarPage page : allCases<MenuBarPage>()) {
            view->setPage(page);
            settle();
            layOut(view.get());
            const QStringList cuts = cutTexts(view->pageWidget(page));
            EXPECT_TRUE(cuts.isEmpty()) << storedName(page) << (glass ? " glass\n" : " solid\n")
                                        << cuts.join(QLatin1Char('\n')).toStdString();
        }
    }
    // The level card in place of the action blocks.
    model().setControlTarget(ControlTarget::volume);
    auto view = makeView();
    const QStringList cuts = cutTexts(view->mainPage());
    EXPECT_TRUE(cuts.isEmpty()) << cuts.join(QLatin1Char('\n')).toStdString();
}

class WholeTextTour : public OnboardingTest { };

TEST_F(WholeTextTour, EveryStepShowsItsTextsWhole)
{
    model().setThreeFingerAction(ThreeFingerAction::playPause); // both permission controls
    makeView();
    for (const OnboardingStep step : { OnboardingStep::welcome, OnboardingStep::volume, OnboardingStep::modifier,
             OnboardingStep::threeFinger, OnboardingStep::complete }) {
        view->tour().navigate(step);
        settle();
        OnboardingPage* page = view->currentPage();
        ASSERT_NE(page, nullptr);
        const QStringList cuts = cutTexts(page);
        EXPECT_TRUE(cuts.isEmpty()) << "step " << int(step) << "\n" << cuts.join(QLatin1Char('\n')).toStdString();
    }
    // The last step's other words, on a desktop without a tray.
    hasTray = [] { return false; };
    makeView().tour().navigate(OnboardingStep::complete);
    settle();
    const QStringList cuts = cutTexts(view->currentPage());
    EXPECT_TRUE(cuts.isEmpty()) << "without a tray\n" << cuts.join(QLatin1Char('\n')).toStdString();
}

TEST(WholeTextAtScaleTwo, PopoverPagesAndTourSteps)
{
    expectWholeAtScaleTwo("WholeTextPopover");
    expectWholeAtScaleTwo("WholeTextTour");
}

} // namespace
} // namespace tavirel::test
