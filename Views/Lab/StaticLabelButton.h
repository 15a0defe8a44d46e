#pragma once

#include "Views/Lab/MockupButton.h"

namespace tavirel {

// A borderless button used as a label: it never takes the mouse or the keyboard focus, so a click on
// it reaches the view underneath.
class StaticLabelButton final : public MockupButton {
    Q_OBJECT

public:
    explicit StaticLabelButton(const QRect& frame, QWidget* parent = nullptr);
};

} // namespace tavirel
