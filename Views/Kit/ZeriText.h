#pragma once

#include "Views/Kit/ZeriColor.h"

#include <QFont>
#include <QLabel>

namespace tavirel {

// A text in one of the kit's fonts and colours, always plain text. The colour is a ZeriColor
// resolved against the parent's palette, so "secondary" follows a light or dark surface.
class ZeriText : public QLabel {
    Q_OBJECT

public:
    ZeriText(const QString& text, const QFont& font, const ZeriColor& colour = ZeriColor::primary(),
             QWidget* parent = nullptr);

    void setColor(const ZeriColor& colour);
    const ZeriColor& color() const { return colour_; }
    // The colour it draws in now.
    QColor resolvedColor() const;

    // Wraps onto as many lines as the width needs, taking the height that asks for.
    void setWrapping(bool wraps);
    // Shows at most `lines` lines (0: no limit).
    void setMaximumLines(int lines);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColor();

    ZeriColor colour_;
    int maximumLines_ = 0;
};

} // namespace tavirel
