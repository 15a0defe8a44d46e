#pragma once

#include "Views/Kit/ZeriAnimation.h"

#include <QWidget>

class QGraphicsOpacityEffect;

namespace tavirel {

// Holds one row that comes and goes: shown, it slides open from its top edge while fading in; hidden,
// it closes the same way in reverse. Without animation it appears or vanishes at once.
class RevealContainer final : public QWidget {
    Q_OBJECT

public:
    explicit RevealContainer(QWidget* content, QWidget* parent = nullptr);

    void setRevealed(bool revealed, const std::optional<ZeriTransition>& animation);
    bool isRevealed() const { return revealed_; }
    // How far open it is drawn now: 0 closed, 1 open.
    double shownProgress() const { return progress_.value(); }
    QWidget* content() const { return content_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The row asks for another height (a line under a field appeared or went): the container follows.
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply();
    void placeContent();
    int contentHeight() const;

    QWidget* content_;
    QGraphicsOpacityEffect* opacity_;
    bool revealed_ = false;
    ZeriAnimatedValue progress_;
};

} // namespace tavirel
