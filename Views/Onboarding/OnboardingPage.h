#pragma once

#include <QWidget>

#include <functional>
#include <initializer_list>
#include <vector>

class QBoxLayout;
class QHBoxLayout;
class QLayout;

class QAbstractButton;

namespace tavirel {

class OnboardingPlainButton;

// The root widget of one step page of the tour: transparent, in the tour's dark palette. It paints
// the overhanging parts of its descendants (OnboardingOverhang) under them. Tab walks its controls in
// reading order, with the kit's focus ring; Return presses its button marked as the default action
// (ZeriKeyboardRule::defaultButtonFor).
class OnboardingPage : public QWidget {
    Q_OBJECT

public:
    explicit OnboardingPage(QWidget* parent = nullptr);

    // The practice pages' "Continue without testing": caption font, tertiary colour.
    static OnboardingPlainButton* makeSkipPracticeButton(std::function<void()> onSkipPractice);
    static constexpr const char* skipPracticeTitle = "Continue without testing";

    // One item of a page's column or of a centred row: a widget (centred across) or a nested layout.
    struct Item {
        Item(QWidget* widget) : widget(widget) { } // NOLINT: either kind reads as an item
        Item(QLayout* layout) : layout(layout) { } // NOLINT
        QWidget* widget = nullptr;
        QLayout* layout = nullptr;
    };
    // A row of items `spacing` apart, centred in the width it is given.
    static QHBoxLayout* centredRow(int spacing, std::initializer_list<Item> items);

protected:
    // The page's content: a column of items `spacing` apart, centred in the page, with
    // `bottomMargin` points of extra space below.
    void layOutColumn(int spacing, std::initializer_list<Item> items, int bottomMargin = 0);

    void paintEvent(QPaintEvent* event) override;
    // Tab moves through the page's controls in reading order.
    bool focusNextPrevChild(bool next) override;
};

} // namespace tavirel
