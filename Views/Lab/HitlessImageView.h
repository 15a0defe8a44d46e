#pragma once

#include "Views/Lab/SymbolImageView.h"

namespace tavirel {

// An image view that never takes the mouse: a click on it reaches the view underneath.
class HitlessImageView final : public SymbolImageView {
    Q_OBJECT

public:
    explicit HitlessImageView(const QRect& frame, QWidget* parent = nullptr);
};

} // namespace tavirel
