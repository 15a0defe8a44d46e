#pragma once

#include "Views/Kit/ZeriAnimation.h"

#include <QAbstractButton>

namespace tavirel {

enum class ZeriControlSize { regular, small };

// An on/off switch: a capsule track, accent-filled when on, with a white knob that slides across.
// The caller owns the state: setOn() moves the switch without announcing anything; a click by the
// user flips it and announces the new state with edited().
class ZeriSwitch : public QAbstractButton {
    Q_OBJECT

public:
    explicit ZeriSwitch(ZeriControlSize size = ZeriControlSize::regular, QWidget* parent = nullptr);

    bool isOn() const { return isChecked(); }
    void setOn(bool on);
    ZeriControlSize controlSize() const { return size_; }

    // Track sizes: regular 38 × 22, small 32 × 18.
    static QSize trackSize(ZeriControlSize size);
    static inline const ZeriTransition knobTransition = ZeriTransition::easeOut(0.2);

    // Where the knob is drawn now: 0 fully off, 1 fully on.
    double shownKnobPosition() const { return knob_.value(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void edited(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void checkStateSet() override;

private:
    ZeriControlSize size_;
    ZeriAnimatedValue knob_;
};

} // namespace tavirel
