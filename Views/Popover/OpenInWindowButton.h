#pragma once

#include "Views/Kit/ZeriGlassButton.h"

#include <array>

namespace tavirel {

// The statistics page's button that opens the statistics in their own window. Its label is the first
// of "Open in Window", "Open" and the window symbol alone that fits the width its header leaves it.
class OpenInWindowButton final : public ZeriGlassButton {
    Q_OBJECT

public:
    enum class Label { full, shortText, symbolOnly };

    explicit OpenInWindowButton(QWidget* parent = nullptr);

    // The first label, in order, whose width is at most `available`; the symbol alone when none is.
    static Label chooseLabel(int available, const std::array<int, 3>& widths);
    static QString text(Label label);
    Label label() const { return label_; }

    // Shows the first label that fits `available` and takes exactly its width.
    void fitWidth(int available);

private:
    void showLabel(Label label);

    std::array<int, 3> widths_ {};
    Label label_ = Label::full;
};

} // namespace tavirel
