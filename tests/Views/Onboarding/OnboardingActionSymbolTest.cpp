// The three-finger page's oval shows the symbol of the action chosen in its picker: each of the six
// actions its own symbol, read off the drawn page, and another as soon as the choice changes by key.

#include "Views/Onboarding/OnboardingTestSupport.h"

#include "Platform/Appearance/SymbolCatalog.h"
#include "Views/Onboarding/OnboardingStage.h"
#include "Views/Onboarding/ThreeFingerActionHUD.h"
#include "Views/Onboarding/ThreeFingerOnboardingStep.h"
#include "support/InkLikeness.h"
#include "support/KeyPresses.h"

#include <QComboBox>
#include <QPainter>

#include <sstream>

namespace tavirel::test {
namespace {

// The symbol as the catalogue draws it on its own.
QImage catalogueInk(const QString& symbol)
{
    QImage picture(120, 120, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        SymbolCatalog::paint(painter, QRectF(10, 10, 100, 100), symbol, Qt::white);
    }
    return symbolInk(picture);
}

class OnboardingActionSymbolTest : public OnboardingTest { };

TEST_F(OnboardingActionSymbolTest, EachActionShowsItsOwnSymbolAndTheChoiceChangesIt)
{
    const struct {
        ThreeFingerAction action;
        const char* symbol;
    } actions[] = {
        { ThreeFingerAction::playPause, "playpause.fill" },
        { ThreeFingerAction::none, "minus.circle" },
        { ThreeFingerAction::previousTab, "arrow.left" },
        { ThreeFingerAction::nextTab, "arrow.right" },
        { ThreeFingerAction::lockComputer, "lock.fill" },
        { ThreeFingerAction::customShortcut, "keyboard" },
    };
    std::vector<QImage> catalogue;
    for (const auto& a : actions)
        catalogue.push_back(catalogueInk(QString::fromLatin1(a.symbol)));

    setenv("TAVIREL_ONBOARDING_STEP", "4", 1);
    makeView();
    view->activateWindow();
    settle();
    auto* threeFinger = page<ThreeFingerOnboardingStep>();
    ASSERT_TRUE(threeFinger);
    ASSERT_EQ(model().threeFingerAction(), ThreeFingerAction::playPause);
    auto* stage = threeFinger->findChild<OnboardingStage*>();
    ASSERT_TRUE(stage);
    int hudLayer = -1;
    for (int i = 0; i < stage->layerCount(); ++i)
        if (stage->layer(i).drawable == &threeFinger->actionHUD())
            hudLayer = i;
    ASSERT_GE(hudLayer, 0);
    // The middle of the oval, where its symbol is and its rim is not.
    const QRectF oval = stage->layerBox(hudLayer);
    const QRectF middle(oval.center() - QPointF(oval.height() * 0.35, oval.height() * 0.35), QSizeF(oval.height() * 0.7, oval.height() * 0.7));
    const QRectF stageInView = view->viewRectOf(stage);
    const QRect symbolArea = QRectF(stageInView.topLeft() + middle.topLeft() * view->canvasScale(), middle.size() * view->canvasScale())
                                 .toAlignedRect();

    // The action picker reached by Tab, and each action chosen in turn with the Down arrow.
    for (int i = 0; i < 20 && threeFinger->focusWidget() != threeFinger->actionPicker(); ++i)
        pressKey(view.get(), Qt::Key_Tab);
    ASSERT_EQ(threeFinger->focusWidget(), threeFinger->actionPicker());
    QImage previous;
    for (size_t i = 0; i < std::size(actions); ++i) {
        SCOPED_TRACE(actions[i].symbol);
        if (i > 0)
            pressKey(view.get(), Qt::Key_Down);
        settle();
        ASSERT_EQ(model().threeFingerAction(), actions[i].action);
        const QImage shown = symbolInk(grab().copy(symbolArea));
        ASSERT_FALSE(shown.isNull()) << "no symbol shows";
        size_t closest = 0;
        std::ostringstream table;
        for (size_t j = 0; j < catalogue.size(); ++j) {
            table << actions[j].symbol << " " << likeness(shown, catalogue[j]) << "; ";
            if (likeness(shown, catalogue[j]) > likeness(shown, catalogue[closest]))
                closest = j;
        }
        EXPECT_STREQ(actions[closest].symbol, actions[i].symbol) << "likeness: " << table.str();
        EXPECT_GT(likeness(shown, catalogue[i]), 0.6) << table.str();
        if (!previous.isNull()) {
            EXPECT_LT(likeness(shown, previous), 0.9) << "the symbol did not change with the action";
        }
        previous = shown;
    }
}

} // namespace
} // namespace tavirel::test
