#pragma once

#include <QColor>
#include <QLabel>

namespace tavirel {

// A one-line label that never takes the mouse: a click on it reaches the view underneath. The
// system font at 13 points in the label colour unless told otherwise.
class HitlessTextField final : public QLabel {
    Q_OBJECT

public:
    HitlessTextField(const QString& text, const QRect& frame, QWidget* parent = nullptr);

    void setTextColor(const QColor& colour);
};

} // namespace tavirel
