#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>

namespace tavirel {

// A text of the tour, always plain text, in one font and colour. A wrapping text is given the width it
// wraps in (the tour's layout never changes width) and takes the full height its lines need there.
class OnboardingLabel : public QLabel {
    Q_OBJECT

public:
    OnboardingLabel(const QString& text, const QFont& font, const QColor& colour,
                    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter, bool wraps = false,
                    QWidget* parent = nullptr);

    void setColour(const QColor& colour);
    QColor colour() const { return colour_; }
    // Wraps within exactly this width; its height follows its lines.
    void setWrapWidth(int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // With a wrap width the height is fixed by it, whatever width a layout asks about.
    bool hasHeightForWidth() const override;

private:
    QColor colour_;
    int wrapWidth_ = 0;
};

} // namespace tavirel
