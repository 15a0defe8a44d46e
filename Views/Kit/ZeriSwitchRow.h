#pragma once

#include "Views/Kit/ZeriSwitch.h"

#include <QWidget>

class QLabel;

namespace tavirel {

// One line of a settings list: the title (subheadline, plain text, never translated) on the leading
// side and a small switch pushed to the trailing edge. The switch's own label is the title, hidden
// from view and announced to assistive technology. It ignores the glass flag.
class ZeriSwitchRow : public QWidget {
    Q_OBJECT

public:
    explicit ZeriSwitchRow(const QString& title, bool isOn = false, QWidget* parent = nullptr);

    QString title() const;
    bool isOn() const;
    // Moves the switch to the caller's value; announces nothing.
    void setOn(bool on);

    ZeriSwitch* switchControl() const { return switch_; }
    QLabel* titleLabel() const { return title_; }

signals:
    // The user flipped the switch.
    void edited(bool on);

private:
    QLabel* title_;
    ZeriSwitch* switch_;
};

} // namespace tavirel
